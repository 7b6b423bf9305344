/*
 * Drives the life of Lua environments from application notifications: onNotify creates, finds or
 * removes entries of envs_ and passes model changes to the objects in links_. A script named by a
 * model goes from its SCRIPT line through getSessionEnv to mayRun, which compares path and hash
 * with agreed_ before it asks the user, and then to addEnv. removeEnv takes an environment off the
 * list and announces it; dispose then destroys it, or parks it in dying_ for deletePending while
 * it still runs. The constructor subscribes to nothing, so subscribe must be called, and configIO
 * must have loaded agreed_ for earlier answers to count.
 */
#include "script/TScriptManager.h"
#include "script/TScriptTemplates.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "app/TActionRegistry.h"
#include "app/TAppEnv.h"
#include "app/TAppNotification.h"
#include "app/TEnvActions.h"
#include "app/THotKeyGroup.h"
#include "foundation/TNotifyKinds.h"
#include "edit/TEditManager.h"
#include "edit/TScriptSessionOps.h"
#include "foundation/TDirScanner.h"
#include "foundation/TIniFile.h"
#include "foundation/TLogManager.h"
#include "foundation/platform/FileSys.h"
#include "ldraw/library/TFileChangeNotification.h"
#include "ldraw/library/TLDManagerLinks.h"
#include "ldraw/meta/TScriptMetaLine.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDHeaderInfo.h"
#include "ldraw/model/TLDSubFile.h"
#include "script/TLuaModel.h"
#include "script/TScriptConsole.h"
#include "script/TScriptReloadRequest.h"
#include "edit/TEditNotifications.h"

namespace {

// Holds the pointer as given to setScriptManager, without owning it; readers have to expect null
// until it is set.
TScriptManager* theScriptManager = nullptr;

std::string native(const TString& path) { return zplat::toNativePath(path.toUtf8()); }

// The real path (links and ".." resolved) in the internal form; the path itself when missing.
TString realPath(const TString& path) {
    char buf[PATH_MAX];
    const std::string n = native(path);
    // realpath resolves only what exists, so a missing file keeps its given spelling and the
    // consent checks compare that spelling.
    if (!::realpath(n.c_str(), buf))
        return path;
    return TString(zplat::fromNativePath(buf), true);
}

// An empty folder stays empty, so callers can still test for it. The closing separator matters to
// prefix tests: without it "a\scripts2\x.lua" would count as lying in "a\scripts".
TString withSep(TString folder) {
    if (!folder.isEmpty() && folder.last() != u'\\')
        folder += u'\\';
    return folder;
}

// The SCRIPT line of a session's model, if any (the header brought up to date first).
TScriptMetaLine* scriptLineOf(TEditManagerSession* session) {
    TLDSubFile* sub = session ? scriptSessionOps().subFile(*session) : nullptr;
    if (!sub)
        return nullptr;
    sub->refreshHeader();
    // The cast gives null both when the header has no such line and when the line is of another
    // class, so callers need one null test.
    return dynamic_cast<TScriptMetaLine*>(sub->headerInfo().getLine(hsScript));
}

// configIO reads and writes the agreed scripts under this name; under another name the stored
// answers would not be found and users would be asked again.
const char* const consentGroup = "scriptConsent";

}  // namespace

TScriptManager* scriptManager() { return theScriptManager; }
void setScriptManager(TScriptManager* manager) { theScriptManager = manager; }

// The Lua model classes are installed even without a registry; actions_ then stays null. The rows
// capture this manager by reference, so the group must not outlive it.
TScriptManager::TScriptManager(TActionRegistry* registry) : registry_(registry) {
    installLuaModelClasses();
    if (registry) {
        actions_ = std::make_unique<THotKeyGroup>(*registry);
        actions_->addRows(scriptManagerRows(*this));
        registry->setGlobalChainGroup(gksScript, actions_.get());
    }
    for (auto& list : links_)
        list.reserve(128);
}

