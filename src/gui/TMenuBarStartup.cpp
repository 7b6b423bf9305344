#include "gui/TMenuBarStartup.h"

#include "app/TAppEnv.h"
#include "app/TAppLifecycle.h"
#include "app/TEnvironmentManager.h"
#include "gui/TGuiMenuBase.h"

class TMenuBarParts::Party : public TSettingsParty {
public:
    explicit Party(TMenuBarManager& manager) : manager_(manager) {}
    void exchangeSettings(TIniFile& cfg, bool load, bool firstRun) override {
        (void)firstRun;
        manager_.configIO(cfg, load);
    }

private:
    TMenuBarManager& manager_;
};

TMenuBarParts::TMenuBarParts() = default;
TMenuBarParts::~TMenuBarParts() = default;

void installMenuBar(TAppLifecycle& life, TMenuBarParts& parts, const TMenuLinks& links,
                    std::function<std::unique_ptr<TGuiMenuBase>()> mainMenu) {
    life.setManager(
        amMenuBarManager,
        [&parts, links, mainMenu] {
            parts.manager = std::make_unique<TMenuBarManager>(environmentManager());
            parts.manager->setLinks(links);
            if (mainMenu)
                parts.manager->setMainMenu(mainMenu());
            parts.party = std::make_unique<TMenuBarParts::Party>(*parts.manager);
            if (TAppEnv* env = appEnv())
                env->setSettingsParty(ssMenuBarManager, parts.party.get());
        },
        [&parts] {
            if (TAppEnv* env = appEnv())
                env->setSettingsParty(ssMenuBarManager, nullptr);
            parts.party.reset();
            parts.manager.reset();
        });
    // After the layouts: the bar takes its band at the top.
    life.addInitStep([&parts] {
        if (parts.manager)
            parts.manager->updateMenuBarWindow();
    });
}
