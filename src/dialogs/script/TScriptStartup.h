// Scripting at start-up and shutdown: the script manager in its place of the creation order,
// its "main.cfg" group, its notifications once every manager exists, the console window, and
// at shutdown the console closed and the scripts stopped.
#pragma once

#include <functional>
#include <memory>

class TAppLifecycle;
class TSettingsParty;
class TLDFileWatcher;
class TMacroManager;
class TScriptManager;

struct TScriptParts {
    TScriptParts();
    ~TScriptParts();

    std::unique_ptr<TScriptManager> manager;
    std::unique_ptr<TMacroManager> macros;
    std::unique_ptr<TSettingsParty> party;
};

struct TScriptLinks {
    // The file monitor the script manager watches its files with (asked once it has started).
    std::function<TLDFileWatcher*()> watcher;
};

// Fills the scriptManager() and macroManager() slots while the managers exist.
void installScripting(TAppLifecycle& life, TScriptParts& parts, const TScriptLinks& links);
