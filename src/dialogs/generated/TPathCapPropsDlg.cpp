#include "dialogs/generated/TPathCapPropsDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>

#include <cstdint>
#include <optional>

#include "dialogs/common/TControlTransfer.h"
#include "dialogs/common/TDialogIcon.h"
#include "dialogs/common/TListHelpers.h"
#include "dialogs/common/TPlacementPanelBase.h"
#include "dialogs/generated/TGenDialogLogic.h"
#include "dialogs/generated/TGenDlgParts.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditSelection.h"
#include "foundation/wx/WxString.h"
#include "ldraw/meta/TSpringMetas.h"


namespace {

const char* const kPathCapGroups[] = {"Start", "End"};
const char* const kSpringCapGroups[] = {"Start", "End"};

using gendlg::clientOf;

}  // namespace

TPathCapPropsDlg::TPathCapPropsDlg(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxDialog(parent, id, wxS("??"), pos, size, wxDEFAULT_DIALOG_STYLE) {
    top_ = new wxBoxSizer(wxVERTICAL);
    auto* mainBox = new wxStaticBoxSizer(wxVERTICAL, this, tr("Main"));
    wxWindow* p = mainBox->GetStaticBox();
    auto* grid = new wxFlexGridSizer(5, 2, 0, 0);
    grid->AddGrowableCol(1);

    gendlg::addCaption(p, grid, "Reference");
    reference_ = new wxTextCtrl(p, wxID_ANY);
    reference_->SetToolTip(tr("Name of part to be placed at given location"));
    reference_->SetMinSize(wxSize(220, -1));
    grid->Add(reference_, 1, wxEXPAND | wxALL, 5);

    gendlg::addCaption(p, grid, "Color number");
    auto* colorRow = new wxBoxSizer(wxHORIZONTAL);
    color_ = new wxTextCtrl(p, wxID_ANY);
    color_->SetToolTip(tr("Color code of color to use"));
    colorRow->Add(color_, 1, wxEXPAND | wxRIGHT, 5);
    hex_ = new wxCheckBox(p, wxID_ANY, tr("Hexadecimal"));
    hex_->SetToolTip(tr("Switch between decimal and hexadecimal display of color code"));
    colorRow->Add(hex_, 0, wxALIGN_CENTER_VERTICAL, 0);
    grid->Add(colorRow, 1, wxEXPAND | wxALL, 5);

    gendlg::addCaption(p, grid, "Group");
    group_ = new wxChoice(p, wxID_ANY);
    group_->SetToolTip(tr("Cap group this part belongs to"));
    grid->Add(group_, 1, wxEXPAND | wxALL, 5);

    extraLenCaption_ = gendlg::addCaption(p, grid, "Extra length");
    extraLen_ = new wxTextCtrl(p, wxID_ANY);
    extraLen_->SetToolTip(tr("Extra length to include for the part length calculations (mm is allowed)"));
    grid->Add(extraLen_, 1, wxEXPAND | wxALL, 5);
    extraLenCaption_->Hide();
    extraLen_->Hide();

    gendlg::addCaption(p, grid, "Inline");
    inline_ = new wxCheckBox(p, wxID_ANY, wxString());
    inline_->SetToolTip(tr("Inline the cap (donor) part to reduce 3rd party file dependencies, only applied if "
                           "part exists entirely out of type 1 lines."));
    grid->Add(inline_, 1, wxEXPAND | wxALL, 5);
    mainBox->Add(grid, 1, wxEXPAND, 0);
    top_->Add(mainBox, 0, wxEXPAND | wxALL, 5);

    wxButton* accept = gendlg::addPlacementAndButtons(this, top_, panel_);

    hex_->Bind(wxEVT_CHECKBOX, &TPathCapPropsDlg::onHexCheck, this);
    accept->Bind(wxEVT_BUTTON, &TPathCapPropsDlg::onAccept, this);
    Bind(wxEVT_BUTTON, &TPathCapPropsDlg::onDiscard, this, wxID_CANCEL);
    Bind(wxEVT_SHOW, &TPathCapPropsDlg::onShow, this);
    setDialogIcon(this, TString());
}

void TPathCapPropsDlg::loadData(const TSelItem& item, TEditManagerSession* session) {
    session_ = session;
    line_ = item.last();
    group_->Clear();
    unsigned code = 16;
    if (auto* cap = dynamic_cast<TPathCapMetaLine*>(line_)) {
        SetTitle(tr("Path cap / selection properties"));
        const TPathCapProps props(*cap);
        fillChoiceFromTable(group_, props.group, kPathCapGroups, 2);
        gendlg::writeLength(extraLen_, props.extraLen);
        inline_->SetValue(props.inlineRef);
        extraLenCaption_->Show();
        extraLen_->Show();
        top_->Layout();
        top_->Fit(this);
        top_->SetSizeHints(this);
        code = unsigned(cap->colorCode());
    } else if (auto* spring = dynamic_cast<TSpringCapMetaLine*>(line_)) {
        SetTitle(tr("Spring cap / selection properties"));
        const TSpringCapProps props(*spring);
        fillChoiceFromTable(group_, props.group, kSpringCapGroups, 2);
        inline_->SetValue(props.inlineRef);
        code = unsigned(spring->colorCode());
    }
    TString name;
    if (line_)
        line_->getRefName(name);
    reference_->ChangeValue(toWxString(name));
    hex_->SetValue(startsHexadecimal(code));
    transferColor(code, false);
    TMatrix matrix;
    if (!item.getAbsMatrix(matrix))
        matrix.setIdentity();
    panel_->init(session, matrix, line_ ? line_->getDecimals(true) : 6, true);
}

void TPathCapPropsDlg::transferColor(unsigned& code, bool toVariable) {
    if (toVariable) {
        code = parseColorText(fromWxString(color_->GetValue()), hexShown_);
    } else {
        hexShown_ = hex_->GetValue();
        color_->ChangeValue(toWxString(colorText(code, hexShown_)));
    }
}

void TPathCapPropsDlg::onHexCheck(wxCommandEvent&) {
    unsigned code = 0;
    transferColor(code, true);
    transferColor(code, false);
}

void TPathCapPropsDlg::onAccept(wxCommandEvent&) {
    panel_->applyValues();
    unsigned code = 0;
    transferColor(code, true);
    const TString name = fromWxString(reference_->GetValue());
    const std::optional<TPoint3> centre = panel_->getCustomCenter();
    const TPoint3* c = centre ? &*centre : nullptr;
    if (session_ && dynamic_cast<TPathCapMetaLine*>(line_)) {
        TPathCapProps props;
        props.extraLen = gendlg::readLength(extraLen_, TUnitValue(0, unitMm));
        props.inlineRef = inline_->GetValue();
        props.group = clientOf(group_);
        session_->applyPathCapPropsMutation(name, panel_->matrix(), int(code), c, props);
    } else if (session_ && dynamic_cast<TSpringCapMetaLine*>(line_)) {
        TSpringCapProps props;
        props.inlineRef = inline_->GetValue();
        props.group = clientOf(group_);
        session_->applySpringCapPropsMutation(name, panel_->matrix(), int(code), c, props);
    }
    EndModal(wxID_OK);
}

void TPathCapPropsDlg::onDiscard(wxCommandEvent&) { EndModal(wxID_CANCEL); }

void TPathCapPropsDlg::onShow(wxShowEvent& event) {
    if (event.IsShown()) {
        top_->Layout();
        top_->Fit(this);
        Centre(wxBOTH);
    }
    event.Skip();
}

bool runPathCapPropsDlg(wxWindow* parent, const TSelItem& item, TEditManagerSession* session) {
    if (!dynamic_cast<TPathCapMetaLine*>(item.last()) && !dynamic_cast<TSpringCapMetaLine*>(item.last()))
        return false;
    TPathCapPropsDlg dialog(parent);
    dialog.loadData(item, session);
    return dialog.ShowModal() == wxID_OK;
}
