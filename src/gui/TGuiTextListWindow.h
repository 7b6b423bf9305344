// A window that shows a column of text lines in a bevelled frame, with a vertical scroll bar
// at its right edge while the lines do not fit. Colours of the source window: "sourceWin_BG",
// "LDrawHL_default" for the text and the "sourceWin_scrollBar..." keys for the bar.
#pragma once

#include <vector>

#include "app/TGuiWidget.h"
#include "foundation/TString.h"
#include "gui/TGuiTextLineList.h"
#include "gui/TScrollState.h"

class TFontTexture;

class TGuiTextListWindow : public TGuiWindow {
public:
    static constexpr int frameWidth = 2;
    static constexpr int barThickness = 16;

    explicit TGuiTextListWindow(TFontTexture* font) : font_(font) {}

    // Replaces the lines; the position stays where it can.
    void setLines(const std::vector<TString>& lines);
    const TScrollState& scroll() const { return scroll_; }
    // The first line shown.
    int firstLine() const { return scroll_.position(); }
    // Where the lines go, in window coordinates.
    TRect textArea() const;

    TDrawColor clearColor() const override;
    void drawContent(TDrawList& list) override;
    void mouseEvent(TGuiMouseEvent& e) override;
    void boundsChanged() override { layout(); }

private:
    // Track, page and total from the window's size and the lines.
    void layout();

    TFontTexture* font_;  // not owned
    TGuiTextLineList lines_;
    TScrollState scroll_;
};
