/*
 * Resolves a changed script path to its environment at the moment the reaction runs, then loads,
 * reloads or leaves it alone. execute and isFor both reach the environments through the global
 * scriptManager() and accept that it is null.
 */
#include "script/TScriptReloadRequest.h"

#include <algorithm>

#include "edit/TEditManager.h"
#include "edit/TScriptSessionOps.h"
#include "foundation/TLogManager.h"
#include "foundation/platform/FileSys.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDSubFile.h"
#include "script/TScriptManager.h"

namespace {
// An environment without a session, or none at all, falls back to the current session's model.
TLDFile* modelFileOf(TLuaEnv* env) {
    TEditManagerSession* session = env ? env->session() : nullptr;
    if (!session)
        if (TEditManager* manager = editManager())
            session = manager->currentSession();
    TLDSubFile* sub = session ? scriptSessionOps().subFile(*session) : nullptr;
    return sub ? sub->file() : nullptr;
}
}  // namespace

bool TScriptReloadRequest::execute(TLogSink* log) {
    TScriptManager* manager = scriptManager();
    if (!manager)
        return true;
    // getEnv returns the existing environment if the path was listed while this request waited, so
    // no duplicate arises.
    if (!forEnv_) {
        manager->getEnv(path());
        return true;
    }
    const int index = manager->indexOf(path());
    if (index < 0)
        return true;
    TLuaEnv* env = manager->envAt(index);
    TLDSubFile* sub = env->session() ? scriptSessionOps().subFile(*env->session()) : nullptr;
    if (sub && sub->file()) {
        TLDFile* file = sub->file();
        // findPending is asked with folder and name joined.
        const TString model = file->path() + file->name();
        // The model's own reaction, waiting or in the batch being processed, reloads it.
        TLDFileWatcher* monitor = manager->watcher();
        if (monitor && monitor->findPending(model) >= 0) {
            logIf(log, logLevelInfo, "Skipping script reload, as script owner \"%s\" is also scheduled for reload.",
                  zplat::toNativePath(model.toUtf8()).c_str());
            return true;
        }
    }
    manager->reloadEnv(env);
    return true;
}

// True when the model file found for this script is among files; without any model file the answer
// is false.
bool TScriptReloadRequest::isFor(const std::vector<TLDFile*>& files) const {
    TScriptManager* manager = scriptManager();
    const int index = manager ? manager->indexOf(path()) : -1;
    TLDFile* file = modelFileOf(index >= 0 ? manager->envAt(index) : nullptr);
    return file && std::find(files.begin(), files.end(), file) != files.end();
}