TScriptManager::~TScriptManager() {
    clear();
    // Has to happen in the destructor body: actions_ is destroyed with the members afterwards, and
    // the registry would be left with a dangling pointer.
    if (registry_ && actions_)
        registry_->setGlobalChainGroup(gksScript, nullptr);
}

// The calls name TNotifyClient because this method hides the base class's subscribe. A kind
// handled in onNotify has to be requested here, singly or through its group, or its case is not
// reached.
void TScriptManager::subscribe() {
    TNotifyClient::subscribe(nkCurrentSession);
    TNotifyClient::subscribe(nkSessionIdle);
    TNotifyClient::subscribe(nkSessionClosed);
    TNotifyClient::subscribe(nkScriptMetaLine);
    TNotifyClient::subscribe(nkAppStarted);
    TNotifyClient::subscribe(nkFileChanged);
    TNotifyClient::subscribe(nkGroupRemoved);
    TNotifyClient::subscribe(nkFilesClosing);
    TNotifyClient::subscribe(nkSubFileRemoved);
    subscribeGroup(19);
    TNotifyClient::subscribe(nkSelectionChangeReason);
}

// A folder set through setScriptsDir wins over the application's own. The result is either empty
// or ends in a separator, which onNotify relies on when it tests a changed path with startsWith.
TString TScriptManager::scriptsDir() const {
    if (!scriptsDir_.isEmpty())
        return withSep(scriptsDir_);
    TAppEnv* env = appEnv();
    return env ? withSep(env->folders().scriptsDir) : TString();
}

void TScriptManager::setMaxExecTime(int ms) { maxExecTime_ = ms <= 0 ? 0 : ms < 5 ? 5 : ms; }

// Each agreed script is stored as one text line: the hash as 16 hexadecimal digits, a space, then
// the path. A hash of 255 gives "00000000000000ff " before the path. Loading replaces agreed_ and
// skips a line whose hash does not parse or whose path is empty; saving clears the group first so
// that old lines do not pile up.
void TScriptManager::configIO(TIniFile& cfg, bool load) {
    TIniValueIO& store = cfg.getKeyGroup(TString("scripting"))->store;
    TIniTextGroup* consent = cfg.getTextGroup(TString(consentGroup));
    if (load) {
        int ms = luaDefaultMaxExecTime;
        store.getValue(TString("maxExecTime"), TString(long(luaDefaultMaxExecTime))).parseInt(ms, luaDefaultMaxExecTime);
        // Goes through the setter so that a value typed into the file obeys the same limits: 3
        // becomes 5 and -20 becomes 0.
        setMaxExecTime(ms);
        consoleWinState_.exchange(store, TString("consoleWinState"), true);
        agreed_.clear();
        for (int i = 0; i < consent->lines.count(); ++i) {
            TString hash, path;
            consent->lines.at(i).splitAt(TString(" "), hash, path);
            unsigned long long value = 0;
            if (std::sscanf(hash.toUtf8().c_str(), "%16llx", &value) == 1 && !path.isEmpty())
                agreed_.emplace_back(path, uint64_t(value));
        }
        return;
    }
    store.setValue(TString("maxExecTime"), TString(long(maxExecTime_)));
    consoleWinState_.exchange(store, TString("consoleWinState"), false);
    consent->lines.clear();
    for (const auto& [path, hash] : agreed_) {
        char text[24];
        std::snprintf(text, sizeof text, "%016llx ", static_cast<unsigned long long>(hash));
        consent->lines.add(TString(text) + path);
    }
}

void TScriptManager::postEnv(int kind, TLuaEnv* env) { postScriptNotice(kind, env); }

// Adds without looking for an environment of the same path or session; getEnv and getSessionEnv
// look first. The unique_ptr keeps the returned address valid when envs_ grows, and the notice
// goes out once the environment is listed.
TLuaEnv* TScriptManager::addEnv(const TString& path, TEditManagerSession* session) {
    envs_.push_back(std::make_unique<TLuaEnv>(path, session, this));
    TLuaEnv* env = envs_.back().get();
    postEnv(nkScriptEnvAdded, env);
    return env;
}

