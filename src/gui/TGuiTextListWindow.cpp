/*
 * Shows the lines of a TGuiTextLineList, with a TScrollState choosing the first one drawn. New
 * lines or a new size lead to layout(), which hands the scroll state its track, total and page;
 * drawing then reads the position back, and mouse input goes to the scroll state.
 */
#include "gui/TGuiTextListWindow.h"

#include <algorithm>

#include "gui/TGuiDrawHelpers.h"
#include "render/TGuiMouseEvent.h"
#include "render/font/TFontTexture.h"

void TGuiTextListWindow::setLines(const std::vector<TString>& lines) {
    // Capped while still a size_t, so the cast to int cannot overflow; lines beyond maxLines are
    // dropped.
    lines_.setCount(int(std::min(lines.size(), size_t(TGuiTextLineList::maxLines))), font_);
    for (int i = 0; i < lines_.count(); ++i)
        lines_.line(i)->setText(lines[size_t(i)]);
    layout();
    invalidate();
}

TRect TGuiTextListWindow::textArea() const {
    const TRect c = clientRect();
    const int inset = frameWidth + 2;
    // A client area of 200 x 100 gives inset 4, width 200 - 8 - 16 = 176 and height 92. The bar's
    // strip is left out even while all lines fit.
    return TRect(inset, inset, std::max(c.w - 2 * inset - barThickness, 0), std::max(c.h - 2 * inset, 0));
}

void TGuiTextListWindow::layout() {
    const TRect c = clientRect();
    // The fallback of 1 avoids a division by zero when there is no usable font.
    const int lineHeight = font_ && font_->lineHeight() > 0 ? font_->lineHeight() : 1;
    const int page = std::max(textArea().h / lineHeight, 1);
    // Read before init and given to scrollTo afterwards, so that new lines or a resize keep the
    // place.
    const int position = scroll_.position();
    scroll_.init(false, c.w - frameWidth - barThickness, frameWidth, barThickness,
                 std::max(c.h - 2 * frameWidth, 0), lines_.count(), page);
    scroll_.scrollTo(position, false, false);
}

TDrawColor TGuiTextListWindow::clearColor() const { return guiDrawColor("sourceWin_BG"); }

void TGuiTextListWindow::drawContent(TDrawList& list) {
    if (sizeChanged())
        layout();
    const TRect c = clientRect();
    lines_.drawLines(list, textArea(), scroll_.position(), guiDrawColor("LDrawHL_default"));
    drawScrollBar(list, scroll_,
                  TScrollBarColors{guiDrawColor("sourceWin_scrollBarBG"), guiDrawColor("sourceWin_scrollBarBtn"),
                                   guiDrawColor("sourceWin_scrollBarBtnBorder")});
    addBevelFrame(list, c.w, c.h);
}

void TGuiTextListWindow::mouseEvent(TGuiMouseEvent& e) {
    if (scroll_.mouseEvent(e, nullptr, 0, 0))
        invalidate();
    // The wheel counts as handled here even when the scroll state reports nothing to redraw.
    if (e.kind == mouseWheel)
        e.handled = true;
}
