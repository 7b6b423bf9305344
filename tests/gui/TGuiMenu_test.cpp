// Menu groups and their open actions, menu entries, menu windows and the window members of the
// menu-bar manager.
#include <gtest/gtest.h>

#include <string>

#include "app/TActionRegistry.h"
#include "gui/MenuFakes.h"
#include "gui/TGuiContextMenu.h"
#include "gui/TGuiDrawHelpers.h"
#include "gui/TGuiFontSet.h"
#include "gui/TMenuGroups.h"
#include "render/THotKeyCode.h"
#include "render/TGuiInputEvent.h"

using namespace menutest;

namespace {

// Builds a TString from a literal without any change of case, so that expectations compare TString
// with TString.
TString caps(const char* text) { return TString(text); }

// n entries "Entry 00" .. (8 code units, 56 pixels).
std::function<void(TestMenu&)> entries(int n, std::vector<FakeMenuAction*>* made = nullptr,
                                       std::function<FakeMenuAction*(const std::string&)> make = nullptr) {
    // The lambda copies n, made and make, so it can run long after this call, when the menu first
    // builds its children. What made points to must still exist then. The default make is an empty
    // std::function, which throws when called, so a caller with n above 0 has to pass one. Single
    // digits get a leading zero, which keeps captions equally wide: 8 units of 7 pixels are 56.
    return [=](TestMenu& m) {
        for (int i = 0; i < n; ++i) {
            std::string caption = "Entry " + std::string(i < 10 ? "0" : "") + std::to_string(i);
            FakeMenuAction* a = make(caption);
            if (made)
                made->push_back(a);
            m.addChild(new TGuiMenuItem(&m, a));
        }
    };
}

// Canvas y grows upwards and bounds().y is the lower edge, so the upper edge is y + h. Menus are
// placed by their top-left corner, which is why the tests compare this value rather than y.
int top(const TGuiWidget& w) { return w.bounds().y + w.bounds().h; }

}  // namespace

// ---- the group table and the open actions

TEST_F(MenuFixture, GroupTableAndOpenActions) {
    // One expected group. An empty hotKey stands for noHotKey, and the hint is not listed because
    // the loop reads it from menuGroupInfo.
    struct Row {
        int group;
        const char* key;
        const char* caption;
        const char* shortCaption;
        const char* category;
        const char* hotKey;
    };
    // A sample of the 41 groups. It includes rows whose short caption differs from the caption,
    // such as 5, 31 and 34, and the ones with a default hot key.
    const Row rows[] = {
        {1, "file", "File", "File", "Files", ""},
        {3, "fileExample", "Example", "Example", "Files", ""},
        {5, "modelSettings", "Session settings", "Ses pref", "Session", ""},
        {12, "viewExport", "Export", "Export", "Views", "ALT+E"},
        {14, "editSelect", "Select", "Select", "Editing", "ALT+S"},
        {23, "editViews", "Editing views", "Editing views", "Editing", "ALT+V"},
        {25, "colorBin", "Color bin", "Color bin", "Color bin", ""},
        {27, "LDraw", "LDraw", "LDraw", "Config", ""},
        {31, "partEditPrefs", "Part editing", "Partedit prefs", "Config", ""},
        {34, "prefs", "Preferences", "Prefs", "Config", ""},
        {38, "animation", "Select animation", "Select animation", "Animation", ""},
        {39, "srcWin", "Source", "Source", "Source", ""},
        {40, "scripts", "Scripts", "Scripts", "Scripting", ""},
        {41, "guiTemplate", "GUI Template", "GUI Template", "Config", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.key);
        TAction* a = manager->openAction(r.group);
        ASSERT_NE(a, nullptr);
        TString text;
        // Ids are the group number plus a fixed base, so group 12 has the action id 33012.
        EXPECT_EQ(a->getId(), 33000 + r.group);
        a->getName(text);
        EXPECT_EQ(text, caps(r.key));
        a->getCaption(text);
        EXPECT_EQ(text, caps(r.caption));
        a->getCategory(text);
        EXPECT_EQ(text, caps(r.category));
        a->getHint(text, true);
        EXPECT_EQ(text, caps(menuGroupInfo(r.group).hint));
        EXPECT_EQ(menuGroupShortCaption(r.group), caps(r.shortCaption));
        const int hotKey = *r.hotKey ? textToHotKey(TString(r.hotKey)) : noHotKey;
        EXPECT_EQ(a->getDefaultHotKey(), hotKey);
        // The current key is checked as well as the default one: as long as nobody has reassigned
        // it, hotKey() gives the default.
        EXPECT_EQ(a->hotKey(), hotKey);
        EXPECT_FALSE(a->hasStateText());
        EXPECT_TRUE(a->isEnabled());
        // Keys are looked up ignoring case.
        TString upper(r.key);
        upper.setCase(1);
        EXPECT_EQ(menuGroupOfKey(upper), r.group);
    }
    // Zero is the answer for a key that belongs to no group. It can't be mistaken for a real one,
    // since group numbers start at 1.
    EXPECT_EQ(menuGroupOfKey(caps("none")), 0);
    EXPECT_EQ(menuGroupOfKey(caps("fileRecentX")), 0);
    // 0 and 42 lie just outside the two ends of the valid range 1 to 41 and give null instead of
    // an action.
    EXPECT_EQ(manager->openAction(0), nullptr);
    EXPECT_EQ(manager->openAction(42), nullptr);
    // menuGroupInfo answers an invalid number with the entry keyed "none", so callers can read its
    // fields without a range check.
    EXPECT_EQ(TString(menuGroupInfo(-3).key), caps("none"));

    // The context holds groups 1 to 41 in order, is registered as "menuOpen" and in the chain.
    THotKeyGroup& context = manager->menuOpenContext();
    ASSERT_EQ(context.count(), 41);
    // Position and group differ by one: at(0) is group 1 with id 33001, at(40) is group 41 with id
    // 33041.
    for (int i = 0; i < 41; ++i)
        EXPECT_EQ(context.at(i)->getId(), 33001 + i);
    EXPECT_EQ(context.getKind(), hkcMenuOpen);
    EXPECT_EQ(env.actionRegistry().findAction(caps("editSelect")), manager->openAction(14));
    EXPECT_EQ(env.actionRegistry().globalChainGroup(gksMenuOpen), &context);
}

