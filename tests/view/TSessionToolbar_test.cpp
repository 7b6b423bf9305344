// The session toolbar, headless with fixed text metrics: the collapsed and expanded layouts per
// interaction mode, the tab colours and outline, which items the mouse reaches, actions run by
// clicks (a disabled one refuses), hints, menus and the notifications that re-lay it out.
#include "view/TSessionToolbar.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/TAction.h"
#include "app/TAppNotification.h"
#include "gui/PanelFakes.h"
#include "ldraw/model/TLDNotifications.h"
#include "render/TDrawList.h"
#include "render/TGuiMouseEvent.h"
#include "edit/TEditNotifications.h"

using paneltest::FakeHost;
using paneltest::FixedMetrics;

namespace {

// Stands in for a program action. It counts its runs and lets a test switch it on or off.
class FakeAction : public TAction {
public:
    FakeAction(const char* name, bool enabled) : name_(name), enabled_(enabled) {}
    // Counts even while disabled, because isEnabled is not consulted here. A count of 0 after a
    // click on a disabled item therefore shows that the toolbar itself held the call back.
    bool execute(int) override {
        ++runs;
        return true;
    }
    // Every fake shares this id, so the tests tell actions apart only by name.
    int getId() const override { return 1; }
    void getName(TString& out) const override { out = TString(name_.c_str()); }
    int getDefaultHotKey() const override { return noHotKey; }
    void getCaption(TString& out) const override { out = TString("caption"); }
    // The name is part of the hint, so a test can tell from a mouse event's hint which action
    // supplied it.
    void getHint(TString& out, bool) const override { out = TString(("hint of " + name_).c_str()); }
    void getCategory(TString& out) const override { out.clear(); }
    bool isEnabled() const override { return enabled_; }
    void setEnabled(bool on) { enabled_ = on; }
    int runs = 0;

private:
    std::string name_;
    bool enabled_;
};

// Plays the session side of the toolbar. Tests write the session into st, and the fake records how
// often it is read and which menus are requested.
class FakeSource : public TSessionToolbarSource {
public:
    TToolbarSessionState st;
    int reads = 0;
    // Owns the actions by name. The pointers handed out by findAction stay valid until add is
    // called again with the same name.
    std::map<std::string, std::unique_ptr<FakeAction>> actions;
    // The menu group and whether the toolbar was still expanded when it opened.
    std::vector<std::pair<std::string, bool>> menus;
    int menuX = 0, menuY = 0;
    // Set by the fixture once the toolbar exists. While it is null, openMenu records the panel as
    // not expanded.
    TSessionToolbar* toolbar = nullptr;

