// The animation timeline over the editing area, headless with a fake animation: layout, the
// thumb and interval placement, the drags, hints and cursors; and the animation menu's rows.
#include "view/TAnimTimelineCtrl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/TAppNotification.h"
#include "app/TEnvironmentManager.h"
#include "app/TNotifyHub.h"
#include "app/TScriptActivity.h"
#include "foundation/TNotifyKinds.h"
#include "gui/PanelFakes.h"
#include "gui/TGuiFontSet.h"
#include "gui/TGuiTemplateManager.h"
#include "gui/TMenuBarManager.h"
#include "render/TDrawList.h"
#include "render/TGuiMouseEvent.h"
#include "render/font/TFontTexture.h"
#include "view/TBinScriptMenus.h"
#include "view/TEditAreaPanels.h"
#include "view/TMainMenus.h"

using paneltest::FakeHost;

namespace {

// Stands in for the animation: it hands the control a timeline state that the tests edit directly
// through s, and it records the seeks the control asks for. Nothing here posts a notification, so
// after changing s a test calls sync or updatePositions, or posts to the hub, before it reads the
// control's rectangles.
class FakeAnimation : public TAnimTimelineSource {
public:
    FakeAnimation() {
        // The panel needs animationMode to be visible; the layout test clears it and expects the
        // panel to hide. Mode 1 lets the thumb be dragged, while mode 3 refuses the drag.
        s.animationMode = true;
        s.hasAnimation = true;
        s.mode = 1;
    }
    TTimelineState state() override { return s; }
    bool seekIfActive(int frame, int subFrame) override {
        // Both values are packed into one number, so frame 31 with sub-frame 4 becomes 314.
        // Dividing by 10 gives the frame back as long as subFrame stays below 10.
        seeks.push_back(frame * 10 + subFrame);
        return true;
    }
    // As the animation clamps intervals.
    bool setInterval(int first, int last) override {
        // The number of the last frame: 25 frames per second over a length of 5 makes 125 frames,
        // counted from 0 to 124.
        const int hi = s.fps * s.length - 1;
        first = std::clamp(first, 0, hi);
        // first is already clamped here, so raising last to it keeps the interval from turning
        // round: a start of 60 against an end of 40 gives the one-frame interval 60 to 60.
        last = std::clamp(std::max(last, first), 0, hi);
        s.intervalFirst = first;
        s.intervalLast = last;
        return true;
    }
    bool moveInterval(int start) override {
        const int d = s.intervalLast - s.intervalFirst;
        // The start is limited, not each end by itself, so the length survives at both edges. For
        // the interval 20 to 40, d is 20, and a start of 500 becomes min(500, 124 - 20) = 104,
        // giving 104 to 124. Passing 500 and 520 straight to setInterval would shrink it to 124 to
        // 124.
        start = std::min(std::max(start, 0), s.fps * s.length - 1 - d);
        return setInterval(start, start + d);
    }
    TTimelineState s;
    std::vector<int> seeks;
};

// Holds one control wired to a real hub, a fake host and the fake animation. Input goes in through
// mouse(), requests come out in animation, and what the control shows is read from its own
// accessors.
class Timeline : public ::testing::Test {
protected:
    Timeline() {
        // The hub and the source are installed before the control is built, so it finds both from
        // the start. sync then takes over the state and updatePositions places the thumb and the
        // interval.
        setNotifyHub(&hub);
        setAnimTimelineSource(&animation);
        ctrl = std::make_unique<TAnimTimelineCtrl>(nullptr, &host);
        ctrl->sync();
        ctrl->updatePositions();
    }
    ~Timeline() override {
        // The control goes first, while the hub and the source are still installed, so nothing it
        // does on its way out meets an empty slot.
        ctrl.reset();
        setAnimTimelineSource(nullptr);
        setNotifyHub(nullptr);
    }
    // A mouse event at editing-area pixels (origin top-left).
    TGuiMouseEvent mouse(int kind, int x, int y) {
        TGuiMouseEvent e;
        e.kind = kind;
        e.x = host.area.x + x;
        // Tests count y down from the top of the area and events count it up from the bottom. In
        // an area 600 high that starts at 0, a y of 530 becomes 70.
        e.y = host.area.y + host.area.h - y;
        ctrl->mouseEvent(e);
        // Returned after the control has handled it, so tests can read the hint, the cursor and
        // the handled flag it filled in.
        return e;
    }
    int centre(const TRect& r) const { return r.x + r.w / 2; }

