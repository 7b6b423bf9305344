// The panel at the editing area's top-left corner that shows the current session's step,
// "Step 3/12". Shown while a session is current whose subfile is not part-level and whose
// content is ready; re-read when a session starts or finishes loading, the current session,
// step or interaction mode changes, and when a change adds or deletes step lines.
#pragma once

#include <memory>

#include "view/TSessionLabelPanel.h"

class TStepMenu;

class TSteppingPanel : public TSessionLabelPanel {
public:
    // source: null takes the editing manager's. Made hidden.
    explicit TSteppingPanel(TPanelSessionSource* source = nullptr, TFontTexture* font = nullptr,
                            TGuiPanelHost* host = nullptr);
    ~TSteppingPanel() override;

    void onNotify(TAppNotification* msg) override;
    void sync() override;
    // "Step %i/%i", or "??" without a session.
    void getLineText(TString& out, int index) const override;
    void getHint(TString& out) const override;
    bool acceptsMouse() const override { return true; }
    bool hasHint() const override { return true; }
    // A click and a right click open the "Stepping" menu at the mouse.
    bool click(TGuiMouseEvent& e) override;
    TGuiContextMenu* contextMenu() override;

private:
    std::unique_ptr<TStepMenu> menu_;
};
