/*
 * Assembles a modal property dialog and runs it through loading, checking and applying. The
 * constructor builds the frame, then a subclass adds its rows to the grid, where cellFree turns
 * away controls whose cell is taken. runModal loads the values, installs the sizer, shows the
 * dialog and calls applyValues after an OK. Accept goes through acceptChecks, which checks the
 * placement panel and the subclass's fields before the panel takes its values; a failed check that
 * goes through refuse shows its reason in problem_. topSizer_ belongs to this class until runModal
 * hands it to the window.
 */
#include "dialogs/common/TPropDlgBuilder.h"
#include "dialogs/common/TDialogLayout.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/gbsizer.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "dialogs/common/TDialogIcon.h"
#include "dialogs/common/TListHelpers.h"
#include "dialogs/common/TPlacementPanelBase.h"
#include "foundation/TLogManager.h"
#include "foundation/wx/WxString.h"
#include "ldraw/model/TLDLineBase.h"

namespace {

// Lets callers subtract the label's column from a span without a check: a span of 1 less 1 gives
// 0, which becomes 1 again.
int atLeastOne(int span) { return span > 0 ? span : 1; }

// Widths of the field kinds: a positive width in pixels, anything else the default.
wxSize fieldSize(int width) { return wxSize(width > 0 ? width : -1, -1); }

void setTip(wxWindow* control, const TString& tip) {
    if (!tip.isEmpty())
        control->SetToolTip(toWxString(tip));
}

}  // namespace

// loadValues is left to runModal, because a virtual call made from this constructor would not
// reach the subclass.
TPropDlgBuilder::TPropDlgBuilder(wxWindow* parent, TLDLineBase* line, TEditManagerSession* session,
                                 const TString& title, const TPropDlgFrame& frame)
    : line_(line), session_(session) {
    Create(parent, wxID_ANY, toWxString(title), wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE,
           wxString::FromUTF8(frame.windowName));
    buildPage(frame);
}

TPropDlgBuilder::~TPropDlgBuilder() {
    // Once installed, the sizer is deleted by the window, so deleting it here too would free it
    // twice. The grid and the footer are nested in topSizer_ and go with it.
    if (GetSizer() != topSizer_)
        delete topSizer_;  // never shown: the dialog does not own it yet
}

void TPropDlgBuilder::buildPage(const TPropDlgFrame& frame) {
    setDialogIcon(this, TString());
    topSizer_ = new wxBoxSizer(wxVERTICAL);
    wxSizer* rowsIn = topSizer_;
    // placementAlways works without a line; placementOfLine needs one that has a matrix.
    const bool placed = frame.placement == TPropDlgFrame::placementAlways ||
                        (frame.placement == TPropDlgFrame::placementOfLine && line_ && line_->hasMatrix());
    if (placed) {
        auto* mainBox = new wxStaticBoxSizer(wxHORIZONTAL, this, tr("Main"));
        topSizer_->Add(mainBox, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 5);
        auto* placeBox = new wxStaticBoxSizer(wxHORIZONTAL, this, tr("Position and orientation"));
        topSizer_->Add(placeBox, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 5);
        placementPanel_ = newPlacementPanel(this, wxWindow::NewControlId());
        placeBox->Add(placementPanel_, 1, wxEXPAND | wxALL, 5);
        // Without a line or a matrix the panel starts from a default TMatrix, and without a line
        // it shows 6 decimals. A subclass can replace these values through initPlacement.
        const TMatrix* m = line_ ? line_->getMatrix() : nullptr;
        placementPanel_->init(session_, m ? *m : TMatrix(), line_ ? line_->getDecimals(true) : 6, true);
        // With a placement panel the rows go into the "Main" box; otherwise the grid sits directly
        // in the top sizer.
        rowsIn = mainBox;
    }
    rowSizer_ = new wxGridBagSizer(0, 0);
    rowsIn->Add(rowSizer_, 1, wxEXPAND | wxALL, frame.rowsBorder);

    problem_ = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, wxS("problemText"));
    problem_->SetForegroundColour(wxColour(176, 0, 32));
    // A hidden control takes no room in the sizer, so the gap above the buttons appears only once
    // refuse shows the text.
    problem_->Hide();
    topSizer_->Add(problem_, 0, wxLEFT | wxRIGHT | wxTOP, 10);

    const TAcceptDiscardRow buttons = newAcceptDiscardRow(this, frame.tips, frame.acceptId, frame.stretchButtons);
    footerSizer_ = buttons.row;
    accept_ = buttons.accept;
    discard_ = buttons.discard;
    topSizer_->Add(footerSizer_, 0, wxEXPAND | wxALL, 5);

    // Bound to the button's actual id, since acceptId may be wxID_ANY. When it is wxID_OK, this
    // handler runs before wxDialog's own, which would otherwise close the dialog without
    // acceptChecks. Both bindings go through virtual methods, so an override in a subclass is
    // called.
    Bind(wxEVT_BUTTON, &TPropDlgBuilder::onAccept, this, accept_->GetId());
    Bind(wxEVT_BUTTON, &TPropDlgBuilder::onDiscard, this, wxID_CANCEL);
}

