/*
 * Picks the panel's text on each sync, taking the source's hint before the session's tool hint,
 * and shows, hides or moves the panel to fit.
 */
#include "view/TModeHintPanel.h"

#include "view/TPanelSessionSource.h"

TModeHintPanel::TModeHintPanel(TPanelSessionSource* source, TFontTexture* font, TGuiPanelHost* host)
    : TSessionLabelPanel(paCentre50, {nkCurrentSession, nkModeHint, nkBusyText}, source, font, host) {}

void TModeHintPanel::sync() {
    const TPanelSessionInfo info = source_->currentSession();
    if (!info.current) {
        if (visible_) {
            visible_ = false;
            dirty_ = true;
            applyPlacement();
        }
        return;
    }
    const TString oldText = hintText_;
    hintText_ = source_->envHint();
    if (hintText_.isEmpty())
        hintText_ = info.toolHint;
    const bool wasVisible = visible_;
    setVisible(!hintText_.isEmpty(), true);
    // Handles only a panel that was visible and stays so; showing and hiding went through
    // setVisible. The old box is saved before placing, because the part a shorter text no longer
    // covers must be redrawn too.
    if (wasVisible && visible_) {
        // A new text is drawn again, and a changed box repaints the area it covered too.
        const TRect before = screenRect_;
        place();
        updateScreenRect();
        if (screenRect_ != before)
            host().redrawRect(before);
        if (screenRect_ != before || hintText_ != oldText) {
            dirty_ = true;
            applyPlacement();
        }
    }
}

void TModeHintPanel::getLineText(TString& out, int index) const {
    (void)index;
    out = hintText_;
}
