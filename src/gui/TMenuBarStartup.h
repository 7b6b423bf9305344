// The menu-bar manager in its slot of the start-up: made right after the editing manager (so
// every action its button list names exists), its share of "main.cfg" exchanged with the
// other managers', and the bar window shown once the layouts exist.
#pragma once

#include <functional>
#include <memory>

#include "gui/TMenuBarManager.h"

class TAppLifecycle;

struct TMenuBarParts {
    TMenuBarParts();
    ~TMenuBarParts();

    class Party;
    std::unique_ptr<TMenuBarManager> manager;
    std::unique_ptr<Party> party;
};

// links: the renderer's side of the menus (fonts, pictures, hot tracking). mainMenu makes the
// tree of menus the bar, the menu keys and the menu windows find their menus in.
void installMenuBar(TAppLifecycle& life, TMenuBarParts& parts, const TMenuLinks& links,
                    std::function<std::unique_ptr<TGuiMenuBase>()> mainMenu = nullptr);
