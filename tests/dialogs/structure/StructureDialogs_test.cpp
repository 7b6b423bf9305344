// The structure dialogs on a display, each run by its runner the way the commands run it; the
// prefix and option rules they rest on run headless. Screenshots go to the build folder.
#include <gtest/gtest.h>

#include <memory>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <deque>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/TEnvironmentManager.h"
#include "dialogs/common/DialogDisplay.h"
#include "dialogs/common/TPlacementPanelBase.h"
#include "dialogs/placement/TPlacementPanel.h"
#include "dialogs/structure/TCleanupTemplatesDlg.h"
#include "dialogs/structure/TDetachSubfilesDlg.h"
#include "dialogs/structure/TFileCleanupDlg.h"
#include "dialogs/structure/TGroupPropsDlg.h"
#include "dialogs/structure/TMirrorOptionsDlg.h"
#include "dialogs/structure/TMoveToSubModelDlg.h"
#include "dialogs/structure/TOmrPrefixDlg.h"
#include "edit/EditFixture.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditMirror.h"
#include "edit/TEditSubmodels.h"
#include "edit/TGroupLayers.h"
#include "edit/TSelGroupSet.h"
#include "foundation/TIniValueIO.h"
#include "foundation/wx/WxString.h"
#include "ldraw/library/TLDrawManager.h"
#include "ldraw/model/TEmbedOptions.h"

