// A modal property dialog, assembled at run time from typed rows. The base builds the frame:
// the position and orientation panel when the line carries a matrix (or when the frame asks
// for it), a grid for the rows and a footer with "Accept" and "Discard". A subclass adds its
// rows in its constructor (labels in column 0, fields from column 1; positions are given column
// first), puts anything the rows cannot express into a cell as a control of its own, and
// supplies loadValues, setInitialFocus, validateValues and applyValues. The usual shape keeps
// the edited values in a props object of the dialog: loadValues fills it and the controls,
// applyValues reads the controls back into it and hands it to the session.
//
// Accept first checks the placement panel, then validateValues; a refusal keeps the dialog open
// with its reason shown above the buttons. Discard, Escape and the close box apply nothing.
// applyValues runs after the modal loop ended with OK; a dialog whose Accept applies before it
// closes overrides onAccept instead.
#pragma once

#include <wx/dialog.h>

#include <functional>
#include <optional>
#include <utility>

#include "dialogs/common/TAcceptDiscardRow.h"
#include "foundation/TMatrix.h"
#include "foundation/TString.h"
#include "foundation/TVector.h"

class TEditManagerSession;
class TLDLineBase;
class TPlacementPanelBase;
class wxBoxSizer;
class wxButton;
class wxCheckBox;
class wxChoice;
class wxComboBox;
class wxGridBagSizer;
class wxRadioButton;
class wxSizer;
class wxStaticText;
class wxTextCtrl;

// How the frame is built.
struct TPropDlgFrame {
    enum Placement {
        placementOfLine,  // the "Main" and placement boxes when the line has a matrix
        placementAlways,  // always; the dialog initialises the panel (initPlacement)
        placementNone,
    };
    Placement placement = placementOfLine;
    TAcceptDiscardTips tips = kBuilderButtonTips;
    wxWindowID acceptId = wxID_ANY;  // wxID_ANY: a new id
    bool stretchButtons = true;
    int rowsBorder = 5;  // around the grid of rows
    const char* windowName = "dialog";

    // The usual variants, chained on a frame of the placement: the fixed button tips, Accept as
    // wxID_OK, footer buttons at their own size, no border around the rows.
    static TPropDlgFrame of(Placement placement) {
        TPropDlgFrame frame;
        frame.placement = placement;
        return frame;
    }
    TPropDlgFrame& fixedTips() {
        tips = kFixedButtonTips;
        return *this;
    }
    TPropDlgFrame& okAccept() {
        acceptId = wxID_OK;
        return *this;
    }
    TPropDlgFrame& fixedButtons() {
        stretchButtons = false;
        return *this;
    }
    TPropDlgFrame& noRowsBorder() {
        rowsBorder = 0;
        return *this;
    }
};

class TPropDlgBuilder : public wxDialog {
public:
    TPropDlgBuilder(wxWindow* parent, TLDLineBase* line, TEditManagerSession* session, const TString& title,
                    const TPropDlgFrame& frame = TPropDlgFrame());
    ~TPropDlgBuilder() override;

    // Loads the values, lays the dialog out to what its rows need, centres and shows it. True
    // (after applyValues) when it ended with Accept.
    bool runModal();

    // ---- rows: a span of 0 or less means 1; width in pixels, -1 the default, -2 fills the cell
    wxStaticText* addStaticText(int column, int row, const TString& text, int columnSpan = 1, int rowSpan = 1);
    wxCheckBox* addCheckBox(int column, int row, const TString& caption, const TString& tip, int width = -1,
                            int columnSpan = 1, int rowSpan = 1);
    wxRadioButton* addRadioButton(int column, int row, const TString& caption, const TString& tip, int width = -1,
                                  int columnSpan = 1, int rowSpan = 1);
    wxTextCtrl* addTextCtrl(int column, int row, const TString& tip, int width = -1, int columnSpan = 1,
                            int rowSpan = 1);
    wxChoice* addChoice(int column, int row, const TString& tip, int width = -1, int columnSpan = 1, int rowSpan = 1);
    wxComboBox* addComboBoxRow(int column, int row, const TString& tip, int width = -1, int columnSpan = 1,
                               int rowSpan = 1);
    // A choice (or combo box) filled from a caption table, each item carrying its table index.
    wxChoice* addTableChoice(const char* const* table, int tableSize, int column, int row, const TString& tip,
                             int width = -1, int columnSpan = 1, int rowSpan = 1);
    wxComboBox* addTableComboBox(const char* const* table, int tableSize, int column, int row, const TString& tip,
                                 int width = -1, int columnSpan = 1, int rowSpan = 1);
    // A label in the column and a text field after it that takes the rest of the span.
    wxTextCtrl* addLabelledText(int column, int row, const TString& caption, const TString& tip, int width = -1,
                                int columnSpan = 2);
    // The same with a choice or a combo box after the label.
    wxChoice* addLabelledChoice(int column, int row, const TString& caption, const TString& tip, int width = -1,
                                int columnSpan = 2);
    wxComboBox* addLabelledComboBox(int column, int row, const TString& caption, const TString& tip, int width = -1,
                                    int columnSpan = 2);
    // A label and three fields "X value", "Y value", "Z value"; the Z field takes the rest of the span.
    void addXYZRow(wxTextCtrl*& x, wxTextCtrl*& y, wxTextCtrl*& z, int column, int row, const TString& caption,
                   int columnSpan = 4);
    // A control of the dialog's own (its parent the dialog) or a sizer of such controls in a cell;
    // fill expands it over the cell, else it is centred vertically.
    void addCustom(wxWindow* control, int column, int row, int columnSpan = 1, int rowSpan = 1, bool fill = true);
    void addCustom(wxSizer* sizer, int column, int row, int columnSpan = 1, int rowSpan = 1, bool fill = true);
    // A footer button after those already there; the caller binds its id.
    int addButton(const TString& caption, const TString& tip);

