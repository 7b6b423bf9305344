// The menu bar headless: strip extents and scrolling, the two strips' areas and the splitter,
// hits, clicks and hints of buttons and titles, with fixed text metrics and a fake content.
#include "gui/TMenuBarWin.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/FakeAction.h"
#include "gui/PanelFakes.h"
#include "render/TDrawList.h"
#include "render/TGuiMouseEvent.h"
#include "render/THotKeyCode.h"

using acttest::FakeAction;

namespace {

class FixedItem : public TGuiStripItem {
public:
    FixedItem(int w, int gap) : w_(w), gap_(gap) {}
    int spacing() const override { return gap_; }
    // Advances the extent by the bare width. Borders and spacing are left to the strip, which lets
    // the tests check the strip's own arithmetic.
    void layout(int& extent) override {
        x = extent;
        y = 4;
        width = w_;
        height = 24;
        extent += w_;
    }
    // Draws a single rectangle, two triangles with six indices, so the index count of a draw list
    // tells how many items were drawn.
    void draw(TDrawList& list, int shift) override { list.addRect(TRect(shift + x, y, width, height), TDrawColor()); }

private:
    int w_, gap_;
};

// Any non-null pointer stands for a submenu entry: the bar only passes it on.
TGuiMenuBase* fakeMenu(int group) { return reinterpret_cast<TGuiMenuBase*>(static_cast<intptr_t>(0x1000 + group * 16)); }

// Stands in for the manager: it supplies the lists from plain vectors and records what the bar
// asks for, so the window can be tested alone.
class FakeSource : public TMenuBarSource {
public:
    std::vector<TMenuBarSlot> buttons;
    std::vector<int> menus;
    bool hotTracking = true;
    struct Opened {
        TGuiMenuBase* menu;
        int x, y;
    };
    // Each request to open a menu with its coordinates, in the order of the clicks.
    std::vector<Opened> opened;
    FakeAction* openAction = nullptr;
    int keys = 0;

    int buttonCount() const override { return int(buttons.size()); }
    TMenuBarSlot buttonSlot(int i) override { return buttons[size_t(i)]; }
    int menuCount() const override { return int(menus.size()); }
    int menuGroupAt(int i) const override { return menus[size_t(i)]; }
    // Group 2 plays a group that the main menu does not contain; the bar must cope with the null
    // entry.
    TGuiMenuBase* barMenuEntry(int group) override { return group == 2 ? nullptr : fakeMenu(group); }
    bool openMenuAtPoint(TGuiMenuBase* menu, int x, int y) override {
        opened.push_back({menu, x, y});
        return true;
    }
    // Group 12 alone has an action that opens it, so its hint gains a hot key while the other
    // titles show the plain text.
    const TAction* groupOpenAction(int group) const override { return group == 12 ? openAction : nullptr; }
    bool menuHotTracking() const override { return hotTracking; }
    TMenuBarPictures* pictures() override { return nullptr; }
    TFontTexture* titleFont() override { return nullptr; }
    void barKey(TGuiInputEvent&) override { ++keys; }
};

// Fills both coordinate systems of the event. topY counts down from the top, y counts up in a
// window 1000 pixels high, so a top distance of 10 becomes y 990. That lies inside the bar, which
// spans 966 to 1000.
TGuiMouseEvent mouseAt(int kind, int x, int y, bool leftHeld = false) {
    TGuiMouseEvent e;
    e.kind = kind;
    e.topX = x;
    e.topY = y;
    e.x = x;
    e.y = 1000 - y;
    e.leftHeld = leftHeld;
    return e;
}

struct Bar {
    FakeSource source;
    paneltest::FixedMetrics metrics;  // 7 pixels per character, 14-pixel lines
    // Declared after the source and the metrics it refers to, so it is destroyed before them.
    std::unique_ptr<TMenuBarWin> win;
    std::vector<std::unique_ptr<FakeAction>> actions;

    // The returned reference stays valid when more actions are added, because a growing vector
    // moves the owning pointers and not the actions.
    FakeAction& action(const std::string& name) {
        actions.push_back(std::make_unique<FakeAction>(name, 100 + int(actions.size())));
        return *actions.back();
    }
    // Builds the bar and its items in one go, so the source must be filled beforehand. A later
    // change of the source needs contentChanged.
    void make(int width = 800) {
        win = std::make_unique<TMenuBarWin>(source);
        win->setTitleMetrics(&metrics);
        win->setBounds(TRect(0, 966, width, TMenuBarWin::barHeight), true);
        win->ensureLayout();
    }
};

}  // namespace

