// The session toolbar in the editing area's top-right corner. Collapsed it shows the name of
// the subfile being edited; under the mouse it expands into a small control panel of the
// current session: one tab per interaction mode plus "Close", the insertion target and the
// grouping layer (or the current animation), and a row of option toggles ("PIN", "GRID", ...).
// Every clickable item runs an editing action from the registry (a disabled action refuses the
// click) or opens a menu; hovering shows the action's hint with its hot key.
//
// Item rectangles are in editing-area pixels (origin top-left, y down). GUI thread only.
#pragma once

#include <vector>

#include "foundation/TEditModes.h"
#include "foundation/TRect.h"
#include "foundation/TString.h"
#include "gui/TGuiFontSet.h"
#include "gui/TGuiPanelPlacer.h"
#include "render/font/TGLText.h"

class TAction;
class TFontTexture;
class TGuiTextMetrics;

// What the toolbar shows of the current session.
struct TToolbarSessionState {
    bool current = false;
    bool loading = false;
    TString name;  // the subfile's display name
    int intMode = imNormal;
    bool canUseMode[4] = {true, true, false, false};
    TString insertTarget;  // display name of the nested insertion target
    TString groupingLayer;
    bool editPin = false, editRect = false, selGrid = false, docInfo = false, bufExchange = false;
    bool dynHighPrio = false;  // dynamic-parts interaction mode 1
    bool hasGenerator = false;
    // The generated part's text (its length) and that of the selection's main line (the
    // numbers of a skin or a spring section); empty for none.
    TString infoText;
    // Animation mode.
    TString aniName, aniLength;
    int aniFps = 0;
    bool aniCompass = false, aniCtrlHide = false, aniCams = false;
};

class TSessionToolbarSource {
public:
    virtual ~TSessionToolbarSource() = default;
    virtual TToolbarSessionState state() = 0;
    // The action of the id text; null when there is none.
    virtual TAction* findAction(const TString& idText) = 0;
    // Opens the menu of the menu group beside the pointer (canvas pixels, y up); false when
    // there is none.
    virtual bool openMenu(const char* group, int x, int y) {
        (void)group, (void)x, (void)y;
        return false;
    }
};

// The editing manager's current session, the action registry and the window manager's menus.
TSessionToolbarSource& editManagerToolbarSource();

class TSessionToolbar : public TGuiPanelPlacer {
public:
    // Item kinds.
    enum Kind : int {
        tkSessions = 0,
        tkModeView = 1,
        tkModeNormal = 2,
        tkModeNested = 3,
        tkModeAnimation = 4,
        tkClose = 5,
        tkInsertTarget = 6,
        tkGroupingLayer = 7,
        tkPin = 8,
        tkRect = 9,
        tkGrid = 10,
        tkInfo = 11,
        tkBufExchange = 12,
        tkDynParts = 13,
        tkAniName = 14,
        tkAniFps = 15,
        tkAniLength = 16,
        tkAniCompass = 17,
        tkAniCtrl = 18,
        tkAniCams = 19,
        tkNone = 20,
    };
    static constexpr int anchorKind = paTopRight;
    static constexpr int cursorHand = 6;

    // source: null takes the editing manager's. Made hidden.
    explicit TSessionToolbar(TSessionToolbarSource* source = nullptr, TGuiPanelHost* host = nullptr);
    ~TSessionToolbar() override;

    void onNotify(TAppNotification* msg) override;
    void sync() override;
    void place() override;
    void draw(TDrawList& list) override;
    void mouseEvent(TGuiMouseEvent& e) override;
    void mouseLeave() override;

    // Answers whether the click was taken; x, y: the pointer in canvas pixels (where a menu opens).
    bool clickItem(int kind, int x, int y);
    int itemKind(int index) const;
    void itemHint(int kind, TString& out);
    // The item index at the editing-area point, -1 for none.
    int itemAt(int x, int y) const;
    // The action that runs for the kind; null for menu and plain kinds.
    TAction* actionOfKind(int kind);
    static const char* actionNameOfKind(int kind);

    bool expanded() const { return expanded_; }
    void setExpanded(bool on);
    int hotItem() const { return hotItem_; }
    int itemCount() const { return count_; }
    const TString& itemText(int index) const { return texts_[size_t(index)].text(); }
    const TRect& itemRect(int index) const { return itemRects_[size_t(index)]; }
    const char* itemColor(int index) const { return itemColors_[size_t(index)]; }
    // The first item with that text, -1 when none.
    int indexOfText(const char* text) const;
    const std::vector<float>& outline() const { return outline_; }
    int loopCount() const { return loopCount_; }
    int lineCount() const { return lineCount_; }

    // Not owned; null measures with the fonts.
    void setMetrics(const TGuiTextMetrics* metrics) { metrics_ = metrics; }
    // Not owned; every item writes with this face instead of its GUI font slot.
    void setFont(TFontTexture* face) { fontOverride_ = face; }

private:
    TFontTexture* font(TGuiFont slot) const;
    int fontLineHeight(TGuiFont slot) const;
    TRect addText(int index, const TString& text, TGuiFont slot, int x, int y, const char* color);
    int textWidth(const TString& text, TGuiFont slot);
    TString fittedName(const TString& name);
    int addOption(TRect& row, int& cursor, int y, const char* word, int xOffset, bool on);
    void addVertex(float x, float y);
    // Re-places and redraws the panel, also the area it covered before.
    void relayout();

    TSessionToolbarSource* source_;
    TToolbarSessionState state_;
    std::vector<TGLText> texts_;
    std::vector<TRect> itemRects_;
    std::vector<const char*> itemColors_;
    std::vector<TGuiFont> itemFonts_;
    int count_ = 0;
    std::vector<float> outline_;
    int loopCount_ = 0, lineCount_ = 0;
    int hotItem_ = -1;
    bool expanded_ = false;
    int insertItem_ = -1, groupingItem_ = -1, pinItem_ = -1, rectItem_ = -1, gridItem_ = -1, infoItem_ = -1,
        bufExchItem_ = -1, dynItem_ = -2;
    TAction* actions_[tkNone] = {};
    bool actionsLooked_ = false;
    const TGuiTextMetrics* metrics_ = nullptr;
    TFontTexture* fontOverride_ = nullptr;
};