    // Returns a copy, so a later change to st reaches the toolbar only when it asks again. The
    // count lets a test prove that a notification caused no read, or exactly one.
    TToolbarSessionState state() override {
        ++reads;
        return st;
    }
    TAction* findAction(const TString& idText) override {
        auto it = actions.find(idText.toUtf8());
        return it == actions.end() ? nullptr : it->second.get();
    }
    // The expanded flag is sampled during the call, which is what makes the order of collapsing
    // and opening the menu visible to a test.
    bool openMenu(const char* group, int x, int y) override {
        menus.emplace_back(group, toolbar && toolbar->expanded());
        menuX = x;
        menuY = y;
        return true;
    }
    FakeAction& add(const char* name, bool enabled = true) {
        actions[name] = std::make_unique<FakeAction>(name, enabled);
        return *actions[name];
    }
};

// Starts each test with a current session named model.ldr, a collapsed toolbar and one enabled
// fake action for each item kind that has an action name.
class Toolbar : public ::testing::Test {
protected:
    Toolbar() {
        // The hub is installed before the toolbar is built and removed only after it is destroyed,
        // so it is in place for the toolbar's whole life.
        setNotifyHub(&hub);
        source.st.current = true;
        source.st.name = TString("model.ldr");
        // The kinds below tkNone are tried in turn. Those without an action name return null and
        // get no fake.
        for (int kind = 0; kind < TSessionToolbar::tkNone; ++kind)
            if (const char* name = TSessionToolbar::actionNameOfKind(kind))
                source.add(name);
        bar = std::make_unique<TSessionToolbar>(&source, &host);
        bar->setMetrics(&metrics);
        source.toolbar = bar.get();
        // The state is filled in before this first sync, so the toolbar already shows the session
        // name when a test body begins.
        bar->sync();
    }
    ~Toolbar() override {
        bar.reset();
        setNotifyHub(nullptr);
    }
    // Each kind in its own message class.
    void post(int kind) {
        // The notices are default-constructed because these tests put the changed data in
        // source.st and rely on the kind alone. A kind that travels in another message class needs
        // its own branch here.
        if (kind == nkCurrentAnimation) {
            TAnimNotification msg(kind, TAnimationNotice{});
            hub.post(msg);
        } else if (kind == nkFileRenamed) {
            TLDFileNotification msg(kind, TLDFileNotice{});
            hub.post(msg);
        } else {
            TSessionNotification msg(kind, TSessionNotice{});
            hub.post(msg);
        }
    }
    // A mouse event at the editing-area point (origin top-left).
    TGuiMouseEvent mouse(int kind, int x, int y) const {
        // Canvas y runs upwards from the bottom, while toolbar rectangles count down from the top,
        // so y is flipped within the host area. A point 15 below the top edge becomes area.y +
        // area.h - 15.
        TGuiMouseEvent e;
        e.kind = kind;
        e.x = host.area.x + x;
        e.y = host.area.y + host.area.h - y;
        return e;
    }
    TGuiMouseEvent at(int kind, int index) const {
        // Aims one pixel inside the item's top-left corner. The rectangle comes from the current
        // layout, so build the event after expanding the panel, not before.
        const TRect& r = bar->itemRect(index);
        return mouse(kind, r.x + 1, r.y + 1);
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (int i = 0; i < bar->itemCount(); ++i)
            out.push_back(bar->itemText(i).toUtf8());
        return out;
    }
    // Collapsing first makes the expansion a real change even if the panel was already open, so
    // the items are laid out from the new state. Modes 0 to 3 are view, normal, nested and
    // animation.
    void expandIn(int mode) {
        source.st.intMode = mode;
        bar->setExpanded(false);
        bar->setExpanded(true);
    }

    // Members are destroyed in reverse order, so the toolbar, which was given pointers to the
    // source, host and metrics, must stay declared after them.
    TNotifyHub hub;
    FakeHost host;
    FixedMetrics metrics;
    FakeSource source;
    std::unique_ptr<TSessionToolbar> bar;
};

}  // namespace

TEST_F(Toolbar, CollapsedShowsOnlyTheNameInTheTopRightCornerWhileASessionIsCurrent) {
    ASSERT_TRUE(bar->visible());
    EXPECT_EQ(texts(), std::vector<std::string>{"model.ldr"});
    // 9 characters of 7 pixels, a 14-pixel line, 5 pixels around, 10 from the area's corner.
    EXPECT_EQ(bar->localRect(), TRect(800 - 73 - 10, 10, 73, 24));
    // The text starts 5 pixels inside the box on both axes: the box is at x = 800 - 73 - 10 = 717,
    // so the text is at 722, and its width is 9 * 7 = 63.
    EXPECT_EQ(bar->itemRect(0), TRect(800 - 73 - 10 + 5, 15, 63, 14));

    source.st.current = false;
    post(nkCurrentSession);
    EXPECT_FALSE(bar->visible());
}

