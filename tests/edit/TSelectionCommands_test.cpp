/*
 * Exercises the selection commands of an edit session on one small three-step model: select all,
 * invert, selection by colour, part and step, grouping, moving to a step, and the lists built from
 * a selection. Each test opens a session through the fixture, selects lines by their position
 * among the placed lines, runs a command, and compares the lines then selected, the saved text or
 * the history count. Placed lines count from 0 and skip the title and STEP lines: lines[0] and
 * lines[1] are step 1, lines[2] is step 2, lines[3] and lines[4] are step 3. Tests that group
 * lines first bind the subfile as a model.
 */
#include <gtest/gtest.h>

#include "edit/EditFixture.h"
#include "edit/TChangeList.h"
#include "edit/TEditNotifications.h"
#include "edit/TGroupLayers.h"
#include "edit/TSelGroupSet.h"
#include "edit/TSelectionCommands.h"

namespace {

using zarvo_test::ChangeRecorder;
using zarvo_test::EditFixture;
using zarvo_test::savedText;

// Three steps: 3001 red and 3003 blue; 3001 yellow; 3004 green and 3001 red.
const char* const kSelectionCommandsModel =
    "0 Model\r\n"
    "1 4 10 0 -20 1 0 0 0 1 0 0 0 1 3001.dat\r\n"
    "1 1 0 -24 0 1 0 0 0 1 0 0 0 1 3003.dat\r\n"
    "0 STEP\r\n"
    "1 14 40 0 40 1 0 0 0 1 0 0 0 1 3001.dat\r\n"
    "0 STEP\r\n"
    "1 2 80 0 0 1 0 0 0 1 0 0 0 1 3004.dat\r\n"
    "1 4 0 -48 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n";

// Sorts the collected lines by their index in the file, so a test can compare them with a list in
// file order whatever order the selection holds them in.
std::vector<TLDLineBase*> selectionCommandsSelectedLines(TEditManagerSession* s) {
    std::vector<TLDLineBase*> out;
    s->selection()->collectLines(out);
    std::sort(out.begin(), out.end(), [](TLDLineBase* a, TLDLineBase* b) { return a->getIndex() < b->getIndex(); });
    return out;
}

// Installs its own group manager for the length of a test. The manager is a member here while the
// sessions belong to the base fixture, so C++ would destroy the manager before the sessions if the
// destructor left the order to the language.
struct SelectionCommandsFixture : EditFixture {
    SelectionCommandsFixture() { setGroupManager(&groups); }
    ~SelectionCommandsFixture() {
        // Sessions go first, while the manager is still installed and alive; then the global
        // pointer is cleared so that it does not outlast the member it points to.
        sessions.clear();
        setGroupManager(nullptr);
    }
    TGroupManager groups;
};

TEST(TSelectionCommands, SelectAllTwicePostsNothingTheSecondTime) {
    SelectionCommandsFixture f;
    TEditManagerSession* s = f.open("\\m\\s.ldr", kSelectionCommandsModel);
    // Created after the file is open, so it records just the notices that the selection calls
    // below cause.
    ChangeRecorder rec;
    ASSERT_TRUE(s->selection()->selectAll(false, true));
    EXPECT_EQ(rec.reasons, (std::vector<int>{srSelectAll}));
    EXPECT_EQ(selectionCommandsSelectedLines(s), EditFixture::placed(s));
    // Taken after the first call, which may post a content change of its own; the second call must
    // leave the number as it is.
    const int content = rec.contentChanged;
    EXPECT_FALSE(s->selection()->selectAll(false, true));
    EXPECT_EQ(rec.reasons.size(), 1u);
    EXPECT_EQ(rec.contentChanged, content);
}

// Select all takes the top level in normal editing; in nested mode it reaches through the
// reference into a submodel that has a session, so a move never carries an inner part twice.
TEST(TSelectionCommands, SelectAllReachesIntoSubmodelsOnlyInNestedMode) {
    SelectionCommandsFixture f;
    TEditManagerSession* s = f.open("\\m\\n.mpd",
                                    "0 FILE main.ldr\r\n1 4 20 0 30 1 0 0 0 1 0 0 0 1 3001.dat\r\n"
                                    "1 1 0 -24 0 1 0 0 0 1 0 0 0 1 sub.ldr\r\n"
                                    "0 FILE sub.ldr\r\n1 14 0 -24 0 1 0 0 0 1 0 0 0 1 3003.dat\r\n");
    std::vector<TLDSubFile*> subs;
    s->subFile()->file()->getSubFiles(subs);
    ASSERT_EQ(subs.size(), 2u);
    // Nested selection needs the submodel to have a session. The fixture's list owns it, so it is
    // released together with the others before the group manager goes.
    f.sessions.push_back(std::make_unique<TEditManagerSession>(subs[1]));
    subs[1]->setSession(f.sessions.back().get());
    // Path lengths of the selected items, sorted because the order of the items is not under test.
    // Length 1 is a top-level line, length 2 a line reached through one reference.
    auto depths = [&] {
        std::vector<const TSelItem*> paths;
        s->selection()->collectPaths(paths);
        std::vector<int> out;
        for (const TSelItem* p : paths)
            out.push_back(p->count());
        std::sort(out.begin(), out.end());
        return out;
    };
    ASSERT_TRUE(s->selection()->selectAll(false, false));
    EXPECT_EQ(depths(), (std::vector<int>{1, 1}));
    s->selection()->clear(0);
    ASSERT_TRUE(s->setIntMode(imNested, false, true));
    ASSERT_TRUE(s->selection()->selectAll(false, false));
    // The brick and the reference still give a path of length 1 each; the 2 is the 3003 inside
    // sub.ldr, reached through that reference.
    EXPECT_EQ(depths(), (std::vector<int>{1, 1, 2}));
}

TEST(TSelectionCommands, InvertSelectsTheOtherHalfAndKeepsPartlyCandidateGroups) {
    SelectionCommandsFixture f;
    TEditManagerSession* s = f.open("\\m\\s.ldr", kSelectionCommandsModel);
    auto lines = EditFixture::placed(s);
    s->selection()->selectLines({lines[0], lines[2]}, false, 0);
    ASSERT_TRUE(s->selection()->invert(false));
    EXPECT_EQ(selectionCommandsSelectedLines(s), (std::vector<TLDLineBase*>{lines[1], lines[3], lines[4]}));
    // A group is one candidate unit: inverting a selected group deselects it as a whole.
    s->subFile()->setSession(s, dkModel);
    s->selection()->selectLines({lines[3], lines[4]}, false, 0);
    // Grouping leaves the new group selected, so the invert below starts from the group and not
    // from two loose lines.
    TSelGroupSet* g = f.groups.groupSelection(s, TString());
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(s->selection()->invert(false));
    EXPECT_EQ(selectionCommandsSelectedLines(s), (std::vector<TLDLineBase*>{lines[0], lines[1], lines[2]}));
    // Inverting back selects the group through one group item.
    ASSERT_TRUE(s->selection()->invert(false));
    // Two lines but one item: the group counts once, and the item carries it in nested.
    ASSERT_EQ(s->selection()->count(), 1);
    EXPECT_EQ(s->selection()->itemAt(0)->nested, g);
    // Limited to step 3 the group stays: its lines lie in that step.
    EXPECT_FALSE(s->selection()->limitToStep(3, false));
    // Both members lie in step 3, so limiting to step 2 drops the whole group; the result true
    // reports that something left the selection.
    EXPECT_TRUE(s->selection()->limitToStep(2, false));
    EXPECT_EQ(s->selection()->count(), 0);
}

TEST(TSelectionCommands, ByColourPartAndStep) {
    SelectionCommandsFixture f;
    TEditManagerSession* s = f.open("\\m\\s.ldr", kSelectionCommandsModel);
    auto lines = EditFixture::placed(s);
    TEditSelection* sel = s->selection();
    EXPECT_FALSE(sel->selectByColor(nullptr));  // empty selection: no colours
    sel->selectLines({lines[0], lines[1]}, false, 0);  // red and blue
    // With a null argument the colours come from the selection itself: red and blue match
    // lines[0], lines[1] and also lines[4], the other red line.
    ASSERT_TRUE(sel->selectByColor(nullptr));
    EXPECT_EQ(selectionCommandsSelectedLines(s), (std::vector<TLDLineBase*>{lines[0], lines[1], lines[4]}));
    sel->selectLines({lines[2]}, false, 0);  // a yellow 3001
    // Colour plays no part here: the yellow 3001 also finds the two red ones.
    ASSERT_TRUE(sel->selectByPart(nullptr));
    EXPECT_EQ(selectionCommandsSelectedLines(s), (std::vector<TLDLineBase*>{lines[0], lines[2], lines[4]}));
    sel->selectLines({lines[0]}, false, 0);  // a red 3001
    // Both must match, so the yellow 3001 in lines[2] stays out and the red one in step 3 comes
    // in.
    ASSERT_TRUE(sel->selectByPartAndColor(nullptr, nullptr));
    EXPECT_EQ(selectionCommandsSelectedLines(s), (std::vector<TLDLineBase*>{lines[0], lines[4]}));

    sel->clear(0);
    // Step 2 holds lines[2] alone. With false as its first argument selectInStep takes that step
    // only; with true it takes the earlier steps as well.
    ASSERT_TRUE(s->setCurStep(2, true));
    ASSERT_TRUE(sel->selectInStep(false, false));
    EXPECT_EQ(selectionCommandsSelectedLines(s), (std::vector<TLDLineBase*>{lines[2]}));
    ASSERT_TRUE(sel->selectInStep(true, false));  // lines after step 2 are not walked
    EXPECT_EQ(selectionCommandsSelectedLines(s), (std::vector<TLDLineBase*>{lines[0], lines[1], lines[2]}));
    sel->selectLines({lines[1]}, false, 0);
    // The steps come from the selected line, not from the current step: lines[1] lies in step 1,
    // so lines[0] joins it although step 2 is current.
    ASSERT_TRUE(sel->selectSameSteps(false));
    EXPECT_EQ(selectionCommandsSelectedLines(s), (std::vector<TLDLineBase*>{lines[0], lines[1]}));
}

TEST(TSelectionCommands, SteppingBackDropsWhatLiesEntirelyAfterTheStep) {
    SelectionCommandsFixture f;
    TEditManagerSession* s = f.open("\\m\\s.ldr", kSelectionCommandsModel);
    // Binds the subfile as a model before grouping, since the content of a part is not grouped.
    s->subFile()->setSession(s, dkModel);
    auto lines = EditFixture::placed(s);
    s->selection()->selectLines({lines[0], lines[3]}, false, 0);  // a group over steps 1 and 3
    ASSERT_NE(f.groups.groupSelection(s, TString()), nullptr);
    s->selection()->addLine(lines[4], true, true);
    s->selection()->addLine(lines[1], true, true);
    ASSERT_TRUE(s->setCurStep(1, true));
    // Of three items two remain at step 1. The group stays because its member lines[0] is in step
    // 1, even though lines[3] is in step 3; lines[4] lies wholly in step 3 and goes.
    ASSERT_EQ(s->selection()->count(), 2);
    EXPECT_NE(s->selection()->itemAt(0)->nested, nullptr);
    EXPECT_EQ(s->selection()->itemAt(1)->last(), lines[1]);
}

TEST(TSelectionCommands, MoveToStepIsOneUndoEntry) {
    SelectionCommandsFixture f;
    TEditManagerSession* s = f.open("\\m\\s.ldr", kSelectionCommandsModel);
    // Read through savedText rather than taken from the constant, because the saved text has plain
    // newlines where the constant has carriage returns too.
    const std::string original = savedText(s->subFile()->file());
    auto lines = EditFixture::placed(s);
    s->selection()->selectLines({lines[0]}, false, 0);
    ASSERT_TRUE(s->setCurStep(2, true));
    EXPECT_FALSE(s->moveSelectionToStep(1));  // already there
    // Here 0 stands for the current step, which is 2. The line lands at the end of that step, just
    // before the STEP line that closes it.
    ASSERT_TRUE(s->moveSelectionToStep(0));
    EXPECT_EQ(s->historyCount(), 1);
    const std::string moved = savedText(s->subFile()->file());
    EXPECT_EQ(moved,
              "0 Model\n"
              "1 1 0 -24 0 1 0 0 0 1 0 0 0 1 3003.dat\n"
              "0 STEP\n"
              "1 14 40 0 40 1 0 0 0 1 0 0 0 1 3001.dat\n"
              "1 4 10 0 -20 1 0 0 0 1 0 0 0 1 3001.dat\n"
              "0 STEP\n"
              "1 2 80 0 0 1 0 0 0 1 0 0 0 1 3004.dat\n"
              "1 4 0 -48 0 1 0 0 0 1 0 0 0 1 3001.dat\n");
    // The selection follows the moved line.
    ASSERT_EQ(s->selection()->count(), 1);
    // The move puts a new line object in the file, so the selection must point at that one and not
    // at lines[0], which is no longer present.
    EXPECT_NE(s->selection()->itemAt(0)->last(), lines[0]);
    EXPECT_EQ(s->selection()->itemAt(0)->last()->getTextState(), tsParsed);
    ASSERT_TRUE(s->undo());
    EXPECT_EQ(savedText(s->subFile()->file()), original);
    // Undone, the selection follows the swap back to the original line.
    ASSERT_EQ(s->selection()->count(), 1);
    // Undo brings back the original object, not a copy with equal text, so line pointers held from
    // before the move are valid to compare again.
    EXPECT_EQ(s->selection()->itemAt(0)->last(), lines[0]);
    ASSERT_TRUE(s->redo());
    EXPECT_EQ(savedText(s->subFile()->file()), moved);
}

// A selected group stands for its members: their steps are the same steps.
TEST(TSelectionCommands, SameStepsOfASelectedGroupAreItsMembersSteps) {
    SelectionCommandsFixture f;
    TEditManagerSession* s = f.open("\\m\\g.ldr", kSelectionCommandsModel);
    s->subFile()->setSession(s, dkModel);
    auto lines = EditFixture::placed(s);
    TEditSelection* sel = s->selection();
    // This first group, in step 2, is no longer selected when the command runs. It must stay out
    // of the result, which shows that only the selected group supplies steps.
    sel->selectLines({lines[2]}, false, 0);  // step 2
    ASSERT_NE(f.groups.groupSelection(s, TString()), nullptr);
    sel->selectLines({lines[0]}, false, 0);  // step 1
    ASSERT_NE(f.groups.groupSelection(s, TString()), nullptr);
    ASSERT_EQ(sel->count(), 1);
    ASSERT_NE(sel->itemAt(0)->nested, nullptr);
    ASSERT_TRUE(sel->selectSameSteps(false));
    EXPECT_EQ(selectionCommandsSelectedLines(s), (std::vector<TLDLineBase*>{lines[0], lines[1]}));
}

// Moving to a step is for models only: in a part nothing moves.
TEST(TSelectionCommands, MoveToStepOnlyInAModel) {
    SelectionCommandsFixture f;
    TEditManagerSession* s = f.open("\\m\\p.dat", kSelectionCommandsModel);
    // The text is the same as in the model tests and step 2 would be a real move for lines[0], so
    // the refusal comes from the part kind alone.
    s->subFile()->setSession(s, dkPart);
    auto lines = EditFixture::placed(s);
    s->selection()->selectLines({lines[0]}, false, 0);  // step 1
    EXPECT_FALSE(s->moveSelectionToStep(2));
    EXPECT_EQ(s->historyCount(), 0);
}

// Swap items pair an old and a new line only when both exist; fill hands the old line on.
TEST(TSelectionCommands, SwapItemsPairBothLinesAndAnswerTheirDirection) {
    SelectionCommandsFixture f;
    TEditManagerSession* s = f.open("\\m\\s.ldr", kSelectionCommandsModel);
    auto lines = EditFixture::placed(s);
    for (bool fill : {false, true}) {
        TChangeList group(s, nkChangeLinesReplaced);
        std::vector<TLDLineBase*> olds{lines[0], lines[1]};
        std::vector<TLDLineBase*> news{lines[2], nullptr, nullptr};
        // Slot 0 has both lines and becomes the one item. Slot 1 has only an old line: no item,
        // but with fill its empty new slot receives lines[1]. Slot 2 has no old line to hand on
        // and stays null in both rounds.
        group.addLineSwapItems(olds, news, fill);
        ASSERT_EQ(group.count(), 1);
        EXPECT_EQ(news[1], fill ? lines[1] : nullptr);
        EXPECT_EQ(news[2], nullptr);
        TLDLineBase* before = nullptr;
        TLDLineBase* after = nullptr;
        // True gives the pair from old to new, false the same pair reversed.
        ASSERT_TRUE(group.getSwapPair(true, 0, before, after));
        EXPECT_EQ(before, lines[0]);
        EXPECT_EQ(after, lines[2]);
        ASSERT_TRUE(group.getSwapPair(false, 0, before, after));
        EXPECT_EQ(before, lines[2]);
        EXPECT_EQ(after, lines[0]);
        // Index 1 is past the single item. The call returns false and also resets the output,
        // which still held lines[2] from the call before.
        EXPECT_FALSE(group.getSwapPair(true, 1, before, after));
        EXPECT_EQ(before, nullptr);
    }
}

}  // namespace

