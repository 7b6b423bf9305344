/*
 * Edits a path cap or a spring cap in one dialog and tells the two apart by casting the line.
 * Loading copies the line into a TCapDlgProps and from there into the controls; Accept reads the
 * controls into a fresh TCapDlgProps and passes it, with the placement, to the session call for
 * that kind of cap. The colour text can only be read with hexShown_, the base it was last written
 * in, so each write of the field has to go through transferColor.
 */
#include "dialogs/generated/TPathCapPropsDlg.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/gbsizer.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <optional>

#include "dialogs/common/TDialogLayout.h"
#include "dialogs/common/TListHelpers.h"
#include "dialogs/generated/TGenDialogLogic.h"
#include "dialogs/generated/TGenDlgParts.h"
#include "dialogs/placement/TPlacementFields.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditSelection.h"
#include "foundation/wx/WxString.h"
#include "ldraw/meta/TSpringMetas.h"

namespace {

// Path and spring caps alike.
const char* const kPathCapGroups[] = {"Start", "End"};

TString pathCapTitle(const TLDLineBase* line) {
    if (dynamic_cast<const TPathCapMetaLine*>(line))
        return gendlg::trText("Path cap / selection properties");
    if (dynamic_cast<const TSpringCapMetaLine*>(line))
        return gendlg::trText("Spring cap / selection properties");
    // runPathCapPropsDlg turns such lines away before the dialog is built.
    return TString("??");
}

}  // namespace

// The item is kept by address and read again in loadValues, so it has to outlive the dialog.
TPathCapPropsDlg::TPathCapPropsDlg(wxWindow* parent, const TSelItem& item, TEditManagerSession* session)
    : TPropDlgBuilder(parent, item.last(), session, pathCapTitle(item.last()),
                      TPropDlgFrame::of(TPropDlgFrame::placementAlways).fixedTips()),
      item_(&item) {
    reference_ = addLabelledText(0, 0, gendlg::trText("Reference"),
                                 gendlg::trText("Name of part to be placed at given location"), -2);
    reference_->SetMinSize(wxSize(220, -1));

    // The colour field and its hexadecimal switch share one cell.
    addStaticText(0, 1, gendlg::trText("Color number"));
    addCustom(placementui::newColorRow(this, "Color code of color to use", wxEXPAND | wxRIGHT, color_, hex_), 1, 1);

    group_ = addLabelledChoice(0, 2, gendlg::trText("Group"), gendlg::trText("Cap group this part belongs to"), -2);

    // Only a path cap has an extra length; for a spring cap the field stays hidden, out of the grid.
    const TString extraTip = gendlg::trText("Extra length to include for the part length calculations (mm is allowed)");
    // The next free grid row: the extra length moves "Inline" to row 4 for a path cap, while a
    // spring cap has it in row 3.
    int row = 3;
    if (dynamic_cast<TPathCapMetaLine*>(line())) {
        extraLenCaption_ = addStaticText(0, row, gendlg::trText("Extra length"));
        extraLen_ = addTextCtrl(1, row++, extraTip, -2);
    } else {
        // The controls are created for a spring cap too, so transferProps can read and write them
        // without asking for the kind. The dialog is their parent and destroys them.
        extraLenCaption_ = new wxStaticText(this, wxID_ANY, tr("Extra length"));
        extraLen_ = new wxTextCtrl(this, wxID_ANY);
        extraLen_->SetToolTip(toWxString(extraTip));
        extraLenCaption_->Hide();
        extraLen_->Hide();
    }

    addStaticText(0, row, gendlg::trText("Inline"));
    inline_ = addCheckBox(1, row, TString(),
                          gendlg::trText("Inline the cap (donor) part to reduce 3rd party file dependencies, only "
                                         "applied if part exists entirely out of type 1 lines."));
    rowSizer()->AddGrowableCol(1);

    hex_->Bind(wxEVT_CHECKBOX, &TPathCapPropsDlg::onHexCheck, this);
    Bind(wxEVT_SHOW, &TPathCapPropsDlg::onShow, this);
}