// Builds a tree holding the same group twice, looks it up directly and then through its hot key,
// and ends with a key whose group has no entry in the tree.
TEST_F(MenuFixture, OpenActionFindsFirstEntryDepthFirstAndOpensBesideMouse) {
    // file > (recent, export A), view > export B: the export under "file" comes first.
    TGuiMenuBase* exportA = nullptr;
    TestMenu* view = nullptr;
    // exportA and view are set inside the fill lambdas, so they stay null until the search has
    // built the root and the File menu.
    auto root = std::make_unique<TestMenu>(nullptr, mgNone, [&](TestMenu& m) {
        m.addChild(new TestMenu(&m, mgFile, [&](TestMenu& f) {
            f.addChild(new TGuiMenuSeparator(&f, caps("Files"), false));
            f.addChild(new TestMenu(&f, mgFileRecent));
            exportA = new TestMenu(&f, mgViewExport);
            f.addChild(exportA);
        }));
        view = new TestMenu(&m, mgView, [](TestMenu& v) { v.addChild(new TestMenu(&v, mgViewExport)); });
        m.addChild(view);
    });
    manager->setMainMenu(std::move(root));
    // EXPECT_EQ takes its arguments by reference and compares after the call, so exportA is read
    // with the value that the search itself caused to be set.
    EXPECT_EQ(manager->findMenuEntry(mgViewExport), exportA);
    EXPECT_EQ(view->fills, 0);  // found before the later branch was built
    // A group without an entry and the number 0 both give null.
    EXPECT_EQ(manager->findMenuEntry(mgEditSelect), nullptr);
    EXPECT_EQ(manager->findMenuEntry(0), nullptr);

    // The pointer at (300, 500): a window under it records the position.
    auto* backdrop = new TGuiPlaceholder(caps("editArea"));
    backdrop->setBounds(TRect(0, 0, 1280, 1024), true);
    // The window covers the whole canvas, so the move event below is certain to land on it.
    env.addWindow(backdrop);
    TGuiMouseEvent move;
    move.kind = mouseMove;
    move.x = 300;
    move.y = 500;
    env.processInput(move);

    // A key event has no position of its own. The menu therefore opens beside the last recorded
    // pointer position: 300 + 10 to the right and 500 - 10 for the top edge.
    TGuiInputEvent key;
    key.kind = TGuiInputEvent::keyInput;
    key.keyChar = 'e';
    key.keyCharUpper = 'E';
    key.alt = true;
    // Checks the hand-made event first. If it did not translate to ALT+E, a failed dispatch below
    // would say nothing about the menus.
    ASSERT_EQ(key.getHotKey(), textToHotKey(caps("ALT+E")));
    EXPECT_TRUE(env.actionRegistry().dispatchGlobalKey(key));
    ASSERT_EQ(manager->menuWindows().size(), 1u);
    TGuiMenuWindow* w = manager->menuWindows()[0];
    EXPECT_EQ(w->menu(), exportA);
    EXPECT_EQ(w->bounds().x, 310);
    EXPECT_EQ(top(*w), 490);
    EXPECT_TRUE(env.windows().contains(w));
    EXPECT_EQ(w->getLayer(), layerMenu);

    // No "Select" entry in the tree: the key falls through.
    TGuiInputEvent select = key;
    // The copy is taken after the first dispatch and may carry its handled flag. Without the
    // reset, the check that this key stays unhandled would prove nothing.
    select.handled = false;
    select.keyChar = 's';
    select.keyCharUpper = 'S';
    EXPECT_FALSE(env.actionRegistry().dispatchGlobalKey(select));
    EXPECT_FALSE(select.handled);
    EXPECT_EQ(manager->menuWindows().size(), 1u);
}

// ---- entries

