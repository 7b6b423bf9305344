#include "view/TLoadingNotice.h"

#include "view/TPanelSessionSource.h"

TLoadingNotice::TLoadingNotice(TPanelSessionSource* source, TFontTexture* font, TGuiPanelHost* host)
    : TGuiLabelPanel(paCentre70, font, host), source_(source ? source : &editManagerPanelSource()) {
    for (TNotifyKind kind : {nkCurrentSession, nkSessionBusy, nkSessionIdle})
        subscribe(kind);
    visible_ = false;
}

void TLoadingNotice::sync() {
    const TPanelSessionInfo info = source_->currentSession();
    setVisible(info.current && info.contentLoading, true);
}

void TLoadingNotice::onNotify(TAppNotification* msg) {
    if (!msg)
        return;
    const int kind = msg->kind();
    if (kind == nkSessionBusy || kind == nkSessionIdle || kind == nkCurrentSession)
        sync();
    else
        TGuiLabelPanel::onNotify(msg);
}

void TLoadingNotice::getLineText(TString& out, int index) const {
    (void)index;
    out = TString("Loading/prepping please wait..");
}

void TLoadingNotice::getHint(TString& out) const {
    out = TString("The content of this session is still (partly) loading / prepping for rendering.");
}