namespace {

using dialogtest::press;
using dialogtest::whenModal;
using zarvo_test::DocFixture;
using zarvo_test::EditFixture;
using zarvo_test::savedText;

// utf8_str() returns a temporary buffer, so the bytes are copied into a std::string before it goes
// away.
std::string structureDialogsUtf8(const wxString& s) { return std::string(s.utf8_str()); }
// Returns the field's raw text, blanks and separators included, so a test can tell what is shown
// from what the dialog later returns.
std::string textOf(wxTextCtrl* field) { return structureDialogsUtf8(field->GetValue()); }
// SetValue sends a text event as typing does, which is what lets the dialog react; ChangeValue
// would change the text silently and the remove box would not follow the prefix.
void setText(wxTextCtrl* field, const std::string& text) { field->SetValue(wxString::FromUTF8(text.c_str())); }

// The environment's boxes, scripted: messages recorded, inputs answered from a queue (an empty
// queue cancels), questions answered Yes.
struct Boxes : TStdDialogs {
    // Records the question before answering, so a test can check the wording as well as the
    // outcome. The caption and the last argument are ignored.
    TQuestionAnswer runQuestionBox(const TString&, const TString& message, int) override {
        questions.push_back(message.toUtf8());
        return answer;
    }
    // Keeps the message text and drops the caption; tests compare the whole list, so an unexpected
    // extra message fails them too.
    void runMessageBox(const TString& message, const TString&) override { shown.push_back(message.toUtf8()); }
    bool runOpenFileDlg(const TString&, const TString&, const TString&, TString&) override { return false; }
    bool runSaveFileDlg(const TString&, const TString&, TString&, TFileNameCheck&) override { return false; }
    // The parameter value works both ways: it arrives holding the text the box would show and
    // leaves holding the scripted answer. The incoming text is recorded first, even when the queue
    // is empty and the call cancels.
    bool runTextInputDlg(const TString&, const TString&, TString& value) override {
        offered.push_back(value.toUtf8());
        // Returning false here stands for Cancel and leaves the caller's value untouched. It also
        // ends a caller that asks again after a refused name, so a script that is too short cannot
        // loop.
        if (inputs.empty())
            return false;
        value = TString(inputs.front().c_str());
        inputs.pop_front();
        return true;
    }
    bool runFolderDlg(const TString&, const TString&, TString&) override { return false; }
    std::vector<std::string> shown, questions, offered;
    // Answers are used from the front, one per prompt, in the order the dialog asks; a refused
    // answer uses up its entry.
    std::deque<std::string> inputs;
    TQuestionAnswer answer = qaYes;
};

// Installs a scripted environment for as long as the object lives. The links point at the boxes
// member, so the object has to stay in place and outlive each dialog that may show a message.
struct Env {
    Env() {
        TEnvDialogLinks links;
        links.standard = &boxes;
        links.hasMainWindow = true;
        env.setDialogLinks(links);
        setEnvironmentManager(&env);
    }
    // The global pointer is cleared in the destructor body, which runs before the members are
    // destroyed, so it does not point at a dead manager.
    ~Env() { setEnvironmentManager(nullptr); }
    TEnvironmentManager env;
    Boxes boxes;
};

// ---------------------------------------------------------------- detach

TEST(DetachSubfilesDlg, FolderAndPrefixAreTrimmedAndTheFolderEndsInABackslash) {
    ZARVO_NEED_DISPLAY();
    struct Case {
        const char* typed;
        const char* folder;
    };
    // Both slash styles come back as backslashes. "/tmp/a" gains a final one, "/tmp/a/" does not
    // get a second, and blanks alone give an empty folder, not a lone backslash that would mean
    // the root.
    const Case cases[] = {{"  x  ", "x\\"}, {"/tmp/a", "\\tmp\\a\\"}, {"/tmp/a/", "\\tmp\\a\\"},
                          {"\tc\\d\\ ", "c\\d\\"}, {"   ", ""}};
    // The dialog is built but not run: its fields can be set and read without a modal loop.
    TDetachSubfilesDlg d(nullptr, TString("\\home\\u\\"), TString(), true);
    EXPECT_EQ(textOf(d.folderField()), "/home/u/") << "shown with /";
    for (const Case& c : cases) {
        setText(d.folderField(), c.typed);
        TString folder;
        d.getFolder(folder);
        EXPECT_EQ(folder.toUtf8(), c.folder) << c.typed;
    }
}

// The constructor is given false for removal together with an empty prefix, so the tick seen here
// comes from the rule and not from the argument.
TEST(DetachSubfilesDlg, AnEmptyPrefixForcesRemovalOn) {
    ZARVO_NEED_DISPLAY();
    TDetachSubfilesDlg d(nullptr, TString(), TString(), false);
    EXPECT_TRUE(d.removeBox()->GetValue());
    EXPECT_FALSE(d.removeBox()->IsEnabled());
    struct Case {
        const char* prefix;
        bool enabled;
    };
    // The order matters: the box is enabled, disabled by blanks, kept disabled by an empty text
    // and enabled again. Blanks count as no prefix.
    for (const Case& c : {Case{"a", true}, Case{"  ", false}, Case{"", false}, Case{"a", true}}) {
        setText(d.prefixField(), c.prefix);
        EXPECT_EQ(d.removeBox()->IsEnabled(), c.enabled) << "'" << c.prefix << "'";
        EXPECT_TRUE(d.removeBox()->GetValue()) << "the tick stays";
    }
    // The loop ended on prefix "a", so the box is enabled and can be cleared. Going from "a" to
    // "ab" sends another text event, which must not set the tick again.
    dialogtest::tick(d.removeBox(), false);
    setText(d.prefixField(), "ab");
    EXPECT_FALSE(d.removeBox()->GetValue()) << "a cleared box stays cleared while a prefix is given";
}

// Accept checks the folder before the prefix; after a refusal the dialog stays with the input.
TEST(DetachSubfilesDlg, AcceptChecksTheFolderThenThePrefix) {
    ZARVO_NEED_DISPLAY();
    Env e;
    char pattern[] = "/tmp/zarvo_detachXXXXXX";
    // mkdtemp creates the folder and writes the final name over the X characters, so pattern has
    // to be a writable array and names an existing folder from here on.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    TString temp(pattern);
    // The runner stores folders with backslashes, so the value used for comparison is brought to
    // the same form.
    temp.setPathDelim(true);
    // A path below the folder just created and still empty, so it cannot exist.
    const std::string missing = std::string(pattern) + "/none";
    const char* folderMsg = "A valid destination folder must be selected in order to continue.";
    const char* prefixMsg = "The prefix must be a filename safe string, \":?*\" are invalid characters.";
    struct Case {
        std::string folder, prefix;
        const char* message;  // null: accepted
    };
    // The first row is wrong in both fields and expects the folder message, which fixes the order
    // of the checks. A slash in the prefix is refused like the listed characters, and the last row
    // shows blanks around a good prefix being trimmed.
    const std::vector<Case> cases = {{missing, ":", folderMsg},     {"", "a", folderMsg},
                                     {pattern, ":", prefixMsg},     {pattern, "a?b", prefixMsg},
                                     {pattern, "*", prefixMsg},     {pattern, "x/y", prefixMsg},
                                     {pattern, " pre_ ", nullptr}};
    // These variables are shared by all rows, so each refusal can be checked to have left temp in
    // place. The accepted row has to come last because it overwrites them.
    TString folder = temp, prefix;
    bool remove = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder + " | " + c.prefix);
        // Messages add up over the life of Env; clearing them lets each row compare the full list.
        e.boxes.shown.clear();
        // The callback has to be registered before the runner is called, because the runner blocks
        // in its modal loop until something closes the dialog.
        whenModal([&](wxDialog* dialog) {
            auto* d = dynamic_cast<TDetachSubfilesDlg*>(dialog);
            // A failed ASSERT inside the callback leaves the callback only; the test body goes on
            // after the runner returns.
            ASSERT_NE(d, nullptr);
            setText(d->folderField(), c.folder);
            setText(d->prefixField(), c.prefix);
            // The removal box can be cleared here because this row has a prefix; with an empty one
            // it would be forced on.
            if (!c.message) {
                dialogtest::tick(d->removeBox(), false);
                dialogtest::expectNothingCut(d);
                EXPECT_TRUE(dialogtest::screenshot(d, "detach_subfiles_dialog.png"));
            }
            press(d->acceptButton());
            // Pending events are handled first, so that IsModal tells whether Accept closed the
            // dialog or refused.
            dialogtest::pump();
            if (d->IsModal()) {
                EXPECT_EQ(textOf(d->prefixField()), c.prefix) << "the input stays";
                // After a refusal the dialog is still open, and without this the runner would not
                // return.
                d->EndModal(wxID_CANCEL);
            }
        });
        const bool ok = runDetachSubfilesDlg(nullptr, folder, prefix, remove);
        EXPECT_EQ(ok, c.message == nullptr);
        if (c.message) {
            EXPECT_EQ(e.boxes.shown, std::vector<std::string>{c.message});
            EXPECT_EQ(folder, temp) << "nothing stored";
        }
    }
    // The folder was typed without an end separator and is stored with one; temp has none, so it
    // is added for the comparison.
    EXPECT_EQ(folder.toUtf8(), temp.toUtf8() + "\\");
    EXPECT_EQ(prefix.toUtf8(), "pre_");
    EXPECT_FALSE(remove);
    // rmdir removes an empty folder only, which holds because the dialog checks the folder and
    // this test puts no file in it.
    rmdir(pattern);
}

// ---------------------------------------------------------------- mirror