// A run on the stack still uses the object, so with runDepth above 0 the ownership moves to dying_
// and the environment is told to forget its session. Otherwise env is not moved on, and the
// parameter destroys it as the call ends.
void TScriptManager::dispose(std::unique_ptr<TLuaEnv> env) {
    if (env->runDepth() > 0) {
        env->markForDeletion();
        env->forgetSession();
        dying_.push_back(std::move(env));
    }
}

// Moves the environment to a local before the erase, so its destructor runs at the return, when
// dying_ is already consistent again. The caller must not use env afterwards. A pointer that is
// not in dying_ is ignored.
void TScriptManager::deletePending(TLuaEnv* env) {
    for (size_t i = 0; i < dying_.size(); ++i)
        if (dying_[i].get() == env) {
            std::unique_ptr<TLuaEnv> gone = std::move(dying_[i]);
            dying_.erase(dying_.begin() + long(i));
            return;  // deleted here
        }
}

void TScriptManager::removeEnv(int index) {
    if (index < 0 || index >= envCount())
        return;
    // Owned by this local from here on: receivers of the notice below no longer find the
    // environment in envs_, but the object is still alive for them to read, since dispose comes
    // last.
    std::unique_ptr<TLuaEnv> env = std::move(envs_[size_t(index)]);
    envs_.erase(envs_.begin() + index);
    // A reload waiting for its file would find no environment, or load it again as new.
    if (watcher_)
        watcher_->dropPendingFor(env->path());
    postEnv(nkScriptEnvRemoved, env.get());
    dispose(std::move(env));
}

int TScriptManager::indexOf(const TString& path) const {
    for (int i = 0; i < envCount(); ++i)
        if (envs_[size_t(i)]->path().equals(path, true))
            return i;
    return -1;
}

// A path not yet listed gets an environment without a session, which is what listGlobalEnvs goes
// by.
TLuaEnv* TScriptManager::getEnv(const TString& path) {
    const int i = indexOf(path);
    return i >= 0 ? envAt(i) : addEnv(path, nullptr);
}

TLuaEnv* TScriptManager::sessionEnv(const TEditManagerSession* session) const {
    // Global environments have a null session, so without this test a null argument would match
    // the first of them.
    if (!session)
        return nullptr;
    for (const auto& env : envs_)
        if (env->session() == session)
            return env.get();
    return nullptr;
}

TLuaEnv* TScriptManager::getSessionEnv(TScriptMetaLine* line, TEditManagerSession* given) {
    if (!line || line->getSource().isEmpty())
        return nullptr;
    TLDSubFile* sub = line->getSubFile();
    TEditManagerSession* session = sub && sub->session() ? sub->session() : given;
    if (!session)
        return nullptr;
    // Looked up before consent, so a session whose script is already loaded causes no question and
    // no hashing of files.
    if (TLuaEnv* env = sessionEnv(session))
        return env;
    if (asking_.count(session))
        return nullptr;
    // Marks the session while mayRun may have its question open. A notification delivered
    // meanwhile can lead back here for the same session; it then returns null instead of asking a
    // second time.
    asking_.insert(session);
    const bool allowed = mayRun(line->getSource(), session);
    asking_.erase(session);
    // The session may have closed, or got its script, while the question was open.
    if (!allowed || !luaSessionOpen(session))
        return nullptr;
    if (TLuaEnv* env = sessionEnv(session))
        return env;
    return addEnv(line->getSource(), session);
}

bool TScriptManager::reloadEnv(TLuaEnv* env) {
    if (!env)
        return false;
    return env->reload();
}

