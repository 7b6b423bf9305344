// The property dialog builder on a real display: the frame with and without a placement area,
// the spans and fills of its rows, an orientation typed as nine numbers, a refusal that keeps
// the dialog open and says why, and the three ways out that apply nothing.
#include "dialogs/common/TPropDlgBuilder.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/gbsizer.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tooltip.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include <cstdint>
#include <memory>
#include <string>

#include "DialogDisplay.h"
#include "app/TEnvQuestionAdapters.h"
#include "dialogs/common/TBasicPlacementPanel.h"
#include "dialogs/common/TControlTransfer.h"
#include "dialogs/common/TListHelpers.h"
#include "foundation/wx/WxString.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDLineParser.h"

namespace {

using dialogtest::focusAfterEvents;
using dialogtest::press;
using dialogtest::whenModal;

// Copies the temporary UTF-8 buffer into a string, so a value can be compared with a plain literal
// and is printed readably on failure.
std::string propDlgBuilderUtf8(const wxString& s) { return std::string(s.utf8_str()); }

// Parsing takes two steps in this order: parseLDLine creates the line object and leaves the unread
// text in rest, then parseLine reads that text into the object.
std::unique_ptr<TLDLineBase> lineOf(const char* text) {
    TString rest;
    std::unique_ptr<TLDLineBase> line = parseLDLine(nullptr, nullptr, TString(text), rest);
    line->parseLine(rest, nullptr);
    return line;
}

// The index is the value stored as the kind: 1 is "Flexible", 2 is "Generated".
const char* const kKinds[] = {"Plain", "Flexible", "Generated"};

// What the sample dialog edits, standing in for a line's property record.
struct Props {
    TString name = TString("Axle holder");
    TMatrix turn;
    TPoint3 offset{1.5, 0, -2};
    int kind = 1;
    bool flag = true;
    TMatrix placed;
    std::optional<TPoint3> center;
    // Counts the runs of applyValues, so a test can tell a dialog that applied once from one that
    // applied twice or not at all.
    int applied = 0;
};

// The constructor only builds the rows; the values move in the overridden hooks. loadValues fills
// the controls, validateValues may refuse, and applyValues is the one place that writes to the
// record. The record is held by reference and has to outlive the dialog.
class SampleDlg : public TPropDlgBuilder {
public:
    SampleDlg(TLDLineBase* line, Props& props)
        : TPropDlgBuilder(nullptr, line, nullptr, TString("Sample properties")), props_(props) {
        // Positions are column, then row. The last argument counts the label too: 4 leaves three
        // columns for the text field.
        name_ = addLabelledText(0, 0, TString("Name"), TString("The name shown in lists"), 300, 4);
        addStaticText(0, 1, TString("Turn"));
        // A width of -2 makes the field fill its cells, here the three columns right of the label.
        turn_ = addTextCtrl(1, 1, TString("Nine numbers, a b c d e f g h i"), -2, 3);
        // Label, x, y and z take one column each, which makes four and lines up with the rows
        // above.
        addXYZRow(x_, y_, z_, 0, 2, TString("Offset"), 4);
        addStaticText(0, 3, TString("Kind"));
        kind_ = addTableChoice(kKinds, 3, 1, 3, TString("What kind of thing"), -2, 3);
        flag_ = addCheckBox(1, 4, TString("Show in the part list"), TString("Listed or not"), -1, 3);
        // The button is known by its returned id, which serves both the Bind below and a later
        // FindWindow. The handler changes a control and leaves the record alone, so Discard still
        // undoes it.
        defaultsId_ = addButton(TString("Defaults"), TString("Put the default values in"));
        Bind(
            wxEVT_BUTTON, [this](wxCommandEvent&) { name_->SetValue(wxS("Default")); }, defaultsId_);
    }

