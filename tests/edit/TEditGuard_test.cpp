// The edit guard while a tool runs and while a file loads, the interaction modes a session can
// use, and the mode hint.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "edit/EditFixture.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditSelection.h"
#include "edit/TGroupLayers.h"
#include "edit/THiddenLines.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDSubFile.h"

namespace {

using zarvo_test::ChangeRecorder;
using zarvo_test::EditFixture;
using zarvo_test::savedText;

const char* const kEditGuardModel = "0 model\r\n"
                           "1 4 10 0 -20 1 0 0 0 1 0 0 0 1 3001.dat\r\n"
                           "1 1 0 -24 0 1 0 0 0 1 0 0 0 1 3003.dat\r\n"
                           "0 STEP\r\n"
                           "1 14 40 0 40 1 0 0 0 1 0 0 0 1 3001.dat\r\n";
const char* const kEditGuardPasted = "1 2 20 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n1 5 60 0 0 1 0 0 0 1 0 0 0 1 3001.dat";

struct EditGuardFixture : EditFixture {
    EditGuardFixture() {
        setGroupManager(&groups);
        s = open("\\m\\g.ldr", kEditGuardModel);
        s->subFile()->setSession(s, dkModel);
        original = savedText(s->subFile()->file());
    }
    ~EditGuardFixture() {
        sessions.clear();
        setGroupManager(nullptr);
    }
    std::string text() const { return savedText(s->subFile()->file()); }
    // Undo to the start gives the file read; redo to the end gives what was edited.
    void checkUndoRedo(const std::string& edited) {
        while (s->undo()) {
        }
        EXPECT_EQ(text(), original);
        while (s->redo()) {
        }
        EXPECT_EQ(text(), edited);
    }
    TGroupManager groups;
    TEditManagerSession* s = nullptr;
    std::string original;
};

// A pasted line still being placed is selected: Delete (and every other edit) waits until the
// placement ends, so finishing or cancelling it leaves a history that undoes to the bytes read.
TEST(TEditGuard, DeleteWhilePlacingAPasteKeepsTheHistoryWhole) {
    for (bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "finished");
        EditGuardFixture f;
        TEditManagerSession* s = f.s;
        ASSERT_TRUE(s->pasteText(TString(kEditGuardPasted), nullptr));
        ASSERT_EQ(s->toolMode(), tmPlacePasted);
        const std::string placing = f.text();
        EXPECT_FALSE(s->deleteSelection());
        EXPECT_EQ(s->toolMode(), tmPlacePasted);
        EXPECT_EQ(f.text(), placing);
        EXPECT_TRUE(s->lastMessage().isEmpty());  // a busy tool refuses silently
        if (cancel)
            EXPECT_TRUE(s->cancelToolMode());
        else
            EXPECT_TRUE(s->finishPastePlacement(false));
        EXPECT_EQ(s->toolMode(), tmNone);
        EXPECT_EQ(s->historyCount(), cancel ? 0 : 1);
        // Now Delete works on what is selected and is its own entry.
        s->selection()->selectLines({EditFixture::placed(s).front()}, false, 0);
        EXPECT_TRUE(s->deleteSelection());
        f.checkUndoRedo(f.text());
    }
}

