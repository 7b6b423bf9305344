// The menu-bar manager in its slot of the start-up: made right after the editing manager (so
// every action its button list names exists), its share of "main.cfg" exchanged with the
// other managers', and the bar window shown once the layouts exist.
#pragma once

#include <functional>
#include <memory>

#include "app/TMenuBarCfgLists.h"
#include "gui/TMenuBarManager.h"

class TAppLifecycle;

// The configuration dialog's view of the bar: a slot naming an action that is not there is not
// listed, so accepting the dialog removes it from the bar.
class TMenuBarCfgEdit : public TMenuBarCfgSource {
public:
    explicit TMenuBarCfgEdit(TMenuBarManager& manager) : manager_(manager) {}
    void fillCfgLists(TMenuBarCfgLists& lists, bool defaults) override;
    void applyCfgLists(const TMenuBarCfgLists& lists) override;

private:
    TMenuBarManager& manager_;
};

struct TMenuBarParts {
    TMenuBarParts();
    ~TMenuBarParts();

    class Party;
    std::unique_ptr<TMenuBarManager> manager;
    std::unique_ptr<Party> party;
    // What the configuration dialog edits, while the manager exists.
    std::unique_ptr<TMenuBarCfgEdit> cfgEdit;
};

// links: the renderer's side of the menus (fonts, pictures, hot tracking). mainMenu makes the
// tree of menus the bar, the menu keys and the menu windows find their menus in. dialogs: the
// configuration and hot-key dialogs, installed when the manager is made.
void installMenuBar(TAppLifecycle& life, TMenuBarParts& parts, const TMenuLinks& links,
                    std::function<std::unique_ptr<TGuiMenuBase>()> mainMenu = nullptr,
                    TMenuBarDialogs dialogs = TMenuBarDialogs());
