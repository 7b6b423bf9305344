/*
 * Shows a fixed notice while a current session exists and its content is still loading; sync reads
 * that state afresh from source_ at each call, so with no current session the notice hides.
 */
#include "view/TLoadingNotice.h"

#include "view/TPanelSessionSource.h"

TLoadingNotice::TLoadingNotice(TPanelSessionSource* source, TFontTexture* font, TGuiPanelHost* host)
    : TSessionLabelPanel(paCentre70, {nkCurrentSession, nkSessionBusy, nkSessionIdle}, source, font, host) {}

void TLoadingNotice::sync() {
    const TPanelSessionInfo info = source_->currentSession();
    setVisible(info.current && info.contentLoading, true);
}

void TLoadingNotice::getLineText(TString& out, int index) const {
    (void)index;
    out = TString("Loading/prepping please wait..");
}

void TLoadingNotice::getHint(TString& out) const {
    out = TString("The content of this session is still (partly) loading / prepping for rendering.");
}