TEST(MirrorOptionsDlg, OffersThreeAxesAndTransfersEveryOption) {
    ZARVO_NEED_DISPLAY();
    TMirrorOptionsDlg d(nullptr);
    ASSERT_EQ(d.directionChoice()->GetCount(), 3u);
    EXPECT_EQ(structureDialogsUtf8(d.directionChoice()->GetString(0)), "X axis");
    EXPECT_EQ(structureDialogsUtf8(d.directionChoice()->GetString(2)), "Z axis");
    TMirrorOptions in;
    // The record counts axes from 1 while the choice counts from 0: direction 2 is entry 1, "Y
    // axis".
    in.direction = 2;
    in.rotate = true;
    in.position = false;
    in.substitute = false;
    in.inclModels = true;
    // The flag gives the direction of the transfer: false fills the controls from the record, true
    // fills the record from the controls.
    d.transferData(in, false);
    EXPECT_EQ(structureDialogsUtf8(d.directionChoice()->GetStringSelection()), "Y axis");
    // A fresh record starts with direction 1 and position on, so the 2 and the false read below
    // must have come from the controls.
    TMirrorOptions out;
    d.transferData(out, true);
    EXPECT_EQ(out.direction, 2);
    EXPECT_TRUE(out.rotate);
    EXPECT_FALSE(out.position);
    EXPECT_FALSE(out.substitute);
    EXPECT_TRUE(out.inclModels);
    dialogtest::expectNothingCut(&d);
}

// Runs the same edits twice, once discarded with Escape and once accepted, each time on a fresh
// record, so the defaults seen at the start are the record's own.
TEST(MirrorOptionsDlg, OnlyAcceptChangesTheRecord) {
    ZARVO_NEED_DISPLAY();
    for (bool accept : {false, true}) {
        TMirrorOptions options;
        whenModal([&](wxDialog* dialog) {
            auto* d = dynamic_cast<TMirrorOptionsDlg*>(dialog);
            ASSERT_NE(d, nullptr);
            EXPECT_TRUE(d->rotateBox()->GetValue());
            EXPECT_FALSE(d->modelsBox()->GetValue());
            // Entry 2 is the third axis; an accepted run stores it as direction 3, and a discarded
            // one leaves the default 1.
            d->directionChoice()->SetSelection(2);
            dialogtest::tick(d->positionBox(), false);
            if (accept) {
                EXPECT_TRUE(dialogtest::screenshot(d, "mirror_options_dialog.png"));
                press(d->acceptButton());
            } else {
                dialogtest::escape(d);
            }
        });
        EXPECT_EQ(runMirrorOptionsDlg(nullptr, options), accept);
        EXPECT_EQ(options.direction, accept ? 3 : 1);
        // Position is on by default and was cleared in the dialog, so it ends false after Accept
        // and true after Escape, the reverse of accept.
        EXPECT_EQ(options.position, !accept);
    }
}

// ---------------------------------------------------------------- move to submodel

TEST(MoveToSubModelDlg, AcceptWritesTheRecordDiscardLeavesIt) {
    ZARVO_NEED_DISPLAY();
    struct Case {
        bool doMPD;
        int placement;
        bool accept;
    };
    // The first row changes both fields from their defaults, the second changes the placement
    // alone, and the third changes both but closes the window, so the defaults must survive.
    for (const Case& c : {Case{false, spAbs, true}, Case{true, spRel, true}, Case{false, spRel, false}}) {
        TMoveSel2NewSfOptions options;
        whenModal([&](wxDialog* dialog) {
            auto* d = dynamic_cast<TMoveToSubModelDlg*>(dialog);
            ASSERT_NE(d, nullptr);
            EXPECT_TRUE(d->newSubModelButton()->GetValue()) << "defaults";
            EXPECT_TRUE(d->placementButton(spRelPos)->GetValue());
            (c.doMPD ? d->newSubModelButton() : d->newFileButton())->SetValue(true);
            // Setting one radio button clears the others of its group, so the default choice needs
            // no separate reset.
            d->placementButton(c.placement)->SetValue(true);
            dialogtest::expectNothingCut(d);
            if (c.accept) {
                if (c.placement == spAbs) {
                    EXPECT_TRUE(dialogtest::screenshot(d, "move_to_submodel_dialog.png"));
                }
                press(d->acceptButton());
            } else {
                // Closing the window counts as discarding: the runner returns false and the record
                // keeps new submodel and spRelPos.
                d->Close();
            }
        });
        EXPECT_EQ(runMoveToSubModelDlg(nullptr, options), c.accept);
        EXPECT_EQ(options.doMPD, c.accept ? c.doMPD : true);
        EXPECT_EQ(options.placement, c.accept ? c.placement : spRelPos);
    }
}

// The record's stored form: written words read back; unknown words and letter case fall back.
TEST(MoveToSubModelDlg, TheOptionsSurviveTheConfiguration) {
    TMoveSel2NewSfOptions written;
    // Both values differ from the defaults, so reading them back into a fresh record proves that
    // they were stored.
    written.doMPD = false;
    written.placement = spAbs;
    TIniValueIO group;
    // Here false writes the record into the group and true reads it back.
    written.configIO(group, false);
    EXPECT_EQ(group.getValue(TString("doMPD"), TString()).toUtf8(), "false");
    EXPECT_EQ(group.getValue(TString("placement"), TString()).toUtf8(), "abs");
    TMoveSel2NewSfOptions read;
    read.configIO(group, true);
    EXPECT_FALSE(read.doMPD);
    EXPECT_EQ(read.placement, spAbs);
    struct Case {
        const char* doMPD;  // null: missing
        const char* placement;
        bool wantMPD;
        int wantPlacement;
    };
    // Only the exact word "true" switches doMPD on; any other stored text in the table, even
    // "True" or an empty one, gives false, while a missing key keeps the default. For placement,
    // "Abs" falls back to spRelPos, but an empty or missing value keeps what the record held.
    const Case cases[] = {{"True", "Abs", false, spRelPos},
                          {"true", "rel", true, spRel},
                          {"", "", false, spAbs},
                          {nullptr, nullptr, true, spAbs},
                          {"yes", "relpos", false, spRelPos}};
    for (const Case& c : cases) {
        TIniValueIO g;
        // A null leaves the key out of the group, which is a different case from storing an empty
        // text.
        if (c.doMPD)
            g.setValue(TString("doMPD"), TString(c.doMPD));
        if (c.placement)
            g.setValue(TString("placement"), TString(c.placement));
        TMoveSel2NewSfOptions o;
        // Starting from spAbs separates the two outcomes: a fallback moves the value to spRelPos,
        // while a value that is kept stays spAbs.
        o.placement = spAbs;
        o.configIO(g, true);
        EXPECT_EQ(o.doMPD, c.wantMPD) << (c.doMPD ? c.doMPD : "missing");
        EXPECT_EQ(o.placement, c.wantPlacement) << (c.placement ? c.placement : "missing");
    }
}

