/*
 * Lays out, paints and operates a playback panel from snapshots of the animation state, asked from
 * one registered source at each use instead of being cached here. Most notifications just set
 * flags and request a repaint; the next draw or mouse event then brings the geometry up to date,
 * layout() first and updatePositions() second, because layout() resets the track to zero width.
 * The button table, rectangles, textures and hot item share one index order. A press acts on the
 * hot item found by an earlier move or release and may start a drag, which later moves carry on
 * until a release or until the pointer leaves.
 */
#include "view/TAnimTimelineCtrl.h"

#include <algorithm>
#include <cmath>

#include "app/TAction.h"
#include "app/TActionRegistry.h"
#include "app/TAppNotification.h"
#include "app/TEnvironmentManager.h"
#include "foundation/TNotifyKinds.h"
#include "gui/TGuiDrawHelpers.h"
#include "gui/TGuiFontSet.h"
#include "gui/TGuiTemplateManager.h"
#include "gui/TMenuBarManager.h"
#include "render/TDrawList.h"
#include "render/TGuiMouseEvent.h"
#include "render/font/TFontTexture.h"

namespace {

// Not owned, and null while no source is registered. Readers then fall back to a default
// TTimelineState, whose cleared animationMode keeps the panel hidden.
TAnimTimelineSource* timelineSource = nullptr;

// A function-local static is built on first use, so the setter works however early it is called.
TAnimImageSource& imageSource() {
    static TAnimImageSource source;
    return source;
}

struct Button {
    const char* image;
    const char* action;
};

// The order is fixed by other code: 0 to 9 are laid out as big buttons and 10 to 13 as small ones,
// setActiveFromMode() picks by index, and draw() treats 13 as the loop button.
const Button buttons[TAnimTimelineCtrl::buttonCount] = {
    {"first", "aniMan_seekHome"},   {"fastRev", "aniMan_reverseFast"}, {"playRev", "aniMan_reverse"},
    {"slowRev", "aniMan_reverseSlow"}, {"pause", "aniMan_pause"},     {"stop", "aniMan_stop"},
    {"slow", "aniMan_playSlow"},    {"play", "aniMan_play"},           {"fast", "aniMan_playFast"},
    {"last", "aniMan_seekEnd"},     {"intA", "aniMan_intSetA"},        {"intClr", "aniMan_intSetClr"},
    {"intB", "aniMan_intSetB"},     {"loop", "aniMan_flipLoop"},
};

// Sizes of the two button kinds.
constexpr int bigW = 40, bigH = 32, smallW = 24, smallH = 24;

// Looked up at each use, so no action pointer outlives its registry. Null without an environment
// manager.
TAction* actionOf(int i) {
    TEnvironmentManager* env = environmentManager();
    return env ? env->actionRegistry().findAction(TString(buttons[i].action)) : nullptr;
}

// May give null. The panel then works without position text, and the track starts at trackBase_.
TFontTexture* defaultFont() {
    TGuiTemplateManager* templates = guiTemplateManager();
    return templates ? templates->fonts()[gfAnimationPanelPos].face() : nullptr;
}

// The right and bottom edges lie outside, so a pixel shared by two touching rectangles belongs to
// just one of them.
bool inside(const TRect& r, int x, int y) { return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h; }

}  // namespace

void setAnimTimelineSource(TAnimTimelineSource* source) { timelineSource = source; }
TAnimTimelineSource* animTimelineSource() { return timelineSource; }
void setAnimTimelineImages(TAnimImageSource source) { imageSource() = std::move(source); }

const char* TAnimTimelineCtrl::imageName(int i) { return buttons[i].image; }
const char* TAnimTimelineCtrl::actionId(int i) { return buttons[i].action; }

TAnimTimelineCtrl::TAnimTimelineCtrl(TFontTexture* font, TGuiPanelHost* host)
    : TGuiPanelPlacer(host), font_(font ? font : defaultFont()) {
    for (TNotifyKind kind : {nkCurrentSession, nkIntMode, nkInfoUpdate, nkAnimationAdded, nkAnimationRemoved,
                             nkCurrentAnimation, nkPlayMode, nkAnimationSeek, nkAnimationInterval, nkAnimationFps,
                             nkAnimationLength, nkAnimationLooped})
        subscribe(kind);
    visible_ = false;
}

