#include "dialogs/placement/TRefPropsDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "dialogs/common/TDialogIcon.h"
#include "dialogs/common/TPlacementPanelBase.h"
#include "dialogs/placement/TPlacementFields.h"
#include "dialogs/placement/TPlacementLogic.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditSelection.h"
#include "foundation/wx/WxString.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDRefLine.h"
#include "ldraw/model/TLDSubFile.h"


TRefPropsDlg::TRefPropsDlg(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxDialog(parent, id, tr("Reference / selection properties"), pos, size, wxDEFAULT_DIALOG_STYLE) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* mainBox = new wxStaticBoxSizer(wxHORIZONTAL, this, tr("Main"));
    auto* grid = new wxFlexGridSizer(2, 2, 0, 0);
    grid->AddGrowableCol(1);
    grid->Add(new wxStaticText(mainBox->GetStaticBox(), wxID_ANY, tr("Reference")), 0,
              wxALIGN_CENTER_VERTICAL | wxALL, 5);
    name_ = new wxTextCtrl(mainBox->GetStaticBox(), wxID_ANY);
    name_->SetToolTip(tr("Name of part to be placed at given location"));
    grid->Add(name_, 1, wxEXPAND | wxALL, 5);
    grid->Add(new wxStaticText(mainBox->GetStaticBox(), wxID_ANY, tr("Color number")), 0,
              wxALIGN_CENTER_VERTICAL | wxALL, 5);
    auto* colorRow = new wxBoxSizer(wxHORIZONTAL);
    color_ = new wxTextCtrl(mainBox->GetStaticBox(), wxID_ANY);
    color_->SetToolTip(tr("Color code of color to use"));
    colorRow->Add(color_, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    hex_ = new wxCheckBox(mainBox->GetStaticBox(), wxID_ANY, tr("Hexadecimal"));
    hex_->SetToolTip(tr("Switch between decimal and hexadecimal display of color code"));
    colorRow->Add(hex_, 0, wxALIGN_CENTER_VERTICAL, 0);
    grid->Add(colorRow, 1, wxEXPAND | wxALL, 5);
    mainBox->Add(grid, 1, wxEXPAND, 0);
    top->Add(mainBox, 0, wxEXPAND | wxALL, 5);

    auto* placeBox = new wxStaticBoxSizer(wxVERTICAL, this, tr("Position and orientation"));
    panel_ = newPlacementPanel(placeBox->GetStaticBox(), wxID_ANY);
    placeBox->Add(panel_, 1, wxEXPAND | wxALL, 5);
    top->Add(placeBox, 1, wxEXPAND | wxALL, 5);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    wxButton* accept = placementui::newAcceptButton(this, "Apply changes and close");
    buttons->Add(accept, 0, wxALL, 5);
    buttons->Add(placementui::newDiscardButton(this, "Close without saving changes"), 0, wxALL, 5);
    top->Add(buttons, 0, wxALL, 5);
    SetSizer(top);

    hex_->Bind(wxEVT_CHECKBOX, &TRefPropsDlg::onHexToggle, this);
    accept->Bind(wxEVT_BUTTON, &TRefPropsDlg::onAccept, this);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(wxID_CANCEL); }, wxID_CANCEL);
    Bind(wxEVT_SHOW, [this](wxShowEvent& e) {
        if (e.IsShown()) {
            GetSizer()->Layout();
            GetSizer()->Fit(this);
            Centre(wxBOTH);
        }
        e.Skip();
    });
    setDialogIcon(this, TString());
    GetSizer()->Fit(this);
}

void TRefPropsDlg::dataToDialog(const TSelItem& item, TEditManagerSession* session) {
    refLine_ = dynamic_cast<TLDRefLine*>(item.last());
    session_ = session;
    TLDSubFile* holder = refLine_ ? refLine_->getSubFile() : nullptr;
    partLevel_ = holder && holder->isPartLevel();
    TString name;
    if (refLine_)
        refLine_->getRefName(name);
    name_->ChangeValue(toWxString(name));
    uint32_t code = refLine_ ? uint32_t(refLine_->colorCode()) : 16;
    hex_->SetValue(code > 0x1FFFFFFu);
    transferColorCode(code, false);
    int decimals = 6;
    if (holder && refLine_->getFile()) {
        const TLDNumberSettings& numbers = refLine_->getFile()->docSettings().numbers;
        decimals = partLevel_ ? numbers.partFileDecCnt : numbers.modelFileDecCnt;
    }
    TMatrix matrix;
    if (!item.getAbsMatrix(matrix))
        matrix.setIdentity();
    panel_->init(session, matrix, decimals, !partLevel_);
}

void TRefPropsDlg::transferColorCode(uint32_t& code, bool toVariable) {
    if (!toVariable) {
        hexShown_ = hex_->GetValue();
        color_->ChangeValue(toWxString(colorCodeText(code, hexShown_)));
        return;
    }
    code = readColorCode(fromWxString(color_->GetValue()), hexShown_);
}

void TRefPropsDlg::onHexToggle(wxCommandEvent&) {
    uint32_t code = 0;
    transferColorCode(code, true);
    transferColorCode(code, false);
}

void TRefPropsDlg::onAccept(wxCommandEvent&) {
    panel_->applyValues();
    uint32_t code = 0;
    transferColorCode(code, true);
    const std::optional<TPoint3> centre = panel_->getCustomCenter();
    const TString name = fromWxString(name_->GetValue());
    if (session_)
        session_->applyLDRefPropsMutation(name, panel_->matrix(), int(code), centre ? &*centre : nullptr, partLevel_);
    EndModal(wxID_OK);
}
