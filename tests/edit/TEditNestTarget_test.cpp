// Nested editing: the modes it returns to, the destination of new lines, the exclusions, and
// pasted and duplicated lines landing in the destination's space as one undo entry each.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/TEnvDialogLinks.h"
#include "app/TEnvironmentManager.h"
#include "foundation/TNotifyKinds.h"
#include "edit/EditFixture.h"
#include "edit/TEditClipboard.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditSelection.h"
#include "edit/TInsertTarget.h"
#include "ldraw/meta/TLDKeywordTable.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineKinds.h"
#include "ldraw/model/TLDLocationKind.h"
#include "ldraw/model/TLDRefChain.h"
#include "ldraw/model/TLDSubFile.h"

namespace {

using zarvo_test::EditFixture;

const char* const kEditNestTargetMpd = "0 FILE main.ldr\r\n"
                         "1 4 10 0 -20 1 0 0 0 1 0 0 0 1 3001.dat\r\n"
                         "1 1 0 -24 0 1 0 0 0 1 0 0 0 1 Wheel.ldr\r\n"
                         "0 FILE Wheel.ldr\r\n"
                         "1 2 80 0 0 1 0 0 0 1 0 0 0 1 Axle.ldr\r\n"
                         "0 FILE Axle.ldr\r\n"
                         "1 16 0 0 0 1 0 0 0 1 0 0 0 1 3004.dat\r\n";

struct Questions : TCommonDialogs {
    bool runQuestionDlg(bool&, const TString& text, const TString&, const TString&, int) override {
        asked.push_back(text.toUtf8());
        return accept;
    }
    int runChoiceDlg(const TString&, const TString&, const TStringList&, const TStringList*, int) override {
        return -1;
    }
    bool runFileReloadDlg(TFileReloadList&) override { return false; }
    bool accept = true;
    std::vector<std::string> asked;
};

struct SessionKinds : TNotifyClient {
    SessionKinds() {
        for (TNotifyKind kind : {nkNestTarget, nkNestExclusion, nkIntMode})
            subscribe(kind);
    }
    void onNotify(TAppNotification* msg) override { ++counts[msg->kind()]; }
    int counts[128] = {};
};

struct EditNestTargetFixture : EditFixture {
    EditNestTargetFixture() {
        setEnvironmentManager(&env);
        links.common = &questions;
        env.setDialogLinks(links);
    }
    ~EditNestTargetFixture() {
        sessions.clear();
        setEnvironmentManager(nullptr);
    }
    // The model with a session for each subfile, as a loaded multi-part file has.
    TEditManagerSession* openModel() {
        TEditManagerSession* s = open("\\m\\n.mpd", kEditNestTargetMpd);
        s->subFile()->setSession(s, dkModel);
        std::vector<TLDSubFile*> all;
        s->subFile()->file()->getSubFiles(all);
        for (TLDSubFile* sub : all)
            if (sub != s->subFile()) {
                sessions.push_back(std::make_unique<TEditManagerSession>(sub));
                sub->setSession(sessions.back().get(), dkModel);
            }
        wheelRef = s->subFile()->lineAt(2);
        wheel = wheelRef->getRefSubFile();
        axleRef = wheel->lineAt(1);
        brick = axleRef->getRefSubFile()->lineAt(1);
        return s;
    }
    static void select(TEditManagerSession* s, std::vector<TLDLineBase*> path) {
        TLDRefChain chain;
        for (TLDLineBase* l : path)
            chain.add(l);
        s->selection()->clear(0);
        s->selection()->addChainCopy(chain, true, true);
        s->selection()->markDirty();
    }
    TEnvironmentManager env;
    Questions questions;
    TEnvDialogLinks links;
    TLDLineBase *wheelRef = nullptr, *axleRef = nullptr, *brick = nullptr;
    TLDSubFile* wheel = nullptr;
};

TPoint3 posOf(const TLDLineBase* line) { return line->getMatrix()->pos(); }

// Nested mode ends in the mode it was entered from; animation in between does not count.
TEST(TEditNestTarget, EndingNestedModeReturnsToTheModeItCameFrom) {
    zarvo_test::AnimationAllowed animation;
    struct Case {
        std::vector<int> path;
        int after;
    } cases[] = {{{imView, imNested}, imView},
                 {{imNormal, imAnimation, imNested}, imNormal},
                 {{imView, imAnimation, imNested}, imView}};
    for (const Case& c : cases) {
        EditNestTargetFixture f;
        TEditManagerSession* s = f.openModel();
        for (int mode : c.path)
            s->setIntMode(mode);
        ASSERT_EQ(s->intMode(), imNested);
        EXPECT_EQ(s->nestInsertSubFile(), s->subFile());
        EXPECT_TRUE(s->endNestedMode());
        EXPECT_EQ(s->intMode(), c.after);
        EXPECT_EQ(s->nestInsertSubFile(), nullptr);
        EXPECT_FALSE(s->endNestedMode());
    }
}

// Outside nested mode the referenced submodel starts nesting at the session's subfile; inside,
// the main line's subfile becomes the destination (kind 71 once, not again for the same one).
// A file of the template locations is never edited nested (nor animated); a model elsewhere is.
TEST(TEditNestTarget, TemplateFilesDoNotNest) {
    zarvo_test::AnimationAllowed allowed;
    for (const int location : {int(lkDefTemplate), int(lkUserTemplate), int(lkPlain), int(lkUserSource)}) {
        EditFixture f;
        TLDFile* file = f.docs.load("\\t\\Empty model.ldr", "0 Empty model\r\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n",
                                    {location, false});
        auto s = std::make_unique<TEditManagerSession>(file->mainSubFile());
        const bool templ = location == lkDefTemplate || location == lkUserTemplate;
        EXPECT_EQ(s->canNest(), !templ) << location;
        EXPECT_EQ(s->canAnimate(), !templ) << location;
        EXPECT_EQ(s->canUseIntMode(imNested), !templ) << location;
    }
}

TEST(TEditNestTarget, DestinationFollowsTheMainItemAndPostsOnlyOnChange) {
    EditNestTargetFixture f;
    SessionKinds kinds;
    TEditManagerSession* s = f.openModel();
    EditNestTargetFixture::select(s, {s->subFile()->lineAt(1)});
    EXPECT_FALSE(s->setNestInsertDestination());  // a part: nothing to nest into
    EXPECT_EQ(s->intMode(), imNormal);
    EditNestTargetFixture::select(s, {f.wheelRef});
    ASSERT_TRUE(s->setNestInsertDestination());
    EXPECT_EQ(s->intMode(), imNested);
    EXPECT_EQ(s->nestInsertSubFile(), s->subFile());
    EXPECT_TRUE(f.questions.asked.empty());  // the model has submodels: no notice
    EditNestTargetFixture::select(s, {f.wheelRef, f.axleRef});
    const int posted = kinds.counts[nkNestTarget];
    ASSERT_TRUE(s->setNestInsertDestination());
    EXPECT_EQ(s->nestInsertSubFile(), f.wheel);
    EXPECT_EQ(s->nestInsertPath(), std::vector<TLDLineBase*>{f.wheelRef});
    EXPECT_EQ(kinds.counts[nkNestTarget], posted + 1);
    EXPECT_FALSE(s->setNestInsertDestination());
    EXPECT_EQ(kinds.counts[nkNestTarget], posted + 1);
    // Deleting the reference that leads there sends new lines back to the session's subfile.
    EditNestTargetFixture::select(s, {f.wheelRef});
    ASSERT_TRUE(s->deleteSelection());
    EXPECT_EQ(s->nestInsertSubFile(), s->subFile());
    EXPECT_TRUE(s->nestInsertPath().empty());
}

// A path point as the working part goes beside the selected line, into that line's subfile,
// while the selection holds one line or has not changed since the working part was set; the
// session's step then is none. Any other working part goes to the nest destination.
TEST(TEditNestTarget, APointWorkingPartTargetsTheMainLinesSubfileAndHasNoStep) {
    EditNestTargetFixture f;
    TEditManager manager;
    setEditManager(&manager);
    TEditManagerSession* s = f.openModel();
    const int steps = s->getCurStep();
    ASSERT_GT(steps, 0);
    EditNestTargetFixture::select(s, {f.wheelRef});
    ASSERT_TRUE(s->setNestInsertDestination());
    ASSERT_EQ(s->intMode(), imNested);
    EditNestTargetFixture::select(s, {f.wheelRef, f.axleRef});
    s->refreshAfterChange(false);
    ASSERT_EQ(s->mainLineSubFile(), f.wheel);
    ASSERT_EQ(s->nestInsertSubFile(), s->subFile());

    manager.setWorkPart(f.brick->getRefSubFile(), false);
    EXPECT_EQ(s->getTargetSubFile(), s->subFile());
    EXPECT_EQ(s->getCurStep(), steps);

    manager.setWorkPartLine(manager.getLineTemplate(lkPathPointBezier), false);
    EXPECT_FALSE(s->selChangedSinceWorkPart());
    EXPECT_EQ(s->getTargetSubFile(), f.wheel);
    EXPECT_EQ(s->getCurStep(), 0);
    // Two lines selected after the working part was set: the nest destination again.
    EditNestTargetFixture::select(s, {s->subFile()->lineAt(1)});
    s->selection()->selectLine(f.wheelRef, true, 0);
    ASSERT_TRUE(s->selChangedSinceWorkPart());
    ASSERT_EQ(s->selection()->totalLines(), 2);
    EXPECT_EQ(s->getTargetSubFile(), s->subFile());
    EXPECT_EQ(s->getCurStep(), steps);
    // Setting the working part again (not from the selection) forgets the change.
    manager.setWorkPart(nullptr, false);
    manager.setWorkPartLine(manager.getLineTemplate(lkSpringPoint), false);
    EXPECT_FALSE(s->selChangedSinceWorkPart());
    EXPECT_EQ(s->getTargetSubFile(), s->mainLineSubFile());
    // Outside nested mode the step is the session's own.
    EXPECT_TRUE(s->endNestedMode());
    EXPECT_EQ(s->getCurStep(), steps);
    setEditManager(nullptr);
}

// A flat model asks before nesting; declining changes nothing.
TEST(TEditNestTarget, NestingAFlatModelAsksFirst) {
    EditNestTargetFixture f;
    TEditManagerSession* s = f.open("\\m\\flat.ldr", "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n");
    f.questions.accept = false;
    EXPECT_FALSE(s->setNestInsertTarget(nullptr, nullptr, true));
    ASSERT_EQ(f.questions.asked.size(), 1u);
    EXPECT_EQ(f.questions.asked[0], "Enabling nesting in a single (flat) model can be misused easily, continue?");
    EXPECT_EQ(s->nestInsertSubFile(), nullptr);
    f.questions.accept = true;
    EXPECT_TRUE(s->setNestInsertTarget(nullptr, nullptr, true));
    EXPECT_EQ(s->nestInsertSubFile(), s->subFile());
}

// Excluding takes the reference a line is reached through; including before any exclusion
// refuses and keeps the selection; removed lines leave the list.
TEST(TEditNestTarget, ExclusionsHoldTheReferencesAndForgetRemovedLines) {
    EditNestTargetFixture f;
    SessionKinds kinds;
    TEditManagerSession* s = f.openModel();
    s->setIntMode(imNested);
    EXPECT_FALSE(s->clearNestExclusion());
    EditNestTargetFixture::select(s, {f.wheelRef, f.axleRef});
    EXPECT_FALSE(s->setNestExclusion(true));
    EXPECT_EQ(s->selection()->count(), 1);
    EXPECT_EQ(kinds.counts[nkNestExclusion], 0);
    ASSERT_TRUE(s->setNestExclusion(false));
    ASSERT_NE(s->nestExclusion(), nullptr);
    EXPECT_EQ(*s->nestExclusion(), std::vector<TLDLineBase*>{f.wheelRef});
    EXPECT_EQ(s->selection()->count(), 0);
    EXPECT_EQ(kinds.counts[nkNestExclusion], 1);
    // Including a line that is not listed still clears the selection and posts.
    EditNestTargetFixture::select(s, {s->subFile()->lineAt(1)});
    EXPECT_TRUE(s->setNestExclusion(true));
    EXPECT_EQ(s->nestExclusion()->size(), 1u);
    EXPECT_EQ(kinds.counts[nkNestExclusion], 2);
    EditNestTargetFixture::select(s, {f.wheelRef});
    ASSERT_TRUE(s->setNestExclusion(true));
    EXPECT_TRUE(s->nestExclusion()->empty());
    EditNestTargetFixture::select(s, {f.wheelRef, f.axleRef});
    ASSERT_TRUE(s->setNestExclusion(false));
    EditNestTargetFixture::select(s, {f.wheelRef});
    ASSERT_TRUE(s->deleteSelection());
    EXPECT_TRUE(s->nestExclusion()->empty());
    EXPECT_TRUE(s->clearNestExclusion());
    EXPECT_EQ(s->nestExclusion(), nullptr);
}

// Pasted and duplicated lines go to the destination where the user sees them, each one
// undo entry that gives the bytes back.
TEST(TEditNestTarget, PasteAndDuplicateLandInTheDestinationsSpace) {
    EditNestTargetFixture f;
    TEditManagerSession* s = f.openModel();
    TLDFile* file = s->subFile()->file();
    const std::string before = zarvo_test::savedText(file);
    s->setIntMode(imNested);
    EditNestTargetFixture::select(s, {f.wheelRef, f.axleRef});
    ASSERT_TRUE(s->setNestInsertDestination());
    ASSERT_EQ(s->nestInsertSubFile(), f.wheel);
    const int wheelLines = f.wheel->lineCount();

    ASSERT_TRUE(s->pasteText(TString("1 4 5 0 0 1 0 0 0 1 0 0 0 1 3001.dat"), nullptr));
    EXPECT_EQ(s->toolMode(), 9);
    ASSERT_TRUE(s->finishPastePlacement(false));
    EXPECT_EQ(s->toolMode(), 0);
    EXPECT_EQ(s->historyCount(), 1);
    ASSERT_EQ(f.wheel->lineCount(), wheelLines + 1);
    TLDLineBase* pasted = f.wheel->lineAt(wheelLines);
    EXPECT_EQ(posOf(pasted).x, 5);
    EXPECT_EQ(posOf(pasted).y, 24);  // the wheel sits at y -24
    ASSERT_EQ(s->selection()->count(), 1);
    EXPECT_EQ(s->selection()->itemAt(0)->at(0), f.wheelRef);

    // The brick inside the axle, seen at (80, -24, 0) in colour 2, copied into the wheel.
    EditNestTargetFixture::select(s, {f.wheelRef, f.axleRef, f.brick});
    ASSERT_TRUE(s->duplicateSelection());
    EXPECT_EQ(s->toolMode(), 7);
    // Placed by a quarter turn about the session's X axis: the copy seen at (80, -24, 0)
    // turns to (80, 0, +-24), which the wheel (at y -24) holds at (80, 24, +-24).
    TMatrix turn;
    turn.setRotation(90, 1, 0, 0, true);
    ASSERT_TRUE(s->finishDuplicatePlacement(false, false, &turn));
    EXPECT_EQ(s->historyCount(), 2);
    ASSERT_EQ(f.wheel->lineCount(), wheelLines + 2);
    TLDLineBase* copy = f.wheel->lineAt(wheelLines + 1);
    EXPECT_NEAR(posOf(copy).x, 80, 1e-9);
    EXPECT_NEAR(posOf(copy).y, 24, 1e-9);
    EXPECT_NEAR(std::fabs(posOf(copy).z), 24, 1e-9);
    EXPECT_EQ(copy->text().toUtf8().substr(0, 4), "1 2 ") << copy->text().toUtf8();

    ASSERT_TRUE(s->undo());
    ASSERT_TRUE(s->undo());
    EXPECT_EQ(zarvo_test::savedText(file), before);
}

}  // namespace

