// The group view of the "sysRoot" and "menu" groups: a list of the group's entries (its
// sub-groups, or the bins), preceded by "[Back]" when the window's view is deeper than one
// level, with a scroll bar when the entries do not fit.
#pragma once

#include <memory>
#include <vector>

#include "bins/TColorBinGroup.h"
#include "bins/TColorBinWheel.h"
#include "gui/TScrollState.h"
#include "render/font/TGLText.h"

// "[Back]": leaves the current group; never saved.
class TColorBinBackItem : public TBinGroupItem {
public:
    explicit TColorBinBackItem(TBinGroupList* owner) : TBinGroupItem(owner, bikLink) {}
    bool isSavable(int index) const override {
        (void)index;
        return false;
    }
    bool parse(const TString& text) override {
        (void)text;
        return true;
    }
    TString getText() const override { return TString(); }
    TString getCaption() const override { return TString("[Back]"); }
    // The hint of colBinWin_grpNavUp with its hot key.
    TString getHint() const override;
    bool activate(TColorBinWindow& window, const TGuiMouseEvent* e) override;
};

class TColorBinMenuView : public TColorBinGroupView {
public:
    static constexpr int barWidth = 16;

    TColorBinMenuView(TBinGroupList& group, TColorBinViewStack& owner);

    // A scroll command (0 row up, 1 row down, 4 page up, 5 page down, 6 first, 7 last); true
    // when the position changed.
    bool scroll(int kind);

    void draw(TDrawList& list, const TRect& rect) override;
    bool mouseLeave() override;
    void mouseEvent(int viewX, int viewY, TGuiMouseEvent& e, bool& redraw) override;
    void keyEvent(TGuiInputEvent& key) override;

    // Lays the rows out for a view of that size.
    void layout(int width, int height);
    int rowCount() const { return int(rows_.size()); }
    const TRect& rowRect(int i) const { return rows_[size_t(i)]; }
    const TString& rowText(int i) const { return rowTexts_[size_t(i)].text(); }
    bool hasBack() const { return hasBack_; }
    // Line n + 1 under the point; on the scroll bar -(part + 1) (-1 on no part); else 0.
    int hitItem(int x, int y) const;
    // The hit code of the last pointer position (hitItem), 0 after a click or scroll.
    int hoverRow() const { return hoverRow_; }
    const TScrollState& scrollBar() const { return scroll_; }
    // The item a row shows (the back item for row 0 with hasBack).
    TBinGroupItem* rowItem(int row) const;

private:
    int lineHeight() const;

    TScrollState scroll_;
    std::vector<TRect> rows_;
    std::vector<TGLText> rowTexts_;
    bool hasBack_ = false;
    std::unique_ptr<TColorBinBackItem> backItem_;
    int hoverRow_ = 0;
    TRect viewRect_;
    int visible_ = 0;
};
