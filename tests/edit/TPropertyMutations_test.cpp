// The reference and marker property dialogs' changes: only the parts that differ, as one
// compound entry that one undo takes back to the bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/TEnvironmentManager.h"
#include "foundation/TNotifyKinds.h"
#include "edit/EditFixture.h"
#include "ldraw/meta/TSnapMetaLine.h"
#include "ldraw/meta/TSnapPropsObj.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "edit/TWorkPart.h"
#include "edit/TEditSelection.h"
#include "ldraw/meta/TMarkerMetaLine.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDSubFile.h"
#include "support/LogCapture.h"
#include "support/ShouldNotHappenWatch.h"

namespace {

using zarvo_test::EditFixture;

const char* const kPropertyMutationsModel = "0 model\n"
                           "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n"
                           "1 14 0 -24 0 1 0 0 0 1 0 0 0 1 3003.dat\n";

std::string propertyMutationsFileText(const TLDLineBase* line) {
    TString t;
    line->getFileText(t);
    return t.toUtf8();
}

// The kinds of the groups the compound entry holds, in order.
std::vector<int> propertyMutationsNestedKinds(TChangeList* compound) {
    std::vector<int> out;
    for (int i = 0; i < compound->count(); ++i)
        if (auto* ref = dynamic_cast<TChangeGroupRef*>(compound->itemAt(i)))
            out.push_back(ref->group()->kind());
    return out;
}

TEST(TPropertyMutations, ReferenceDialogCommitsOnlyWhatChanged) {
    EditFixture f;
    TEditManagerSession* s = f.open("\\m\\a.ldr", kPropertyMutationsModel);
    TLDSubFile* sub = s->subFile();
    std::vector<TLDLineBase*> placed = EditFixture::placed(s);
    ASSERT_EQ(placed.size(), 2u);
    ASSERT_TRUE(s->selection()->selectLines({placed[0], placed[1]}, false, 0));
    const std::string before = zarvo_test::savedText(sub->file());
    const TMatrix same = *placed[0]->getMatrix();

    // Nothing changed: one entry all the same, holding the placement.
    s->applyLDRefPropsMutation(TString("3001.dat"), same, 4, nullptr, false);
    ASSERT_EQ(s->historyCount(), 1);
    EXPECT_EQ(propertyMutationsNestedKinds(s->historyAt(0)), std::vector<int>{nkChangeTransform});
    EXPECT_EQ(zarvo_test::savedText(sub->file()), before);

    // Colour, file (typed with "/") and a move: the second line keeps its offset.
    TMatrix moved = same;
    moved.setPos(TPoint3{100, 0, 0});
    s->applyLDRefPropsMutation(TString("s/3002.dat"), moved, 2, nullptr, false);
    ASSERT_EQ(s->historyCount(), 2);
    EXPECT_EQ(propertyMutationsNestedKinds(s->historyAt(1)), (std::vector<int>{nkChangeColor, nkChangeReference, nkChangeTransform}));
    EXPECT_EQ(propertyMutationsFileText(placed[0]), "1 2 100 0 0 1 0 0 0 1 0 0 0 1 s\\3002.dat");
    EXPECT_EQ(propertyMutationsFileText(placed[1]), "1 14 100 -24 0 1 0 0 0 1 0 0 0 1 3003.dat");
    ASSERT_TRUE(s->undo());
    ASSERT_TRUE(s->undo());
    EXPECT_EQ(zarvo_test::savedText(sub->file()), before);

    // Local placement moves the main line alone.
    s->applyLDRefPropsMutation(TString("3001.dat"), moved, 4, nullptr, true);
    EXPECT_EQ(propertyMutationsFileText(placed[0]), "1 4 100 0 0 1 0 0 0 1 0 0 0 1 3001.dat");
    EXPECT_EQ(propertyMutationsFileText(placed[1]), "1 14 0 -24 0 1 0 0 0 1 0 0 0 1 3003.dat");
}

// A new colour or file in the reference dialog is announced as used at once and becomes the
// working colour or part; a file that would close a cycle drops only the file part.
TEST(TPropertyMutations, ReferenceDialogsColourAndFileBecomeTheWorkingOnes) {
    EditFixture f;
    TEditManager manager;
    setEditManager(&manager);
    struct Used : TNotifyClient {
        Used() { subscribe(nkColorUsed); subscribe(nkPartUsed); subscribe(nkWorkColor); }
        void onNotify(TAppNotification* msg) override { kinds.push_back(msg->kind()); }
        std::vector<int> kinds;
    } used;
    TEditManagerSession* s = f.open("\\m\\a.mpd", "0 FILE main.ldr\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n"
                                                   "1 1 0 -24 0 1 0 0 0 1 0 0 0 1 sub.ldr\n"
                                                   "0 FILE sub.ldr\n1 2 0 0 0 1 0 0 0 1 0 0 0 1 3002.dat\n");
    s->subFile()->setSession(s, dkModel);
    TLDLineBase* brick = s->subFile()->lineAt(1);
    ASSERT_TRUE(s->selection()->selectLines({brick}, false, 0));
    used.kinds.clear();
    s->applyLDRefPropsMutation(TString("3001.dat"), *brick->getMatrix(), 14, nullptr, false);
    EXPECT_EQ(used.kinds, (std::vector<int>{nkColorUsed, nkWorkColor}));
    EXPECT_EQ(manager.workColor(), f.docs.getColor(14));
    used.kinds.clear();
    s->applyLDRefPropsMutation(TString("3003.dat"), *brick->getMatrix(), 14, nullptr, false);
    EXPECT_EQ(used.kinds, std::vector<int>{nkPartUsed});
    ASSERT_NE(manager.workPart().subFile(), nullptr);
    EXPECT_EQ(manager.workPart().subFile(), brick->getRefSubFile());
    EXPECT_EQ(propertyMutationsFileText(brick), "1 14 0 0 0 1 0 0 0 1 0 0 0 1 3003.dat");

    // The sub model made to place itself: the colour goes in, the file does not.
    std::vector<TLDSubFile*> subs;
    s->subFile()->file()->getSubFiles(subs);
    TEditManagerSession* inSub = f.sessions.emplace_back(std::make_unique<TEditManagerSession>(subs[1])).get();
    subs[1]->setSession(inSub, dkModel);
    TLDLineBase* inner = subs[1]->lineAt(1);
    ASSERT_TRUE(inSub->selection()->selectLines({inner}, false, 0));
    used.kinds.clear();
    inSub->applyLDRefPropsMutation(TString("sub.ldr"), *inner->getMatrix(), 4, nullptr, false);
    EXPECT_EQ(inSub->lastMessage().toUtf8(), "Can not insert, this would result in a circular reference.");
    EXPECT_EQ(propertyMutationsFileText(inner), "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3002.dat");
    EXPECT_EQ(used.kinds, (std::vector<int>{nkColorUsed, nkWorkColor}));
    f.sessions.clear();
    setEditManager(nullptr);
}

// A line placed alone takes over the insertion orientation; in a part it leaves the insertion
// position where it was, in a model the position follows the line.
TEST(TPropertyMutations, ALinePlacedAloneInAPartKeepsTheInsertionPosition) {
    for (const bool part : {true, false}) {
        EditFixture f;
        TLDFile* file = f.docs.load(part ? "\\m\\p.dat" : "\\m\\a.ldr", kPropertyMutationsModel, {0, part});
        f.sessions.push_back(std::make_unique<TEditManagerSession>(file->mainSubFile()));
        TEditManagerSession* s = f.sessions.back().get();
        s->subFile()->setSession(s, part ? dkPart : dkModel);
        ASSERT_EQ(s->subFile()->isPartLevel(), part);
        TLDLineBase* line = EditFixture::placed(s)[0];
        ASSERT_TRUE(s->selection()->selectLines({line}, false, 0));
        TMatrix m;
        m.setRotation(90, 0, 1, 0, true);
        m.setPos(TPoint3{100, 0, 0});
        s->applyLDRefPropsMutation(TString("3001.dat"), m, 4, nullptr, true);
        EXPECT_EQ(s->insertPos().x, part ? 0 : 100) << part;
        EXPECT_NEAR(s->insertOri().m[0][2], m.m[0][2], 1e-9) << part;
    }
}

// A main line of the wrong kind logs and changes nothing; view mode refuses with its message.
TEST(TPropertyMutations, WrongLineOrModeChangesNothing) {
    EditFixture f;
    TEditManagerSession* s = f.open("\\m\\a.ldr", kPropertyMutationsModel);
    std::vector<TLDLineBase*> placed = EditFixture::placed(s);
    ASSERT_TRUE(s->selection()->selectLines({placed[0]}, false, 0));
    {
        zarvo_test::ExpectShouldNotHappen expected;
        zarvo_test::LogCapture log;
        s->applyMarkerPropsMutation(TString("m"), true, TMatrix(), nullptr);
        EXPECT_TRUE(log.contains("TEditManagerSession::applyMarkerPropsMutation"));
    }
    s->setIntMode(imView);
    s->applyLDRefPropsMutation(TString("3002.dat"), TMatrix(), 1, nullptr, false);
    EXPECT_EQ(s->historyCount(), 0);
    EXPECT_EQ(propertyMutationsFileText(placed[0]), "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat");
}

// A snap meta's dialog: its placement and values in one entry; values of another meta kind or
// a meta that is not the main selected line change nothing.
TEST(TPropertyMutations, SnapMetaDialogCommitsPlacementAndValuesAsOneEntry) {
    EditFixture f;
    TEditManagerSession* s =
        f.open("\\m\\s.ldr", "0 model\n"
                              "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n"
                              "0 !ZARVO SNAP_CYL [ID=a] [gender=M] [secs=R 6 4] [pos=10 0 0]\n");
    TLDSubFile* sub = s->subFile();
    TLDLineBase* ref = sub->lineAt(1);
    auto* snap = dynamic_cast<TSnapMetaLineCore*>(sub->lineAt(2));
    ASSERT_NE(snap, nullptr);
    ASSERT_NE(snap->getMatrix(), nullptr);
    const std::string before = zarvo_test::savedText(sub->file());
    TMatrix moved = *snap->getMatrix();
    moved.setPos(TPoint3{10, -8, 0});
    auto cyl = [&](int gender) {
        auto props = snap->createPropsObj(true);
        static_cast<TSnapCylProps&>(*props).gender = gender;
        return props;
    };

    ASSERT_TRUE(s->selection()->selectLines({ref}, false, 0));
    s->applySnapMetaProps(moved, nullptr, snap, cyl(1));
    ASSERT_TRUE(s->selection()->selectLines({snap}, false, 0));
    s->applySnapMetaProps(moved, nullptr, snap, std::make_unique<TSnapClearProps>());
    EXPECT_EQ(s->historyCount(), 0);

    s->applySnapMetaProps(moved, nullptr, snap, cyl(1));
    ASSERT_EQ(s->historyCount(), 1);
    EXPECT_EQ(propertyMutationsNestedKinds(s->historyAt(0)), (std::vector<int>{nkChangeTransform, nkChangeSnapMetaProps}));
    const std::string text = propertyMutationsFileText(snap);
    EXPECT_NE(text.find("gender=F"), std::string::npos) << text;
    EXPECT_NE(text.find("pos=10 -8 0"), std::string::npos) << text;
    ASSERT_TRUE(s->undo());
    EXPECT_EQ(zarvo_test::savedText(sub->file()), before);
}

}  // namespace

