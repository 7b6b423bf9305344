// Fakes for the panels over the editing area: a window manager that records the redraw
// requests, and text metrics of 7 pixels per code unit and 14-pixel lines.
#pragma once

#include <vector>

#include "gui/TGuiLabelPanel.h"

namespace paneltest {

class FakeHost : public TGuiPanelHost {
public:
    TRect area{100, 50, 800, 600};  // canvas pixels, origin bottom-left
    bool hover = true;
    std::vector<TRect> redraws;
    TRect editAreaRect() const override { return area; }
    void redrawRect(const TRect& r) override { redraws.push_back(r); }
    bool hoverHighlight() const override { return hover; }
};

class FixedMetrics : public TGuiTextMetrics {
public:
    int lineHeight() const override { return 14; }
    int textWidth(const TString& text) const override { return 7 * text.length(); }
};

}  // namespace paneltest
