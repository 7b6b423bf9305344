// The step dialog on a display, with a stand-in for the last used editing view: sampling and
// applying the view's orientation, the clipboard commands and Accept.
#include <gtest/gtest.h>

#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/menu.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/TEnvDialogLinks.h"
#include "app/shell/TSystemClipboard.h"
#include "dialogs/meta/TStepMetaDlg.h"
#include "edit/TEditManager.h"
#include "ldraw/meta/TLDStepMetaLine.h"
#include "MetaDlgHelpers.h"
#include "support/TestSupport.h"

namespace {

using namespace metadlgtest;

const char* const kStepMetaDlgModel =
    "0 Steps\n"
    "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n"
    "0 ROTSTEP 0 45 0 ABS\n"
    "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n"
    "0 STEP\n"
    "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n";

// Works as a view that remembers one matrix. The counters tell a call that was made from one that
// was skipped, which the matrix alone can't show.
struct FakeView : TStepViewLink {
    bool is2D() const override { return twoD; }
    TMatrix orientation() override {
        ++reads;
        return current;
    }
    void applyOrientation(const TMatrix& m) override {
        // Applying an orientation ends 2D mode, which is how the END test sees the view switch to
        // 3D.
        twoD = false;
        current = m;
        ++applied;
    }
    bool twoD = false;
    TMatrix current;
    int reads = 0, applied = 0;
};

// Answers at once in place of real boxes, which would block the run: questions get No, and file,
// folder and text prompts count as cancelled. Message texts are kept in order for comparison.
struct Messages : TStdDialogs {
    TQuestionAnswer runQuestionBox(const TString&, const TString&, int) override { return qaNo; }
    void runMessageBox(const TString& message, const TString&) override { shown.push_back(message.toUtf8()); }
    bool runOpenFileDlg(const TString&, const TString&, const TString&, TString&) override { return false; }
    bool runSaveFileDlg(const TString&, const TString&, TString&, TFileNameCheck&) override { return false; }
    bool runTextInputDlg(const TString&, const TString&, TString&) override { return false; }
    bool runFolderDlg(const TString&, const TString&, TString&) override { return false; }
    std::vector<std::string> shown;
};

struct StepDialogs : MetaDialogFixture {
    // The snapshot in before is taken straight after opening, so a later comparison with text()
    // shows any change to the model.
    StepDialogs() {
        setEditManager(&manager);
        session = open("\\m\\steps.ldr", kStepMetaDlgModel);
        before = text();
        TEnvDialogLinks links;
        links.clipboard = &clipboard;
        links.standard = &messages;
        env.setDialogLinks(links);
        // hasView is read at each call, not at registration, so a test can take the view away
        // while the dialog is open.
        setStepViewSource([this]() -> TStepViewLink* { return hasView ? &view : nullptr; });
    }
    // The source lambda captures this and the edit manager is a member, so both global hooks must
    // be cleared before the members are destroyed.
    ~StepDialogs() {
        setStepViewSource(nullptr);
        setEditManager(nullptr);
    }
    TLDLineBase* step() { return session->subFile()->lineAt(4); }
    std::string stepText() {
        TString t;
        step()->getFileText(t);
        return t.toUtf8();
    }

    TEditManager manager;
    // Declared before the clipboard, so the lock is taken first and released last.
    zarvo_test::ClipboardLock clipboardLock;
    TWxClipboard clipboard;
    Messages messages;
    FakeView view;
    bool hasView = true;
};

// Searches direct children only and returns the first button whose label matches exactly. A miss
// is recorded as a failure and gives null.
wxButton* stepMetaDlgButton(wxDialog* d, const char* caption) {
    for (wxWindow* child : d->GetChildren())
        if (auto* b = dynamic_cast<wxButton*>(child); b && b->GetLabel() == wxString::FromUTF8(caption))
            return b;
    ADD_FAILURE() << "no button " << caption;
    return nullptr;
}

// The fields are found by their tooltips, so rewording a tooltip in the dialog breaks these
// lookups.
std::vector<double> angles(wxDialog* d) {
    return {numberOf(byTip<wxTextCtrl>(d, "X rotation angle in degrees.")),
            numberOf(byTip<wxTextCtrl>(d, "Y rotation angle in degrees.")),
            numberOf(byTip<wxTextCtrl>(d, "Z rotation angle in degrees."))};
}

wxChoice* kindOf(wxDialog* d) { return byTip<wxChoice>(d, "Normal STEP or ROTSTEP meta."); }

// Compares only the 3 by 3 rotation part; other matrix entries are not checked.
void expectNear(const TMatrix& a, const TMatrix& b, const char* what, double tolerance = 1e-9) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(a.m[r][c], b.m[r][c], tolerance) << what << " " << r << c;
}

