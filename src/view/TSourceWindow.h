// The source window: the lines of the current edit session as an expandable, coloured tree in a
// dockable window. It keeps one line list per session it has shown (with its expansion and
// scroll state), mirrors the selection, the current step and the hot line, and follows the
// selection and the step as its settings say. The last activated source window is the active
// one, on which the source-window commands act.
//
// GUI thread only.
#pragma once

#include <memory>
#include <vector>

#include "app/TNotifyHub.h"
#include "gui/TGuiDockWindow.h"
#include "gui/TSrcWinLineView.h"
#include "gui/TSrcWinRunWriter.h"

class TEditManagerSession;
class TFontTexture;
class TIniValueIO;
class TSrcWinLineList;
class TTexture;

// The display options and their numbers in the option notification (kind 110).
enum TSrcWinOption : int {
    swoTextFormat = 0,
    swoSyncHotLines = 1,
    swoFollowSel = 2,
    swoShowCurStep = 3,
    swoFollowStep = 4,
    swoScroll2Shadow = 5,
    swoCount = 6
};

struct TSrcWinSettings {
    int textFormat = 0;  // 0 official, 1 short
    bool syncHotLines = true;
    int followSel = 1;  // 0 none, 1 new, 2 change
    bool showCurStep = true;
    bool followStep = false;
    bool scroll2Shadow = true;

    // The keys "textFormat", "syncHotLines", "followSel", "followStep", "showCurStep" and
    // "scroll2Shadow"; reading keeps the present value for a missing or unknown one.
    void exchange(TIniValueIO& group, bool reading);
    int value(int option) const;
    // False for an unknown option; the value is clamped to the option's range.
    bool setValue(int option, int value);
    // The state text shown by the commands: "Official"/"Short", "No"/"On new"/"On changes",
    // "Yes"/"No".
    const char* stateText(int option) const;
};

class TSourceWindow : public TGuiDockWindow, public TNotifyClient, public TSrcWinOwner {
public:
    // Hit codes of the scroll bars and the node buttons.
    static constexpr int hitIconBase = -30;
    static constexpr int margin = 6;

    explicit TSourceWindow(bool docked);
    ~TSourceWindow() override;

    // ---- the active window of the commands
    static TSourceWindow* active();
    // Posts kind 109 when it changes.
    static void setActive(TSourceWindow* window);
    static int openCount();

    // ---- settings
    const TSrcWinSettings& settings() const { return settings_; }
    // Stores the value and announces the option (kind 110) even when it did not change.
    void setOption(int option, int value);
    void optionChanged(int option);

    // ---- lists
    TSrcWinLineList* getLineList(TEditManagerSession* session);
    void removeLineList(TEditManagerSession* session);
    TSrcWinLineList* currentList() const { return currentList_; }
    size_t lineListCount() const { return lineLists_.size(); }  // one per session shown so far

    void contentChanged(bool invalidate, bool clearHotToo);
    void clearHot();
    void setScrollDrag(int mode);
    int hotCode() const { return hotCode_; }
    // The row under the mouse (insertion zones counted as their row); -1 for none.
    int hotRow() const;
    int hitTest(int x, int y);
    TString getHint(int code);
    // Local rectangles of the rows and node buttons, and of the text (textArea less margin).
    TRect textArea() const;
    TRect textRect() const;
    int indentStep() const { return indentStep_; }

    // ---- widget
    void releaseGLObjects() override;
    void mouseEvent(TGuiMouseEvent& e) override;
    void keyEvent(TGuiInputEvent& key) override;
    TGuiContextMenu* getContextMenu() override;
    void boundsChanged() override;
    void beforeClose() override;
    void stateIO(TIniFile& ini, bool reading) override;
    void mouseEnter(TGuiMouseEvent& e) override;
    void mouseLeave() override;
    void activate() override;
    void dropObject(TDragOp& op, TGuiMouseEvent& e, bool& accepted) override;
    bool persistsState() const override { return true; }
    TGuiWindowType getWindowType() const override { return gwtSourceWindow; }
    int getDockKind() const override { return dockKindSrcWin; }
    int getMinWidth() const override { return 50; }
    int getMinHeight() const override { return 50; }
    TDrawColor clearColor() const override;
    void drawContent(TDrawList& list) override;
    void onNotify(TAppNotification* msg) override;

    // ---- TSrcWinOwner
    void redraw() override { contentChanged(true, false); }
    int followMode() const override { return settings_.followSel; }
    bool followsSteps() const override { return settings_.followStep; }
    bool showsCurrentStep() const override { return settings_.showCurStep; }
    bool syncsHotLines() const override { return settings_.syncHotLines; }
    bool scrollsToShadow() const override { return settings_.scroll2Shadow; }
    bool isInputWindow() const override;
    bool hasEditFocus() const override { return active() == this; }
    void setHotRow(int row) override;
    void flagStepBandRedraw() override;
    void refreshHotZone() override;
    int hotZone() const override;
    int dragKind() const override;
    TGuiWidget* widget() override { return this; }
    int defHorWidth() const override;
    TGuiSubMenu* editContextMenu(bool selectedRow) override;

    static bool hotTrackingActive();

private:
    void layoutRows();
    bool inInsertMode() const;

    TSrcWinSettings settings_;
    std::unique_ptr<TGuiContextMenu> popup_;
    std::unique_ptr<TGuiContextMenu> selectPopup_;     // the Edit menu's select entries
    std::unique_ptr<TGuiContextMenu> selectionPopup_;  // the Edit menu's selection entries
    std::vector<std::unique_ptr<TSrcWinLineList>> lineLists_;
    TSrcWinLineList* currentList_ = nullptr;
    TFontTexture* font_ = nullptr;
    TTexture* expandedIcon_ = nullptr;   // the template's node pictures; a drawn box without them
    TTexture* collapsedIcon_ = nullptr;
    bool iconsLoaded_ = false;
    TSrcWinTextBatch textBatch_;
    std::vector<TSrcWinLineView::TRowButton> buttons_;
    int indentStep_ = 14;
    int lineSpacing_ = 16;
    int hotCode_ = 0;
    int scrollDrag_ = 0;
    int dragStartX_ = 0, dragStartY_ = 0;
    bool dragArmed_ = false;
    bool frameDirty_ = true;
    bool textDirty_ = true;
    bool hovered_ = false;
};