TEST(GuiItemStrip, ExtentIsTheItemsWithBordersAndSummedSpacings) {
    // Each end has a border of 5, and between neighbours the spacings of both are added. One item
    // of 50 gives 5 + 50 + 5 = 60, its own spacing not counting at the ends; two give 5 + 50 + 3 +
    // 3 + 50 + 5 = 116.
    struct Case {
        std::vector<std::pair<int, int>> items;  // width, spacing
        int extent;
    } cases[] = {
        {{}, 10},
        {{{50, 3}}, 60},
        {{{50, 3}, {50, 3}}, 116},
        {{{24, 3}, {0, 6}, {24, 3}}, 5 + 24 + 3 + 6 + 0 + 6 + 3 + 24 + 5},
    };
    for (const Case& c : cases) {
        TGuiItemStrip strip(stripButtons);
        for (auto [w, gap] : c.items)
            strip.addItem(std::make_unique<FixedItem>(w, gap));
        EXPECT_EQ(strip.extent(), c.extent) << c.items.size() << " items";
    }
}

TEST(GuiItemStrip, SeparatorGapsBetweenTwoButtons) {
    TGuiItemStrip strip(stripButtons);
    strip.addItem(std::make_unique<FixedItem>(24, 3));
    strip.addItem(std::make_unique<TBarSeparatorItem>());
    strip.addItem(std::make_unique<FixedItem>(24, 3));
    // Measuring also places the items; their x, y and height are not set before it.
    strip.measureExtent();
    // The gap is the button's spacing of 3 plus the separator's 5. The same 8 pixels follow on the
    // other side, and the separator adds no width of its own.
    EXPECT_EQ(strip.item(1)->x - (strip.item(0)->x + 24), 3 + 5);
    EXPECT_EQ(strip.item(2)->x - strip.item(1)->x, 5 + 3);
    // From 8 to 24, so it is centred on the same line as the buttons, which reach from 4 to 28.
    EXPECT_EQ(strip.item(1)->y, 8);
    EXPECT_EQ(strip.item(1)->height, 16);
    EXPECT_TRUE(strip.item(1)->isInert());
}

TEST(GuiItemStrip, ScrollsWithinItsRangeAndFindsItemsThroughTheOffset) {
    TGuiItemStrip strip(stripButtons);
    for (int i = 0; i < 10; ++i)
        strip.addItem(std::make_unique<FixedItem>(24, 3));
    // 5 + 10 * 24 + 9 * 6 + 5 = 304 wide, 100 visible from x 200.
    strip.setArea(200, 300, 34);
    // 304 pixels of items less the 100 visible ones.
    EXPECT_EQ(strip.maxScroll(), 204);
    EXPECT_EQ(strip.itemAt(210, 10), 0);
    // The area includes its left edge and excludes its right one: 199 lies before it and 300 is
    // already outside.
    EXPECT_EQ(strip.itemAt(199, 10), -1);
    EXPECT_EQ(strip.itemAt(300, 10), -1);
    // The codes used here are 2 for a step back, 3 for a step of 30 forward and 7 for the end. The
    // result tells whether the offset changed, which decides if a key press counts as used.
    EXPECT_FALSE(strip.scroll(2));  // already at the start
    EXPECT_TRUE(strip.scroll(3));
    EXPECT_EQ(strip.scrollOffset(), 30);
    EXPECT_EQ(strip.itemAt(210, 10), 1);  // 35 + 5 lies in the second item (35 .. 58)
    EXPECT_TRUE(strip.scroll(7));
    EXPECT_EQ(strip.scrollOffset(), 204);
    EXPECT_FALSE(strip.scroll(3));
    EXPECT_FALSE(strip.scroll(4));  // not a strip command
    // A wider area lowers the offset to the new maximum; items that fit do not scroll.
    strip.setArea(0, 400, 34);
    // The 304 pixels fit into 400, so the maximum is 0 and the old offset of 204 is pulled back to
    // it.
    EXPECT_EQ(strip.scrollOffset(), 0);
    EXPECT_FALSE(strip.scroll(3));
    EXPECT_FALSE(strip.scroll(7));
}