// The dirty mark is set for a hidden panel too; only the placement waits for visibility.
void TAnimTimelineCtrl::redraw() {
    dirty_ = true;
    if (visible_)
        applyPlacement();
}

// Reads the state once and derives the lit button, the expansion and the visibility from that one
// snapshot, so they cannot disagree.
void TAnimTimelineCtrl::sync() {
    const TTimelineState s = timelineSource ? timelineSource->state() : TTimelineState();
    needsPositions_ = true;
    setActiveFromMode(s.mode, s.speed);
    // Shown in animation mode, expanded unless the session hides it until the pointer comes.
    // Only a change of the mode or of the option decides again (info updates come every frame).
    if (s.animationMode != shownMode_ || s.autoHide != shownAutoHide_ || !s.animationMode)
        expanded_ = s.animationMode && !s.autoHide;
    // Remembered after the comparison above. With both values unchanged, a panel opened by the
    // pointer stays open through the next info update.
    shownMode_ = s.animationMode;
    shownAutoHide_ = s.autoHide;
    setVisible(s.animationMode, true);
    replace();
}

// Drops what depends on the GUI template: the next draw lays out again and asks the image source
// for all pictures anew.
void TAnimTimelineCtrl::refresh() {
    needsLayout_ = true;
    textWidth_ = -1;
    texturesLoaded_ = false;
}

// The sign of speed picks the direction: mode 3 lights button 2 (reverse) for speed -1 and button
// 7 (play) for speed 1. Mode 1 is pause. Any other mode gives 14, one past the last button, so
// none is lit.
void TAnimTimelineCtrl::setActiveFromMode(int mode, int speed) {
    switch (mode) {
    case 1: activeButton_ = 4; break;
    case 2: activeButton_ = speed < 0 ? 3 : 6; break;
    case 3: activeButton_ = speed < 0 ? 2 : 7; break;
    case 4: activeButton_ = speed < 0 ? 1 : 8; break;
    default: activeButton_ = 14; break;
    }
}

void TAnimTimelineCtrl::onNotify(TAppNotification* msg) {
    if (!msg)
        return;
    switch (msg->kind()) {
    case nkCurrentSession:
    case nkIntMode:
    case nkInfoUpdate:
        sync();
        break;
    case nkAnimationAdded:
    case nkAnimationRemoved:
    case nkCurrentAnimation:
        needsPositions_ = true;
        redraw();
        break;
    case nkPlayMode: {
        const TTimelineState s = timelineSource ? timelineSource->state() : TTimelineState();
        setActiveFromMode(s.mode, s.speed);
        needsPositions_ = true;
        redraw();
        break;
    }
    case nkAnimationSeek:
    case nkAnimationInterval:
    case nkAnimationFps:
    case nkAnimationLength:
        needsPositions_ = true;
        redraw();
        break;
    // No new positions needed: looping moves nothing, and draw() reads the looped flag from a
    // fresh state.
    case nkAnimationLooped:
        redraw();
        break;
    default:
        // Other kinds go to the base class and may move the panel, so the rectangles are computed
        // again.
        needsLayout_ = true;
        TGuiPanelPlacer::onNotify(msg);
        break;
    }
}

// The size must be set before placeByKind(), and layout() must come last because it builds on the
// resulting localRect_.
void TAnimTimelineCtrl::place() {
    const int width = 10 * bigW + 142;
    fullHeight_ = bigH + 24 + smallH;
    setLocalSize(width, fullHeight_);
    placeByKind(paBottomCentre);
    needsLayout_ = true;
    layout();
}

