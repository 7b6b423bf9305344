/*
 * Shows the current session's step as a label and opens the stepping menu on a click.
 * Notifications arrive in onNotify(), which filters line changes and leaves the rest to the base
 * class; sync() then decides visibility and position from the session source. The text is not
 * cached: getLineText() asks the source again each time.
 */
#include "view/TSteppingPanel.h"

#include "app/TAppNotification.h"
#include "app/TEnvironmentManager.h"
#include "render/TGuiMouseEvent.h"
#include "view/TMainMenus.h"
#include "edit/TChangeList.h"
#include "view/TPanelSessionSource.h"
#include "edit/TEditNotifications.h"

TSteppingPanel::TSteppingPanel(TPanelSessionSource* source, TFontTexture* font, TGuiPanelHost* host)
    : TSessionLabelPanel(paTopLeft,
                         {nkSessionBusy, nkSessionIdle, nkCurrentSession, nkCurStep, nkChangeLinesAdded,
                          nkChangeLinesDeleted, nkIntMode},
                         source, font, host) {}

TSteppingPanel::~TSteppingPanel() = default;

// Without an environment manager nothing opens and the click is reported as not handled.
bool TSteppingPanel::click(TGuiMouseEvent& e) {
    TEnvironmentManager* env = environmentManager();
    return env && env->openMenuAt(contextMenu(), e.x, e.y);
}

TGuiContextMenu* TSteppingPanel::contextMenu() {
    // The menu is built on first use and kept; the panel owns it, so callers must not delete the
    // returned pointer.
    if (!menu_)
        menu_ = std::make_unique<TStepMenu>(nullptr, true);
    return menu_.get();
}

void TSteppingPanel::sync() {
    const TPanelSessionInfo info = source_->currentSession();
    setVisible(info.current && !info.partLevel && !info.contentLoading, true);
    replace();
}

void TSteppingPanel::onNotify(TAppNotification* msg) {
    // A change of lines concerns the panel only when it adds or deletes step lines; every other
    // kind it subscribed to syncs it.
    if (msg && (msg->kind() == nkChangeLinesAdded || msg->kind() == nkChangeLinesDeleted)) {
        // A payload of another type or without a group leaves group null, and the message is
        // dropped.
        const auto* change = notificationCast<TChangeNotification>(msg);
        const auto* group = change ? dynamic_cast<const TChangeList*>(change->payload().group) : nullptr;
        if (group && group->touchesSteps())
            sync();
        // Returning here keeps changes without step lines away from the base class's handling.
        return;
    }
    TSessionLabelPanel::onNotify(msg);
}

void TSteppingPanel::getLineText(TString& out, int index) const {
    (void)index;
    const TPanelSessionInfo info = source_->currentSession();
    if (!info.current) {
        out = TString("??");
        return;
    }
    out = TString("Step ");
    out.appendInt(info.curStep);
    out += TString("/");
    out.appendInt(info.stepCount);
}

void TSteppingPanel::getHint(TString& out) const { out = TString("Manage stepping."); }
