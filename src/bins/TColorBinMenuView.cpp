/*
 * Shows a group as a column of text rows, with an optional back row on top and a scroll bar at the
 * right. layout computes the row rectangles, the fitted captions and the scroll range; draw and
 * the mouse code work from these cached results, so a change of scroll position must be followed
 * by another layout. hitItem turns a point into one signed code, which mouseEvent keeps in
 * hoverRow_ and draw decodes to place the highlight.
 */
#include "bins/TColorBinMenuView.h"

#include <algorithm>
#include <cmath>

#include "app/TAction.h"
#include "app/TActionRegistry.h"
#include "app/THotKeyGroup.h"
#include "bins/TColorBin.h"
#include "bins/TColorBinWindow.h"
#include "gui/TGuiDrawHelpers.h"
#include "gui/TGuiFontSet.h"
#include "render/TGuiMouseEvent.h"
#include "render/font/TFontTexture.h"

// Borrows the hint of the navigate-up action, including its hot key; it is empty without a bin or
// that action.
TString TColorBinBackItem::getHint() const {
    TColorBin* bin = colorBin();
    TAction* a = bin ? bin->registry().findAction(TString("colBinWin_grpNavUp")) : nullptr;
    TString s;
    if (a)
        a->getHintWithHotKey(s, true, false);
    return s;
}

bool TColorBinBackItem::activate(TColorBinWindow& window, const TGuiMouseEvent* e) {
    (void)e;
    // On the lowest level there is nothing to go back to.
    if (window.currentStack().levelCount() < 2)
        return false;
    window.pushGroup(nullptr);
    return true;
}

TColorBinMenuView::TColorBinMenuView(TBinGroupList& group, TColorBinViewStack& owner)
    : TColorBinGroupView(group, owner, cbvMenu) {}

int TColorBinMenuView::lineHeight() const {
    TColorBin* bin = colorBin();
    TFontTexture* f = bin ? bin->face(gfColorBinMenuItemCap) : nullptr;
    // The fallback keeps the height positive, which the division in layout relies on.
    return f && f->lineHeight() > 0 ? f->lineHeight() : 16;
}

// Maps a visible row to an item. The back row does not scroll: with it present and the scroll
// position at 5, row 3 is item 7. Rows past the end give null.
TBinGroupItem* TColorBinMenuView::rowItem(int row) const {
    if (hasBack_) {
        if (row == 0)
            return backItem_.get();
        --row;
    }
    const int i = scroll_.position() + row;
    return i >= 0 && i < group().count() ? group().itemAt(i) : nullptr;
}

void TColorBinMenuView::layout(int width, int height) {
    viewRect_.w = width;
    viewRect_.h = height;
    hasBack_ = owner().levelCount() >= 2;
    if (hasBack_ && !backItem_)
        backItem_ = std::make_unique<TColorBinBackItem>(&group());
    const int r = lineHeight();
    // Each row needs its height plus 4, within margins of 5 at top and bottom. For height 118 and
    // line height 16 that is 108 / 20 = 5 rows.
    const int c = std::max((height - 10) / (r + 4), 0);
    visible_ = c;
    const int count = group().count();
    // The back row takes one line from the scrolling page, which is still kept at 1 or more.
    const int page = std::max(hasBack_ ? c - 1 : c, 1);
    // Read before init and restored afterwards, so a new layout keeps the user's place.
    const int position = scroll_.position();
    scroll_.init(false, width - barWidth, 0, barWidth, height, count, page);
    scroll_.scrollTo(position, false, false);
    const int shown = std::min(c, hasBack_ ? count + 1 : count);
    const int rowWidth = width - 10 - (scroll_.scrolls() ? 20 : 0);
    // Spreads the spare pixels between the rows: with 118 and 5 rows the step is 88 / 4 = 22, so
    // they start at 5, 27, 49, 71 and 93. A single row would divide by zero, hence the test.
    const int step = c >= 2 ? (height - 10 - (r + 4)) / (c - 1) : 0;
    rows_.resize(size_t(std::max(shown, 0)));
    rowTexts_.resize(rows_.size());
    TColorBin* bin = colorBin();
    TFontTexture* face = bin ? bin->face(gfColorBinMenuItemCap) : nullptr;
    for (int i = 0; i < shown; ++i) {
        rows_[size_t(i)] = TRect(5, i * step + 5, rowWidth, r);
        TBinGroupItem* item = rowItem(i);
        TGLText& t = rowTexts_[size_t(i)];
        t.updateText(item ? item->getCaption() : TString(), face);
        if (face)
            t.fitWidth(rowWidth);
    }
}

bool TColorBinMenuView::scroll(int kind) {
    if (!scroll_.doScrollAction(kind))
        return false;
    // The captions belong to the old position and must be fetched again.
    layout(viewRect_.w, viewRect_.h);
    invalidateWindow();
    return true;
}

