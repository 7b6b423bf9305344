#include "dialogs/script/TScriptStartup.h"

#include <memory>

#include "app/TAppEnv.h"
#include "app/TAppLifecycle.h"
#include "app/TEnvironmentManager.h"
#include "app/TScriptActivity.h"
#include "dialogs/script/TScriptConsoleDlg.h"
#include "script/TScriptConsole.h"
#include "script/TMacroManager.h"
#include "script/TScriptManager.h"

namespace {

class ScriptParty : public TSettingsParty {
public:
    void exchangeSettings(TIniFile& cfg, bool load, bool) override {
        if (TScriptManager* manager = scriptManager())
            manager->configIO(cfg, load);
    }
};

struct ScriptParts {
    std::unique_ptr<TScriptManager> manager;
    std::unique_ptr<TMacroManager> macros;
    ScriptParty party;
};

ScriptParts& scriptParts() {
    static ScriptParts p;
    return p;
}

}  // namespace

void installScripting(TAppLifecycle& life, std::function<TLDFileWatcher*()> watcher) {
    life.setManager(
        amScriptManager,
        [] {
            TEnvironmentManager* env = environmentManager();
            scriptParts().manager = std::make_unique<TScriptManager>(env ? &env->actionRegistry() : nullptr);
            setScriptManager(scriptParts().manager.get());
            if (TAppEnv* app = appEnv())
                app->setSettingsParty(ssScriptManager, &scriptParts().party);
            scriptConsole().setFactory([](TScriptConsole& console) -> TScriptConsoleView* {
                TScriptManager* manager = scriptManager();
                return makeScriptConsoleDlg(console, manager ? &manager->consoleWinState() : nullptr);
            });
            setScriptActivityProbe([] { return scriptManager() && scriptManager()->anyRunning(); });
            TScriptMenuLinks links;
            links.list = [] {
                std::vector<TScriptMenuEntry> out;
                if (TScriptManager* manager = scriptManager())
                    for (int i = 0; i < manager->envCount(); ++i)
                        out.push_back({manager->envAt(i)->path(), manager->envAt(i)->session() == nullptr,
                                       manager->envAt(i)});
                return out;
            };
            links.reload = [](const TString& path) {
                TScriptManager* manager = scriptManager();
                const int index = manager ? manager->indexOf(path) : -1;
                return index >= 0 && manager->reloadEnv(manager->envAt(index));
            };
            links.macros = [](const TString& path) {
                std::vector<TScriptMacroEntry> out;
                TScriptManager* manager = scriptManager();
                TMacroManager* macros = macroManager();
                const int index = manager ? manager->indexOf(path) : -1;
                if (index < 0 || !macros || !manager->envAt(index)->isOpen())
                    return out;
                std::vector<TMacro*> list;
                macros->listMacrosOf(manager->envAt(index), list);
                for (TMacro* macro : list)
                    out.push_back({macro->name(), macro->hint(), macro->action() ? macro->action()->hotKey() : -1});
                return out;
            };
            links.runMacro = [](const TString& path, const TString& name) {
                TScriptManager* manager = scriptManager();
                TMacroManager* macros = macroManager();
                const int index = manager ? manager->indexOf(path) : -1;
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
        [] {
            setScriptMenuLinks(TScriptMenuLinks());
            setScriptActivityProbe(nullptr);
            scriptConsole().setFactory(nullptr);
            if (TAppEnv* app = appEnv())
                app->setSettingsParty(ssScriptManager, nullptr);
            setScriptManager(nullptr);
            scriptParts().manager.reset();
        });
    life.setManager(
        amMacroManager,
        [] {
            TEnvironmentManager* env = environmentManager();
            scriptParts().macros = std::make_unique<TMacroManager>(env ? &env->actionRegistry() : nullptr);
            setMacroManager(scriptParts().macros.get());
        },
        [] {
            setMacroManager(nullptr);
            scriptParts().macros.reset();
        });
    // After the editing manager has started: the notifications and the file monitor.
    life.addInitStep([watcher] {
        if (TScriptManager* manager = scriptManager()) {
            manager->setWatcher(watcher ? watcher() : nullptr);
            manager->subscribe();
        }
        if (TMacroManager* macros = macroManager())
            macros->subscribeEvents();
    });
    life.addSaveStep([] {
        closeScriptConsole();
        if (TScriptManager* manager = scriptManager())
            manager->clear();
    });
}