TEST_F(MenuFixture, EntriesMeasureCaptionAndRightColumn) {
    TestMenu menu(nullptr, mgFile);
    struct Case {
        const char* name;
        TGuiMenuBase* entry;
        int caption;
        const char* column;
    };
    // The three-argument form of action makes an entry with state text. "Light" then reads "Light
    // (Off)", which is 11 units or 77 pixels.
    FakeMenuAction* save = action("Save", textToHotKey(caps("CTRL+S")));
    FakeMenuAction* light = action("Light", noHotKey, true);
    // A submenu entry shows the hot key of its group's open action. File must have none here, or
    // its column would hold more than the bare ">".
    manager->openAction(mgFile)->setHotKey(noHotKey);
    // The checks after the loop address these rows by index, so a new row belongs at the end.
    // Labels and separators measure 0 in both columns and so can't widen a window. An id without a
    // registered action still gives a caption one unit wide.
    const Case cases[] = {
        {"plain item", new TGuiMenuItem(&menu, action("Open")), 4 * 7, ""},
        {"item with hot key", new TGuiMenuItem(&menu, save), 4 * 7, "[ctrl+s]"},
        {"state item", new TGuiMenuItem(&menu, light), 11 * 7, ""},
        {"submenu without hot key", new TestMenu(&menu, mgFile), 4 * 7, ">"},
        {"submenu with hot key", new TestMenu(&menu, mgViewExport), 6 * 7, "[alt+e] >"},
        {"label", new TGuiMenuLabel(&menu, caps("none")), 0, ""},
        {"separator", new TGuiMenuSeparator(&menu, caps("Options"), true), 0, ""},
        {"missing action", new TGuiMenuItem(&menu, 123456), 7, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // From here on the menu owns the entry and deletes it along with itself. The pointers in
        // cases stay usable because menu lives to the end of the test.
        menu.addChild(c.entry);
        int captionWidth = -1, hotKeyWidth = -1;
        c.entry->measure(captionWidth, hotKeyWidth);
        EXPECT_EQ(captionWidth, c.caption);
        EXPECT_EQ(c.entry->hotKeyText().text(), caps(c.column));
        EXPECT_EQ(hotKeyWidth, 7 * int(std::string(c.column).size()));
    }
    // Index 2 is the state item. Its caption includes the state text, and it does not close the
    // menu, so it can be stepped repeatedly.
    EXPECT_EQ(cases[2].entry->getCaption(), caps("Light (Off)"));
    EXPECT_FALSE(cases[2].entry->closesMenu());
    EXPECT_TRUE(cases[0].entry->closesMenu());
    // An entry whose action can't be found counts as disabled, whereas the label and the separator
    // are not selectable at all.
    EXPECT_FALSE(cases[7].entry->isEnabled());
    EXPECT_FALSE(cases[5].entry->isSelectable());
    EXPECT_FALSE(cases[6].entry->isSelectable());

    // Hints carry the hot key in display form.
    EXPECT_EQ(cases[1].entry->getHint(), caps("Save hint. [ctrl+s]"));
    // The File submenu has no hot key, so its hint ends without the bracketed part that the Export
    // hint carries.
    EXPECT_EQ(cases[3].entry->getHint(), caps("Open, save, new etc."));
    EXPECT_EQ(cases[4].entry->getHint(), caps("Export the current view into a 3rd party format. [alt+e]"));
}

TEST_F(MenuFixture, SmallFontSettingPicksTheSmallFaces) {
    std::vector<int> asked;
    TMenuLinks links;
    // Records each font slot that is asked for and supplies no face. Measuring and opening a
    // window must therefore cope with a null face.
    links.face = [&](int slot) -> TFontTexture* {
        asked.push_back(slot);
        return nullptr;
    };
    manager->setLinks(links);
    TestMenu menu(nullptr, mgFile);
    auto* item = new TGuiMenuItem(&menu, action("Open"));
    menu.addChild(item);
    int c = 0, k = 0;
    item->measure(c, k);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back(), gfMenuItemS1);
    manager->setUseSmallFont(true);
    // The setting takes effect on the next measure, with no need to rebuild the entry.
    item->measure(c, k);
    EXPECT_EQ(asked.back(), gfMenuItemS2);
    asked.clear();
    TGuiMenuWindow* w = manager->openMenuAt(&menu, 100, 900, true);
    EXPECT_EQ(w->titleFont(), nullptr);
    // Opening the window asks for several faces in an order that doesn't matter here, so the
    // caption slot is searched for in the whole list.
    EXPECT_NE(std::find(asked.begin(), asked.end(), int(gfMenuCapS2)), asked.end());
}

// Follows a count of destroyed labels while children are built, deleted singly, cleared from an
// index and finally dropped with the menu.
TEST(MenuEntries, ChildrenAreBuiltLazilyAndDeletedWithTheirMenu) {
    int deaths = 0;
    // Counts its own destruction through a reference, so the counter has to outlive the menu. That
    // is why deaths is declared first.
    struct Counted : TGuiMenuLabel {
        Counted(TGuiMenuBase* p, int& d) : TGuiMenuLabel(p, TString("x")), d_(d) {}
        ~Counted() override { ++d_; }
        int& d_;
    };
    auto menu = std::make_unique<TestMenu>(nullptr, mgFile, [&](TestMenu& m) {
        m.addChild(new Counted(&m, deaths));
        auto* sub = new TestMenu(&m, mgFileRecent, [&](TestMenu& s) { s.addChild(new Counted(&s, deaths)); });
        m.addChild(sub);
        // A null child keeps its slot, so childCount() is 4 and the last label has index 3.
        // Clearing must step over it.
        m.addChild(nullptr);
        m.addChild(new Counted(&m, deaths));
    });
    EXPECT_EQ(menu->fills, 0);
    // The first read runs the fill function and the second must not run it again, which the fills
    // count then confirms.
    EXPECT_EQ(menu->childCount(), 4);
    EXPECT_EQ(menu->childCount(), 4);
    EXPECT_EQ(menu->fills, 1);
    // The grandchild exists once its own menu was read.
    EXPECT_EQ(menu->child(1)->childCount(), 1);
    // Deleting index 0 moves the others down: the submenu is now 0, the null slot 1 and the last
    // label 2.
    menu->deleteChild(0);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(menu->childCount(), 3);
    menu->clearChildren(5);  // past the end: nothing
    EXPECT_EQ(menu->childCount(), 3);
    menu->clearChildren(1);  // the null slot and the last label
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(menu->childCount(), 1);
    menu.reset();  // the submenu with its label
    EXPECT_EQ(deaths, 3);
}

// A run entry runs on every activation, even where plain execution would refuse, and answers
// handled; the other buttons do nothing.
TEST(MenuEntries, ARunEntryRunsAndAnswersHandled) {
    // Reports itself as not selectable, to show that activate() doesn't ask before it calls run().
    // It has neither a parent menu nor an action, and activate() gets no window.
    struct Runner : TGuiRunMenuEntry {
        explicit Runner(int& r) : TGuiRunMenuEntry(nullptr, 0), runs(r) {}
        TString getCaption() const override { return TString("Run"); }
        bool isSelectable() const override { return false; }
        void run() override { ++runs; }
        int& runs;
    };
    int runs = 0;
    Runner entry(runs);
    EXPECT_TRUE(entry.activate(nullptr));
    EXPECT_TRUE(entry.activate(nullptr));
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(entry.activateAlt(nullptr));
    EXPECT_EQ(runs, 2);
}

// ---- window layout

