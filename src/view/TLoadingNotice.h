// The notice below the editing area's top centre while the current session's content is still
// loading or being prepared for rendering: "Loading/prepping please wait..".
#pragma once

#include "view/TSessionLabelPanel.h"

class TLoadingNotice : public TSessionLabelPanel {
public:
    // source: null takes the editing manager's. Made hidden.
    explicit TLoadingNotice(TPanelSessionSource* source = nullptr, TFontTexture* font = nullptr,
                            TGuiPanelHost* host = nullptr);

    void sync() override;
    void getLineText(TString& out, int index) const override;
    void getHint(TString& out) const override;
    bool hasHint() const override { return true; }
};