namespace {

TEST(TSelPathList, GroupItemsGiveOnePathPerLineAndTheGroupsMainPath) {
    SelectionCommandsFixture f;
    TEditManagerSession* s = f.open("\\m\\s.ldr", kSelectionCommandsModel);
    s->subFile()->setSession(s, dkModel);
    auto lines = EditFixture::placed(s);
    s->selection()->selectLines({lines[0], lines[1]}, false, 0);
    TLDRefChain mainPath;
    mainPath.add(lines[1]);
    // Makes the second line the main one before grouping. The group must remember it, so that
    // mainIndex below is 1 and not the group's first line.
    s->selection()->setMainByLine(mainPath);
    ASSERT_NE(f.groups.groupSelection(s, TString()), nullptr);
    s->selection()->addLine(lines[2], true, true);
    TSelPathList paths;
    paths.collect(*s->selection(), false, false, false, false);
    ASSERT_EQ(paths.count(), 3);
    EXPECT_EQ(paths.at(0).last(), lines[0]);
    EXPECT_EQ(paths.at(1).last(), lines[1]);
    EXPECT_EQ(paths.at(2).last(), lines[2]);
    EXPECT_EQ(paths.mainIndex(), 1);
    paths.clear();
    // Only type 1 lines: the comment line is left out.
    s->selection()->selectLines({s->subFile()->lineAt(0), lines[3]}, false, 0);
    // Only the last argument differs from the first collect; it is the one that restricts the
    // paths to type 1 lines.
    paths.collect(*s->selection(), false, false, false, true);
    ASSERT_EQ(paths.count(), 1);
    EXPECT_EQ(paths.at(0).last(), lines[3]);

    std::vector<TLDLineBase*> keys;
    // The keys are not filtered by line type: the title line at index 0, left out of the paths
    // above, is present here.
    collectItemKeys(keys, *s->selection(), nullptr, true);
    EXPECT_EQ(keys, (std::vector<TLDLineBase*>{s->subFile()->lineAt(0), lines[3]}));
}

// add returns the position of a new entry, or -1 when the part is already listed. Parts are told
// apart by name alone, so five placed lines would give three entries.
TEST(TWorkPartList, OneMatcherPerPart) {
    SelectionCommandsFixture f;
    TEditManagerSession* s = f.open("\\m\\s.ldr", kSelectionCommandsModel);
    auto lines = EditFixture::placed(s);
    TWorkPartList parts;
    EXPECT_EQ(parts.add(lines[0]), 0);
    EXPECT_EQ(parts.add(lines[1]), 1);
    EXPECT_EQ(parts.add(lines[2]), -1);  // 3001 again, another colour
    EXPECT_EQ(parts.count(), 2);
    s->selection()->selectLines({lines[0], lines[1], lines[2]}, false, 0);
    // Names compare without regard to case: 3001.DAT matches lines[0] and lines[2], at positions 0
    // and 2 of the selection.
    EXPECT_EQ(countRefName(*s->selection(), TString("3001.DAT"), s->subFile()), 2);
    EXPECT_EQ(indexOfRefName(*s->selection(), TString("3001.dat"), s->subFile(), 1), 2);
    // Position 2 itself is a match but is not returned for the argument 2, and no further one
    // follows, so the answer is -1.
    EXPECT_EQ(indexOfRefName(*s->selection(), TString("3001.dat"), s->subFile(), 2), -1);
}

}  // namespace
