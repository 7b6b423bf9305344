// Going to the step of the selection, and the first selected line lying in a subfile: items in
// their order, group items through their own items, references through their chains.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "edit/EditFixture.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditSelection.h"
#include "edit/TGroupLayers.h"
#include "edit/TSelGroupSet.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDSubFile.h"

namespace {

using zarvo_test::EditFixture;

// Steps 1 to 3 of the main model; its fourth part references the submodel.
const char* const kSessionStepsModel =
    "0 FILE main.ldr\r\n"
    "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n"
    "0 STEP\r\n"
    "1 1 0 -24 0 1 0 0 0 1 0 0 0 1 3003.dat\r\n"
    "1 14 40 0 40 1 0 0 0 1 0 0 0 1 3001.dat\r\n"
    "0 STEP\r\n"
    "1 2 0 -48 0 1 0 0 0 1 0 0 0 1 sub.ldr\r\n"
    "0 FILE sub.ldr\r\n"
    "1 1 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n";

// The main model's four parts, the middle two (step 2) grouped.
struct SessionStepsFixture : EditFixture {
    SessionStepsFixture() {
        setGroupManager(&groups);
        s = open("\\m\\steps.mpd", kSessionStepsModel);
        s->subFile()->setSession(s, dkModel);
        parts = EditFixture::placed(s);
        s->selection()->selectLines({parts[1], parts[2]}, false, 0);
        group = groups.groupSelection(s, TString("Pair"), [] { return false; });
        s->selection()->clear(0);
    }
    ~SessionStepsFixture() {
        sessions.clear();
        setGroupManager(nullptr);
    }
    void appendGroup() {
        auto item = std::make_unique<TSelItem>();
        item->nested = group;
        s->selection()->appendItem(item, false, true);
    }
    TGroupManager groups;
    TEditManagerSession* s = nullptr;
    std::vector<TLDLineBase*> parts;
    TSelGroupSet* group = nullptr;
};

// The main item's first line picks the step; a group item its group's main line; nothing
// selected, or content that is no model, goes nowhere.
TEST(TEditSessionSteps, GotoSelectionStepFollowsTheMainItem) {
    SessionStepsFixture f;
    TEditManagerSession* s = f.s;
    ASSERT_EQ(f.parts.size(), 4u);
    ASSERT_NE(f.group, nullptr);
    ASSERT_EQ(s->getStepCount(), 3);
    EXPECT_FALSE(s->gotoSelectionStep()) << "nothing selected";

    s->selection()->selectLine(f.parts[0], false, 0);
    EXPECT_TRUE(s->gotoSelectionStep());
    EXPECT_EQ(s->getCurStep(), 1);
    EXPECT_FALSE(s->gotoSelectionStep()) << "already there";

    s->selection()->clear(0);
    f.appendGroup();
    s->selection()->recount();
    EXPECT_TRUE(s->gotoSelectionStep());
    EXPECT_EQ(s->getCurStep(), 2);

    s->selection()->selectLine(f.parts[3], false, 0);
    EXPECT_TRUE(s->gotoSelectionStep());
    EXPECT_EQ(s->getCurStep(), 3);

    s->selection()->selectLine(f.parts[0], false, 0);
    s->subFile()->setSession(s, dkPart);
    EXPECT_FALSE(s->gotoSelectionStep()) << "part content has no steps to go to";
    EXPECT_EQ(s->getCurStep(), 3);
    s->subFile()->setSession(s, dkModel);
}

// The first item in order wins, not the lowest line; a group item answers through its items;
// a chain answers its line lying in the subfile asked for.
TEST(TEditSessionSteps, FindItemThroughTakesTheItemsInOrder) {
    SessionStepsFixture f;
    TEditSelection* sel = f.s->selection();
    TLDSubFile* top = f.s->subFile();
    TLDSubFile* sub = f.parts[3]->getRefSubFile();
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sel->findItemThrough(top), nullptr) << "empty selection";

    TLDRefChain through;
    through.add(f.parts[3]);
    through.add(sub->lineAt(0));
    sel->addChainCopy(through, true, true);
    f.appendGroup();
    sel->addLine(f.parts[0], true, true);
    EXPECT_EQ(sel->findItemThrough(top), f.parts[3]);
    EXPECT_EQ(sel->findItemThrough(sub), sub->lineAt(0));
    EXPECT_EQ(sel->findItemThrough(nullptr), nullptr);

    sel->removeAt(0, true);
    EXPECT_EQ(sel->findItemThrough(top), f.parts[1]) << "the group's first item";
    EXPECT_EQ(sel->findItemThrough(sub), nullptr) << "no item reaches the submodel";
}

}  // namespace
