// The base of the one-line labels over the editing area that follow the current session
// through a panel session source.
#pragma once

#include <initializer_list>
#include <vector>

#include "foundation/TNotifyKinds.h"
#include "gui/TGuiLabelPanel.h"

class TPanelSessionSource;

class TSessionLabelPanel : public TGuiLabelPanel {
public:
    // Syncs on the kinds it subscribed to; everything else goes to the label panel.
    void onNotify(TAppNotification* msg) override;

protected:
    // source: null takes the editing manager's. Made hidden, subscribed to kinds.
    TSessionLabelPanel(int anchorKind, std::initializer_list<TNotifyKind> kinds, TPanelSessionSource* source,
                       TFontTexture* font, TGuiPanelHost* host);

    TPanelSessionSource* source_;

private:
    std::vector<TNotifyKind> kinds_;
};