TEST_F(MenuFixture, WindowLayoutFollowsEntriesRowsAndCaption) {
    auto make = [this](const std::string& caption) { return action(caption); };
    struct Case {
        const char* name;
        int entries;
        int maxRows;
        const char* caption;  // empty: the group's ("Session", 49 pixels)
        bool wideEntry;       // one more entry of 30 code units and a [ctrl+s] column
        // contentWidth is the larger of the caption plus 130 and the widest row. The window adds
        // 10. A scroll bar takes 21 from rowWidth, so 179 becomes 158. The height is rows * 18 - 4
        // + 42, because the last row has no gap of 4 below it; no rows give 38.
        int rows, width, contentWidth, rowWidth, height;
    };
    const Case cases[] = {
        // 56 + 21 (bar) is below 49 + 130: x0 = 49 + 16.
        {"26 entries, 16 rows", 26, 16, "", false, 16, 189, 179, 158, 16 * 18 - 4 + 42},
        {"fewer than the rows", 5, 20, "", false, 5, 189, 179, 179, 5 * 18 - 4 + 42},
        {"long caption", 5, 20, "A caption that is much longer than rows", false, 5, 39 * 7 + 140, 39 * 7 + 130,
         39 * 7 + 130, 5 * 18 - 4 + 42},
        // 210 + 20 + 56 = 286 is wider than the caption allows: the window is 10 wider.
        {"wide entry", 2, 20, "", true, 3, 296, 286, 286, 3 * 18 - 4 + 42},
        {"no entries", 0, 20, "", false, 0, 189, 179, 179, 38},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestMenu menu(nullptr, mgModel, [&](TestMenu& m) {
            // entries() returns a fill function, which is run at once on the same menu. The wide
            // entry is added after it and so becomes the last row.
            entries(c.entries, nullptr, make)(m);
            if (c.wideEntry)
                m.addChild(new TGuiMenuItem(&m, action(std::string(30, 'w'), textToHotKey(caps("CTRL+S")))));
        });
        // Row limit and caption are set before the window opens, because its layout is worked out
        // from them.
        menu.rows = c.maxRows;
        menu.caption = caps(c.caption);
        TGuiMenuWindow* w = manager->openMenuAt(&menu, 100, 900, true);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->visibleRows(), c.rows);
        // With a wide entry the menu has one child more than c.entries. The comparison still
        // holds: 3 rows against 2 entries means no scrolling.
        EXPECT_EQ(w->scroll().scrolls(), c.rows < c.entries);
        EXPECT_EQ(w->bounds().w, c.width);
        EXPECT_EQ(w->contentWidth(), c.contentWidth);
        EXPECT_EQ(w->rowWidth(), c.rowWidth);
        EXPECT_EQ(w->bounds().h, c.height);
        // The top-left corner stays where it was put.
        EXPECT_EQ(w->bounds().x, 100);
        EXPECT_EQ(top(*w), 900);
        // Row zones below the title, one pitch apart; the buttons at their places.
        ASSERT_EQ(w->zones().count() - w->firstItemZone(), c.rows);
        // The second row's zone is read too, so at least two rows are needed. Zone rectangles are
        // relative to the window with y growing downwards, unlike bounds().
        if (c.rows > 1) {
            EXPECT_EQ(*w->zones()[w->firstItemZone()], TRect(5, 37, c.rowWidth, 14));
            EXPECT_EQ(w->zones()[w->firstItemZone() + 1]->y, 37 + 18);
        }
        // Close and pin are placed from the right edge and move with the width: at 189 they start
        // at 160 and 132. The other two buttons keep fixed places at the left.
        EXPECT_EQ(*w->zones()[w->closeZone()], TRect(c.width - 29, 4, 24, 24));
        EXPECT_EQ(*w->zones()[w->pinZone()], TRect(c.width - 57, 4, 24, 24));
        EXPECT_EQ(*w->zones()[w->mainMenuZone()], TRect(5, 4, 24, 24));
        EXPECT_EQ(*w->zones()[w->upZone()], TRect(33, 4, 24, 24));
        if (c.rows < c.entries) {
            // The bar runs down the right edge from under the title bar.
            EXPECT_EQ(w->scroll().trackRect(), TRect(c.width - 16, 32, 16, c.height - 32));
        }
    }
}

TEST_F(MenuFixture, AMenuTallerThanTheCanvasScrollsInsideIt) {
    TestMenu menu(nullptr, mgFile, entries(20, nullptr, [this](const std::string& s) { return action(s); }));
    env.resize(800, 300, false);
    TGuiMenuWindow* w = manager->openMenuAt(&menu, 10, 290, true);
    // (300 - 38) / 18 rows fit.
    EXPECT_EQ(w->visibleRows(), 14);
    EXPECT_TRUE(w->scroll().scrolls());
    EXPECT_EQ(w->bounds().h, 14 * 18 - 4 + 42);
    EXPECT_GE(w->bounds().y, 0);
    EXPECT_TRUE(w->scrollBy(scrollToEnd));
    // At the end of the scroll range the first visible entry is 20 - 14 = 6, so the fourteenth row
    // shows entry 19.
    EXPECT_EQ(w->zoneEntry(w->firstItemZone() + 13), menu.child(19));
}

TEST_F(MenuFixture, OpenPlacementExactOrBesideThePointAndClampedToTheCanvas) {
    TestMenu menu(nullptr, mgFile, entries(3, nullptr, [this](const std::string& s) { return action(s); }));
    TGuiMenuWindow* exact = manager->openMenuAt(&menu, 200, 600, true);
    EXPECT_EQ(exact->bounds().x, 200);
    EXPECT_EQ(top(*exact), 600);
    // With exact false, the window is set 10 to the right of the point and 10 below it, so the
    // pointer doesn't rest on it.
    TGuiMenuWindow* beside = manager->openMenuAt(&menu, 200, 600, false);
    EXPECT_EQ(beside->bounds().x, 210);
    EXPECT_EQ(top(*beside), 590);
    // At the right edge the window stays on the canvas.
    TGuiMenuWindow* edge = manager->openMenuAt(&menu, 1270, 20, false);
    EXPECT_EQ(edge->bounds().x + edge->bounds().w, 1280);
    EXPECT_EQ(edge->bounds().y, 0);
    // A null menu opens nothing and adds nothing to the list, as the counts of 3 below confirm.
    EXPECT_EQ(manager->openMenuAt(nullptr, 0, 0, true), nullptr);
    // One menu can be shown by several windows at a time and keeps track of all of them.
    EXPECT_EQ(menu.windows().size(), 3u);
    EXPECT_EQ(manager->menuWindows().size(), 3u);
}

