// The session's grouping, hiding and lookup commands: their guards and messages, one undo
// entry per grouping command, and the lookup by name for scripts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "edit/EditFixture.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditSelection.h"
#include "edit/TGroupLayers.h"
#include "edit/TSelGroupSet.h"
#include "edit/THiddenLines.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDRefChain.h"
#include "ldraw/model/TLDSubFile.h"

namespace {

using zarvo_test::EditFixture;

const char* const kSessionCommandsMpd = "0 FILE main.ldr\r\n"
                         "1 4 10 0 -20 1 0 0 0 1 0 0 0 1 3001.dat\r\n"
                         "1 1 0 -24 0 1 0 0 0 1 0 0 0 1 Wheel.ldr\r\n"
                         "1 14 40 0 40 1 0 0 0 1 0 0 0 1 3001.dat\r\n"
                         "0 FILE Wheel.ldr\r\n"
                         "1 2 80 0 0 1 0 0 0 1 0 0 0 1 Axle.ldr\r\n"
                         "0 FILE Axle.ldr\r\n"
                         "1 16 0 0 0 1 0 0 0 1 0 0 0 1 3004.dat\r\n";

struct SessionCommandsFixture : EditFixture {
    SessionCommandsFixture() { setGroupManager(&groups); }
    ~SessionCommandsFixture() {
        sessions.clear();
        setGroupManager(nullptr);
    }
    TEditManagerSession* openBound() {
        TEditManagerSession* s = open("\\m\\g.mpd", kSessionCommandsMpd);
        s->subFile()->setSession(s, dkModel);
        return s;
    }
    TGroupManager groups;
};

// Without a group manager grouping refuses with its message; with one, grouping and ending the
// groups are one entry each and undo gives the bytes back.
TEST(TSessionCommands, GroupingRefusesWithoutGroupsAndUndoesToTheBytes) {
    SessionCommandsFixture f;
    TEditManagerSession* s = f.openBound();
    TLDFile* file = s->subFile()->file();
    const std::string before = zarvo_test::savedText(file);
    std::vector<TLDLineBase*> placed = EditFixture::placed(s);
    ASSERT_EQ(placed.size(), 3u);
    ASSERT_TRUE(s->selection()->selectLines({placed[0], placed[2]}, false, 0));
    setGroupManager(nullptr);
    EXPECT_FALSE(s->newGroupFromSelection());
    EXPECT_EQ(s->lastMessage().toUtf8(), "Grouping is currently disabled, choose an active layer to enable it.");
    EXPECT_EQ(s->historyCount(), 0);
    setGroupManager(&f.groups);
    ASSERT_TRUE(s->newGroupFromSelection());
    EXPECT_EQ(s->historyCount(), 1);
    EXPECT_NE(zarvo_test::savedText(file), before);
    ASSERT_EQ(s->selection()->count(), 1);
    EXPECT_NE(s->selection()->itemAt(0)->nested, nullptr);
    ASSERT_TRUE(s->endAllGroups());
    EXPECT_EQ(s->historyCount(), 2);
    EXPECT_EQ(s->selection()->count(), 0);
    ASSERT_TRUE(s->undo());
    ASSERT_TRUE(s->undo());
    EXPECT_EQ(zarvo_test::savedText(file), before);
    s->setIntMode(imView);
    EXPECT_FALSE(s->endAllGroups());
    EXPECT_FALSE(s->endGroupIntoSelection());
}

// A part's content is never grouped: Ctrl+G in a part writes no group metas.
TEST(TSessionCommands, APartsContentIsNotGrouped) {
    SessionCommandsFixture f;
    TEditManagerSession* s = f.open("\\m\\tpart.dat", "0 Test part\r\n0 Name: tpart.dat\r\n"
                                                        "0 !LDRAW_ORG Unofficial_Part\r\n"
                                                        "1 16 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n"
                                                        "1 16 40 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n");
    s->subFile()->setSession(s, dkPart);
    ASSERT_EQ(s->contentLevel(), 1);
    const std::string before = zarvo_test::savedText(s->subFile()->file());
    ASSERT_TRUE(s->selection()->selectLines(EditFixture::placed(s), false, 0));
    EXPECT_FALSE(s->checkGroupingEnabled(false));
    EXPECT_FALSE(s->newGroupFromSelection());
    EXPECT_EQ(zarvo_test::savedText(s->subFile()->file()), before);
    EXPECT_EQ(s->historyCount(), 0);
}

// Hiding asked through the session: the selection counts as hidden once every line is; the
// last hide undone brings its lines back as the selection.
TEST(TSessionCommands, HiddenSelectionAndUndoLastHide) {
    SessionCommandsFixture f;
    TEditManagerSession* s = f.openBound();
    std::vector<TLDLineBase*> placed = EditFixture::placed(s);
    EXPECT_FALSE(s->isSelectionHidden()) << "nothing selected";
    ASSERT_TRUE(s->selection()->selectLines({placed[0]}, false, 0));
    EXPECT_FALSE(s->isSelectionHidden());
    ASSERT_TRUE(s->hideList()->hideSelection());
    ASSERT_TRUE(s->selection()->selectLines({placed[0]}, false, 0));
    EXPECT_TRUE(s->isSelectionHidden());
    s->selection()->clear(srRemovedFew);
    ASSERT_TRUE(s->undoLastHide());
    EXPECT_FALSE(s->hideList()->isHidden(placed[0]));
    EXPECT_EQ(s->selection()->totalLines(), 1);
    EXPECT_FALSE(s->undoAllHides()) << "no hide left";
}

TEST(TSessionCommands, FindSubFileByNameIgnoresCaseAndLooksDown) {
    SessionCommandsFixture f;
    TEditManagerSession* s = f.openBound();
    std::vector<TLDSubFile*> subFiles;
    s->subFile()->file()->getSubFiles(subFiles);
    ASSERT_EQ(subFiles.size(), 3u);
    EXPECT_EQ(s->findSubFileByName(TString()), s->subFile());
    EXPECT_EQ(s->findSubFileByName(TString("MAIN.LDR")), s->subFile());
    EXPECT_EQ(s->findSubFileByName(TString("wheel.ldr")), subFiles[1]);
    EXPECT_EQ(s->findSubFileByName(TString("AXLE.ldr")), subFiles[2]) << "used further down";
    EXPECT_EQ(s->findSubFileByName(TString("none.ldr")), nullptr);
}

}  // namespace