// ---------------------------------------------------------------- group properties

const char* const kGroupModel = "0 model\r\n"
                                "1 4 10 0 -20 1 0 0 0 1 0 0 0 1 3001.dat\r\n"
                                "1 1 0 -24 0 1 0 0 0 1 0 0 0 1 3003.dat\r\n"
                                "1 14 40 0 40 1 0 0 0 1 0 0 0 1 3001.dat\r\n";

// Two groups, "Pair" (the first two parts, selected as one group item) and "Other".
struct Groups : EditFixture {
    // The group manager and the panel factory are installed first, since grouping and the dialogs
    // come after. "Other" is made before "Pair" so that "Pair" is the selection's main item when
    // the constructor ends.
    Groups() {
        setGroupManager(&groups);
        setPlacementPanelFactory([](wxWindow* parent, wxWindowID id) -> TPlacementPanelBase* {
            return new TPlacementPanel(parent, id);
        });
        s = open("\\m\\g.ldr", kGroupModel);
        s->subFile()->setSession(s, dkModel);
        parts = EditFixture::placed(s);
        s->selection()->selectLines({parts[2]}, false, 0);
        other = groups.groupSelection(s, TString("Other"), [] { return false; });
        s->selection()->selectLines({parts[0], parts[1]}, false, 0);
        group = groups.groupSelection(s, TString("Pair"), [] { return false; });
        // The text and the history length are taken after grouping, so the tests compare with this
        // state and count only the entries they add.
        before = savedText(s->subFile()->file());
        entries = s->historyCount();
    }
    // Sessions are closed while the group manager is still installed. Left to the base class, they
    // would be destroyed after the members declared here, the manager included.
    ~Groups() {
        sessions.clear();
        setPlacementPanelFactory(nullptr);
        setGroupManager(nullptr);
    }
    // Needs a main item in the selection, as the pointer is not checked; a test that may have
    // emptied the selection has to look at mainItem() first.
    TSelItem& item() { return *s->selection()->mainItem(); }
    Env e;
    TGroupManager groups;
    TEditManagerSession* s = nullptr;
    std::vector<TLDLineBase*> parts;
    TSelGroupSet* group = nullptr;
    TSelGroupSet* other = nullptr;
    std::string before;
    int entries = 0;
};

// Two refused names and one accepted set of values are entered in a single run of the dialog, so
// the single history entry at the end also shows that refusals commit nothing.
TEST(GroupPropsDlg, ANameOfAnotherGroupIsRefusedAndOneUndoRestoresTheRest) {
    ZARVO_NEED_DISPLAY();
    Groups f;
    ASSERT_NE(f.group, nullptr);
    ASSERT_NE(f.other, nullptr);
    ASSERT_NE(f.item().nested, nullptr);
    // Kept for the check after the undo, because the accepted values replace the layers.
    const uint32_t layers = f.group->layers();
    whenModal([&](wxDialog* dialog) {
        auto* d = dynamic_cast<TGroupPropsDlg*>(dialog);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(textOf(d->nameField()), "Pair");
        EXPECT_EQ(d->panel()->matrix().pos().x, 10) << "the group's main line";
        EXPECT_EQ(textOf(d->layersField()), layersToText(TLayerMask(layers)).toUtf8());
        dialogtest::expectNothingCut(d);
        EXPECT_TRUE(dialogtest::screenshot(d, "group_props_dialog.png"));
        // This is exactly the name of the second group, so it collides; "OTHER" further down
        // passes because the comparison heeds letter case.
        setText(d->nameField(), "Other");
        press(d->acceptButton());
        dialogtest::pump();
        ASSERT_TRUE(d->IsModal()) << "refused";
        setText(d->nameField(), " Bad[1] ");
        press(d->acceptButton());
        dialogtest::pump();
        ASSERT_TRUE(d->IsModal()) << "the definition line cannot hold brackets";
        setText(d->nameField(), "  OTHER ");
        // Blanks around the numbers and the final comma are ignored. Layer n is bit n - 1, so 1, 3
        // and 5 give 1 + 4 + 16 = 21, which is 0x15.
        setText(d->layersField(), "1, 3 ,5,");
        press(d->acceptButton());
    });
    EXPECT_TRUE(runGroupPropsDlg(nullptr, f.item(), f.s));
    ASSERT_EQ(f.e.boxes.shown.size(), 2u);
    EXPECT_EQ(f.e.boxes.shown[0], "The group name must be unique within the subfile.");
    EXPECT_EQ(f.group->name().toUtf8(), "OTHER") << "trimmed; another letter case is another name";
    EXPECT_EQ(f.group->layers(), 0x15u);
    // The new name, the new layers and the placement share one history entry, so the one undo
    // below has to bring back everything.
    EXPECT_EQ(f.s->historyCount(), f.entries + 1);
    ASSERT_TRUE(f.s->undo());
    EXPECT_EQ(f.group->name().toUtf8(), "Pair");
    EXPECT_EQ(f.group->layers(), layers);
    EXPECT_EQ(savedText(f.s->subFile()->file()), f.before);
}

