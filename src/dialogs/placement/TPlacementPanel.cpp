/*
 * Shows a part placement and a selection centre as editable text, backed by absolute model space
 * values in values_. init() has to run before the panel is used: it supplies frame, matrix and
 * decimals, then sets initialised_, which the focus, radio button and clipboard handlers test.
 * Data then runs two ways: refreshFields() converts values_ into field text, and applyValues()
 * reads the text back when a field loses focus. Both conversions depend on the radio buttons, so
 * text must be read under the mode it was written in. Clipboard actions work on the same fields.
 */
#include "dialogs/placement/TPlacementPanel.h"

#include <wx/checkbox.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "dialogs/common/TDialogLayout.h"
#include "dialogs/placement/TPlacementFields.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditSelection.h"
#include "foundation/wx/WxString.h"


namespace {

wxStaticText* label(wxWindow* parent, const char* text, const char* name) {
    return new wxStaticText(parent, wxID_ANY, tr(text), wxDefaultPosition, wxDefaultSize, 0, wxString::FromUTF8(name));
}

// Three groups of a centred label before a stretching field.
wxSizer* xyzRow(wxWindow* parent, wxTextCtrl* fields[3], wxStaticText* labels[3], const char* const labelNames[3],
                const char* const fieldNames[3]) {
    static const char* const kLabels[3] = {"X", "Y", "Z"};
    static const char* const kTips[3] = {"Position on the X-Axis", "Position on the Y-Axis", "Position on the Z-Axis"};
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    for (int i = 0; i < 3; ++i) {
        wxStaticText* l = label(parent, kLabels[i], labelNames[i]);
        // The position row passes null because its labels are not needed again; the centre labels
        // are kept so that updateEnabling() can grey them together with their fields.
        if (labels)
            labels[i] = l;
        fields[i] = placementui::newField(parent, kTips[i], fieldNames[i]);
        row->Add(l, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        row->Add(fields[i], 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    }
    return row;
}

}  // namespace

// Builds the controls first and binds the handlers last; the values arrive later through init().
// The point and size arguments are not used.
TPlacementPanel::TPlacementPanel(wxWindow* parent, wxWindowID id, const wxPoint&, const wxSize&)
    : TPlacementPanelBase(parent, id) {
    setUpClipCtrl(this, pciAll, TString("position"));

    // Seven rows in one column: grid mode, position heading with warning, position, orientation
    // heading, matrix, centre options, centre. Another row means raising the 7.
    auto* top = new wxFlexGridSizer(7, 1, 0, 0);
    top->AddGrowableCol(0);

    auto* row1 = new wxBoxSizer(wxHORIZONTAL);
    // wxRB_GROUP starts a group that relative_ joins by leaving the flag out, so exactly one of
    // the two can be chosen.
    absolute_ = new wxRadioButton(this, wxID_ANY, tr("Absolute grid values"), wxDefaultPosition, wxDefaultSize,
                                  wxRB_GROUP, wxDefaultValidator, wxS("ID_RADIOBUTTON1"));
    absolute_->SetToolTip(tr("All values in absolute model space"));
    relative_ = new wxRadioButton(this, wxID_ANY, tr("Relative grid values"), wxDefaultPosition, wxDefaultSize, 0,
                                  wxDefaultValidator, wxS("ID_RADIOBUTTON2"));
    relative_->SetToolTip(tr("All values relative to the current grid orientation"));
    row1->Add(absolute_, 0, wxALL, 5);
    row1->Add(relative_, 0, wxALL, 5);
    top->Add(row1, 1, wxBOTTOM | wxEXPAND, 5);

    auto* row2 = new wxBoxSizer(wxHORIZONTAL);
    row2->Add(label(this, "Part position:", "ID_STATICTEXT1"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    row2->AddStretchSpacer(1);
    warning_ = new wxStaticText(this, wxID_ANY, wxS("<dyn>"), wxDefaultPosition, wxDefaultSize, 0,
                                wxS("ID_STATICTEXT6"));
    warning_->SetForegroundColour(wxColour(255, 0, 0));
    warning_->SetToolTip(tr("A negative determinant causes mirroring, a non orthogonal determinant causes scaling. "
                            "Both situations will result in 'non realistic' part usage and will also affect "
                            "rendering quality."));
    row2->Add(warning_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    top->Add(row2, 1, wxEXPAND, 0);

    static const char* const kPosLabels[3] = {"ID_STATICTEXT3", "ID_STATICTEXT4", "ID_STATICTEXT7"};
    static const char* const kPosFields[3] = {"ID_TEXTCTRL1", "ID_TEXTCTRL12", "ID_TEXTCTRL13"};
    top->Add(xyzRow(this, pos_, nullptr, kPosLabels, kPosFields), 1, wxEXPAND, 0);

    top->Add(label(this, "Part orientation:", "ID_STATICTEXT2"), 0, wxALL, 5);
    auto* grid = new wxGridSizer(3, 3, 0, 0);
    static const char* const kOriNames[3][3] = {{"ID_TEXTCTRL2", "ID_TEXTCTRL3", "ID_TEXTCTRL5"},
                                                {"ID_TEXTCTRL4", "ID_TEXTCTRL8", "ID_TEXTCTRL6"},
                                                {"ID_TEXTCTRL7", "ID_TEXTCTRL9", "ID_TEXTCTRL10"}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            const std::string tip = "Rotation matrix row " + std::to_string(r + 1) + " col " + std::to_string(c + 1);
            ori_[r][c] = placementui::newField(this, tip.c_str(), kOriNames[r][c]);
            grid->Add(ori_[r][c], 1, wxALL | wxEXPAND, 5);
        }
    top->Add(grid, 1, wxEXPAND, 0);

    auto* row6 = new wxBoxSizer(wxHORIZONTAL);
    useCentre_ = new wxCheckBox(this, wxID_ANY, tr("Use custom selection center:"), wxDefaultPosition, wxDefaultSize,
                                0, wxDefaultValidator, wxS("ID_RADIOBUTTON5"));
    useCentre_->SetToolTip(tr("Acustom  selection center is used to manipulate the selection using a different origin."));
    row6->Add(useCentre_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    row6->AddSpacer(10);
    // This pair gets a panel of its own, which keeps its choice independent of the absolute and
    // relative buttons above.
    wxPanel* spacePanel = placementui::newRadioPair(
        this, modelSpace_,
        {"Modelspace", "Display the selection center below in (rel/abs) modelspace coordinates", "ID_RADIOBUTTON3"},
        partSpace_,
        {"Partspace", "Display the selection center below in absolute partspace coordinates", "ID_RADIOBUTTON4"},
        "ID_PANEL1");
    row6->Add(spacePanel, 0, wxALIGN_CENTER_VERTICAL, 0);
    top->Add(row6, 1, wxEXPAND, 0);

    static const char* const kCentreLabels[3] = {"ID_STATICTEXT8", "ID_STATICTEXT10", "ID_STATICTEXT11"};
    static const char* const kCentreFields[3] = {"ID_TEXTCTRL11", "ID_TEXTCTRL14", "ID_TEXTCTRL15"};
    top->Add(xyzRow(this, centreFields_, centreLabels_, kCentreLabels, kCentreFields), 1, wxEXPAND, 0);

    setFittedSizer(this, top);
    warning_->Hide();

    // The buttons already hold the new mode when this runs, so the fields are rewritten from
    // values_ and not read: their text still belongs to the old mode.
    auto gridMode = [this](wxCommandEvent&) {
        if (initialised_)
            refreshFields(false);
    };
    absolute_->Bind(wxEVT_RADIOBUTTON, gridMode);
    relative_->Bind(wxEVT_RADIOBUTTON, gridMode);
    modelSpace_->Bind(wxEVT_RADIOBUTTON, gridMode);
    partSpace_->Bind(wxEVT_RADIOBUTTON, gridMode);
    useCentre_->Bind(wxEVT_CHECKBOX, &TPlacementPanel::onUseCentreClick, this);
    // Position and centre edits leave the orientation fields alone, so they ask for no determinant
    // check; matrixLost does.
    auto positionLost = [this](wxFocusEvent& e) {
        if (initialised_)
            fieldsEdited(false);
        // Skip() lets the text control handle the focus loss itself as well, which wxWidgets needs
        // for the caret and focus state.
        e.Skip();
    };
    auto matrixLost = [this](wxFocusEvent& e) {
        if (initialised_)
            fieldsEdited(true);
        e.Skip();
    };
    for (int i = 0; i < 3; ++i) {
        pos_[i]->Bind(wxEVT_KILL_FOCUS, positionLost);
        centreFields_[i]->Bind(wxEVT_KILL_FOCUS, positionLost);
        for (int c = 0; c < 3; ++c)
            ori_[i][c]->Bind(wxEVT_KILL_FOCUS, matrixLost);
    }
}

TPlacementPanel::~TPlacementPanel() = default;

// Loads the panel. frame_ and values_ must be set before refreshFields(), which dereferences the
// one and converts the other. Without a session the panel works in worldFrame_ and the centre
// keeps its present value.
void TPlacementPanel::init(TEditManagerSession* session, const TMatrix& matrix, int decimals, bool customCenterAllowed) {
    session_ = session;
    decimals_ = decimals;
    centreAllowed_ = customCenterAllowed;
    values_.placement = matrix;
    frame_ = session ? &session->editFrame() : &worldFrame_;
    if (session)
        session->getSelectionCenter(values_.centre, false);
    // Starts in relative mode whenever the edit frame differs from the world frame.
    const bool world = frame_->isWorld();
    absolute_->SetValue(world);
    relative_->SetValue(!world);
    TEditSelection* selection = session ? session->selection() : nullptr;
    useCentre_->SetValue(selection && selection->hasCustomCenter());
    modelSpace_->SetValue(true);
    refreshFields(false);
    updateEnabling();
    // Set last, so that no handler testing it reads half-filled fields back into values_.
    initialised_ = true;
}

// Moves numbers between m and the fields, to m with toVariable, else to the text. Elements outside
// parts stay as they are.
void TPlacementPanel::transferValues(TMatrix& m, bool toVariable, int parts) {
    if (parts & (partPos | partCentre)) {
        // Position and centre share the translation row m.m[3], so one call can carry just one of
        // them; with both flags set the position wins. Callers needing both make two calls.
        wxTextCtrl* const* fields = (parts & partPos) ? pos_ : centreFields_;
        const int decimals = (parts & partPos) ? decimals_ : 3;
        for (int i = 0; i < 3; ++i) {
            if (toVariable)
                m.m[3][i] = placementui::readField(fields[i]);
            else
                placementui::writeField(fields[i], m.m[3][i], decimals);
        }
    }
    if (parts & partOri)
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                // Display row r, column c: the reference line's numbers in reading order.
                if (toVariable)
                    m.m[c][r] = placementui::readField(ori_[r][c]);
                else
                    placementui::writeField(ori_[r][c], m.m[c][r], decimals_);
            }
}

// With centreOnly the position and orientation texts stay untouched, while the centre and the
// warning are still renewed.
void TPlacementPanel::refreshFields(bool centreOnly) {
    TMatrix shownPlacement;
    TPoint3 shownCentre;
    values_.shown(*frame_, relative_->GetValue(), partSpace_->GetValue(), shownPlacement, shownCentre);
    if (!centreOnly)
        transferValues(shownPlacement, false, partPos | partOri);
    // transferValues() takes matrices, so the centre travels as the translation of a temporary
    // one.
    TMatrix c;
    c.setPos(shownCentre);
    transferValues(c, false, partCentre);
    updateDeterminantWarning();
}

// Accepts every input: the reason is emptied, no field is named and the result is true.
bool TPlacementPanel::checkValues(TString& reason, wxWindow*& field) {
    reason.clear();
    field = nullptr;
    return true;
}

// Reads all fields, not just the edited one, and lets values_ convert them back to absolute
// values.
bool TPlacementPanel::applyValues() {
    TMatrix shownPlacement;
    transferValues(shownPlacement, true, partPos | partOri);
    TMatrix c;
    transferValues(c, true, partCentre);
    values_.take(*frame_, relative_->GetValue(), partSpace_->GetValue(), useCentre_->GetValue(), shownPlacement,
                 c.pos());
    return true;
}

// Returns a copy, so the caller holds no pointer into values_. The result is also empty when the
// box is ticked but the centre practically coincides with the position.
std::optional<TPoint3> TPlacementPanel::getCustomCenter() const {
    const TPoint3* c = values_.customCenter(useCentre_->GetValue());
    return c ? std::optional<TPoint3>(*c) : std::nullopt;
}

// The box itself depends on centreAllowed_ alone; the centre fields and the space buttons also
// need it ticked.
void TPlacementPanel::updateEnabling() {
    useCentre_->Enable(centreAllowed_);
    const bool on = centreAllowed_ && useCentre_->GetValue();
    for (int i = 0; i < 3; ++i) {
        centreFields_[i]->Enable(on);
        centreLabels_[i]->Enable(on);
    }
    modelSpace_->Enable(on);
    partSpace_->Enable(on);
}

// Tests the stored placement, not the text, so edits must have gone through applyValues() before.
void TPlacementPanel::updateDeterminantWarning() {
    TString message;
    if (values_.placement.checkRotation(message)) {
        warning_->Hide();
    } else {
        warning_->SetLabel(toWxString(message));
        warning_->Show();
    }
    // Showing, hiding or relabelling the warning changes the space its row needs.
    Layout();
}

// Ticking only enables the fields, so editing starts from the centre already shown. Unticking
// first applies the values, which moves the centre to the position, and then shows the result.
void TPlacementPanel::onUseCentreClick(wxCommandEvent&) {
    if (!useCentre_->GetValue()) {
        applyValues();
        refreshFields(true);
    }
    updateEnabling();
}

void TPlacementPanel::fieldsEdited(bool checkDeterminant) {
    applyValues();
    // Without a custom centre, applying has just set the centre to the position, so its fields
    // must follow: in absolute model space, typing X = 40 makes the centre's X show 40 too.
    if (!useCentre_->GetValue())
        refreshFields(true);
    if (checkDeterminant)
        updateDeterminantWarning();
}

void TPlacementPanel::onPosOriClipAction(const TPosOriClipAction& action) {
    if (!initialised_)
        return;
    const int parts = (action.withPos ? partPos : 0) | (action.withOri ? partOri : 0) |
                      (action.withCenter ? partCentre : 0);
    TMatrix scratch;
    if (action.doCopy) {
        // Copies the field text, so the numbers are those on display, in the current grid mode.
        transferValues(scratch, true, parts);
        TPosOriClipCtrl::copyMatrix(scratch, action, -1);
    } else if (action.doPaste) {
        // A failed paste leaves the fields and values_ unchanged.
        if (!TPosOriClipCtrl::pasteMatrix(scratch, action))
            return;
        transferValues(scratch, false, parts);
        // Writing text fires no focus event, so the new numbers are applied here, read in the
        // current mode just like typed ones.
        fieldsEdited(true);
    } else if (action.doReset) {
        transferValues(scratch, false, parts);
        fieldsEdited(true);
    }
}
