// Pieces the scripting and animation start-ups share.
#pragma once

#include "app/TAppEnv.h"
#include "app/TEnvironmentManager.h"

// The settings party of a manager: while current() answers one, it reads and writes its group of
// "main.cfg" (configIO).
template <class Manager, Manager* (*current)()>
class TManagerSettingsParty : public TSettingsParty {
public:
    void exchangeSettings(TIniFile& cfg, bool load, bool) override {
        if (Manager* manager = current())
            manager->configIO(cfg, load);
    }
};

// The program's action registry the managers file their actions in; null before the environment.
inline TActionRegistry* managerActionRegistry() {
    TEnvironmentManager* env = environmentManager();
    return env ? &env->actionRegistry() : nullptr;
}

// Joins the party to the settings file's parties in the slot (null: leaves), when the
// application runs.
inline void setManagerSettingsParty(TSettingsSlot slot, TSettingsParty* party) {
    if (TAppEnv* app = appEnv())
        app->setSettingsParty(slot, party);
}
