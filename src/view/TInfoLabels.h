// The framed text boxes an editing view draws over its model: the angle readout that follows
// the pin while rotating, the part info panel (position of the hovered or selected item, or
// lines the item supplies) and the selection info labels (distances and angles, each with a
// leader line to the point it describes; a click copies its value to the clipboard). The view
// says what they show and where they point; the bar keeps them, lays them out inside the view,
// draws them into a draw list and answers hit tests.
//
// Coordinates: view pixels, origin top-left, y down. GUI thread only.
#pragma once

#include <memory>
#include <vector>

#include "edit/THotIntObj.h"
#include "foundation/TEditModes.h"
#include "foundation/TRect.h"
#include "foundation/TString.h"
#include "foundation/TVector.h"
#include "gui/TGuiFontSet.h"
#include "render/TDrawList.h"
#include "render/font/TGLText.h"

class TButtonBar;
class TFontTexture;
class TGuiContextMenu;
class TGuiTextMetrics;

// What the bar needs of its editing view and the view's session.
class TInfoLabelHost {
public:
    virtual ~TInfoLabelHost() = default;
    virtual int viewWidth() const = 0;
    virtual int viewHeight() const = 0;
    virtual void redrawView() {}
    // The item id of the session's active hot object; 0 when none.
    virtual int hotItemId() const { return 0; }
    // The view's selection-info flag.
    virtual bool showsSelectionInfo() const { return true; }
    // The session's tool mode; 0 when no tool is active.
    virtual int toolMode() const { return 0; }
    // The session drops its hot or captured object when that object's item id is id.
    virtual void forgetHotItem(int id) { (void)id; }
    virtual void copyToClipboard(const TString& text) { (void)text; }
    // The session's current position (the part info panel's default lines).
    virtual TPoint3 currentPosition() const { return TPoint3(); }
    // Opens the properties of the session's main selected item; false when there is none.
    virtual bool openMainItemProps() { return false; }
    // The hint (with hot key) of the action that opens those properties.
    virtual TString partPropsHint() const { return TString(); }
    // Whether openMainItemProps can run now.
    virtual bool canOpenMainItemProps() const { return false; }
    // The popup of the "edit" menu group; null when the menus are not built.
    virtual TGuiContextMenu* editMenu() { return nullptr; }
    // The editing setting "partInfoPanelFontSize".
    virtual int partInfoFontSize() const { return 2; }
    // The view's rectangles (origin top-left) that the angle readout and the part info panel
    // stay out of: the panels floating over the editing area.
    virtual void keepClear(std::vector<TRect>& out) const { (void)out; }
};

// An item is the owner of the session's hot object (kind 5) while the pointer rests on it.
class TButtonBarItem : public THotOwner {
public:
    explicit TButtonBarItem(TButtonBar& bar) : bar_(bar) {}
    ~TButtonBarItem() override = default;
    TButtonBarItem(const TButtonBarItem&) = delete;
    TButtonBarItem& operator=(const TButtonBarItem&) = delete;

    virtual void layout() = 0;
    virtual void draw(TDrawList& list, bool hot) = 0;
    // Whether a left click does something now.
    virtual bool canClick() const { return false; }
    // Answers whether the click was taken.
    virtual bool click() { return false; }
    virtual void getHint(TString& out) const { out.clear(); }
    virtual bool hasHint() const { return false; }
    virtual int getId() const = 0;
    virtual TGuiContextMenu* contextMenu() { return nullptr; }
    TButtonBar& bar() const { return bar_; }

    // The box (cw + 10) x (ch + 10) at (x + 10, y + 10), pushed back inside the view; a box
    // larger than the view sticks to its left or top edge. A box over one of the host's
    // keep-clear rectangles moves the least distance that clears them all while staying inside
    // the view (it stays when none does). The text starts 5 pixels inside.
    void placeNear(int x, int y, int contentWidth, int contentHeight);
    bool contains(int x, int y) const { return x >= rect_.x && x < rect_.x + rect_.w && y >= rect_.y && y < rect_.y + rect_.h; }

    const TRect& rect() const { return rect_; }
    bool visible() const { return visible_; }
    void setVisible(bool visible) { visible_ = visible; }
    bool dirty() const { return dirty_; }
    void setDirty(bool dirty) { dirty_ = dirty; }
    int textX() const { return textX_; }
    int textY() const { return textY_; }
    // The view point the item refers to; the layout follows at the next draw.
    void setAnchor(int x, int y) {
        anchorX_ = x;
        anchorY_ = y;
        dirty_ = true;
    }
    int anchorX() const { return anchorX_; }
    int anchorY() const { return anchorY_; }

protected:
    // Flags the layout and shows a hidden item, asking the view for a redraw then.
    void changed();
    // Filled box and outline (default "editor_infoPanelBorder"); hot adds a second outline 2
    // pixels inside.
    void drawFrame(TDrawList& list, bool hot, const char* borderColor = "editor_infoPanelBorder");
    void drawText(TDrawList& list, TGLText& text, int x, int y, const char* colorKey);
    int textWidth(TGLText& text) const;
    int lineHeight(TFontTexture* font) const;

