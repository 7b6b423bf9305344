// The hint near the editing area's top centre: the window manager's hint text (set by hovered
// tools) or else the current session's tool-mode hint; hidden when both are empty or no
// session is current. Ignores the mouse.
#pragma once

#include "foundation/TString.h"
#include "view/TSessionLabelPanel.h"

class TModeHintPanel : public TSessionLabelPanel {
public:
    // source: null takes the editing manager's. Made hidden.
    explicit TModeHintPanel(TPanelSessionSource* source = nullptr, TFontTexture* font = nullptr,
                            TGuiPanelHost* host = nullptr);

    void sync() override;
    void getLineText(TString& out, int index) const override;
    const TString& hintText() const { return hintText_; }

private:
    TString hintText_;
};