namespace {

// Moving lines: a geometry line reached through a reference lands placed as seen; in nested
// mode the lines go to the destination; replacing everywhere re-points the file's other
// references too. Each is one entry that undo takes back to the bytes.
TEST(TEditNestTarget, MoveLinesPlacesPointsFollowsTheDestinationAndReplacesEverywhere) {
    const char* mpd = "0 FILE main.ldr\r\n"
                      "1 1 0 -24 0 1 0 0 0 1 0 0 0 1 wheel.ldr\r\n"
                      "1 4 0 0 0 1 0 0 0 1 0 0 0 1 axle.ldr\r\n"
                      "0 FILE wheel.ldr\r\n"
                      "1 2 80 0 0 1 0 0 0 1 0 0 0 1 axle.ldr\r\n"
                      "2 24 0 0 0 10 0 0\r\n"
                      "0 FILE axle.ldr\r\n"
                      "1 16 0 0 0 1 0 0 0 1 0 0 0 1 3004.dat\r\n"
                      "0 FILE spare.ldr\r\n"
                      "1 16 0 0 0 1 0 0 0 1 0 0 0 1 3005.dat\r\n";
    EditFixture f;
    TEditManagerSession* s = f.open("\\m\\move.mpd", mpd);
    s->subFile()->setSession(s, dkModel);
    TLDFile* file = s->subFile()->file();
    std::vector<TLDSubFile*> subFiles;
    file->getSubFiles(subFiles);
    TLDLineBase* wheelRef = s->subFile()->lineAt(1);
    TLDLineBase* axleInWheel = subFiles[1]->lineAt(1);
    TLDLineBase* edge = subFiles[1]->lineAt(2);
    const std::string before = zarvo_test::savedText(file);
    TString t;

    TLDRefChain toEdge;
    toEdge.add(wheelRef);
    toEdge.add(edge);
    ASSERT_TRUE(s->moveLinesToTarget({toEdge}, nullptr, nullptr));
    ASSERT_EQ(s->selection()->count(), 1);
    s->selection()->itemAt(0)->last()->getFileText(t);
    EXPECT_NE(t.toUtf8().find(" 0 -24 0 10 -24 0"), std::string::npos) << t.toUtf8();
    ASSERT_TRUE(s->undo());
    EXPECT_EQ(zarvo_test::savedText(file), before);

    // Nested with the wheel as destination: the brick inside the axle goes into the wheel.
    s->setIntMode(imNested);
    std::vector<TLDLineBase*> path{wheelRef};
    s->setNestInsertTarget(subFiles[1], &path, false);
    ASSERT_EQ(s->nestInsertSubFile(), subFiles[1]);
    TLDRefChain toBrick;
    toBrick.add(wheelRef);
    toBrick.add(axleInWheel);
    toBrick.add(subFiles[2]->lineAt(1));
    const int wheelLines = subFiles[1]->lineCount();
    ASSERT_TRUE(s->moveLinesToTarget({toBrick}, nullptr, nullptr));
    ASSERT_EQ(subFiles[1]->lineCount(), wheelLines + 1);
    subFiles[1]->lineAt(wheelLines)->getFileText(t);
    EXPECT_EQ(t.toUtf8(), "1 2 80 0 0 1 0 0 0 1 0 0 0 1 3004.dat");
    EXPECT_EQ(s->selection()->itemAt(0)->at(0), wheelRef);
    ASSERT_TRUE(s->undo());
    EXPECT_EQ(zarvo_test::savedText(file), before);
    s->setIntMode(imNormal);

    // The main reference to the axle moves, renamed to the spare; everywhere also takes the
    // wheel's reference along, else it stays.
    for (bool everywhere : {false, true}) {
        TLDRefChain toAxle;
        toAxle.add(s->subFile()->lineAt(2));
        const std::vector<TLDSubFile*> from{subFiles[2]}, to{subFiles[3]};
        ASSERT_TRUE(s->moveLinesToTarget({toAxle}, &from, &to, everywhere));
        EXPECT_EQ(axleInWheel->getRefSubFile(), everywhere ? subFiles[3] : subFiles[2]) << everywhere;
        EXPECT_EQ(s->selection()->itemAt(0)->last()->getRefSubFile(), subFiles[3]);
        ASSERT_TRUE(s->undo());
        EXPECT_EQ(zarvo_test::savedText(file), before) << everywhere;
    }
}

// Lines that cannot be copied stay where they are and stay selected; a reference among them
// still follows the renaming, in the same undo entry.
TEST(TEditNestTarget, MoveLinesKeepsWhatItCannotCopySelectedAndRenamesIt) {
    const char* mpd = "0 FILE main.ldr\r\n"
                      "1 1 0 -24 0 1 0 0 0 1 0 0 0 1 wheel.ldr\r\n"
                      "1 4 0 0 0 1 0 0 0 1 0 0 0 1 axle.ldr\r\n"
                      "0 FILE wheel.ldr\r\n"
                      "1 2 80 0 0 1 0 0 0 1 0 0 0 1 axle.ldr\r\n"
                      "2 24 0 0 0 10 0 0\r\n"
                      "0 // note\r\n"
                      "0 FILE axle.ldr\r\n"
                      "1 16 0 0 0 1 0 0 0 1 0 0 0 1 3004.dat\r\n"
                      "0 FILE spare.ldr\r\n"
                      "1 16 0 0 0 1 0 0 0 1 0 0 0 1 3005.dat\r\n";
    EditFixture f;
    TEditManagerSession* s = f.open("\\m\\keep.mpd", mpd);
    s->subFile()->setSession(s, dkModel);
    TLDFile* file = s->subFile()->file();
    std::vector<TLDSubFile*> subFiles;
    file->getSubFiles(subFiles);
    TLDLineBase* wheelRef = s->subFile()->lineAt(1);
    TLDLineBase* axleRef = s->subFile()->lineAt(2);
    TLDLineBase* axleInWheel = subFiles[1]->lineAt(1);
    TLDLineBase* edge = subFiles[1]->lineAt(2);
    TLDLineBase* note = subFiles[1]->lineAt(3);
    const std::string before = zarvo_test::savedText(file);
    auto chainOf = [](std::vector<TLDLineBase*> lines) {
        TLDRefChain c;
        for (TLDLineBase* l : lines)
            c.add(l);
        return c;
    };
    auto selected = [&](const TLDLineBase* line) {
        TEditSelection* sel = s->selection();
        for (int i = 0; i < sel->count(); ++i)
            if (sel->itemAt(i)->last() == line)
                return true;
        return false;
    };

    // The comment has no placement to carry to the top: it stays, selected with the moved edge.
    ASSERT_TRUE(s->moveLinesToTarget({chainOf({wheelRef, edge}), chainOf({wheelRef, note})}, nullptr, nullptr));
    EXPECT_NE(edge->getTextState(), tsParsed);
    EXPECT_EQ(note->getTextState(), tsParsed);
    ASSERT_EQ(s->selection()->count(), 2);
    EXPECT_EQ(s->selection()->itemAt(0)->last()->getSubFile(), s->subFile());
    EXPECT_TRUE(selected(note));
    ASSERT_TRUE(s->undo());
    EXPECT_EQ(zarvo_test::savedText(file), before);

    // A reference whose placement cannot be had (reached through a line without one) stays and
    // is pointed at the new subfile; the main reference moves renamed.
    const std::vector<TLDSubFile*> from{subFiles[2]}, to{subFiles[3]};
    ASSERT_TRUE(s->moveLinesToTarget({chainOf({axleRef}), chainOf({edge, axleInWheel})}, &from, &to, false));
    EXPECT_EQ(axleInWheel->getTextState(), tsParsed);
    EXPECT_EQ(axleInWheel->getRefSubFile(), subFiles[3]);
    ASSERT_EQ(s->selection()->count(), 2);
    EXPECT_EQ(s->selection()->itemAt(0)->last()->getRefSubFile(), subFiles[3]);
    EXPECT_TRUE(selected(axleInWheel));
    EXPECT_NE(zarvo_test::savedText(file).find("1 2 80 0 0 1 0 0 0 1 0 0 0 1 spare.ldr"), std::string::npos)
        << zarvo_test::savedText(file);
    ASSERT_TRUE(s->undo());
    EXPECT_EQ(axleInWheel->getRefSubFile(), subFiles[2]);
    EXPECT_EQ(zarvo_test::savedText(file), before);
    ASSERT_TRUE(s->redo());
    EXPECT_EQ(axleInWheel->getRefSubFile(), subFiles[3]);
}

// A STEP line moved to the end of the current step opens the next step, which becomes the
// current one, so the lines behind it stay in view.
TEST(TEditNestTarget, MoveLinesWithAStepLineGoesOnToTheStepItOpens) {
    EditFixture f;
    TEditManagerSession* s = f.open("\\m\\steps.mpd", "0 FILE main.ldr\r\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n"
                                                     "0 STEP\r\n1 1 0 -24 0 1 0 0 0 1 0 0 0 1 wheel.ldr\r\n"
                                                     "0 FILE wheel.ldr\r\n1 2 80 0 0 1 0 0 0 1 0 0 0 1 3004.dat\r\n");
    s->subFile()->setSession(s, dkModel);
    TLDLineBase* step = s->subFile()->lineAt(2);
    TLDLineBase* wheelRef = s->subFile()->lineAt(3);
    ASSERT_EQ(step->getMetaID(), metaStep);
    TLDLineBase* inWheel = wheelRef->getRefSubFile()->lineAt(1);
    ASSERT_TRUE(s->setCurStep(1, false));
    TLDRefChain stepChain, brickChain;
    stepChain.add(step);
    brickChain.add(wheelRef);
    brickChain.add(inWheel);
    ASSERT_TRUE(s->moveLinesToTarget({stepChain, brickChain}, nullptr, nullptr));
    EXPECT_EQ(s->getStepCount(), 2);
    EXPECT_EQ(s->getCurStep(), 2);
    const std::string text = zarvo_test::savedText(s->subFile()->file());
    EXPECT_NE(text.find("0 STEP\n1 2 80 -24 0 1 0 0 0 1 0 0 0 1 3004.dat\n1 1 0 -24 0"), std::string::npos) << text;
}

}  // namespace

