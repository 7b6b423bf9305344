// The layout tree: texts read and written back, malformed texts, geometry and divider drags,
// docking and removing panes.
#include "app/TViewLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EnvWindowsFixture.h"

namespace {

// Makes placeholders that keep their words, as the window manager does.
struct Owner : TViewLayoutOwner {
    // Owns the placeholders, while the tree only gets raw pointers. When the vector grows it moves
    // the unique_ptrs, not the widgets, so pointers handed out earlier stay valid.
    std::vector<std::unique_ptr<TGuiWidget>> made;
    // One entry per request, in order, as "dockKind:instance:word". A leaf text without a number
    // gives instance -1, as in "3:-1:colBin".
    std::vector<std::string> asked;
    int anchorRects = 0, changes = 0;
    TGuiWidget* createLayoutWindow(int dockKind, int instance, const TString& word) override {
        asked.push_back(std::to_string(dockKind) + ":" + std::to_string(instance) + ":" + word.toUtf8());
        made.push_back(std::make_unique<TGuiPlaceholder>(word));
        return made.back().get();
    }
    void editAreaRectChanged(const TViewLayout&) override { ++anchorRects; }
    void layoutChanged() override { ++changes; }
};

// Member order matters: the owner is declared before the tree, so it is destroyed after it and the
// placeholders outlive the nodes that point to them.
struct Parsed {
    Owner owner;
    TViewLayout root;
    TViewLayout* anchor = nullptr;
    // A main layout: window names, no "quad", an anchor.
    explicit Parsed(const char* text) { root.fromText(TString(text), false, true, &anchor, &owner); }
    std::string text() const { return root.toText(true, anchor).toUtf8(); }
};

// Reads without owner or anchor, so no windows are made and leaves come back as plain [win],
// whatever word they had.
std::string editText(const char* text) {
    TViewLayout node;
    node.fromText(TString(text), true, false, nullptr, nullptr);
    return node.toText(false, nullptr).toUtf8();
}

}  // namespace

// Covers positive, negative and zero positions. The anchor must be found wherever [editArea]
// stands, as first or second child.
TEST(ViewLayout, TextsReadAndWriteBackUnchanged) {
    for (const char* text : {"[ver 275 [hor 250 [colBin] [partBin]] [editArea]]", "[ver -300 [editArea] [partBin]]",
                             "[hor 100 [editArea] [someFutureWindow]]", "[ver 0 [win] [editArea]]"}) {
        Parsed p(text);
        EXPECT_EQ(p.text(), text);
        ASSERT_NE(p.anchor, nullptr) << text;
    }
    for (const char* text : {"[quad 400 300 [win] [win] [win] [win]]", "[hor -150 [win] [win]]", "[win]",
                             "[ver 10 [hor 20 [win] [win]] [quad -1 -2 [win] [win] [win] [win]]]"})
        EXPECT_EQ(editText(text), text);
    Parsed p("[ver 275 [hor 250 [colBin] [partBin]] [editArea]]");
    // Three leaves but two requests: the edit area is never asked of the owner, and the others are
    // asked for in text order.
    EXPECT_EQ(p.owner.asked, (std::vector<std::string>{"3:-1:colBin", "2:-1:partBin"}));
}

