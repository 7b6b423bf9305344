/*
 * Connects menu rows to actions and draws the rows that divide a menu. An action row reads
 * caption, hint, hot key and enabled state from its action whenever asked, and subscribes to the
 * action so that a change lays out the windows of its parent menu again. An action with a state
 * text is stepped by clicks and keeps the window open; another one runs once on a left click. A
 * row whose action was not found stays in the menu, disabled.
 */
#include "gui/TGuiMenuItem.h"

#include <set>

#include "app/TAction.h"
#include "app/TEnvironmentManager.h"
#include "foundation/TLogManager.h"
#include "gui/TGuiDrawHelpers.h"
#include "gui/TGuiMenuWindow.h"
#include "gui/TMenuBarManager.h"
#include "render/TGuiInputEvent.h"
#include "render/font/TFontTexture.h"

namespace {

TAction* actionById(int id) {
    TEnvironmentManager* env = environmentManager();
    TAction* action = env ? env->actionRegistry().findActionById(id) : nullptr;
    if (!action) {
        // Once per id: the command's subsystem is not built or not loaded.
        static std::set<int> reported;
        // insert reports true only for an id not yet in the set, which keeps repeated menu builds
        // from repeating the message.
        if (reported.insert(id).second)
            logMessage(defaultLog(), logLevelInfo, "Menu entry for action %d shown disabled: no such action.", id);
    }
    return action;
}

// False unless the manager exists, its link is set and the link says yes.
bool glReady() {
    const TMenuBarManager* manager = menuBarManager();
    return manager && manager->links().glReady && manager->links().glReady();
}

}  // namespace

TGuiMenuItem::TGuiMenuItem(TGuiMenuBase* parent, int actionId)
    : TGuiMenuBase(parent, mkActionItem), action_(actionById(actionId)) {
    init();
}

TGuiMenuItem::TGuiMenuItem(TGuiMenuBase* parent, TAction* action) : TGuiMenuBase(parent, mkActionItem), action_(action) {
    init();
}

void TGuiMenuItem::init() {
    if (!action_)
        return;
    action_->watchState(*this);
    // Read once and kept, so closesMenu, the caption and the click handling agree for the life of
    // the row.
    hasState_ = action_->hasStateText();
}

TGuiMenuItem::~TGuiMenuItem() = default;

bool TGuiMenuItem::isEnabled() const { return action_ && action_->isEnabled(); }

int TGuiMenuItem::getHotKey() const { return action_ ? action_->hotKey() : noHotKey; }

TString TGuiMenuItem::getCaption() const {
    TString caption;
    if (!action_)
        caption = "?";
    else if (hasState_)
        action_->getCaptionWithState(caption);
    else
        action_->getCaption(caption);
    return caption;
}

TString TGuiMenuItem::getHint() const {
    TString hint;
    if (action_)
        action_->getHintWithHotKey(hint, true, true);
    return hint;
}

bool TGuiMenuItem::step(TGuiMenuWindow* window, int direction) {
    // The tests run left to right, so execute is reached only for an enabled action that has a
    // state text at this moment. Direction is 1 for forward and -1 for backward.
    const bool done = action_ && action_->isEnabled() && action_->hasStateText() && action_->execute(direction);
    // Done even when the step failed; a new state text can change the row's width. The window may
    // be null.
    if (window) {
        window->invalidate();
        window->refreshLayout();
    }
    return done;
}

bool TGuiMenuItem::activate(TGuiMenuWindow* window) {
    if (hasState_)
        return step(window, 1);
    return action_ && action_->isEnabled() && action_->execute(1);
}

// Without a state there is no way back, so the click counts as not done and the window stays.
bool TGuiMenuItem::activateAlt(TGuiMenuWindow* window) { return hasState_ && step(window, -1); }

void TGuiMenuItem::onNotify(TAppNotification* msg) {
    (void)msg;
    // Notifications can arrive at any time, while a new layout needs the fonts; a row without a
    // parent has no windows to refresh.
    if (!glReady() || !parent())
        return;
    // The parent's windows are the ones that show this row; windows() of the row itself would be
    // those opened on it as a menu. A copy is walked because the list may change meanwhile.
    for (TGuiMenuWindow* w : std::vector<TGuiMenuWindow*>(parent()->windows())) {
        w->refreshLayout();
        w->invalidate();
    }
}

// ---- TGuiMenuSeparator

TGuiMenuSeparator::TGuiMenuSeparator(TGuiMenuBase* parent, const TString& caption, bool drawLine)
    : TGuiMenuLabel(parent, caption, mkSeparator), drawLine_(drawLine) {}

TFontTexture* TGuiMenuSeparator::labelFont() const { return menuText::face(menuText::separatorSlot()); }

void TGuiMenuSeparator::draw(TDrawList& list, const TRect& rect) {
    if (!labelText_.text().isEmpty()) {
        // The base draw asks the virtual labelFont, so the caption gets the separator face. A
        // caption also rules out the line.
        TGuiMenuLabel::draw(list, rect);
        return;
    }
    if (!drawLine_)
        return;
    const float y = float(rect.y + rect.h / 2);
    // Inset by 5 pixels at both ends: a row at x 5 that is 200 wide gets a line from 10 to 200.
    list.addLine(float(rect.x + 5), y, float(rect.x + rect.w - 5), y, guiDrawColor("menu_sepLine"));
}