    TNotifyHub hub;
    FakeHost host;
    FakeAnimation animation;
    std::unique_ptr<TAnimTimelineCtrl> ctrl;
};

TEST_F(Timeline, LaysOutFourteenButtonsAndTheTrackAtTheBottomCentre) {
    ASSERT_TRUE(ctrl->visible());
    // The width follows from the first button row: a margin of 8, nine steps of 54, the last
    // button of 40 and a margin of 8 make 542. In the 800 by 600 area the panel therefore starts
    // at x 129 and y 520.
    EXPECT_EQ(ctrl->localRect().w, 542);
    EXPECT_EQ(ctrl->localRect().h, 80);
    EXPECT_EQ(ctrl->localRect().x, (800 - 542) / 2);
    EXPECT_EQ(ctrl->localRect().y, 600 - 80);
    const int x = ctrl->localRect().x, y = ctrl->localRect().y;
    EXPECT_EQ(ctrl->buttonRect(0), TRect(x + 8, y + 8, 40, 32));
    EXPECT_EQ(ctrl->buttonRect(9), TRect(x + 8 + 9 * 54, y + 8, 40, 32));
    // The small buttons are 32 apart, since 96 covers the three steps from 10 to 13. Button 13
    // ends at 438 + 96 = 534 from the panel's left, flush with button 9, which ends at 8 + 486 +
    // 40.
    EXPECT_EQ(ctrl->buttonRect(10), TRect(x + 438 - 24, y + 48, 24, 24));
    EXPECT_EQ(ctrl->buttonRect(13), TRect(x + 438 - 24 + 96, y + 48, 24, 24));
    EXPECT_EQ(ctrl->thumbRect().y, y + 56);
    EXPECT_EQ(ctrl->trackRect().y, y + 60);
    // Left of the play buttons comes the first button, right of it the last.
    EXPECT_STREQ(TAnimTimelineCtrl::imageName(7), "play");
    EXPECT_STREQ(TAnimTimelineCtrl::actionId(13), "aniMan_flipLoop");
    // With the session's auto-hide option it opens when the pointer comes and closes when it
    // leaves.
    animation.s.autoHide = true;
    ctrl->sync();
    EXPECT_FALSE(ctrl->expanded());
    mouse(mouseMove, x + 100, y + 10);
    EXPECT_TRUE(ctrl->expanded());
    ctrl->mouseLeave();
    EXPECT_FALSE(ctrl->expanded());
    animation.s.autoHide = false;
    ctrl->sync();
    EXPECT_TRUE(ctrl->expanded());
    // Outside animation mode the panel hides.
    animation.s.animationMode = false;
    ctrl->sync();
    EXPECT_FALSE(ctrl->visible());
}

TEST_F(Timeline, TheThumbFollowsTheFrameAndAOneFrameAnimationKeepsItLeft) {
    // Frame 62 is the exact middle of 0 to 124, so the thumb belongs at half the track; one pixel
    // of tolerance covers rounding.
    animation.s.frame = 62;
    ctrl->updatePositions();
    const TRect track = ctrl->trackRect();
    EXPECT_NEAR(centre(ctrl->thumbRect()), track.x + track.w / 2, 1);
    // A single frame has the last number 1 * 1 - 1 = 0, which leaves no range to divide the frame
    // by. The thumb must then rest on the left end.
    animation.s.fps = 1;
    animation.s.length = 1;
    animation.s.frame = 0;
    ctrl->updatePositions();
    EXPECT_EQ(centre(ctrl->thumbRect()), track.x);
    // Pressing on the thumb while playing starts no drag.
    animation.s.fps = 25;
    animation.s.length = 5;
    animation.s.frame = 62;
    animation.s.mode = 3;
    ctrl->updatePositions();
    const TRect thumb = ctrl->thumbRect();
    mouse(mouseMove, centre(thumb), thumb.y + 8);
    mouse(mouseLeftDown, centre(thumb), thumb.y + 8);
    EXPECT_EQ(ctrl->dragState(), 0);
    animation.s.mode = 1;
    // The refused press is released first, so the next one counts as a new press and is judged by
    // mode 1.
    mouse(mouseLeftUp, centre(thumb), thumb.y + 8);
    mouse(mouseLeftDown, centre(thumb), thumb.y + 8);
    EXPECT_EQ(ctrl->dragState(), 1);
    // A quarter of the track stands for 124 / 4 = 31. The recorded seek is a packed value, hence
    // the division by 10 below.
    mouse(mouseMove, track.x + track.w / 4, thumb.y + 8);
    ASSERT_FALSE(animation.seeks.empty());
    EXPECT_NEAR(animation.seeks.back() / 10, 31, 1);
}

TEST_F(Timeline, IntervalDragsKeepTheLengthAndEdgesMakeAOneFrameInterval) {
    animation.setInterval(20, 40);
    animation.s.frame = 0;  // the thumb out of the way
    ctrl->updatePositions();
    ASSERT_TRUE(ctrl->intervalVisible());
    const TRect track = ctrl->trackRect();
    const int y = track.y + 4;
    const int mid = centre(ctrl->intervalRect());
    TGuiMouseEvent e = mouse(mouseMove, mid, y);
    EXPECT_EQ(ctrl->hotItem(), TAnimTimelineCtrl::hiInterval);
    EXPECT_EQ(e.hint.toUtf8(), "Move playback interval");
    mouse(mouseLeftDown, mid, y);
    // The pointer ends 50 pixels beyond the track. The interval has to stop at 104 to 124 with its
    // length of 20 kept.
    mouse(mouseMove, track.x + track.w + 50, y);  // far right
    EXPECT_EQ(animation.s.intervalLast - animation.s.intervalFirst, 20);
    EXPECT_EQ(animation.s.intervalLast, 124) << "stops at the last frame";
    mouse(mouseLeftUp, track.x + track.w + 50, y);
    // The fake announces no change, so the positions are worked out again before the moved
    // interval's rectangle is read.
    ctrl->updatePositions();

    const TRect in = ctrl->intervalRect();
    e = mouse(mouseMove, in.x + 1, y);
    EXPECT_EQ(ctrl->hotItem(), TAnimTimelineCtrl::hiIntervalStart);
    EXPECT_EQ(e.hint.toUtf8(), "Change playback interval");
    EXPECT_EQ(e.cursor, 2);
    mouse(mouseLeftDown, in.x + 1, y);
    mouse(mouseMove, track.x + track.w - 1, y);  // past the end edge
    // Only the meeting of both ends is checked, not the frame they meet on.
    EXPECT_EQ(animation.s.intervalFirst, animation.s.intervalLast);
}

TEST_F(Timeline, PlayModesLightTheirButtons) {
    struct Case {
        // The sign of the speed picks the side and its size does not matter: modes 2, 3 and 4
        // light 6, 7 and 8 forwards and 3, 2 and 1 backwards. Button numbers end at 13, so the 14
        // for mode 0 means that none is lit.
        int mode, speed, button;
    } cases[] = {{0, 0, 14}, {1, 1, 4}, {2, -2, 3}, {2, 4, 6}, {3, 1, 7}, {3, -1, 2}, {4, -2, 1}, {4, 8, 8}};
    for (const Case& c : cases) {
        animation.s.mode = c.mode;
        animation.s.speed = c.speed;
        TAnimNotification msg(nkPlayMode, TAnimationNotice{});
        // The post alone has to refresh the active button; neither sync nor updatePositions is
        // called in this loop.
        hub.post(msg);
        EXPECT_EQ(ctrl->activeButton(), c.button) << c.mode << " " << c.speed;
    }
    // Over a button without the action registry: the hand cursor, no hint text.
    const TRect play = ctrl->buttonRect(7);
    const TGuiMouseEvent e = mouse(mouseMove, play.x + 5, play.y + 5);
    EXPECT_EQ(ctrl->hotItem(), 7);
    EXPECT_EQ(e.cursor, 6);
    TDrawList list;
    ctrl->draw(list);  // draws without textures or a font
}

TEST_F(Timeline, TheEditingAreasTimelineWritesItsPositionInItsOwnFontSlot) {
    TGuiTemplateManager templates;
    setGuiTemplateManager(&templates);
    TFontTexture label(nullptr, TString(), 12), position(nullptr, TString(), 20);
    label.loadFont(nullptr);
    position.loadFont(nullptr);
    templates.fonts()[gfGuiLabelDefCap].setFace(&label);
    templates.fonts()[gfAnimationPanelPos].setFace(&position);
    animation.s.position = TString("1:05");
    {
        // The panels build a timeline of their own, separate from the fixture's ctrl. They get
        // label as their general font, so a position text drawn with that font would fail the page
        // check below. The block destroys the panels before the template manager is withdrawn.
        TEditAreaPanels panels(nullptr, &label, &host);
        TAnimTimelineCtrl* timeline = nullptr;
        for (const auto& p : panels.panels())
            if (auto* t = dynamic_cast<TAnimTimelineCtrl*>(p.get()))
                timeline = t;
        ASSERT_NE(timeline, nullptr);
        timeline->sync();
        timeline->updatePositions();
        TDrawList list;
        timeline->draw(list);
        // A face may spread its glyphs over several pages, so a command's page is compared with
        // each of them.
        auto pageOf = [](TFontTexture& face, const TGlyphAtlas* page) {
            for (int i = 0; i < face.pageCount(); ++i)
                if (face.page(i) == page)
                    return true;
            return false;
        };
        int glyphs = 0;
        for (const TDrawCommand& c : list.commands())
            if (c.texture.glyphPage) {
                ++glyphs;
                EXPECT_TRUE(pageOf(position, c.texture.glyphPage));
            }
        // Without this count the page check would also pass when no text was drawn at all.
        EXPECT_GT(glyphs, 0);
    }
    setGuiTemplateManager(nullptr);
}

TEST_F(Timeline, ARightClickOpensTheAnimationModeMenuAtThePointer) {
    TEnvironmentManager env;
    setEnvironmentManager(&env);
    TMenuBarManager menus(nullptr);
    setMenuBarManager(&menus);
    menus.setPopupMaker(&mainmenus::makePopup);
    TGuiContextMenu* opened = nullptr;
    int atX = -1, atY = -1;
    TEnvWindowLinks links;
    // Takes the place of the window that would show the menu: it notes the menu and the point, and
    // reports success.
    links.openMenu = [&](TGuiContextMenu* menu, int x, int y) {
        opened = menu;
        atX = x;
        atY = y;
        return true;
    };
    env.setWindowLinks(links);
    const TRect track = ctrl->trackRect();
    const TGuiMouseEvent e = mouse(mouseRightDown, track.x + 30, track.y + 4);
    EXPECT_TRUE(e.handled);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened, menus.popupMenu(pkAnimation));
    // The point is expected in the event's own coordinates, with y counted upwards, not in the
    // top-left pixels given to mouse().
    EXPECT_EQ(atX, e.x);
    EXPECT_EQ(atY, e.y);
    setMenuBarManager(nullptr);
    setEnvironmentManager(nullptr);
}