// Takes the Lua files in the "global" folder of each folder found in the scripts folder, for
// example "tools\global\a.lua". Because getEnv returns a listed environment, a second call adds no
// duplicates, although count includes such files too.
void TScriptManager::loadGlobalScripts() {
    TLogWriter section(logLevelProgress, TLogWriter::closeDone, "Loading global scripts");
    const TString base = scriptsDir();
    logIf(&section, logLevelInfo, "Using base folder \"%s\".", native(base).c_str());
    int count = 0;
    if (!base.isEmpty()) {
        TDirScanner subs;
        subs.scan(base, false, false, false, true);
        for (int i = 0; i < subs.count(); ++i) {
            const TString folder = withSep(subs.at(i)) + TString("global\\");
            logIf(&section, logLevelProgress, "Loading scripts from \"%s\".", native(folder).c_str());
            // Registered before the walk and whether or not the folder holds scripts, so that
            // files added later can be noticed.
            if (watcher_)
                watcher_->watchFolder(folder, true);
            TDirWalker files;
            files.extensions.add(TString("lua"));
            files.walk(folder, false, false);
            for (int k = 0; k < files.count(); ++k) {
                getEnv(files.at(k));
                ++count;
            }
        }
    }
    logIf(&section, logLevelInfo, "Loaded %i scripts.", count);
}

// Posts no nkScriptEnvRemoved, unlike removeEnv. Each environment leaves envs_ before it is
// disposed of, so code reached from its destructor does not find it in the list.
void TScriptManager::clear() {
    // Nothing runs at shutdown; an environment still on the stack is left to its run.
    while (!envs_.empty()) {
        std::unique_ptr<TLuaEnv> env = std::move(envs_.front());
        envs_.erase(envs_.begin());
        dispose(std::move(env));
    }
}

void TScriptManager::listSessionEnvs(std::vector<TLuaEnv*>& out) const {
    for (const auto& env : envs_)
        if (env->session())
            out.push_back(env.get());
}

void TScriptManager::listGlobalEnvs(std::vector<TLuaEnv*>& out) const {
    for (const auto& env : envs_)
        if (!env->session())
            out.push_back(env.get());
}

// Stores a plain pointer, without ownership or a check for duplicates. forward calls through it,
// so an object has to unregister before it is destroyed.
void TScriptManager::registerLink(TLinkRegistry registry, TLuaObject* object) {
    links_[registry].push_back(object);
}

void TScriptManager::unregisterLink(TLinkRegistry registry, TLuaObject* object) {
    // From the back (the young objects go first); the order does not matter.
    auto& list = links_[registry];
    // Counts down from the last index and does nothing for an empty list. The last entry fills the
    // gap, so removing b from a, b, c, d leaves a, d, c without moving the rest.
    for (size_t i = list.size(); i-- > 0;)
        if (list[i] == object) {
            list[i] = list.back();
            list.pop_back();
            return;
        }
}

void TScriptManager::forward(TLinkRegistry registry, TAppNotification* msg) {
    // A copy: an object may leave the registry while it is told.
    const std::vector<TLuaObject*> objects = links_[registry];
    for (TLuaObject* object : objects)
        object->modelChanged(msg);
}

// ---------------------------------------------------------------- consent

uint64_t TScriptManager::contentHash(const TString& path) {
    // Hashes the raw bytes, so a change of line ends alone counts as new content. An empty file
    // yields the start value below, not the 0 that stands for an unreadable one.
    FILE* f = std::fopen(native(path).c_str(), "rb");
    if (!f)
        return 0;
    uint64_t h = 1469598103934665603ull;
    unsigned char buf[65536];
    size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        for (size_t i = 0; i < n; ++i) {
            h ^= buf[i];
            h *= 1099511628211ull;
        }
    std::fclose(f);
    return h;
}