// Accepting unchanged commits one entry holding only the placement; a layer text without a
// layer keeps the group on layer 1, the least its definition line can hold.
TEST(GroupPropsDlg, AcceptWithoutChangesCommitsOnlyThePlacement) {
    ZARVO_NEED_DISPLAY();
    Groups f;
    struct Case {
        const char* layers;  // null: unchanged
        uint32_t want;
        std::vector<int> kinds;
    };
    // Kind 89 is in each row because the placement is committed even when unchanged; a layer text
    // adds kind 100 in front of it. "2,5" gives 2 + 16 = 0x12. In "0,33,abc" nothing is a usable
    // layer, so the mask becomes 1.
    const Case cases[] = {{nullptr, f.group->layers(), {89}}, {"2,5", 0x12u, {100, 89}}, {"0,33,abc", 1u, {100, 89}}};
    int run = 0;
    // The rows build on each other: the group keeps the layers of the previous row, and so does
    // the history, so they cannot be reordered freely.
    for (const Case& c : cases) {
        // The selection is recounted before it is asked for its main item, so that a change of
        // layers by the previous row is taken into account.
        f.s->selection()->recount();
        if (!f.s->selection()->mainItem()) {
            // Moved out of the active grouping layer the group left the selection: it is picked
            // again in one of its layers.
            ASSERT_TRUE(f.s->setGroupLayer(2));
            auto again = std::make_unique<TSelItem>();
            again->nested = f.group;
            ASSERT_TRUE(f.s->selection()->appendItem(again, true, true));
            f.s->selection()->recount();
            ASSERT_NE(f.s->selection()->mainItem(), nullptr);
        }
        whenModal([&](wxDialog* dialog) {
            auto* d = dynamic_cast<TGroupPropsDlg*>(dialog);
            ASSERT_NE(d, nullptr);
            if (c.layers)
                setText(d->layersField(), c.layers);
            press(d->acceptButton());
        });
        ASSERT_TRUE(runGroupPropsDlg(nullptr, f.item(), f.s));
        // Each accepted run must add exactly one entry; run is increased here and then also labels
        // the failures below.
        ASSERT_EQ(f.s->historyCount(), f.entries + ++run);
        // The newest entry is the last one. Its items that are not group changes are skipped, and
        // the kinds are collected in stored order, so the comparison also checks their sequence.
        TChangeList* entry = f.s->historyAt(f.s->historyCount() - 1);
        std::vector<int> kinds;
        for (int i = 0; i < entry->count(); ++i)
            if (auto* ref = dynamic_cast<TChangeGroupRef*>(entry->itemAt(i)))
                kinds.push_back(ref->group()->kind());
        EXPECT_EQ(kinds, c.kinds) << run;
        EXPECT_EQ(f.group->layers(), c.want) << run;
        f.s->selection()->recount();
        // Layers count from 1 and bits from 0. With layer 2 active the test bit is 2: a mask of
        // 0x12 contains it, a mask of 1 does not, and then the group must have left the selection.
        const bool inActiveLayer = (c.want & (1u << (f.s->activeGroupLayer() - 1))) != 0;
        EXPECT_EQ(f.s->selection()->count() > 0, inActiveLayer) << run;
        // Only for the row without edits: the commit adds to the history, yet the saved text must
        // be the same as before.
        if (!c.layers) {
            EXPECT_EQ(savedText(f.s->subFile()->file()), f.before) << "the group stays where it is";
        }
    }
}

TEST(GroupPropsDlg, AnAnchorGroupOffersOnlyItsPlacement) {
    ZARVO_NEED_DISPLAY();
    Groups f;
    // The anchor lives on the stack and the item merely points to it, so it is declared before the
    // item and the dialog and outlives both.
    TCapGroupSet anchor(f.s, 0);
    TSelItem item;
    item.nested = &anchor;
    TGroupPropsDlg d(nullptr, wxID_ANY);
    d.dataToDialog(item, f.s);
    EXPECT_EQ(textOf(d.nameField()), anchor.name().toUtf8());
    // An anchor group has no list of its own to edit, so the field shows this text in place of
    // layer numbers.
    EXPECT_EQ(textOf(d.layersField()), "All of them");
    EXPECT_FALSE(d.nameField()->IsEnabled());
    EXPECT_FALSE(d.layersField()->IsEnabled());
    EXPECT_FALSE(d.nameLabel()->IsEnabled());
    EXPECT_FALSE(d.layersLabel()->IsEnabled());
}

// Discard applies nothing; the session's property command reaches the dialog through the
// registered runner only for a group with a placement.
TEST(GroupPropsDlg, DiscardChangesNothing) {
    ZARVO_NEED_DISPLAY();
    Groups f;
    // A valid new name is typed before Escape; had it been accepted it would have been applied, so
    // the old name below shows that discarding works.
    whenModal([&](wxDialog* dialog) {
        auto* d = dynamic_cast<TGroupPropsDlg*>(dialog);
        ASSERT_NE(d, nullptr);
        setText(d->nameField(), "Changed");
        dialogtest::escape(d);
    });
    EXPECT_FALSE(runGroupPropsDlg(nullptr, f.item(), f.s));
    EXPECT_EQ(f.group->name().toUtf8(), "Pair");
    EXPECT_EQ(f.s->historyCount(), f.entries);
    EXPECT_TRUE(f.group->mainHasPlacement());
}

// ---------------------------------------------------------------- OMR prefix