bool TPropDlgBuilder::runModal() {
    // The values come first because the contents of the controls can change the size they ask for.
    // Centring needs the fitted size, and laidOut may then rely on the final layout.
    loadValues();
    setFittedSizer(this, topSizer_);
    Centre(wxBOTH);
    laidOut();
    setInitialFocus();
    if (ShowModal() != wxID_OK)
        return false;
    // The modal loop has ended, but the dialog and its controls still exist, so applyValues can
    // read them.
    applyValues();
    return true;
}

// The order matters: both checks come before the panel takes its fields, so a refusal leaves the
// panel's matrix as it was. For the same reason validateValues still sees the matrix from before
// this Accept, not the numbers now in the fields.
bool TPropDlgBuilder::acceptChecks() {
    if (placementPanel_) {
        TString reason;
        wxWindow* field = nullptr;
        if (!placementPanel_->checkValues(reason, field))
            return refuse(field, reason);
    }
    if (!validateValues())
        return false;
    if (placementPanel_)
        placementPanel_->applyValues();
    return true;
}

void TPropDlgBuilder::onAccept(wxCommandEvent&) {
    if (acceptChecks())
        EndModal(wxID_OK);
}

void TPropDlgBuilder::onDiscard(wxCommandEvent&) { EndModal(wxID_CANCEL); }

// Returns false in every case, so that a check can end with "return refuse(field, reason)".
bool TPropDlgBuilder::refuse(wxWindow* field, const TString& reason) {
    logMessage(defaultLog(), logLevelInfo, "%s: %s", fromWxString(GetTitle()).toUtf8().c_str(),
               reason.toUtf8().c_str());
    problem_->SetLabel(toWxString(reason));
    // The 20 pixels are the 10 pixel border on the left and the right. A client width of 500 wraps
    // at 480, while one of 250 wraps at 300 and makes the dialog wider. SetLabel must come first,
    // as Wrap puts its line breaks into the current label.
    problem_->Wrap(std::max(GetClientSize().GetWidth() - 20, 300));
    problem_->Show();
    // Before runModal installs the sizer there is nothing to refit; afterwards the dialog has to
    // grow to make room for the text.
    if (GetSizer()) {
        GetSizer()->SetSizeHints(this);
        GetSizer()->Fit(this);
        Layout();
    }
    if (field) {
        field->SetFocus();
        // With the old text selected, typing replaces the refused value.
        if (auto* text = dynamic_cast<wxTextCtrl*>(field))
            text->SelectAll();
    }
    return false;
}

void TPropDlgBuilder::initPlacement(const TMatrix& matrix, int decimals, bool customCenterAllowed) {
    if (placementPanel_)
        placementPanel_->init(session_, matrix, decimals, customCenterAllowed);
}

// The dialog is still open while apply runs. Since it then ends with OK, runModal calls
// applyValues as well, so a subclass that uses this must not apply the same change there again.
void TPropDlgBuilder::applyAndEnd(const std::function<void(const TMatrix& placed, const TPoint3* centre)>& apply) {
    if (!acceptChecks())
        return;
    const std::optional<TPoint3> centre = customCenter();
    // The pointer refers to the local centre and is valid only during the call; apply must copy
    // the point to keep it.
    apply(placedMatrix(), centre ? &*centre : nullptr);
    EndModal(wxID_OK);
}

TMatrix TPropDlgBuilder::placedMatrix() const { return placementPanel_ ? placementPanel_->matrix() : TMatrix(); }

std::optional<TPoint3> TPropDlgBuilder::customCenter() const {
    return placementPanel_ ? placementPanel_->getCustomCenter() : std::nullopt;
}