void TPathCapPropsDlg::transferProps(TCapDlgProps& props, bool toValues) {
    if (toValues) {
        props.reference = fromWxString(reference_->GetValue());
        // Read in the base of hexShown_, not that of the box.
        transferColor(props.colorCode, true);
        props.group = gendlg::clientOf(group_);
        // The start value sets the unit of an empty text, which becomes 0 mm.
        props.extraLen = gendlg::readLength(extraLen_, TUnitValue(0, unitMm));
        props.inlineRef = inline_->GetValue();
        return;
    }
    reference_->ChangeValue(toWxString(props.reference));
    // The box has to be set before the colour is written, because transferColor takes the base
    // from it. Code 16 appears as "16", while 0x2FF0000 lies above 0x1FFFFFF and appears as
    // "02FF0000".
    hex_->SetValue(startsHexadecimal(props.colorCode));
    transferColor(props.colorCode, false);
    // Emptied first, so that loading again does not start from the earlier entries. The count
    // passed next has to match kPathCapGroups.
    group_->Clear();
    fillChoiceFromTable(group_, props.group, kPathCapGroups, 2);
    gendlg::writeLength(extraLen_, props.extraLen);
    inline_->SetValue(props.inlineRef);
}

void TPathCapPropsDlg::loadData(const TSelItem& item, TEditManagerSession*) {
    // The defaults remain for whatever the line does not supply.
    TCapDlgProps props;
    if (auto* cap = dynamic_cast<TPathCapMetaLine*>(line())) {
        const TPathCapProps capProps(*cap);
        props.group = capProps.group;
        props.extraLen = capProps.extraLen;
        props.inlineRef = capProps.inlineRef;
        props.colorCode = unsigned(cap->colorCode());
    } else if (auto* spring = dynamic_cast<TSpringCapMetaLine*>(line())) {
        // A spring cap has no extra length, so the hidden field receives the default 0 mm.
        const TSpringCapProps springProps(*spring);
        props.group = springProps.group;
        props.inlineRef = springProps.inlineRef;
        props.colorCode = unsigned(spring->colorCode());
    }
    if (line())
        line()->getRefName(props.reference);
    transferProps(props, false);
    // Without a line to ask, the placement is shown with 6 decimals.
    initPlacement(placementui::itemMatrix(item), line() ? line()->getDecimals(true) : 6, true);
}

void TPathCapPropsDlg::transferColor(unsigned& code, bool toVariable) {
    gendlg::transferColorField(color_, hex_, hexShown_, code, toVariable);
}

// The code itself does not change here, only the way it is written.
void TPathCapPropsDlg::onHexCheck(wxCommandEvent&) { gendlg::reformatColorField(color_, hex_, hexShown_); }

void TPathCapPropsDlg::onAccept(wxCommandEvent&) {
    applyAndEnd([this](const TMatrix& placed, const TPoint3* centre) {
        TCapDlgProps props;
        transferProps(props, true);
        // The kind is asked again because each cap has its own props type and session call.
        // Without a session neither branch runs and no change is made.
        if (session() && dynamic_cast<TPathCapMetaLine*>(line())) {
            TPathCapProps capProps;
            capProps.extraLen = props.extraLen;
            capProps.inlineRef = props.inlineRef;
            capProps.group = props.group;
            session()->applyPathCapPropsMutation(props.reference, placed, int(props.colorCode), centre, capProps);
        } else if (session() && dynamic_cast<TSpringCapMetaLine*>(line())) {
            TSpringCapProps springProps;
            springProps.inlineRef = props.inlineRef;
            springProps.group = props.group;
            session()->applySpringCapPropsMutation(props.reference, placed, int(props.colorCode), centre, springProps);
        }
    });
}

void TPathCapPropsDlg::onDiscard(wxCommandEvent&) { EndModal(wxID_CANCEL); }

void TPathCapPropsDlg::onShow(wxShowEvent& event) { refitShownDialog(this, GetSizer(), event); }

bool runPathCapPropsDlg(wxWindow* parent, const TSelItem& item, TEditManagerSession* session) {
    // A null line fails both casts as well, so the dialog is built for caps alone.
    if (!dynamic_cast<TPathCapMetaLine*>(item.last()) && !dynamic_cast<TSpringCapMetaLine*>(item.last()))
        return false;
    return runPropDialog<TPathCapPropsDlg>(parent, item, session);
}