// ---- clicks

TEST_F(MenuFixture, PlainEntryRunsAndClosesUnlessPinned) {
    FakeMenuAction* open = action("Open");
    TestMenu menu(nullptr, mgFile, [&](TestMenu& m) { m.addChild(new TGuiMenuItem(&m, open)); });
    TGuiMenuWindow* w = manager->openMenuAt(&menu, 100, 900, true);
    TGuiMouseEvent e = click(*w, w->firstItemZone());
    EXPECT_TRUE(e.handled);
    EXPECT_EQ(open->steps, std::vector<int>{1});
    // A closed window leaves the manager's list immediately, but the object can still be read
    // afterwards, as this check does.
    EXPECT_TRUE(w->closing());
    EXPECT_TRUE(manager->menuWindows().empty());

    // Pinned: the hint says so, and the window survives the run.
    w = manager->openMenuAt(&menu, 100, 900, true);
    // Positions given to at() are relative to the window. A y of 10 lies inside the pin button,
    // which spans 4 to 28.
    TGuiMouseEvent hover = at(*w, mouseMove, w->zones()[w->pinZone()]->x + 3, 10);
    w->mouseEvent(hover);
    EXPECT_EQ(hover.hint, caps("Keep menu open."));
    EXPECT_EQ(hover.cursor, TGuiMenuPanel::cursorHand);
    click(*w, w->pinZone());
    EXPECT_TRUE(w->keepOpen());
    // The event is used a second time, so the mark left by the first pass must go before the
    // window looks at it again.
    hover.handled = false;
    w->mouseEvent(hover);
    EXPECT_EQ(hover.hint, caps("Detach menu."));
    click(*w, w->firstItemZone());
    EXPECT_EQ(open->steps.size(), 2u);
    EXPECT_FALSE(w->closing());
    // A right press on a plain entry does nothing.
    click(*w, w->firstItemZone(), mouseRightDown);
    EXPECT_EQ(open->steps.size(), 2u);
    click(*w, w->closeZone());
    EXPECT_TRUE(w->closing());
}

// A left press steps the state by 1 and a right press by -1. The window stays open, so its width
// has to follow the new text.
TEST_F(MenuFixture, StateEntryStepsBothWaysAndKeepsTheWindowOpen) {
    FakeMenuAction* light = action("Light", noHotKey, true);
    TestMenu menu(nullptr, mgFile, [&](TestMenu& m) { m.addChild(new TGuiMenuItem(&m, light)); });
    TGuiMenuWindow* w = manager->openMenuAt(&menu, 100, 900, true);
    const int narrow = w->contentWidth();
    click(*w, w->firstItemZone());
    EXPECT_EQ(light->steps, std::vector<int>{1});
    EXPECT_EQ(menu.child(0)->getCaption(), caps("Light (On and much longer than before)"));
    EXPECT_FALSE(w->closing());
    // Laid out again at once for the new state text.
    EXPECT_EQ(w->contentWidth(), 38 * 7);
    // A new layout keeps the top-left corner. A change in size must not make the window jump away
    // from the pointer.
    EXPECT_EQ(w->bounds().x, 100);
    EXPECT_EQ(top(*w), 900);
    click(*w, w->firstItemZone(), mouseRightDown);
    EXPECT_EQ(light->steps, (std::vector<int>{1, -1}));
    EXPECT_FALSE(w->closing());
    EXPECT_EQ(w->contentWidth(), narrow);
}

TEST_F(MenuFixture, DisabledEntriesAndLabelsRefuseClicks) {
    FakeMenuAction* off = action("Off");
    off->enabled = false;
    TestMenu menu(nullptr, mgFile, [&](TestMenu& m) {
        m.addChild(new TGuiMenuSeparator(&m, caps("Section"), false));
        m.addChild(new TGuiMenuItem(&m, off));
    });
    TGuiMenuWindow* w = manager->openMenuAt(&menu, 100, 900, true);
    // The separator row is no zone one can hit.
    const TRect& sep = *w->zones()[w->firstItemZone()];
    // hitTest answers 0 for no hit and otherwise the zone index plus 1. The separator has a zone
    // in the list, yet a point on it counts as no hit.
    EXPECT_EQ(w->hitTest(sep.x + 2, sep.y + 2), 0);
    // A disabled entry, by contrast, is hit: its index is firstItemZone() + 1, so the answer is
    // one more. It's the activation that is refused.
    EXPECT_EQ(w->hitTest(w->zones()[w->firstItemZone() + 1]->x + 2, w->zones()[w->firstItemZone() + 1]->y + 2),
              w->firstItemZone() + 2);
    click(*w, w->firstItemZone() + 1);
    click(*w, w->firstItemZone());
    EXPECT_TRUE(off->steps.empty());
    EXPECT_FALSE(w->closing());
    EXPECT_EQ(menu.child(1)->textColor(), guiDrawColor("menu_itemTextDis"));
}