// Starts from the script's own content hash and mixes in the name and content hash of each Lua
// file found beside it. Adding, removing, renaming or editing such a file therefore changes the
// result, and the stored agreement no longer matches.
uint64_t TScriptManager::agreementHash(const TString& path) {
    uint64_t h = contentHash(path);
    if (h == 0)
        return 0;
    const int sep = path.findLast(u'\\');
    TDirWalker beside;
    beside.extensions.add(TString("lua"));
    beside.walk(sep < 0 ? TString() : path.mid(0, sep + 1), false, true);
    std::vector<std::string> names;
    for (int i = 0; i < beside.count(); ++i)
        names.push_back(beside.at(i).toUtf8());
    // The order in which a directory lists its files is not fixed; sorting keeps the hash the same
    // for the same set of files.
    std::sort(names.begin(), names.end());
    const TString folder = sep < 0 ? TString() : path.mid(0, sep + 1);
    for (const std::string& name : names) {
        for (char c : name) {
            h ^= uint64_t(static_cast<unsigned char>(c));
            h *= 1099511628211ull;
        }
        // A file that cannot be read contributes 0 here, but its name has already been mixed in.
        h ^= contentHash(folder + TString(name, true));
        h *= 1099511628211ull;
    }
    // Keeps 0 reserved for an unreadable script, since mayRun and mayLoadModule reject an
    // agreement with hash 0.
    return h == 0 ? 1 : h;
}

// Allows a module when it or the main script lies in the scripts folder. Otherwise the module has
// to be beside a main script whose agreement still matches. The user is not asked here: a refusal
// fills reason and is logged, and reason stays untouched on success.
bool TScriptManager::mayLoadModule(const TString& mainPath, const TString& modulePath, std::string& reason) {
    if (insideScriptsDir(mainPath) || insideScriptsDir(modulePath))
        return true;
    const TString real = realPath(mainPath), module = realPath(modulePath);
    const int sep = real.findLast(u'\\');
    const bool beside = sep >= 0 && module.startsWith(real.mid(0, sep + 1)) &&
                        module.mid(sep + 1).findLast(u'\\') < 0;
    if (beside) {
        // Computed anew at each such load, so a Lua file edited beside the script after the user
        // agreed makes this fail.
        const uint64_t hash = agreementHash(real);
        for (const auto& [agreedPath, agreedHash] : agreed_)
            if (agreedPath == real && agreedHash == hash && hash != 0)
                return true;
    }
    reason = "The module \"" + native(module) + "\" is not part of what the user agreed to run (it is new or changed " +
             "since), it was not loaded.";
    logMessage(defaultLog(), logLevelWarning, "%s", reason.c_str());
    return false;
}

bool TScriptManager::insideScriptsDir(const TString& path) const {
    const TString base = scriptsDir();
    if (base.isEmpty())
        return false;
    // realpath returns a folder without its trailing separator, so it is put back before the
    // prefix test. Both sides are resolved, so a link inside the scripts folder that leads out of
    // it does not count as inside.
    const TString realBase = withSep(realPath(base));
    return realPath(path).startsWith(realBase);
}

// Lifts an earlier refusal and keeps one entry for each resolved path, replacing its hash. For an
// unreadable script the stored hash is 0, which mayRun does not accept, so the question would come
// again.
void TScriptManager::agree(const TString& path) {
    const TString real = realPath(path);
    refused_.erase(real);
    const uint64_t hash = agreementHash(real);
    for (auto& entry : agreed_)
        if (entry.first == real) {
            entry.second = hash;
            return;
        }
    agreed_.emplace_back(real, hash);
}

// Decides in a fixed order: scripts folder, refusals, stored agreements, and only then the
// question to the user. A yes is recorded through agree and a no in refused_, so either answer
// spares the next call the question as long as it holds.
bool TScriptManager::mayRun(const TString& path, TEditManagerSession* session) {
    if (insideScriptsDir(path))
        return true;
    const TString real = realPath(path);
    const std::string shown = native(real);
    // Refusals go by path alone, so editing a refused script does not bring the question back;
    // agree does remove the refusal.
    if (refused_.count(real)) {
        logMessage(defaultLog(), logLevelWarning, "The script \"%s\" was refused; it does not run.", shown.c_str());
        return false;
    }
    const uint64_t hash = agreementHash(real);
    for (const auto& [agreedPath, agreedHash] : agreed_)
        if (agreedPath == real && agreedHash == hash && hash != 0)
            return true;
    // Serves only the text of the question; it stays empty when the session is null or leads to no
    // file.
    TString model;
    if (TLDSubFile* sub = session ? scriptSessionOps().subFile(*session) : nullptr; sub && sub->file())
        model = sub->file()->name();
    const std::string message = "The model \"" + model.toUtf8() + "\" wants to run the script \"" + shown +
                                "\" and the Lua files beside it. A script may read and write files and start programs " +
                                "(io.open, io.popen). Run it?";
    if (scriptUi().confirm(TString(), TString(message, true))) {
        agree(real);
        return true;
    }
    refused_.insert(real);
    logMessage(defaultLog(), logLevelWarning, "The user refused to run the script \"%s\".", shown.c_str());
    return false;
}