// A name wider than half the area (800 / 2 - 10 = 390 px, 55 characters of 7 px) keeps its end.
TEST_F(Toolbar, ALongNameKeepsItsEndBehindDotsWithinHalfTheArea) {
    const std::string file = "1180-1 - Space Port Moon Buggy with a very long file name.mpd";
    source.st.name = TString((file + "?1180 - Moon Buggy.ldr").c_str());
    post(nkCurrentSession);
    const std::string shown = texts().at(0);
    EXPECT_EQ(shown.substr(0, 3), "...");
    EXPECT_EQ(shown.substr(shown.size() - 21), "1180 - Moon Buggy.ldr");
    // 390 / 7 leaves room for 55 whole characters: three dots and the last 52 of the name. With 5
    // pixels on each side the box is 55 * 7 + 10 = 395 wide, within the 400 checked below.
    EXPECT_EQ(shown.size(), 55u);
    EXPECT_LE(bar->localRect().w, 400);

    source.st.name = TString("short.ldr");
    post(nkCurrentSession);
    EXPECT_EQ(texts().at(0), "short.ldr");
}

TEST_F(Toolbar, ExpandedItemsPerInteractionMode) {
    const std::vector<std::string> tabs = {"model.ldr", "View", "Normal", "Nested", "Animation", "Close"};
    auto with = [&](std::vector<std::string> rest) {
        std::vector<std::string> all = tabs;
        all.insert(all.end(), rest.begin(), rest.end());
        return all;
    };
    // All these texts are set for every row, so an item missing from a row is left out because of
    // the mode and not because its text is empty.
    source.st.insertTarget = TString("sub.ldr");
    source.st.groupingLayer = TString("Layer 1");
    source.st.aniName = TString("Drive");
    source.st.aniLength = TString("12.0 s");
    source.st.aniFps = 25;
    struct Row {
        const char* name;
        int mode;
        bool generator;
        std::vector<std::string> items;
        const char* info = "";
    } rows[] = {
        {"view", 0, false, with({"INFO", "BXCHG"})},
        {"view of a generated subfile", 0, true, with({"INFO", "BXCHG", "DYNHP"})},
        {"normal", 1, false,
         with({"Grouping layer: \"Layer 1\"", "PIN", "RECT", "GRID", "INFO", "BXCHG"})},
        {"nested", 2, false,
         with({"Insert into: \"sub.ldr\"", "Grouping layer: \"Layer 1\"", "PIN", "RECT", "GRID", "INFO", "BXCHG",
               "DYNHP"})},
        {"animation", 3, false, with({"Current: \"Drive\"", "12.0 s", "25fps", "CMPS", "CTRL", "CAMS"})},
        {"a path part's length and its selected skin", 1, true,
         with({"Grouping layer: \"Layer 1\"", "Length=40 mm NR=1GRP=0CNT=5", "PIN", "RECT", "GRID", "INFO", "BXCHG",
               "DYNHP"}),
         "Length=40 mm NR=1GRP=0CNT=5"},
        {"no info line in the view mode", 0, true, with({"INFO", "BXCHG", "DYNHP"}), "Length=40 mm"},
    };
    // Generator flag and info text are written for each row, so nothing carries over from the row
    // before. The nested row has no generator and still expects DYNHP, while the view and normal
    // modes show it only with one.
    for (const Row& r : rows) {
        source.st.hasGenerator = r.generator;
        source.st.infoText = TString(r.info);
        expandIn(r.mode);
        EXPECT_EQ(texts(), r.items) << r.name;
        // Every item lies inside the box and no two overlap.
        const TRect box = bar->localRect();
        for (int i = 0; i < bar->itemCount(); ++i) {
            const TRect& a = bar->itemRect(i);
            EXPECT_TRUE(a.x >= box.x && a.y >= box.y && a.x + a.w <= box.x + box.w && a.y + a.h <= box.y + box.h)
                << r.name << ": " << texts()[size_t(i)];
            // Starting at i + 1 compares each pair once and never an item with itself.
            for (int j = i + 1; j < bar->itemCount(); ++j)
                EXPECT_FALSE(a.intersects(bar->itemRect(j))) << r.name << ": " << texts()[size_t(i)] << " / "
                                                             << texts()[size_t(j)];
        }
        // The box keeps to the top-right corner.
        EXPECT_EQ(box.x + box.w, 790) << r.name;
        EXPECT_EQ(box.y, 10) << r.name;
    }
}