// Every tool mode refuses the editing commands in between; the tool's own end is one entry and
// the whole history undoes to the bytes read and redoes to the edited bytes.
TEST(TEditGuard, CommandsDuringAToolWaitForItsEnd) {
    struct Command {
        const char* name;
        std::function<bool(TEditManagerSession&)> run;
        bool refused = true;  // hiding is no edit of the file: it works during a tool
    };
    const Command commands[] = {
        {"delete", [](TEditManagerSession& s) { return s.deleteSelection(); }},
        {"cut", [](TEditManagerSession& s) { return s.deleteSelection(); }},  // the copy needs no guard
        {"group", [](TEditManagerSession& s) { return s.newGroupFromSelection(); }},
        {"hide", [](TEditManagerSession& s) { return s.hideList()->hideSelection(); }, false},
        {"rotate", [](TEditManagerSession& s) { return s.rotateSelection(1, 1); }},
        {"move to step", [](TEditManagerSession& s) { return s.moveSelectionToStep(1); }},
        {"colour", [](TEditManagerSession& s) {
             const int before = s.historyCount();
             s.setSelectionColor(nullptr);
             return s.historyCount() != before;
         }},
    };
    struct Tool {
        const char* name;
        // Starts the tool with something selected; ends it (committing or not).
        std::function<void(EditGuardFixture&)> start, end;
    };
    const Tool tools[] = {
        {"paste placement", [](EditGuardFixture& f) { ASSERT_TRUE(f.s->pasteText(TString(kEditGuardPasted), nullptr)); },
         [](EditGuardFixture& f) { f.s->finishPastePlacement(false); }},
        {"paste placement cancelled", [](EditGuardFixture& f) { ASSERT_TRUE(f.s->pasteText(TString(kEditGuardPasted), nullptr)); },
         [](EditGuardFixture& f) { f.s->cancelToolMode(); }},
        {"duplicate placement", [](EditGuardFixture& f) {
             f.s->selection()->selectLines(EditFixture::placed(f.s), false, 0);
             ASSERT_TRUE(f.s->duplicateSelection());
         },
         [](EditGuardFixture& f) { f.s->finishDuplicatePlacement(false, false); }},
        {"insertion", [](EditGuardFixture& f) {
             // Entering the insertion clears the selection; lines selected while it runs.
             f.s->enterToolMode(tmInsertWorkPart);
             f.s->selection()->selectLines(EditFixture::placed(f.s), false, 0);
         },
         [](EditGuardFixture& f) { f.s->cancelToolMode(); }},
        {"pin drag", [](EditGuardFixture& f) {
             f.s->selection()->selectLines({EditFixture::placed(f.s).front()}, false, 0);
             f.s->enterToolMode(tmMoveDrag);
         },
         [](EditGuardFixture& f) {
             TMatrix m;
             m.translate(0, -24, 0);
             // The release commits the dragged move; with nothing left to move the mode ends.
             if (f.s->checkToolEditAllowed(true, false, true))
                 f.s->transformSelection(m, true);
             else
                 f.s->enterToolMode(tmNone);
         }},
        {"selection drag", [](EditGuardFixture& f) {
             f.s->selection()->selectLines({EditFixture::placed(f.s).back()}, false, 0);
             f.s->enterToolMode(tmPlaceSelection);
         },
         [](EditGuardFixture& f) { f.s->cancelToolMode(); }},
    };
    for (const Tool& tool : tools) {
        for (const Command& command : commands) {
            SCOPED_TRACE(std::string(tool.name) + " / " + command.name);
            EditGuardFixture f;
            tool.start(f);
            const TToolMode mode = f.s->toolMode();
            ASSERT_NE(mode, tmNone);
            const std::string during = f.text();
            const int entries = f.s->historyCount();
            const bool ran = command.run(*f.s);
            EXPECT_NE(ran, command.refused);
            EXPECT_EQ(f.s->toolMode(), mode);
            EXPECT_EQ(f.s->historyCount(), entries);
            EXPECT_EQ(f.text(), during);
            tool.end(f);
            EXPECT_EQ(f.s->toolMode(), tmNone);
            // After the tool the command runs and is its own entry.
            if (f.s->selection()->totalLines() == 0)
                f.s->selection()->selectLines({EditFixture::placed(f.s).front()}, false, 0);
            command.run(*f.s);
            f.checkUndoRedo(f.text());
        }
    }
}