TEST_F(MenuFixture, ChoiceSelectsAnotherAndIgnoresTheCurrent) {
    // Both entries hold this variable by reference. It decides which of them is the current one
    // and is changed by the click on the other.
    int current = 0;
    FakeMenuAction* a = action("Rotate");
    FakeMenuAction* b = action("Move");
    TestMenu menu(nullptr, mgEdit, [&](TestMenu& m) {
        m.addChild(new TestChoice(&m, a, 0, current));
        m.addChild(new TestChoice(&m, b, 1, current));
    });
    TGuiMenuWindow* w = manager->openMenuAt(&menu, 100, 900, true);
    // If the two colours were equal, the next two checks could not tell the current entry from the
    // other one.
    ASSERT_NE(guiDrawColor("menu_itemTextCur"), guiDrawColor("menu_itemTextNor"));
    EXPECT_EQ(menu.child(0)->textColor(), guiDrawColor("menu_itemTextCur"));
    EXPECT_EQ(menu.child(1)->textColor(), guiDrawColor("menu_itemTextNor"));
    click(*w, w->firstItemZone());
    EXPECT_TRUE(a->steps.empty());
    click(*w, w->firstItemZone() + 1);
    EXPECT_EQ(b->steps, std::vector<int>{1});
    EXPECT_EQ(current, 1);
    EXPECT_FALSE(w->closing());
    // A disabled action is not run.
    a->enabled = false;
    click(*w, w->firstItemZone());
    EXPECT_TRUE(a->steps.empty());
    EXPECT_EQ(current, 1);
}

// Moving between menus closes the old window and opens a new one at the same top-left corner, with
// the pin setting passed on.
TEST_F(MenuFixture, NavigationReplacesTheWindowAndCarriesThePin) {
    TestMenu* sub = nullptr;
    auto root = std::make_unique<TestMenu>(nullptr, mgNone, [&](TestMenu& m) {
        // sub is set when the root's children are built, which opening the root window brings
        // about. It must not be used before that.
        sub = new TestMenu(&m, mgFile, [](TestMenu& f) { f.addChild(new TGuiMenuLabel(&f, TString("none"))); });
        m.addChild(sub);
    });
    TestMenu* rootMenu = root.get();
    manager->setMainMenu(std::move(root));
    TGuiMenuWindow* w = manager->openMenuAt(rootMenu, 300, 800, true);
    click(*w, w->pinZone());
    // The submenu entry opens in place of the window.
    click(*w, w->firstItemZone());
    EXPECT_TRUE(w->closing());
    ASSERT_EQ(manager->menuWindows().size(), 1u);
    TGuiMenuWindow* subWindow = manager->menuWindows()[0];
    EXPECT_EQ(subWindow->menu(), sub);
    // The root window was pinned, not this one, so the setting must have come from the window it
    // replaces.
    EXPECT_TRUE(subWindow->keepOpen());
    EXPECT_EQ(subWindow->bounds().x, 300);
    EXPECT_EQ(top(*subWindow), 800);
    // One level up and back to the main menu.
    click(*subWindow, subWindow->upZone());
    ASSERT_EQ(manager->menuWindows().size(), 1u);
    EXPECT_EQ(manager->menuWindows()[0]->menu(), rootMenu);
    TGuiMenuWindow* again = manager->openMenuAt(sub, 10, 700, true);
    click(*again, again->mainMenuZone());
    EXPECT_TRUE(again->closing());
    // Up from the root does nothing.
    TGuiMenuWindow* rootWindow = manager->menuWindows().back();
    EXPECT_EQ(rootWindow->menu(), rootMenu);
    // The count is taken right before the click, so the check depends on what the click does and
    // not on how many windows earlier steps left open.
    const size_t before = manager->menuWindows().size();
    click(*rootWindow, rootWindow->upZone());
    EXPECT_FALSE(rootWindow->closing());
    EXPECT_EQ(manager->menuWindows().size(), before);
}

TEST_F(MenuFixture, TheTitleButtonsAnswerARightPressAsALeftOne) {
    TestMenu* sub = nullptr;
    auto root = std::make_unique<TestMenu>(nullptr, mgNone, [&](TestMenu& m) {
        sub = new TestMenu(&m, mgFile, [](TestMenu& f) { f.addChild(new TGuiMenuLabel(&f, TString("none"))); });
        m.addChild(sub);
    });
    TestMenu* rootMenu = root.get();
    manager->setMainMenu(std::move(root));
    // sub is opened directly below, before any window has shown the root. The children are
    // therefore built by hand, or sub would still be null.
    rootMenu->buildChildren();
    // button, whether the root menu then replaces the window
    enum Button { up, mainMenu, pin, close };
    const struct {
        Button button;
        bool reopens;
    } cases[] = {{up, true}, {mainMenu, true}, {pin, false}, {close, false}};
    for (const auto& c : cases) {
        TGuiMenuWindow* w = manager->openMenuAt(sub, 200, 700, true);
        // The zone numbers come from the window, so they are looked up anew for each one that is
        // opened.
        const int zone = c.button == up ? w->upZone()
                         : c.button == mainMenu ? w->mainMenuZone()
                         : c.button == pin ? w->pinZone()
                                           : w->closeZone();
        const TGuiMouseEvent e = click(*w, zone, mouseRightDown);
        EXPECT_TRUE(e.handled) << c.button;
        // Three of the buttons close this window, two of them by replacing it with the root menu.
        // The pin merely changes its setting.
        EXPECT_EQ(w->closing(), c.button != pin) << c.button;
        if (c.reopens) {
            ASSERT_EQ(manager->menuWindows().size(), 1u) << c.button;
            EXPECT_EQ(manager->menuWindows()[0]->menu(), rootMenu) << c.button;
        } else if (c.button == close) {
            EXPECT_TRUE(manager->menuWindows().empty());
        } else {
            EXPECT_TRUE(w->keepOpen());
        }
        // close() takes the window out of the manager's list, so the loop runs over a copy.
        // Emptying the list also matters for the next case, which expects exactly one window after
        // the press.
        for (TGuiMenuWindow* open : std::vector<TGuiMenuWindow*>(manager->menuWindows()))
            open->close();
    }
}

