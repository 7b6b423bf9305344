/*
 * Sets up scripting as steps of the application's life. One pair of steps creates the script
 * manager and hooks the console window, the activity probe and the script menu to it; another pair
 * creates the macro manager. An init step later supplies the file watcher and subscribes both
 * managers, and a save step closes the console and clears the script manager. The menu links look
 * the managers up at each call, so they answer empty or false when one they need is absent.
 */
#include "dialogs/script/TScriptStartup.h"

#include <memory>

#include "app/TAppEnv.h"
#include "app/TAppLifecycle.h"
#include "app/TEnvironmentManager.h"
#include "app/TScriptActivity.h"
#include "dialogs/script/TManagerSettingsParty.h"
#include "dialogs/script/TScriptConsoleDlg.h"
#include "script/TMacroManager.h"
#include "script/TScriptConsole.h"
#include "script/TScriptManager.h"

// The party gets scriptManager() as a template argument and calls it at each exchange, so it can
// exist before the manager does.
TScriptParts::TScriptParts() : party(std::make_unique<TManagerSettingsParty<TScriptManager, scriptManager>>()) {}
TScriptParts::~TScriptParts() = default;

void installScripting(TAppLifecycle& life, TScriptParts& parts, const TScriptLinks& links) {
    // Copied because the init step below runs later, when the caller's links may be gone.
    std::function<TLDFileWatcher*()> watcher = links.watcher;
    life.setManager(
        amScriptManager,
        [&parts] {
            parts.manager = std::make_unique<TScriptManager>(managerActionRegistry());
            setScriptManager(parts.manager.get());
            setManagerSettingsParty(ssScriptManager, parts.party.get());
            // The dialog keeps a pointer to the manager's window state, so the console has to
            // close before the manager is destroyed. Without a manager the state is null and the
            // dialog just centres itself.
            scriptConsole().setFactory([](TScriptConsole& console) -> TScriptConsoleView* {
                TScriptManager* manager = scriptManager();
                return makeScriptConsoleDlg(console, manager ? &manager->consoleWinState() : nullptr);
            });
            setScriptActivityProbe([] { return scriptManager() && scriptManager()->anyRunning(); });
            TScriptMenuLinks links;
            links.list = [] {
                std::vector<TScriptMenuEntry> out;
                if (TScriptManager* manager = scriptManager()) {
                    // Globals are listed before session scripts, and the bool in each entry tells
                    // the two apart.
                    std::vector<TLuaEnv*> globals, locals;
                    manager->listGlobalEnvs(globals);
                    manager->listSessionEnvs(locals);
                    for (TLuaEnv* env : globals)
                        out.push_back({env->path(), true, env});
                    for (TLuaEnv* env : locals)
                        out.push_back({env->path(), false, env});
                }
                return out;
            };
            links.reload = [](const TString& path) {
                TScriptManager* manager = scriptManager();
                // Without a manager the index is -1, so index >= 0 also proves that the manager
                // pointer may be used.
                const int index = manager ? manager->indexOf(path) : -1;
                return index >= 0 && manager->reloadEnv(manager->envAt(index));
            };
            links.macros = [](const TString& path) {
                std::vector<TScriptMacroEntry> out;
                TScriptManager* manager = scriptManager();
                TMacroManager* macros = macroManager();
                const int index = manager ? manager->indexOf(path) : -1;
                // A script that is known but not open yields an empty list.
                if (index < 0 || !macros || !manager->envAt(index)->isOpen())
                    return out;
                std::vector<TMacro*> list;
                macros->listMacrosOf(manager->envAt(index), list);
                // A macro without an action is listed with the hot key -1.
                for (TMacro* macro : list)
                    out.push_back({macro->name(), macro->hint(), macro->action() ? macro->action()->hotKey() : -1});
                return out;
            };
            links.runMacro = [](const TString& path, const TString& name) {
                TScriptManager* manager = scriptManager();
                TMacroManager* macros = macroManager();
                const int index = manager ? manager->indexOf(path) : -1;
                // The name is looked up within this script's environment, so macros of the same
                // name in other scripts are not mixed up. A result of 0 or more implies that both
                // managers exist.
                const int at = index >= 0 && macros ? macros->indexOf(name, manager->envAt(index)) : -1;
                return at >= 0 && macros->at(at)->runIfSet();
            };
            links.open = [](TLuaEnv* env) {
                // Only a listed environment is touched: a menu may hold one that is gone.
                TScriptManager* manager = scriptManager();
                for (int i = 0; manager && i < manager->envCount(); ++i)
                    if (manager->envAt(i) == env)
                        return manager->openEnvScript(env);
                return false;
            };
            setScriptMenuLinks(links);
        },
        [&parts] {
            // The hooks are removed while the manager still exists, then the global pointer is
            // cleared, and the object goes last, so a late call finds null.
            setScriptMenuLinks(TScriptMenuLinks());
            setScriptActivityProbe(nullptr);
            scriptConsole().setFactory(nullptr);
            setManagerSettingsParty(ssScriptManager, nullptr);
            setScriptManager(nullptr);
            parts.manager.reset();
        });
    life.setManager(
        amMacroManager,
        [&parts] {
            parts.macros = std::make_unique<TMacroManager>(managerActionRegistry());
            setMacroManager(parts.macros.get());
        },
        [&parts] {
            setMacroManager(nullptr);
            parts.macros.reset();
        });
    // After the editing manager has started: the notifications and the file monitor.
    life.addInitStep([watcher] {
        if (TScriptManager* manager = scriptManager()) {
            // The watcher is asked for here and not in installScripting(), so it need not exist
            // before the init steps run. With no function set, the manager gets null.
            manager->setWatcher(watcher ? watcher() : nullptr);
            manager->subscribe();
        }
        if (TMacroManager* macros = macroManager())
            macros->subscribeEvents();
    });
    life.addSaveStep([] {
        // The console closes first: its dialog writes its place back into the manager's window
        // state on the way out.
        closeScriptConsole();
        if (TScriptManager* manager = scriptManager())
            manager->clear();
    });
}