    wxTextCtrl* name_;
    wxTextCtrl* turn_;
    wxTextCtrl *x_, *y_, *z_;
    wxChoice* kind_;
    wxCheckBox* flag_;
    int defaultsId_;

protected:
    // The final false in each transfer call means from the record into the control; validateValues
    // and applyValues pass true to read the control back.
    void loadValues() override {
        transferText(name_, &props_.name, false);
        transferMatrix(turn_, &props_.turn, 3, false);
        transferDouble(x_, &props_.offset.x, 3, false);
        transferDouble(y_, &props_.offset.y, 3, false);
        transferDouble(z_, &props_.offset.z, 3, false);
        // The choice entries carry their kind as client data, a pointer. The cast goes through
        // intptr_t so that an int is widened to pointer size first; applyValues reverses it.
        selectChoiceByClientData(kind_, reinterpret_cast<void*>(static_cast<intptr_t>(props_.kind)));
        transferCheckBox(flag_, &props_.flag, false);
    }
    void setInitialFocus() override { name_->SetFocus(); }
    // Reads into locals and never into the record, so a refusal leaves the record as it was. The
    // checks run in order name, turn, offset, and the first one that fails is the one reported.
    bool validateValues() override {
        TString name;
        transferText(name_, &name, true);
        // Trimmed first, so a name of three spaces is refused like an empty one.
        if (name.trimmed().isEmpty())
            return refuse(name_, TString("A name is needed."));
        TMatrix m;
        if (!transferMatrix(turn_, &m, 3, true))
            return refuse(turn_, TString("The turn must be nine numbers."));
        double v = 0;
        // Only the success of each transfer matters, so one scratch value does for all three.
        // Looping over the fields lets refuse be given the very field that failed.
        for (wxTextCtrl* field : {x_, y_, z_})
            if (!transferDouble(field, &v, 3, true))
                return refuse(field, TString("The offset must be three numbers."));
        return true;
    }
    // Repeats the transfers of validateValues, this time into the record, and so relies on the
    // texts having passed there first. The placement and the centre come from the base class.
    void applyValues() override {
        transferText(name_, &props_.name, true);
        transferMatrix(turn_, &props_.turn, 3, true);
        transferDouble(x_, &props_.offset.x, 3, true);
        transferDouble(y_, &props_.offset.y, 3, true);
        transferDouble(z_, &props_.offset.z, 3, true);
        props_.kind = static_cast<int>(reinterpret_cast<intptr_t>(getChoiceClientData(kind_, nullptr)));
        transferCheckBox(flag_, &props_.flag, true);
        props_.placed = placedMatrix();
        props_.center = customCenter();
        ++props_.applied;
    }

private:
    Props& props_;
};

// In an LDraw type 1 line the colour comes first, here 4, then the position 10, -24, 30.5, then
// the nine numbers of the turn and the part's file name. This turn is a quarter turn about the y
// axis.
const char* const kPlacedLine = "1 4 10 -24 30.5 0 0 1 0 1 0 -1 0 0 3001.dat";

// FindItem returns null for a window that isn't in the sizer, so this may only be asked about a
// control that was really placed.
wxGBSpan spanOf(TPropDlgBuilder& d, wxWindow* w) { return d.rowSizer()->FindItem(w)->GetSpan(); }

TEST(PropDlgBuilder, RowsTakeTheirSpansAndFills) {
    ZARVO_NEED_DISPLAY();
    // A comment line has no matrix, so the builder makes no placement panel for it.
    auto line = lineOf("0 // a comment");
    TPropDlgBuilder d(nullptr, line.get(), nullptr, TString("Rows"));
    EXPECT_EQ(d.placementPanel(), nullptr);
    // Of the three columns the label takes one, which leaves a span of 2. In the next row 1 - 1
    // gives 0, which is raised to 1.
    wxTextCtrl* wide = d.addLabelledText(0, 0, TString("Three"), TString(), -1, 3);
    wxTextCtrl* narrow = d.addLabelledText(0, 1, TString("One"), TString(), -1, 1);
    wxTextCtrl *x, *y, *z;
    d.addXYZRow(x, y, z, 0, 2, TString("Four"), 4);
    wxTextCtrl *x6, *y6, *z6;
    // With six columns the label, x6 and y6 still take one each, and z6 gets the remaining 6 - 3 =
    // 3.
    d.addXYZRow(x6, y6, z6, 0, 3, TString("Six"), 6);
    // The width -2 fills and the row span -3 is raised to 1; the field below asks for a plain
    // width of 250 instead.
    wxTextCtrl* fill = d.addTextCtrl(1, 4, TString("fills"), -2, 3, -3);
    wxTextCtrl* fixed = d.addTextCtrl(1, 5, TString(), 250);
    EXPECT_EQ(spanOf(d, wide).GetColspan(), 2);
    EXPECT_EQ(spanOf(d, narrow).GetColspan(), 1);  // 0 or less counts as 1
    EXPECT_EQ(spanOf(d, x).GetColspan(), 1);
    EXPECT_EQ(spanOf(d, z).GetColspan(), 1);
    EXPECT_EQ(spanOf(d, z6).GetColspan(), 3);
    // wxGBPosition takes the row first, so column 2 in row 3 is written (3, 2).
    EXPECT_EQ(d.rowSizer()->GetItemPosition(y6), wxGBPosition(3, 2));  // positions are given column first
    EXPECT_EQ(spanOf(d, fill).GetRowspan(), 1);  // 0 or less counts as 1
    EXPECT_TRUE(d.rowSizer()->FindItem(fill)->GetFlag() & wxEXPAND);
    EXPECT_FALSE(d.rowSizer()->FindItem(narrow)->GetFlag() & wxEXPAND);
    EXPECT_EQ(fixed->GetMinSize().GetWidth(), 250);
    EXPECT_EQ(propDlgBuilderUtf8(x->GetToolTip()->GetTip()), "X value");
    EXPECT_EQ(fill->GetName(), wxS("text"));

    // A row put on an occupied cell is a fault of the dialog's code: hidden, not a crash.
    wxTextCtrl* clash = d.addTextCtrl(1, 0, TString("on top"));
    EXPECT_FALSE(clash->IsShown());
    // The control exists but never entered the sizer, so it takes no room in the grid.
    EXPECT_EQ(d.rowSizer()->FindItem(clash), nullptr);

    // Without a matrix the rows sit directly above the footer.
    whenModal([&](wxDialog*) {
        // GetItem is overloaded for a window, a sizer and an index. A bare 0 would also convert to
        // a null pointer and make the call ambiguous, hence size_t.
        EXPECT_EQ(d.GetSizer()->GetItem(size_t(0))->GetSizer(), d.rowSizer());
        EXPECT_EQ(d.GetSizer()->GetItem(size_t(2))->GetSizer(), d.footerSizer());
        EXPECT_GT(fill->GetSize().GetWidth(), fixed->GetSize().GetWidth());  // filled its three columns
        dialogtest::expectNothingCut(&d);
        EXPECT_TRUE(dialogtest::screenshot(&d, "property_dialog_plain.png"));
        dialogtest::escape(&d);
    });
    EXPECT_FALSE(d.runModal());
}

TEST(PropDlgBuilder, APlacedLineGetsMainAndPlacementBoxesAndSharedFooter) {
    ZARVO_NEED_DISPLAY();
    auto line = lineOf(kPlacedLine);
    Props props;
    SampleDlg d(line.get(), props);
    ASSERT_NE(d.placementPanel(), nullptr);
    whenModal([&](wxDialog*) {
        wxSizer* top = d.GetSizer();
        ASSERT_NE(top, nullptr);
        // dynamic_cast gives null for any other sizer, so the assertions below also prove that
        // both parts are boxes with a frame and title.
        auto* mainBox = dynamic_cast<wxStaticBoxSizer*>(top->GetItem(size_t(0))->GetSizer());
        auto* placeBox = dynamic_cast<wxStaticBoxSizer*>(top->GetItem(size_t(1))->GetSizer());
        ASSERT_NE(mainBox, nullptr);
        ASSERT_NE(placeBox, nullptr);
        EXPECT_EQ(propDlgBuilderUtf8(mainBox->GetStaticBox()->GetLabel()), "Main");
        EXPECT_EQ(propDlgBuilderUtf8(placeBox->GetStaticBox()->GetLabel()), "Position and orientation");
        EXPECT_EQ(mainBox->GetItem(size_t(0))->GetSizer(), d.rowSizer());
        EXPECT_EQ(placeBox->GetItem(size_t(0))->GetWindow(), d.placementPanel());
        EXPECT_LT(mainBox->GetStaticBox()->GetRect().GetBottom(), placeBox->GetStaticBox()->GetRect().GetTop());

        // Accept, Discard and the added button share the footer equally, in that order.
        wxWindow* defaults = d.FindWindow(d.defaultsId_);
        ASSERT_NE(defaults, nullptr);
        EXPECT_EQ(d.footerSizer()->GetItem(size_t(2))->GetWindow(), defaults);
        // Compared within one pixel, since a width shared by three buttons needn't divide evenly.
        EXPECT_NEAR(d.acceptButton()->GetSize().GetWidth(), d.discardButton()->GetSize().GetWidth(), 1);
        EXPECT_NEAR(defaults->GetSize().GetWidth(), d.discardButton()->GetSize().GetWidth(), 1);
        EXPECT_LT(d.discardButton()->GetPosition().x, defaults->GetPosition().x);
        EXPECT_EQ(d.GetDefaultItem(), d.acceptButton());
        EXPECT_EQ(d.discardButton()->GetId(), wxID_CANCEL);
        EXPECT_EQ(propDlgBuilderUtf8(d.acceptButton()->GetToolTip()->GetTip()), "Apply and close");

        // The panel shows the line's placement with the line's decimals, the turn as nine numbers.
        auto* panel = dynamic_cast<TBasicPlacementPanel*>(d.placementPanel());
        ASSERT_NE(panel, nullptr);
        // Field 2 is z, the third position number of the line; its single decimal is kept and not
        // padded.
        EXPECT_EQ(propDlgBuilderUtf8(panel->positionField(2)->GetValue()), "30.5");
        EXPECT_EQ(propDlgBuilderUtf8(panel->orientationField()->GetValue()), "0 0 1 0 1 0 -1 0 0");
        // The sample's own turn starts as a default matrix, which shows as the identity; it is
        // separate from the line's turn in the panel.
        EXPECT_EQ(propDlgBuilderUtf8(d.turn_->GetValue()), "1 0 0 0 1 0 0 0 1");
        EXPECT_FALSE(d.problemText()->IsShown());
        EXPECT_EQ(focusAfterEvents(d.name_), d.name_);
        dialogtest::expectNothingCut(&d);
        EXPECT_TRUE(dialogtest::screenshot(&d, "property_dialog.png"));
        press(defaults);
        EXPECT_EQ(propDlgBuilderUtf8(d.name_->GetValue()), "Default");
        // Typed in the order a to i, this sets b to -1 and d to 1, a quarter turn about z.
        d.turn_->SetValue(wxS("0 -1 0 1 0 0 0 0 1"));
        // The decimal comma is accepted: "-8,25" comes back as -8.25 below.
        panel->positionField(0)->SetValue(wxS("-8,25"));
        d.flag_->SetValue(false);
        d.kind_->SetSelection(2);
        press(d.acceptButton());
    });
    EXPECT_TRUE(d.runModal());
    EXPECT_EQ(props.applied, 1);
    EXPECT_EQ(props.name.toUtf8(), "Default");
    EXPECT_DOUBLE_EQ(props.turn.m[1][0], -1.0);  // b, the first column's second number
    // The first index of m is the column and the second the row: d, the fourth number typed, opens
    // the second row and so is m[0][1].
    EXPECT_DOUBLE_EQ(props.turn.m[0][1], 1.0);
    EXPECT_EQ(props.kind, 2);
    EXPECT_FALSE(props.flag);
    EXPECT_DOUBLE_EQ(props.placed.pos().x, -8.25);
    EXPECT_DOUBLE_EQ(props.placed.pos().y, -24.0);
    // This is g, the seventh number of the turn, -1 in the line; only x of the position was
    // edited.
    EXPECT_DOUBLE_EQ(props.placed.m[0][2], -1.0);  // the line's own turn came back unchanged
    // The box for a custom centre was never ticked, so none is handed on.
    EXPECT_FALSE(props.center.has_value());
    // Still 10 although the placed matrix has -8.25: the result goes to the record, and the caller
    // has to carry it over to the line.
    EXPECT_DOUBLE_EQ(line->getMatrix()->pos().x, 10.0);  // the dialog never touches the line
}

TEST(PropDlgBuilder, RefusedValuesKeepTheDialogOpenAndSayWhy) {
    ZARVO_NEED_DISPLAY();
    auto line = lineOf(kPlacedLine);
    Props props;
    SampleDlg d(line.get(), props);
    auto* panel = dynamic_cast<TBasicPlacementPanel*>(d.placementPanel());
    ASSERT_NE(panel, nullptr);
    struct Refusal {
        wxTextCtrl* field;
        const char* typed;
        const char* reason;
    };
    // The first three are refused by the sample's validateValues, the last two by the placement
    // panel. "1e3" shows that exponents aren't taken as numbers. In the flat orientation the
    // second row is twice the first, so the determinant is 1 * (0 * 1 - 0 * 0) = 0.
    const Refusal refusals[] = {
        {d.turn_, "1 0 0 0 1 0 0 0 x", "The turn must be nine numbers."},
        {d.name_, "   ", "A name is needed."},
        {d.z_, "1e3", "The offset must be three numbers."},
        {panel->positionField(1), "12 mm", "The Y position \"12 mm\" is not a number."},
        {panel->orientationField(), "1 0 0 2 0 0 0 0 1",
         "The orientation is flat (its determinant is 0): its three axes must not lie in one plane."},
    };
    whenModal([&](wxDialog*) {
        for (const Refusal& r : refusals) {
            SCOPED_TRACE(r.typed);
            // The good text is put back at the end of each round, so each press meets exactly one
            // bad value; otherwise an earlier fault could be reported in place of the one tested.
            const wxString before = r.field->GetValue();
            r.field->SetValue(wxString::FromUTF8(r.typed));
            press(d.acceptButton());
            EXPECT_TRUE(d.IsModal());
            EXPECT_TRUE(d.problemText()->IsShown());
            wxString shown = d.problemText()->GetLabel();
            shown.Replace(wxS("\n"), wxS(" "));  // wrapped to the dialog's width
            EXPECT_EQ(propDlgBuilderUtf8(shown), r.reason);
            EXPECT_EQ(focusAfterEvents(r.field), r.field);
            // One picture is enough, taken in the first round.
            if (r.field == refusals[0].field) {
                dialogtest::expectNothingCut(&d);
                EXPECT_TRUE(dialogtest::screenshot(&d, "property_dialog_refused.png"));
            }
            r.field->SetValue(before);
        }
        // With every field restored the same dialog accepts, so the refusals left nothing behind
        // that blocks it. Of six presses only this one applies.
        press(d.acceptButton());
    });
    EXPECT_TRUE(d.runModal());
    EXPECT_EQ(props.applied, 1);
}

TEST(PropDlgBuilder, EscapeCloseBoxAndDiscardApplyNothing) {
    ZARVO_NEED_DISPLAY();
    auto line = lineOf(kPlacedLine);
    for (const char* way : {"escape", "close box", "discard"}) {
        SCOPED_TRACE(way);
        // A fresh record and dialog for each way out, so one round can't hide a change made by
        // another.
        Props props;
        SampleDlg d(line.get(), props);
        whenModal([&](wxDialog*) {
            // Both edits are valid and would be accepted, so an unchanged record below is due to
            // the way out and not to a refusal.
            d.name_->SetValue(wxS("Changed"));
            d.turn_->SetValue(wxS("0 0 1 0 1 0 -1 0 0"));
            if (std::string(way) == "escape")
                dialogtest::escape(&d);
            else if (std::string(way) == "close box")
                d.Close();
            else
                press(d.discardButton());
        });
        EXPECT_FALSE(d.runModal());
        EXPECT_EQ(props.applied, 0);
        EXPECT_EQ(props.name.toUtf8(), "Axle holder");
        EXPECT_TRUE(props.turn.isIdentity(true));
    }
}

TEST(PropDlgBuilder, CustomCentreCountsOnlyWhenTickedAndNotZero) {
    ZARVO_NEED_DISPLAY();
    auto line = lineOf(kPlacedLine);
    // The host is never shown; it is there to own the panels. Child windows are destroyed with
    // their parent, which is why the panels are made with new and never deleted here.
    wxDialog host(nullptr, wxID_ANY, wxS("host"));
    auto& panel = *new TBasicPlacementPanel(&host, wxID_ANY);
    // The last argument allows a custom centre. With true the tick box is enabled but its fields
    // stay disabled until it is ticked; with false, as in the second panel below, the box itself
    // is disabled.
    panel.init(nullptr, *line->getMatrix(), 2, true);
    EXPECT_TRUE(panel.centerCheck()->IsEnabled());
    EXPECT_FALSE(panel.centerField(0)->IsEnabled());
    ASSERT_TRUE(panel.applyValues());
    EXPECT_FALSE(panel.getCustomCenter().has_value());
    dialogtest::tick(panel.centerCheck(), true);
    EXPECT_TRUE(panel.centerField(0)->IsEnabled());
    // The box is now ticked, but 0.00001 lies below the 0.0001 limit and the whole centre still
    // counts as zero.
    panel.centerField(0)->SetValue(wxS("0.00001"));
    ASSERT_TRUE(panel.applyValues());
    EXPECT_FALSE(panel.getCustomCenter().has_value());  // zero within 0.0001
    // One coordinate beyond the limit is enough: y is 4 while x still holds 0.00001.
    panel.centerField(1)->SetValue(wxS("4"));
    ASSERT_TRUE(panel.applyValues());
    ASSERT_TRUE(panel.getCustomCenter().has_value());
    EXPECT_DOUBLE_EQ(panel.getCustomCenter()->y, 4.0);
    panel.centerField(2)->SetValue(wxS("four"));
    EXPECT_FALSE(panel.applyValues());  // refused as a whole: the earlier centre stays
    EXPECT_DOUBLE_EQ(panel.getCustomCenter()->y, 4.0);

    auto& fixedCentre = *new TBasicPlacementPanel(&host, wxID_ANY);
    fixedCentre.init(nullptr, TMatrix(), 3, false);
    EXPECT_FALSE(fixedCentre.centerCheck()->IsEnabled());
    EXPECT_FALSE(fixedCentre.getCustomCenter().has_value());
}

TEST(PropDlgBuilder, ALineOpensItsDialogThroughTheDocumentUiInsideTheBracket) {
    ZARVO_NEED_DISPLAY();
    // Overrides nothing, so it runs on the base class's hooks, which let Accept through at once.
    struct NoteDlg : TPropDlgBuilder {
        using TPropDlgBuilder::TPropDlgBuilder;
    };
    TEnvironmentManager manager;
    TEnvDocUi ui(manager);
    // The dialog is registered under a name, and runLineDialog below has to ask for the same one.
    // The function receives the line, session and caption and passes the dialog's answer back.
    ui.setLineDialog("runNoteDlg", [](TLDLineBase* line, TEditManagerSession* session, const TString& caption) {
        return runPropDialog<NoteDlg>(nullptr, line, session, caption);
    });
    auto line = lineOf("0 // a note");
    whenModal([&](wxDialog* d) {
        EXPECT_EQ(propDlgBuilderUtf8(d->GetTitle()), "Comment properties");
        // The count is 1 while the dialog is up and 0 again after the call returns, so the bracket
        // is closed as well as opened.
        EXPECT_EQ(manager.modalCount(), 1);
        press(dynamic_cast<TPropDlgBuilder*>(d)->acceptButton());
    });
    EXPECT_TRUE(ui.runLineDialog("runNoteDlg", line.get(), nullptr, TString("Comment properties")));
    EXPECT_EQ(manager.modalCount(), 0);
}

}  // namespace