TEST(OmrPrefix, SplitAndComposeFollowTheSeparator) {
    struct Case {
        const char* prefix;
        const char* number;
        const char* name;
        const char* composed;
    };
    // The first " - " parts number and name, and later ones stay in the name, as in "Police
    // station - Town". A single part followed by the separator is a number, whereas one without
    // it, like "abc", is a name. Blanks and line ends around the whole are dropped.
    const Case cases[] = {
        {"1234-1 - Police station - ", "1234-1", "Police station", "1234-1 - Police station - "},
        {"1234-1 - ", "1234-1", "", "1234-1 - "},
        {"Police station - ", "Police station", "", "Police station - "},
        {"", "", "", ""},
        {"abc", "", "abc", "abc - "},
        {"1234-1 -", "", "1234-1", "1234-1 - "},
        {"1234-1 - Police station - Town - ", "1234-1", "Police station - Town", "1234-1 - Police station - Town - "},
        {"1234-1 - Name - - ", "1234-1", "Name -", "1234-1 - Name - - "},
        {" \t1 - x \r\n", "1", "x", "1 - x - "},
    };
    for (const Case& c : cases) {
        TString number, name;
        splitOmrPrefix(TString(c.prefix), number, name);
        EXPECT_EQ(number.toUtf8(), c.number) << c.prefix;
        EXPECT_EQ(name.toUtf8(), c.name) << c.prefix;
        // Composing uses the two parts just split and ends each part that is not empty with " - ".
        // So "abc" comes back as "abc - ", while an empty prefix stays empty.
        EXPECT_EQ(composeOmrPrefix(number, name).toUtf8(), c.composed) << c.prefix;
    }
}

TEST(OmrPrefix, TheDialogSplitsAndComposesOnlyOnAccept) {
    ZARVO_NEED_DISPLAY();
    for (bool accept : {false, true}) {
        // Set anew for each pass, since an accepted run overwrites it.
        TString prefix("1234-1 - Car - ");
        whenModal([&](wxDialog* dialog) {
            auto* d = dynamic_cast<TOmrPrefixDlg*>(dialog);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(textOf(d->numberField()), "1234-1");
            EXPECT_EQ(textOf(d->nameField()), "Car");
            // The blanks around the name must be gone from the composed prefix, otherwise the
            // separators would be doubled up with spaces.
            setText(d->nameField(), " Police station ");
            dialogtest::expectNothingCut(d);
            if (accept) {
                EXPECT_TRUE(dialogtest::screenshot(d, "omr_prefix_dialog.png"));
                press(d->acceptButton());
            } else {
                dialogtest::escape(d);
            }
        });
        EXPECT_EQ(runOmrPrefixDlg(nullptr, prefix), accept);
        EXPECT_EQ(prefix.toUtf8(), accept ? "1234-1 - Police station - " : "1234-1 - Car - ");
    }
}

// ---------------------------------------------------------------- templates

TEmbedOptions optionsWith(const char* author) {
    TEmbedOptions o;
    o.author = TString(author);
    return o;
}

TEST(CleanupTemplatesDlg, ListsSortedAndChangesTheStoreAtOnce) {
    ZARVO_NEED_DISPLAY();
    Env e;
    TLDrawManager library;
    // Added in the order b, C, a on purpose: the store keeps that order, while the dialog lists C,
    // a, b, with capitals first.
    library.setCleanUpTemplate(TString("b"), optionsWith("B"));
    library.setCleanUpTemplate(TString("C"), optionsWith("C"));
    library.setCleanUpTemplate(TString("a"), optionsWith("A"));
    // A reference, not a copy, so it shows what the dialog did to the store after it has closed.
    const TCleanUpTemplates& store = library.cleanupTemplates();
    TEmbedOptions edited;
    edited.prefixAdd = TString("1234-1 - ");
    edited.author = TString("New");
    // One press of Save uses the first three answers and one press of Rename the last two. "A" is
    // refused because "a" exists, so template names are compared without regard to case.
    e.boxes.inputs = {"", "A", " fresh ", "b", "Fresh"};
    whenModal([&](wxDialog* dialog) {
        auto* d = dynamic_cast<TCleanupTemplatesDlg*>(dialog);
        ASSERT_NE(d, nullptr);
        wxChoice* choice = d->templateChoice();
        // Three templates plus the "[New template]" row at the top, which is why a template's row
        // does not equal its place in the store in general.
        ASSERT_EQ(choice->GetCount(), 4u);
        EXPECT_EQ(structureDialogsUtf8(choice->GetString(0)), "[New template]");
        EXPECT_EQ(structureDialogsUtf8(choice->GetString(1)), "C");
        EXPECT_EQ(structureDialogsUtf8(choice->GetString(2)), "a");
        EXPECT_EQ(structureDialogsUtf8(choice->GetString(3)), "b");
        EXPECT_EQ(choice->GetSelection(), 0);
        EXPECT_FALSE(d->button(TCleanupTemplatesDlg::bLoad)->IsEnabled());
        dialogtest::expectNothingCut(d);
        EXPECT_TRUE(dialogtest::screenshot(d, "cleanup_templates_dialog.png"));
        // Default on "a": its store index.
        choice->SetSelection(2);
        // SetSelection sends no event, so the buttons have to be updated by hand as a user's pick
        // would do.
        d->updateButtons();
        EXPECT_TRUE(d->button(TCleanupTemplatesDlg::bLoad)->IsEnabled());
        press(d->button(TCleanupTemplatesDlg::bDefault));
        // Save on "[New template]": "" and "A" are refused, " fresh " is taken as typed.
        choice->SetSelection(0);
        d->updateButtons();
        press(d->button(TCleanupTemplatesDlg::bSave));
        EXPECT_EQ(structureDialogsUtf8(choice->GetStringSelection()), " fresh ");
        // Rename: "b" is taken and offered again; "Fresh" keeps the template selected.
        press(d->button(TCleanupTemplatesDlg::bRename));
        EXPECT_EQ(structureDialogsUtf8(choice->GetStringSelection()), "Fresh");
        dialogtest::escape(d);
    });
    // False means that no template was loaded; the changes to the store were made at once and
    // remain.
    EXPECT_FALSE(runCleanupTemplatesDlg(nullptr, edited, library));
    // "a" was the third template added, so its store index is 2. Counting from its row below "[New
    // template]" would give 1, which is "C".
    EXPECT_EQ(store.defaultIndex(), 2);
    const std::vector<std::string> messages = {
                                 "Template \"a\" settings will be used as the default settings.",
                                 "Name must be unique.", "Name must be unique.",
                                 "Current settings have been saved into the \" fresh \" template.",
                                 "Name must be unique."};
    // A successful rename shows no message, so the last entry is the refusal of "b".
    EXPECT_EQ(e.boxes.shown, messages);
    // A refused new name leaves the field empty; a refused rename offers the rejected text.
    const std::vector<std::string> offered = {"", "", "", " fresh ", "b"};
    EXPECT_EQ(e.boxes.offered, offered);
    ASSERT_EQ(store.count(), 4);
    // Saving appended the template as the fourth, and renaming kept it in that place.
    EXPECT_EQ(store.nameAt(3).toUtf8(), "Fresh");
    const TEmbedOptions& saved = store.optionsAt(3);
    EXPECT_EQ(saved.prefixAdd.toUtf8(), "1234-1 - ");
    EXPECT_EQ(saved.author.toUtf8(), "New");
    EXPECT_EQ(edited.author.toUtf8(), "New") << "Close keeps the edited options";
}

