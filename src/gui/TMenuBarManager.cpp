/*
 * Opens, places and closes the menu windows and owns the menus and open actions behind them. Each
 * way of opening a menu ends in openMenuAt, which builds the menu, lets it make its window and
 * hands that to the environment manager. Windows enter and leave menuWindows_ through
 * addMenuWindow and removeMenuWindow, and closing and repainting work on that list. The
 * constructor hooks callbacks into the environment and the destructor takes them out, so the
 * environment must outlive this object.
 */
#include "gui/TMenuBarManager.h"

#include <algorithm>

#include "app/TEnvironmentManager.h"
#include "gui/TGuiContextMenu.h"
#include "gui/TGuiMenuBase.h"
#include "gui/TGuiMenuWindow.h"
#include "gui/TMenuGroups.h"

namespace {
TMenuBarManager* theManager = nullptr;

// Depth first, in entry order; dirty children are built first.
TGuiMenuBase* findGroupEntry(TGuiMenuBase* menu, int group, int depth) {
    // The depth limit ends the recursion should a menu ever contain itself; the main menu is depth
    // 0.
    if (!menu || depth > 64)
        return nullptr;
    for (TGuiMenuBase* child : menu->children()) {
        if (!child || child->kind() != mkSubMenu)
            continue;
        const TGuiSubMenu* sub = dynamic_cast<const TGuiSubMenu*>(child);
        if (sub && sub->group() == group)
            return child;
        // An entry's whole subtree is searched before its next sibling, so a match nested in the
        // first entry wins over a direct match in the second.
        if (TGuiMenuBase* found = findGroupEntry(child, group, depth + 1))
            return found;
    }
    return nullptr;
}
}  // namespace

TMenuBarManager* menuBarManager() { return theManager; }
void setMenuBarManager(TMenuBarManager* manager) { theManager = manager; }

TMenuBarManager::TMenuBarManager(TEnvironmentManager* env) : env_(env) {
    createBarContexts();
    if (env_)
        menuOpenContext_ = std::make_unique<TMenuHotKeyGroup>(env_->actionRegistry(), hkcMenuOpen);
    else
        menuOpenContext_ = std::make_unique<THotKeyGroup>();
    // Group g lands at index g - 1, which openAction relies on: group 1 is index 0, group 41 is
    // index 40.
    for (int g = 1; g < menuGroupCount; ++g)
        openActions_.push_back(new TMenuOpenAction(g));
    for (TAction* action : openActions_)
        menuOpenContext_->addAction(action);
    if (env_) {
        env_->actionRegistry().setGlobalChainGroup(gksMenuOpen, menuOpenContext_.get());
        TEnvWindowLinks links = env_->windowLinks();
        links.buttonPressed = [this](TGuiWidget* window) { closeOtherMenuWindows(window); };
        links.openMenu = [this](TGuiContextMenu* menu, int x, int y) { return openMenuAt(menu, x, y, false) != nullptr; };
        env_->setWindowLinks(links);
    }
}

TMenuBarManager::~TMenuBarManager() {
    // The bar and the menu windows go before the popups and the main menu, because the windows
    // show those menus.
    removeMenuBar();
    closeAllMenuWindows();
    for (auto& popup : popups_)
        popup.reset();
    mainMenu_.reset();
    if (env_) {
        env_->actionRegistry().setGlobalChainGroup(gksMenuOpen, nullptr);
        TEnvWindowLinks links = env_->windowLinks();
        links.buttonPressed = nullptr;
        links.openMenu = nullptr;
        env_->setWindowLinks(links);
    }
    // Read before the reset, since the context is gone afterwards. A registered context owns the
    // open actions; otherwise they are deleted here, after the context that pointed to them.
    const bool owned = menuOpenContext_->isRegistered();
    menuOpenContext_.reset();
    if (!owned)
        for (TAction* action : openActions_)
            delete action;
    if (theManager == this)
        theManager = nullptr;
}

TAction* TMenuBarManager::openAction(int group) const {
    return group >= 1 && group < menuGroupCount ? openActions_[size_t(group - 1)] : nullptr;
}

void TMenuBarManager::setMainMenu(std::unique_ptr<TGuiMenuBase> menu) {
    if (mainMenu_)
        mainMenu_->closeWindows();
    mainMenu_ = std::move(menu);
    if (menuBarWindow_)
        menuBarWindow_->contentChanged();
}