// Reading has no error result: whatever can't be understood becomes a leaf or a default, so the
// check is on the tree that remains.
TEST(ViewLayout, MalformedTextsNeverFail) {
    struct Case {
        const char* text;
        const char* edit;  // read as an edit layout and written back
    };
    // Missing or unreadable positions become 0 and missing children become [win]. Keywords match
    // in any case and extra spaces are dropped. A number that fits 32 bits is clamped to the range
    // -65536 to 65536, so 2147483647 gives 65536, but one too long for 32 bits gives 0, not the
    // limit.
    const Case cases[] = {
        {"", "[win]"},
        {"no brackets at all", "[win]"},
        {"]ver 10[", "[win]"},
        {"[ver abc [win] [win]]", "[ver 0 [win] [win]]"},
        {"[ver [win] [win]]", "[ver 0 [win] [win]]"},
        {"[hor 50 [win]", "[hor 50 [win] [win]]"},
        {"[hor 50 [win] [win", "[hor 50 [win] [win]]"},
        {"[hor 50 [win]]]]]", "[hor 50 [win] [win]]"},
        {"[quad 1]", "[quad 1 0 [win] [win] [win] [win]]"},
        {"[HOR   7    [win]     [ver 3  [win]   [win]]]", "[hor 7 [win] [ver 3 [win] [win]]]"},
        {"[hor 99999999999999999 [win] [win]]", "[hor 0 [win] [win]]"},
        {"[ver -2147483648 [win] [win]]", "[ver -65536 [win] [win]]"},
        {"[quad 2147483647 -65537 [win] [win] [win] [win]]", "[quad 65536 -65536 [win] [win] [win] [win]]"},
        {"[[[[[]]]]]", "[win]"},
        {"[bogus 5 [win] [win]]", "[win]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(editText(c.text), c.edit) << c.text;
}

TEST(ViewLayout, NestingDeeperThanTheCapReadsAsLeaves) {
    // Each level opens inside the first child of the one before and has no second child of its
    // own, except the innermost, which holds both leaves.
    std::string deep;
    for (int i = 0; i < 5000; ++i)
        deep += "[hor 1 ";
    deep += "[win] [win]";
    for (int i = 0; i < 5000; ++i)
        deep += "]";
    TViewLayout node;
    node.fromText(TString(deep), true, false, nullptr, nullptr);
    int depth = 0;
    // Going down the first children counts the splits on the deepest path. The count must stop at
    // the cap although the text nests 5000 deep.
    for (const TViewLayout* n = &node; n->childCount() > 0; n = n->child(0))
        ++depth;
    EXPECT_EQ(depth, maxLayoutDepth);
    node.setRect(TRect(0, 0, 800, 600), 600, true, false, false);  // and lays out without trouble
}

TEST(ViewLayout, MainLayoutWithoutEditAreaGetsOneOnTheRight) {
    Parsed p("[hor 300 [partBin] [colBin]]");
    EXPECT_EQ(p.text(), "[ver 0 [hor 300 [partBin] [colBin]] [editArea]]");
    ASSERT_NE(p.anchor, nullptr);
    // The anchor must be the node inside the tree itself, since the tests dock into it and read
    // its rectangle through this pointer.
    EXPECT_EQ(p.root.child(1), p.anchor);
    // Laid out, the old content gets its minimum width and the edit area the rest.
    p.root.setRect(TRect(0, 0, 800, 600), 600, true, false, false);
    // The added split has position 0, which layout raises to 4, the minimum of a pane whose
    // windows ask for no width. That leaves 800 - 4 = 796 for the edit area.
    EXPECT_EQ(p.root.child(0)->rect().w, 4);
    EXPECT_EQ(p.anchor->rect(), TRect(4, 0, 796, 600));
    // "quad" is no split in the main layout; a second "editArea" is a placeholder.
    Parsed q("[ver 10 [quad 1 2 [win] [win] [win] [win]] [ver 5 [editArea] [editArea]]]");
    // The whole [quad ...] collapses into one leaf: its word survives, its numbers and children do
    // not.
    EXPECT_EQ(q.root.child(0)->kind(), layoutLeaf);
    EXPECT_EQ(q.text(), "[ver 10 [quad] [ver 5 [editArea] [editArea]]]");
    EXPECT_EQ(q.anchor, q.root.child(1)->child(0));
}

// A word holding a bracket would be written back as another tree: it reads as a plain leaf.
TEST(ViewLayout, LeafWordsWithBracketsReadAsPlainLeaves) {
    for (const char* text : {"[ver 10 [x[y] 3] [editArea]]", "[ver 10 [[hor] 3] [editArea]]"}) {
        Parsed p(text);
        EXPECT_EQ(p.text(), "[ver 10 [win] [editArea]]") << text;
        // Only the word is replaced. The number after it is still read and passed on as the
        // instance.
        EXPECT_EQ(p.owner.asked, std::vector<std::string>{"0:3:win"}) << text;
        Parsed again(p.text().c_str());
        EXPECT_EQ(again.text(), p.text());
    }
}

TEST(ViewLayout, UnknownLeafWordsKeepAPlaceholderOfNoMinimumSize) {
    Parsed p("[ver 100 [fancyPanel 7] [editArea]]");
    // An unknown word is asked for with dock kind 0. The instance 7 reaches the owner but is not
    // written back.
    EXPECT_EQ(p.owner.asked, std::vector<std::string>{"0:7:fancyPanel"});
    EXPECT_EQ(p.text(), "[ver 100 [fancyPanel] [editArea]]");
    EXPECT_EQ(p.root.child(0)->minWidth(), 4);
}

TEST(ViewLayout, GeometryOfSplitsAndNegativePositions) {
    TViewLayout node;
    node.fromText(TString("[hor -150 [win] [win]]"), true, false, nullptr, nullptr);
    node.setRect(TRect(0, 0, 800, 600), 600, true, false, false);
    // A negative position counts from the far edge: 600 - 150 = 450.
    EXPECT_EQ(node.child(0)->rect(), TRect(0, 0, 800, 450));
    EXPECT_EQ(node.child(1)->rect(), TRect(0, 450, 800, 150));
    ASSERT_EQ(node.dividers().size(), 1u);
    // The divider is 5 pixels thick and starts 2 before the split, so it covers rows 448 to 452.
    EXPECT_EQ(node.dividers()[0], TRect(0, 448, 800, 5));

    TViewLayout quad;
    quad.fromText(TString("[quad 400 300 [win] [win] [win] [win]]"), true, false, nullptr, nullptr);
    quad.setRect(TRect(10, 20, 800, 600), 700, true, false, false);
    // Split positions are relative to the node's own corner, so the second column starts at 10 +
    // 400 = 410 and the second row at 20 + 300 = 320.
    EXPECT_EQ(quad.child(0)->rect(), TRect(10, 20, 400, 300));
    EXPECT_EQ(quad.child(1)->rect(), TRect(410, 20, 400, 300));
    EXPECT_EQ(quad.child(2)->rect(), TRect(10, 320, 400, 300));
    EXPECT_EQ(quad.child(3)->rect(), TRect(410, 320, 400, 300));
    // Proportional scaling.
    quad.setRect(TRect(10, 20, 400, 300), 700, false, false, true);
    // Both sides of the node halve, so 400 becomes 200 and 300 becomes 150.
    EXPECT_EQ(quad.splitX(), 200);
    EXPECT_EQ(quad.splitY(), 150);
}

TEST(ViewLayout, SplitPositionsRespectMinimumsAndLimits) {
    std::vector<std::string> journal;
    envtest::FakeWindow left(journal, "l"), right(journal, "r");
    // A leaf's minimum is its window's minimum plus 4, hence 96 for 100 and 196 for 200.
    left.minW = 96;   // leaf minimum 100
    right.minW = 196;  // leaf minimum 200
    TViewLayout node;
    node.fromText(TString("[ver 50 [win] [win]]"), true, false, nullptr, nullptr);
    node.child(0)->setWindow(&left);
    node.child(1)->setWindow(&right);
    node.setRect(TRect(0, 0, 1000, 500), 500, true, false, false);
    EXPECT_EQ(node.splitX(), 100) << "grown to the left pane's minimum";
    node.dragDivider(0, 950, 10, 500);
    // The drag asks for 950, but the right pane needs 200 of the 1000, so the split stops at 800.
    EXPECT_EQ(node.splitX(), 800) << "the right pane keeps its minimum";
    node.setRect(TRect(0, 0, 250, 500), 500, true, false, false);
    EXPECT_EQ(node.splitX(), 100) << "too narrow for both: the measured pane gets exactly its minimum";
    // The maximum applies before the minimum: when they conflict the minimum wins.
    node.setSplitLimits(300, 200, 0, 0);
    node.setRect(TRect(0, 0, 1000, 500), 500, true, false, false);
    EXPECT_EQ(node.splitX(), 300);
    // Windows receive bottom-up rectangles.
    EXPECT_EQ(left.bounds(), TRect(0, 0, 300, 500));
}

// Windows are placed bottom-up: a pane whose rectangle stays the same moves when the screen's
// height changes, so no gap opens between it and its neighbour.
TEST(ViewLayout, ANewScreenHeightPlacesEveryPaneAgain) {
    std::vector<std::string> journal;
    envtest::FakeWindow top(journal, "t"), bottom(journal, "b");
    TViewLayout node;
    node.fromText(TString("[hor 250 [win] [win]]"), true, false, nullptr, nullptr);
    node.child(0)->setWindow(&top);
    node.child(1)->setWindow(&bottom);
    node.setRect(TRect(0, 0, 500, 764), 764, true, false, false);
    EXPECT_EQ(top.bounds(), TRect(0, 514, 500, 250));
    node.setRect(TRect(0, 0, 500, 739), 739, true, false, false);
    // The top pane's own rectangle is 0, 0, 500, 250 both times, yet its bottom-up position goes
    // from 764 - 250 = 514 to 739 - 250 = 489. If an unchanged rectangle skipped the placing, a
    // gap of 25 would open above the lower pane.
    EXPECT_EQ(top.bounds(), TRect(0, 489, 500, 250));
    EXPECT_EQ(bottom.bounds(), TRect(0, 0, 500, 489));
}

TEST(ViewLayout, DividerDragAndHitTest) {
    Owner owner;
    TViewLayout root;
    root.fromText(TString("[ver 275 [hor 250 [win] [win]] [win]]"), true, false, nullptr, &owner);
    root.setRect(TRect(0, 0, 1000, 700), 700, true, false, false);
    int index = -1;
    EXPECT_EQ(root.hitDivider(275, 400, index), &root);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(root.hitDivider(100, 250, index), root.child(0));
    // The inner divider spans only the left pane, which ends at x 275, so the same height at x 500
    // hits nothing.
    EXPECT_EQ(root.hitDivider(500, 250, index), nullptr);
    root.dragDivider(0, 400, 10, 700);
    EXPECT_EQ(root.splitX(), 400);
    // The drag lays the children out at once, with no setRect in between.
    EXPECT_EQ(root.child(1)->rect(), TRect(400, 0, 600, 700));
    // This counts everything since the owner was passed in: reading and the first layout add
    // nothing to the one report.
    EXPECT_EQ(owner.changes, 1);
    root.dragDivider(-1, 10, 10, 700);  // no divider: nothing
    EXPECT_EQ(root.splitX(), 400);
    EXPECT_EQ(root.toText(false, nullptr).toUtf8(), "[ver 400 [hor 250 [win] [win]] [win]]");
}

TEST(ViewLayout, DockingAndRemovingPanesKeepTheAnchor) {
    Parsed p("[ver 200 [partBin] [editArea]]");
    p.root.setRect(TRect(0, 0, 1000, 700), 700, true, false, false);
    std::vector<std::string> journal;
    envtest::FakeWindow bin(journal, "bin");
    // The pane is written back as [colBin] because of this kind, not because of the window's name.
    bin.dockKind = dockKindColBin;
    // Docked at the right edge of the edit area: the anchor moves with its content.
    TViewLayout* area = p.anchor;
    ASSERT_TRUE(area->dockWindow(1, &bin, &p.anchor));
    // Docking turns the leaf itself into the split and moves its content down into a child. The
    // caller's anchor pointer is therefore passed by address, so that it can follow the content.
    EXPECT_EQ(p.anchor, area->child(0));
    EXPECT_EQ(p.text(), "[ver 200 [partBin] [ver -100 [editArea] [colBin]]]");
    EXPECT_EQ(p.root.findByView(&bin), area->child(1));
    ASSERT_TRUE(area->removePane(&bin, &p.anchor));
    // Removal folds the split back into the same node, so area stays usable and is the anchor
    // again. A second removal finds no such window and returns false.
    EXPECT_EQ(p.anchor, area);
    EXPECT_EQ(p.text(), "[ver 200 [partBin] [editArea]]");
    EXPECT_FALSE(area->removePane(&bin, &p.anchor));
}

TEST(ViewLayout, AWindowDockedAgainTakesTheStandardSplitWhateverItsFormerSize) {
    Parsed p("[ver 200 [partBin] [editArea]]");
    p.root.setRect(TRect(0, 0, 1000, 700), 700, true, false, false);
    std::vector<std::string> journal;
    envtest::FakeWindow win(journal, "src");
    win.dockKind = dockKindSrcWin;
    TViewLayout* area = p.anchor;
    ASSERT_TRUE(area->dockWindow(1, &win, &p.anchor));
    EXPECT_EQ(area->splitX(), 100);
    p.root.setRect(TRect(0, 0, 1000, 700), 700, true, false, false);
    // Widens the docked pane to 260, so a split that remembered the former size would differ from
    // the standard 100.
    area->dragDivider(0, 1000 - 260, 10, 700);
    p.root.setRect(TRect(0, 0, 1000, 700), 700, true, false, false);
    ASSERT_EQ(p.root.findByView(&win)->rect().w, 260);
    ASSERT_TRUE(area->removePane(&win, &p.anchor));
    p.root.setRect(TRect(0, 0, 1000, 700), 700, true, false, false);
    // Into the 800 x 700 edit area at each side, then into a node narrower than 200.
    struct Case {
        int side;
        int split;
    } cases[] = {{0, 100}, {1, 100}, {2, 100}, {3, 100}};
    for (const Case& c : cases) {
        area = p.anchor;
        ASSERT_TRUE(area->dockWindow(c.side, &win, &p.anchor));
        // Sides 0 and 1 split the width, 2 and 3 the height.
        EXPECT_EQ(c.side < 2 ? area->splitX() : area->splitY(), c.split) << c.side;
        ASSERT_TRUE(area->removePane(&win, &p.anchor));
        p.root.setRect(TRect(0, 0, 1000, 700), 700, true, false, false);
    }
    // Docked again before the next layout (a window dragged from one edge to another).
    area = p.anchor;
    ASSERT_TRUE(area->dockWindow(0, &win, &p.anchor));
    ASSERT_TRUE(area->removePane(&win, &p.anchor));
    // Removal leaves the node with a width of -1 until the next layout. Docking in that state must
    // still give 100 rather than a size worked out from -1.
    ASSERT_EQ(area->rect().w, -1);
    ASSERT_TRUE(area->dockWindow(1, &win, &p.anchor));
    EXPECT_EQ(area->splitX(), 100);
    ASSERT_TRUE(area->removePane(&win, &p.anchor));
    p.root.setRect(TRect(0, 0, 350, 150), 150, true, false, false);
    area = p.anchor;
    ASSERT_LT(area->rect().w, 200);
    // Taken before docking. The left pane keeps 200 of the 350, leaving 150, so the new pane gets
    // 75 instead of the standard 100.
    const int half = area->rect().w / 2;
    ASSERT_TRUE(area->dockWindow(0, &win, &p.anchor));
    EXPECT_EQ(area->splitX(), half);
}