// A session of a file still being read waits in mode 4 whatever mode is asked, refuses edits
// silently, and takes the last asked mode when loading ends (kind 59).
TEST(TEditGuard, LoadingParksTheAskedMode) {
    struct Recorder : TNotifyClient {
        Recorder() {
            subscribe(nkSessionBusy);
            subscribe(nkSessionIdle);
            subscribe(nkIntMode);
        }
        void onNotify(TAppNotification* msg) override { kinds.push_back(msg->kind()); }
        std::vector<int> kinds;
    };
    struct Case {
        const char* name;
        std::vector<int> asked;
        int after;
    };
    const Case cases[] = {
        {"none asked", {}, imNormal},
        {"view", {imView}, imView},
        {"nested then view", {imNested, imView}, imView},
        {"mode 4 parks normal editing", {imNone}, imNormal},
        {"animation without one", {imAnimation}, imNormal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditFixture f;
        zarvo_test::DocOptions options;
        options.ready = false;
        TLDFile* file = f.docs.load("\\m\\l.ldr", kEditGuardModel, options);
        TEditManagerSession s(file->mainSubFile());
        Recorder rec;
        EXPECT_TRUE(s.loading());
        EXPECT_EQ(s.intMode(), imNone);
        for (int mode : c.asked)
            EXPECT_FALSE(s.setIntMode(mode, false, true));
        EXPECT_EQ(s.intMode(), imNone);
        s.selection()->selectLines(EditFixture::placed(&s), false, 0);
        EXPECT_FALSE(s.checkEditAllowed(false, true, true));
        EXPECT_FALSE(s.deleteSelection());
        EXPECT_TRUE(rec.kinds.empty());
        file->markChanged();
        s.setLoading(false, false);
        EXPECT_FALSE(s.loading());
        EXPECT_FALSE(s.firstLoadPending());
        EXPECT_EQ(s.intMode(), c.after);
        ASSERT_FALSE(rec.kinds.empty());
        EXPECT_EQ(rec.kinds.back(), nkSessionIdle);
        // Set again: nothing happens.
        rec.kinds.clear();
        s.setLoading(false, false);
        EXPECT_TRUE(rec.kinds.empty());
    }
}

// Nesting and animation fall back to the default editing mode when the session cannot use them;
// a saved nested, animation (and for a new document view) mode restores as normal editing.
TEST(TEditGuard, ModesResolveToWhatTheSessionCanUse) {
    EditFixture f;
    TEditManagerSession* s = f.open("\\m\\m.ldr", kEditGuardModel);
    EXPECT_EQ(s->defaultEditMode(), imNormal);
    EXPECT_FALSE(s->canAnimate());
    EXPECT_FALSE(s->canUseIntMode(imAnimation));
    EXPECT_TRUE(s->canUseIntMode(imView));
    EXPECT_TRUE(s->canUseIntMode(imNormal));
    EXPECT_FALSE(s->canUseIntMode(7));
    s->setIntMode(imView);
    EXPECT_TRUE(s->setIntMode(imAnimation));  // no animation: normal editing
    EXPECT_EQ(s->intMode(), imNormal);
    EXPECT_FALSE(s->toggleAnimationMode(true));
    {
        zarvo_test::AnimationAllowed animation;
        EXPECT_TRUE(s->canUseIntMode(imAnimation));
        s->setIntMode(imView);
        EXPECT_TRUE(s->toggleAnimationMode(false));
        EXPECT_EQ(s->intMode(), imAnimation);
        EXPECT_FALSE(s->toggleAnimationMode(false));
        EXPECT_TRUE(s->toggleAnimationMode(true));
        EXPECT_EQ(s->intMode(), imView);
    }
    // Part content cannot nest: nested editing asked is normal editing.
    TLDFile* part = f.docs.load("\\p\\3001x.dat", "0 part\r\n0 !LDRAW_ORG Part UPDATE 2004-01\r\n4 16 0 0 0 1 0 0 1 0 1 0 0 1\r\n");
    TEditManagerSession p(part->mainSubFile());
    if (!p.canNest()) {
        p.setIntMode(imView);
        p.setIntMode(imNested);
        EXPECT_EQ(p.intMode(), imNormal);
    }
    // Restoring.
    for (const char* saved : {"[intMode=editNest]", "[intMode=ani]"}) {
        s->setIntMode(imView);
        TString text(saved);
        s->stateIO(text, true);
        EXPECT_EQ(s->intMode(), imNormal) << saved;
    }
    TString view("[intMode=view]");
    s->stateIO(view, true);
    EXPECT_EQ(s->intMode(), imView);
}

// The hint tells about invisible selected items; picking a place has its own.
TEST(TEditGuard, ModeHintFollowsTheSelectionsVisibility) {
    EditFixture f;
    TEditManagerSession* s = f.open("\\m\\h.ldr",
                                    "0 model\r\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n0 a note\r\n");
    TLDLineBase* part = EditFixture::placed(s).front();
    TLDLineBase* comment = s->subFile()->lineAt(2);
    EXPECT_TRUE(s->modeHint().isEmpty());
    s->selection()->selectLines({comment}, false, 0);
    s->updateModeHint();
    EXPECT_EQ(s->modeHint().toUtf8(), "Selection is invisible.");
    s->selection()->addLine(part, true, true);
    s->selection()->markDirty();
    s->updateModeHint();
    EXPECT_EQ(s->modeHint().toUtf8(), "Selection contains invisible items.");
    s->selection()->clear(0);
    s->updateModeHint();
    EXPECT_TRUE(s->modeHint().isEmpty());
    s->enterToolMode(tmPickPastePoint);
    EXPECT_EQ(s->modeHint().toUtf8(), "Select the source insertion point.");
    s->cancelToolMode();
    EXPECT_TRUE(s->modeHint().isEmpty());
}

}  // namespace
