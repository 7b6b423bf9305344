// The notice below the editing area's top centre while the current session's content is still
// loading or being prepared for rendering: "Loading/prepping please wait..".
#pragma once

#include "gui/TGuiLabelPanel.h"

class TPanelSessionSource;

class TLoadingNotice : public TGuiLabelPanel {
public:
    // source: null takes the editing manager's. Made hidden.
    explicit TLoadingNotice(TPanelSessionSource* source = nullptr, TFontTexture* font = nullptr,
                            TGuiPanelHost* host = nullptr);

    void onNotify(TAppNotification* msg) override;
    void sync() override;
    void getLineText(TString& out, int index) const override;
    void getHint(TString& out) const override;
    bool hasHint() const override { return true; }

private:
    TPanelSessionSource* source_;
};
