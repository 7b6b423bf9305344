/*
 * Lays items out once in unscrolled strip coordinates and applies scrolling only when drawing or
 * hit testing. Adding or clearing items just marks the extent dirty; the next call that needs
 * positions measures again. setArea() sets the visible range and the scroll limit, which
 * scrollTo() clamps against, so it has to run again after the items change.
 */
#include "gui/TGuiItemStrip.h"

#include <algorithm>

#include "gui/TGuiDrawHelpers.h"

void TBarSeparatorItem::layout(int& extent) {
    x = extent;
    y = 8;
    width = 1;
    height = 16;
}

void TBarSeparatorItem::draw(TDrawList& list, int shift) {
    const float lx = float(shift + x) + 0.5f;
    list.addLine(lx, float(y), lx, float(y + height), guiDrawColor("menuBar_btnSepLine"));
}

void TGuiItemStrip::addItem(std::unique_ptr<TGuiStripItem> item) {
    item->strip = this;
    items_.push_back(std::move(item));
    extentDirty_ = true;
}

void TGuiItemStrip::clearItems() {
    items_.clear();
    extentDirty_ = true;
}

void TGuiItemStrip::measureExtent() {
    extentDirty_ = false;
    if (items_.empty()) {
        extent_ = 10;
        return;
    }
    int extent = 5;
    const size_t n = items_.size();
    for (size_t i = 0; i < n; ++i) {
        TGuiStripItem& item = *items_[i];
        // Both neighbours add their spacing to a gap. Buttons 20 wide with spacing 3 around a
        // separator: the first at 5, the separator at 5 + 20 + 3 + 5 = 33, the second at 33 + 5 +
        // 3 = 41, and the extent is 61 + 5 = 66.
        if (i > 0)
            extent += item.spacing();
        item.layout(extent);
        if (i + 1 < n)
            extent += item.spacing();
    }
    extent_ = extent + 5;
}

void TGuiItemStrip::setArea(int fromX, int toX, int windowHeight) {
    if (extentDirty_)
        measureExtent();
    originX_ = fromX;
    visibleWidth_ = toX - fromX;
    maxScroll_ = std::max(extent_ - visibleWidth_, 0);
    // An extent of 500 in 300 visible pixels allows offsets up to 200; widening to 450 lowers the
    // limit to 50 and pulls an offset of 120 back to it.
    scrollOffset_ = std::min(scrollOffset_, maxScroll_);
    area_ = TRect(fromX, 0, std::max(visibleWidth_, 0), windowHeight);
}

bool TGuiItemStrip::prepareDraw(TDrawList& list) {
    if (extentDirty_)
        measureExtent();
    if (area_.w <= 0 || area_.h <= 0)
        return false;
    // Each true result leaves a clip pushed that the caller must pop, as draw() does at its end.
    list.pushClip(area_);
    return true;
}

void TGuiItemStrip::draw(TDrawList& list, int hotIndex) {
    if (!prepareDraw(list))
        return;
    // With origin 100 and offset 30, an item at x 50 is drawn at 120.
    const int shift = originX_ - scrollOffset_;
    for (const auto& item : items_) {
        const int left = item->x - scrollOffset_;
        if (left + item->width < 0)
            continue;
        // Items run left to right, so nothing after this one can show either.
        if (left >= visibleWidth_)
            break;
        item->draw(list, shift);
    }
    if (hotIndex >= 0 && hotIndex < count()) {
        const TGuiStripItem& hot = *items_[size_t(hotIndex)];
        list.addFrame(TRect(hot.x + shift - 2, hot.y - 2, hot.width + 4, hot.height + 4), guiDrawColor("menuBar_itemHot"));
    }
    list.popClip();
}

int TGuiItemStrip::itemAt(int x, int y) {
    if (extentDirty_)
        measureExtent();
    // Tested before the scroll is undone; otherwise items scrolled out of view would still answer
    // to points beside the strip.
    if (x < originX_ || x > originX_ + visibleWidth_ - 1)
        return -1;
    x += scrollOffset_ - originX_;
    for (size_t i = 0; i < items_.size(); ++i) {
        const TGuiStripItem& item = *items_[i];
        // Separators are found too; a caller that wants only live items has to ask isInert().
        if (x >= item.x && x < item.x + item.width && y >= item.y && y < item.y + item.height)
            return int(i);
    }
    return -1;
}

bool TGuiItemStrip::scrollTo(int offset) {
    offset = std::clamp(offset, 0, maxScroll_);
    if (offset == scrollOffset_)
        return false;
    scrollOffset_ = offset;
    return true;
}

bool TGuiItemStrip::scroll(int kind) {
    switch (kind) {
    case 2:
        return scrollTo(scrollOffset_ - scrollStep());
    case 3:
        return scrollTo(scrollOffset_ + scrollStep());
    case 6:
        return scrollTo(0);
    case 7:
        return scrollTo(maxScroll_);
    default:
        return false;
    }
}

bool TGuiItemStrip::containsPoint(int x, int y) const {
    return x >= area_.x && x < area_.x + area_.w && y >= area_.y && y < area_.y + area_.h;
}