TGuiMenuBase* TMenuBarManager::findMenuEntry(int group) {
    if (group < 1 || group >= menuGroupCount)
        return nullptr;
    return findGroupEntry(mainMenu_.get(), group, 0);
}

void TMenuBarManager::addMenuWindow(TGuiMenuWindow* window) {
    if (window && std::find(menuWindows_.begin(), menuWindows_.end(), window) == menuWindows_.end())
        menuWindows_.push_back(window);
}

void TMenuBarManager::removeMenuWindow(TGuiMenuWindow* window) {
    auto it = std::find(menuWindows_.begin(), menuWindows_.end(), window);
    if (it != menuWindows_.end())
        menuWindows_.erase(it);
    if (currentMenuWindow_ == window)
        currentMenuWindow_ = nullptr;
}

TGuiMenuWindow* TMenuBarManager::openMenuAt(TGuiMenuBase* menu, int x, int y, bool exact) {
    if (!menu)
        return nullptr;
    menu->buildChildren();
    TGuiMenuWindow* window = menu->createWindow();
    if (!window)
        return nullptr;
    // The canvas y axis points up, so "below" means a smaller y: the point (100, 200) gives the
    // corner (110, 190) when not exact.
    if (exact)
        window->setPos(x, y, true, true);
    else
        window->setPos(x + besideOffset, y - besideOffset, true, true);
    if (env_)
        env_->addWindow(window);
    return window;
}

TGuiMenuWindow* TMenuBarManager::openMenuAtMouse(TGuiMenuBase* menu) {
    const int x = env_ ? env_->lastMouseX() : 0;
    const int y = env_ ? env_->lastMouseY() : 0;
    return openMenuAt(menu, x, y, false);
}

void TMenuBarManager::setPopupMaker(PopupMaker maker) {
    // The popups are about to be destroyed, so their windows must close first; other menu windows
    // close too, pinned ones included.
    closeAllMenuWindows();
    for (auto& popup : popups_)
        popup.reset();
    popupMaker_ = std::move(maker);
}

TGuiContextMenu* TMenuBarManager::popupMenu(int kind) {
    if (kind < 0 || kind >= pkPopupCount || !popupMaker_)
        return nullptr;
    std::unique_ptr<TGuiContextMenu>& popup = popups_[kind];
    if (!popup)
        popup = popupMaker_(kind);
    return popup.get();
}

bool TMenuBarManager::openPopupAtMouse(int kind) { return openMenuAtMouse(popupMenu(kind)) != nullptr; }

bool TMenuBarManager::openMenuBelow(TGuiMenuPanel* window, TGuiMenuBase* menu) {
    if (!menu || !window)
        return false;
    // Bounds and pin are read before close, after which the window may no longer exist. The top
    // edge is b.y + b.h: with y 100 and height 50 the new menu opens at 150.
    const TRect b = window->bounds();
    const bool keepOpen = window->keepOpen();
    window->close();
    TGuiMenuWindow* opened = openMenuAt(menu, b.x, b.y + b.h, true);
    if (opened)
        opened->setKeepOpen(keepOpen);
    return opened != nullptr;
}

void TMenuBarManager::closeOtherMenuWindows(const TGuiWidget* window) {
    // Loops over a copy, because a closing window can take itself out of menuWindows_ through
    // removeMenuWindow and would upset the iteration.
    for (TGuiMenuWindow* w : std::vector<TGuiMenuWindow*>(menuWindows_))
        if (w != window && !w->keepOpen())
            w->close();
}

void TMenuBarManager::closeAllMenuWindows() {
    for (TGuiMenuWindow* w : std::vector<TGuiMenuWindow*>(menuWindows_))
        w->close();
}

void TMenuBarManager::invalidateMenuWindows(bool relayout) {
    for (TGuiMenuWindow* w : std::vector<TGuiMenuWindow*>(menuWindows_)) {
        w->invalidate();
        if (relayout)
            w->refreshLayout();
    }
}

void TMenuBarManager::setUseHotTracking(bool use) {
    useHotTracking_ = use;
    // Repaints directly, so open windows follow the switch even without a hub to deliver the
    // notification.
    invalidateMenuWindows(false);
    postHotTracking();
}

void TMenuBarManager::setUseSmallFont(bool use) {
    useSmallFont_ = use;
    invalidateMenuWindows(true);
    postMenuOption(moSmallFont);
}