TEST_F(MenuFixture, TitleBarDragsTheWindow) {
    TestMenu menu(nullptr, mgFile);
    TGuiMenuWindow* w = manager->openMenuAt(&menu, 100, 900, true);
    // The point lies in the title bar to the right of the up button, which ends at x 57, and so
    // belongs to no button.
    TGuiMouseEvent hover = at(*w, mouseMove, 80, 16);
    w->mouseEvent(hover);
    EXPECT_EQ(hover.hint, caps("Move menu."));
    EXPECT_EQ(hover.cursor, TGuiMenuPanel::cursorMove);
    TGuiMouseEvent press = at(*w, mouseLeftDown, 80, 16, true);
    w->mouseEvent(press);
    EXPECT_TRUE(w->moving());
    // Copying the press keeps the left button held, which tells this move apart from a plain
    // hover. The positions are canvas ones: 40 to the right and 100 down take the corner from
    // (100, 900) to (140, 800).
    TGuiMouseEvent drag = press;
    drag.kind = mouseMove;
    drag.x += 40;
    drag.y -= 100;
    drag.handled = false;
    w->mouseEvent(drag);
    EXPECT_EQ(w->bounds().x, 140);
    EXPECT_EQ(top(*w), 800);
    TGuiMouseEvent release = drag;
    release.kind = mouseLeftUp;
    release.leftHeld = false;
    w->mouseEvent(release);
    EXPECT_FALSE(w->moving());
}

// ---- scrolling

TEST_F(MenuFixture, RowsScrollByWheelTrackAndCommands) {
    // With 26 entries and 16 rows the scroll position runs from 0 to 10. Row i shows the entry at
    // position + i.
    TestMenu menu(nullptr, mgFile, entries(26, nullptr, [this](const std::string& s) { return action(s); }));
    menu.rows = 16;
    TGuiMenuWindow* w = manager->openMenuAt(&menu, 100, 900, true);
    const int first = w->firstItemZone();
    EXPECT_EQ(w->zoneEntry(first), menu.child(0));
    TGuiMouseEvent wheel = at(*w, mouseWheel, 20, 50);
    // A wheel value of -1 moves one entry towards the end. Afterwards the rows show entries 1 to
    // 16.
    wheel.wheel = -1;
    w->mouseEvent(wheel);
    EXPECT_EQ(w->scroll().position(), 1);
    EXPECT_EQ(w->zoneEntry(first), menu.child(1));
    EXPECT_EQ(w->zoneEntry(first + 15), menu.child(16));
    // Zones past the last row and title buttons have no entry, so both give null.
    EXPECT_EQ(w->zoneEntry(first + 16), nullptr);
    EXPECT_EQ(w->zoneEntry(w->closeZone()), nullptr);
    // The track below the thumb pages down; its part answers as a negative zone.
    const TRect track = w->scroll().trackRect();
    const int trackX = track.x + 8, trackY = track.y + track.h - 3;
    // The complement of a part number is negative, so a scroll bar part can't be confused with 0
    // for no hit or with the positive row and button answers.
    EXPECT_EQ(w->hitTest(trackX, trackY), ~int(scrollPartAfter));
    TGuiMouseEvent hover = at(*w, mouseMove, trackX, trackY);
    w->mouseEvent(hover);
    EXPECT_EQ(hover.hint, caps("Scroll items in menu."));
    TGuiMouseEvent press = at(*w, mouseLeftDown, trackX, trackY, true);
    w->mouseEvent(press);
    // A page further from position 1 would pass the end, so the position stops at 10, the last one
    // that fills all rows.
    EXPECT_EQ(w->scroll().position(), 10);
    EXPECT_TRUE(w->scrollBy(scrollToStart));
    // scrollBy reports whether the position changed: true when going from 10 to 0, false when
    // already there.
    EXPECT_FALSE(w->scrollBy(scrollToStart));
    EXPECT_TRUE(w->scrollBy(scrollToEnd));
    EXPECT_EQ(w->scroll().position(), 10);
    // Dragging the thumb back to the top captures the pointer until the button is up.
    const TRect thumb = w->scroll().thumbRect();
    TGuiMouseEvent grab = at(*w, mouseLeftDown, thumb.x + 8, thumb.y + 4, true);
    w->mouseEvent(grab);
    EXPECT_TRUE(w->hasCapture());
    // The pointer is moved above the track and thus outside its range. The drag goes on because of
    // the capture, and the position stops at 0.
    TGuiMouseEvent drag = at(*w, mouseMove, thumb.x + 8, track.y - 40, true);
    w->mouseEvent(drag);
    EXPECT_EQ(w->scroll().position(), 0);
    TGuiMouseEvent release = at(*w, mouseLeftUp, thumb.x + 8, track.y - 40);
    w->mouseEvent(release);
    EXPECT_FALSE(w->hasCapture());
    w->scrollBy(scrollToEnd);
    // A click on the last row runs the last entry.
    auto* last = static_cast<TGuiMenuItem*>(menu.child(25));
    // At position 10 the sixteenth row shows entry 10 + 15 = 25, so a click has to take the scroll
    // position into account.
    click(*w, first + 15);
    EXPECT_EQ(static_cast<FakeMenuAction*>(last->action())->steps, std::vector<int>{1});
}

// ---- the manager's window list

TEST_F(MenuFixture, PressElsewhereClosesUnpinnedMenuWindows) {
    TestMenu menu(nullptr, mgFile);
    TGuiMenuWindow* a = manager->openMenuAt(&menu, 10, 1000, true);
    TGuiMenuWindow* b = manager->openMenuAt(&menu, 400, 1000, true);
    TGuiMenuWindow* c = manager->openMenuAt(&menu, 800, 1000, true);
    b->setKeepOpen(true);
    manager->setCurrentMenuWindow(c);
    // A press on window a through the window manager.
    TGuiMouseEvent press;
    press.kind = mouseLeftDown;
    // The empty window a is 38 high with its corner at (10, 1000), so this point is 10 pixels
    // inside it from the left and from the top.
    press.x = 20;
    press.y = 990;
    press.leftHeld = true;
    env.processInput(press);
    EXPECT_FALSE(a->closing());
    EXPECT_FALSE(b->closing());
    EXPECT_TRUE(c->closing());
    EXPECT_EQ(manager->currentMenuWindow(), a);  // the press made it current; c left the list
    EXPECT_EQ(manager->menuWindows(), (std::vector<TGuiMenuWindow*>{a, b}));
    // Unlike a press elsewhere, this closes pinned windows too: b was still pinned, and the list
    // ends up empty.
    manager->closeAllMenuWindows();
    EXPECT_TRUE(manager->menuWindows().empty());
    EXPECT_EQ(manager->currentMenuWindow(), nullptr);
}