// Sample then apply gives the view back (to whole degrees) for the three rotation kinds; a
// normal step samples as an absolute one.
TEST(StepMetaDlg, SampleThenApplyIsARoundTrip) {
    ZARVO_NEED_DISPLAY();
    StepDialogs f;
    TRotStepInfo seen{rotStepAbs, 30, -40, 50};
    TMatrix view;
    seen.getMatrix(view);
    // Flips Y and Z to get from the step's matrix to the view's; the END test applies the same
    // scale to the default orientation.
    view.scale(1, -1, -1);
    for (int kind : {rotStepNone, rotStepAbs, rotStepRel, rotStepAdd}) {
        f.view.current = view;
        dialogtest::whenModal([&](wxDialog* d) {
            // The kind doubles as the index in the choice, so the enum order and the order of the
            // choice entries must agree.
            kindOf(d)->SetSelection(kind);
            dialogtest::press(stepMetaDlgButton(d, "Sample view"));
            EXPECT_EQ(kindOf(d)->GetSelection(), kind == rotStepNone ? int(rotStepAbs) : kind);
            for (double a : angles(d))
                EXPECT_EQ(a, std::round(a)) << kind;
            if (kind == rotStepAbs) {
                // Only the absolute kind must show the very angles the view was built from; the
                // relative and additive ones are measured from another frame.
                EXPECT_EQ(angles(d), (std::vector<double>{30, -40, 50}));
            }
            // Overwrites the sampled view, so the match after the run can only come from the
            // angles in the fields.
            f.view.current = TMatrix();
            dialogtest::press(stepMetaDlgButton(d, "Apply to view"));
            dialogtest::press(dynamic_cast<TPropDlgBuilder*>(d)->discardButton());
        });
        EXPECT_FALSE(runStepMetaDlg(nullptr, f.step(), f.session));
        // Relative and additive angles are taken to whole degrees of a frame that is not whole.
        expectNear(f.view.current, view, "round trip", kind <= rotStepAbs ? 1e-9 : 0.02);
    }
    EXPECT_EQ(f.text(), f.before);
    EXPECT_EQ(f.session->historyCount(), 0);
}

// A 2D view is not sampled; END applies the default orientation, switching the view to 3D;
// without a view both buttons do nothing.
TEST(StepMetaDlg, TwoDimensionalViewsEndAndNoView) {
    ZARVO_NEED_DISPLAY();
    StepDialogs f;
    f.view.twoD = true;
    dialogtest::whenModal([&](wxDialog* d) {
        dialogtest::press(stepMetaDlgButton(d, "Sample view"));
        EXPECT_EQ(f.view.reads, 0);
        // The refused sample leaves the kind on the normal step.
        EXPECT_EQ(kindOf(d)->GetSelection(), 0);
        kindOf(d)->SetSelection(rotStepEnd);
        dialogtest::press(stepMetaDlgButton(d, "Apply to view"));
        f.hasView = false;
        dialogtest::press(stepMetaDlgButton(d, "Sample view"));
        dialogtest::press(stepMetaDlgButton(d, "Apply to view"));
        dialogtest::press(dynamic_cast<TPropDlgBuilder*>(d)->discardButton());
    });
    EXPECT_FALSE(runStepMetaDlg(nullptr, f.step(), f.session));
    EXPECT_EQ(f.messages.shown, (std::vector<std::string>{"Can't sample a 2D view."}));
    EXPECT_FALSE(f.view.twoD);
    // The count stays at 1 because the second press of "Apply to view" came after hasView was
    // cleared.
    EXPECT_EQ(f.view.applied, 1);
    TMatrix want = f.manager.settings().defStepRotOri;
    want.scale(1, -1, -1);
    expectNear(f.view.current, want, "END");
}

// "Copy angles" writes three plain numbers; "Paste angles" fills missing ones with 0 and keeps
// the kind; Accept writes the line as one undoable entry.
TEST(StepMetaDlg, ClipboardAnglesAndAccept) {
    ZARVO_NEED_DISPLAY();
    StepDialogs f;
    dialogtest::whenModal([&](wxDialog* d) {
        auto* dlg = dynamic_cast<TStepMetaDlg*>(d);
        ASSERT_NE(dlg, nullptr);
        dialogtest::expectNothingCut(d);
        dialogtest::screenshot(d, "meta_step.png");
        kindOf(d)->SetSelection(rotStepRel);
        setText(byTip<wxTextCtrl>(d, "X rotation angle in degrees."), "10");
        setText(byTip<wxTextCtrl>(d, "Y rotation angle in degrees."), "20");
        setText(byTip<wxTextCtrl>(d, "Z rotation angle in degrees."), "30");
        wxMenu* menu = dlg->contextMenu();
        // The menu is never opened: the command id is looked up by caption and sent to the dialog
        // as a menu event.
        wxCommandEvent copy(wxEVT_MENU, menu->FindItem(wxS("Copy angles")));
        d->GetEventHandler()->ProcessEvent(copy);
        TString text;
        ASSERT_TRUE(f.env.getClipboardText(text));
        EXPECT_EQ(text.toUtf8(), "10 20 30");
        f.env.copyToClipboard(TString("5"));
        wxCommandEvent paste(wxEVT_MENU, menu->FindItem(wxS("Paste angles")));
        d->GetEventHandler()->ProcessEvent(paste);
        EXPECT_EQ(angles(d), (std::vector<double>{5, 0, 0}));
        EXPECT_EQ(kindOf(d)->GetSelection(), int(rotStepRel));
        // Text that is no number is written as 0 on Accept, while a typed fraction such as -12.5
        // is kept; only sampling rounds to whole degrees.
        setText(byTip<wxTextCtrl>(d, "Y rotation angle in degrees."), "abc");
        setText(byTip<wxTextCtrl>(d, "Z rotation angle in degrees."), "-12.5");
        accept(d);
    });
    EXPECT_TRUE(runStepMetaDlg(nullptr, f.step(), f.session));
    EXPECT_EQ(f.stepText(), "0 ROTSTEP 5 0 -12.5 REL");
    EXPECT_EQ(f.changes(), (std::vector<int>{105}));
    ASSERT_TRUE(f.session->undo());
    EXPECT_EQ(f.text(), f.before);
}

}  // namespace