// Computes what depends on the panel rectangle alone. With bigW 40 the width is 542: ten buttons
// at a pitch of 54 start at 8, and the last one ends at 494 + 40 = 534, leaving the same margin of
// 8 on the right.
void TAnimTimelineCtrl::layout() {
    const int x = localRect_.x, y = localRect_.y;
    const int width = 10 * bigW + 142, height = bigH + 24 + smallH;
    for (int i = 0; i < 10; ++i)
        buttonRects_[i] = TRect(x + 8 + i * (bigW + 14), y + 8, bigW, bigH);
    // With a width of 542 this is x + 438, so the small buttons start at 414, 446, 478 and 510,
    // and the last also ends at 534.
    const int a = x + width - 8 - 4 * smallW;
    for (int j = 0; j < 4; ++j)
        buttonRects_[10 + j] = TRect(a - 24 + j * (smallW + 8), y + height - 8 - smallH, smallW, smallH);
    const int fontHeight = font_ ? font_->lineHeight() : 12;
    textX_ = x + 8;
    textY_ = y + height - 8 - fontHeight;
    // The thumb is 16 wide and centred on its frame, so it reaches 8 pixels past either track end.
    // These offsets keep it clear of the text and of the interval buttons.
    trackBase_ = x + 24;
    trackRight_ = a - 40;
    // Width and final x depend on the text and the animation and are filled in by
    // updatePositions().
    trackRect_ = TRect(trackBase_, y + height - 20, 0, 8);
    intervalRect_ = TRect(trackBase_, y + height - 20, 0, 8);
    thumbRect_ = TRect(trackBase_, y + height - 24, 16, 16);
    needsPositions_ = true;
    needsLayout_ = false;
}

// Fits the track between the position text and the interval buttons, then places thumb and
// interval on it. Needs trackBase_ and trackRight_ from layout().
void TAnimTimelineCtrl::updatePositions() {
    const TTimelineState s = timelineSource ? timelineSource->state() : TTimelineState();
    const TString text = s.hasAnimation ? s.position : TString();
    positionText_.updateText(text, font_);
    if (font_) {
        positionText_.getSize();
        textWidth_ = std::max(positionText_.width(), 0);
    } else {
        textWidth_ = 0;
    }
    const int left = trackBase_ + textWidth_;
    // At least one pixel, so a very long text cannot give a zero or negative width, by which
    // frameAt() divides.
    const int w = std::max(trackRight_ - left, 1);
    trackRect_.x = left;
    trackRect_.w = w;
    intervalVisible_ = false;
    if (!s.hasAnimation) {
        thumbRect_.x = left - 8;
    } else {
        // The last frame index, not the count: 25 fps over 5 seconds gives 124, so the last frame
        // lands exactly on the track's right end.
        const int last = s.fps * s.length - 1;
        // Without a current frame the thumb rests at the interval's start, or at frame 0 when
        // there is no interval.
        const int p = s.frame >= 0 ? s.frame : s.intervalFirst >= 0 ? s.intervalFirst : 0;
        // A one-frame animation keeps the thumb at the track's left end.
        const double at = last > 0 ? double(p) / last * w : 0.0;
        // Less half the thumb's width, to centre it. Frame 62 of 0 to 124 on a track of 324 pixels
        // gives 162, so the thumb starts at left + 154.
        thumbRect_.x = left + int(at - 8);
        intervalVisible_ = s.intervalFirst >= 0;
        // Frames 31 to 93 of 0 to 124 on 324 pixels give left + 81 and left + 243, an interval 162
        // wide. The width is kept at 1 or more below, so an interval of one frame can still be
        // seen.
        const int ix = s.intervalFirst >= 0 && last > 0 ? left + int(double(s.intervalFirst) / last * w) : left;
        const int ir = s.intervalFirst >= 0 && last > 0 ? left + int(double(s.intervalLast) / last * w) : trackRight_;
        intervalRect_.x = ix;
        intervalRect_.w = std::max(ir - ix, 1);
    }
    needsPositions_ = false;
}