namespace {

// Records the dialogs the lines ask for.
// Line dialogs by name; the file header through the environment manager's gateway.
class RecordingUi : public TLDDocUi {
public:
    RecordingUi() {
        ldservices::setUi(this);
        setEnvironmentManager(&env);
        env.setHeaderDialogRunner([this](TEditManagerSession*) {
            dialogs.push_back("header");
            lines.push_back(nullptr);
            return true;
        });
    }
    ~RecordingUi() override {
        ldservices::setUi(nullptr);
        setEnvironmentManager(nullptr);
    }
    void showMessage(const TString&, const TString&) override {}
    bool runLineDialog(const std::string& dialog, TLDLineBase* line, TEditManagerSession*, const TString&) override {
        dialogs.push_back(dialog);
        lines.push_back(line);
        return true;
    }
    TEnvironmentManager env;
    std::vector<std::string> dialogs;
    std::vector<TLDLineBase*> lines;
};

// The properties command opens the main line's dialog by the name its kind asks for, the file
// header's with nothing selected; the step command the dialog of the line ending the current
// step, and refuses the open last step.
TEST(TPropertyMutations, PropertiesAndStepCommandsOpenTheLinesDialogs) {
    EditFixture f;
    TEditManagerSession* s = f.open("\\m\\steps.ldr", "0 model\n"
                                                      "0 !ZARVO SNAP_CLP\n"
                                                      "0 !ZARVO SNAP_INCL [ref=none.dat]\n"
                                                      "0 STEP\n"
                                                      "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n");
    RecordingUi ui;
    TLDSubFile* sub = s->subFile();
    for (int i : {1, 2, 4}) {
        s->selection()->selectLines({sub->lineAt(i)}, false, 0);
        EXPECT_TRUE(s->editProperties());
    }
    s->selection()->selectLines({}, false, 0);
    EXPECT_TRUE(s->editProperties());
    EXPECT_EQ(ui.dialogs, (std::vector<std::string>{"runClipSnapPropsDlg", "runInclSnapPropsDlg", "runRefPropsDlg",
                                                    "header"}));
    ui.dialogs.clear();
    ui.lines.clear();
    ASSERT_TRUE(s->setCurStep(1, true));
    EXPECT_TRUE(s->editStep());
    EXPECT_EQ(ui.dialogs, (std::vector<std::string>{"runStepMetaDlg"}));
    EXPECT_EQ(ui.lines, (std::vector<TLDLineBase*>{sub->lineAt(3)}));
    ASSERT_TRUE(s->gotoStep(-1, false, true));
    EXPECT_FALSE(s->editStep());
    EXPECT_EQ(ui.dialogs.size(), 1u);
}

}  // namespace
