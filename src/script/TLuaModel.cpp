/*
 * Finds the edit session a script call works on, tells whether a session is still open, and
 * installs the model classes by running their installers in turn.
 */
#include "script/TLuaModel.h"

#include <algorithm>
#include <cmath>

#include "edit/TEditManager.h"
#include "script/TLuaEnv.h"

TEditManagerSession* luaCallSession(const TLuaArgs& args, bool raise) {
    TLuaEnv* env = getLuaEnv(args.L());
    TEditManagerSession* session = env ? env->session() : nullptr;
    if (!session)
        if (TEditManager* manager = editManager())
            session = manager->currentSession();
    // With raise false the caller must be ready for a null session.
    if (!session && raise)
        args.raise(luaErrSession);
    return session;
}

bool luaSessionOpen(const TEditManagerSession* session) {
    TEditManager* manager = editManager();
    if (!session)
        return false;
    // Without an editing manager nothing closes sessions.
    if (!manager)
        return true;
    // Only pointer values are compared, so a session that is already gone can be asked about
    // without being read.
    for (int i = 0; i < manager->sessionCount(); ++i)
        if (manager->sessionAt(i) == session)
            return true;
    return false;
}

// The classes of the other binding files.
void installLuaSubfileClass();
void installLuaLineClasses();
void installLuaGroupClass();
void installLuaSessionClass();
void installLuaSelectionClass();
void installLuaSnapBinClasses();
void installLuaMacroClasses();
void installLuaAnimationClasses();

void installLuaModelClasses() {
    static bool installed = false;
    if (installed)
        return;
    // Set before the installers run, so a nested call from one of them returns at once.
    installed = true;
    installLuaSubfileClass();
    installLuaLineClasses();
    installLuaGroupClass();
    installLuaSessionClass();
    installLuaSelectionClass();
    installLuaSnapBinClasses();
    installLuaMacroClasses();
    installLuaAnimationClasses();
}