TEST_F(Toolbar, ItemKindsAndTheirActions) {
    // The nested tab is the current one here, which is why it is expected to have no kind: there
    // is nothing to switch to.
    expandIn(2);
    const std::map<std::string, int> kinds = {
        {"model.ldr", TSessionToolbar::tkSessions}, {"View", TSessionToolbar::tkModeView},
        {"Normal", TSessionToolbar::tkModeNormal},  {"Nested", TSessionToolbar::tkNone},
        {"Close", TSessionToolbar::tkClose},        {"PIN", TSessionToolbar::tkPin},
        {"RECT", TSessionToolbar::tkRect},          {"GRID", TSessionToolbar::tkGrid},
        {"INFO", TSessionToolbar::tkInfo},          {"BXCHG", TSessionToolbar::tkBufExchange},
        {"DYNHP", TSessionToolbar::tkDynParts},
    };
    for (const auto& [text, kind] : kinds)
        EXPECT_EQ(bar->itemKind(bar->indexOfText(text.c_str())), kind) << text;
    // The name and the five tabs take indices 0 to 5, so the mode's own items start at 6. They are
    // looked up by index because their captions contain session data.
    EXPECT_EQ(bar->itemKind(6), TSessionToolbar::tkInsertTarget);
    EXPECT_EQ(bar->itemKind(7), TSessionToolbar::tkGroupingLayer);

    expandIn(3);
    EXPECT_EQ(bar->itemKind(6), TSessionToolbar::tkAniName);
    EXPECT_EQ(bar->itemKind(7), TSessionToolbar::tkAniLength);
    EXPECT_EQ(bar->itemKind(8), TSessionToolbar::tkAniFps);
    for (const char* word : {"CMPS", "CTRL", "CAMS"})
        EXPECT_NE(bar->itemKind(bar->indexOfText(word)), TSessionToolbar::tkNone) << word;
    EXPECT_EQ(bar->itemKind(bar->indexOfText("CMPS")), TSessionToolbar::tkAniCompass);
    EXPECT_EQ(bar->itemKind(bar->indexOfText("CAMS")), TSessionToolbar::tkAniCams);
}

TEST_F(Toolbar, TabColoursAndADisabledTabNeverBecomesHotNorRuns) {
    // The array is indexed by mode, whereas item 0 is the session name, so the tab of mode m is
    // item m + 1. Mode 2 is therefore item 3 below.
    source.st.canUseMode[2] = false;  // nesting not possible
    expandIn(1);
    EXPECT_STREQ(bar->itemColor(1), "editor_sesPanelTabCapNor");
    EXPECT_STREQ(bar->itemColor(2), "editor_sesPanelTabCapCur");
    EXPECT_STREQ(bar->itemColor(3), "editor_sesPanelTabCapDis");

    TGuiMouseEvent move = at(mouseMove, 3);
    bar->mouseEvent(move);
    EXPECT_EQ(bar->hotItem(), -1);
    TGuiMouseEvent click = at(mouseLeftDown, 3);
    bar->mouseEvent(click);
    // A refused click is left unhandled, and the action's run count confirms that nothing ran.
    EXPECT_FALSE(click.handled);
    EXPECT_EQ(source.actions["editSes_modeSetNest"]->runs, 0);

    // A tab the session can switch to lights up and runs its action.
    TGuiMouseEvent toView = at(mouseMove, 1);
    bar->mouseEvent(toView);
    EXPECT_EQ(bar->hotItem(), 1);
    EXPECT_EQ(toView.cursor, TSessionToolbar::cursorHand);
    TGuiMouseEvent run = at(mouseLeftDown, 1);
    bar->mouseEvent(run);
    EXPECT_TRUE(run.handled);
    EXPECT_EQ(source.actions["editSes_modeSetView"]->runs, 1);
}