namespace {

// A step line goes before the first selected line of the insertion target: at the top the
// current step moves on with it; in nested mode it lands in the destination. One entry each.
TEST(TEditNestTarget, StepInsertedBeforeTheSelection) {
    EditNestTargetFixture f;
    TEditManagerSession* s = f.openModel();
    TLDFile* file = s->subFile()->file();
    const std::string before = zarvo_test::savedText(file);
    const int steps = s->getStepCount();
    const int current = s->getCurStep();
    EditNestTargetFixture::select(s, {f.wheelRef});
    ASSERT_TRUE(s->insertStepAtSelection());
    EXPECT_EQ(s->getStepCount(), steps + 1);
    EXPECT_EQ(s->getCurStep(), current + 1);
    EXPECT_EQ(s->subFile()->lineAt(2)->getMetaID(), metaStep);
    EXPECT_EQ(s->historyCount(), 1);
    ASSERT_TRUE(s->undo());
    EXPECT_EQ(zarvo_test::savedText(file), before);

    s->setIntMode(imNested);
    EditNestTargetFixture::select(s, {f.wheelRef, f.axleRef});
    ASSERT_TRUE(s->setNestInsertDestination());
    EditNestTargetFixture::select(s, {f.wheelRef, f.axleRef});
    ASSERT_TRUE(s->insertStepAtSelection());
    EXPECT_EQ(f.wheel->lineAt(1)->getMetaID(), metaStep);
    EXPECT_EQ(s->getStepCount(), steps) << "the session's own steps stay";
    ASSERT_TRUE(s->undo());
    EXPECT_EQ(zarvo_test::savedText(file), before);
    s->selection()->clear(0);
    EXPECT_FALSE(s->insertStepAtSelection());
}

// The unofficial and shortcut filters select the references to such parts.
TEST(TEditNestTarget, UnofficialAndShortcutFilters) {
    EditFixture f;
    f.docs.load("\\unoff\\parts\\u9001.dat", "0 Custom\r\n0 !LDRAW_ORG Unofficial_Part\r\n", {lkUnoffParts, true});
    f.docs.load("\\lib\\parts\\sc1.dat", "0 Short\r\n0 !LDRAW_ORG Shortcut\r\n", {lkOffParts, true});
    f.docs.load("\\lib\\parts\\3001.dat", "0 Brick\r\n0 !LDRAW_ORG Part\r\n", {lkOffParts, true});
    TEditManagerSession* s = f.open("\\m\\f.ldr", "1 4 0 0 0 1 0 0 0 1 0 0 0 1 u9001.dat\r\n"
                                                   "1 4 0 0 0 1 0 0 0 1 0 0 0 1 sc1.dat\r\n"
                                                   "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n");
    f.docs.resolveAll();
    ASSERT_TRUE(s->selection()->selectUnofficial());
    ASSERT_EQ(s->selection()->count(), 1);
    EXPECT_EQ(s->selection()->itemAt(0)->last(), s->subFile()->lineAt(0));
    s->selection()->clear(0);
    ASSERT_TRUE(s->selection()->selectShortcuts());
    ASSERT_EQ(s->selection()->count(), 1);
    EXPECT_EQ(s->selection()->itemAt(0)->last(), s->subFile()->lineAt(1));
}

}  // namespace

