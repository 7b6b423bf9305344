// The hint near the editing area's top centre: the window manager's hint text (set by hovered
// tools) or else the current session's tool-mode hint; hidden when both are empty or no
// session is current. Ignores the mouse.
#pragma once

#include "foundation/TString.h"
#include "gui/TGuiLabelPanel.h"

class TPanelSessionSource;

class TModeHintPanel : public TGuiLabelPanel {
public:
    // source: null takes the editing manager's. Made hidden.
    explicit TModeHintPanel(TPanelSessionSource* source = nullptr, TFontTexture* font = nullptr,
                            TGuiPanelHost* host = nullptr);

    void onNotify(TAppNotification* msg) override;
    void sync() override;
    void getLineText(TString& out, int index) const override;
    const TString& hintText() const { return hintText_; }

private:
    TPanelSessionSource* source_;
    TString hintText_;
};