TEST(CleanupTemplatesDlg, LoadFillsTheOptionsAndDeleteAsksFirst) {
    ZARVO_NEED_DISPLAY();
    Env e;
    TLDrawManager library;
    library.setCleanUpTemplate(TString("one"), optionsWith("First"));
    library.setCleanUpTemplate(TString("two"), optionsWith("Second"));
    // Index 1 is "two", the template that stays when "one" is deleted.
    library.setDefaultCleanUpTemplate(1);
    const TCleanUpTemplates& store = library.cleanupTemplates();
    TEmbedOptions edited;
    // Set to a value that must survive loading: the template supplies the author, while kind is
    // left as it was.
    edited.kind = 7;
    e.boxes.inputs = {"TWO"};
    whenModal([&](wxDialog* dialog) {
        auto* d = dynamic_cast<TCleanupTemplatesDlg*>(dialog);
        ASSERT_NE(d, nullptr);
        // Row 0 is "[New template]", so row 1 is "one" now and becomes "two" after the deletion.
        d->templateChoice()->SetSelection(1);
        d->updateButtons();
        press(d->button(TCleanupTemplatesDlg::bDelete));
        EXPECT_EQ(d->templateChoice()->GetCount(), 2u);
        EXPECT_EQ(d->templateChoice()->GetSelection(), 0);
        d->templateChoice()->SetSelection(1);
        d->updateButtons();
        // Its own name in another case: accepted, still selected, no message.
        press(d->button(TCleanupTemplatesDlg::bRename));
        EXPECT_EQ(structureDialogsUtf8(d->templateChoice()->GetStringSelection()), "TWO");
        // Load closes the dialog by itself, so no Escape is needed and the runner returns true.
        press(d->button(TCleanupTemplatesDlg::bLoad));
    });
    EXPECT_TRUE(runCleanupTemplatesDlg(nullptr, edited, library));
    EXPECT_EQ(e.boxes.questions, std::vector<std::string>{"Delete template \"one\"?"});
    EXPECT_TRUE(e.boxes.shown.empty());
    EXPECT_EQ(e.boxes.offered, std::vector<std::string>{"two"});
    ASSERT_EQ(store.count(), 1);
    // Removing "one" at index 0 moves "two" from 1 to 0, and the default index has to move with
    // it; left at 1 it would point past the end.
    EXPECT_EQ(store.defaultIndex(), 0) << "the default stays on its template";
    EXPECT_EQ(edited.author.toUtf8(), "Second");
    EXPECT_EQ(edited.kind, 7);
}

// ---------------------------------------------------------------- file clean-up

TEST(FileCleanupDlg, TransferMovesEveryField) {
    ZARVO_NEED_DISPLAY();
    TFileCleanupDlg d(nullptr, nullptr);
    TEmbedOptions in;
    in.prefixDel = TString("old ");
    in.prefixAdd = TString("1234-1 - ");
    // Set in one chain so that each of these switches has to make the trip through its check box.
    in.embedUnOffParts = in.subtAlias = in.syncName = in.userIsLDraw = in.forceLicense = true;
    in.sfDel = sfrNonDepEmbParts;
    in.author = TString("A. Builder");
    in.user = TString("abuilder");
    in.license = TString("Own licence");
    d.transferData(in, false);
    EXPECT_EQ(structureDialogsUtf8(d.removalChoice()->GetStringSelection()), "All non used embedded parts");
    TEmbedOptions out;
    d.transferData(out, true);
    // Both records are written out as key and value pairs and compared by key, so a field that is
    // added to the stored form later is covered without changing this loop.
    TIniValueIO a, b;
    in.configIO(a, false);
    out.configIO(b, false);
    for (int i = 0; i < a.keys.count(); ++i)
        EXPECT_EQ(b.getValue(a.keys[i], TString()).toUtf8(), a.values[i].toUtf8()) << a.keys[i].toUtf8();
    dialogtest::expectNothingCut(&d);
    EXPECT_TRUE(dialogtest::screenshot(&d, "file_cleanup_dialog.png"));
}