TEST_F(MenuFixture, DeletingAMenuClosesItsWindows) {
    auto menu = std::make_unique<TestMenu>(nullptr, mgFile, entries(2, nullptr, [this](const std::string& s) {
                                               return action(s);
                                           }));
    TGuiMenuWindow* w = manager->openMenuAt(menu.get(), 10, 1000, true);
    menu.reset();
    // The menu clears the window's pointer to it while being destroyed. The window lives on for a
    // while in the closing state and must not reach for the deleted menu.
    EXPECT_EQ(w->menu(), nullptr);
    EXPECT_TRUE(w->closing());
    TDrawList list(TDrawIndexWidth::bits32);
    w->drawContent(list);  // nothing to show, no crash
    EXPECT_EQ(w->zoneEntry(w->firstItemZone()), nullptr);
}

TEST_F(MenuFixture, HotTrackingOffShowsNoHotZoneButClicksWork) {
    FakeMenuAction* open = action("Open");
    TestMenu menu(nullptr, mgFile, [&](TestMenu& m) { m.addChild(new TGuiMenuItem(&m, open)); });
    TGuiMenuWindow* w = manager->openMenuAt(&menu, 100, 900, true);
    // Pinned, because the entry is clicked once in each pass and an unpinned window would close
    // after the first.
    w->setKeepOpen(true);
    const TRect row = *w->zones()[w->firstItemZone()];
    TGuiMouseEvent hover = at(*w, mouseMove, row.x + 3, row.y + 3);
    w->mouseEvent(hover);
    // hotZone() counts like hitTest: the zone index plus 1, with 0 for none.
    EXPECT_EQ(w->hotZone(), w->firstItemZone() + 1);
    EXPECT_EQ(hover.hint, caps("Open hint."));

    bool rendererAllows = false;
    TMenuLinks links;
    // The flag is read through a reference on each call, so the loop can change it without setting
    // the links again.
    links.allowHotTracking = [&] { return rendererAllows; };
    manager->setLinks(links);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        rendererAllows = pass == 1;
        // Exactly one of the two switches is on in each pass: the renderer refuses in pass 0, the
        // manager's setting in pass 1. Either one being off is enough to suppress the hot zone.
        manager->setUseHotTracking(pass == 0);
        hover.handled = false;
        w->mouseEvent(hover);
        EXPECT_EQ(w->hotZone(), 0);
        click(*w, w->firstItemZone());
        EXPECT_EQ(open->steps.size(), size_t(pass + 1));
    }
}

TEST_F(MenuFixture, RightClickOpensAWidgetsContextMenuBesideThePointer) {
    // The menu is a member of the panel and so is destroyed with it. The panel fills the canvas,
    // so the press is bound to reach it.
    struct Panel : TGuiWindow {
        TGuiContextMenu menu{mgEditSelect};
        void drawContent(TDrawList&) override {}
        TGuiContextMenu* getContextMenu() override { return &menu; }
    };
    auto* panel = new Panel;
    panel->setBounds(TRect(0, 0, 1280, 1024), true);
    env.addWindow(panel);
    TGuiMouseEvent press;
    press.kind = mouseRightDown;
    press.x = 400;
    press.y = 300;
    press.rightHeld = true;
    // The window opens beside the press at (400, 300): x is 410 and the top edge is 290.
    env.processInput(press);
    EXPECT_TRUE(press.handled);
    ASSERT_EQ(manager->menuWindows().size(), 1u);
    TGuiMenuWindow* w = manager->menuWindows()[0];
    EXPECT_EQ(w->menu(), &panel->menu);
    EXPECT_EQ(w->bounds().x, 410);
    EXPECT_EQ(top(*w), 290);
    EXPECT_EQ(w->titleText().text(), caps("Select"));
    env.deleteWindow(panel);  // the menu goes with its panel and takes its window along
    EXPECT_TRUE(manager->menuWindows().empty());
}

// The window isn't touched by the pointer here. It learns of the new state from a notification and
// may lay itself out only when the GL context is ready.
TEST_F(MenuFixture, AStateChangeElsewhereLaysTheWindowOutAgainOnceDrawingIsPossible) {
    TNotifyHub hub;
    setNotifyHub(&hub);
    {
        FakeMenuAction* light = action("Light", noHotKey, true);
        light->watchKind = nkAppStarted;
        TestMenu menu(nullptr, mgFile, [&](TestMenu& m) { m.addChild(new TGuiMenuItem(&m, light)); });
        TGuiMenuWindow* w = manager->openMenuAt(&menu, 100, 900, true);
        const int narrow = w->contentWidth();
        bool glReady = false;
        TMenuLinks links;
        links.glReady = [&] { return glReady; };
        manager->setLinks(links);
        // Set directly on the action, so no click tells the window about it and the notification
        // is its one source of news.
        light->value = 1;  // changed by a hot key, say
        TAppNotification before(nkAppStarted);
        hub.post(before);
        EXPECT_EQ(w->contentWidth(), narrow);  // no GL context yet: nothing to draw
        glReady = true;
        TAppNotification after(nkAppStarted);
        hub.post(after);
        // The second notification brings the layout that the first one could not: 38 units of 7
        // pixels, with the top edge unchanged.
        EXPECT_EQ(w->contentWidth(), 38 * 7);
        EXPECT_EQ(top(*w), 900);
    }
    setNotifyHub(nullptr);
}