namespace {

// A line reached through a reference moves to the top placed as before, its inherited colour
// the reference's; a top-level line moves to the end of the current step. Undo gives the
// bytes back.
TEST(TEditNesting, MoveLinesToTheTopKeepTheirPlaceAndUndo) {
    SessionCommandsFixture f;
    TEditManagerSession* s = f.openBound();
    TLDFile* file = s->subFile()->file();
    std::vector<TLDSubFile*> subFiles;
    file->getSubFiles(subFiles);
    const std::string before = zarvo_test::savedText(file);
    TLDLineBase* wheelRef = s->subFile()->lineAt(2);
    TLDLineBase* axleRef = subFiles[1]->lineAt(1);
    ASSERT_TRUE(wheelRef->isSubFileRef());
    TLDRefChain chain;
    chain.add(wheelRef);
    chain.add(axleRef);
    ASSERT_TRUE(s->moveLinesToTarget({chain}, nullptr, nullptr));
    EXPECT_EQ(s->historyCount(), 1);
    EXPECT_NE(axleRef->getTextState(), tsParsed) << "it left the wheel";
    ASSERT_EQ(s->selection()->totalLines(), 1);
    TLDLineBase* moved = s->selection()->itemAt(0)->last();
    EXPECT_EQ(moved->getSubFile(), s->subFile());
    TString t;
    moved->getFileText(t);
    // Wheel placed at (0,-24,0): the axle at (80,0,0) in the wheel lands at (80,-24,0); colour 2 stays.
    EXPECT_EQ(t.toUtf8(), "1 2 80 -24 0 1 0 0 0 1 0 0 0 1 Axle.ldr");
    ASSERT_TRUE(s->undo());
    EXPECT_EQ(zarvo_test::savedText(file), before);

    // A colour-16 line takes the colour of the reference that leads to it.
    TLDRefChain inner;
    inner.add(s->subFile()->lineAt(2));
    inner.add(subFiles[1]->lineAt(1));
    TLDRefChain deepest = inner;
    deepest.add(subFiles[2]->lineAt(1));
    ASSERT_TRUE(s->moveLinesToTarget({deepest}, nullptr, nullptr));
    s->selection()->itemAt(0)->last()->getFileText(t);
    EXPECT_EQ(t.toUtf8(), "1 2 80 -24 0 1 0 0 0 1 0 0 0 1 3004.dat");
    ASSERT_TRUE(s->undo());
    EXPECT_EQ(zarvo_test::savedText(file), before);

    // Outside nested mode there is no other level: nothing moves. Nested, with the session's
    // subfile as the destination, the top-level line goes to the end of the (only) step.
    ASSERT_TRUE(s->selection()->selectLines({s->subFile()->lineAt(1)}, false, 0));
    const int entry = s->historyPos();
    EXPECT_FALSE(s->moveSelectionToTop());
    EXPECT_EQ(zarvo_test::savedText(file), before);
    EXPECT_EQ(s->historyPos(), entry);
    s->setIntMode(imNested);
    ASSERT_TRUE(s->selection()->selectLines({s->subFile()->lineAt(1)}, false, 0));
    ASSERT_TRUE(s->moveSelectionToTop());
    std::vector<TLDLineBase*> placed = EditFixture::placed(s);
    placed.back()->getFileText(t);
    EXPECT_EQ(t.toUtf8(), "1 4 10 0 -20 1 0 0 0 1 0 0 0 1 3001.dat");
    ASSERT_TRUE(s->undo());
    EXPECT_EQ(zarvo_test::savedText(file), before);
    s->selection()->clear(srRemovedFew);
    EXPECT_FALSE(s->moveSelectionToTop());
}

// One line of a shared subfile given through two of its instances: it leaves the subfile once
// and a copy stands where each instance showed it; undo and redo give the same bytes each time.
TEST(TEditNesting, ALineSeenThroughTwoInstancesKeepsBothPlaces) {
    EditFixture f;
    TEditManagerSession* s = f.open("\\m\\axles.mpd", "0 FILE main.ldr\r\n"
                                                        "1 1 0 -24 0 1 0 0 0 1 0 0 0 1 Wheel.ldr\r\n"
                                                        "1 1 100 -24 0 1 0 0 0 1 0 0 0 1 Wheel.ldr\r\n"
                                                        "0 FILE Wheel.ldr\r\n"
                                                        "1 2 80 0 0 1 0 0 0 1 0 0 0 1 3004.dat\r\n");
    s->subFile()->setSession(s, dkModel);
    TLDFile* file = s->subFile()->file();
    const std::string before = zarvo_test::savedText(file);
    TLDLineBase* brick = s->subFile()->lineAt(1)->getRefSubFile()->lineAt(1);
    std::vector<TLDRefChain> chains(2);
    for (int i : {0, 1}) {
        chains[size_t(i)].add(s->subFile()->lineAt(i + 1));
        chains[size_t(i)].add(brick);
    }
    ASSERT_TRUE(s->moveLinesToTarget(chains, nullptr, nullptr));
    EXPECT_NE(brick->getTextState(), tsParsed);
    const std::string moved = zarvo_test::savedText(file);
    EXPECT_NE(moved.find("1 2 80 -24 0 1 0 0 0 1 0 0 0 1 3004.dat\n1 2 180 -24 0 1 0 0 0 1 0 0 0 1 3004.dat\n0 FILE Wheel.ldr"),
              std::string::npos)
        << moved;
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(s->undo());
        EXPECT_EQ(zarvo_test::savedText(file), before);
        ASSERT_TRUE(s->redo());
        EXPECT_EQ(zarvo_test::savedText(file), moved);
    }
}

}  // namespace