namespace {

// The working part inserted in nested mode goes to the destination, placed where the session
// asked for it; one entry that undo takes back to the bytes.
TEST(TEditNestTarget, WorkingPartGoesToTheDestination) {
    EditNestTargetFixture f;
    TEditManager manager;
    setEditManager(&manager);
    setOpenSessions(&manager);
    TLDSubFile* part = f.docs.load("\\lib\\parts\\3001.dat", "0 Brick\r\n0 !LDRAW_ORG Part\r\n",
                                   {lkOffParts, true})->mainSubFile();
    manager.setWorkPart(part, false);
    TEditManagerSession* s = f.openModel();
    TLDFile* file = s->subFile()->file();
    const std::string before = zarvo_test::savedText(file);
    s->setIntMode(imNested);
    EditNestTargetFixture::select(s, {f.wheelRef, f.axleRef});
    ASSERT_TRUE(s->setNestInsertDestination());
    const int wheelLines = f.wheel->lineCount();
    TMatrix at;
    at.translate(0, -24, 40);
    ASSERT_TRUE(s->insertWorkPart(&at, nullptr));
    EXPECT_EQ(s->historyCount(), 1);
    ASSERT_EQ(f.wheel->lineCount(), wheelLines + 1);
    TLDLineBase* added = f.wheel->lineAt(wheelLines);
    TString text;
    added->getFileText(text);
    EXPECT_EQ(text.toUtf8().substr(text.toUtf8().size() - 8), "3001.dat") << text.toUtf8();
    EXPECT_NEAR(posOf(added).y, 0, 1e-9);
    EXPECT_NEAR(posOf(added).z, 40, 1e-9);
    ASSERT_EQ(s->selection()->count(), 1);
    EXPECT_EQ(s->selection()->itemAt(0)->at(0), f.wheelRef);
    ASSERT_TRUE(s->undo());
    EXPECT_EQ(zarvo_test::savedText(file), before);
}

}  // namespace