TEST_F(Toolbar, ClicksRunEnabledActionsAndDisabledOnesRefuse) {
    expandIn(1);
    FakeAction& grid = *source.actions["editSes_flipGridVis"];
    FakeAction& close = *source.actions["file_close"];
    // Disabled after the panel was laid out and with no notification, so the refusal below cannot
    // depend on a sync having been posted.
    close.setEnabled(false);

    TGuiMouseEvent onGrid = at(mouseLeftDown, bar->indexOfText("GRID"));
    bar->mouseEvent(onGrid);
    EXPECT_TRUE(onGrid.handled);
    EXPECT_EQ(grid.runs, 1);
    // Searching backwards from position 0 tests for a prefix, so the toolbar may add text after
    // the action's own hint.
    EXPECT_EQ(onGrid.hint.toUtf8().rfind("hint of editSes_flipGridVis", 0), 0u);

    TGuiMouseEvent onClose = at(mouseLeftDown, bar->indexOfText("Close"));
    bar->mouseEvent(onClose);
    EXPECT_FALSE(onClose.handled);
    EXPECT_EQ(close.runs, 0);
    EXPECT_EQ(onClose.hint.toUtf8().rfind("hint of file_close", 0), 0u);  // the hint still shows
}

TEST_F(Toolbar, TogglesShowTheirState) {
    source.st.editPin = true;
    source.st.selGrid = false;
    expandIn(1);
    EXPECT_STREQ(bar->itemColor(bar->indexOfText("PIN")), "editor_sesPanelOptOn");
    EXPECT_STREQ(bar->itemColor(bar->indexOfText("GRID")), "editor_sesPanelOptOff");
    // The option changed elsewhere: its kind-75 notification re-lays the expanded panel out.
    source.st.selGrid = true;
    // The panel is not collapsed and expanded again here, so the new colour can only come from the
    // notification.
    post(nkInfoUpdate);
    EXPECT_STREQ(bar->itemColor(bar->indexOfText("GRID")), "editor_sesPanelOptOn");
}

TEST_F(Toolbar, MenusOpenAfterThePanelCollapsed) {
    expandIn(1);
    // The fixture leaves the layer name empty, so the caption ends in a pair of empty quotes.
    TGuiMouseEvent onLayer = at(mouseLeftDown, bar->indexOfText("Grouping layer: \"\""));
    bar->mouseEvent(onLayer);
    EXPECT_TRUE(onLayer.handled);
    EXPECT_FALSE(bar->expanded());
    ASSERT_EQ(source.menus.size(), 1u);
    // False means the panel had already collapsed when the menu was requested. Checking expanded()
    // afterwards could not show that order.
    EXPECT_EQ(source.menus[0], std::make_pair(std::string("grpLayers"), false));
    EXPECT_EQ(onLayer.hint.toUtf8(), "Grouping layer");
    // Menus open at the pointer in canvas coordinates.
    EXPECT_EQ(source.menuX, onLayer.x);
    EXPECT_EQ(source.menuY, onLayer.y);

    // A context click anywhere on the expanded panel opens the interaction menu.
    expandIn(1);
    TGuiMouseEvent context = at(mouseRightDown, bar->indexOfText("PIN"));
    bar->mouseEvent(context);
    EXPECT_TRUE(context.handled);
    EXPECT_EQ(source.menus.back().first, "modelInteraction");
    EXPECT_EQ(source.menuX, context.x);
    EXPECT_EQ(source.menuY, context.y);
}

