/*
 * Checks how an edit session's selection behaves, with each test opening a small model from text
 * and driving the selection directly or through session commands. A selection is an ordered list
 * of items, each a chain of lines, and one of them is the main item that supplies the centre and
 * its turn. The tests follow that main item as lines are added, removed, undone or deleted, and
 * watch when a custom centre replaces its position or is dropped. The last test leaves the
 * session's own selection aside and builds nested line sets by hand, to check how a transform
 * passes down through them.
 */
#include <gtest/gtest.h>

#include "edit/EditFixture.h"
#include "ldraw/model/TLDLineParser.h"
#include "support/MatrixNear.h"

namespace {

using zarvo_test::ChangeRecorder;
using zarvo_test::EditFixture;

// The tests address these lines by index: 0 is the comment, 1 and 3 place the same part at (10, 0,
// -20) and (40, 0, 40), and 2 places another part at (0, -24, 0) with a quarter turn about y.
// Reordering them breaks the expected positions and the shared-part checks.
const char* const kEditSelectionModel =
    "0 Model\r\n"
    "1 4 10 0 -20 1 0 0 0 1 0 0 0 1 3001.dat\r\n"
    "1 1 0 -24 0 0 0 1 0 1 0 -1 0 0 3003.dat\r\n"
    "1 14 40 0 40 1 0 0 0 1 0 0 0 1 3001.dat\r\n";

TEST(TEditSelection, EmptySelectionHasNoMainItemAndAZeroCentre) {
    EditFixture f;
    TEditManagerSession* s = f.open("\\m\\model.ldr", kEditSelectionModel);
    TEditSelection* sel = s->selection();
    TMatrix m;
    EXPECT_FALSE(sel->getMainItemMatrix(m));
    // Starts away from zero so that the checks below prove the call writes zeros even though it
    // returns false.
    TPoint3 c{7, 7, 7};
    EXPECT_FALSE(sel->getCenterPoint(c));
    EXPECT_EQ(c.x, 0);
    EXPECT_EQ(c.y, 0);
    EXPECT_EQ(c.z, 0);
}

TEST(TEditSelection, RecountChoosesTheFirstCandidateWhenTheMainItemGoes) {
    EditFixture f;
    TEditManagerSession* s = f.open("\\m\\model.ldr", kEditSelectionModel);
    TEditSelection* sel = s->selection();
    TLDSubFile* sub = s->subFile();
    // The comment comes first but cannot be the main item.
    sel->selectLines({sub->lineAt(0), sub->lineAt(2), sub->lineAt(3)}, false, 0);
    EXPECT_EQ(sel->mainItem()->line(), sub->lineAt(2));
    EXPECT_EQ(sel->totalLines(), 3);
    TLDRefChain path;
    path.add(sub->lineAt(2));
    // An item is removed by its whole chain, here a chain of one line. It was the main item, so
    // the choice falls on the next line that can be one, lineAt(3), and the total drops from 3 to
    // 2.
    sel->removeItem(path, 0);
    EXPECT_EQ(sel->mainItem()->line(), sub->lineAt(3));
    EXPECT_EQ(sel->totalLines(), 2);
    // Selecting the same line again with keep adds a second item; addLine (unique) does not.
    sel->selectLine(sub->lineAt(3), true, 0);
    // The items are now the comment, lineAt(3) and lineAt(3) again.
    EXPECT_EQ(sel->count(), 3);
    EXPECT_FALSE(sel->addLine(sub->lineAt(3), true, true));
}

// Placed subfiles once each in selection order; the comment places nothing.
// A selection holds one item per line (a large paste selects every pasted line): an item of
// one line keeps room for that line only, not a growth step's worth.
TEST(TEditSelection, OneLineItemsKeepRoomForTheirLineOnly) {
    EditFixture f;
    TEditManagerSession* s = f.open("\\m\\model.ldr", kEditSelectionModel);
    TEditSelection* sel = s->selection();
    TLDSubFile* sub = s->subFile();
    sel->selectLines({sub->lineAt(1), sub->lineAt(2), sub->lineAt(3)}, false, 0);
    // Three items come from selectLines and this one from addLine, so the capacity is checked for
    // both ways of adding.
    sel->addLine(sub->lineAt(0), true, false);
    // Must stop the test on a wrong count, since the loop below would pass without checking
    // anything on an empty selection.
    ASSERT_EQ(sel->count(), 4);
    for (int i = 0; i < sel->count(); ++i)
        EXPECT_EQ(sel->itemAt(i)->lines.capacity, 1) << i;
}

TEST(TEditSelection, CollectsReferencedSubFilesAndTheLinesPlacingThem) {
    EditFixture f;
    TEditManagerSession* s = f.open("\\m\\model.ldr", kEditSelectionModel);
    TEditSelection* sel = s->selection();
    TLDSubFile* sub = s->subFile();
    sel->selectLines({sub->lineAt(0), sub->lineAt(1), sub->lineAt(2), sub->lineAt(3)}, false, 0);
    TLDSubFile* brick = sub->lineAt(1)->getRefSubFile();
    TLDSubFile* plate = sub->lineAt(2)->getRefSubFile();
    ASSERT_TRUE(brick && plate && brick != plate);
    std::vector<TLDSubFile*> used;
    sel->collectRefSubFiles(used);
    // lineAt(3) places the brick a second time, yet the brick is listed once, at the place where
    // lineAt(1) first met it.
    EXPECT_EQ(used, (std::vector<TLDSubFile*>{brick, plate}));
    std::vector<TLDLineBase*> placing;
    // Asks about the brick alone, so lineAt(2), which places the plate, is left out although it is
    // selected.
    sel->collectLinesReferencing({brick}, placing);
    EXPECT_EQ(placing, (std::vector<TLDLineBase*>{sub->lineAt(1), sub->lineAt(3)}));
}

TEST(TEditSelection, CustomCentreWithinTheToleranceIsDropped) {
    EditFixture f;
    TEditManagerSession* s = f.open("\\m\\model.ldr", kEditSelectionModel);
    TEditSelection* sel = s->selection();
    sel->selectLine(s->subFile()->lineAt(1), false, 0);
    // The part stands at (10, 0, -20). Being 0.00005 off in x and 0.00009 off in y counts as that
    // same position, so no custom centre is kept; the next point, 0.0002 off in x, is far enough
    // to be kept.
    sel->updateCustomCenter(TPoint3{10.00005, -0.00009, -20});
    EXPECT_FALSE(sel->hasCustomCenter());
    sel->updateCustomCenter(TPoint3{10.0002, 0, -20});
    EXPECT_TRUE(sel->hasCustomCenter());
    TPoint3 c;
    EXPECT_TRUE(sel->getCenterPoint(c));
    EXPECT_NEAR(c.x, 10.0002, 1e-9);
    // With the static centre a point on the main item stays.
    s->sessionSelection()->setStaticCenter(true);
    sel->updateCustomCenter(TPoint3{10, 0, -20});
    EXPECT_TRUE(sel->hasCustomCenter());
}

// The centre frame: the main item's position apart, its turn with no translation; a custom
// centre takes the position's place and leaves the turn.
TEST(TEditSelection, CentreFrameSplitsPositionAndTurn) {
    EditFixture f;
    TEditManagerSession* s = f.open("\\m\\model.ldr", kEditSelectionModel);
    TEditSelection* sel = s->selection();
    TPoint3 pos{7, 7, 7};
    TMatrix turn;
    EXPECT_FALSE(sel->getCenterFrame(pos, turn));
    // This line is the turned one; with an unturned part a lost rotation would go unnoticed.
    sel->selectLine(s->subFile()->lineAt(2), false, 0);
    ASSERT_TRUE(sel->getCenterFrame(pos, turn));
    EXPECT_EQ(pos, TPoint3(0, -24, 0));
    // The expected turn is the part's own matrix with its position cleared, which is how the frame
    // hands it out.
    TMatrix expected = *s->subFile()->lineAt(2)->getMatrix();
    expected.setPos(TPoint3(0, 0, 0));
    EXPECT_TRUE(zarvo_test::matrixNear(turn, expected));
    sel->updateCustomCenter(TPoint3{5, -24, 0});
    ASSERT_TRUE(sel->getCenterFrame(pos, turn));
    EXPECT_NEAR(pos.x, 5, 1e-9);
    EXPECT_NEAR(pos.y, -24, 1e-9);
    EXPECT_NEAR(pos.z, 0, 1e-9);
    EXPECT_TRUE(zarvo_test::matrixNear(turn, expected));
}

// The reasons that drop a custom centre, with and without an old main item.
TEST(TEditSelection, AfterChangeDropsTheCentreAsTheReasonSays) {
    // One reason code with the outcome expected when afterChange is given an old main item and
    // when it is given null.
    struct Row {
        int reason;
        bool dropsWithMain;
        bool dropsWithoutMain;
    };
    // The codes fall into three groups: some drop the centre in both cases, some, such as 2 and
    // 10, keep it in both, and 6, 7, 11, 16 and 17 drop it only when there is no old main item.
    const Row rows[] = {{0, true, true},    {1, true, true},   {2, false, false},  {3, false, false},
                        {4, true, true},    {5, true, true},   {6, false, true},   {7, false, true},
                        {8, true, true},    {9, true, true},   {10, false, false}, {11, false, true},
                        {16, false, true},  {17, false, true}, {18, false, false}, {19, true, true},
                        {20, false, false}, {22, true, true},  {24, true, true},   {25, false, false}};
    EditFixture f;
    TEditManagerSession* s = f.open("\\m\\model.ldr", kEditSelectionModel);
    TEditSelection* sel = s->selection();
    sel->selectLine(s->subFile()->lineAt(1), false, 0);
    ChangeRecorder rec;
    for (const Row& row : rows) {
        for (bool withMain : {true, false}) {
            // The previous round may have dropped the centre, so each round sets it again. The
            // point is far from the part at (10, 0, -20), so the tolerance does not discard it.
            sel->updateCustomCenter(TPoint3{1, 2, 3});
            ASSERT_TRUE(sel->hasCustomCenter());
            // Read after the centre is set, so that a difference later can come only from
            // afterChange. The version must move exactly when the centre is dropped.
            const uint32_t version = sel->centerVersion();
            sel->afterChange(withMain ? s->subFile()->lineAt(1) : nullptr, row.reason, true);
            const bool dropped = !sel->hasCustomCenter();
            EXPECT_EQ(dropped, withMain ? row.dropsWithMain : row.dropsWithoutMain) << row.reason;
            EXPECT_EQ(sel->centerVersion() != version, dropped) << row.reason;
            // The reason is reported whether or not the centre was dropped.
            EXPECT_EQ(rec.reasons.back(), row.reason);
        }
    }
}

TEST(TEditSelection, UndoingAnInsertionDeselectsAndDeletingDeselects) {
    EditFixture f;
    TEditManagerSession* s = f.open("\\m\\model.ldr", kEditSelectionModel);
    TEditSelection* sel = s->selection();
    TString rest;
    std::vector<std::unique_ptr<TLDLineBase>> lines;
    lines.push_back(parseLDLine(s->subFile()->file(), s->subFile(), TString("1 2 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat"), rest));
    // The parsed lines are handed over and the session returns pointers to the placed ones.
    // placed[0] is used again after the undo and redo, so the test relies on redo bringing back
    // that same object.
    auto placed = s->insertLines(std::move(lines), -1);
    ASSERT_EQ(sel->totalLines(), 1);
    EXPECT_EQ(sel->mainItem()->line(), placed[0]);
    s->undo();
    EXPECT_EQ(sel->totalLines(), 0);
    s->redo();
    sel->selectLines(EditFixture::placed(s), false, 0);
    // The model's three parts and the inserted one make 4. Deleting two leaves 2, and the undo
    // must bring the number back to 4.
    const int before = sel->totalLines();
    sel->selectLine(placed[0], false, 0);
    sel->selectLine(s->subFile()->lineAt(1), true, 0);
    ASSERT_EQ(sel->totalLines(), 2);
    s->deleteSelection();
    EXPECT_EQ(sel->totalLines(), 0);
    EXPECT_EQ(int(EditFixture::placed(s).size()), before - 2);
    s->undo();
    EXPECT_EQ(int(EditFixture::placed(s).size()), before);
}

// One pass over the items: every item whose chain holds a removed line goes, a repeated item
// too, the main item with them; the others keep their order.
TEST(TEditSelection, RemovingManyLinesKeepsTheRestInOrder) {
    EditFixture f;
    TEditManagerSession* s = f.open("\\m\\model.ldr", kEditSelectionModel);
    TEditSelection* sel = s->selection();
    TLDSubFile* sub = s->subFile();
    sel->selectLines({sub->lineAt(1), sub->lineAt(2), sub->lineAt(3)}, false, 0);
    sel->selectLine(sub->lineAt(2), true, 0);  // a second item of the same line
    ASSERT_EQ(sel->count(), 4);
    ASSERT_EQ(sel->mainItem()->line(), sub->lineAt(1));
    // An empty list removes nothing and reports false, and so does a line that is not selected,
    // even when it is given twice.
    EXPECT_FALSE(sel->removeLines({}, true));
    EXPECT_FALSE(sel->removeLines({sub->lineAt(0), sub->lineAt(0)}, true));
    EXPECT_TRUE(sel->removeLines({sub->lineAt(2), sub->lineAt(1)}, true));
    ASSERT_EQ(sel->count(), 1);
    EXPECT_EQ(sel->itemAt(0)->line(), sub->lineAt(3));
    EXPECT_EQ(sel->mainItem()->line(), sub->lineAt(3));
}

TEST(TEditSelection, RefusesOutsideTheEditingModes) {
    // Declared before the fixture, so it is destroyed after it and stays in force for the whole
    // test.
    zarvo_test::AnimationAllowed animation;
    EditFixture f;
    TEditManagerSession* s = f.open("\\m\\model.ldr", kEditSelectionModel);
    s->setIntMode(imAnimation);
    // The refusal must show in the result and also leave the selection empty.
    EXPECT_FALSE(s->selection()->selectLine(s->subFile()->lineAt(1), false, 0));
    EXPECT_EQ(s->selection()->count(), 0);
}

}  // namespace