TEST(GuiItemStrip, DrawsOnlyTheItemsInsideItsAreaClippedToIt) {
    TGuiItemStrip strip(stripButtons);
    for (int i = 0; i < 10; ++i)
        strip.addItem(std::make_unique<FixedItem>(24, 3));
    TDrawList before;
    strip.draw(before, 0);
    EXPECT_TRUE(before.commands().empty()) << "no area yet: nothing, not even the outline";
    // Items at 5, 35, 65, 95, ...: scrolled by 30, the first starts left of the area and the
    // fourth (95 - 30 = 65) is the last that starts inside its 70 pixels.
    strip.setArea(200, 270, 34);
    // After the step the first item covers -25 to -1 and is wholly outside, while the fifth would
    // start at 95, beyond the 70 visible pixels.
    ASSERT_TRUE(strip.scroll(3));
    TDrawList list;
    strip.draw(list, -1);
    ASSERT_FALSE(list.commands().empty());
    // Each command carries the strip's area as its clip rectangle, which cuts off the fourth item
    // where it sticks out on the right.
    for (const TDrawCommand& c : list.commands())
        EXPECT_EQ(c.rect, TRect(200, 0, 70, 34));
    EXPECT_EQ(list.indexCount(), 3 * 6) << "items 1 to 3 as two triangles each";
}

TEST(MenuBarWin, StripsShareTheWidthAtTheSplitter) {
    Bar bar;
    bar.source.menus = {1, 9};  // "File", "Session"
    // A slot with an action and an empty name is a button; the empty braces in the middle make a
    // separator.
    bar.source.buttons = {{&bar.action("a"), {}}, {}, {&bar.action("b"), {}}};
    bar.make();
    TGuiItemStrip& menus = bar.win->menuStrip();
    // "File" 28 + "Session" 49 with the title spacing of 6.
    EXPECT_EQ(menus.extent(), 5 + 28 + 6 + 6 + 49 + 5);
    // With a menu extent of 99 the splitter stands at 104. The menus then show 99 pixels, and the
    // buttons start at 110 and keep 690 of the 800.
    EXPECT_EQ(bar.win->dividerX(), menus.extent() + 5);
    EXPECT_EQ(menus.originX(), 0);
    EXPECT_EQ(menus.visibleWidth(), bar.win->dividerX() - 5);
    EXPECT_EQ(bar.win->buttonStrip().originX(), bar.win->dividerX() + 6);
    EXPECT_EQ(bar.win->buttonStrip().visibleWidth(), 800 - bar.win->dividerX() - 6);
    // Titles sit with their bottom 28 pixels below the top.
    EXPECT_EQ(menus.item(0)->y, 28 - 14);
    // The splitter is grabbed up to 9 pixels to either side, from 95 to 113. It wins over the
    // strips there: 113 already belongs to the button area that starts at 110.
    EXPECT_EQ(bar.win->hitCode(bar.win->dividerX() + 9, 10), barHitSplitter);
    EXPECT_EQ(bar.win->hitCode(bar.win->dividerX() - 9, 10), barHitSplitter);
    EXPECT_NE(bar.win->hitCode(bar.win->dividerX() + 10, 10), barHitSplitter);
    EXPECT_EQ(bar.win->hitCode(8, 20), barHitMenuBase);
    // Six pixels into the button strip, just past its border of 5, so the first button is hit.
    EXPECT_EQ(bar.win->hitCode(bar.win->dividerX() + 6 + 6, 10), barHitButtonBase);
    // The separator never becomes hot.
    const int sepX = bar.win->buttonStrip().originX() + bar.win->buttonStrip().item(1)->x;
    EXPECT_EQ(bar.win->hitCode(sepX, 12), barHitNothing);
}

TEST(MenuBarWin, OnlyButtonsCoverTheWholeWidthWithoutASplitter) {
    Bar bar;
    bar.source.buttons = {{&bar.action("a"), {}}, {&bar.action("b"), {}}};
    // The menu list is not empty, but no title comes of it, and that must count as having no
    // menus.
    bar.source.menus = {2};  // a group without an entry in the main menu shows no title
    bar.make(300);
    EXPECT_TRUE(bar.win->menuStrip().isEmpty());
    EXPECT_EQ(bar.win->buttonStrip().originX(), 0);
    EXPECT_EQ(bar.win->buttonStrip().visibleWidth(), 300);
    // The grab zone of a splitter would be 19 pixels wide, so steps of 3 cannot jump over it.
    for (int x = 0; x < 300; x += 3)
        EXPECT_NE(bar.win->hitCode(x, 10), barHitSplitter) << x;
    TDrawList list;
    bar.win->drawNow(list);
    // No splitter line: only the two bevel lines and the button boxes are lines.
    int lines = 0;
    // Two indices make one line, hence the division.
    for (const TDrawCommand& c : list.commands())
        lines += c.op == TDrawOp::lines ? c.indexCount / 2 : 0;
    EXPECT_EQ(lines, 2);
}

