/*
 * Drives editing sessions over small in-memory LDraw models and checks what each command leaves
 * behind: the saved text, the undo history, the current step and the notices posted. The usual
 * path is that a fixture opens a model, lines are selected, a session command commits a change
 * group, and undo and redo replay that group. The selection must be made before the command, since
 * most commands act on it. Recorders subscribe just before the action under test, so their lists
 * hold only what that action posts. Comparing saved text rather than parsed values also catches
 * spacing and decimals lost by an undo.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "edit/EditFixture.h"
#include "edit/TEditManager.h"
#include "edit/TChangeItems.h"
#include "edit/TEditSelection.h"
#include "edit/TSessionInfoSource.h"
#include "edit/TUndoCheck.h"
#include "ldraw/meta/TCommentMetaLine.h"
#include "ldraw/meta/TLDUserRefMetaLine.h"
#include "ldraw/model/TLDLineParser.h"
#include "ldraw/model/TLDChangeHook.h"
#include "support/LogCapture.h"
#include "support/MatrixNear.h"
#include "support/ShouldNotHappenWatch.h"

namespace {

using zarvo_test::ChangeRecorder;
using zarvo_test::EditFixture;
using zarvo_test::savedText;

// Written with spacing and decimals a rebuilt line would not reproduce.
const char* const kEditManagerSessionModel =
    "0 Model\r\n"
    "0 Author: Someone [someone]\r\n"
    "1 4 10.000 0 -20 1 0 0 0 1 0 0 0 1 3001.dat\r\n"
    "1  1 0 -24 0 0 0 1 0 1 0 -1 0 0 3003.dat\r\n"
    "2 24 0 0 0 10 0 0\r\n"
    "1 14 40 0 40 1 0 0 0 1 0 0 0 1 3001.dat\r\n";

// The line is built against the session's own file and subfile but is not yet placed in it; the
// caller owns it until it moves it into an insert call. What comes back in rest is dropped, so
// text should hold a single line.
std::unique_ptr<TLDLineBase> parsed(TEditManagerSession* s, const char* text) {
    TString rest;
    return parseLDLine(s->subFile()->file(), s->subFile(), TString(text), rest);
}

// One row of the table below. The edit runs with the placed lines already selected and must commit
// exactly one group, whose notification kind is given here; the same kind is expected again for
// the undo and the redo.
struct EditCase {
    const char* name;
    int kind;
    std::function<void(EditFixture&, TEditManagerSession*)> edit;
};

// Every change kind is one entry that undo reverts to the very text read and redo repeats.
TEST(TEditManagerSession, EveryChangeIsOneEntryThatUndoesToTheSameText) {
    const EditCase cases[] = {
        {"move", 89,
         [](EditFixture&, TEditManagerSession* s) {
             TMatrix m;
             m.translate(20, -8, 0);
             s->transformSelection(m, false);
         }},
        {"rotate", 89, [](EditFixture&, TEditManagerSession* s) { EXPECT_TRUE(s->rotateSelection(1, -1)); }},
        {"recolour", 91, [](EditFixture& f, TEditManagerSession* s) { s->setSelectionColor(f.docs.getColor(2)); }},
        {"replace", 90,
         [](EditFixture& f, TEditManagerSession* s) {
             // The null colour asks for the part to change and the colours to stay, so only kind
             // 90 is posted. With a colour given, the same call makes a compound of 90 and 91, as
             // the next test shows.
             s->replaceSelectedParts(f.docs.load("\\lib\\3004.dat", "0 brick\r\n")->mainSubFile(), nullptr);
         }},
        {"delete", 88, [](EditFixture&, TEditManagerSession* s) { EXPECT_TRUE(s->deleteSelection()); }},
        {"insert", 87,
         [](EditFixture&, TEditManagerSession* s) {
             // The only case that does not depend on the selection. Position 3 falls among the
             // existing lines rather than at the end, so undo has to close the gap and leave the
             // neighbouring lines in their old order.
             std::vector<std::unique_ptr<TLDLineBase>> lines;
             lines.push_back(parsed(s, "1 7 0 -48 0 1 0 0 0 1 0 0 0 1 3005.dat"));
             EXPECT_EQ(s->insertLines(std::move(lines), 3).size(), 1u);
         }},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case gives an empty history, so the count of 1 and the refused
        // second undo and redo hold whichever case ran before.
        EditFixture f;
        TEditManagerSession* s = f.open("\\m\\model.ldr", kEditManagerSessionModel);
        const std::string original = savedText(s->subFile()->file());
        ASSERT_TRUE(s->selection()->selectLines(EditFixture::placed(s), false, srSelectAll));
        // Created after the selection and before the edit, so the list compared at the end starts
        // with the edit's own notice.
        ChangeRecorder rec;
        c.edit(f, s);
        ASSERT_EQ(s->historyCount(), 1);
        const std::string edited = savedText(s->subFile()->file());
        // Guards against a command that commits a group but alters nothing; without it the undo
        // comparison would pass trivially.
        EXPECT_NE(edited, original);
        EXPECT_TRUE(s->undo());
        EXPECT_EQ(savedText(s->subFile()->file()), original);
        EXPECT_FALSE(s->undo());
        EXPECT_TRUE(s->redo());
        EXPECT_EQ(savedText(s->subFile()->file()), edited);
        EXPECT_FALSE(s->redo());
        // The second number is 1 for a group applied and 0 for one reverted. The move gives
        // {89,1}, {89,0}, {89,1} for commit, undo and redo. The refused second undo and second
        // redo must post nothing, or the list would be longer than three.
        const std::vector<std::pair<int, int>> expected = {{c.kind, 1}, {c.kind, 0}, {c.kind, 1}};
        EXPECT_EQ(rec.changes, expected);
    }
}

// A replacement that also recolours is one history entry of kind 0 holding two inner groups. The
// wrapper posts no kind of its own: listeners see 90 then 91 on commit, and 91 then 90 on undo,
// because the change made last has to be taken back first.
TEST(TEditManagerSession, CompoundPostsInnerKindsInOrderAndReversedOnUndo) {
    EditFixture f;
    TEditManagerSession* s = f.open("\\m\\model.ldr", kEditManagerSessionModel);
    const std::string original = savedText(s->subFile()->file());
    s->selection()->selectLines(EditFixture::placed(s), false, 0);
    ChangeRecorder rec;
    s->replaceSelectedParts(f.docs.load("\\lib\\3004.dat", "0 brick\r\n")->mainSubFile(), f.docs.getColor(5));
    ASSERT_EQ(s->historyCount(), 1);
    EXPECT_EQ(s->historyAt(0)->kind(), 0);
    s->undo();
    EXPECT_EQ(savedText(s->subFile()->file()), original);
    const std::vector<std::pair<int, int>> expected = {{90, 1}, {91, 1}, {91, 0}, {90, 0}};
    EXPECT_EQ(rec.changes, expected);
}

// A line that says it takes parts but makes no change for any.
struct RefusingLine : TCommentMetaLine {
    using TCommentMetaLine::TCommentMetaLine;
    // Only the question is overridden; whatever would make the change is inherited from the plain
    // comment line. The session therefore gets a yes followed by no change, and has to report that
    // with a message instead of committing an empty group.
    bool canAssignPart(TLDSubFile*) const override { return true; }
};

// A part given to one selected line that takes parts becomes the line's own change; any other
// selection has its references replaced.
TEST(TEditManagerSession, ReplacingGivesThePartToASingleLineThatTakesOne) {
    const char* const model =
        "0 Mirrored\r\n"
        "0 !ZARVO MIRROR_INFO [baseFlip=Z]\r\n"
        "0 a comment\r\n"
        "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n";
    struct Case {
        const char* name;
        std::vector<int> lines;  // selected line indexes (4: a RefusingLine)
        int kind;                // the committed group; -1: nothing
        const char* message;
        const char* mirrorLine;  // the MIRROR_INFO line afterwards
    };
    const char* const untouched = "0 !ZARVO MIRROR_INFO [baseFlip=Z]";
    const Case cases[] = {
        {"mirror info takes the part", {1}, 105, "",
         "0 !ZARVO MIRROR_INFO [baseFlip=Z] [counterPart=3004.dat] [posCor=0 0 0] [oriCor=1 0 0 0 1 0 0 0 1] "
         "[inheritable=false]"},
        {"a line that makes no change", {4}, -1, "Can not assign this kind of part to the current selection.",
         untouched},
        {"with a reference the references change", {1, 3}, 90, "", untouched},
        {"a comment takes no part", {2}, -1, "", untouched},
    };
    zarvo_test::DocOptions library;
    library.locationKind = 2;
    library.part = true;
    // The expected MIRROR_INFO text names the part as 3004.dat, this source name, and not by the
    // longer path it is loaded from.
    library.sourceName = "3004.dat";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditFixture f;
        TLDSubFile* brick = f.docs.load("\\lib\\parts\\3004.dat", "0 brick\r\n", library)->mainSubFile();
        TEditManagerSession* s = f.open("\\m\\mirror.ldr", model);
        TLDFile* file = s->subFile()->file();
        // Inserted straight into the file, so it makes no history entry and the counts below start
        // from 0. Index 4 is the end of the four-line model, which leaves the indexes 1 to 3 used
        // by the cases unchanged. It has to happen before the text is saved for comparison, or
        // undo could never match it.
        file->insertLineAt(s->subFile(), 4, std::make_unique<RefusingLine>(file, TString("0 refusing"), s->subFile()));
        const std::string original = savedText(file);
        std::vector<TLDLineBase*> lines;
        for (int i : c.lines)
            lines.push_back(s->subFile()->lineAt(i));
        ASSERT_TRUE(s->selection()->selectLines(lines, false, 0));
        s->replaceSelectedParts(brick, nullptr);
        EXPECT_EQ(s->lastMessage().toUtf8(), c.message);
        EXPECT_EQ(s->toolMode(), tmNone);
        TString mirror;
        s->subFile()->lineAt(1)->getClipboardText(mirror);
        EXPECT_EQ(mirror.toUtf8(), c.mirrorLine);
        // Refused cases must leave neither an entry nor a changed byte in the saved text; there is
        // nothing to undo, so the rest of the loop body does not apply.
        if (c.kind < 0) {
            EXPECT_EQ(s->historyCount(), 0);
            EXPECT_EQ(savedText(file), original);
            continue;
        }
        ASSERT_EQ(s->historyCount(), 1);
        EXPECT_EQ(s->historyAt(0)->kind(), c.kind);
        const std::string edited = savedText(file);
        EXPECT_NE(edited, original);
        EXPECT_TRUE(s->undo());
        EXPECT_EQ(savedText(file), original);
        EXPECT_TRUE(s->redo());
        EXPECT_EQ(savedText(file), edited);
    }
}

TEST(TEditManagerSession, HistoryStepsOverGroupsThatChangeNothingAndRedoesOneGroup) {
    EditFixture f;
    TEditManagerSession* s = f.open("\\m\\model.ldr", kEditManagerSessionModel);
    const std::string original = savedText(s->subFile()->file());
    TEditSelection* sel = s->selection();
    sel->selectLines(EditFixture::placed(s), false, 0);
    TMatrix m;
    m.translate(0, -24, 0);
    s->transformSelection(m, false);
    const std::string moved = savedText(s->subFile()->file());
    // A centre group, made inert once the centre is dropped by a new selection.
    sel->updateCustomCenter(TPoint3{1, 2, 3});
    auto centre = std::make_unique<TChangeList>(s, 94);
    centre->addSelCenterItem(TPoint3{5, 5, 5});
    s->commitChange(std::move(centre));
    sel->selectLines(EditFixture::placed(s), false, srReplaced);
    ASSERT_EQ(s->historyCount(), 2);
    ChangeRecorder rec;
    EXPECT_TRUE(s->undo());  // steps over the centre group into the move
    EXPECT_EQ(s->historyPos(), -1);
    EXPECT_EQ(savedText(s->subFile()->file()), original);
    // The group stepped over still posts its kind, so listeners see {94,0} before the {89,0} of
    // the move that really changes the text.
    const std::vector<std::pair<int, int>> undone = {{94, 0}, {89, 0}};
    EXPECT_EQ(rec.changes, undone);
    // Redo applies one group and stops: the move is at index 0 and the centre group stays ahead at
    // index 1. The next commit cuts off that tail and takes index 1 itself, which is why the count
    // stays at 2 and does not become 3.
    EXPECT_TRUE(s->redo());
    EXPECT_EQ(s->historyPos(), 0);
    EXPECT_EQ(savedText(s->subFile()->file()), moved);
    // A new commit drops the redo tail.
    s->transformSelection(m, false);
    EXPECT_EQ(s->historyCount(), 2);
    EXPECT_EQ(s->historyPos(), 1);
}

TEST(TEditManagerSession, ClosingFilesPurgesTheirChangesAndKeepsThePosition) {
    EditFixture f;
    TEditManagerSession* s = f.open("\\m\\model.ldr", kEditManagerSessionModel);
    TEditManagerSession* other = f.open("\\m\\other.ldr", "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n");
    s->selection()->selectLines(EditFixture::placed(s), false, 0);
    other->selection()->selectLines(EditFixture::placed(other), false, 0);
    TMatrix m;
    m.translate(10, 0, 0);
    s->transformSelection(m, false);
    // Groups of the session that name the other file: a reference to its subfile.
    s->replaceSelectedParts(other->subFile(), nullptr);
    s->transformSelection(m, false);
    // The history now holds move, replace, move at indexes 0, 1 and 2, and this undo puts the
    // position at 1, on the replacement that refers to the other file. Closing that file removes
    // index 1, so two groups remain and the position falls back to 0, the first move. The second
    // move stays ahead as a possible redo.
    s->undo();
    ASSERT_EQ(s->historyCount(), 3);
    ASSERT_EQ(s->historyPos(), 1);
    // The notice carries only the address of this vector, so it has to stay alive until the post
    // has returned.
    std::vector<TLDFile*> closing = {other->subFile()->file()};
    TLDFileNotification msg(25, TLDFileNotice{nullptr, &closing});
    f.hub.post(msg);
    EXPECT_EQ(s->historyCount(), 2);
    EXPECT_EQ(s->historyPos(), 0);
    EXPECT_EQ(s->historyAt(0)->kind(), 89);
}

TEST(TEditManagerSession, GuardRefusesOutsideTheEditingModes) {
    EditFixture f;
    TEditManagerSession* s = f.open("\\m\\model.ldr", kEditManagerSessionModel);
    s->selection()->selectLines(EditFixture::placed(s), false, 0);
    // The selection is valid for rotating, so the refusal can come only from the interaction mode.
    // It leaves a message and no history entry.
    s->setIntMode(imView);
    EXPECT_FALSE(s->rotateSelection(0, 1));
    EXPECT_EQ(s->lastMessage().toUtf8(), "Editing is disabled in the current interaction mode.");
    EXPECT_EQ(s->historyCount(), 0);
    s->setIntMode(imNormal);
    // Back in an editing mode, the guard's other condition is reached: the author line has no
    // position, so the rotation is refused with a different message.
    TLDLineBase* author = s->subFile()->lineAt(1);
    ASSERT_TRUE(s->selection()->selectLine(author, false, 0));
    EXPECT_FALSE(s->rotateSelection(0, 1));
    EXPECT_EQ(s->lastMessage().toUtf8(),
              "The selection must have editable positional information for this kind of action.");
}

TEST(TEditManagerSession, RotatingBackAndForthRestoresEveryMatrix) {
    EditFixture f;
    TEditManagerSession* s = f.open("\\m\\model.ldr", kEditManagerSessionModel);
    auto lines = EditFixture::placed(s);
    s->selection()->selectLines(lines, false, 0);
    std::vector<TMatrix> before;
    // Copies of the matrices, not pointers to them: the rotation writes to the same line objects,
    // so stored pointers would compare each matrix with itself.
    for (auto* l : lines)
        before.push_back(*l->getMatrix());
    s->setRotateStep(22.5);
    s->rotateSelection(1, -1);
    // Proves that the first rotation did something; otherwise two calls without effect would pass
    // the loop below. The comparisons allow 1e-9 because turning by 22.5 degrees and back leaves
    // rounding errors.
    EXPECT_FALSE(zarvo_test::matrixNear(*lines[1]->getMatrix(), before[1], 1e-9));
    s->rotateSelection(1, 1);
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(zarvo_test::matrixNear(*lines[i]->getMatrix(), before[i], 1e-9)) << i;
}

TEST(TEditManagerSession, AuthorItemSetsAndRevertsTheThreeValues) {
    EditFixture f;
    TEditManagerSession* s = f.open("\\m\\model.ldr", kEditManagerSessionModel);
    auto* author = static_cast<TLDAuthorMetaLine*>(s->subFile()->lineAt(1));
    const std::string original = savedText(s->subFile()->file());
    auto group = std::make_unique<TChangeList>(s, 105);
    // With false as the third value the rebuilt line puts the user name in braces, where the file
    // had square brackets. Undo therefore has to bring back the bracket style as well as both
    // names.
    group->addItem(std::make_unique<TAuthorChangeItem>(author, TString("Other One"), TString("other"), false));
    s->commitAndRefresh(std::move(group));
    EXPECT_EQ(author->text().toUtf8(), "0 Author: Other One {other}");
    s->undo();
    EXPECT_EQ(savedText(s->subFile()->file()), original);
}

// The inner line is stored in the coordinates of sub.ldr, while the move is given in those of the
// top model. The outer reference turns x into -z and adds 100, so the inner origin 10 0 0 appears
// at 0 0 90. Moving it by 5 along z must give 0 0 95, which means the inner line's own x becomes
// 5, not that its z becomes 5.
TEST(TChangeItems, MatrixItemFromAChainWorksInModelSpace) {
    EditFixture f;
    f.docs.load("\\m\\sub.ldr", "1 4 10 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n");
    TEditManagerSession* s = f.open("\\m\\top.ldr", "1 16 0 0 100 0 0 1 0 1 0 -1 0 0 sub.ldr\r\n");
    TLDLineBase* outer = s->subFile()->lineAt(0);
    TLDLineBase* inner = outer->getRefSubFile()->lineAt(0);
    TLDRefChain chain;
    chain.add(outer);
    chain.add(inner);
    TMatrix before;
    chain.getMatrix(before);
    TMatrix move;
    move.translate(0, 0, 5);
    auto group = std::make_unique<TChangeList>(s, 89);
    group->addItem(TLineMatrixMutation::fromChain(chain, move, false));
    s->commitChange(std::move(group));
    TMatrix after, expected;
    chain.getMatrix(after);
    // The chain's placement comes first and the move second, which makes the move act along the
    // axes of the top model. Swapping the operands would move along the turned axes instead.
    expected.mul(before, move);
    EXPECT_TRUE(zarvo_test::matrixNear(after, expected, 1e-9));
    s->undo();
    EXPECT_EQ(inner->text().toUtf8(), "1 4 10 0 0 1 0 0 0 1 0 0 0 1 3001.dat");
}

// These are upper limits on the objects themselves; memory that an item allocates separately is
// not counted by sizeof. A new field in either item can exceed them.
TEST(TChangeItems, MoveItemsStayCompact) {
    EXPECT_LE(sizeof(TLineMoveMutation), 200u);
    EXPECT_LE(sizeof(TLineColorMutation), 64u);
}

}  // namespace

namespace {

// Two STEP lines divide three references into three steps of one reference each. Counting from 0,
// the references are at indexes 1, 3 and 5 and the STEP lines at 2 and 4; later tests rely on
// these positions.
const char* const kStepped =
    "0 Steps\r\n"
    "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n"
    "0 STEP\r\n"
    "1 1 0 -24 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n"
    "0 STEP\r\n"
    "1 2 0 -48 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n";

// Steps count from 1, and a request outside the range is clamped: -5 gives 1 and 99 gives 3. The
// return value tells whether the current step changed, so going one further at either end returns
// false.
TEST(TEditManagerSessionSteps, NavigationClampsAndPostsOnlyOnChange) {
    EditFixture f;
    TEditManagerSession* s = f.open("\\m\\steps.ldr", kStepped);
    EXPECT_EQ(s->getStepCount(), 3);
    EXPECT_EQ(s->getCurStep(), 3);  // opens at the last step
    EXPECT_FALSE(s->gotoStep(1, true, true));
    EXPECT_TRUE(s->setCurStep(-5, true));
    EXPECT_EQ(s->getCurStep(), 1);
    EXPECT_FALSE(s->gotoStep(-1, true, true));
    EXPECT_TRUE(s->setCurStep(99, true));
    EXPECT_EQ(s->getCurStep(), 3);
    EXPECT_TRUE(s->gotoStep(-1, true, true));
    EXPECT_EQ(s->getCurStep(), 2);
    // Moving back drops the selected lines after the step.
    s->selection()->selectLines(EditFixture::placed(s), false, 0);
    EXPECT_EQ(s->selection()->totalLines(), 3);
    // With false as the second argument the number is a step to go to, not an offset. Step 1 holds
    // only the first reference, so one of the three selected lines survives.
    s->gotoStep(1, false, true);
    EXPECT_EQ(s->selection()->totalLines(), 1);
}

// Asked while its file is still being read, a session stores no step: once the file is
// read it opens at its last step.
TEST(TEditManagerSessionSteps, AStepAskedWhileLoadingLeavesTheSessionAtTheLastStep) {
    EditFixture f;
    // A file registered for reading: its main subfile exists, its lines come later.
    f.docs.files.push_back(
        std::make_unique<TLDFile>(TString("\\m\\late.ldr"), TString(), lkPlain, dkUnknown, false, false));
    TLDFile* file = f.docs.files.back().get();
    f.sessions.push_back(std::make_unique<TEditManagerSession>(file->mainSubFile()));
    TEditManagerSession* s = f.sessions.back().get();
    EXPECT_EQ(s->getCurStep(), 1) << "not read yet";
    // The unread file counts as being at step 1, so this asks for the step already reported. Were
    // it stored as a choice, the session would stay at 1 after reading instead of opening at 3.
    EXPECT_FALSE(s->setCurStep(1, false));
    TLogContext log("Loading", "late.ldr");
    for (const char* text : {"1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat", "0 STEP", "1 1 0 -24 0 1 0 0 0 1 0 0 0 1 3001.dat",
                             "0 STEP", "1 2 0 -48 0 1 0 0 0 1 0 0 0 1 3001.dat"})
        file->parseAndAddLine(&log, TString(text), false);
    file->splitMPD(&log);
    // The session was built on this subfile object, so splitting the file must keep the object and
    // not put a new one in its place.
    ASSERT_EQ(file->mainSubFile(), s->subFile());
    s->subFile()->analyse(&log, true);
    s->subFile()->resolveRefs(&log, true);
    file->markChanged();
    EXPECT_EQ(s->getStepCount(), 3);
    EXPECT_EQ(s->getCurStep(), 3);
}

// Part, path and spring content have no steps: every step command refuses quietly and the
// session stays where it was.
TEST(TEditManagerSessionSteps, StepCommandsRefuseQuietlyOnPartPathAndSpringContent) {
    for (TLDDocKind kind : {dkPart, dkPath, dkSpring}) {
        SCOPED_TRACE(int(kind));
        EditFixture f;
        TEditManagerSession* s = f.open("\\m\\steps.ldr", kStepped);
        const std::string original = savedText(s->subFile()->file());
        ASSERT_EQ(s->getCurStep(), 3);
        s->subFile()->setSession(s, kind);
        // Makes sure the kind really took the content away from model level; otherwise the
        // refusals below would be tested on ordinary stepped content.
        ASSERT_NE(s->contentLevel(), clModel);
        EXPECT_FALSE(s->setCurStep(1, true));
        EXPECT_FALSE(s->gotoStep(0, false, true));
        EXPECT_FALSE(s->gotoStep(-1, true, true));
        EXPECT_EQ(s->getCurStep(), 3);
        EXPECT_FALSE(s->insertStep(false));
        EXPECT_FALSE(s->insertStep(true));
        EXPECT_FALSE(s->deleteStep());
        EXPECT_FALSE(s->editStep());
        // Selecting first rules out an empty selection as the reason for the refusal that follows.
        // The message must stay empty, unlike the refusals of the mode guard and of deleting the
        // last step.
        ASSERT_TRUE(s->selection()->selectLines(EditFixture::placed(s), false, 0));
        EXPECT_FALSE(s->insertStepAtSelection());
        EXPECT_TRUE(s->lastMessage().isEmpty()) << s->lastMessage().toUtf8();
        EXPECT_EQ(s->historyCount(), 0);
        EXPECT_EQ(savedText(s->subFile()->file()), original);
        s->subFile()->setSession(s, dkUnknown);
    }
}

// Red and the buffer store in step 1, yellow in step 2, the retrieve and green in step 3.
const char* const kBuffered =
    "0 Buffers\r\n"
    "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n"
    "0 BUFEXCHG A STORE\r\n"
    "0 STEP\r\n"
    "1 14 0 -24 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n"
    "0 STEP\r\n"
    "0 BUFEXCHG A RETRIEVE\r\n"
    "1 2 0 -48 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n";

// With buffer exchange on, what the retrieve hides follows the current step however it is
// reached; switched off, stepping leaves every line shown.
TEST(TEditManagerSessionSteps, BufferExchangeVisibilityFollowsTheCurrentStep) {
    EditFixture f;
    TEditManagerSession* s = f.open("\\m\\buffered.ldr", kBuffered);
    // The yellow reference comes after the store and before the retrieve, so returning to the
    // stored state hides it. Red was placed before the store and green after the retrieve, so
    // neither would show the effect.
    TLDLineBase* yellow = EditFixture::placed(s)[1];
    // This bit follows the buffer exchange and not whether the step has been reached: at step 1 it
    // is set, although yellow belongs to step 2.
    auto shownAtStep = [yellow] { return (yellow->visibility & 2) != 0; };
    ASSERT_EQ(s->getCurStep(), 3);
    ASSERT_FALSE(shownAtStep());
    EXPECT_TRUE(s->setCurStep(1, true));
    EXPECT_TRUE(shownAtStep());
    s->setUseBufExChg(false);
    s->setUseBufExChg(true);
    EXPECT_TRUE(s->gotoStep(-1, false, true));
    EXPECT_FALSE(shownAtStep()) << "the last step hides it as when opened";
    EXPECT_TRUE(s->gotoStep(-1, true, true));
    EXPECT_TRUE(shownAtStep());
    s->setUseBufExChg(false);
    // Step 3 is the one where the retrieve would hide yellow. Visiting it before and after step 1
    // checks that neither direction clears a bit while the exchange is off; 3 means both low bits
    // are set.
    for (int step : {3, 1, 3}) {
        s->setCurStep(step, true);
        EXPECT_EQ(yellow->visibility, 3) << "step " << step;
    }
}

// The library marks the subfiles an edit adds or removes lines of; the session flushes them
// after a commit, an undo and a redo, and the flush shows the current step again.
TEST(TEditManagerSessionSteps, EditsFlushTheMarkedSubFilesAndTheStepViewFollows) {
    struct MarkingDocs : zarvo_test::DocFixture {
        void markSubFileChanged(TLDSubFile* subFile) override { marked.push_back(subFile); }
        // Each call is counted, even with nothing marked, but the view is refreshed only when
        // lines were added or removed. The session pointer is null until the session exists, so a
        // flush while the model loads does not reach it.
        void flushChangedSubFiles() override {
            ++flushes;
            if (session && !marked.empty())
                session->refreshStepView();
            marked.clear();
        }
        std::vector<TLDSubFile*> marked;
        int flushes = 0;
        TEditManagerSession* session = nullptr;
    };
    TNotifyHub hub;
    // The hub is installed before the documents and the session are made. The inner block destroys
    // both before the hub is taken away again, so nothing is left using it.
    setNotifyHub(&hub);
    {
        MarkingDocs docs;
        TLDFile* file = docs.load("\\m\\buffered.ldr", kBuffered);
        TEditManagerSession s(file->mainSubFile());
        docs.session = &s;
        TLDLineBase* yellow = EditFixture::placed(&s)[1];
        TLDLineBase* retrieve = nullptr;
        for (int i = 0; i < s.subFile()->lineCount(); ++i)
            if (s.subFile()->lineAt(i)->getRawText().toUtf8().find("RETRIEVE") != std::string::npos)
                retrieve = s.subFile()->lineAt(i);
        ASSERT_NE(retrieve, nullptr);
        ASSERT_EQ(s.getCurStep(), 3);
        ASSERT_EQ(yellow->visibility & 2, 0);
        s.selection()->selectLines({retrieve}, false, 0);
        ASSERT_TRUE(s.deleteSelection());
        EXPECT_EQ(docs.flushes, 1);
        EXPECT_NE(yellow->visibility & 2, 0) << "no retrieve hides it any more";
        s.undo();
        EXPECT_EQ(docs.flushes, 2);
        EXPECT_EQ(yellow->visibility & 2, 0);
        s.redo();
        EXPECT_EQ(docs.flushes, 3);
        EXPECT_NE(yellow->visibility & 2, 0);
    }
    setNotifyHub(nullptr);
}

TEST(TEditManagerSessionSteps, InsertAndDeleteStepsAreEntriesWithTheirMessages) {
    EditFixture f;
    TEditManagerSession* s = f.open("\\m\\steps.ldr", kStepped);
    const std::string original = savedText(s->subFile()->file());
    EXPECT_FALSE(s->deleteStep());
    EXPECT_EQ(s->lastMessage().toUtf8(), "You can not delete the last (or only) step.");
    EXPECT_EQ(s->historyCount(), 0);
    s->gotoStep(2, false, true);
    // The new step becomes step 4 and the current one, although the request came from step 2. Undo
    // brings the count back to 3 and the current step with it to 3, not to 2.
    EXPECT_TRUE(s->insertStep(false));
    EXPECT_EQ(s->getStepCount(), 4);
    EXPECT_EQ(s->getCurStep(), 4);
    EXPECT_TRUE(s->historyAt(0)->touchesSteps());
    s->undo();
    EXPECT_EQ(s->getStepCount(), 3);
    EXPECT_EQ(s->getCurStep(), 3);
    EXPECT_EQ(savedText(s->subFile()->file()), original);
    s->gotoStep(1, false, true);
    EXPECT_TRUE(s->deleteStep());
    EXPECT_EQ(s->getStepCount(), 2);
    s->undo();
    EXPECT_EQ(s->getStepCount(), 3);
    EXPECT_EQ(savedText(s->subFile()->file()), original);
}

}  // namespace

namespace {

struct UsedKinds : TNotifyClient {
    UsedKinds() {
        subscribe(nkPartUsed);
        subscribe(nkColorUsed);
    }
    void onNotify(TAppNotification* msg) override {
        // A notice of another type is stored as -2, which keeps it apart from the -1 that a line
        // without a colour reports.
        auto* n = notificationCast<TWorkPartNotification>(msg);
        seen.emplace_back(msg->kind(), n ? n->payload().colorCode : -2);
    }
    std::vector<std::pair<int, int>> seen;
};

// Lines that an edit adds or applies are announced: each line as a used part, each colour the
// first time it is met.
TEST(TEditManagerSession, AddedPartsAndUsedColoursAreAnnounced) {
    EditFixture fx;
    TEditManagerSession* s = fx.open("\\m\\a.ldr", kEditManagerSessionModel);
    UsedKinds used;
    const auto parts = EditFixture::placed(s);  // colours 4, 1 and 14
    std::vector<std::unique_ptr<TLDLineBase>> lines;
    // Clones are needed because the file keeps the placed lines. The colours arrive as 4, 1, 4:
    // every line gives a 54, but the second 4 gives no further 55, so three lines make five
    // notices.
    for (int i : {0, 1, 0})
        lines.push_back(parts[size_t(i)]->clone(nullptr, nullptr, s->subFile()->file(), s->subFile()));
    ASSERT_EQ(s->insertLines(std::move(lines), -1).size(), 3u);
    EXPECT_EQ(used.seen, (std::vector<std::pair<int, int>>{{54, 4}, {55, 4}, {54, 1}, {55, 1}, {54, 4}}));

    used.seen.clear();
    // The test selects nothing itself, so this recolours the selection that insertLines leaves. No
    // line is added, so there is no 54, and the shared colour 14 is announced once.
    s->setSelectionColor(fx.docs.getColor(14));
    EXPECT_EQ(used.seen, (std::vector<std::pair<int, int>>{{55, 14}}));
}

// Pasting and duplicating announce what they added once the lines are placed; a cancelled
// placement announces nothing.
TEST(TEditManagerSession, PastedAndDuplicatedPartsAreAnnouncedWhenPlaced) {
    EditFixture fx;
    TEditManagerSession* s = fx.open("\\m\\a.ldr", "0 Model\r\n1 4 10 0 -20 1 0 0 0 1 0 0 0 1 3001.dat\r\n");
    UsedKinds used;
    const TString pasted("1 2 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n1 2 20 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n"
                         "1 5 40 0 0 1 0 0 0 1 0 0 0 1 3003.dat\r\n0 // a note");
    ASSERT_TRUE(s->pasteText(pasted, nullptr));
    EXPECT_TRUE(used.seen.empty());
    // The first paste is given up to show that neither starting nor cancelling a placement
    // announces anything. The same text is then pasted again and finished.
    s->cancelToolMode();
    EXPECT_TRUE(used.seen.empty());
    EXPECT_EQ(s->toolMode(), tmNone);
    ASSERT_TRUE(s->pasteText(pasted, nullptr));
    ASSERT_TRUE(s->finishPastePlacement(false));
    // The comment is a used line too, without a colour.
    EXPECT_EQ(used.seen, (std::vector<std::pair<int, int>>{{54, 2}, {55, 2}, {54, 2}, {54, 5}, {55, 5}, {54, -1}}));

    used.seen.clear();
    s->selection()->selectLines({EditFixture::placed(s).front()}, false, 0);  // colour 4
    ASSERT_TRUE(s->duplicateSelection());
    EXPECT_TRUE(used.seen.empty());
    ASSERT_TRUE(s->finishDuplicatePlacement(false, false));
    EXPECT_EQ(used.seen, (std::vector<std::pair<int, int>>{{54, 4}, {55, 4}}));
}

}  // namespace

// The undo check: a line written inside an open change group must be targeted by an item of the
// group committed next; placing a line and taking it out again inside the group leaves nothing.
TEST(TEditManagerSession, CommittedGroupMustTargetEveryLineWrittenInsideIt) {
    // The undo check is a global switch, so its former value is put back by the destructor, even
    // when a failed assertion leaves the test early.
    struct Check {
        Check() : was(undoCheck()) { setUndoCheck(true); }
        ~Check() { setUndoCheck(was); }
        bool was;
    } check;
    EditFixture f;
    TEditManagerSession* s = f.open("\\m\\model.ldr", kEditManagerSessionModel);
    TLDFile* file = s->subFile()->file();
    TLDLineBase* brick = EditFixture::placed(s)[0];
    TLDLineBase* other = EditFixture::placed(s)[1];
    TMatrix moved = *brick->getMatrix();
    moved.translate(0, -24, 0);
    // Commits a change that is said to be applied already, with its item one level down inside a
    // compound of kind 0. The check therefore has to look into nested groups to find the target.
    auto commitTargeting = [&](TLDLineBase* target) {
        auto group = std::make_unique<TChangeList>(s, nkChangeTransform);
        group->addItem(std::make_unique<TLineMatrixMutation>(target, *target->getMatrix()));
        auto compound = std::make_unique<TChangeList>(s, 0);
        compound->addItem(std::make_unique<TChangeGroupRef>(std::move(group)));
        s->pushAppliedChange(std::move(compound));
    };
    {
        zarvo_test::LogCapture log;
        {
            TLDChangeGroupScope scope(*file);
            brick->setMatrix(moved);
        }
        commitTargeting(brick);  // a nested group's item targets it
        EXPECT_EQ(log.count(logLevelError), 0) << log.dump();
    }
    {
        zarvo_test::LogCapture log;
        zarvo_test::ExpectShouldNotHappen expected;
        {
            TLDChangeGroupScope scope(*file);
            // Writing back the same matrix still counts as a write. The group committed next
            // targets another line, so exactly one error is expected, and the watch is told to
            // expect it.
            brick->setMatrix(*brick->getMatrix());
        }
        commitTargeting(other);
        EXPECT_EQ(log.count(logLevelError), 1) << log.dump();
    }
    {
        zarvo_test::LogCapture log;
        TLDSubFile* sub = s->subFile();
        const int at = sub->lineCount();
        {
            TLDChangeGroupScope scope(*file);
            ASSERT_EQ(sub->insLine(at, parsed(s, "1 7 0 -48 0 1 0 0 0 1 0 0 0 1 3005.dat"), false), at);
            // The inserted line is taken out before the scope closes, so no item has to target it.
            // The group committed afterwards targets a line that was not written here, and that
            // alone is no error.
            file->detachLines(sub, at, at);
        }
        commitTargeting(brick);
        EXPECT_EQ(log.count(logLevelError), 0) << log.dump();
    }
}

namespace {

// An item applied again announces itself as its group's redo does, without a history entry.
TEST(TChangeItems, ReapplyAnnouncesThroughTheGroup) {
    EditFixture f;
    TEditManagerSession* s = f.open("\\m\\r.ldr", kEditManagerSessionModel);
    s->selection()->selectLines({EditFixture::placed(s).front()}, false, 0);
    s->setSelectionColor(f.docs.getColor(2));
    ASSERT_EQ(s->historyCount(), 1);
    TChangeItem* item = s->historyAt(0)->itemAt(0);
    ASSERT_EQ(item->owner(), s->historyAt(0));
    // Reverting the item directly goes round the session's undo. The recorder is made only
    // afterwards, so it sees the reapply and nothing else.
    ASSERT_TRUE(item->revert());
    ChangeRecorder rec;
    item->reapply();
    EXPECT_EQ(rec.changes, (std::vector<std::pair<int, int>>{{nkChangeColor, 1}}));
    EXPECT_EQ(s->historyCount(), 1);
    EXPECT_EQ(EditFixture::placed(s).front()->getColor(), f.docs.getColor(2));
}

}  // namespace

namespace {

// The session follows what is announced to it: a selection the user made hands its single
// line to the working part (other reasons leave it), a STEP line deleted under the current
// step clamps it with a step notice, and edited stepping presets clamp the session's indexes.
TEST(TEditManagerSessionNotices, SelectionStepsAndPresetsFollowTheirNotices) {
    EditFixture f;
    TEditManager manager;
    setEditManager(&manager);
    zarvo_test::DocOptions library;
    library.locationKind = 2;
    library.part = true;
    library.sourceName = "3001.dat";
    TLDSubFile* brick = f.docs.load("\\lib\\parts\\3001.dat", "0 brick\r\n", library)->mainSubFile();
    TEditManagerSession* s = f.open("\\m\\steps.ldr", kStepped);
    struct Case {
        int reason;
        bool picks;
    } cases[] = {{srReplaced, true}, {srAdded, true}, {srToolMode, false}, {srPaste, false}, {srDuplicate, false}};
    for (const Case& c : cases) {
        // Clears the working part before each reason; otherwise the brick picked by an earlier
        // case would still be there and the cases that expect none would fail.
        manager.setWorkPart(nullptr, false);
        ASSERT_TRUE(s->selection()->selectLines({s->subFile()->lineAt(1)}, false, c.reason));
        EXPECT_EQ(manager.workPart().subFile(), c.picks ? brick : nullptr) << "reason " << c.reason;
    }

    struct StepNotices : TNotifyClient {
        StepNotices() { subscribe(nkCurStep); }
        void onNotify(TAppNotification*) override { ++count; }
        int count = 0;
    } steps;
    ASSERT_EQ(s->getCurStep(), 3);
    // Index 4 is the second STEP line. Without it steps 2 and 3 merge, so the current step 3 no
    // longer exists and is clamped to 2, with a single notice for the change.
    ASSERT_TRUE(s->selection()->selectLines({s->subFile()->lineAt(4)}, false, srReplaced));  // the second STEP
    ASSERT_TRUE(s->deleteSelection());
    EXPECT_EQ(s->getStepCount(), 2);
    EXPECT_EQ(s->getCurStep(), 2);
    EXPECT_EQ(steps.count, 1);

    manager.settings().movePresets.resize(4);
    manager.settings().rotatePresets.resize(4);
    s->setStepMoveIndex(3);
    s->setStepRotateIndex(2);
    manager.settings().movePresets.resize(2);
    manager.settings().rotatePresets.resize(1);
    // Shrinking the lists tells the session nothing; it clamps its indexes when this notice
    // arrives. Move index 3 in a list of 2 becomes 1, and rotate index 2 in a list of 1 becomes 0.
    TEditOptionNotification edited(nkEditOption, TEditOptionNotice{16});
    f.hub.post(edited);
    EXPECT_EQ(s->stepMoveIndex(), 1);
    EXPECT_EQ(s->stepRotateIndex(), 0);
    // The manager is declared after the fixture and so is destroyed before it. The sessions held
    // by the fixture are released here first, while the manager is still installed.
    f.sessions.clear();
    setEditManager(nullptr);
}

}  // namespace