// ---------------------------------------------------------------- notifications

void TScriptManager::onNotify(TAppNotification* msg) {
    // Goes by message class, before the switch looks at the kind, so one change message can reach
    // these two registries here and lrLine further down.
    if (msg->messageClass() == TNotifyMessage::change) {
        forward(lrSubfile, msg);
        forward(lrRefSet, msg);
    }
    // Targets that may be gone: every link hears of them.
    const int kind = msg->kind();
    // nkGroupRemoved leaves out lrRefSet here because the switch below forwards it there. The loop
    // runs before the switch, so on nkSessionClosed the links are told before removeEnv disposes
    // of the session's environment.
    if (kind == nkFilesClosing || kind == nkSubFileRemoved || kind == nkSessionClosed || kind == nkGroupRemoved)
        for (int r = 0; r < lrCount; ++r)
            if (r != lrRefSet || kind != nkGroupRemoved)
                forward(TLinkRegistry(r), msg);
    switch (kind) {
    case nkAppStarted:
        loadGlobalScripts();
        break;
    case nkFileChanged: {
        auto* change = notificationCast<TFileChangeNotification>(msg);
        const TString base = scriptsDir();
        if (!change || change->isFolder() || base.isEmpty())
            return;
        const TString& path = change->path();
        // A path that already has an environment is left alone here; this case only brings in
        // scripts that are not listed yet.
        if (!path.startsWith(base) || path.fileExt() != TString("lua") || indexOf(path) >= 0)
            return;
        // The file has to lie directly in a folder named "global": "tools\global\a.lua" goes on,
        // "tools\global\old\a.lua" does not.
        if (!path.folderOf(false).endsWith(TString("\\global")))
            return;
        change->addReaction(new TScriptReloadRequest(path, false), false);
        break;
    }
    case nkGroupRemoved:
    case nkSelectionChangeReason:
        forward(lrRefSet, msg);
        break;
    case nkFilesClosing:
    case nkSubFileRemoved:
        break;
    case nkSessionIdle:
    case nkCurrentSession: {
        auto* note = notificationCast<TSessionNotification>(msg);
        if (!note)
            return;
        // Reached at each idle notice, so it is the early return in getSessionEnv for a session
        // with an environment that keeps the script from being loaded again and again.
        if (TScriptMetaLine* line = scriptLineOf(note->payload().session))
            getSessionEnv(line, note->payload().session);
        break;
    }
    case nkSessionClosed: {
        auto* note = notificationCast<TSessionNotification>(msg);
        if (!note)
            return;
        TEditManagerSession* closed = note->payload().closedSession();
        // Stops at the first match, because removeEnv shifts the indexes behind it; getSessionEnv
        // gives a session no second environment.
        for (int i = 0; i < envCount(); ++i)
            if (closed && envAt(i)->session() == closed) {
                removeEnv(i);
                break;
            }
        break;
    }
    case nkChangeLinesDeleted:
    case nkChangeLinesReplaced:
        forward(lrLine, msg);
        break;
    case nkScriptMetaLine: {
        auto* note = notificationCast<TScriptNotification>(msg);
        if (!note || !note->payload().metaLine)
            return;
        TScriptMetaLine* line = note->payload().metaLine;
        // A line that had no source may now name a script, which goes through the usual consent; a
        // source that has become empty takes the session's environment away.
        if (note->payload().sourceWasEmpty) {
            getSessionEnv(line);
        } else if (line->getSource().isEmpty()) {
            TLDSubFile* sub = line->getSubFile();
            if (TLuaEnv* env = sessionEnv(sub ? sub->session() : nullptr))
                removeEnv(indexOf(env->path()));
        }
        break;
    }
    default:
        break;
    }
}