namespace {

// A picked place is the destination for one insertion only: the destination before it is saved
// and comes back; one place is saved at a time.
TEST(TEditNestTarget, APickedPlaceIsTheDestinationForOneInsertion) {
    EditNestTargetFixture f;
    TEditManager manager;
    setEditManager(&manager);
    setOpenSessions(&manager);
    TLDSubFile* part = f.docs.load("\\lib\\parts\\3001.dat", "0 Brick\r\n0 !LDRAW_ORG Part\r\n",
                                   {lkOffParts, true})->mainSubFile();
    manager.setWorkPart(part, false);
    TEditManagerSession* s = f.openModel();
    TLDSubFile* axle = f.axleRef->getRefSubFile();
    s->setIntMode(imNested);
    EditNestTargetFixture::select(s, {f.wheelRef, f.axleRef});
    ASSERT_TRUE(s->setNestInsertDestination());
    ASSERT_EQ(s->nestInsertSubFile(), f.wheel);

    s->pushInsertTarget({f.wheelRef, f.axleRef, f.brick}, nullptr);
    EXPECT_EQ(s->nestInsertSubFile(), axle);
    EXPECT_EQ(s->nestInsertPath(), (std::vector<TLDLineBase*>{f.wheelRef, f.axleRef}));
    EXPECT_EQ(s->savedInsertSubFile(), f.wheel);
    ASSERT_NE(s->savedInsertPath(), nullptr);
    EXPECT_EQ(*s->savedInsertPath(), std::vector<TLDLineBase*>{f.wheelRef});
    s->pushInsertTarget({f.wheelRef}, nullptr);
    EXPECT_EQ(s->nestInsertSubFile(), axle);
    s->popInsertTarget();
    EXPECT_EQ(s->nestInsertSubFile(), f.wheel);
    EXPECT_EQ(s->nestInsertPath(), std::vector<TLDLineBase*>{f.wheelRef});
    EXPECT_EQ(s->savedInsertSubFile(), nullptr);
    EXPECT_EQ(s->savedInsertPath(), nullptr);

    // Inserting inside Axle.ldr, picked in the source window: the part lands there and the
    // destination is Wheel.ldr again.
    TLDFile* file = s->subFile()->file();
    const std::string before = zarvo_test::savedText(file);
    const int axleLines = axle->lineCount();
    TInsertTarget place;
    place.setFromPath(std::make_unique<std::vector<TLDLineBase*>>(std::vector<TLDLineBase*>{f.wheelRef, f.axleRef}), 0);
    ASSERT_TRUE(s->insertWorkPartAt(place));
    EXPECT_EQ(axle->lineCount(), axleLines + 1);
    EXPECT_EQ(s->nestInsertSubFile(), f.wheel);
    EXPECT_EQ(s->savedInsertPath(), nullptr);
    ASSERT_TRUE(s->undo());
    EXPECT_EQ(zarvo_test::savedText(file), before);
}

// A paste at a place picked inside the wheel in nested mode lands in the wheel's space, with
// the destination back as it was; in normal mode the text goes in as written.
TEST(TEditNestTarget, APasteAtAPickedPlaceLandsInThePlacesSpace) {
    EditNestTargetFixture f;
    TEditManagerSession* s = f.openModel();
    TLDFile* file = s->subFile()->file();
    const std::string before = zarvo_test::savedText(file);
    for (TIntMode mode : {imNested, imNormal}) {
        s->setIntMode(mode);
        TPasteTarget place{f.wheel, 1};
        place.chain = {f.wheelRef};
        ASSERT_TRUE(s->pasteText(TString("1 4 5 0 0 1 0 0 0 1 0 0 0 1 3001.dat"), &place)) << mode;
        EXPECT_EQ(s->toolMode(), 0);
        TLDLineBase* pasted = f.wheel->lineAt(1);
        EXPECT_EQ(posOf(pasted).x, 5) << mode;
        EXPECT_EQ(posOf(pasted).y, mode == imNested ? 24 : 0) << mode;  // the wheel sits at y -24
        EXPECT_EQ(s->savedInsertPath(), nullptr);
        EXPECT_EQ(s->nestInsertPath(), std::vector<TLDLineBase*>()) << mode;
        ASSERT_EQ(s->selection()->count(), 1);
        EXPECT_EQ(s->selection()->itemAt(0)->at(0), f.wheelRef);
        ASSERT_TRUE(s->undo());
        EXPECT_EQ(zarvo_test::savedText(file), before) << mode;
    }
}

// A dragged selection dropped into the wheel: the brick moves in, the wheel's own reference
// (on the way to the place) stays where it is and selected. A line dropped beyond the current
// step moves there but leaves the selection.
TEST(TEditNestTarget, ADropKeepsRefusedLinesSelectedAndDropsLinesBeyondTheStep) {
    EditNestTargetFixture f;
    TEditManagerSession* s = f.openModel();
    TLDFile* file = s->subFile()->file();
    const std::string before = zarvo_test::savedText(file);
    TLDLineBase* brick = s->subFile()->lineAt(1);
    ASSERT_TRUE(s->selection()->selectLines({brick, f.wheelRef}, false, 0));
    s->enterToolMode(tmPlaceSelection);
    TInsertTarget place;
    place.setFromPath(std::make_unique<std::vector<TLDLineBase*>>(std::vector<TLDLineBase*>{f.wheelRef}), 0);
    ASSERT_TRUE(s->placePasteBuffer(false, &place));
    EXPECT_NE(brick->getTextState(), tsParsed) << "it left main.ldr";
    EXPECT_EQ(f.wheelRef->getTextState(), tsParsed);
    s->selection()->recount();
    ASSERT_EQ(s->selection()->count(), 2);
    EXPECT_EQ(s->selection()->itemAt(0)->at(0), f.wheelRef);
    EXPECT_EQ(s->selection()->itemAt(0)->last()->getSubFile(), f.wheel);
    EXPECT_EQ(s->selection()->itemAt(1)->last(), f.wheelRef);
    ASSERT_TRUE(s->undo());
    EXPECT_EQ(zarvo_test::savedText(file), before);

    EditFixture g;
    TEditManagerSession* t = g.open("\\m\\steps.ldr", "0 two steps\r\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n"
                                                      "0 STEP\r\n1 1 40 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n");
    t->subFile()->setSession(t, dkModel);
    t->setCurStep(1, false);
    ASSERT_TRUE(t->selection()->selectLine(t->subFile()->lineAt(1), false, 0));
    t->enterToolMode(tmPlaceSelection);
    TInsertTarget late;
    late.setFromPath(std::make_unique<std::vector<TLDLineBase*>>(std::vector<TLDLineBase*>{t->subFile()->lineAt(3)}), 4);
    ASSERT_TRUE(t->placePasteBuffer(false, &late));
    EXPECT_NE(t->subFile()->lineAt(1)->getTextState(), tsParsed);
    t->selection()->recount();
    EXPECT_EQ(t->selection()->count(), 0);
}

// Another session removing a reference on the way to the destination sends new lines back to
// the session's own subfile.
TEST(TEditNestTarget, ARemovalInAnotherSessionResetsTheDestination) {
    EditNestTargetFixture f;
    TEditManagerSession* s = f.openModel();
    s->setIntMode(imNested);
    EditNestTargetFixture::select(s, {f.wheelRef, f.axleRef, f.brick});
    ASSERT_TRUE(s->setNestInsertDestination());
    ASSERT_EQ(s->nestInsertPath(), (std::vector<TLDLineBase*>{f.wheelRef, f.axleRef}));
    TEditManagerSession* wheelSession = f.wheel->session();
    ASSERT_NE(wheelSession, nullptr);
    ASSERT_TRUE(wheelSession->selection()->selectLine(f.axleRef, false, 0));
    ASSERT_TRUE(wheelSession->deleteSelection());
    EXPECT_EQ(s->nestInsertSubFile(), s->subFile());
    EXPECT_TRUE(s->nestInsertPath().empty());
}

}  // namespace