    TButtonBar& bar_;
    TRect rect_;
    bool visible_ = false;
    bool dirty_ = true;
    int textX_ = 0, textY_ = 0;
    int anchorX_ = 0, anchorY_ = 0;
};

class TAngleInfoItem : public TButtonBarItem {
public:
    static constexpr int itemId = 0;
    using TButtonBarItem::TButtonBarItem;
    // The text followed by "DEG", next to (x, y).
    void setText(int x, int y, const TString& text);
    const TString& text() const { return text_.text(); }

    void layout() override;
    void draw(TDrawList& list, bool hot) override;
    int getId() const override { return itemId; }

private:
    TGLText text_;
};

class TPartInfoItem : public TButtonBarItem {
public:
    static constexpr int itemId = 5000;
    static constexpr int maxLines = 3;
    using TButtonBarItem::TButtonBarItem;
    // ownLines: the lines the hovered or selected item supplies (at most three are kept); null
    // or empty shows "X=", "Y=" and "Z=" with the session's current position.
    void setFrom(const std::vector<TString>* ownLines);
    void addLine(const TString& text);
    // Every line takes the font of the current size setting.
    void resetFonts();
    int lineCount() const { return lineCount_; }
    const TString& lineText(int i) const { return lines_[i].text(); }

    void layout() override;
    void draw(TDrawList& list, bool hot) override;
    bool canClick() const override;
    bool click() override;
    void getHint(TString& out) const override;
    bool hasHint() const override { return true; }
    int getId() const override { return itemId; }
    TGuiContextMenu* contextMenu() override;

private:
    TFontTexture* currentFont() const;

    TGLText lines_[maxLines];
    int lineCount_ = 0;
    int lineHeight_ = 16;
};

class TSelInfoLabel : public TButtonBarItem {
public:
    static constexpr int firstId = 5100;
    TSelInfoLabel(TButtonBar& bar, int index) : TButtonBarItem(bar), index_(index) {}
    // Angle labels of two numbers split by "/" come with isAngle and twoPart set.
    void setContent(int x, int y, const TString& text, const TString& clipText, bool isAngle, bool twoPart,
                    int colorSel);
    const TString& text() const { return text_.text(); }
    int index() const { return index_; }
    int splitIndex() const { return splitIndex_; }

    void layout() override;
    void draw(TDrawList& list, bool hot) override;
    bool canClick() const override { return !clipText_.isEmpty(); }
    bool click() override;
    void getHint(TString& out) const override;
    bool hasHint() const override { return !clipText_.isEmpty(); }
    int getId() const override { return firstId + index_; }

private:
    bool isAngle_ = false;
    bool twoPart_ = false;
    int splitIndex_ = 0;
    int index_;
    int colorSel_ = 0;
    TString clipText_;
    TGLText text_;
    // The two coloured pieces of a two-part text, made when drawn.
    TGLText firstPart_, secondPart_;
};

class TButtonBar {
public:
    explicit TButtonBar(TInfoLabelHost& host);
    ~TButtonBar();
    TButtonBar(const TButtonBar&) = delete;
    TButtonBar& operator=(const TButtonBar&) = delete;

    TAngleInfoItem& angleItem() { return *angleItem_; }
    TPartInfoItem& partInfoItem() { return *partInfoItem_; }
    int labelCount() const { return int(labels_.size()); }
    // Label index; an index equal to the count appends a new hidden label. Null for any other
    // index (labels are asked for in increasing order).
    TSelInfoLabel* label(int index);
    // Removes the labels from count on.
    void truncate(int count);
    void invalidate();
    bool pendingRedraw() const { return pendingRedraw_; }
    // The owning view clears it once it drew.
    void setPendingRedraw(bool pending) { pendingRedraw_ = pending; }

    void draw(TDrawList& list);
    // The part info panel, else a label (when labels are shown); never the angle readout.
    TButtonBarItem* hitTest(int x, int y);

    TInfoLabelHost& host() const { return host_; }
    // Not owned; null measures with the fonts.
    void setMetrics(const TGuiTextMetrics* metrics) { metrics_ = metrics; }
    const TGuiTextMetrics* metrics() const { return metrics_; }
    // Not owned; every item writes with this face instead of its GUI font slot (null: the slots).
    void setFont(TFontTexture* face) { fontOverride_ = face; }
    // The face of a GUI font slot; null without a GUI template.
    TFontTexture* font(TGuiFont slot) const;

private:
    bool labelsShown() const;
    void removeLabel(int index);

    TInfoLabelHost& host_;
    std::unique_ptr<TAngleInfoItem> angleItem_;
    std::unique_ptr<TPartInfoItem> partInfoItem_;
    std::vector<std::unique_ptr<TSelInfoLabel>> labels_;
    bool pendingRedraw_ = true;
    const TGuiTextMetrics* metrics_ = nullptr;
    TFontTexture* fontOverride_ = nullptr;
};
