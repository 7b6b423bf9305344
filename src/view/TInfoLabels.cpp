/*
 * Places, draws and hit-tests the text boxes that float over an editing view: an angle, part
 * information and measurements of the selection. Setting a box's content stores its text and
 * anchor and marks it dirty; the bar's draw() then lays out a dirty visible box just before
 * painting it. Hit tests therefore use the rectangles of the last layout. The bar owns the boxes
 * and lends them fonts and text metrics, while the host supplies the view size, the areas to keep
 * clear and the actions behind clicks.
 */
#include "view/TInfoLabels.h"

#include <algorithm>
#include <cstdlib>

#include "gui/TGuiDrawHelpers.h"
#include "gui/TGuiLabelPanel.h"
#include "gui/TGuiTemplateManager.h"
#include "render/font/TFontTexture.h"

namespace {

constexpr const char* hintCopy = "Copy relevant info to the clipboard.";

// The fill of every box: the background colour at alpha 0.6.
TDrawColor boxFill() {
    TDrawColor c = guiDrawColor("editor_infoPanelBG", true);
    c.a = 153;
    return c;
}

}  // namespace

// ---------------------------------------------------------------- items

void TButtonBarItem::placeNear(int x, int y, int contentWidth, int contentHeight) {
    // Adds 5 pixels of padding on each side: content of 100 by 16 needs a box of 110 by 26.
    const int w = contentWidth + 10, h = contentHeight + 10;
    const int viewW = bar_.host().viewWidth(), viewH = bar_.host().viewHeight();
    int left = x + 10, top = y + 10;
    if (left > viewW - w)
        left = viewW - w;
    // The far edge is clamped first and the near edge last, so a box larger than the view starts
    // at 0 and overflows at the far side. In a view 800 wide, a box of 110 wanted at 760 moves to
    // 690; in a view 80 wide it would get -30 and ends at 0.
    if (left < 0)
        left = 0;
    if (top > viewH - h)
        top = viewH - h;
    if (top < 0)
        top = 0;
    std::vector<TRect> clear;
    bar_.host().keepClear(clear);
    auto hits = [&](int l, int t) {
        const TRect box(l, t, w, h);
        for (const TRect& r : clear)
            if (box.intersects(r))
                return true;
        return false;
    };
    if (hits(left, top)) {
        // Beside or above or below a rectangle, or both: the nearest place that clears them all.
        std::vector<int> xs{left}, ys{top};
        // Each rectangle adds two columns and two rows that place the box flush against its sides.
        // All combinations are tried, so two rectangles give 5 by 5 places, and a column from one
        // can pair with a row from the other.
        for (const TRect& r : clear) {
            xs.push_back(r.x - w);
            xs.push_back(r.x + r.w);
            ys.push_back(r.y - h);
            ys.push_back(r.y + r.h);
        }
        // -1 means no place found yet. If none fits, the clamped position stands, even though it
        // overlaps.
        long long best = -1;
        int bestLeft = left, bestTop = top;
        for (int l : xs)
            for (int t : ys) {
                if (l < 0 || t < 0 || l > viewW - w || t > viewH - h || hits(l, t))
                    continue;
                // Distance is the sum of the horizontal and vertical shifts from the clamped
                // position. The strict comparison keeps the first of equally near places.
                const long long d = std::llabs((long long)l - left) + std::llabs((long long)t - top);
                if (best < 0 || d < best) {
                    best = d;
                    bestLeft = l;
                    bestTop = t;
                }
            }
        left = bestLeft;
        top = bestTop;
    }
    rect_ = TRect(left, top, w, h);
    textX_ = left + 5;
    textY_ = top + 5;
}

// Shows the item and asks for a redraw if it was hidden. An item already visible only gets the
// dirty mark, and its new layout waits for the next draw.
void TButtonBarItem::changed() {
    dirty_ = true;
    if (visible_)
        return;
    visible_ = true;
    if (!bar_.pendingRedraw())
        bar_.invalidate();
}

