/*
 * Exercises hiding and showing of model lines through an edit session's hide list, working
 * together with the session's selection. Each test opens the same small model in its own fixture,
 * selects lines, hides them, and then checks hidden state, the resulting selection and the return
 * values. Hides are grouped into steps, so what an undo brings back depends on the order of the
 * earlier hide calls.
 */
#include <gtest/gtest.h>

#include "edit/EditFixture.h"
#include "edit/THiddenLines.h"
#include "edit/TSelectionCommands.h"

namespace {

using zarvo_test::ChangeRecorder;
using zarvo_test::EditFixture;
using zarvo_test::savedText;

const char* const kHiddenLinesModel =
    "0 Model\r\n"
    "1 4 10 0 -20 1 0 0 0 1 0 0 0 1 3001.dat\r\n"
    "1 1 0 -24 0 1 0 0 0 1 0 0 0 1 3003.dat\r\n"
    "1 14 40 0 40 1 0 0 0 1 0 0 0 1 3001.dat\r\n"
    "1 2 80 0 0 1 0 0 0 1 0 0 0 1 3004.dat\r\n";

// Comparisons against this result depend on order, since vectors are compared element by element.
std::vector<TLDLineBase*> selectedLines(TEditManagerSession* s) {
    std::vector<TLDLineBase*> out;
    s->selection()->collectLines(out);
    return out;
}

TEST(THideList, UndoingTheLastHideShowsOnlyItsLines) {
    EditFixture f;
    TEditManagerSession* s = f.open("\\m\\h.ldr", kHiddenLinesModel);
    const std::string original = savedText(s->subFile()->file());
    auto lines = EditFixture::placed(s);
    THideList* hide = s->hideList();
    s->selection()->selectLines({lines[0]}, false, 0);
    ASSERT_TRUE(hide->hideSelection());
    EXPECT_EQ(s->selection()->count(), 0);
    s->selection()->selectLines({lines[1], lines[2]}, false, 0);
    ASSERT_TRUE(hide->hideSelection());
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(hide->isHidden(lines[size_t(i)])) << i;
    EXPECT_FALSE(hide->isHidden(lines[3]));

    // With true passed, the lines shown again become the selection.
    ASSERT_TRUE(hide->undoLastHide(true));
    EXPECT_TRUE(hide->isHidden(lines[0]));
    EXPECT_FALSE(hide->isHidden(lines[1]));
    EXPECT_FALSE(hide->isHidden(lines[2]));
    EXPECT_EQ(selectedLines(s), (std::vector<TLDLineBase*>{lines[1], lines[2]}));
    // A selection change moves the counter; the stamps are rewritten and the line stays hidden.
    s->selection()->selectLines({lines[3]}, false, 0);
    EXPECT_TRUE(hide->isHidden(lines[0]));
    // Hiding touches no line of the file, and no entry of the history.
    EXPECT_EQ(savedText(s->subFile()->file()), original);
    EXPECT_EQ(s->historyCount(), 0);

    s->selection()->selectLines({lines[3]}, false, 0);
    ASSERT_TRUE(hide->hideSelection());
    // Two steps are pending here, {0} and {3}; both are undone at once and their lines selected
    // together. Nothing is left afterwards, so a further undo returns false.
    ASSERT_TRUE(hide->undoAllHides(true));
    EXPECT_EQ(selectedLines(s), (std::vector<TLDLineBase*>{lines[0], lines[3]}));
    for (TLDLineBase* l : lines)
        EXPECT_FALSE(hide->isHidden(l));
    EXPECT_FALSE(hide->undoLastHide(true));
}

TEST(THideList, LinesThatCannotBeHiddenStaySelected) {
    EditFixture f;
    TEditManagerSession* s = f.open("\\m\\h.ldr", kHiddenLinesModel);
    TLDLineBase* comment = s->subFile()->lineAt(0);
    auto lines = EditFixture::placed(s);
    THideList* hide = s->hideList();
    s->selection()->selectLines({comment}, false, 0);
    // With nothing hideable selected, the call returns false and leaves the selection as it was.
    EXPECT_FALSE(hide->hideSelection());
    EXPECT_EQ(s->selection()->count(), 1);

    ChangeRecorder rec;
    s->selection()->selectLines({comment, lines[0]}, false, 0);
    // Drops the notification from selectLines, so the check below sees only what the hide sends:
    // one srHidden for a mixed selection.
    rec.reasons.clear();
    ASSERT_TRUE(hide->hideSelection());
    EXPECT_EQ(selectedLines(s), (std::vector<TLDLineBase*>{comment}));
    EXPECT_EQ(rec.reasons, (std::vector<int>{srHidden}));
    EXPECT_TRUE(hide->isHidden(lines[0]));
}

TEST(THideList, ShowSelectedTakesOnlyHiddenLinesOut) {
    EditFixture f;
    TEditManagerSession* s = f.open("\\m\\h.ldr", kHiddenLinesModel);
    auto lines = EditFixture::placed(s);
    THideList* hide = s->hideList();
    s->selection()->selectLines({lines[0], lines[1]}, false, 0);
    ASSERT_TRUE(hide->hideSelection());
    ChangeRecorder rec;
    s->selection()->selectLines({lines[2]}, false, 0);
    // Taken after the selection change, so its own notifications are already counted and a refused
    // show must add none.
    const size_t before = rec.reasons.size() + size_t(rec.contentChanged);
    EXPECT_FALSE(hide->showSelected());
    EXPECT_EQ(rec.reasons.size() + size_t(rec.contentChanged), before);
    s->selection()->selectLines({lines[1]}, false, 0);
    EXPECT_TRUE(hide->showSelected());
    EXPECT_TRUE(hide->isHidden(lines[0]));
    EXPECT_FALSE(hide->isHidden(lines[1]));
    EXPECT_EQ(hide->stepCount(), 1);
}

TEST(THideList, SelectAllInTheViewsSkipsHiddenLines) {
    EditFixture f;
    TEditManagerSession* s = f.open("\\m\\h.ldr", kHiddenLinesModel);
    auto lines = EditFixture::placed(s);
    s->selection()->selectLines({lines[1]}, false, 0);
    ASSERT_TRUE(s->hideList()->hideSelection());
    ASSERT_TRUE(s->selection()->selectAll(true, false));
    EXPECT_EQ(selectedLines(s), (std::vector<TLDLineBase*>{lines[0], lines[2], lines[3]}));
    s->selection()->clear(0);
    // With false as first argument the hidden line is included: 4 lines rather than 3. The text
    // line is not selected either way.
    ASSERT_TRUE(s->selection()->selectAll(false, false));
    EXPECT_EQ(selectedLines(s).size(), 4u);
}

}  // namespace
