// The playback panel over the editing area while the current session is in animation mode: ten
// transport buttons, the interval and loop buttons, the track bar with the playback interval
// and the position thumb, and the position text. It shows the current animation and drives
// playback through the animation actions ("aniMan_*"); the animation subsystem gives it the
// animation's state through TAnimTimelineSource.
//
// GUI thread only.
#pragma once

#include <functional>

#include "foundation/TRect.h"
#include "foundation/TString.h"
#include "gui/TGuiPanelPlacer.h"
#include "render/font/TGLText.h"

class TFontTexture;
class TTexture;

// The current animation as the panel sees it.
struct TTimelineState {
    bool animationMode = false;  // the current session is in animation mode
    bool autoHide = false;       // the session's auto-hide option of the panel
    bool hasAnimation = false;
    int fps = 25, length = 5, subFrameCount = 1;
    int frame = -1, subFrame = 0;
    int intervalFirst = -1, intervalLast = -1;
    bool looped = false;
    TString position;  // the position text
    int mode = 0;      // the manager's play mode
    int speed = 0;
};

class TAnimTimelineSource {
public:
    virtual ~TAnimTimelineSource() = default;
    virtual TTimelineState state() = 0;
    virtual bool seekIfActive(int frame, int subFrame) = 0;
    virtual bool setInterval(int first, int last) = 0;
    virtual bool moveInterval(int start) = 0;
};
// Null: no animation subsystem (the panel stays hidden).
void setAnimTimelineSource(TAnimTimelineSource* source);
TAnimTimelineSource* animTimelineSource();

// The button pictures ("ani_" + name + ".png" of the GUI template) as textures of that size.
using TAnimImageSource = std::function<TTexture*(const TString& name, int width, int height)>;
void setAnimTimelineImages(TAnimImageSource source);

class TAnimTimelineCtrl : public TGuiPanelPlacer {
public:
    static constexpr int buttonCount = 14;
    // Items of hitTest.
    enum : int { hiThumb = 14, hiInterval = 15, hiIntervalStart = 16, hiIntervalEnd = 17, hiNone = -1 };

    // font: null for the GUI font set's "animationPanel_pos" face.
    explicit TAnimTimelineCtrl(TFontTexture* font = nullptr, TGuiPanelHost* host = nullptr);

    void onNotify(TAppNotification* msg) override;
    void place() override;
    void draw(TDrawList& list) override;
    void mouseEvent(TGuiMouseEvent& e) override;
    void mouseLeave() override;
    void sync() override;
    void refresh() override;

    // Control-relative layout (editing-area pixels, origin top-left).
    void layout();
    void updatePositions();
    int hitTest(int x, int y) const;
    void runButton(int i);

    const TRect& buttonRect(int i) const { return buttonRects_[i]; }
    const TRect& trackRect() const { return trackRect_; }
    const TRect& intervalRect() const { return intervalRect_; }
    const TRect& thumbRect() const { return thumbRect_; }
    bool intervalVisible() const { return intervalVisible_; }
    int activeButton() const { return activeButton_; }
    int hotItem() const { return hotItem_; }
    int dragState() const { return dragState_; }
    bool expanded() const { return expanded_; }

    // Button image names and action ids, in button order.
    static const char* imageName(int i);
    static const char* actionId(int i);

private:
    // The frame under x for a drag (count frames over the track).
    int frameAt(int x, int count) const;
    void setActiveFromMode(int mode, int speed);
    void redraw();

    TFontTexture* font_;
    TRect buttonRects_[buttonCount];
    TTexture* textures_[buttonCount] = {};
    TRect trackRect_, intervalRect_, thumbRect_;
    TGLText positionText_;
    int textWidth_ = -1;
    int trackBase_ = 0, trackRight_ = 0;
    int textX_ = 0, textY_ = 0;
    int fullHeight_ = 0;
    bool needsLayout_ = true, needsPositions_ = true, intervalVisible_ = false, texturesLoaded_ = false;
    bool expanded_ = false;
    bool shownMode_ = false, shownAutoHide_ = false;
    int hotItem_ = hiNone;
    int activeButton_ = 14;
    int dragState_ = 0;
    int dragAnchorFrame_ = 0, dragAnchorStart_ = 0;
};
