/*
 * Ties the menu-bar manager to the application's start-up and shutdown, and translates between its
 * slots and the lists the configuration dialog edits. On creation the manager is made and
 * published first, then given its links, dialogs and main menu, because the dialog view and the
 * settings party both keep a reference to it. Teardown runs the other way round. A separate init
 * step later brings up the bar window.
 */
#include "gui/TMenuBarStartup.h"

#include "app/TAppEnv.h"
#include "app/TAppLifecycle.h"
#include "app/TEnvironmentManager.h"
#include "gui/TGuiMenuBase.h"
#include "gui/TMenuGroups.h"

// Passes the settings exchange on to the manager. It refers to the manager without owning it, so
// it has to be destroyed first.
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

void TMenuBarCfgEdit::fillCfgLists(TMenuBarCfgLists& lists, bool defaults) {
    std::vector<int> groups, barGroups;
    std::vector<TMenuBarSlot> actions, barSlots;
    manager_.allLists(groups, actions);
    if (defaults)
        manager_.defaultLists(barGroups, barSlots);
    else {
        barGroups = manager_.menuBarMenus();
        barSlots = manager_.menuBarBtns();
    }
    std::vector<TMenuBarCfgItem> groupItems;
    for (int g : groups)
        groupItems.push_back({menuGroupShortCaption(g), g, nullptr, false});
    std::vector<TAction*> candidates, barActions;
    for (const TMenuBarSlot& slot : actions)
        candidates.push_back(slot.action);
    // In barActions a null pointer means a separator. A slot that has a name but no action would
    // also arrive as null and turn into a separator, so it is left out here.
    for (const TMenuBarSlot& slot : barSlots)
        if (slot.action || slot.isSeparator())
            barActions.push_back(slot.action);
    lists.load(groupItems, barGroups, candidates, barActions);
}

void TMenuBarCfgEdit::applyCfgLists(const TMenuBarCfgLists& lists) {
    std::vector<TMenuBarSlot> buttons;
    // A null entry gives a slot with neither action nor name, which is what isSeparator() tests
    // for.
    for (TAction* a : lists.barActions()) {
        TMenuBarSlot slot;
        slot.action = a;
        buttons.push_back(slot);
    }
    manager_.setMenuBarLists(lists.barGroups(), buttons);
}

TMenuBarParts::TMenuBarParts() = default;
TMenuBarParts::~TMenuBarParts() = default;

void installMenuBar(TAppLifecycle& life, TMenuBarParts& parts, const TMenuLinks& links,
                    std::function<std::unique_ptr<TGuiMenuBase>()> mainMenu, TMenuBarDialogs dialogs) {
    // The callbacks hold parts by reference, so parts must outlive their last run; links, mainMenu
    // and dialogs are copied in.
    life.setManager(
        amMenuBarManager,
        [&parts, links, mainMenu, dialogs] {
            parts.manager = std::make_unique<TMenuBarManager>(environmentManager());
            setMenuBarManager(parts.manager.get());
            parts.manager->setLinks(links);
            parts.manager->setDialogs(dialogs);
            parts.cfgEdit = std::make_unique<TMenuBarCfgEdit>(*parts.manager);
            if (mainMenu)
                parts.manager->setMainMenu(mainMenu());
            parts.party = std::make_unique<TMenuBarParts::Party>(*parts.manager);
            if (TAppEnv* env = appEnv())
                env->setSettingsParty(ssMenuBarManager, parts.party.get());
        },
        [&parts] {
            // Unregister before the reset below, or the environment would keep a pointer to a
            // destroyed party.
            if (TAppEnv* env = appEnv())
                env->setSettingsParty(ssMenuBarManager, nullptr);
            parts.party.reset();
            parts.cfgEdit.reset();
            parts.manager.reset();  // its destructor clears the slot
        });
    // After the layouts: the bar takes its band at the top.
    life.addInitStep([&parts] {
        if (parts.manager)
            parts.manager->updateMenuBarWindow();
    });
}
