/*
 * Stress tests for undo and redo: seeded random generators drive an editing session through long
 * mixes of commands, and the saved text of the file is the judge. Each test saves the text before
 * editing, runs its loop of random commands, then undoes until undo returns false and redoes until
 * redo returns false, comparing the text at both ends. The first two tests edit a large model read
 * from disk and walk the history once at the end; the third uses a small built-in model and walks
 * it after every hundred commands. The two tests with groups install a local group manager through
 * a global setter, and end the sessions before taking it out again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "edit/EditFixture.h"
#include "edit/TEditClipboard.h"
#include "edit/TEditSelection.h"
#include "edit/TGroupLayers.h"
#include "edit/THiddenLines.h"
#include "edit/TSelGroupSet.h"
#include "ldraw/model/TLDRefChain.h"
#include "ldraw/model/TLDLineParser.h"
#include "support/TestSupport.h"

namespace {

using zarvo_test::EditFixture;
using zarvo_test::savedText;

// Random moves, rotations, recolours, deletions, insertions, replacements, pastes, reference
// dialog changes and script calls over a real model:
// undoing all of them gives the file as read, byte for byte; redoing all gives the edited file.
TEST(TEditManagerSession, RandomEditsOnARealModelUndoToTheFileRead) {
    ZARVO_REQUIRE_LDRAW_DATA();
    const std::string bytes = zarvo_test::readBytes(zarvo_test::ldrawDataDir() + "/models/40448 - Vintage Car.mpd");
    ASSERT_FALSE(bytes.empty());
    EditFixture f;
    TEditManagerSession* s = f.open("\\m\\car.mpd", bytes);
    TLDSubFile* brick = f.docs.load("\\lib\\3004.dat", "0 brick\r\n")->mainSubFile();
    const std::string original = savedText(s->subFile()->file());
    // The fixed seed makes a failure repeatable with the same standard library. std::shuffle may
    // order the lines differently in another library, so the checks below hold for whatever
    // sequence comes out and name no particular edit.
    std::mt19937 rng(29);
    int committed = 0;
    for (int step = 0; step < 80; ++step) {
        // The lines are read afresh at each step because the previous command may have deleted or
        // added some. An empty list ends the loop, since the modulo below would otherwise divide
        // by zero.
        auto lines = EditFixture::placed(s);
        if (lines.empty())
            break;
        std::shuffle(lines.begin(), lines.end(), rng);
        // Keeps 1 to 6 of the shuffled lines. With only 2 placed lines the modulo is 2, so 1 or 2
        // are kept; resize therefore only shrinks and never adds null pointers.
        lines.resize(1 + rng() % std::min<size_t>(lines.size(), 6));
        s->selection()->selectLines(lines, false, 0);
        const int before = s->historyCount();
        switch (rng() % 9) {
        case 0: {
            TMatrix m;
            // Moves x by -20 to 20. The cast to int comes before the subtraction because the
            // generator returns an unsigned type: a draw of 5 has to give -15, not a huge wrapped
            // number.
            m.translate(double(int(rng() % 41) - 20), -8, 10);
            s->transformSelection(m, false);
            break;
        }
        case 1:
            s->setRotateStep(rng() % 2 ? 22.5 : 90);
            s->rotateSelection(int(rng() % 3), rng() % 2 ? 1 : -1);
            break;
        case 2:
            s->setSelectionColor(f.docs.getColor(int(rng() % 16)));
            break;
        case 3:
            s->deleteSelection();
            break;
        case 4: {
            TString rest;
            std::vector<std::unique_ptr<TLDLineBase>> add;
            add.push_back(parseLDLine(s->subFile()->file(), s->subFile(),
                                      TString("1 7 0 -24 0 1 0 0 0 1 0 0 0 1 3005.dat"), rest));
            // The index runs from 0 to lineCount inclusive, so a line can also land after the last
            // one.
            s->insertLines(std::move(add), int(rng() % (s->subFile()->lineCount() + 1)));
            break;
        }
        case 5:
            s->replaceSelectedParts(brick, rng() % 2 ? f.docs.getColor(4) : nullptr);
            break;
        case 6: {
            TPasteTarget target{s->subFile(), int(rng() % (s->subFile()->lineCount() + 1))};
            s->pasteText(s->selectionClipboardText(), &target);
            break;
        }
        case 7: {
            TSelItem* main = s->selection()->mainItem();
            // Leaving here ends only the switch. The step then adds nothing to the count, and the
            // loop goes on.
            if (!main || !main->line() || !main->line()->isSubFileRef())
                break;
            // Works on a copy, so the line keeps its own matrix until the mutation below applies
            // the new one.
            TMatrix m = *main->line()->getMatrix();
            m.translate(0, -8, double(int(rng() % 21) - 10));
            s->applyLDRefPropsMutation(TString(rng() % 2 ? "3005.dat" : "s/3004.dat"), m, int(rng() % 16), nullptr,
                                       rng() % 2 == 0);
            break;
        }
        default: {
            s->clearScriptFlags();
            // Indexes from -1 to 6 are tried, so the call also meets a negative position.
            s->scriptAddNewLines(s->subFile(), int(rng() % 8) - 1, TString("1 3 0 -48 0 1 0 0 0 1 0 0 0 1 3003.dat"),
                                 nullptr);
            s->scriptMoveLine(lines.front(), int(rng() % 12));
            // With a single line selected, front and back are the same line, and it would be
            // deleted right after being moved.
            if (lines.size() > 1)
                s->scriptDeleteLine(lines.back());
            // Must come before the history count is read below, so that whatever the flush commits
            // is credited to this step.
            s->flushScriptChanges();
            break;
        }
        }
        committed += s->historyCount() - before;
    }
    // Guards against an empty success: if most commands were refused, undo and redo would match
    // trivially. More than 40 entries must come from at most 80 steps.
    ASSERT_GT(committed, 40);
    const std::string edited = savedText(s->subFile()->file());
    ASSERT_NE(edited, original);
    while (s->undo()) {
    }
    // Position -1 stands before the first entry, so nothing is left to undo.
    EXPECT_EQ(s->historyPos(), -1);
    EXPECT_EQ(savedText(s->subFile()->file()), original);
    while (s->redo()) {
    }
    EXPECT_EQ(savedText(s->subFile()->file()), edited);
}

}  // namespace

namespace {

// Random nested pastes, duplicates and moves to the top, steps at the selection, groups with
// their centres, additions and properties, and new script references over a real model: every
// command is at most one entry; undoing all gives the file as read, redoing all the edited one.
TEST(TEditManagerSession, RandomNestedAndGroupEditsUndoToTheFileRead) {
    ZARVO_REQUIRE_LDRAW_DATA();
    const std::string bytes = zarvo_test::readBytes(zarvo_test::ldrawDataDir() + "/models/40448 - Vintage Car.mpd");
    ASSERT_FALSE(bytes.empty());
    EditFixture f;
    TGroupManager groups;
    // The setter receives the address of a local, so it has to be given null again before this
    // function returns.
    setGroupManager(&groups);
    TEditManagerSession* s = f.open("\\m\\car.mpd", bytes);
    s->subFile()->setSession(s, dkModel);
    TLDFile* file = s->subFile()->file();
    const std::string original = savedText(file);
    // The references of the main subfile to submodels of the file.
    std::vector<TLDLineBase*> subRefs;
    // Keeps only references whose target lies in this same file; references to library parts
    // resolve to other files, or to none.
    for (TLDLineBase* line : EditFixture::placed(s))
        if (line->getRefSubFile() && line->getRefSubFile()->file() == file)
            subRefs.push_back(line);
    ASSERT_FALSE(subRefs.empty());
    std::mt19937 rng(33);
    int committed = 0;
    for (int step = 0; step < 60; ++step) {
        auto lines = EditFixture::placed(s);
        std::shuffle(lines.begin(), lines.end(), rng);
        lines.resize(std::min<size_t>(lines.size(), 1 + rng() % 4));
        s->selection()->selectLines(lines, false, 0);
        const int before = s->historyCount();
        TLDLineBase* ref = subRefs[rng() % subRefs.size()];
        // These pointers were collected before the loop, so an earlier step may have taken the
        // line out of the text. Its submodel is followed only while the line is in the parsed
        // state; otherwise sub and inner stay null and the nested cases do nothing. Reading the
        // state needs the line object itself to be still alive.
        const bool present = ref->getTextState() == tsParsed;
        TLDSubFile* sub = present ? ref->getRefSubFile() : nullptr;
        TLDLineBase* inner = nullptr;
        // Finds the first movable line of the submodel, afresh at each step because earlier steps
        // may have moved lines out. If none is left, inner stays null.
        for (int i = 0; sub && i < sub->lineCount() && !inner; ++i)
            if (sub->lineAt(i)->getTextState() == tsParsed && sub->lineAt(i)->isMovable())
                inner = sub->lineAt(i);
        switch (rng() % 7) {
        case 0:
            if (sub) {
                s->setIntMode(imNested);
                const std::vector<TLDLineBase*> path{ref};
                s->setNestInsertTarget(sub, &path, false);
                // The placement is finished only if the paste was accepted. Paste and finish
                // together have to stay within the one history entry checked at the foot of the
                // loop.
                if (s->pasteText(TString("1 4 0 -8 0 1 0 0 0 1 0 0 0 1 3005.dat"), nullptr))
                    s->finishPastePlacement(false);
                s->setIntMode(imNormal);
            }
            break;
        case 1:
            if (inner) {
                s->setIntMode(imNested);
                const std::vector<TLDLineBase*> path{ref};
                s->setNestInsertTarget(sub, &path, false);
                TLDRefChain chain;
                // The chain runs from the outside in: first the reference in the main subfile,
                // then the line inside the submodel it leads to.
                chain.add(ref);
                chain.add(inner);
                // Drops the main subfile lines selected at the top of the step, so the nested
                // command acts on the chain alone.
                s->selection()->clear(0);
                s->selection()->addChainCopy(chain, true, true);
                s->selection()->markDirty();
                if (rng() % 2) {
                    TMatrix turn;
                    turn.setRotation(90, 1, 0, 0, true);
                    if (s->duplicateSelection())
                        s->finishDuplicatePlacement(false, false, &turn);
                } else {
                    s->insertStepAtSelection();
                }
                s->setIntMode(imNormal);
            }
            break;
        case 2:
            if (inner) {
                TLDRefChain chain;
                chain.add(ref);
                chain.add(inner);
                s->moveLinesToTarget({chain}, nullptr, nullptr);
            }
            break;
        case 3:
            s->insertStepAtSelection();
            break;
        case 4: {
            TSelGroupSet* g = groups.groupSelection(s, TString(), [] { return false; });
            if (g && rng() % 2) {
                // This step gives two commands, so each is counted from its own start. If the
                // count was 10, grouping makes it 11 and the new centre 12; the shared check at
                // the foot of the loop would see 2 and fail. Hence the second base, and the
                // continue that skips that check.
                committed += s->historyCount() - before;
                const int mid = s->historyCount();
                s->selection()->updateCustomCenter(TPoint3{double(rng() % 40), -8, 4});
                s->setGroupCenter(false);
                ASSERT_LE(s->historyCount() - mid, 1);
                committed += s->historyCount() - mid;
                continue;
            }
            break;
        }
        case 5: {
            TSelGroupSet* g = groups.groupSelection(s, TString(), [] { return false; });
            // Read again after grouping, because the list from the top of the step was shuffled
            // and cut to at most 4 lines.
            auto all = EditFixture::placed(s);
            if (!g || all.empty())
                break;
            committed += s->historyCount() - before;
            const int mid = s->historyCount();
            s->selection()->addLine(all[rng() % all.size()], true, true);
            s->selection()->markDirty();
            if (rng() % 2) {
                s->addSelectionToGroup();
            } else {
                // The selection has just been changed and marked dirty, so it is recounted before
                // its main item is asked for.
                s->selection()->recount();
                TSelItem* main = s->selection()->mainItem();
                if (main && main->line() && main->line()->getMatrix()) {
                    TMatrix m = *main->line()->getMatrix();
                    m.translate(8, 0, 0);
                    // The step number makes the name new at each step, such as Grp12 at step 12,
                    // so the rename is a real change even where the matrix adds little. The layers
                    // are passed back as they are.
                    s->applyGroupProps(g, TString("Grp") + TString(std::to_string(step).c_str()), g->layers(), m,
                                       nullptr);
                }
            }
            ASSERT_LE(s->historyCount() - mid, 1);
            committed += s->historyCount() - mid;
            continue;
        }
        default: {
            s->clearScriptFlags();
            TMatrix m;
            // The step number is used as z, so references added by different steps start at
            // different places: step 7 gives 0, -24, 7.
            m.setPos(TPoint3{0, -24, double(step)});
            s->scriptAddNewRef(s->subFile(), int(rng() % 6) - 1, TString("3003.dat"), nullptr, m);
            s->flushScriptChanges();
            break;
        }
        }
        ASSERT_LE(s->historyCount() - before, 1) << "step " << step;
        committed += s->historyCount() - before;
    }
    ASSERT_GT(committed, 25);
    const std::string edited = savedText(file);
    ASSERT_NE(edited, original);
    while (s->undo()) {
    }
    EXPECT_EQ(s->historyPos(), -1);
    EXPECT_EQ(savedText(file), original);
    while (s->redo()) {
    }
    EXPECT_EQ(savedText(file), edited);
    // Locals are destroyed in reverse order, so the group manager would go before the fixture and
    // its sessions. Clearing the sessions here ends them while the manager still exists and is
    // still installed.
    f.sessions.clear();
    setGroupManager(nullptr);
}

// Commands of the editing actions in random order on a small model with submodels, tools started
// and left, commands given while a tool runs: after every 100 commands undo to the start gives
// the bytes read and redo to the end gives the bytes before the undo. Fixed seeds; a longer run
// takes its command count from ZARVO_RANDOM_EDIT_COMMANDS.
TEST(TEditManagerSession, RandomCommandsWithToolsUndoToTheFileRead) {
    // The main model has two steps and refers to sub.ldr twice, at different positions and turns,
    // so one edit inside the submodel affects both places.
    const char* const kMpd = "0 FILE main.ldr\r\n0 Main\r\n"
                             "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n"
                             "1 16 40 0 0 1 0 0 0 1 0 0 0 1 sub.ldr\r\n0 STEP\r\n"
                             "1 1 0 -24 0 1 0 0 0 1 0 0 0 1 3003.dat\r\n"
                             "1 16 -40 0 20 0 0 1 0 1 0 -1 0 0 sub.ldr\r\n0 NOFILE\r\n"
                             "0 FILE sub.ldr\r\n0 Sub\r\n1 2 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n"
                             "1 14 0 -24 0 1 0 0 0 1 0 0 0 1 3004.dat\r\n0 NOFILE\r\n";
    int commands = 300;
    // The history is walked only at multiples of 100, so the floor of 100 ensures at least one
    // walk. Text that is not a number reads as 0 and also becomes 100. With 250 the walks come at
    // 100 and 200, and the last 50 commands go unwalked.
    if (const char* env = std::getenv("ZARVO_RANDOM_EDIT_COMMANDS"))
        commands = std::max(100, std::atoi(env));
    for (unsigned seed : {11u, 23u, 47u}) {
        SCOPED_TRACE(seed);
        EditFixture f;
        TGroupManager groups;
        setGroupManager(&groups);
        TEditManagerSession* s = f.open("\\m\\r.mpd", kMpd);
        s->subFile()->setSession(s, dkModel);
        TLDFile* file = s->subFile()->file();
        TLDSubFile* sub = file->subFiles()[1];
        const std::string original = savedText(file);
        std::mt19937 rng(seed);
        int entries = 0;
        // Gives 0 to n - 1. The argument must be above zero, which callers with a variable count
        // have to ensure.
        auto pick = [&](int n) { return int(rng() % unsigned(n)); };
        auto selectSome = [&] {
            auto lines = EditFixture::placed(s);
            std::shuffle(lines.begin(), lines.end(), rng);
            lines.resize(std::min<size_t>(lines.size(), 1 + size_t(pick(3))));
            s->selection()->selectLines(lines, false, 0);
        };
        // The second text mixes a part reference, a STEP and an edge line, so a paste is not
        // always a single part.
        const char* const pastes[] = {"1 5 8 -8 0 1 0 0 0 1 0 0 0 1 3005.dat",
                                      "1 6 0 0 -20 1 0 0 0 1 0 0 0 1 3001.dat\r\n0 STEP\r\n2 24 0 0 0 1 1 1"};
        for (int n = 1; n <= commands; ++n) {
            // The selection changes only while no tool runs, and then about one time in three.
            // Otherwise the command meets whatever the previous one left selected, possibly
            // nothing.
            if (s->toolMode() == tmNone && pick(3) == 0)
                selectSome();
            switch (pick(14)) {
            case 0: s->stepSelection(pick(3), pick(2) ? 1 : -1); break;
            case 1: s->rotateSelection(pick(3), pick(2) ? 1 : -1); break;
            case 2: {
                std::vector<std::unique_ptr<TLDLineBase>> add;
                TString rest;
                add.push_back(parseLDLine(file, s->subFile(), TString("1 7 0 -48 0 1 0 0 0 1 0 0 0 1 3003.dat"), rest));
                s->insertLines(std::move(add), pick(s->subFile()->lineCount() + 1));
                break;
            }
            case 3: s->pasteText(TString(pastes[pick(2)]), nullptr); break;  // placement may run on
            case 4: s->deleteSelection(); break;
            case 5: s->newGroupFromSelection(); break;
            case 6: s->hideList()->hideSelection(); break;
            case 7: s->undoAllHides(); break;
            case 8:
                if (s->toolMode() == tmNone) {
                    s->setIntMode(imNested);
                    TLDLineBase* ref = nullptr;
                    // There is no break on a match, so the last reference to the submodel is used.
                    // After deletions there may be none, and ref stays null.
                    for (TLDLineBase* line : EditFixture::placed(s))
                        if (line->getRefSubFile() == sub)
                            ref = line;
                    if (ref) {
                        const std::vector<TLDLineBase*> path{ref};
                        s->setNestInsertTarget(sub, &path, false);
                        // About half of the accepted pastes are left in placement, so that the
                        // following commands arrive while the tool runs. Nested mode then stays on
                        // too, until the tool ends.
                        if (s->pasteText(TString(pastes[0]), nullptr) && pick(2))
                            s->finishPastePlacement(false);
                    }
                    if (s->toolMode() == tmNone)
                        s->setIntMode(imNormal);
                }
                break;
            case 9:
                switch (pick(4)) {
                case 0: s->insertStep(pick(2) != 0); break;
                case 1: s->deleteStep(); break;
                case 2: s->gotoStep(pick(2) ? 1 : -1, true, true); break;
                // Step numbers start at 1: with 3 steps the target is 1 to 3. The max keeps the
                // modulo from being zero when the count is 0.
                default: s->moveSelectionToStep(1 + pick(std::max(1, s->getStepCount()))); break;
                }
                break;
            case 10:
                if (s->toolMode() == tmNone) {
                    const TToolMode tools[] = {tmInsertWorkPart, tmPlaceSelection, tmMoveDrag, tmPickPastePoint};
                    s->enterToolMode(tools[pick(4)]);
                }
                break;
            case 11:
                // The conditions run from left to right, so the duplicate is tried only with no
                // tool and a selection, and the last draw decides whether the placement is
                // finished now or left open for later commands.
                if (s->toolMode() == tmNone && s->selection()->totalLines() > 0 && s->duplicateSelection() && pick(2))
                    s->finishDuplicatePlacement(false, false);
                break;
            case 12: {  // the tool in progress ends: finished or cancelled
                const TToolMode mode = s->toolMode();
                if (mode == tmPlacePasted && pick(2))
                    s->finishPastePlacement(false);
                else if (mode == tmPlaceDuplicates && pick(2))
                    s->finishDuplicatePlacement(false, false);
                else if (isManipToolMode(mode))
                    s->enterToolMode(tmNone);  // a release that moved nothing
                else
                    s->cancelToolMode();
                // Catches up on a nested paste that was left in placement: its mode could not be
                // reset when it started, so it is reset once its tool is gone.
                if (s->intMode() == imNested && s->toolMode() == tmNone)
                    s->setIntMode(imNormal);
                break;
            }
            default: {
                TMatrix m;
                m.translate(double(pick(5) * 10), 0, 0);
                // A tool may be running here, so the session is asked first. The move can also be
                // 0, which tries a transform that changes nothing.
                if (s->checkEditAllowed(true, false, true))
                    s->transformSelection(m, true);
                break;
            }
            }
            if (n % 100 != 0)
                continue;
            // The tool in progress ends before the history is walked.
            if (s->toolMode() != tmNone && !s->cancelToolMode())
                s->enterToolMode(tmNone);
            s->setIntMode(imNormal);
            // Taken only after the tool has ended, because ending it may itself change the text or
            // the history.
            const std::string before = savedText(file);
            // The position is the index of the last applied entry, so 59 means 60 entries to undo.
            // The sum counts older entries again at each walk: positions 59, 119 and 179 add 60,
            // 120 and 180, giving 360.
            entries += s->historyPos() + 1;
            while (s->undo()) {
            }
            ASSERT_EQ(savedText(file), original) << "after " << n << " commands";
            while (s->redo()) {
            }
            // The redo also restores the state for the next hundred commands, which continue on
            // the same history.
            ASSERT_EQ(savedText(file), before) << "after " << n << " commands";
        }
        // The commands edited the file: many entries were walked.
        EXPECT_GT(entries, commands / 5);
        // Done for each seed, since the fixture and the manager live only for one pass of the loop
        // and the next pass installs its own.
        f.sessions.clear();
        setGroupManager(nullptr);
    }
}

}  // namespace
