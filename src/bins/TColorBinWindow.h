// A colour bin window: a dock window through which the user walks the colour bin's group tree
// in six views (tabs "1" to "6", each with its own path) and picks colours. Around the group
// view (the menu of sub-groups or the colour wheel) it shows the caption of the current group,
// the row of the working colour and the recently used colours, and an information line that
// names the working colour or the colour under the mouse and takes a typed colour number.
#pragma once

#include <memory>
#include <vector>

#include "app/TNotifyHub.h"
#include "bins/TColorBinWheel.h"
#include "gui/TGuiDockWindow.h"
#include "render/font/TGLText.h"

class TBinGroupList;
class TLDrawColor;
class TColorBinWindow;

// One view of a window: the path through the groups, the root first, one group view per level.
class TColorBinViewStack {
public:
    explicit TColorBinViewStack(TColorBinWindow& window) : window_(window) {}
    bool push(TBinGroupList* group);
    bool pop();
    void clear() { levels_.clear(); }
    int levelCount() const { return int(levels_.size()); }
    TColorBinGroupView* top() const { return levels_.empty() ? nullptr : levels_.back().get(); }
    TBinGroupList* group() const;
    TColorBinGroupView* level(int i) const { return levels_[size_t(i)].get(); }
    // "?sysRoot?", or the bin's name and ":" with each further group's name.
    TString getStateText() const;
    void restore(const TString& text);
    TColorBinWindow& window() const { return window_; }

private:
    TColorBinWindow& window_;
    std::vector<std::unique_ptr<TColorBinGroupView>> levels_;
};

class TColorBinWindow : public TGuiDockWindow, public TNotifyClient {
public:
    static constexpr int viewCount = 6;
    static constexpr int buttonCurrent = 6;

    explicit TColorBinWindow(bool docked);
    ~TColorBinWindow() override;

    // With a group a new level of the current view; with null the current view's last level goes.
    void pushGroup(TBinGroupList* group);
    // A link or folder item was activated.
    void showGroup(TBinGroupList* group);
    // Reads the typed (or, with ask, an asked) number and makes its colour the working colour.
    bool enterColorNumber(bool ask);
    TColorBinViewStack& stack(int i) { return *views_[size_t(i)]; }
    TColorBinViewStack& currentStack() { return *views_[size_t(curView_)]; }
    int curView() const { return curView_; }
    // Makes the view current; false when it already is.
    bool selectView(int view);
    // The colour bin is going: every view lets go of its groups.
    void releaseGroups();
    // Floats at the top right corner of the screen area.
    void moveToEdge();

    // ---- layout results (window pixels, y down)
    void layout();
    bool layoutDirty() const { return layoutDirty_; }
    int recentCount() const { return recentCount_; }
    int buttonCount() const { return int(buttons_.size()); }
    const TRect& buttonRect(int i) const { return buttons_[size_t(i)]; }
    int captionButton() const { return 7 + recentCount_; }
    // The history record a recent-colour button shows; -1 for other buttons.
    int historyIndex(int button) const;
    TLDrawColor* buttonColor(int button) const;
    const TRect& contentRect() const { return content_; }
    TRect groupViewRect() const;
    int hovered() const { return hovered_; }
    const TString& typedNumber() const { return typedNumber_; }
    // The button under the point, -1 when none.
    int buttonAt(int x, int y) const;
    // The tooltip of a button.
    TString buttonHint(int button) const;
    // What the information line shows.
    TString infoText() const;
    TString captionText() const { return captionText_.text(); }

    // ---- window framework
    TDrawColor clearColor() const override;
    void drawContent(TDrawList& list) override;
    void mouseEvent(TGuiMouseEvent& e) override;
    void keyEvent(TGuiInputEvent& key) override;
    void mouseLeave() override;
    void activate() override;
    void beforeClose() override;
    void releaseGLObjects() override;
    void boundsChanged() override;
    void stateIO(TIniFile& ini, bool reading) override;
    bool persistsState() const override { return true; }
    TGuiWindowType getWindowType() const override { return gwtColorBin; }
    int getDockKind() const override { return dockKindColBin; }
    int getMinWidth() const override;
    int getMinHeight() const override;
    void onNotify(TAppNotification* msg) override;

private:
    // Restores views not set up yet once the colour bin has its groups.
    void ensureViews();
    void drawFrame(TDrawList& list);
    void drawColorButton(TDrawList& list, const TRect& r, const TLDrawColor* c);
    bool hotTracking() const;

    std::vector<std::unique_ptr<TColorBinViewStack>> views_;
    TString pendingStates_[viewCount];
    bool viewsSetUp_ = false;
    int curView_ = 0;
    TColorBinGroupView* lastDrawnView_ = nullptr;
    int recentCount_ = 0;
    std::vector<TRect> buttons_;
    TGLText captionText_;
    TGLText workColorText_;
    TGLText tabTexts_[viewCount];
    TGLText infoLine_, hotCaption_;
    TString typedNumber_;
    int hovered_ = -1;
    bool layoutDirty_ = true;
    bool labelsPending_ = true;
    TRect content_;
    int captionY_ = 0, infoY_ = 0;
    TRect recentRow_;
    int tabBarWidth_ = 0;
};