void TButtonBarItem::drawFrame(TDrawList& list, bool hot, const char* borderColor) {
    list.addRect(rect_, boxFill());
    list.addFrame(rect_, guiDrawColor(borderColor), 1);
    // The highlight is a second frame 2 pixels inside the border, hence 4 less in width and
    // height.
    if (hot)
        list.addFrame(TRect(rect_.x + 2, rect_.y + 2, rect_.w - 4, rect_.h - 4), guiDrawColor("editor_infoPanelHot"), 1);
}

// y is the top of the line, while the list is given the baseline: a top of 20 and a baseline of 12
// draw at 32. A missing font or an empty text draws nothing.
void TButtonBarItem::drawText(TDrawList& list, TGLText& text, int x, int y, const char* colorKey) {
    TFontTexture* face = text.font();
    if (!face || text.text().isEmpty())
        return;
    list.addText(*face, text.currentGlyphs(), float(x), float(y + face->baseline()), guiDrawColor(colorKey));
}

// The bar's metrics, when set, take precedence and need no font. Otherwise getSize() is called
// before the width is read, and a negative width counts as 0.
int TButtonBarItem::textWidth(TGLText& text) const {
    if (const TGuiTextMetrics* m = bar_.metrics())
        return m->textWidth(text.text());
    if (!text.font())
        return 0;
    text.getSize();
    return std::max(text.width(), 0);
}

int TButtonBarItem::lineHeight(TFontTexture* font) const {
    if (const TGuiTextMetrics* m = bar_.metrics())
        return m->lineHeight();
    return font ? font->lineHeight() : 0;
}

void TAngleInfoItem::setText(int x, int y, const TString& text) {
    anchorX_ = x;
    anchorY_ = y;
    text_.updateText(text + TString("DEG"), bar_.font(gfAngleInfoPanelText));
    changed();
}

void TAngleInfoItem::layout() {
    // placeNear() adds another 10, so an anchor at (100, 100) puts the box at (130, 130) when
    // there is room.
    placeNear(anchorX_ + 20, anchorY_ + 20, textWidth(text_), lineHeight(text_.font()));
}

void TAngleInfoItem::draw(TDrawList& list, bool hot) {
    drawFrame(list, hot);
    drawText(list, text_, textX_, textY_, "editor_infoPanelText");
}

TFontTexture* TPartInfoItem::currentFont() const {
    switch (bar_.host().partInfoFontSize()) {
        case 0: return bar_.font(gfPartInfoPanelTextS3);
        case 1: return bar_.font(gfPartInfoPanelTextS2);
        // Size 2 and any value out of range use the S1 font.
        default: return bar_.font(gfPartInfoPanelTextS1);
    }
}

// Without lines of its own the box shows the current position, one axis per line. Resetting the
// count is enough to drop the old lines, because layout() and draw() read only the first
// lineCount_ entries.
void TPartInfoItem::setFrom(const std::vector<TString>* ownLines) {
    lineCount_ = 0;
    if (!ownLines || ownLines->empty()) {
        const TPoint3 p = bar_.host().currentPosition();
        const double coords[3] = {p.x, p.y, p.z};
        const char* names[3] = {"X=", "Y=", "Z="};
        for (int i = 0; i < 3; ++i) {
            TString line(names[i]);
            line.appendFloat(coords[i], 3, true, false);
            addLine(line);
        }
    } else {
        for (const TString& line : *ownLines)
            addLine(line);
    }
    changed();
}

void TPartInfoItem::addLine(const TString& text) {
    // lines_ is of fixed size, so lines past maxLines are dropped silently.
    if (lineCount_ >= maxLines)
        return;
    lines_[lineCount_++].updateText(text, currentFont());
}