// Tests the cell before the sizer's Add, which does not accept overlapping items. The callers pass
// column first while wxGBPosition takes row first, hence the swap.
bool TPropDlgBuilder::cellFree(wxObject* item, int column, int row, int columnSpan, int rowSpan) {
    const wxGBPosition pos(row, column);
    const wxGBSpan span(atLeastOne(rowSpan), atLeastOne(columnSpan));
    if (row >= 0 && column >= 0 && !rowSizer_->CheckForIntersection(pos, span))
        return true;
    // A row on top of another is a fault of the dialog's code; the control stays out of sight.
    logMessage(defaultLog(), logLevelError, "Dialog \"%s\": no free cell at column %i, row %i; control hidden.",
               fromWxString(GetTitle()).toUtf8().c_str(), column, row);
    // The item is either a window or a sizer. Left visible but outside the layout, its controls
    // would lie over the others at their initial position.
    if (auto* control = wxDynamicCast(item, wxWindow))
        control->Hide();
    else if (auto* sizer = wxDynamicCast(item, wxSizer))
        sizer->ShowItems(false);
    return false;
}

// A control without a free cell stays a child of the dialog, so the pointer the add methods return
// remains usable. Unlike in addCustom, filling here is added to the vertical centring instead of
// replacing it.
void TPropDlgBuilder::placeRow(wxWindow* control, int column, int row, int columnSpan, int rowSpan, bool fill) {
    if (!cellFree(control, column, row, columnSpan, rowSpan))
        return;
    rowSizer_->Add(control, wxGBPosition(row, column), wxGBSpan(atLeastOne(rowSpan), atLeastOne(columnSpan)),
                   wxALL | wxALIGN_CENTER_VERTICAL | (fill ? wxEXPAND : 0), 5);
}

void TPropDlgBuilder::addCustom(wxWindow* control, int column, int row, int columnSpan, int rowSpan, bool fill) {
    if (!cellFree(control, column, row, columnSpan, rowSpan))
        return;
    rowSizer_->Add(control, wxGBPosition(row, column), wxGBSpan(atLeastOne(rowSpan), atLeastOne(columnSpan)),
                   wxALL | (fill ? int(wxEXPAND) : int(wxALIGN_CENTER_VERTICAL)), 5);
}

// Takes ownership of the sizer in both cases: the grid keeps it, or it is deleted here when the
// cell is taken. The caller must not use it afterwards unless it was placed.
void TPropDlgBuilder::addCustom(wxSizer* sizer, int column, int row, int columnSpan, int rowSpan, bool fill) {
    if (!cellFree(sizer, column, row, columnSpan, rowSpan)) {
        delete sizer;  // its controls stay, hidden, children of the dialog
        return;
    }
    rowSizer_->Add(sizer, wxGBPosition(row, column), wxGBSpan(atLeastOne(rowSpan), atLeastOne(columnSpan)),
                   wxALL | (fill ? int(wxEXPAND) : int(wxALIGN_CENTER_VERTICAL)), 5);
}

wxStaticText* TPropDlgBuilder::addStaticText(int column, int row, const TString& text, int columnSpan, int rowSpan) {
    auto* label = new wxStaticText(this, wxWindow::NewControlId(), toWxString(text), wxDefaultPosition, wxDefaultSize,
                                   0, wxS("staticText"));
    placeRow(label, column, row, columnSpan, rowSpan, false);
    return label;
}

// The width sets just the control's size here: -2 gives the default width and does not fill the
// cell, unlike in the text, choice and combo rows.
wxCheckBox* TPropDlgBuilder::addCheckBox(int column, int row, const TString& caption, const TString& tip, int width,
                                         int columnSpan, int rowSpan) {
    auto* box = new wxCheckBox(this, wxWindow::NewControlId(), toWxString(caption), wxDefaultPosition, fieldSize(width),
                               0, wxDefaultValidator, wxS("check"));
    setTip(box, tip);
    placeRow(box, column, row, columnSpan, rowSpan, false);
    return box;
}

// Made without wxRB_GROUP, so radio buttons added one after another belong to the same group. A
// second, independent group needs a button created with that style and placed through addCustom.
wxRadioButton* TPropDlgBuilder::addRadioButton(int column, int row, const TString& caption, const TString& tip,
                                               int width, int columnSpan, int rowSpan) {
    auto* button = new wxRadioButton(this, wxWindow::NewControlId(), toWxString(caption), wxDefaultPosition,
                                     fieldSize(width), 0, wxDefaultValidator, wxS("radioButton"));
    setTip(button, tip);
    placeRow(button, column, row, columnSpan, rowSpan, false);
    return button;
}

