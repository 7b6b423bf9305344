/*
 * Supplies the position and orientation panel of property dialogs: the one an installed factory
 * makes, or else the plain panel of text fields implemented here. In that panel init fills the
 * fields from a matrix, checkValues tests the typed text without storing it, and applyValues
 * stores it once it passes. matrix() and getCustomCenter() answer from the stored values, so edits
 * do not show there until applyValues has succeeded.
 */
#include "dialogs/common/TBasicPlacementPanel.h"

#include <wx/checkbox.h>
#include <wx/gbsizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cmath>

#include "dialogs/common/TControlTransfer.h"
#include "dialogs/common/TTransferText.h"
#include "foundation/wx/WxString.h"

namespace {

TPlacementPanelFactory& installedFactory() {
    // A function-local static is constructed on first use, so a factory can be installed even
    // while other files' static objects are still being initialised.
    static TPlacementPanelFactory factory;
    return factory;
}


const char* const kAxisTips[3] = {"X value", "Y value", "Z value"};
const char* const kAxisNames[3] = {"X", "Y", "Z"};

TString textOf(const wxTextCtrl* field) { return fromWxString(field->GetValue()); }

// The reason a field's text is refused, naming the text as typed.
// why: the reader's reason, when it gave one.
TString refusal(const char* what, const TString& text, const std::string& why) {
    // With "The X position", the text abc and no reason this gives: The X position "abc" is not a
    // number. A reason is added after a colon, before the full stop.
    return TString(what) + TString(" \"") + text +
           TString(why.empty() ? std::string("\" is not a number.") : "\" is not a number: " + why + ".");
}

}  // namespace

void setPlacementPanelFactory(TPlacementPanelFactory factory) { installedFactory() = std::move(factory); }

TPlacementPanelBase* newPlacementPanel(wxWindow* parent, wxWindowID id) {
    // The plain panel is the fallback both when no factory is installed and when the factory
    // answers null, so callers always get a panel.
    if (installedFactory())
        if (TPlacementPanelBase* panel = installedFactory()(parent, id))
            return panel;
    return new TBasicPlacementPanel(parent, id);
}

TPlacementPanelBase* addPlacementBox(wxWindow* dialog, wxSizer* top) {
    auto* placeBox = new wxStaticBoxSizer(wxVERTICAL, dialog, tr("Position and orientation"));
    TPlacementPanelBase* panel = newPlacementPanel(placeBox->GetStaticBox(), wxID_ANY);
    placeBox->Add(panel, 1, wxEXPAND | wxALL, 5);
    top->Add(placeBox, 1, wxEXPAND | wxALL, 5);
    return panel;
}

TBasicPlacementPanel::TBasicPlacementPanel(wxWindow* parent, wxWindowID id) : TPlacementPanelBase(parent, id) {
    auto* grid = new wxGridBagSizer(0, 0);
    auto label = [&](const char* text, int row) {
        grid->Add(new wxStaticText(this, wxID_ANY, tr(text)), wxGBPosition(row, 0), wxDefaultSpan,
                  wxALL | wxALIGN_CENTER_VERTICAL, 5);
    };
    auto xyz = [&](wxTextCtrl** fields, int row) {
        for (int i = 0; i < 3; ++i) {
            fields[i] = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                                       wxDefaultValidator, wxS("text"));
            fields[i]->SetToolTip(tr(kAxisTips[i]));
            grid->Add(fields[i], wxGBPosition(row, i + 1), wxDefaultSpan, wxALL | wxEXPAND, 5);
        }
    };
    label("Position", 0);
    xyz(pos_, 0);
    label("Orientation", 1);
    ori_ = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                          wxS("text"));
    ori_->SetToolTip(tr("The nine numbers of the orientation, a b c d e f g h i, as a reference line holds them"));
    // Spans columns 1 to 3, the width of the three number fields above and below; those columns
    // share any extra width, and column 0 with the labels keeps its size.
    grid->Add(ori_, wxGBPosition(1, 1), wxGBSpan(1, 3), wxALL | wxEXPAND, 5);
    useCenter_ = new wxCheckBox(this, wxID_ANY, tr("Custom centre"), wxDefaultPosition, wxDefaultSize, 0,
                                wxDefaultValidator, wxS("check"));
    useCenter_->SetToolTip(tr("Rotate the selection about this point instead of its own centre"));
    grid->Add(useCenter_, wxGBPosition(2, 0), wxDefaultSpan, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    xyz(center_, 2);
    for (int c = 1; c <= 3; ++c)
        grid->AddGrowableCol(c, 1);
    SetSizer(grid);
    useCenter_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { updateCenterState(); });
    updateCenterState();
}

