#include "view/TSteppingPanel.h"

#include "app/TAppNotification.h"
#include "edit/TChangeList.h"
#include "view/TPanelSessionSource.h"
#include "edit/TEditNotifications.h"

TSteppingPanel::TSteppingPanel(TPanelSessionSource* source, TFontTexture* font, TGuiPanelHost* host)
    : TSessionLabelPanel(paTopLeft,
                         {nkSessionBusy, nkSessionIdle, nkCurrentSession, nkCurStep, nkChangeLinesAdded,
                          nkChangeLinesDeleted, nkIntMode},
                         source, font, host) {}

void TSteppingPanel::sync() {
    const TPanelSessionInfo info = source_->currentSession();
    setVisible(info.current && !info.partLevel && !info.contentLoading, true);
    replace();
}

void TSteppingPanel::onNotify(TAppNotification* msg) {
    if (!msg)
        return;
    switch (msg->kind()) {
        case nkSessionBusy:
        case nkSessionIdle:
        case nkCurrentSession:
        case nkCurStep:
        case nkIntMode: sync(); break;
        case nkChangeLinesAdded:
        case nkChangeLinesDeleted: {
            const auto* change = notificationCast<TChangeNotification>(msg);
            const auto* group = change ? dynamic_cast<const TChangeList*>(change->payload().group) : nullptr;
            if (group && group->touchesSteps())
                sync();
            break;
        }
        default: TGuiLabelPanel::onNotify(msg); break;
    }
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
