/*
 * Ties menu choices to actions looked up by id and lets them tell whether they are the current
 * one. The base entry listens for session and stepping notices and invalidates the menu's windows.
 * The derived entries add an index to a base action id and compare that same index with the live
 * view or session in isCurrent, so no copy of the current mode is kept here.
 */
#include "view/TMenuChoiceEntries.h"

#include <vector>

#include "app/TActionRegistry.h"
#include "app/TEnvironmentManager.h"
#include "foundation/TNotifyKinds.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "gui/TGuiMenuWindow.h"
#include "gui/TMenuBarManager.h"
#include "view/TEditWindowActions.h"
#include "view/TEditorView.h"

namespace {

TAction* findAction(int id) {
    TEnvironmentManager* env = environmentManager();
    return env ? env->actionRegistry().findActionById(id) : nullptr;
}

}  // namespace

TSessionChoiceEntry::TSessionChoiceEntry(TGuiMenuBase* parent, int actionId)
    : TGuiActionChoice(parent, findAction(actionId)) {
    subscribe(nkCurrentSession);
    subscribe(nkGridStepPreset);
    // findAction gives null when there is no environment manager, so the entry must also work
    // without an action to watch.
    if (action_)
        action_->watchState(*this);
}

void TSessionChoiceEntry::onNotify(TAppNotification* msg) {
    (void)msg;
    const TMenuBarManager* manager = menuBarManager();
    if (!parent() || !manager || !manager->links().glReady || !manager->links().glReady())
        return;
    // Runs over a copy of the window list, so a change to the menu's own list during invalidate
    // cannot break the loop.
    for (TGuiMenuWindow* w : std::vector<TGuiMenuWindow*>(parent()->windows()))
        w->invalidate();
}

TEditManagerSession* TSessionChoiceEntry::currentSession() { return currentEditSession(); }

TPinModeChoiceEntry::TPinModeChoiceEntry(TGuiMenuBase* parent, int index)
    : TSessionChoiceEntry(parent, aidEditWinSecond + index), index_(index) {}

bool TPinModeChoiceEntry::isCurrent() const {
    TEditorView* view = activeEditView();
    return view && int(view->state().kbEditMode()) == index_;
}

// Position presets use ids 10 above the rotation ones: preset 3 is aidGridPresets + 3 for rotation
// and aidGridPresets + 13 for position.
TSteppingChoiceEntry::TSteppingChoiceEntry(TGuiMenuBase* parent, int preset, bool position)
    : TSessionChoiceEntry(parent, aidGridPresets + preset + (position ? 10 : 0)), preset_(preset), position_(position) {}

bool TSteppingChoiceEntry::isCurrent() const {
    const TEditManagerSession* session = currentSession();
    if (!session)
        return false;
    return (position_ ? session->stepMoveIndex() : session->stepRotateIndex()) == preset_;
}

TModeChoiceEntry::TModeChoiceEntry(TGuiMenuBase* parent, int index)
    : TSessionChoiceEntry(parent, aidEditSessionModes + index), index_(index) {}

bool TModeChoiceEntry::isCurrent() const {
    const TEditManagerSession* session = currentSession();
    return session && session->intMode() == index_;
}
