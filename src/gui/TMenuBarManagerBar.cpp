// The menu bar side of the menu-bar manager: its settings, its two lists, the bar window and the
// contexts of the menu commands and scrolling keys.
#include <algorithm>
#include <string>
#include <utility>

#include "app/TAppNotification.h"
#include "app/TEnvironmentManager.h"
#include "foundation/TNotifyKinds.h"
#include "gui/TGuiFontSet.h"
#include "gui/TGuiMenuItem.h"
#include "gui/TMenuBarActions.h"
#include "gui/TMenuBarManager.h"
#include "gui/TMenuGroups.h"
#include "render/TGuiInputEvent.h"

namespace {

// The bar's context menu: the five commands of the menu-bar manager.
class TMenuBarContextMenu : public TGuiContextMenu {
public:
    // Keeps only a reference to the command group, so the group must outlive this menu;
    // removeMenuBar drops the menu before it empties the group.
    explicit TMenuBarContextMenu(THotKeyGroup& commands) : TGuiContextMenu(mgGUI), commands_(commands) {}
    TString getCaption() const override { return TString("Menu bar"); }
    void fillChildren() override {
        for (int i = 0; i < commands_.count(); ++i)
            addChild(new TGuiMenuItem(this, commands_.at(i)));
    }

private:
    THotKeyGroup& commands_;
};

}  // namespace

// The menu is made on the first request and then reused until removeMenuBar; globalContext_ must
// exist by then, which createBarContexts sees to.
TGuiContextMenu* TMenuBarManager::barContextMenu() {
    if (!barMenu_)
        barMenu_ = std::make_unique<TMenuBarContextMenu>(*globalContext_);
    return barMenu_.get();
}

// Runs first in the constructor. With an environment the three contexts are registered in its
// action registry; without one they are plain lists, and removeMenuBar has to delete their
// actions.
void TMenuBarManager::createBarContexts() {
    if (env_) {
        TActionRegistry& registry = env_->actionRegistry();
        globalContext_ = std::make_unique<TMenuHotKeyGroup>(registry, hkcGlobal);
        ownMenuWindowContext_ = std::make_unique<TMenuHotKeyGroup>(registry, hkcMenuWin);
        menuBarContext_ = std::make_unique<TMenuHotKeyGroup>(registry, hkcMenuBarWin);
    } else {
        globalContext_ = std::make_unique<THotKeyGroup>();
        ownMenuWindowContext_ = std::make_unique<THotKeyGroup>();
        menuBarContext_ = std::make_unique<THotKeyGroup>();
    }
    // An unregistered list owns nothing: without a window manager the actions stay with the
    // manager's lists below (tests only).
    auto add = [](THotKeyGroup& group, std::vector<TActionRow> rows) {
        // The rows come in by value, so each can be moved into its action instead of being copied.
        for (TActionRow& row : rows)
            group.addAction(new TRowAction(std::move(row)));
    };
    add(*globalContext_, menuManagerRows(*this));
    add(*ownMenuWindowContext_, menuWindowKeyRows(*this));
    add(*menuBarContext_, menuBarKeyRows(*this));
    setMenuWindowContext(ownMenuWindowContext_.get());
    if (env_)
        env_->actionRegistry().setGlobalChainGroup(gksMenuBar, globalContext_.get());
    // These two kinds are the ones onNotify handles; without the subscriptions a posted menu bar
    // switch would not come back to show or hide the bar.
    subscribe(nkOptionToggle);
    subscribe(nkHotTracking);
}

void TMenuBarManager::removeMenuBar() {
    if (env_) {
        env_->actionRegistry().setGlobalChainGroup(gksMenuBar, nullptr);
        if (menuBarWindow_) {
            // The environment forgets the bar before the window is deleted, so it is not left
            // holding a pointer to a deleted window.
            env_->setMenuBarWindow(nullptr);
            env_->deleteWindow(menuBarWindow_);
        }
    }
    menuBarWindow_ = nullptr;
    if (barMenu_)
        barMenu_->closeWindows();
    barMenu_.reset();
    // This pointer refers to ownMenuWindowContext_, whose actions may be deleted just below, so it
    // is cleared first.
    setMenuWindowContext(nullptr);
    // Without a window manager the lists own nothing: their actions go here.
    for (THotKeyGroup* group : {globalContext_.get(), ownMenuWindowContext_.get(), menuBarContext_.get()}) {
        // Registered groups are skipped because their actions are not the manager's to delete. The
        // others are emptied after the deletes so that they keep no dangling pointers.
        if (group && !group->isRegistered()) {
            for (int i = 0; i < group->count(); ++i)
                delete group->at(i);
            group->clear();
        }
    }
}

void TMenuBarManager::configIO(TIniFile& ini, bool load) {
    // The small font and hot tracking switches live in the manager but are stored with the
    // settings, so they are passed by reference and a load can change them.
    settings_.configIO(ini, load, useSmallFont_, useHotTracking_);
    if (load && menuBarWindow_)
        menuBarWindow_->contentChanged();
}

void TMenuBarManager::defaultLists(std::vector<int>& menus, std::vector<TMenuBarSlot>& buttons) const {
    settings_.defaultLists(menus, buttons);
}