TEST(AnimationMenuLinks, EntriesNameTheirAnimations) {
    std::vector<std::string> made;
    TAnimationMenuLinks links;
    // The links supply everything the menu knows about animations; here that is one entry, told
    // apart by its serial 7.
    links.list = [] { return std::vector<TAnimationMenuEntry>{{TString("demo"), nullptr, 7}}; };
    links.isCurrent = [](const TAnimationMenuEntry& e) { return e.serial == 7; };
    links.makeCurrent = [&made](const TAnimationMenuEntry& e) {
        made.push_back(e.name.toUtf8());
        return true;
    };
    setAnimationMenuLinks(links);
    const std::vector<TAnimationMenuEntry> entries = animationMenuEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(isCurrentAnimation(entries[0]));
    EXPECT_TRUE(makeAnimationCurrent(entries[0]));
    EXPECT_EQ(made, (std::vector<std::string>{"demo"}));
    TSetActiveAnimMenuItem item(nullptr, entries[0]);
    EXPECT_EQ(item.getCaption().toUtf8(), "demo");
    EXPECT_EQ(item.getHint().toUtf8(), "Make \"demo\" the active animation of the current session.");
    EXPECT_TRUE(item.isEnabled());
    EXPECT_TRUE(item.isCurrent());
    // Selecting the item goes through the same makeCurrent link as the direct call above, so made
    // grows from one name to two.
    item.select();
    EXPECT_EQ(made.size(), 2u);
    // Empty links make the call fail without reaching made, and they let go of the lambda that
    // refers to this local list.
    setAnimationMenuLinks(TAnimationMenuLinks());
    EXPECT_FALSE(makeAnimationCurrent(entries[0]));
}

}  // namespace