// A collapsed panel returns before painting but still gets its layout.
void TAnimTimelineCtrl::draw(TDrawList& list) {
    if (needsLayout_)
        layout();
    if (!expanded_)
        return;
    // Retried at each draw until an image source is set. After that a picture that came back null
    // is not asked for again before refresh(); its button is drawn as a plain frame.
    if (!texturesLoaded_ && imageSource()) {
        for (int i = 0; i < buttonCount; ++i)
            textures_[i] = imageSource()(TString(buttons[i].image), i < 10 ? bigW : smallW, i < 10 ? bigH : smallH);
        texturesLoaded_ = true;
    }
    if (needsPositions_)
        updatePositions();
    const TTimelineState s = timelineSource ? timelineSource->state() : TTimelineState();
    const TRect& r = localRect_;
    list.addRect(r, guiDrawColor("editor_infoPanelBG", true));
    list.addFrame(r, guiDrawColor("editor_infoPanelBorder"), 1);
    list.addRect(trackRect_, guiDrawColor("editor_aniPanelTrackBarBG"));
    const TDrawColor hot = guiDrawColor("editor_aniPanelBtnHot");
    if (intervalVisible_) {
        // Relies on hiInterval, hiIntervalStart and hiIntervalEnd being consecutive, and on drag
        // states 2 to 4 being the interval drags.
        const bool lit = dragState_ >= 2 || (hotItem_ >= hiInterval && hotItem_ <= hiIntervalEnd);
        list.addRect(intervalRect_, lit ? hot : guiDrawColor("editor_aniPanelTrackBarInt"));
    }
    list.addRect(thumbRect_, dragState_ == 1 || hotItem_ == hiThumb ? hot : guiDrawColor("editor_aniPanelTrackBarBtn"));
    const TDrawColor normal = guiDrawColor("editor_aniPanelBtnNor");
    const TDrawColor active = guiDrawColor("editor_aniPanelBtnAct");
    for (int i = 0; i < buttonCount; ++i) {
        // Loop can be lit together with a transport button, since it shows a setting and not the
        // play mode. The hot tint wins over both.
        const bool isActive = i == activeButton_ || (i == 13 && s.looped);
        const TDrawColor tint = i == hotItem_ ? hot : isActive ? active : normal;
        if (textures_[i]) {
            TDrawTexture texture;
            texture.picture = textures_[i];
            list.addTexturedQuad(buttonRects_[i], 0, 0, 1, 1, texture, tint);
        } else {
            list.addFrame(buttonRects_[i], tint, 1);
        }
    }
    if (font_ && s.hasAnimation)
        list.addText(*font_, positionText_.currentGlyphs(), float(textX_), float(textY_ + font_->baseline()),
                     guiDrawColor("editor_aniPanelTrackBarPos"));
}

// The order decides overlaps: the thumb lies on the track and covers the interval, so it is tested
// first.
int TAnimTimelineCtrl::hitTest(int x, int y) const {
    for (int i = 0; i < buttonCount; ++i)
        if (inside(buttonRects_[i], x, y))
            return i;
    if (inside(thumbRect_, x, y))
        return hiThumb;
    const TTimelineState s = timelineSource ? timelineSource->state() : TTimelineState();
    if (intervalVisible_ && s.hasAnimation && s.intervalFirst >= 0 && inside(intervalRect_, x, y)) {
        // Three pixels at each end resize the interval: for a width of 20, dx 0 to 2 is the start
        // and 17 to 19 the end. On a very narrow interval the start is tested first and wins.
        const int dx = x - intervalRect_.x;
        if (dx <= 2)
            return hiIntervalStart;
        if (dx >= intervalRect_.w - 3)
            return hiIntervalEnd;
        return hiInterval;
    }
    return hiNone;
}

// Does nothing for an index outside the table, a missing action or a disabled one.
void TAnimTimelineCtrl::runButton(int i) {
    if (i < 0 || i >= buttonCount)
        return;
    if (TAction* a = actionOf(i); a && a->isEnabled())
        a->execute(0);
}

// Scales the offset on the track to count steps: 162 of 324 pixels with 125 frames gives 62. Not
// clamped, so a pointer left of the track can give a negative number and one at the right edge
// gives count itself.
int TAnimTimelineCtrl::frameAt(int x, int count) const {
    if (trackRect_.w <= 0)
        return 0;
    return int(double(x - trackRect_.x) / trackRect_.w * count);
}