void TPartInfoItem::resetFonts() {
    TFontTexture* face = currentFont();
    for (TGLText& line : lines_) {
        // A copy of the text with the new face drops the cached sizes.
        const TString text = line.text();
        line = TGLText();
        line.updateText(text, face);
    }
    // Sets the mark directly instead of calling changed(), which would make a hidden box visible.
    dirty_ = true;
}

void TPartInfoItem::layout() {
    int widest = 0;
    for (int i = 0; i < lineCount_; ++i)
        widest = std::max(widest, textWidth(lines_[i]));
    lineHeight_ = lineCount_ > 0 ? lineHeight(lines_[0].font()) : 16;
    // A gap of 4 pixels goes between lines, not after the last: three lines of 16 give 48 + 8 =
    // 56. draw() steps by the same lineHeight_ + 4, so the two must change together.
    const int height = lineCount_ * lineHeight_ + 4 * std::max(lineCount_ - 1, 0);
    placeNear(anchorX_ + 100, anchorY_ + 50, widest, height);
}

void TPartInfoItem::draw(TDrawList& list, bool hot) {
    drawFrame(list, hot);
    for (int i = 0; i < lineCount_; ++i)
        drawText(list, lines_[i], textX_, textY_ + i * (lineHeight_ + 4), "editor_infoPanelText");
}

// Clicks, hint and menu are all left to the host, which knows the main item; the box itself holds
// nothing but text.
bool TPartInfoItem::canClick() const { return bar_.host().canOpenMainItemProps(); }

bool TPartInfoItem::click() { return bar_.host().openMainItemProps(); }

void TPartInfoItem::getHint(TString& out) const { out = bar_.host().partPropsHint(); }

TGuiContextMenu* TPartInfoItem::contextMenu() { return bar_.host().editMenu(); }

void TSelInfoLabel::setContent(int x, int y, const TString& text, const TString& clipText, bool isAngle,
                               bool twoPart, int colorSel) {
    clipText_ = clipText;
    isAngle_ = isAngle;
    twoPart_ = twoPart;
    colorSel_ = colorSel;
    anchorX_ = x;
    anchorY_ = y;
    text_.updateText(text, bar_.font(gfSelInfoPanelText));
    splitIndex_ = 0;
    if (isAngle) {
        // Records where the two parts meet: 2 for "45/30". Without a slash, or for a text that is
        // not an angle, it is 0.
        const int slash = text.findFirstOf(u"/");
        splitIndex_ = slash < 0 ? 0 : slash;
    }
    changed();
}

void TSelInfoLabel::layout() {
    // A two-part label sits 30 pixels lower than a plain one at the same anchor: with room, an
    // anchor at (100, 100) gives (135, 165) instead of (135, 135).
    placeNear(anchorX_ + 25, anchorY_ + (twoPart_ ? 55 : 25), textWidth(text_), lineHeight(text_.font()));
}

void TSelInfoLabel::draw(TDrawList& list, bool hot) {
    const char* border = "editor_infoPanelBorder";
    if (twoPart_)
        border = colorSel_ != 0 ? "editor_selInfoTriAngText2" : "editor_selInfoTriAngText1";
    drawFrame(list, hot, border);
    // Leader line from the measured point to the box's top left corner. It uses the placed
    // rectangle, so it still meets the box after clamping or dodging.
    list.addLine(float(anchorX_), float(anchorY_), float(rect_.x), float(rect_.y), guiDrawColor("editor_infoPanelBorder"),
                 1.5f);
    if (!twoPart_) {
        drawText(list, text_, textX_, textY_, isAngle_ ? "editor_selInfoAngText" : "editor_selInfoLenText");
        return;
    }
    // Up to and with the split character in the first colour, the rest in the second.
    const TString& all = text_.text();
    // The slash stays with the first part: "45/30" has its split at 2, so the cut is 3 and gives
    // "45/" and "30". The limit keeps the cut at 0 for an empty text.
    const int cut = std::min(splitIndex_ + 1, all.length());
    firstPart_.updateText(all.mid(0, cut), text_.font());
    secondPart_.updateText(all.mid(cut), text_.font());
    drawText(list, firstPart_, textX_, textY_, "editor_selInfoTriAngText1");
    // Starts where the first part ends by its measured width, so the two read as one text.
    drawText(list, secondPart_, textX_ + textWidth(firstPart_), textY_, "editor_selInfoTriAngText2");
}

