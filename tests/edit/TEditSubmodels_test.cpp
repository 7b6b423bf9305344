/*
 * Runs edit session commands that move a selection into a new subfile, inline references or pick a
 * file's main subfile, and compares the resulting lines with literal text. A typical case opens a
 * model from a string, selects lines by index, runs one command, then checks subfile content and
 * the history count. ScriptedStructureDialogs answers in place of a user, so its options and
 * answers must be set before the command runs. Undo is judged by the saved text of the whole file,
 * which must equal the text saved before the edit.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "edit/EditFixture.h"
#include "ldraw/model/TLDRefChain.h"
#include "edit/ScriptedStructureDialogs.h"
#include "foundation/TIniValueIO.h"
#include "ldraw/model/TLDLocationKind.h"
#include "support/TestSupport.h"

namespace {

using zarvo_test::EditFixture;
using zarvo_test::lineTexts;
using zarvo_test::savedText;
using zarvo_test::ScriptedStructureDialogs;

// Tests address these lines by index, and the FILE header counts as index 0: the 3003 is 2, the
// rotated red 3001 is 3, the unrotated 3001 is 4 and the triangle is 5. Inserting a line here
// shifts every selection made with lineAt.
const char* const kModel = "0 FILE main.ldr\r\n"
                           "0 Main\r\n"
                           "1 2 0 -24 0 1 0 0 0 1 0 0 0 1 3003.dat\r\n"
                           "1 4 10 0 20 0 0 1 0 1 0 -1 0 0 3001.dat\r\n"
                           "1 14 40 0 20 1 0 0 0 1 0 0 0 1 3001.dat\r\n"
                           "3 16 0 0 0 10 0 0 0 0 10\r\n";

// A new subfile is expected at the end of the list, so this finds it after a move. When the file
// has only its main subfile the result is that one, which is how the tests see that nothing was
// added. The file must have at least one subfile, since back() on an empty vector is undefined.
TLDSubFile* lastSubFile(TLDFile* file) {
    std::vector<TLDSubFile*> subFiles;
    file->getSubFiles(subFiles);
    return subFiles.back();
}

// The lines of a subfile a save writes (deleted ones left out).
std::vector<std::string> editSubmodelsPresent(TLDSubFile* s) {
    std::vector<std::string> out;
    // Lines in another text state still take up an index, so the strings returned here can't be
    // matched to lineAt by position once an edit has removed something.
    for (int i = 0; i < s->lineCount(); ++i)
        if (s->lineAt(i)->getTextState() == tsParsed)
            out.push_back(s->lineAt(i)->text().toUtf8());
    return out;
}

// Those with a placement or points.
std::vector<std::string> content(TLDSubFile* s) {
    // The first character is the LDraw line type: 1 is a reference and 2 to 5 are drawn geometry.
    // Type 0 lines, such as the FILE header and the title, drop out, so the expected lists don't
    // have to name them.
    std::vector<std::string> out;
    for (const std::string& t : editSubmodelsPresent(s))
        if (!t.empty() && t[0] >= '1' && t[0] <= '5')
            out.push_back(t);
    return out;
}

// The selected lines move into a new MPD subfile placed by the main item ("rel"), at the main
// item's position ("relPos") or in the session's own coordinates ("abs"); a reference takes
// the place of the first moved line. Undo gives back the file's text, the new subfile gone;
// redo brings it back with the moved lines.
TEST(TEditSubmodels, MoveToNewSubmodelPlacesContentAndReferenceByPlacement) {
    // The main item at index 3 has rotation rows (0 0 1), (0 1 0), (-1 0 0) at 10 0 20; the second
    // part lies 30 further along x. With rel both go into the main item's frame: the transposed
    // rotation turns the offset 30 0 0 into 0 0 30, and the reference carries the rotation. With
    // relPos only the position is subtracted, giving 30 0 0 with rotations kept. With abs nothing
    // is converted and the reference is an identity. In each case reference times moved line gives
    // the old placement.
    struct Case {
        const char* name;
        int placement;
        std::vector<std::string> moved;
        const char* reference;
    } cases[] = {
        {"rel", spRel,
         {"1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat", "1 14 0 0 30 0 0 -1 0 1 0 1 0 0 3001.dat"},
         "1 16 10 0 20 0 0 1 0 1 0 -1 0 0 subModel.ldr"},
        {"relPos", spRelPos,
         {"1 4 0 0 0 0 0 1 0 1 0 -1 0 0 3001.dat", "1 14 30 0 0 1 0 0 0 1 0 0 0 1 3001.dat"},
         "1 16 10 0 20 1 0 0 0 1 0 0 0 1 subModel.ldr"},
        {"abs", spAbs,
         {"1 4 10 0 20 0 0 1 0 1 0 -1 0 0 3001.dat", "1 14 40 0 20 1 0 0 0 1 0 0 0 1 3001.dat"},
         "1 16 0 0 0 1 0 0 0 1 0 0 0 1 subModel.ldr"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditFixture f;
        ScriptedStructureDialogs dialogs;
        dialogs.move.placement = c.placement;
        TEditManagerSession* s = f.open("\\m\\car.mpd", kModel);
        TLDSubFile* main = s->subFile();
        const std::string original = savedText(main->file());
        // The item at index 3 acts as the main item here: the rel and relPos references stand at
        // its position, 10 0 20, not at the 40 0 20 of the other part.
        ASSERT_TRUE(s->selection()->selectLines({main->lineAt(3), main->lineAt(4)}, false, srSelectAll));
        EXPECT_TRUE(s->moveSelectionToNewSubFile());
        EXPECT_TRUE(dialogs.questions.empty()) << "plain parts ask nothing";
        ASSERT_EQ(s->historyCount(), 1);
        TLDSubFile* added = lastSubFile(main->file());
        ASSERT_NE(added, main);
        EXPECT_EQ(added->subFileName().toUtf8(), "subModel.ldr");
        EXPECT_EQ(content(added), c.moved);
        // Two lines leave and one reference arrives in the first one's slot, so the 3003 before it
        // and the triangle after it keep their order.
        const std::vector<std::string> expectedMain = {"1 2 0 -24 0 1 0 0 0 1 0 0 0 1 3003.dat", c.reference,
                                                       "3 16 0 0 0 10 0 0 0 0 10"};
        EXPECT_EQ(content(main), expectedMain);
        // The two moved lines are no longer what is selected; the single new reference is, and it
        // must already resolve to the added subfile.
        ASSERT_EQ(s->selection()->count(), 1);
        EXPECT_EQ(s->selection()->itemAt(0)->last()->getRefSubFile(), added);
        EXPECT_TRUE(s->undo());
        EXPECT_EQ(savedText(main->file()), original);
        // With the new subfile gone the main one is last again. The check after redo compares with
        // the same pointer, so redo has to bring back the very object that undo took out, not an
        // equal copy.
        EXPECT_EQ(lastSubFile(main->file()), main);
        EXPECT_TRUE(s->redo());
        EXPECT_EQ(lastSubFile(main->file()), added);
        EXPECT_EQ(content(added), c.moved);
        EXPECT_EQ(content(main), expectedMain);
    }
}

// In nested mode the new reference goes to the nest destination, placed in its space; when a
// moved line references the destination's subfile, to the session's subfile instead.
TEST(TEditSubmodels, MoveToNewSubmodelInNestedModeReferencesFromTheDestination) {
    // Wheel.ldr is placed at 0 -24 0 without rotation, so going from main's space into the wheel's
    // adds 24 to y. That is the whole conversion the expected values need.
    const char* const nested = "0 FILE main.ldr\r\n"
                               "1 4 10 0 20 1 0 0 0 1 0 0 0 1 3001.dat\r\n"
                               "1 1 0 -24 0 1 0 0 0 1 0 0 0 1 Wheel.ldr\r\n"
                               "0 FILE Wheel.ldr\r\n"
                               "1 2 80 0 0 1 0 0 0 1 0 0 0 1 3003.dat\r\n";
    // The first case moves the 3001 with abs placement, an identity in main's space, which becomes
    // 0 24 0 inside Wheel.ldr: -24 + 24 = 0. The second moves the Wheel.ldr reference itself. A
    // reference to subModel.ldr inside Wheel.ldr would then make the wheel contain itself through
    // the new subfile, so it goes into main.ldr as an identity and the wheel stays as it was.
    struct Case {
        const char* name;
        int moved;  // the line of main.ldr
        std::vector<std::string> wheel, main;
    } cases[] = {
        {"into the destination", 1,
         {"1 2 80 0 0 1 0 0 0 1 0 0 0 1 3003.dat", "1 16 0 24 0 1 0 0 0 1 0 0 0 1 subModel.ldr"},
         {"1 1 0 -24 0 1 0 0 0 1 0 0 0 1 Wheel.ldr"}},
        {"the destination's own reference moved", 2,
         {"1 2 80 0 0 1 0 0 0 1 0 0 0 1 3003.dat"},
         {"1 4 10 0 20 1 0 0 0 1 0 0 0 1 3001.dat", "1 16 0 0 0 1 0 0 0 1 0 0 0 1 subModel.ldr"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditFixture f;
        ScriptedStructureDialogs dialogs;
        dialogs.move.placement = spAbs;
        TEditManagerSession* s = f.open("\\m\\car.mpd", nested);
        TLDSubFile* main = s->subFile();
        TLDLineBase* wheelRef = main->lineAt(2);
        TLDSubFile* wheel = wheelRef->getRefSubFile();
        ASSERT_NE(wheel, nullptr);
        // The destination is reached through a path of references, here just the one wheel line of
        // main.ldr. That path supplies the placement against which the new reference is converted.
        s->setIntMode(imNested);
        const std::vector<TLDLineBase*> path = {wheelRef};
        ASSERT_TRUE(s->setNestInsertTarget(wheel, &path, false));
        const std::vector<std::string> wheelBefore = content(wheel);
        ASSERT_TRUE(s->selection()->selectLine(main->lineAt(c.moved), false, srSelectAll));
        ASSERT_TRUE(s->moveSelectionToNewSubFile());
        EXPECT_EQ(content(wheel), c.wheel);
        EXPECT_EQ(content(main), c.main);
        ASSERT_TRUE(s->undo());
        EXPECT_EQ(content(wheel), wheelBefore);
    }
}

// Geometry lines (and mirrored or scaled parts) ask whether to make an unofficial part: Yes
// makes one, No a submodel, Cancel nothing. Without the options dialog nothing happens.
TEST(TEditSubmodels, PartLevelSelectionAsksForAnUnofficialPart) {
    // Each case selects the plain 3001 at index 3 together with one line that raises the question,
    // so a single such line in a mixed selection is enough. The return value has to be true just
    // when a subfile was created.
    struct Case {
        const char* name;
        int line;  // with line 3
        TQuestionAnswer answer;
        const char* created;  // null: nothing
    } cases[] = {
        {"triangle, yes", 5, qaYes, "unOffPart.dat"},
        {"triangle, no", 5, qaNo, "subModel.ldr"},
        {"triangle, cancel", 5, qaCancel, nullptr},
        {"mirrored part, cancel", 2, qaCancel, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditFixture f;
        ScriptedStructureDialogs dialogs;
        dialogs.answers.push_back(c.answer);
        // Only the mirrored case alters the text: the first matrix element of the 3003 goes from 1
        // to -1, which flips x and makes the determinant -1. The 13 characters replaced are the
        // exact length of the searched prefix, so the rest of the line stays intact.
        std::string text = kModel;
        if (c.line == 2)
            text.replace(text.find("1 2 0 -24 0 1"), 13, "1 2 0 -24 0 -1");
        TEditManagerSession* s = f.open("\\m\\car.mpd", text);
        TLDSubFile* main = s->subFile();
        const std::string original = savedText(main->file());
        ASSERT_TRUE(s->selection()->selectLines({main->lineAt(3), main->lineAt(c.line)}, false, srSelectAll));
        EXPECT_EQ(s->moveSelectionToNewSubFile(), c.created != nullptr);
        ASSERT_EQ(dialogs.questions.size(), 1u);
        EXPECT_EQ(dialogs.questions[0], "The selection contains part level geometry and/or metas, would you like to "
                                        "create an unofficial part instead?");
        if (c.created) {
            EXPECT_EQ(lastSubFile(main->file())->subFileName().toUtf8(), c.created);
            EXPECT_EQ(s->historyCount(), 1);
        } else {
            EXPECT_EQ(lastSubFile(main->file()), main);
            EXPECT_EQ(savedText(main->file()), original);
        }
    }
    // Here the options dialog itself is declined. The selection is one plain part, so no question
    // comes first and the refusal can only come from that dialog.
    EditFixture f;
    ScriptedStructureDialogs dialogs;
    dialogs.moveOk = false;
    TEditManagerSession* s = f.open("\\m\\car.mpd", kModel);
    ASSERT_TRUE(s->selection()->selectLine(s->subFile()->lineAt(3), false, srSelectAll));
    EXPECT_FALSE(s->moveSelectionToNewSubFile());
    EXPECT_EQ(lastSubFile(s->subFile()->file()), s->subFile());
}

// Inlining copies the referenced content in place of the reference, placed by it; lines of
// colour 16 (and edges of 24) take the reference's colour. Library parts are refused.
TEST(TEditSubmodels, InlineTakesTheReferenceColourAndUndoesToTheSameText) {
    EditFixture f;
    ScriptedStructureDialogs dialogs;
    // Loaded ahead of the model so that 3001.dat has a file to bind to. The refusal at the end of
    // the test depends on this file counting as an official library part.
    f.docs.load("\\lib\\parts\\3001.dat", "0 Brick\r\n", {2, true});
    TEditManagerSession* s = f.open("\\m\\house.mpd", "0 FILE main.ldr\r\n"
                                                      "1 4 100 0 0 1 0 0 0 1 0 0 0 1 wall.ldr\r\n"
                                                      "1 1 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n"
                                                      "0 FILE wall.ldr\r\n"
                                                      "0 Wall\r\n"
                                                      "1 16 10 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n"
                                                      "1 2 20 0 0 0 0 1 0 1 0 -1 0 0 3001.dat\r\n"
                                                      "3 16 0 0 0 1 0 0 0 1 0\r\n"
                                                      "2 24 0 0 0 0 5 0\r\n");
    TLDSubFile* main = s->subFile();
    const std::string original = savedText(main->file());
    ASSERT_TRUE(s->selection()->selectLine(main->lineAt(1), false, srSelectAll));
    EXPECT_TRUE(s->inlineSelection());
    ASSERT_EQ(s->historyCount(), 1);
    // The reference stands at 100 0 0 in colour 4 without rotation. The wall's brick of colour 16
    // at 10 becomes colour 4 at 110, while the brick of colour 2 at 20 keeps its colour and lands
    // at 120. The triangle and the edge have each point moved by 100 in x, and both 16 and 24 turn
    // into 4.
    const std::vector<std::string> expected = {
        // The copies write the names the test library binds them to.
        "1 4 110 0 0 1 0 0 0 1 0 0 0 1 \\lib\\parts\\3001.dat", "1 2 120 0 0 0 0 1 0 1 0 -1 0 0 \\lib\\parts\\3001.dat",
        "3 4 100 0 0 101 0 0 100 1 0", "2 4 100 0 0 100 5 0", "1 1 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat"};
    EXPECT_EQ(content(main), expected);
    // Four lines of the wall were copied and selected; its title line is not among them.
    EXPECT_EQ(s->selection()->count(), 4);
    EXPECT_EQ(s->toolMode(), 0);
    EXPECT_TRUE(s->undo());
    EXPECT_EQ(savedText(main->file()), original);
    EXPECT_TRUE(s->redo());
    EXPECT_EQ(content(main), expected);

    // The reference to the library part, last of the subfile.
    TLDLineBase* partRef = nullptr;
    // The text state is tested because the inlined reference may still be in the line list. The
    // copies are references too and stand earlier, so the last match is the part reference that
    // was in the model from the start.
    for (int i = 0; i < main->lineCount(); ++i)
        if (main->lineAt(i)->getTextState() == tsParsed && main->lineAt(i)->isSubFileRef())
            partRef = main->lineAt(i);
    ASSERT_TRUE(partRef && partRef->getRefSubFile()->file()->locationKind() == lkOffParts);
    ASSERT_TRUE(s->selection()->selectLine(partRef, false, srSelectAll));
    EXPECT_FALSE(s->inlineSelection());
    EXPECT_EQ(s->lastMessage().toUtf8(),
              "None of the selected items can be used combined with this action, nothing done.");
    // The refused attempt adds no entry, so the count is still the one from the first inline.
    EXPECT_EQ(s->historyCount(), 1);
}

// In nested mode a reference reached through another is inlined where it stands: its content
// goes into that subfile, placed by the reference and in its colour, selected through the
// chain; in normal mode it is out of reach.
TEST(TEditSubmodels, InlineOfANestedReferenceStaysInItsSubfile) {
    // The part sits at 0 0 10 in Axle.ldr, and Wheel.ldr places the axle at 80 0 0 in colour 2.
    // Inlined into the wheel, the part must read 80 0 10 in colour 2. The wheel's own offset of
    // -24 must not enter, because the wheel's lines are in its own space.
    const char* const nested = "0 FILE main.ldr\r\n"
                               "1 1 0 -24 0 1 0 0 0 1 0 0 0 1 Wheel.ldr\r\n"
                               "0 FILE Wheel.ldr\r\n"
                               "1 2 80 0 0 1 0 0 0 1 0 0 0 1 Axle.ldr\r\n"
                               "0 FILE Axle.ldr\r\n"
                               "1 16 0 0 10 1 0 0 0 1 0 0 0 1 3004.dat\r\n";
    for (const TIntMode mode : {imNormal, imNested}) {
        SCOPED_TRACE(mode);
        EditFixture f;
        ScriptedStructureDialogs dialogs;
        TEditManagerSession* s = f.open("\\m\\car.mpd", nested);
        TLDSubFile* main = s->subFile();
        const std::string original = savedText(main->file());
        TLDLineBase* wheelRef = main->lineAt(1);
        TLDSubFile* wheel = wheelRef->getRefSubFile();
        s->setIntMode(mode);
        // The chain runs from the outside in: first the line of main.ldr, then the line of
        // Wheel.ldr that is to be inlined. Its last link decides what is edited, the ones before
        // it only say how it was reached.
        TLDRefChain chain;
        chain.add(wheelRef);
        chain.add(wheel->lineAt(1));
        s->selection()->addChainCopy(chain, true, true);
        s->selection()->markDirty();
        if (mode == imNormal) {
            EXPECT_FALSE(s->inlineSelection());
            EXPECT_EQ(savedText(main->file()), original);
            continue;
        }
        ASSERT_TRUE(s->inlineSelection());
        EXPECT_EQ(content(wheel), std::vector<std::string>{"1 2 80 0 10 1 0 0 0 1 0 0 0 1 3004.dat"});
        EXPECT_EQ(content(main), std::vector<std::string>{"1 1 0 -24 0 1 0 0 0 1 0 0 0 1 Wheel.ldr"});
        ASSERT_EQ(s->selection()->count(), 1);
        // The new selection keeps the wheel reference as its first link, so the inlined part is
        // still selected through the same instance, while its last link now lies in Wheel.ldr.
        EXPECT_EQ(s->selection()->itemAt(0)->at(0), wheelRef);
        EXPECT_EQ(s->selection()->itemAt(0)->last()->getSubFile(), wheel);
        ASSERT_TRUE(s->undo());
        EXPECT_EQ(savedText(main->file()), original);
    }
}

// The same nested reference selected through two instances of its subfile is inlined once.
TEST(TEditSubmodels, InlineOfAReferenceSeenTwiceCopiesItsContentOnce) {
    EditFixture f;
    ScriptedStructureDialogs dialogs;
    TEditManagerSession* s = f.open("\\m\\axles.mpd", "0 FILE main.ldr\r\n"
                                                        "1 1 0 -24 0 1 0 0 0 1 0 0 0 1 Wheel.ldr\r\n"
                                                        "1 1 100 -24 0 1 0 0 0 1 0 0 0 1 Wheel.ldr\r\n"
                                                        "0 FILE Wheel.ldr\r\n"
                                                        "1 2 80 0 0 1 0 0 0 1 0 0 0 1 Axle.ldr\r\n"
                                                        "0 FILE Axle.ldr\r\n"
                                                        "1 16 0 0 10 1 0 0 0 1 0 0 0 1 3004.dat\r\n");
    TLDSubFile* main = s->subFile();
    const std::string original = savedText(main->file());
    TLDSubFile* wheel = main->lineAt(1)->getRefSubFile();
    s->setIntMode(imNested);
    // Both chains end in the same line of Wheel.ldr and differ only in the first link, so the
    // selection holds two items for one line of text. Inlining per item would copy the part twice
    // into the shared subfile.
    for (int i : {1, 2}) {
        TLDRefChain chain;
        chain.add(main->lineAt(i));
        chain.add(wheel->lineAt(1));
        s->selection()->addChainCopy(chain, true, true);
    }
    s->selection()->markDirty();
    ASSERT_EQ(s->selection()->count(), 2);
    ASSERT_TRUE(s->inlineSelection());
    EXPECT_EQ(content(wheel), std::vector<std::string>{"1 2 80 0 10 1 0 0 0 1 0 0 0 1 3004.dat"});
    ASSERT_TRUE(s->undo());
    EXPECT_EQ(savedText(main->file()), original);
    ASSERT_TRUE(s->redo());
    EXPECT_EQ(content(wheel), std::vector<std::string>{"1 2 80 0 10 1 0 0 0 1 0 0 0 1 3004.dat"});
}

// The main subfile question and its refusals; nothing enters the history.
TEST(TEditSubmodels, MakeMainSubFileRefusesAndAsks) {
    EditFixture f;
    ScriptedStructureDialogs dialogs;
    TEditManagerSession* single = f.open("\\m\\one.ldr", "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n");
    // A file without subfile headers is turned down before anything is asked; the two commands
    // give different messages for it.
    EXPECT_FALSE(single->makeMainSubFile());
    EXPECT_EQ(single->lastMessage().toUtf8(), "This subfile is not part of a MPD.");
    EXPECT_FALSE(single->confirmMPDSubFileOp(TString("Delete?")));
    EXPECT_EQ(single->lastMessage().toUtf8(), "This operation is only available in a MPD file.");

    TEditManagerSession* s = f.open("\\m\\two.mpd", "0 FILE a.ldr\r\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 b.ldr\r\n"
                                                    "0 FILE b.ldr\r\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n");
    EXPECT_FALSE(s->makeMainSubFile());
    EXPECT_EQ(s->lastMessage().toUtf8(), "This subfile is already the main subfile.");
    EXPECT_TRUE(dialogs.questions.empty());
    // A second session is opened on b.ldr because the command works on the session's own subfile.
    // The fixture's list owns it, and the raw pointer is valid as long as that entry stays.
    f.sessions.push_back(std::make_unique<TEditManagerSession>(lastSubFile(s->subFile()->file())));
    TEditManagerSession* second = f.sessions.back().get();
    // Answers are used up in this order: the first call gets No and fails, the second gets Yes and
    // reorders the file, which puts b.ldr at the front.
    dialogs.answers = {qaNo, qaYes};
    EXPECT_FALSE(second->makeMainSubFile());
    EXPECT_TRUE(second->makeMainSubFile());
    std::vector<TLDSubFile*> order;
    s->subFile()->file()->getSubFiles(order);
    EXPECT_EQ(order.front(), second->subFile());
    EXPECT_EQ(dialogs.questions.back(), "Make this subfile the file's main subfile? NOTE: There is no 'undo' for this action.");
    dialogs.answers = {qaYes};
    EXPECT_TRUE(second->confirmMPDSubFileOp(TString("Delete?")));
    // The reordering can't be undone, so it must leave no entry behind, even after a confirmed
    // call.
    EXPECT_EQ(second->historyCount(), 0);
}

// The flag of configIO gives the direction: false writes the options to the group, true reads
// them. The placement is stored as a word, not as a number.
TEST(TEditSubmodels, MoveOptionsReadUnknownPlacementAsRelPos) {
    TMoveSel2NewSfOptions o;
    o.doMPD = false;
    o.placement = spAbs;
    TIniValueIO group;
    o.configIO(group, false);
    EXPECT_EQ(group.getValue(TString("placement"), TString()).toUtf8(), "abs");
    TMoveSel2NewSfOptions back;
    back.configIO(group, true);
    EXPECT_FALSE(back.doMPD);
    EXPECT_EQ(back.placement, spAbs);
    // The object still holds spAbs from the read before, so this also shows that an unknown word
    // sets spRelPos and does not leave the old value standing.
    group.setValue(TString("placement"), TString("middle"));
    back.configIO(group, true);
    EXPECT_EQ(back.placement, spRelPos);
}

}  // namespace

namespace {

using zarvo_test::EditFixture;
using zarvo_test::savedText;
using zarvo_test::ScriptedStructureDialogs;

// Random mirrors (with counterparts, about varying axes) and inlines of submodel references
// over a real model, then everything undone: the file as read, byte for byte.
TEST(TEditSubmodels, RandomMirrorsAndInlinesOnARealModelUndoToTheFileRead) {
    ZARVO_REQUIRE_LDRAW_DATA();
    const std::string bytes = zarvo_test::readBytes(zarvo_test::ldrawDataDir() + "/models/40448 - Vintage Car.mpd");
    ASSERT_FALSE(bytes.empty());
    EditFixture f;
    ScriptedStructureDialogs dialogs;
    TEditManagerSession* s = f.open("\\m\\car.mpd", bytes);
    // The reference text is what a save of the untouched file writes, taken after opening, so the
    // final comparison is between two saves.
    const std::string original = savedText(s->subFile()->file());
    // The parts are not read here (no library): let every reference mirror.
    dialogs.mirror.inclModels = true;
    // The fixed seed makes a run repeatable with the same standard library; std::shuffle may order
    // the lines differently in another one.
    std::mt19937 rng(33);
    int inlined = 0;
    for (int step = 0; step < 40; ++step) {
        auto lines = EditFixture::placed(s);
        std::shuffle(lines.begin(), lines.end(), rng);
        // About one step in three tries an inline. It takes only references whose target lies in
        // the same file, and a step that finds none is skipped, so fewer than 40 edits may result.
        if (rng() % 3 == 0) {
            // A reference to a submodel of the file.
            auto sub = std::find_if(lines.begin(), lines.end(), [&](TLDLineBase* l) {
                return l->getRefSubFile() && l->getRefSubFile()->file() == s->subFile()->file();
            });
            if (sub == lines.end())
                continue;
            s->selection()->selectLine(*sub, false, 0);
            inlined += s->inlineSelection() ? 1 : 0;
        } else {
            // Keeps between 1 and 5 of the shuffled lines, or fewer when the model has fewer: with
            // 3 lines the remainder is 0 to 2, so 1 to 3 are kept. The size never grows, so no
            // null pointers get in.
            lines.resize(1 + rng() % std::min<size_t>(lines.size(), 5));
            s->selection()->selectLines(lines, false, 0);
            dialogs.mirror.direction = 1 + int(rng() % 3);
            s->mirrorSelection();
        }
    }
    // These two checks keep the test from passing when hardly anything was edited, since undoing
    // nothing would also give back the original text.
    EXPECT_GT(inlined, 0);
    EXPECT_GT(s->historyCount(), 20);
    while (s->undo()) {
    }
    EXPECT_EQ(savedText(s->subFile()->file()), original);
}

}  // namespace