TEST(FileCleanupDlg, AcceptNeedsWork) {
    ZARVO_NEED_DISPLAY();
    Env e;
    struct Case {
        const char* name;
        std::function<void(TFileCleanupDlg&)> set;
        bool closes;
    };
    // The first three rows hold nothing to carry out: the LDraw user and update existing boxes
    // merely qualify other settings. One removal choice, one typed licence or one sync box is
    // enough to count as work.
    const std::vector<Case> cases = {
        {"nothing", [](TFileCleanupDlg&) {}, false},
        {"LDraw user only", [](TFileCleanupDlg& d) { d.check(TFileCleanupDlg::cbLDrawUser)->SetValue(true); }, false},
        {"update existing only",
         [](TFileCleanupDlg& d) {
             d.check(TFileCleanupDlg::cbForceAuthor)->SetValue(true);
             d.check(TFileCleanupDlg::cbForceLicense)->SetValue(true);
         },
         false},
        {"embedded parts", [](TFileCleanupDlg& d) { d.removalChoice()->SetSelection(3); }, true},
        {"licence typed", [](TFileCleanupDlg& d) { d.licenseCombo()->SetValue("x"); }, true},
        {"sync name", [](TFileCleanupDlg& d) { d.check(TFileCleanupDlg::cbSyncName)->SetValue(true); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        e.boxes.shown.clear();
        // Fresh options for each row, so an earlier accepted row cannot supply the work.
        TEmbedOptions options;
        whenModal([&](wxDialog* dialog) {
            auto* d = dynamic_cast<TFileCleanupDlg*>(dialog);
            ASSERT_NE(d, nullptr);
            // Setting a check box or a choice from code sends no event, so Accept has to judge by
            // the state of the controls when it is pressed.
            c.set(*d);
            press(d->button(TFileCleanupDlg::bAccept));
            dialogtest::pump();
            // A refused Accept leaves the dialog open, and it is cancelled here so that the runner
            // can return false.
            if (d->IsModal())
                d->EndModal(wxID_CANCEL);
        });
        EXPECT_EQ(runFileCleanupDlg(nullptr, options, nullptr), c.closes);
        EXPECT_EQ(e.boxes.shown,
                  c.closes ? std::vector<std::string>{} : std::vector<std::string>{"Nothing to do given the current options."});
    }
}

TEST(FileCleanupDlg, DetectFindsTheMostCommonPrefix) {
    ZARVO_NEED_DISPLAY();
    struct Case {
        std::vector<const char*> names;
        const char* prefix;
    };
    // With two names each, the longer prefix "wxyz" beats "abc"; at equal length too, the one met
    // first in the file wins, so "abcd" beats "wxyz". Names that share no beginning, or a single
    // name, give an empty result.
    const Case cases[] = {{{"main.ldr", "1234-1 - Car-body.ldr", "1234-1 - Car-wheel.ldr"}, "1234-1 - Car-"},
                          {{"abc1.ldr", "abc2.ldr", "wxyz1.ldr", "wxyz2.ldr"}, "wxyz"},
                          {{"abcd1.ldr", "abcd2.ldr", "wxyz1.ldr", "wxyz2.ldr"}, "abcd"},
                          {{"ab1.ldr", "cd2.ldr", "ef.ldr"}, ""},
                          {{"single.ldr"}, ""}};
    for (const Case& c : cases) {
        // Declared before the dialog, which is given a pointer to the loaded file, so the document
        // is destroyed after it.
        DocFixture docs;
        std::string text;
        // Each name becomes a submodel of its own: a FILE line, a description line and one part.
        for (const char* name : c.names)
            text += std::string("0 FILE ") + name + "\n0 " + name + "\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n";
        TLDFile* file = docs.load("\\m\\f.mpd", text);
        TFileCleanupDlg d(nullptr, file);
        // Filled beforehand to show that detection replaces the field even when it finds nothing,
        // as the last two rows expect.
        setText(d.text(TFileCleanupDlg::tfPrefixDel), "stale");
        press(d.button(TFileCleanupDlg::bDetect));
        EXPECT_EQ(textOf(d.text(TFileCleanupDlg::tfPrefixDel)), c.prefix) << c.names[0];
    }
}

// "OMR settings" proposes the detected prefix when it holds " - " and loads the preset only
// after the OMR prefix dialog's Accept.
TEST(FileCleanupDlg, OmrSettingsGoThroughThePrefixDialog) {
    ZARVO_NEED_DISPLAY();
    DocFixture docs;
    TLDFile* file = docs.load("\\m\\f.mpd", "0 FILE main.ldr\n0 main\n"
                                            "0 FILE 1234-1 - Car-body.ldr\n0 body\n"
                                            "0 FILE 1234-1 - Car-wheel.ldr\n0 wheel\n");
    // A new dialog for each pass, so the discarded pass and the accepted one both start from empty
    // fields.
    for (bool accept : {false, true}) {
        TFileCleanupDlg d(nullptr, file);
        // Registered for the OMR prefix dialog, which the button opens from within its own
        // handler; the press below returns once that dialog has closed.
        whenModal([&](wxDialog* dialog) {
            auto* omr = dynamic_cast<TOmrPrefixDlg*>(dialog);
            ASSERT_NE(omr, nullptr);
            EXPECT_EQ(textOf(omr->numberField()), "1234-1");
            // The detected "1234-1 - Car-" is split at its " - ", and the hyphen that belongs to
            // the file names stays at the end of the name part.
            EXPECT_EQ(textOf(omr->nameField()), "Car-");
            setText(omr->nameField(), "Car");
            if (accept)
                press(omr->acceptButton());
            else
                dialogtest::escape(omr);
        });
        press(d.button(TFileCleanupDlg::bOmrSettings));
        // The prefix to remove is the detected one, hyphen included, while the prefix to add is
        // composed from the edited name "Car", which gives "1234-1 - Car - ". After Escape both
        // fields stay empty.
        EXPECT_EQ(textOf(d.text(TFileCleanupDlg::tfPrefixDel)), accept ? "1234-1 - Car-" : "");
        EXPECT_EQ(textOf(d.text(TFileCleanupDlg::tfPrefixAdd)), accept ? "1234-1 - Car - " : "");
        EXPECT_EQ(d.check(TFileCleanupDlg::cbSyncDescr)->GetValue(), accept);
        EXPECT_EQ(structureDialogsUtf8(d.licenseCombo()->GetValue()),
                  accept ? "Redistributable under CCAL version 2.0 : see CAreadme.txt" : "");
    }
}

}  // namespace