void TMenuBarManager::allLists(std::vector<int>& menus, std::vector<TMenuBarSlot>& buttons) const {
    menus.clear();
    for (int g = 1; g < menuGroupCount; ++g)
        menus.push_back(g);
    buttons.clear();
    if (!env_)
        return;
    // In the order of their id texts, as the registry lists them.
    std::vector<std::pair<std::string, TAction*>> named;
    // Unavailable actions are left out. The name is fetched once for each action and kept beside
    // it, so the sort need not ask for it at every comparison.
    for (const THotKeyGroup* group : env_->actionRegistry().groups())
        for (int i = 0; i < group->count(); ++i)
            if (TAction* action = group->at(i); action && action->isAvailable()) {
                TString name;
                action->getName(name);
                named.emplace_back(name.toUtf8(), action);
            }
    // Compares UTF-8 bytes, so capitals sort before small letters ("Z" before "a"); equal names
    // keep the registry's order.
    std::stable_sort(named.begin(), named.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& entry : named)
        buttons.push_back(TMenuBarSlot{entry.second, TString()});
}

void TMenuBarManager::setMenuBarLists(const std::vector<int>& menus, const std::vector<TMenuBarSlot>& buttons) {
    settings_.menuBarMenus = menus;
    settings_.menuBarBtns = buttons;
    // Slots from allLists carry an action but no name. They need the name here, because
    // resolvedSlot can look up an action again only by its name.
    settings_.nameSlots();
    if (menuBarWindow_)
        menuBarWindow_->contentChanged();
}

void TMenuBarManager::setShowMenuBar(bool show) {
    settings_.showMenuBar = show;
    postMenuOption(moShowMenuBar);
}

// With a hub the change travels as a notification and returns through onNotify. Without one the
// bar is updated directly, while the small font code needs nothing more, as setUseSmallFont has
// already refreshed the windows.
void TMenuBarManager::postMenuOption(int code) {
    TNotifyHub* hub = notifyHub();
    if (!hub) {
        if (code == moShowMenuBar)
            updateMenuBarWindow();
        return;
    }
    TOptionToggleNotification msg(nkOptionToggle, TOptionToggleNotice{code});
    hub->post(msg);
}

void TMenuBarManager::postHotTracking() {
    if (TNotifyHub* hub = notifyHub()) {
        THotTrackingNotification msg(nkHotTracking, THotTrackingNotice{htMenuBar});
        hub->post(msg);
    }
}

// Brings the bar window in line with the switch. Calling it again without a change makes no second
// bar and only repeats the layout.
void TMenuBarManager::updateMenuBarWindow() {
    if (!env_)
        return;
    if (settings_.showMenuBar && !menuBarWindow_) {
        menuBarWindow_ = new TMenuBarWin(*this);
        env_->addWindow(menuBarWindow_);
        env_->setMenuBarWindow(menuBarWindow_);
    } else if (!settings_.showMenuBar && menuBarWindow_) {
        env_->setMenuBarWindow(nullptr);
        env_->deleteWindow(menuBarWindow_);
        menuBarWindow_ = nullptr;
    }
    // Before the canvas has a size the first real resize lays the screen out: a layout squeezed
    // into nothing would lose its pane sizes.
    if (env_->clientWidth() > 0 && env_->clientHeight() > 0)
        env_->resize(env_->clientWidth(), env_->clientHeight(), false);
}

int TMenuBarManager::contentGeneration() const { return env_ ? env_->actionRegistry().removalCount() : 0; }

// For a bar that goes away by itself: only the pointers are cleared here, nothing is deleted. A
// bar that is not the current one is ignored, so a late call cannot drop its successor.
void TMenuBarManager::barClosed(TMenuBarWin* bar) {
    if (bar != menuBarWindow_)
        return;
    menuBarWindow_ = nullptr;
    if (env_ && env_->menuBarWindow() == bar)
        env_->setMenuBarWindow(nullptr);
}

void TMenuBarManager::handleKey(TGuiInputEvent& key) {
    globalContext_->handleKey(key);
    menuOpenContext().handleKey(key);
}

void TMenuBarManager::barKey(TGuiInputEvent& key) { menuBarContext_->handleKey(key); }

// Both switches must be on: if the renderer disallows hot tracking, the result is false even while
// useHotTracking_ is true.
bool TMenuBarManager::menuHotTracking() const {
    const bool allowed = !links().allowHotTracking || links().allowHotTracking();
    return allowed && useHotTracking();
}

TFontTexture* TMenuBarManager::titleFont() { return links().face ? links().face(gfMenuBarItem) : nullptr; }

void TMenuBarManager::onNotify(TAppNotification* msg) {
    if (const auto* hot = notificationCast<THotTrackingNotification>(msg)) {
        // menuHotTracking depends on the renderer's switch as well as the manager's own, so a
        // change of either one repaints the open menu windows.
        if (hot->payload().owner == htMenuBar || hot->payload().owner == htRenderer)
            invalidateMenuWindows(false);
    } else if (const auto* option = notificationCast<TOptionToggleNotification>(msg)) {
        if (option->payload().option == moSmallFont)
            invalidateMenuWindows(true);
        else if (option->payload().option == moShowMenuBar)
            updateMenuBarWindow();
    }
}
