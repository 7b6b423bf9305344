// The geometry line, hints, mirror info and marker dialogs on a display.
#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/radiobut.h>

#include <string>
#include <vector>

#include "dialogs/meta/TGeomLinePropsDlg.h"
#include "dialogs/meta/THintsMetaDlg.h"
#include "dialogs/meta/TMarkerPropsDlg.h"
#include "edit/TEditManager.h"
#include "edit/TEditSelection.h"
#include "ldraw/meta/TMarkerMetaLine.h"
#include "ldraw/meta/TMirrorInfoMetaLine.h"
#include "ldraw/model/TLDGeometryLines.h"
#include "MetaDlgHelpers.h"

namespace {

using namespace metadlgtest;

// Checks what Accept writes, what Discard leaves alone and how far undo goes back, for dialogs
// that edit geometry and placements as well as plain values. OtherDialogs opens one model with a
// line for each dialog and registers an edit manager; a test then queues its callback with
// whenModal and calls the runner, which returns true after Accept and false after Discard or
// Cancel. Point order is read back through the dialog's X fields. The marker test also loads a
// second document that references the first, to get a nested placement.
const char* const kOtherMetaDlgsModel =
    "0 Shapes\n"
    "2 24 0.1234567 0 0 1 1 1\n"
    "3 4 1 0 0 2 0 2 3 0 0\n"
    "4 16 1 0 0 2 0 2 3 0 2 4 0 0\n"
    "5 24 1 0 0 2 0 0 3 0 0 4 0 0\n"
    "0 !ZARVO HINTS [fakeSeam=yes] [binOri=0 0 -1 0 1 0 1 0 0]\n"
    "0 !ZARVO MIRROR_INFO [baseFlip=Y] [counterPart=auto]\n"
    "0 !ZARVO MARKER [posOri=10 0 0 1 0 0 0 1 0 0 0 1] [isTemp=true] [name=Mark]\n";

enum { lnLine = 1, lnTriangle, lnQuad, lnCondLine, lnHints, lnMirror, lnMarker };

// The edit manager is registered before the model is opened and withdrawn in the destructor body,
// while the member still exists.
struct OtherDialogs : MetaDialogFixture {
    OtherDialogs() {
        setEditManager(&manager);
        session = open("\\m\\shapes.ldr", kOtherMetaDlgsModel);
        before = text();
    }
    ~OtherDialogs() { setEditManager(nullptr); }
    TLDLineBase* line(int index) { return session->subFile()->lineAt(index); }
    // Asks the line for its file text at the time of the call, so it shows the state after the
    // latest commit or undo.
    std::string lineText(int index) {
        TString t;
        line(index)->getFileText(t);
        return t.toUtf8();
    }
    TEditManager manager;
};

// Compares whole labels among the direct children and returns the first match; a miss marks the
// test as failed and returns null.
wxButton* otherMetaDlgsButton(wxDialog* d, const char* caption) {
    for (wxWindow* child : d->GetChildren())
        if (auto* b = dynamic_cast<wxButton*>(child); b && b->GetLabel() == wxString::FromUTF8(caption))
            return b;
    ADD_FAILURE() << "no button " << caption;
    return nullptr;
}

// The X fields of the point rows, top to bottom.
std::vector<double> xs(wxDialog* d) {
    std::vector<double> out;
    // The tests compare the result position by position, so they rely on byTips giving the fields
    // in point order.
    for (wxTextCtrl* x : byTips<wxTextCtrl>(d, "X value"))
        out.push_back(numberOf(x));
    return out;
}

// Needs a dialog built on TPropDlgBuilder, which is where the discard button comes from.
void otherMetaDlgsDiscard(wxDialog* d) { dialogtest::press(dynamic_cast<TPropDlgBuilder*>(d)->discardButton()); }

// "Flip winding" reverses the points that take part in the winding, twice restores them;
// Discard leaves the line alone.
TEST(OtherMetaDlgs, GeometryFlipWinding) {
    ZARVO_NEED_DISPLAY();
    OtherDialogs f;
    struct Case {
        int line;
        const char* title;
        std::vector<double> flipped;
    };
    // In the model the X of each of these points equals its number, so the rows read as point
    // orders. A quad 1 2 3 4 becomes 4 3 2 1, while the conditional line swaps its two end points
    // and keeps the control points 3 and 4 in place.
    const Case cases[] = {
        {lnTriangle, "Triangle properties", {3, 2, 1}},
        {lnQuad, "Quad properties", {4, 3, 2, 1}},
        {lnCondLine, "Conditional line properties", {2, 1, 3, 4}},
    };
    for (const Case& c : cases) {
        dialogtest::whenModal([&c](wxDialog* d) {
            EXPECT_EQ(fromWxString(d->GetTitle()).toUtf8(), c.title);
            dialogtest::expectNothingCut(d);
            dialogtest::screenshot(d, std::string("meta_geom_") + std::to_string(c.line) + ".png");
            // Kept from the fields themselves, so the check after the second press compares with
            // what the dialog showed at first.
            const std::vector<double> start = xs(d);
            dialogtest::press(otherMetaDlgsButton(d, "Flip winding"));
            EXPECT_EQ(xs(d), c.flipped) << c.title;
            dialogtest::press(otherMetaDlgsButton(d, "Flip winding"));
            EXPECT_EQ(xs(d), start) << c.title;
            // The third press leaves the points reversed when Discard comes. Without it the dialog
            // would hold the original order again, and an unchanged line would prove nothing.
            dialogtest::press(otherMetaDlgsButton(d, "Flip winding"));
            otherMetaDlgsDiscard(d);
        });
        EXPECT_FALSE(runGeomLinePropsDlg(nullptr, f.line(c.line), f.session));
    }
    EXPECT_EQ(f.text(), f.before);
    EXPECT_EQ(f.session->historyCount(), 0);
}

// Accept commits kind 106; fields left alone keep the exact values, also after a flip; the
// colour 16 stays 16.
TEST(OtherMetaDlgs, GeometryAcceptKeepsExactValues) {
    ZARVO_NEED_DISPLAY();
    OtherDialogs f;
    dialogtest::whenModal([](wxDialog* d) {
        EXPECT_EQ(textOf(byTip<wxTextCtrl>(d, "LDraw color code for this line")), "24");
        setText(byTip<wxTextCtrl>(d, "LDraw color code for this line"), "4");
        dialogtest::press(otherMetaDlgsButton(d, "Flip winding"));
        accept(d);
    });
    EXPECT_TRUE(runGeomLinePropsDlg(nullptr, f.line(lnLine), f.session));
    auto* line = dynamic_cast<TLDPointLine*>(f.line(lnLine));
    EXPECT_EQ(line->colourCode(), 4u);
    // The flip moved the first point to index 1. The exact comparison with the float literal shows
    // that no digit was lost on the way through the dialog.
    EXPECT_EQ(line->point(1).x, 0.1234567f);
    EXPECT_EQ(line->point(0).x, 1.0f);
    EXPECT_EQ(f.changes(), (std::vector<int>{106}));

    dialogtest::whenModal([](wxDialog* d) {
        EXPECT_EQ(textOf(byTip<wxTextCtrl>(d, "LDraw color code for this line")), "16");
        accept(d);
    });
    EXPECT_TRUE(runGeomLinePropsDlg(nullptr, f.line(lnQuad), f.session));
    EXPECT_EQ(f.lineText(lnQuad), "4 16 1 0 0 2 0 2 3 0 2 4 0 0");
    // The quad was accepted without an edit and keeps its text, yet it adds an entry: one for the
    // line, one for the quad.
    EXPECT_EQ(f.session->historyCount(), 2);
    while (f.session->undo()) {
    }
    EXPECT_EQ(f.text(), f.before);
}

// "Reset ori" puts the identity in, written without decimals; Discard after it changes nothing.
TEST(OtherMetaDlgs, HintsResetOrientation) {
    ZARVO_NEED_DISPLAY();
    OtherDialogs f;
    const char* tip = "Part bin thumbnail orientation correction (3x3 LDraw matrix).";
    dialogtest::whenModal([tip](wxDialog* d) {
        EXPECT_EQ(textOf(byTip<wxTextCtrl>(d, tip)), "0 0 -1 0 1 0 1 0 0");
        dialogtest::press(otherMetaDlgsButton(d, "Reset ori"));
        // Discarded with the identity still in the field, so the unchanged text shows that "Reset
        // ori" writes to the dialog and not to the line.
        otherMetaDlgsDiscard(d);
    });
    EXPECT_FALSE(runHintsMetaDlg(nullptr, f.line(lnHints), f.session));
    EXPECT_EQ(f.text(), f.before);
    dialogtest::whenModal([tip](wxDialog* d) {
        dialogtest::expectNothingCut(d);
        dialogtest::screenshot(d, "meta_hints.png");
        dialogtest::press(otherMetaDlgsButton(d, "Reset ori"));
        EXPECT_EQ(textOf(byTip<wxTextCtrl>(d, tip)), "1 0 0 0 1 0 0 0 1");
        // Entry 2 is the one that ends up as fakeSeam=no in the text checked below.
        byTip<wxChoice>(d, "Override fake seam handling in exports for this part.")->SetSelection(2);
        accept(d);
    });
    EXPECT_TRUE(runHintsMetaDlg(nullptr, f.line(lnHints), f.session));
    // The binOri property is gone altogether: an identity orientation is not written out.
    EXPECT_EQ(f.lineText(lnHints), "0 !ZARVO HINTS [fakeSeam=no]");
    ASSERT_TRUE(f.session->undo());
    EXPECT_EQ(f.text(), f.before);
}

// The counterpart kind follows the name.
TEST(OtherMetaDlgs, MirrorInfoKindFollowsName) {
    ZARVO_NEED_DISPLAY();
    OtherDialogs f;
    // Kept through all four passes and read after each, so the commits are expected to change this
    // same object.
    auto* meta = dynamic_cast<TMirrorInfoMetaLine*>(f.line(lnMirror));
    // kind is the entry chosen in the dialog, name the counterpart typed in, and want the kind
    // stored after Accept.
    struct Case {
        int kind;
        const char* name;
        int want;
    };
    // A name forces kind 2, so 1 with other.dat is stored as 2. Kind 2 without a name falls back
    // to 0, while 1 and 0 without a name stay as chosen.
    const Case cases[] = {{1, "other.dat", 2}, {2, "", 0}, {1, "", 1}, {0, "", 0}};
    for (const Case& c : cases) {
        dialogtest::whenModal([&c](wxDialog* d) {
            dialogtest::expectNothingCut(d);
            dialogtest::screenshot(d, "meta_mirror.png");
            byTip<wxChoice>(d, "Determns how the counter part is assigned/looked for.")->SetSelection(c.kind);
            setText(byTip<wxTextCtrl>(d, "Reference name of LDraw part to use when kind is set to \"static\"."),
                    c.name);
            dialogtest::tick(byTip<wxCheckBox>(d, "Controls if direct descendends can inherit this meta if they have "
                                                  "none of their own.."), true);
            accept(d);
        });
        EXPECT_TRUE(runMirrorInfoMetaDlg(nullptr, meta, f.session));
        EXPECT_EQ(meta->mirrorInfo.counterPartKind, c.want) << c.kind << " " << c.name;
        // The callback does not touch the flip, so this 2 is the model's baseFlip=Y coming through
        // each commit.
        EXPECT_EQ(meta->mirrorInfo.baseFlip, 2);
        EXPECT_TRUE(meta->mirrorInfo.inheritable);
    }
    while (f.session->undo()) {
    }
    EXPECT_EQ(f.text(), f.before);
}

// The marker shows its absolute placement through the referencing parents; an unchanged Accept
// commits only the placement, a case-only rename the marker change too; Discard nothing.
TEST(OtherMetaDlgs, MarkerPlacementAndName) {
    ZARVO_NEED_DISPLAY();
    OtherDialogs f;
    auto* marker = dynamic_cast<TMarkerMetaLine*>(f.line(lnMarker));
    ASSERT_NE(marker, nullptr);
    TLDFile* parent = f.docs.load("\\m\\top.ldr", "1 16 100 0 0 1 0 0 0 1 0 0 0 1 shapes.ldr\n");
    // The path from the outside in: the reference line in top.ldr first, the marker last. The
    // order matters, as the absolute placement is worked out along it.
    TSelItem nested;
    nested.add(parent->mainSubFile()->lineAt(0));
    nested.add(marker);
    dialogtest::whenModal([](wxDialog* d) {
        auto* dlg = dynamic_cast<TMarkerPropsDlg*>(d);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(d->GetTitle(), wxS("Marker/ selection properties"));
        EXPECT_EQ(textOf(dlg->nameField()), "Mark");
        EXPECT_TRUE(dlg->temporaryButton()->GetValue());
        EXPECT_FALSE(dlg->staticButton()->GetValue());
        // The reference in top.ldr moves shapes.ldr by 100 on X and the marker stands at 10 inside
        // it, which gives 110.
        EXPECT_EQ(dlg->panel()->matrix().pos().x, 110);
        dialogtest::expectNothingCut(d);
        dialogtest::screenshot(d, "meta_marker.png");
        dialogtest::press(d->FindWindow(wxID_CANCEL));
    });
    EXPECT_FALSE(runMarkerPropsDlg(nullptr, nested, f.session));
    EXPECT_EQ(f.text(), f.before);

    // The marker must be the selection's main item from here on, because acceptWith takes the item
    // to edit from the session's selection.
    f.select(marker);
    // Runs the dialog once and presses Accept. A null name leaves the field untouched, which is
    // how the run without edits is made.
    auto acceptWith = [&f](const char* name) {
        dialogtest::whenModal([name](wxDialog* d) {
            auto* dlg = dynamic_cast<TMarkerPropsDlg*>(d);
            if (name)
                setText(dlg->nameField(), name);
            for (wxWindow* child : d->GetChildren())
                if (auto* b = dynamic_cast<wxButton*>(child); b && b->GetLabel() == wxS("Accept"))
                    dialogtest::press(b);
        });
        return runMarkerPropsDlg(nullptr, *f.session->selection()->mainItem(), f.session);
    };
    EXPECT_TRUE(acceptWith(nullptr));
    EXPECT_EQ(f.changes(), (std::vector<int>{89}));
    EXPECT_EQ(marker->name.toUtf8(), "Mark");
    f.clearChanges();
    // The names differ in case alone, so the comparison that detects a rename has to be case
    // sensitive.
    EXPECT_TRUE(acceptWith("MARK"));
    EXPECT_EQ(marker->name.toUtf8(), "MARK");
    // The placement and the rename of the second run share one entry, so a single undo brings
    // "Mark" back.
    EXPECT_EQ(f.session->historyCount(), 2);
    ASSERT_TRUE(f.session->undo());
    EXPECT_EQ(marker->name.toUtf8(), "Mark");
    ASSERT_TRUE(f.session->undo());
    EXPECT_EQ(f.text(), f.before);
}

}  // namespace
