/*
 * Builds a hidden label panel around a session source and answers each notification of the kinds
 * it was given with sync(), leaving the others to the base label panel.
 */
#include "view/TSessionLabelPanel.h"

#include <algorithm>

#include "view/TPanelSessionSource.h"

TSessionLabelPanel::TSessionLabelPanel(int anchorKind, std::initializer_list<TNotifyKind> kinds,
                                       TPanelSessionSource* source, TFontTexture* font, TGuiPanelHost* host)
    : TGuiLabelPanel(anchorKind, font, host), source_(source ? source : &editManagerPanelSource()), kinds_(kinds) {
    // The same list filters onNotify(), so both stay in step.
    for (TNotifyKind kind : kinds_)
        subscribe(kind);
    visible_ = false;
}

void TSessionLabelPanel::onNotify(TAppNotification* msg) {
    if (!msg)
        return;
    if (std::find(kinds_.begin(), kinds_.end(), msg->kind()) != kinds_.end())
        sync();
    else
        TGuiLabelPanel::onNotify(msg);
}