TEST(MenuBarWin, SplitterDragStopsAtTheMenuExtentAndDoubleClickResets) {
    Bar bar;
    bar.source.menus = {1, 9, 13, 14, 40, 34};
    for (int i = 0; i < 30; ++i)
        bar.source.buttons.push_back({&bar.action("b" + std::to_string(i)), {}});
    bar.make(400);
    const int extent = bar.win->menuStrip().extent();
    const int automatic = bar.win->dividerX();
    // Left alone, the divider follows the menu extent, limited by the width of the bar.
    ASSERT_EQ(automatic, std::min(extent, 400) + 5);

    TGuiMouseEvent press = mouseAt(mouseLeftDown, automatic, 10);
    bar.win->mouseEvent(press);
    EXPECT_TRUE(press.handled);
    EXPECT_EQ(bar.win->dragMode(), 1);
    // While the button is held the divider follows the pointer's x directly.
    TGuiMouseEvent left = mouseAt(mouseMove, 100, 10, true);
    bar.win->mouseEvent(left);
    EXPECT_EQ(bar.win->dividerX(), 100);
    TGuiMouseEvent right = mouseAt(mouseMove, 390, 10, true);
    bar.win->mouseEvent(right);
    // Dragged to 390, it stops where the last title ends, since more room for the menus would stay
    // empty.
    EXPECT_EQ(bar.win->dividerX(), extent + 5);
    TGuiMouseEvent beyond = mouseAt(mouseMove, -50, 10, true);
    bar.win->mouseEvent(beyond);
    // The lower limit is 5, which leaves the menu strip no visible width.
    EXPECT_EQ(bar.win->dividerX(), 5);
    // A move without the held button ends the drag, so a release outside the bar cannot leave it
    // stuck in drag mode.
    TGuiMouseEvent release = mouseAt(mouseMove, 60, 10, false);
    bar.win->mouseEvent(release);
    EXPECT_EQ(bar.win->dragMode(), 0);
    // Leaves the menus 95 visible pixels, so that they have something to scroll.
    bar.win->setDivider(100);

    // Scroll the menus, then double click the splitter.
    TGuiMouseEvent drag = mouseAt(mouseLeftDown, 2, 3);  // above the titles: the strip itself
    bar.win->mouseEvent(drag);
    ASSERT_EQ(bar.win->dragMode(), 2);
    TGuiMouseEvent pull = mouseAt(mouseMove, -40, 3, true);
    bar.win->mouseEvent(pull);
    // Pulling from x 2 to -40 shifts the strip by 42 pixels, or as far as its range allows.
    EXPECT_EQ(bar.win->menuStrip().scrollOffset(), std::min(42, bar.win->menuStrip().maxScroll()));
    TGuiMouseEvent done = mouseAt(mouseMove, -40, 3, false);
    bar.win->mouseEvent(done);
    TGuiMouseEvent dclick = mouseAt(mouseLeftDClick, bar.win->dividerX(), 10);
    bar.win->mouseEvent(dclick);
    // The double click gives up the manual position; the automatic one is computed again in the
    // layout.
    bar.win->ensureLayout();
    EXPECT_EQ(bar.win->dividerX(), automatic);
    EXPECT_EQ(bar.win->menuStrip().scrollOffset(), 0);
}

TEST(MenuBarWin, ButtonsRunEnabledActionsAndSwallowPressesOnDisabledOnes) {
    Bar bar;
    FakeAction& on = bar.action("file_open");
    on.setHotKey(textToHotKey(TString("CTRL+O")));
    FakeAction& off = bar.action("file_save");
    off.enabled = false;
    bar.source.buttons = {{&on, {}}, {&off, {}}, {nullptr, TString("scripts_run")}};
    bar.make(200);
    const TGuiItemStrip& strip = bar.win->buttonStrip();
    // Presses 3 pixels inside the given button and returns the event, so hint, cursor and the
    // handled flag can be checked afterwards. No scroll offset is subtracted, as the three buttons
    // fit the bar.
    auto press = [&](int index) {
        TGuiMouseEvent e = mouseAt(mouseLeftDown, strip.originX() + strip.item(index)->x + 3, 10);
        bar.win->mouseEvent(e);
        return e;
    };
    TGuiMouseEvent first = press(0);
    EXPECT_TRUE(first.handled);
    // Exactly one run, with step 1. A press that ran the action twice would leave two entries.
    EXPECT_EQ(on.steps, std::vector<int>{1});
    EXPECT_EQ(first.hint.toUtf8(), "Hint. [ctrl+o]");
    EXPECT_EQ(first.cursor, stripCursorHand);
    TGuiMouseEvent second = press(1);
    // Handled although nothing runs, so the press does not travel on to whatever else would take
    // it.
    EXPECT_TRUE(second.handled);
    EXPECT_TRUE(off.steps.empty());
    // A button whose command does not exist is shown, disabled, and says so.
    TGuiMouseEvent third = press(2);
    EXPECT_TRUE(third.handled);
    EXPECT_EQ(third.hint.toUtf8(), "The command \"scripts_run\" is not available.");
    EXPECT_FALSE(strip.item(2)->isEnabled());
}