// ---------------------------------------------------------------- the actions

namespace {
TEditManagerSession* managerCurrentSession() { return currentEditSession(); }

bool hasCurrentSession() { return managerCurrentSession() != nullptr; }

// Reload (open false) or open the current session's script.
bool currentScript(TScriptManager& manager, bool open) {
    // Works only on an environment that exists already: a session whose script was refused or not
    // loaded gives false, and no question is asked.
    TLuaEnv* env = hasCurrentSession() ? manager.sessionEnv(managerCurrentSession()) : nullptr;
    if (!env)
        return false;
    return open ? manager.openEnvScript(env) : manager.reloadEnv(env);
}
}  // namespace

bool TScriptManager::openEnvScript(TLuaEnv* env, const char* launcher) {
    // A null environment or one whose path is not listed is turned down silently, while the
    // failures below show the user a message.
    if (!env || indexOf(env->path()) < 0)
        return false;
    const std::string native = zplat::toNativePath(env->path().toUtf8());
    // Only an existing regular ".lua" file (the path may come from a model).
    if (env->path().fileExt(-1) != TString("lua") || !zplat::fileInfo(env->path().toUtf8()).isFile) {
        scriptUi().showMessage(TString("The script \"" + native + "\" is not a .lua file that can be opened.", true),
                               TString());
        return false;
    }
    if (openWithDefaultApp(env->path(), launcher))
        return true;
    scriptUi().showMessage(TString("Could not open the \"" + native + "\" lua script: the system's default .lua handler (\"" +
                                       std::string(launcher) + "\") is missing or could not be started.",
                                   true),
                           TString());
    return false;
}

namespace {

// The script manager's command at aidScript + offset.
TActionRow scriptManRow(int offset, const char* idText, const char* caption, const char* category, const char* hint,
                        std::function<bool(int)> run) {
    TActionRow row;
    row.id = aidScript + offset;
    row.idText = TString(idText);
    row.caption = TString(caption);
    row.category = TString(category);
    row.hint = TString(hint);
    row.run = std::move(run);
    return row;
}

}  // namespace

// The reload and open rows keep a reference to manager and look up the current session when they
// run, not when they are built. The manager has to outlive the rows.
std::vector<TActionRow> scriptManagerRows(TScriptManager& manager) {
    std::vector<TActionRow> rows;
    rows.push_back(scriptManRow(0, "scriptMan_showConsole", "Scripting console", "Console",
                                "Open the scripting console dialog.", [](int) {
                                    getScriptConsole();
                                    return true;
                                }));
    rows.push_back(scriptManRow(1, "scriptMan_curReload", "Reload script", "Files",
                                "Reload lua scripts used by the current session.",
                                [&manager](int) { return currentScript(manager, false); }));
    rows.push_back(scriptManRow(2, "scriptMan_curOpen", "Open script", "Files",
                                "Open main script using the system's default .lua handler.",
                                [&manager](int) { return currentScript(manager, true); }));
    // Reload and open act on the current session's script.
    for (size_t i = 1; i < rows.size(); ++i) {
        rows[i].enabled = hasCurrentSession;
        rows[i].refreshKinds = {nkCurrentSession, nkSessionClosed};
    }
    return rows;
}

// ---------------------------------------------------------------- templates

void TScriptManager::listTemplates(TStringList& out) const { listScriptTemplates(scriptsDir(), out); }

// Agreement is given only after the copy succeeded, since it hashes the files as they are then.
// Outside the scripts folder, a later edit to the script or a Lua file beside it makes mayRun ask
// again.
bool TScriptManager::createFromTemplate(const TString& name, const TString& destination, bool ask) {
    if (!createScriptFromTemplate(scriptsDir(), name, destination, ask))
        return false;
    // Made from a template on the user's request, so agreed for running.
    agree(destination);
    return true;
}