    TPlacementPanelBase* placementPanel() const { return placementPanel_; }
    wxButton* acceptButton() const { return accept_; }
    // Null when the frame has no Discard button.
    wxButton* discardButton() const { return discard_; }
    // The reason the last Accept was refused, shown above the buttons; hidden while there is none.
    wxStaticText* problemText() const { return problem_; }
    wxGridBagSizer* rowSizer() const { return rowSizer_; }
    wxBoxSizer* footerSizer() const { return footerSizer_; }

protected:
    // Puts the edited data into the controls.
    virtual void loadValues() {}
    // Focuses the first field to edit.
    virtual void setInitialFocus() {}
    // Once the dialog is laid out and fitted, before it shows: what depends on the controls' sizes.
    virtual void laidOut() {}
    // Whether the dialog may close with OK; use refuse() to say why not.
    virtual bool validateValues() { return true; }
    // Reads the controls and applies the change.
    virtual void applyValues() {}

    // Accept: acceptChecks, then the end with OK (applyValues follows once the modal loop ended).
    // A dialog that applies at once overrides it: acceptChecks, apply, EndModal(wxID_OK).
    virtual void onAccept(wxCommandEvent& event);
    // Discard, Escape and the close box: the end with Cancel.
    virtual void onDiscard(wxCommandEvent& event);
    // The placement panel's check, validateValues and the panel taking its fields; false when
    // Accept is refused.
    bool acceptChecks();

    // The Accept of a dialog that applies at once: when acceptChecks passes, apply gets the
    // placed matrix and the custom centre (null without one), then the dialog ends with OK.
    void applyAndEnd(const std::function<void(const TMatrix& placed, const TPoint3* centre)>& apply);

    // Shows the reason above the buttons, focuses the field (when given) and answers false.
    bool refuse(wxWindow* field, const TString& reason);
    // Loads the placement panel (when there is one) with another matrix than the line's, such
    // as the selection item's absolute placement.
    void initPlacement(const TMatrix& matrix, int decimals, bool customCenterAllowed);

    TLDLineBase* line() const { return line_; }
    TEditManagerSession* session() const { return session_; }
    // What the placement panel holds after Accept: its matrix and centre, or the identity and none.
    TMatrix placedMatrix() const;
    std::optional<TPoint3> customCenter() const;

private:
    void buildPage(const TPropDlgFrame& frame);
    // False (the control hidden, the fault logged) when the cell is taken or off the grid.
    bool cellFree(wxObject* item, int column, int row, int columnSpan, int rowSpan);
    // Adds a row's control to the grid with the flags of its kind.
    void placeRow(wxWindow* control, int column, int row, int columnSpan, int rowSpan, bool fill);

    wxGridBagSizer* rowSizer_ = nullptr;
    wxBoxSizer* footerSizer_ = nullptr;
    wxBoxSizer* topSizer_ = nullptr;
    TPlacementPanelBase* placementPanel_ = nullptr;
    TLDLineBase* line_ = nullptr;
    TEditManagerSession* session_ = nullptr;
    wxButton* accept_ = nullptr;
    wxButton* discard_ = nullptr;
    wxStaticText* problem_ = nullptr;
};

// The modal runner of the property dialogs: builds the dialog on the stack from the arguments,
// runs it, answers whether the user accepted.
template <class Dialog, class... Args>
bool runPropDialog(Args&&... args) {
    Dialog dialog(std::forward<Args>(args)...);
    return dialog.runModal();
}