void TColorBinMenuView::draw(TDrawList& list, const TRect& rect) {
    // Empty rows cover the first draw; the level test catches a back row that has to appear or
    // vanish.
    if (rect.w != viewRect_.w || rect.h != viewRect_.h || rect.x != viewRect_.x || rect.y != viewRect_.y ||
        (owner().levelCount() >= 2) != hasBack_ || rows_.empty()) {
        layout(rect.w, rect.h);
        // layout stores only the size, so the position is recorded here; otherwise the comparison
        // above would keep failing.
        viewRect_ = rect;
    }
    list.pushWindow(rect);
    const TDrawColor itemColor = guiDrawColor("colorBin_menuItem");
    for (size_t i = 0; i < rows_.size(); ++i)
        if (TFontTexture* f = rowTexts_[i].font())
            list.addText(*f, rowTexts_[i].currentGlyphs(), float(rows_[i].x), float(rows_[i].y + f->baseline()),
                         itemColor);
    if (scroll_.scrolls()) {
        drawScrollBar(list, scroll_,
                      TScrollBarColors{guiDrawColor("colorBin_menuScrollBarBG"), guiDrawColor("colorBin_menuScrollBarBtn"),
                                       guiDrawColor("colorBin_menuScrollBarBtnBorder")});
        const float x = float(rect.w - barWidth);
        list.addLine(x, 0, x, float(rect.h), guiDrawColor("colorBin_mainLines"));
    }
    TColorBin* bin = colorBin();
    if (bin && bin->isHotTracking()) {
        const TDrawColor hot = guiDrawColor("colorBin_btnHot");
        // Undoes the coding of hitItem: 1 is rows_[0], and -3 is scroll bar part 2. The value -1
        // stands for part 0, which gets no frame.
        if (hoverRow_ > 0 && hoverRow_ <= int(rows_.size())) {
            list.addFrame(rows_[size_t(hoverRow_ - 1)], hot);
        } else if (hoverRow_ < -1) {
            TRect r;
            scroll_.getPartRect(-hoverRow_ - 1, r);
            list.addFrame(TRect(r.x + 2, r.y + 2, r.w - 4, r.h - 4), hot);
        }
    }
    list.popWindow();
}

// Returns the row plus 1, a negative scroll bar code, or 0 for neither. The added 1 keeps row 0
// and part 0 distinct from "nothing".
int TColorBinMenuView::hitItem(int x, int y) const {
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].contains(x, y))
            return int(i) + 1;
    if (scroll_.scrolls() && x >= viewRect_.w - barWidth)
        return -(scroll_.hitTest(x, y) + 1);
    return 0;
}

bool TColorBinMenuView::mouseLeave() {
    const bool was = hoverRow_ != 0;
    hoverRow_ = 0;
    return was;
}

void TColorBinMenuView::mouseEvent(int viewX, int viewY, TGuiMouseEvent& e, bool& redraw) {
    TColorBin* bin = colorBin();
    const bool tracking = bin && bin->isHotTracking();
    const int before = hoverRow_;
    const int dx = viewX - e.topX, dy = viewY - e.topY;
    // A drag keeps receiving events even when the pointer has left the bar, and the highlight
    // stays unchanged meanwhile.
    if (scroll_.dragging()) {
        if (scroll_.mouseEvent(e, nullptr, dx, dy)) {
            layout(viewRect_.w, viewRect_.h);
            redraw = true;
        }
        return;
    }
    const int hover = hitItem(viewX, viewY);
    hoverRow_ = hover;
    if (hover < 0) {
        // Marked as handled first, so the wheel code at the end does not scroll a second time.
        const bool wheel = e.kind == mouseWheel;
        if (wheel)
            e.handled = true;
        if (scroll_.mouseEvent(e, nullptr, dx, dy)) {
            layout(viewRect_.w, viewRect_.h);
            redraw = true;
            hoverRow_ = 0;
        } else {
            e.hint = TString("Scroll items in group.");
            e.cursor = 6;
        }
    } else if (hover > 0) {
        TBinGroupItem* item = rowItem(hover - 1);
        if (item && e.kind == mouseLeftDown) {
            // The members are set before activate, and nothing of this view is touched after it.
            e.handled = true;
            hoverRow_ = 0;
            redraw = true;
            // Entering or leaving a group may delete this view.
            item->activate(window(), &e);
            return;
        }
        if (item) {
            e.hint = item->getHint();
            e.cursor = 6;
        }
    }
    // Reached over rows and empty space. The event counts as handled even when the list cannot
    // move further.
    if (e.kind == mouseWheel && !e.handled) {
        if (scroll_.scrollTo(-e.wheel, true, false)) {
            layout(viewRect_.w, viewRect_.h);
            redraw = true;
            hoverRow_ = 0;
        }
        e.handled = true;
    }
    // A highlight is only drawn with hot tracking on; leaving one always redraws.
    if (!redraw && hoverRow_ != before && (before != 0 || tracking))
        redraw = true;
}

void TColorBinMenuView::keyEvent(TGuiInputEvent& key) {
    if (TColorBin* bin = colorBin())
        bin->menuKeys().handleKey(key);
}
