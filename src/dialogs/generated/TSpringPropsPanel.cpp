/*
 * Builds the spring page and moves values between its controls and the settings line of the spring
 * generator. setGenerator has to run before transferData: it stores the generator, fills the
 * fallback choice and picks the base in which the colour is shown, and transferData uses all
 * three. The settings line is looked up anew on each transfer instead of being kept. The factory
 * at the end passes page creation and transfer on to shared templates, which take the panel class
 * as a parameter.
 */
#include "dialogs/generated/TSpringPropsPanel.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cstdint>

#include "dialogs/common/TControlTransfer.h"
#include "dialogs/common/TListHelpers.h"
#include "dialogs/generated/TGenDialogLogic.h"
#include "dialogs/generated/TGenDlgParts.h"
#include "dialogs/placement/TPlacementFields.h"
#include "foundation/wx/WxString.h"
#include "generated/spring/TSpringGenerator.h"


namespace {

// The count 4 passed to fillChoiceFromTable in setGenerator is the length of this table, so the
// two have to change together.
const char* const kSpringCodeGen[] = {"default", "never", "always", "remove"};

using gendlg::clientOf;

}  // namespace

TSpringPropsDlg::TSpringPropsDlg(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxPanel(parent, id, pos, size, wxTAB_TRAVERSAL) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    // Adds a captioned group to the page and returns its two-column grid. The static box goes back
    // through parentOut because the controls of the group are created as its children.
    auto box = [&](const char* caption, wxWindow*& parentOut) {
        auto* b = new wxStaticBoxSizer(wxVERTICAL, this, tr(caption));
        parentOut = b->GetStaticBox();
        auto* grid = new wxFlexGridSizer(2, 0, 0);
        grid->AddGrowableCol(1);
        b->Add(grid, 1, wxEXPAND, 0);
        top->Add(b, 0, wxEXPAND | wxALL, 5);
        return grid;
    };
    auto row = [](wxWindow* p, wxFlexGridSizer* grid, const char* caption, const char* tip) {
        grid->Add(new wxStaticText(p, wxID_ANY, tr(caption)), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        auto* f = new wxTextCtrl(p, wxID_ANY);
        f->SetToolTip(tr(tip));
        grid->Add(f, 1, wxEXPAND | wxALL, 5);
        return f;
    };
    // Each box() call points p at a new static box, so the rows of one group have to be added
    // before the next group is opened.
    wxWindow* p = nullptr;
    wxFlexGridSizer* coil = box("Coil", p);
    cRes_ = row(p, coil, "Resolution", "Number of points to use in the spring coil 'circle'");
    cResLD_ = row(p, coil, "Fallback resolution", "LDraw fallback code number of points to use in the spring coil 'circle'");
    cDia_ = row(p, coil, "Inner diameter",
                "Diameter of the axle the spring is wound around. The use of mm is optional.");
    cRoll_ = row(p, coil, "Roll", "Angle to roll the spring around it's axis");

    wxFlexGridSizer* wire = box("Wire", p);
    wRes_ = row(p, wire, "Resolution", "Number of points to use in the wire 'circle'");
    wResLD_ = row(p, wire, "Fallback resolution", "LDraw fallback number of points to use in the wire 'circle'");
    wDia_ = row(p, wire, "Diameter", "Diameter (Thickness) of the spring wire.  The use of mm is optional.");
    wire->Add(new wxStaticText(p, wxID_ANY, tr("Color")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // Sets color_ and hex_ through the references, so it has to come before hex_ is bound at the
    // end of the constructor.
    wire->Add(placementui::newColorRow(p, "Color code to use for the wire", wxEXPAND | wxRIGHT, color_, hex_), 1,
              wxEXPAND | wxALL, 5);

    wxFlexGridSizer* misc = box("Misc", p);
    misc->Add(new wxStaticText(p, wxID_ANY, tr("Code gen")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    codeGen_ = new wxChoice(p, wxID_ANY);
    codeGen_->SetToolTip(tr("Fallback code generation behaviour"));
    misc->Add(codeGen_, 1, wxEXPAND | wxALL, 5);
    // The empty cell moves the check box into the second column, under the choice.
    misc->AddSpacer(0);
    sepMesh_ = new wxCheckBox(p, wxID_ANY, tr("Always use subpart for spring mesh"));
    sepMesh_->SetToolTip(tr("Place the spring mesh in a subfile even when color 16 is used. Only exception is a "
                            "spring without caps using color 16."));
    misc->Add(sepMesh_, 1, wxEXPAND | wxALL, 5);
    SetSizer(top);

    hex_->Bind(wxEVT_CHECKBOX, &TSpringPropsDlg::onHexadecimal, this);
}

void TSpringPropsDlg::setGenerator(TSpringGenerator* generator) {
    generator_ = generator;
    // Without a generator, or with a settings line of another type, meta is null: the choice then
    // gets mode 0 and the colour is shown in decimal.
    auto* meta = generator ? dynamic_cast<TSpringGenMetaLine*>(generator->getSettingsMeta()) : nullptr;
    codeGen_->Clear();
    fillChoiceFromTable(codeGen_, meta ? meta->fallBackMode : 0, kSpringCodeGen, 4);
    hexadecimal_ = meta && startsHexadecimal(unsigned(meta->settings.wCol));
    hex_->SetValue(hexadecimal_);
}

bool TSpringPropsDlg::transferData(bool toWindow) {
    // With no spring settings to edit the transfer counts as done, so a host waiting for the
    // result is not held up.
    auto* meta = generator_ ? dynamic_cast<TSpringGenMetaLine*>(generator_->getSettingsMeta()) : nullptr;
    if (!meta)
        return true;
    // Works on a copy. When reading, the edits reach the part through applySettings alone, and
    // settings without a control here keep their values.
    TSpringSettings s = meta->settings;
    if (toWindow) {
        transferInt(cRes_, &s.cRes, false);
        transferInt(cResLD_, &s.cResLD, false);
        transferInt(wRes_, &s.wRes, false);
        transferInt(wResLD_, &s.wResLD, false);
        gendlg::writeLength(cDia_, s.cDia);
        gendlg::writeLength(wDia_, s.wDia);
        gendlg::writeDouble(cRoll_, s.cRoll);
        sepMesh_->SetValue(s.sepMesh);
        color_->ChangeValue(toWxString(colorText(unsigned(s.wCol), hexadecimal_)));
        return true;
    }
    s.cRes = gendlg::readInt(cRes_);
    s.cResLD = gendlg::readInt(cResLD_);
    s.wRes = gendlg::readInt(wRes_);
    s.wResLD = gendlg::readInt(wResLD_);
    const TUnitValue zero(0, unitLdu);
    s.cDia = gendlg::readLength(cDia_, zero);
    s.wDia = gendlg::readLength(wDia_, zero);
    s.cRoll = gendlg::readDouble(cRoll_);
    s.sepMesh = sepMesh_->GetValue();
    // The text is parsed in the base that hexadecimal_ names, which has to be the one it was
    // written in.
    const unsigned code = parseColorText(fromWxString(color_->GetValue()), hexadecimal_);
    if (int(code) != s.wCol)
        s.wCol = int(code);
    // The fallback mode is not part of the settings copy and is passed beside it. The result goes
    // back to the host as the outcome of the transfer.
    return generator_->applySettings(clientOf(codeGen_), s);
}

void TSpringPropsDlg::onHexadecimal(wxCommandEvent&) { gendlg::reformatColorField(color_, hex_, hexadecimal_); }

void* TSpringPropsPanelFactory::createPanel(void* hostNotebook) {
    return gendlg::createPagePanel<TSpringPropsDlg, TSpringGenerator>(*this, hostNotebook);
}

bool TSpringPropsPanelFactory::transferData(bool toPanel) {
    return gendlg::transferPagePanel<TSpringPropsDlg>(*this, toPanel);
}