TEST(MenuBarWin, TitleOpensItsMenuBelowTheBarAndHintsItsGroup) {
    Bar bar;
    FakeAction open("viewExport", 33012);
    open.setHotKey(textToHotKey(TString("ALT+E")));
    bar.source.openAction = &open;
    bar.source.menus = {1, 12, 34};  // "File", "Export", short caption "Prefs"
    bar.make(100);
    TGuiItemStrip& menus = bar.win->menuStrip();
    EXPECT_EQ(static_cast<TMenuBarTitle*>(menus.item(2))->captionText().toUtf8(), "Prefs");
    // Scrolled and then moved, so that the click must take both the strip's offset and the
    // window's position into account.
    menus.scrollTo(20);
    bar.win->setBounds(TRect(50, 966, 100, TMenuBarWin::barHeight), true);
    // The second title lies at 5 + 28 + 12 = 45 in the strip and appears at 25 after scrolling by
    // 20. With the bar at x 50 its menu has to open at 75.
    const int titleX = menus.originX() + menus.item(1)->x - 20;
    TGuiMouseEvent e = mouseAt(mouseLeftDown, titleX + 2, 20);
    bar.win->mouseEvent(e);
    ASSERT_EQ(bar.source.opened.size(), 1u);
    EXPECT_EQ(bar.source.opened[0].menu, fakeMenu(12));
    EXPECT_EQ(bar.source.opened[0].x, 50 + titleX);
    // The lower edge of the bar, as y counts upwards in window coordinates, so the menu hangs
    // directly below it.
    EXPECT_EQ(bar.source.opened[0].y, 966);
    EXPECT_EQ(e.hint.toUtf8(), "Export the current view into a 3rd party format. [alt+e]");
    TString hint;
    // This group has no opening action, so its hint ends without a key in brackets.
    menus.item(0)->getHint(hint);
    EXPECT_EQ(hint.toUtf8(), "Open, save, new etc.");
}

TEST(MenuBarWin, WheelScrollsTheStripUnderThePointer) {
    Bar bar;
    for (int i = 0; i < 20; ++i)
        bar.source.buttons.push_back({&bar.action("b" + std::to_string(i)), {}});
    bar.make(100);
    TGuiMouseEvent down = mouseAt(mouseWheel, 50, 10);
    // A negative wheel value moves forward by one step of 30, the same distance as an arrow key.
    down.wheel = -1;
    bar.win->mouseEvent(down);
    EXPECT_TRUE(down.handled);
    EXPECT_EQ(bar.win->buttonStrip().scrollOffset(), 30);
    TGuiMouseEvent up = mouseAt(mouseWheel, 50, 10);
    up.wheel = 1;
    bar.win->mouseEvent(up);
    // The first turn back already reaches 0; the second one must stay there and not go negative.
    bar.win->mouseEvent(up);
    EXPECT_EQ(bar.win->buttonStrip().scrollOffset(), 0);
}

TEST(MenuBarWin, ContentChangeRebuildsAndReturnsToTheStart) {
    Bar bar;
    bar.source.menus = {1, 9, 13, 14, 40, 34};
    bar.source.buttons = {{&bar.action("a"), {}}};
    bar.make(150);
    // A manual divider and a scrolled strip are set up so that both have something to lose in the
    // rebuild.
    bar.win->setDivider(40);
    bar.win->menuStrip().scrollTo(30);
    bar.source.menus = {1};
    // The source changes first and the bar is told afterwards. Until ensureLayout runs, the strips
    // still hold the old titles.
    bar.win->contentChanged();
    EXPECT_TRUE(bar.win->rebuildPending());
    bar.win->ensureLayout();
    EXPECT_EQ(bar.win->menuStrip().count(), 1);
    EXPECT_EQ(bar.win->menuStrip().scrollOffset(), 0);
    // "File" alone measures 5 + 28 + 5 = 38, so the divider returns to 43 instead of the manual
    // 40.
    EXPECT_EQ(bar.win->dividerX(), bar.win->menuStrip().extent() + 5);
}