TEST_F(Toolbar, ExpandsOnAMoveUnlessLoadingAndCollapsesOnLeaving) {
    // Copied while collapsed, because expanding replaces the layout. All three events below aim at
    // the same spot on the name.
    const TRect r = bar->itemRect(0);
    source.st.loading = true;
    TGuiMouseEvent early = mouse(mouseMove, r.x + 1, r.y + 1);
    bar->mouseEvent(early);
    EXPECT_FALSE(bar->expanded());

    source.st.loading = false;
    TGuiMouseEvent click = mouse(mouseLeftDown, r.x + 1, r.y + 1);
    bar->mouseEvent(click);
    EXPECT_FALSE(bar->expanded());  // only a move counts
    TGuiMouseEvent move = mouse(mouseMove, r.x + 1, r.y + 1);
    bar->mouseEvent(move);
    EXPECT_TRUE(move.handled);
    EXPECT_TRUE(bar->expanded());
    // 24 is the collapsed height, one 14-pixel line plus 5 above and below.
    EXPECT_GT(bar->localRect().h, 24);

    // Taken before leaving, since the toolbar's rectangle shrinks on collapse and the old area is
    // the one that must be repainted.
    const TRect wide = bar->screenRect();
    host.redraws.clear();
    bar->mouseLeave();
    EXPECT_FALSE(bar->expanded());
    EXPECT_EQ(bar->hotItem(), -1);
    // The area the expanded panel covered is drawn again.
    EXPECT_NE(std::find(host.redraws.begin(), host.redraws.end(), wide), host.redraws.end());
}

TEST_F(Toolbar, SomeNotificationsReLayOutOnlyTheExpandedPanel) {
    for (int kind : {nkNestTarget, nkIntMode, nkInfoUpdate, nkCurrentAnimation}) {
        bar->setExpanded(false);
        source.reads = 0;
        host.redraws.clear();
        post(kind);
        EXPECT_EQ(source.reads, 0) << kind;
        EXPECT_TRUE(host.redraws.empty()) << kind;
        bar->setExpanded(true);
        // Expanding reads the state too, so the count is cleared again to leave only the read
        // caused by the notification.
        source.reads = 0;
        post(kind);
        EXPECT_EQ(source.reads, 1) << kind;
    }
    // A new name is read collapsed, too.
    bar->setExpanded(false);
    source.st.name = TString("other.ldr");
    post(nkFileRenamed);
    EXPECT_EQ(bar->itemText(0).toUtf8(), "other.ldr");
}

TEST_F(Toolbar, TabOutlineOpensTheCurrentTab) {
    expandIn(1);
    // Loop: the box's top-left corner, the current tab's four corners, then round the box.
    ASSERT_EQ(bar->loopCount(), 8);
    // Each point takes three floats, so point i has its x at 3 * i and its y at 3 * i + 1. Points
    // 1 to 4 are the current tab's corners, and smaller y is higher up.
    const std::vector<float>& v = bar->outline();
    const TRect normal = bar->itemRect(2);
    // The current tab's cell spans its caption 6 pixels either side.
    EXPECT_EQ(int(v[3 * 1]), normal.x - 6);
    EXPECT_EQ(int(v[3 * 3]), normal.x + normal.w + 6);
    EXPECT_LT(v[3 * 2 + 1], v[3 * 1 + 1]);  // up to the tab row's top line
    // Top line: left of and right of the current tab; a divider for each other cell.
    EXPECT_EQ(bar->lineCount(), 2 * (2 + 4));

    source.st.intMode = 4;  // no current tab
    bar->setExpanded(false);
    bar->setExpanded(true);
    EXPECT_EQ(bar->loopCount(), 4);
    // With no current tab the top line is one piece and all five cells have a divider, which again
    // gives 12. Only the loop count, 4 instead of 8, tells the two layouts apart.
    EXPECT_EQ(bar->lineCount(), 2 * (1 + 4 + 1));
}

TEST_F(Toolbar, DrawsItsBoxTextsAndOutline) {
    expandIn(1);
    // Makes PIN the hot item first, so the drawing below also covers a highlighted item.
    TGuiMouseEvent onPin = at(mouseMove, bar->indexOfText("PIN"));
    bar->mouseEvent(onPin);
    TDrawList list;
    bar->draw(list);
    EXPECT_FALSE(list.vertices().empty());
    // Without hover highlighting nothing lights up.
    host.hover = false;
    // Leaving clears the hot item, so the -1 at the end says that the second move lit nothing.
    bar->mouseLeave();
    expandIn(1);
    TGuiMouseEvent again = at(mouseMove, bar->indexOfText("PIN"));
    bar->mouseEvent(again);
    EXPECT_EQ(bar->hotItem(), -1);
}
