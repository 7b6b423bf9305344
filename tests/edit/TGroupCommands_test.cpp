// The group commands: the group centre, adding to a group, group properties, the drawn flag of
// a group's lines and the cap groups; each command is one undo entry that gives the bytes back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "edit/EditFixture.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditSelection.h"
#include "edit/TGroupLayers.h"
#include "edit/TSelGroupSet.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDSubFile.h"

namespace {

using zarvo_test::EditFixture;
using zarvo_test::savedText;

const char* const kGroupCommandsModel = "0 model\r\n"
                           "1 4 10 0 -20 1 0 0 0 1 0 0 0 1 3001.dat\r\n"
                           "1 1 0 -24 0 1 0 0 0 1 0 0 0 1 3003.dat\r\n"
                           "1 14 40 0 40 1 0 0 0 1 0 0 0 1 3001.dat\r\n";

// A model whose first two parts form a group, the group selected.
struct GroupCommandsFixture : EditFixture {
    GroupCommandsFixture() {
        setGroupManager(&groups);
        s = open("\\m\\g.ldr", kGroupCommandsModel);
        s->subFile()->setSession(s, dkModel);
        parts = EditFixture::placed(s);
        s->selection()->selectLines({parts[0], parts[1]}, false, 0);
        group = groups.groupSelection(s, TString("Pair"), [] { return false; });
    }
    ~GroupCommandsFixture() {
        sessions.clear();
        setGroupManager(nullptr);
    }
    void selectGroupAnd(std::vector<TLDLineBase*> lines) {
        s->selection()->clear(0);
        auto item = std::make_unique<TSelItem>();
        item->nested = group;
        s->selection()->appendItem(item, false, true);
        for (TLDLineBase* line : lines)
            s->selection()->addLine(line, true, true);
        s->selection()->markDirty();
        s->selection()->recount();
    }
    TGroupManager groups;
    TEditManagerSession* s = nullptr;
    std::vector<TLDLineBase*> parts;
    TSelGroupSet* group = nullptr;
};

// Only one selected group and nothing else takes a centre; a centre taken is one entry that
// undo takes back to the bytes; a reset of a group without a centre changes nothing.
TEST(TGroupCommands, GroupCentreIsOneEntryOnlyForOneSelectedGroup) {
    GroupCommandsFixture f;
    ASSERT_NE(f.group, nullptr);
    TEditManagerSession* s = f.s;
    const std::string before = savedText(s->subFile()->file());
    const int entries = s->historyCount();
    f.selectGroupAnd({f.parts[2]});
    EXPECT_FALSE(s->setGroupCenter(false)) << "a plain line besides the group";
    f.selectGroupAnd({});
    EXPECT_TRUE(s->setGroupCenter(true));
    EXPECT_EQ(s->historyCount(), entries) << "no centre to reset";
    s->selection()->updateCustomCenter(TPoint3{5, -8, 3});
    ASSERT_TRUE(s->setGroupCenter(false));
    EXPECT_EQ(s->historyCount(), entries + 1);
    TPoint3 c;
    ASSERT_TRUE(f.group->hasCustomCenter());
    ASSERT_TRUE(f.group->getCustomCenter(c));
    EXPECT_EQ(c.x, 5);
    EXPECT_EQ(c.y, -8);
    EXPECT_NE(savedText(s->subFile()->file()), before);
    ASSERT_TRUE(s->undo());
    EXPECT_FALSE(f.group->hasCustomCenter());
    EXPECT_EQ(savedText(s->subFile()->file()), before);
    s->setIntMode(imView);
    EXPECT_FALSE(s->setGroupCenter(false));
}

// The plain lines join the selected group as one entry; undo gives the bytes back.
TEST(TGroupCommands, AddingToAGroupIsOneEntry) {
    GroupCommandsFixture f;
    ASSERT_NE(f.group, nullptr);
    TEditManagerSession* s = f.s;
    const std::string before = savedText(s->subFile()->file());
    const int entries = s->historyCount();
    f.selectGroupAnd({});
    EXPECT_FALSE(s->addSelectionToGroup()) << "nothing to add";
    f.selectGroupAnd({f.parts[2]});
    ASSERT_TRUE(s->addSelectionToGroup());
    EXPECT_EQ(s->historyCount(), entries + 1);
    ASSERT_EQ(s->selection()->count(), 1);
    auto* joined = dynamic_cast<TSelGroupSet*>(s->selection()->itemAt(0)->nested);
    ASSERT_NE(joined, nullptr);
    EXPECT_EQ(joined->name().toUtf8(), "Pair");
    EXPECT_EQ(joined->totalLines(), 3);
    ASSERT_TRUE(s->undo());
    EXPECT_EQ(savedText(s->subFile()->file()), before);
    EXPECT_TRUE(f.group->isActive());
}

// A new name alone is the name change; the same name still commits the placement; undo gives
// the bytes back each time.
TEST(TGroupCommands, GroupPropertiesCommitNameAndPlacement) {
    GroupCommandsFixture f;
    ASSERT_NE(f.group, nullptr);
    TEditManagerSession* s = f.s;
    const std::string before = savedText(s->subFile()->file());
    const int entries = s->historyCount();
    f.selectGroupAnd({});
    const TMatrix same = *f.parts[0]->getMatrix();
    s->applyGroupProps(f.group, TString("Wheels"), f.group->layers(), same, nullptr);
    EXPECT_EQ(s->historyCount(), entries + 1);
    EXPECT_EQ(f.group->name().toUtf8(), "Wheels");
    EXPECT_NE(savedText(s->subFile()->file()).find("Wheels"), std::string::npos);
    ASSERT_TRUE(s->undo());
    EXPECT_EQ(f.group->name().toUtf8(), "Pair");
    EXPECT_EQ(savedText(s->subFile()->file()), before);

    TMatrix moved = same;
    moved.setPos(TPoint3{30, 0, -20});
    s->applyGroupProps(f.group, TString("Pair"), f.group->layers(), moved, nullptr);
    EXPECT_EQ(f.parts[0]->getMatrix()->pos().x, 30);
    EXPECT_EQ(f.parts[1]->getMatrix()->pos().x, 20) << "the other member moves along";
    ASSERT_TRUE(s->undo());
    EXPECT_EQ(savedText(s->subFile()->file()), before);
}

// The drawn flag reaches every member once; the cap groups of a plain model change nothing.
TEST(TGroupCommands, GroupLinesVisibilityAndCapGroups) {
    GroupCommandsFixture f;
    ASSERT_NE(f.group, nullptr);
    bool changed = false;
    f.s->setGroupLinesVisible(*f.group, false, changed);
    EXPECT_TRUE(changed);
    EXPECT_FALSE(f.parts[0]->renderFlag);
    EXPECT_FALSE(f.parts[1]->renderFlag);
    EXPECT_TRUE(f.parts[2]->renderFlag);
    changed = false;
    f.s->setGroupLinesVisible(*f.group, false, changed);
    EXPECT_FALSE(changed);
    EXPECT_FALSE(f.s->updateAutoGroups(true));
    EXPECT_FALSE(f.s->updateAutoGroups(false));
}

// The properties command opens the group's dialog for a selected group item and for a plain
// selected line of a group active on the current layer; a plain line outside groups opens its own.
TEST(TGroupCommands, PropertiesOfAGroupLineOpenTheGroupDialog) {
    struct Ui : TLDDocUi {
        Ui() { ldservices::setUi(this); }
        ~Ui() override { ldservices::setUi(nullptr); }
        void showMessage(const TString&, const TString&) override {}
        bool runLineDialog(const std::string& dialog, TLDLineBase* line, TEditManagerSession*, const TString&) override {
            dialogs.push_back(dialog);
            lines.push_back(line);
            return true;
        }
        std::vector<std::string> dialogs;
        std::vector<TLDLineBase*> lines;
    } ui;
    GroupCommandsFixture f;
    ASSERT_NE(f.group, nullptr);
    f.selectGroupAnd({});
    EXPECT_TRUE(f.group->mainHasPlacement());
    EXPECT_TRUE(f.s->editMainItemProps(true));
    f.s->selection()->clear(0);
    f.s->selection()->selectLines({f.parts[1]}, false, 0);
    EXPECT_TRUE(f.s->editMainItemProps(true));
    f.s->selection()->selectLines({f.parts[2]}, false, 0);
    EXPECT_TRUE(f.s->editMainItemProps(true));
    const std::vector<std::string> want = {"runGroupPropsDlg", "runGroupPropsDlg", "runRefPropsDlg"};
    EXPECT_EQ(ui.dialogs, want);
    ASSERT_EQ(ui.lines.size(), 3u);
    EXPECT_EQ(ui.lines[1], f.group->mainItem()->line()) << "the group's main line";
}

}  // namespace