// Updates stale geometry first, since the hit test and the drags read the rectangles that draw()
// uses.
void TAnimTimelineCtrl::mouseEvent(TGuiMouseEvent& e) {
    const TRect area = host().editAreaRect();
    // Event y counts upwards while the layout counts down from the top: in an area at 0 with
    // height 600, an event y of 40 becomes 560.
    const int x = e.x - area.x, y = area.y + area.h - e.y;
    if (needsLayout_)
        layout();
    if (needsPositions_)
        updatePositions();
    TAnimTimelineSource* source = timelineSource;
    const TTimelineState s = source ? source->state() : TTimelineState();
    e.handled = true;
    // The event that opens a collapsed panel is used up by that, so a click on the hidden panel
    // cannot trigger a button.
    if (!expanded_) {
        expanded_ = true;
        needsLayout_ = true;
        redraw();
        return;
    }
    switch (e.kind) {
    case mouseLeftUp:
        // Hits were not tested during the drag, so the item now under the pointer is looked up
        // afresh.
        dragState_ = 0;
        hotItem_ = hitTest(x, y);
        redraw();
        break;
    case mouseLeftDown:
        if (hotItem_ >= 0 && hotItem_ < buttonCount) {
            runButton(hotItem_);
        } else if (hotItem_ == hiThumb) {
            // The thumb can be dragged only in mode 1, where the pause button is lit.
            if (s.mode == 1 && s.hasAnimation)
                dragState_ = 1;
        } else if (hotItem_ == hiInterval) {
            // Remembers the grabbed frame and the interval's start, so the interval moves by the
            // pointer's distance and does not jump to it.
            dragState_ = 2;
            dragAnchorFrame_ = frameAt(x, s.fps * s.length);
            dragAnchorStart_ = std::max(s.intervalFirst, 0);
        } else if (hotItem_ == hiIntervalStart) {
            dragState_ = 3;
        } else if (hotItem_ == hiIntervalEnd) {
            dragState_ = 4;
        }
        break;
    case mouseRightDown:
        // The editing views' menu of animation mode, at the pointer.
        if (TMenuBarManager* menus = menuBarManager())
            if (TGuiContextMenu* menu = menus->popupMenu(pkAnimation))
                if (TEnvironmentManager* env = environmentManager())
                    env->openMenuAt(menu, e.x, e.y);
        break;
    case mouseMove: {
        const int count = s.fps * s.length;
        switch (dragState_) {
        case 0: {
            // Only tested without a drag; while dragging, the hot item stays the grabbed one,
            // along with its hint and cursor.
            const int item = hitTest(x, y);
            if (item != hotItem_) {
                hotItem_ = item;
                redraw();
            }
            break;
        }
        case 1:
            if (source && s.subFrameCount > 0) {
                // Works in subframes for finer steps: 125 frames of 4 subframes make 500 steps,
                // and step 250 seeks to frame 62, subframe 2.
                const int v = std::max(frameAt(x, count * s.subFrameCount), 0);
                source->seekIfActive(v / s.subFrameCount, v % s.subFrameCount);
            }
            break;
        case 2:
            // Grabbed at frame 30 with the start at 20, a pointer now over frame 45 asks for a
            // start of 45 - 30 + 20 = 35.
            if (source)
                source->moveInterval(frameAt(x, count) - dragAnchorFrame_ + dragAnchorStart_);
            break;
        case 3:
            // The end that is not dragged is taken from the current state, so a change made
            // elsewhere during the drag is kept.
            if (source)
                source->setInterval(frameAt(x, count), s.intervalLast);
            break;
        case 4:
            if (source)
                source->setInterval(s.intervalFirst, frameAt(x, count));
            break;
        default: break;
        }
        break;
    }
    default: break;
    }
    // Hint and cursor.
    if (hotItem_ >= 0) {
        if (hotItem_ == hiThumb) {
            e.hint = TString("Playback position");
        } else if (hotItem_ < buttonCount) {
            if (TAction* a = actionOf(hotItem_))
                a->getHintWithHotKey(e.hint, true, false);
        } else if (hotItem_ == hiInterval) {
            e.hint = TString("Move playback interval");
        } else {
            e.hint = TString("Change playback interval");
            e.cursor = 2;
        }
        // Fills in a cursor only where none was chosen, so the resize cursor of the interval's
        // ends survives.
        if (e.cursor == 0)
            e.cursor = 6;
    }
}

// Ends a drag too. With auto-hide the panel collapses, and the next mouse event opens it again.
void TAnimTimelineCtrl::mouseLeave() {
    dragState_ = 0;
    const TTimelineState s = timelineSource ? timelineSource->state() : TTimelineState();
    if (s.autoHide && expanded_) {
        expanded_ = false;
        hotItem_ = hiNone;
        redraw();
    } else if (hotItem_ >= 0) {
        hotItem_ = hiNone;
        redraw();
    }
}
