// The snap meta property dialogs on a display: run through their runners as the program runs
// them, driven while up, and the meta's values checked after the session's change.
#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/TEnvironmentManager.h"
#include "dialogs/common/DialogDisplay.h"
#include "dialogs/common/TControlTransfer.h"
#include "dialogs/common/TPlacementPanelBase.h"
#include "dialogs/meta/TSnapPropsDlg.h"
#include "dialogs/placement/TPlacementPanel.h"
#include "edit/EditFixture.h"
#include "foundation/wx/WxString.h"
#include "ldraw/meta/TSnapMetaLine.h"
#include "ldraw/meta/TSnapPropsObj.h"
#include "ldraw/meta/TSnapRefMetas.h"
#include "MetaDlgHelpers.h"

namespace {

using namespace metadlgtest;

// Runs the property dialogs of the snap metas and reads each meta back after the session has taken
// the change. SnapDialogs opens a part with one line per kind, and kRunners lists the runners in
// the same order, so one index serves both. meta() also selects the line it returns, which matters
// because a change is applied only to the selection's main item. Most stored values are compared
// through a new properties object, and so after normalisation. The tests that replace the dialog
// links or the decimal mark put them back before they end.
const char* const kSnapPart =
    "0 Snaps\n"
    "0 !ZARVO SNAP_CLP [ID=clip] [radius=4.5] [length=8] [pos=0 -4 0]\n"
    "0 !ZARVO SNAP_CLEAR [ID=clip]\n"
    "0 !ZARVO SNAP_CYL [gender=M] [secs=R 6 4] [pos=10 0 0]\n"
    "0 !ZARVO SNAP_FGR [genderOfs=M] [seq=4 8 4] [radius=6]\n"
    "0 !ZARVO SNAP_GEN [gender=F] [bounding=box 2 3 4]\n"
    "0 !ZARVO SNAP_INCL [ref=other.dat]\n";

// A session over a part of one snap meta of each kind, the meta under test selected.
struct SnapDialogs : MetaDialogFixture {
    // other.dat and user.dat are there for the include test: the model's include already refers to
    // the first, and the second uses snaps.dat, so including it would close a circle.
    SnapDialogs() {
        docs.load("\\lib\\parts\\other.dat", "0 Other\n0 !ZARVO SNAP_CLP\n", {1, true});
        docs.load("\\lib\\parts\\user.dat", "0 User\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 snaps.dat\n", {1, true});
        session = open("\\lib\\parts\\snaps.dat", kSnapPart);
        // Called when all three files are loaded, so that the reference in user.dat can find the
        // part opened just before.
        docs.resolveAll();
        before = text();
    }
    TSnapMetaLineCore* meta(int index) {
        auto* m = dynamic_cast<TSnapMetaLineCore*>(session->subFile()->lineAt(index + 1));
        EXPECT_NE(m, nullptr);
        // The tests depend on this side effect: a later call for another kind moves the selection
        // away from the meta returned earlier.
        select(m);
        return m;
    }
    template <class Props>
    std::unique_ptr<Props> values(TSnapMetaLineCore* m) {
        // A new object is made from the meta on each call, so it shows the values stored at that
        // moment. Ownership passes from the base pointer to the typed one through release; Props
        // has to be the type this kind of meta creates.
        std::unique_ptr<TSnapPropsObj> p = m->createPropsObj(true);
        return std::unique_ptr<Props>(dynamic_cast<Props*>(p.release()));
    }
};

using Runner = bool (*)(wxWindow*, TLDLineBase*, TEditManagerSession*);
// The position is the index given to SnapDialogs::meta, so the order must follow the lines of
// kSnapPart. The text is the first word of the dialog's title and also goes into the screenshot's
// name.
const std::pair<Runner, const char*> kRunners[6] = {
    {runClipSnapPropsDlg, "Clip"},   {runClearSnapPropsDlg, "Clear"},  {runCylSnapPropsDlg, "Cylinder"},
    {runFgrSnapPropsDlg, "Fingers"}, {runGenSnapPropsDlg, "Generic"}, {runInclSnapPropsDlg, "Include"},
};

// Every kind: its title, nothing cut, the placement box only where the meta has a placement;
// Discard and the close box change nothing and answer false.
TEST(SnapPropsDlg, EveryKindShowsAndDiscardChangesNothing) {
    ZARVO_NEED_DISPLAY();
    SnapDialogs f;
    for (int kind = 0; kind < 6; ++kind) {
        TSnapMetaLineCore* m = f.meta(kind);
        // Each kind is run twice on the same meta, first ended by the discard button, then by
        // Close.
        for (bool close : {false, true}) {
            dialogtest::whenModal([&](wxDialog* d) {
                EXPECT_EQ(fromWxString(d->GetTitle()).toUtf8(),
                          std::string(kRunners[kind].second) + " snap meta properties");
                auto* builder = dynamic_cast<TPropDlgBuilder*>(d);
                ASSERT_NE(builder, nullptr);
                // Kind 1 is the clear meta, whose line has no position, so its dialog must come
                // without a placement panel.
                EXPECT_EQ(builder->placementPanel() != nullptr, kind != 1) << kind;
                if (!close) {
                    dialogtest::expectNothingCut(d);
                    dialogtest::screenshot(d, std::string("snap_") + kRunners[kind].second + ".png");
                    dialogtest::press(builder->discardButton());
                } else {
                    d->Close();
                }
            });
            EXPECT_FALSE(kRunners[kind].first(nullptr, m, f.session)) << kind;
        }
    }
    // Checked once after all twelve runs; a commit in one of them would still show in the history
    // here.
    EXPECT_EQ(f.text(), f.before);
    EXPECT_EQ(f.session->historyCount(), 0);
}

// The controls show the meta's values; an Accept without edits commits one group: the
// placement (89) then the properties (107); the clear meta only the properties.
TEST(SnapPropsDlg, AcceptWithoutEditsCommitsPlacementThenProperties) {
    ZARVO_NEED_DISPLAY();
    SnapDialogs f;
    TSnapMetaLineCore* clip = f.meta(0);
    dialogtest::whenModal([](wxDialog* d) {
        EXPECT_EQ(textOf(byTip<wxTextCtrl>(d, "Optional identifier for this snap meta.")), "clip");
        EXPECT_EQ(numberOf(byTip<wxTextCtrl>(d, "Clip inner radius.")), 4.5);
        EXPECT_EQ(byTip<wxChoice>(d, "Mirroring rules for this snap meta.")->GetStringSelection(),
                  wxS("Correct (auto)"));
        accept(d);
    });
    EXPECT_TRUE(runClipSnapPropsDlg(nullptr, clip, f.session));
    EXPECT_EQ(f.session->historyCount(), 1);
    EXPECT_EQ(f.changes(), (std::vector<int>{89, 107}));
    // The commit wrote back equal values, so the text stays the same although every shown value
    // has been through a control.
    EXPECT_EQ(f.text(), f.before);

    // Without this the list would still begin with the clip's two changes and the check for a lone
    // 107 would fail.
    f.clearChanges();
    TSnapMetaLineCore* clear = f.meta(1);
    dialogtest::whenModal([](wxDialog* d) {
        auto* field = byTip<wxTextCtrl>(d, "ID of snap meta(s) to discard from this point in the source on.");
        EXPECT_EQ(textOf(field), "clip");
        EXPECT_EQ(field->GetSize().GetWidth(), 200);
        setText(field, "other");
        accept(d);
    });
    EXPECT_TRUE(runClearSnapPropsDlg(nullptr, clear, f.session));
    EXPECT_EQ(f.changes(), (std::vector<int>{107}));
    EXPECT_EQ(dynamic_cast<TSnapClearMetaLine*>(clear)->idText().toUtf8(), "other");
    // Takes back the clear meta's entry alone; the clip's entry lies below it in the history.
    ASSERT_TRUE(f.session->undo());
    EXPECT_EQ(dynamic_cast<TSnapClearMetaLine*>(clear)->idText().toUtf8(), "clip");
}

// A meta that is not the selection's main item is not changed, though the dialog accepted.
TEST(SnapPropsDlg, MetaOutsideTheSelectionIsNotChanged) {
    ZARVO_NEED_DISPLAY();
    SnapDialogs f;
    TSnapMetaLineCore* clip = f.meta(0);
    // Called for its side effect: it selects the cylinder, so the clip is no longer the main item
    // when its dialog runs.
    f.meta(2);
    dialogtest::whenModal([](wxDialog* d) {
        setText(byTip<wxTextCtrl>(d, "Clip inner radius."), "9");
        accept(d);
    });
    // true reports that the dialog was accepted, not that a change was made.
    EXPECT_TRUE(runClipSnapPropsDlg(nullptr, clip, f.session));
    EXPECT_EQ(f.session->historyCount(), 0);
    EXPECT_EQ(f.text(), f.before);
}

// What the meta stores after Accept: the controls' texts read as the fields say, then the meta's
// normalisation.
TEST(SnapPropsDlg, AcceptedValuesAreNormalised) {
    ZARVO_NEED_DISPLAY();
    SnapDialogs f;
    {
        TSnapMetaLineCore* m = f.meta(0);
        dialogtest::whenModal([](wxDialog* d) {
            // Unusable input does not bring the old value back: "abc" ends as 6 where the model
            // had 4.5, and the length -1 ends as 4 where it had 8.
            setText(byTip<wxTextCtrl>(d, "Clip inner radius."), "abc");
            setText(byTip<wxTextCtrl>(d, "Clip length."), "-1");
            setText(byTip<wxTextCtrl>(d, "Limit matches to identical groups."), " g ");
            dialogtest::tick(byTip<wxCheckBox>(d, "Center align Y size."), true);
            accept(d);
        });
        ASSERT_TRUE(runClipSnapPropsDlg(nullptr, m, f.session));
        auto p = f.values<TSnapClipProps>(m);
        EXPECT_EQ(p->radius, 6);
        EXPECT_EQ(p->length, 4);
        EXPECT_TRUE(p->center);
        EXPECT_EQ(p->groupText.toUtf8(), "g");
    }
    {
        TSnapMetaLineCore* m = f.meta(2);
        dialogtest::whenModal([](wxDialog* d) {
            // The three axes share their tips, so byTips gives one control per axis, in the order
            // X, Y, Z. The size is asserted before the lists are indexed.
            const auto counts = byTips<wxTextCtrl>(d, "Instance count for this axis.");
            const auto steps = byTips<wxTextCtrl>(d, "Stepping on this axis.");
            const auto centres = byTips<wxCheckBox>(d, "Center this grid axis.");
            ASSERT_EQ(counts.size(), 3u);
            setText(counts[0], "2");  // step 0: 20 on X
            setText(counts[1], "3");  // 24 on Y
            setText(steps[1], "0");
            setText(counts[2], "0");  // one cell, step and centre cleared
            setText(steps[2], "7");
            dialogtest::tick(centres[2], true);
            byTip<wxChoice>(d, "Scaling rules for this snap meta.")->SetSelection(1);
            setText(byTip<wxTextCtrl>(d, "Section pattern (<Shape> <Radius> <Length)+."), "");
            accept(d);
        });
        ASSERT_TRUE(runCylSnapPropsDlg(nullptr, m, f.session));
        auto p = f.values<TSnapCylProps>(m);
        EXPECT_EQ(p->grid.count[0], 2);
        EXPECT_EQ(p->grid.step[0], 20);
        EXPECT_EQ(p->grid.count[1], 3);
        EXPECT_EQ(p->grid.step[1], 24);
        EXPECT_EQ(p->grid.count[2], 1);
        EXPECT_EQ(p->grid.step[2], 0);
        EXPECT_FALSE(p->grid.centre[2]);
        EXPECT_EQ(p->scaleMode, 0);  // repeated: no scaling
        // The emptied pattern does not stay empty but comes back as R 6 4. The texts are compared
        // word by word, so the blanks between them do not matter.
        EXPECT_EQ(words(p->secsText), (std::vector<std::string>{"R", "6", "4"}));
    }
    {
        TSnapMetaLineCore* m = f.meta(3);
        dialogtest::whenModal([](wxDialog* d) {
            // Items that are no usable length are dropped one by one: "x" and "-2" go, while 4 and
            // 8 stay in their order.
            setText(byTip<wxTextCtrl>(d, "Interlocking finger length sequence."), "4 x -2 8");
            setText(byTip<wxTextCtrl>(d, "Main shape radius."), "0");
            byTip<wxChoice>(d, "Gender of first item in this snap meta.")->SetSelection(1);
            accept(d);
        });
        ASSERT_TRUE(runFgrSnapPropsDlg(nullptr, m, f.session));
        auto p = f.values<TSnapFgrProps>(m);
        EXPECT_EQ(words(p->seqText), (std::vector<std::string>{"4", "8"}));
        EXPECT_EQ(p->radius, 6);
        EXPECT_EQ(p->genderOfs, 1);
    }
    // Generic: sizes cut or padded to the shape; the Y scales only for box and cylinder.
    struct GenCase {
        // shape and scale are the entries chosen in the dialog, sizes the typed text; wantSizes
        // and wantScale are what the meta holds after normalisation.
        int shape;
        const char* sizes;
        int scale;
        std::vector<std::string> wantSizes;
        int wantScale;
    };
    // Shape 1 takes three sizes, so "2" is filled up to 2 4 4. Shape 0 takes none and drops all
    // three. Shape 2 takes one: -3 is replaced by 4 and the 5 is cut. Shape 3 takes two and gets 6
    // 4 from an empty text. Shape 4 takes one, and its 0 becomes 6.
    const GenCase cases[] = {
        {1, "2", 1, {"2", "4", "4"}, 1},
        {0, "1 2 3", 0, {}, 0},
        {2, "-3 5", 3, {"4"}, 0},
        {3, "", 3, {"6", "4"}, 3},
        {4, "0", 1, {"6"}, 0},
    };
    // One meta goes through all five cases, so the callback sets every field that is checked
    // afterwards.
    TSnapMetaLineCore* m = f.meta(4);
    for (const GenCase& c : cases) {
        dialogtest::whenModal([&c](wxDialog* d) {
            byTip<wxComboBox>(d, "Genereral (boundingbox) shape.")->SetSelection(c.shape);
            setText(byTip<wxTextCtrl>(d, "Shape measurements."), c.sizes);
            byTip<wxChoice>(d, "Scaling rules for this snap meta.")->SetSelection(c.scale);
            byTip<wxComboBox>(d, "Determins how matching pairs snap together orientation wise..")->SetSelection(1);
            accept(d);
        });
        ASSERT_TRUE(runGenSnapPropsDlg(nullptr, m, f.session));
        auto p = f.values<TSnapGenProps>(m);
        EXPECT_EQ(p->boundKind, c.shape);
        EXPECT_EQ(words(p->boundText), c.wantSizes) << c.shape << " " << c.sizes;
        // Shapes 2 and 4 ask for scaling 3 and 1 and end with 0; shapes 1 and 3 keep what was
        // chosen.
        EXPECT_EQ(p->scaleMode, c.wantScale) << c.shape;
        EXPECT_EQ(p->placementKind, 1);
    }
}

// Records the message boxes.
struct MessageBoxes : TStdDialogs {
    // The dialogs other than the message box answer no or false without recording the call, like a
    // user who declines.
    TQuestionAnswer runQuestionBox(const TString&, const TString&, int) override { return qaNo; }
    void runMessageBox(const TString& message, const TString& caption) override {
        shown.push_back({message.toUtf8(), caption.toUtf8()});
    }
    bool runOpenFileDlg(const TString&, const TString&, const TString&, TString&) override { return false; }
    bool runSaveFileDlg(const TString&, const TString&, TString&, TFileNameCheck&) override { return false; }
    bool runTextInputDlg(const TString&, const TString&, TString&) override { return false; }
    bool runFolderDlg(const TString&, const TString&, TString&) override { return false; }
    std::vector<std::pair<std::string, std::string>> shown;
};

// An include naming its own file, or a part that uses it, is refused in a message box captioned
// "Message", with the field focused and the dialog open; a name that is not found is accepted.
TEST(SnapPropsDlg, IncludeRefusesCircularReferences) {
    ZARVO_NEED_DISPLAY();
    SnapDialogs f;
    MessageBoxes boxes;
    TEnvDialogLinks links;
    // boxes is a local of this test, so the links must be reset before it goes out of scope; the
    // second setDialogLinks call does that.
    links.standard = &boxes;
    f.env.setDialogLinks(links);
    TSnapMetaLineCore* m = f.meta(5);
    dialogtest::whenModal([&boxes](wxDialog* d) {
        auto* field = byTip<wxTextCtrl>(d, "Part (.dat) to copy snap info from.");
        EXPECT_EQ(textOf(field), "other.dat");
        // snaps.dat is the part being edited, and user.dat contains a reference to it, so the
        // names cover a direct and an indirect circle.
        for (const char* name : {"snaps.dat", "user.dat"}) {
            // Emptied for each name, so the comparison below covers the box of this attempt alone,
            // and exactly one box.
            boxes.shown.clear();
            setText(field, name);
            // Moves the focus away first; finding it on the reference field afterwards then shows
            // that the refusal put it there.
            byTips<wxTextCtrl>(d, "Instance count for this axis.")[0]->SetFocus();
            accept(d);
            // Accept was pressed, yet the dialog must still be running: the next name is typed
            // into this same dialog.
            EXPECT_TRUE(d->IsModal()) << name;
            const std::vector<std::pair<std::string, std::string>> box = {
                {std::string("Cannot use item \"") + name + "\", it would create a circular dependency", "Message"}};
            EXPECT_EQ(boxes.shown, box) << name;
            EXPECT_EQ(wxWindow::FindFocus(), field) << name;
            EXPECT_EQ(textOf(field), name) << "the typed name stays";
        }
        boxes.shown.clear();
        setText(field, "nothere.dat");
        // ChangeValue sends no text event, so the count reaches the meta only if Accept reads the
        // field itself.
        byTips<wxTextCtrl>(d, "Instance count for this axis.")[0]->ChangeValue(wxS("2"));
        // This accept has to go through, since it is what closes the dialog and lets the runner
        // return.
        accept(d);
        EXPECT_TRUE(boxes.shown.empty());
    });
    EXPECT_TRUE(runInclSnapPropsDlg(nullptr, m, f.session));
    f.env.setDialogLinks(TEnvDialogLinks());
    auto* incl = dynamic_cast<TSnapInclMetaLine*>(m);
    EXPECT_EQ(incl->refText.toUtf8(), "nothere.dat");
    EXPECT_EQ(incl->grid.count[0], 2);
    // A repeated axis without a step gets one here too: 2 cells on X give 20, as for the cylinder.
    EXPECT_EQ(incl->grid.step[0], 20);
}

// Numbers show with the user's decimal mark and read back with it.
TEST(SnapPropsDlg, NumbersFollowTheDecimalMark) {
    ZARVO_NEED_DISPLAY();
    SnapDialogs f;
    // Set before the runner builds the dialog, so the fields are filled with this mark. It does
    // not belong to the fixture and outlives it, so the call with 0 below is needed, or later
    // tests would also run with a comma.
    setUserDecimalMarkForTesting(u',');
    TSnapMetaLineCore* m = f.meta(0);
    dialogtest::whenModal([](wxDialog* d) {
        auto* radius = byTip<wxTextCtrl>(d, "Clip inner radius.");
        // The model's radius is 4.5. The check asks for the mark alone and leaves the number of
        // digits open.
        EXPECT_NE(textOf(radius).find(','), std::string::npos);
        dialogtest::expectNothingCut(d);
        setText(radius, "2,5");
        accept(d);
    });
    EXPECT_TRUE(runClipSnapPropsDlg(nullptr, m, f.session));
    setUserDecimalMarkForTesting(0);
    // Compared as a number after the mark has been reset, so "2,5" must have been turned into 2.5
    // when the dialog was accepted.
    EXPECT_EQ(f.values<TSnapClipProps>(m)->radius, 2.5);
}

}  // namespace