namespace {

// Each nested level receives the change in its own frame: conjugated by the entry's matrix.
TEST(TEditSelection, TransformingANestedLineSetConjugatesEachLevel) {
    zarvo_test::EditFixture fx;
    TEditManagerSession* s = fx.open("\\m\\n.ldr",
                                     "1 4 5 0 0 0 0 1 0 1 0 -1 0 0 a.ldr\r\n"
                                     "1 1 0 -8 0 1 0 0 0 1 0 0 0 1 b.ldr\r\n"
                                     "1 2 3 4 5 1 0 0 0 1 0 0 0 1 3001.dat\r\n");
    const auto lines = zarvo_test::EditFixture::placed(s);
    ASSERT_EQ(lines.size(), 3u);
    TMatrix m;
    m.translate(1, 2, 3);
    std::vector<std::pair<const TLDLineBase*, TMatrix>> placed;
    // Stores a copy of each reported matrix together with the last line of the entry's chain,
    // which is the line being placed.
    auto record = [&](const TSelItem& entry, const TMatrix& abs) { placed.emplace_back(entry.last(), abs); };

    TEditSelection empty(s, TString("empty"), skUserGroup);
    transformLineSet(empty, m, record);
    EXPECT_TRUE(placed.empty());

    // Two levels: outer entry a.ldr holding a set whose entry b.ldr holds a set with the part.
    TEditSelection inner(s, TString("inner"), skUserGroup), middle(s, TString("middle"), skUserGroup),
        outer(s, TString("outer"), skUserGroup);
    // The sets are linked by plain pointers to these locals, so the inner ones are declared first
    // and outlive the outer one that points to them.
    inner.addLine(lines[2], true, false);
    auto b = std::make_unique<TSelItem>(lines[1]);
    b->nested = &inner;
    middle.appendItem(b, true, false);
    auto a = std::make_unique<TSelItem>(lines[0]);
    a->nested = &middle;
    outer.appendItem(a, true, false);
    transformLineSet(outer, m, record);
    // Entries that hold a nested set are not reported themselves; the one call is for the part at
    // the bottom.
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].first, lines[2]);
    // Works on a copy because invert changes its matrix in place. For a pure translation the
    // frame's own shift cancels out, so here only the quarter turn of a.ldr alters the move (1, 2,
    // 3), and its y part stays 2.
    auto conj = [](const TMatrix& frame, const TMatrix& change) {
        TMatrix inv = frame;
        inv.invert();
        return frame * change * inv;
    };
    const TMatrix expected = *lines[2]->getMatrix() * conj(*lines[1]->getMatrix(), conj(*lines[0]->getMatrix(), m));
    EXPECT_TRUE(zarvo_test::matrixNear(placed[0].second, expected, 1e-9));

    // The identity keeps every placement.
    placed.clear();
    TEditSelection flat(s, TString("flat"), skUserGroup);
    flat.addLine(lines[2], true, false);
    transformLineSet(flat, TMatrix(), record);
    ASSERT_EQ(placed.size(), 1u);
    // A tolerance of 0 means the identity may not leave even a rounding error in the placement.
    EXPECT_TRUE(zarvo_test::matrixNear(placed[0].second, *lines[2]->getMatrix(), 0));
}

}  // namespace