namespace {

// The session's selection follows two notices: a group taken out of the active grouping layer
// leaves the selection (a group still in it stays), and another interaction mode starts from an
// empty selection.
TEST(TSessionCommands, SelectionDropsGroupsLeavingTheLayerAndClearsOnAModeChange) {
    SessionCommandsFixture f;
    TEditManagerSession* s = f.openBound();
    std::vector<TLDLineBase*> placed = EditFixture::placed(s);
    ASSERT_TRUE(s->selection()->selectLines({placed[0], placed[2]}, false, 0));
    ASSERT_TRUE(s->newGroupFromSelection());
    ASSERT_EQ(s->selection()->count(), 1);
    auto* group = dynamic_cast<TSelGroupSet*>(s->selection()->itemAt(0)->nested);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(s->activeGroupLayer(), 1);
    const TMatrix same = *placed[0]->getMatrix();
    s->applyGroupProps(group, group->name(), 0x3, same, nullptr);  // layers 1 and 2: still active
    EXPECT_EQ(s->selection()->count(), 1);
    s->applyGroupProps(group, group->name(), 0x2, same, nullptr);  // layer 2 only
    EXPECT_EQ(group->layers(), 0x2u);
    EXPECT_EQ(s->selection()->count(), 0);

    ASSERT_TRUE(s->selection()->selectLines({placed[1]}, false, 0));
    ASSERT_TRUE(s->setIntMode(imNested, false, true));
    EXPECT_EQ(s->selection()->totalLines(), 0);
}

}  // namespace