// Copies the separate clipboard text, which may differ from the one shown, and reports the click
// as done.
bool TSelInfoLabel::click() {
    bar_.host().copyToClipboard(clipText_);
    return true;
}

void TSelInfoLabel::getHint(TString& out) const { out = TString(hintCopy); }

// ---------------------------------------------------------------- bar

TButtonBar::TButtonBar(TInfoLabelHost& host)
    : host_(host), angleItem_(std::make_unique<TAngleInfoItem>(*this)),
      partInfoItem_(std::make_unique<TPartInfoItem>(*this)) {}

// Removes the labels one by one so that the host forgets each id before its label is destroyed.
// The host must therefore outlive the bar.
TButtonBar::~TButtonBar() { truncate(0); }

// The override wins over the templates. The result is null when neither is there, and drawText()
// then draws nothing.
TFontTexture* TButtonBar::font(TGuiFont slot) const {
    if (fontOverride_)
        return fontOverride_;
    TGuiTemplateManager* templates = guiTemplateManager();
    return templates ? templates->fonts()[slot].face() : nullptr;
}

// Labels grow one at a time without gaps: with two labels, index 2 appends a third, while 3 or a
// negative index returns null.
TSelInfoLabel* TButtonBar::label(int index) {
    if (index >= 0 && index < labelCount())
        return labels_[size_t(index)].get();
    if (index != labelCount())
        return nullptr;
    labels_.push_back(std::make_unique<TSelInfoLabel>(*this, index));
    return labels_.back().get();
}

// Goes from the back so that the remaining indices stay valid. A negative count removes all
// labels, and one at or above the current number removes none.
void TButtonBar::truncate(int count) {
    for (int i = labelCount() - 1; i >= std::max(count, 0); --i)
        removeLabel(i);
}

void TButtonBar::removeLabel(int index) {
    // Must come before the erase, which destroys the label whose id is read here. The index is not
    // checked, so callers pass a valid one.
    host_.forgetHotItem(labels_[size_t(index)]->getId());
    labels_.erase(labels_.begin() + index);
}

void TButtonBar::invalidate() {
    pendingRedraw_ = true;
    host_.redrawView();
}

bool TButtonBar::labelsShown() const { return host_.showsSelectionInfo() && host_.toolMode() == tmNone; }

void TButtonBar::draw(TDrawList& list) {
    const int hot = host_.hotItemId();
    auto drawItem = [&](TButtonBarItem& item) {
        if (!item.visible())
            return;
        // Layout is put off until here, so several changes between two draws cost one layout, and
        // hidden or suppressed items keep their mark until they are shown.
        if (item.dirty()) {
            item.layout();
            item.setDirty(false);
        }
        // An id of 0 stands for no hot item, so it must not highlight an item whose own id is 0.
        item.draw(list, hot != 0 && hot == item.getId());
    };
    drawItem(*angleItem_);
    drawItem(*partInfoItem_);
    if (!labelsShown())
        return;
    for (const auto& label : labels_)
        drawItem(*label);
}

// The part information box is asked first and wins over a label at the same point. Labels are hit
// only while they are shown, and the angle box is not tested, so the pointer passes through it.
TButtonBarItem* TButtonBar::hitTest(int x, int y) {
    if (partInfoItem_->visible() && partInfoItem_->contains(x, y))
        return partInfoItem_.get();
    if (!labelsShown())
        return nullptr;
    for (const auto& label : labels_) {
        if (label->visible() && label->contains(x, y))
            return label.get();
    }
    return nullptr;
}