// A width of -2 works in two places: fieldSize turns it into the default width, and the comparison
// below makes the field fill its cell. A width of 120 gives 120 pixels and no filling.
wxTextCtrl* TPropDlgBuilder::addTextCtrl(int column, int row, const TString& tip, int width, int columnSpan,
                                         int rowSpan) {
    auto* text = new wxTextCtrl(this, wxWindow::NewControlId(), wxEmptyString, wxDefaultPosition, fieldSize(width), 0,
                                wxDefaultValidator, wxS("text"));
    setTip(text, tip);
    placeRow(text, column, row, columnSpan, rowSpan, width == -2);
    return text;
}

wxChoice* TPropDlgBuilder::addChoice(int column, int row, const TString& tip, int width, int columnSpan, int rowSpan) {
    auto* choice = new wxChoice(this, wxWindow::NewControlId(), wxDefaultPosition, fieldSize(width), 0, nullptr, 0,
                                wxDefaultValidator, wxS("choice"));
    setTip(choice, tip);
    placeRow(choice, column, row, columnSpan, rowSpan, width == -2);
    return choice;
}

wxComboBox* TPropDlgBuilder::addComboBoxRow(int column, int row, const TString& tip, int width, int columnSpan,
                                            int rowSpan) {
    auto* combo = new wxComboBox(this, wxWindow::NewControlId(), wxEmptyString, wxDefaultPosition, fieldSize(width), 0,
                                 nullptr, 0, wxDefaultValidator, wxS("comboBox"));
    setTip(combo, tip);
    placeRow(combo, column, row, columnSpan, rowSpan, width == -2);
    return combo;
}

// The table is loaded even when the cell was taken, so the returned control has its items although
// it is hidden.
wxChoice* TPropDlgBuilder::addTableChoice(const char* const* table, int tableSize, int column, int row,
                                          const TString& tip, int width, int columnSpan, int rowSpan) {
    wxChoice* choice = addChoice(column, row, tip, width, columnSpan, rowSpan);
    fillChoiceFromTable(choice, 0, table, tableSize, nullptr);
    return choice;
}

wxComboBox* TPropDlgBuilder::addTableComboBox(const char* const* table, int tableSize, int column, int row,
                                              const TString& tip, int width, int columnSpan, int rowSpan) {
    wxComboBox* combo = addComboBoxRow(column, row, tip, width, columnSpan, rowSpan);
    fillChoiceFromTable(combo, 0, table, tableSize, nullptr);
    return combo;
}

// columnSpan counts the label's column too. With column 0 and a span of 3, the label takes column
// 0 and the field columns 1 and 2.
wxTextCtrl* TPropDlgBuilder::addLabelledText(int column, int row, const TString& caption, const TString& tip, int width,
                                             int columnSpan) {
    addStaticText(column, row, caption, 1, 1);
    return addTextCtrl(column + 1, row, tip, width, columnSpan - 1, 1);
}

wxChoice* TPropDlgBuilder::addLabelledChoice(int column, int row, const TString& caption, const TString& tip, int width,
                                             int columnSpan) {
    addStaticText(column, row, caption, 1, 1);
    return addChoice(column + 1, row, tip, width, columnSpan - 1, 1);
}

wxComboBox* TPropDlgBuilder::addLabelledComboBox(int column, int row, const TString& caption, const TString& tip,
                                                 int width, int columnSpan) {
    addStaticText(column, row, caption, 1, 1);
    return addComboBoxRow(column + 1, row, tip, width, columnSpan - 1, 1);
}

// All three pointers are set here, also when a cell is taken. X and Y take one column each; with a
// columnSpan of 6 at column 0, Z starts in column 3 and spans 3 columns.
void TPropDlgBuilder::addXYZRow(wxTextCtrl*& x, wxTextCtrl*& y, wxTextCtrl*& z, int column, int row,
                                const TString& caption, int columnSpan) {
    addStaticText(column, row, caption, 1, 1);
    x = addTextCtrl(column + 1, row, fromWxString(tr("X value")), -1, 1, 1);
    y = addTextCtrl(column + 2, row, fromWxString(tr("Y value")), -1, 1, 1);
    z = addTextCtrl(column + 3, row, fromWxString(tr("Z value")), -1, columnSpan - 3, 1);
}

// The new id lets the caller bind this button's clicks on the dialog apart from those of Accept
// and Discard. Proportion 1 makes added buttons share the footer's spare width, whatever
// stretchButtons says.
int TPropDlgBuilder::addButton(const TString& caption, const TString& tip) {
    const wxWindowID id = wxWindow::NewControlId();
    auto* button = new wxButton(this, id, toWxString(caption), wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                                wxS("button"));
    setTip(button, tip);
    footerSizer_->Add(button, 1, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    return id;
}