void TBasicPlacementPanel::init(TEditManagerSession* /*session*/, const TMatrix& matrix, int decimals,
                                bool customCenterAllowed) {
    // Kept as the answer of matrix() until the first successful applyValues. The centre and its on
    // state are not reset here: the fields show those of the last apply.
    matrix_ = matrix;
    decimals_ = decimals;
    centerAllowed_ = customCenterAllowed;
    // The transfer functions take pointers to writable values, so copies are handed over and the
    // caller's matrix stays untouched. The final argument false fills the fields; applyValues
    // passes true to read them.
    TPoint3 p = matrix.pos();
    double* axes[3] = {&p.x, &p.y, &p.z};
    for (int i = 0; i < 3; ++i)
        transferDouble(pos_[i], axes[i], decimals, false);
    TMatrix m = matrix;
    transferMatrix(ori_, &m, decimals, false);
    double* c[3] = {&centerValue_.x, &centerValue_.y, &centerValue_.z};
    for (int i = 0; i < 3; ++i)
        transferDouble(center_[i], c[i], decimals, false);
    useCenter_->SetValue(centerOn_);
    updateCenterState();
}

void TBasicPlacementPanel::updateCenterState() {
    // A centre that isn't allowed disables the check box but leaves its tick. That is why
    // checkValues and applyValues ask IsEnabled() as well as GetValue().
    useCenter_->Enable(centerAllowed_);
    for (wxTextCtrl* f : center_)
        f->Enable(centerAllowed_ && useCenter_->GetValue());
}

// Stops at the first value it refuses, in the order position, orientation, centre, and only then
// sets reason and field, so the caller can show the text and focus the control. No member changes.
bool TBasicPlacementPanel::checkValues(TString& reason, wxWindow*& field) {
    const char16_t mark = userDecimalMark();
    double v = 0.0;
    std::string why;
    for (int i = 0; i < 3; ++i)
        if (!transfertext::readDecimal(textOf(pos_[i]), mark, v, &why)) {
            reason = refusal((std::string("The ") + kAxisNames[i] + " position").c_str(), textOf(pos_[i]), why);
            field = pos_[i];
            return false;
        }
    TMatrix m;
    if (!transfertext::readMatrix(textOf(ori_), mark, m, &why)) {
        reason = TString("The orientation \"") + textOf(ori_) + TString("\" is not nine numbers (a b c d e f g h i)") +
                 TString(why.empty() ? std::string(".") : ": " + why + ".");
        field = ori_;
        return false;
    }
    // The tolerance catches axes that are flat up to rounding, and the absolute value lets
    // mirrored orientations through. A uniform scale of 0.001 has the determinant 1e-9 and passes;
    // 0.00001 gives 1e-15 and is refused.
    if (std::fabs(m.rotDeterminant()) < 1e-12) {
        reason = TString("The orientation is flat (its determinant is 0): its three axes must not lie in one plane.");
        field = ori_;
        return false;
    }
    // Text in an unused centre is not tested, so leftovers there can't block the dialog.
    if (useCenter_->IsEnabled() && useCenter_->GetValue())
        for (int i = 0; i < 3; ++i)
            if (!transfertext::readDecimal(textOf(center_[i]), mark, v, &why)) {
                reason =
                    refusal((std::string("The ") + kAxisNames[i] + " of the centre").c_str(), textOf(center_[i]), why);
                field = center_[i];
                return false;
            }
    return true;
}

bool TBasicPlacementPanel::applyValues() {
    TString reason;
    wxWindow* field = nullptr;
    // Everything is tested before anything is stored, so a refused value leaves the matrix and
    // centre as they were.
    if (!checkValues(reason, field))
        return false;
    TPoint3 p;
    double* axes[3] = {&p.x, &p.y, &p.z};
    for (int i = 0; i < 3; ++i)
        transferDouble(pos_[i], axes[i], decimals_, true);
    TMatrix m;
    transferMatrix(ori_, &m, decimals_, true);
    // The orientation field holds no position, so the position is added to the new matrix before
    // it replaces the stored one.
    m.setPos(p);
    matrix_ = m;
    centerOn_ = useCenter_->IsEnabled() && useCenter_->GetValue();
    // When the centre is off, the last stored value stays, and a later init shows it again.
    if (centerOn_) {
        double* c[3] = {&centerValue_.x, &centerValue_.y, &centerValue_.z};
        for (int i = 0; i < 3; ++i)
            transferDouble(center_[i], c[i], decimals_, true);
    }
    return true;
}

std::optional<TPoint3> TBasicPlacementPanel::getCustomCenter() const {
    const double tol = 0.0001;
    // Both flags are needed: a later init may forbid the centre while centerOn_ is still set from
    // an earlier apply.
    if (!centerAllowed_ || !centerOn_)
        return std::nullopt;
    // A centre within the tolerance of the origin on all three axes counts as none. So (0, 0,
    // 0.00005) gives no centre, while (0, 0, 0.5) is returned.
    if (std::fabs(centerValue_.x) < tol && std::fabs(centerValue_.y) < tol && std::fabs(centerValue_.z) < tol)
        return std::nullopt;
    return centerValue_;
}
