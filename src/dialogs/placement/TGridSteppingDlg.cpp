/*
 * Keeps two preset lists as rows of text in props_ and shows them in two wxGrids, index 0 for
 * moves and 1 for rotations. Loading fills the rows from the lists and then the grids from the
 * rows. Moving or deleting a row starts the other way: rowsFromGrid collects what was typed, the
 * row model changes, and gridFromRows and selectCurrent show the result. The row model, not the
 * grid, holds the current row and decides which buttons are enabled. Accept converts both sets of
 * rows into copies, which replace the lists only when the conversion succeeds.
 */
#include "dialogs/placement/TGridSteppingDlg.h"

#include <wx/button.h>
#include <wx/gbsizer.h>
#include <wx/grid.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include "app/TEnvironmentManager.h"
#include "edit/TSteppingPresets.h"
#include "foundation/wx/WxString.h"

namespace {

// Pixel width of a number column; the minimum grid width below is computed from it, so both change
// together.
constexpr int kNarrow = 60;

}  // namespace

TGridSteppingDlg::TGridSteppingDlg(wxWindow* parent, TGridStepping* moves, TRotationStepping* rotations)
    : TPropDlgBuilder(
          parent, nullptr, nullptr, fromWxString(tr("Grid stepping")),
          TPropDlgFrame::of(TPropDlgFrame::placementNone).fixedTips().okAccept().fixedButtons().noRowsBorder()),
      moveList(moves),
      rotList(rotations) {
    // Each list is a box of its own, one grid row each.
    static const char* const kBoxes[2] = {"Move stepping", "Rotation stepping"};
    static const char* const kGridTips[2] = {"Move stepping lines", "Rotation stepping lines"};
    static const char* const kNewTips[2] = {"Add move stepping", "Add rotation stepping"};
    static const char* const kMoveCols[8] = {"Caption", "X step", "Y step", "Z step", "X freq", "Y freq", "Z freq", "Slide"};
    static const char* const kRotCols[2] = {"Step", "Freq"};
    for (int g = 0; g < 2; ++g) {
        auto* box = new wxStaticBoxSizer(wxHORIZONTAL, this, tr(kBoxes[g]));
        wxWindow* boxWin = box->GetStaticBox();
        wxGrid* grid = new wxGrid(boxWin, wxID_ANY);
        const int cols = g == 0 ? 8 : 2;
        // The grid starts without rows, matching the empty row model; loadPresets and appendRow
        // add them later.
        grid->CreateGrid(0, cols, wxGrid::wxGridSelectRows);
        grid->SetToolTip(tr(kGridTips[g]));
        grid->EnableGridLines(true);
        grid->SetRowLabelSize(40);
        for (int c = 0; c < cols; ++c) {
            grid->SetColLabelValue(c, tr(g == 0 ? kMoveCols[c] : kRotCols[c]));
            grid->SetColSize(c, kNarrow);
        }
        if (g == 0)
            grid->SetColSize(0, 160);
        // Row labels, columns and 20 pixels to spare: 40 + 160 + 7 * 60 + 20 = 640 for the moves,
        // 40 + 2 * 60 + 20 = 180 for the rotations.
        const int width = grid->GetRowLabelSize() + (g == 0 ? 160 + 7 * kNarrow : 2 * kNarrow) + 20;
        grid->SetMinSize(wxSize(width, 170));
        grids_[g] = grid;
        box->Add(grid, 1, wxEXPAND | wxALL, 5);
        auto* col = new wxBoxSizer(wxVERTICAL);
        up_[g] = new wxButton(boxWin, wxID_ANY, tr("Move up"));
        up_[g]->SetToolTip(tr("Move current line up"));
        down_[g] = new wxButton(boxWin, wxID_ANY, tr("Move down"));
        down_[g]->SetToolTip(tr("Move current line down"));
        new_[g] = new wxButton(boxWin, wxID_ANY, tr("New"));
        new_[g]->SetToolTip(tr(kNewTips[g]));
        delete_[g] = new wxButton(boxWin, wxID_ANY, tr("Delete"));
        delete_[g]->SetToolTip(tr("Delete the selection"));
        for (wxButton* b : {up_[g], down_[g], new_[g], delete_[g]})
            col->Add(b, 0, wxEXPAND | wxALL, 3);
        box->Add(col, 0, wxALL, 5);
        addCustom(box, 0, g);
        rowSizer()->AddGrowableRow(size_t(g));

        // The handlers capture g by value, because the loop variable is gone by the time a button
        // is pressed.
        up_[g]->Bind(wxEVT_BUTTON, [this, g](wxCommandEvent&) { shiftRow(true, g); });
        down_[g]->Bind(wxEVT_BUTTON, [this, g](wxCommandEvent&) { shiftRow(false, g); });
        // A value still being typed is taken over before the new row becomes the current one.
        new_[g]->Bind(wxEVT_BUTTON, [this, g](wxCommandEvent&) {
            rowsFromGrid(g);
            appendRow(g, true);
        });
        delete_[g]->Bind(wxEVT_BUTTON, [this, g](wxCommandEvent&) { deleteRow(g); });
        // Skip passes the click on, so the grid still moves its cursor and handles the cell
        // itself.
        grid->Bind(wxEVT_GRID_CELL_LEFT_CLICK, [this, g](wxGridEvent& e) {
            clickRow(g, e.GetRow());
            e.Skip();
        });
        // The event's row is not made current here; the highlight is put back on the row the model
        // holds.
        grid->Bind(wxEVT_GRID_SELECT_CELL, [this, g](wxGridEvent& e) {
            selectCurrent(g);
            e.Skip();
        });
    }
    rowSizer()->AddGrowableCol(0);
    // The buttons sit at the left, as wide as their captions.
    footerSizer()->AddStretchSpacer(1);
    // Runs after the loop because it touches the buttons of both grids.
    updateButtons();
}

TGridSteppingDlg::~TGridSteppingDlg() {
    // An open cell editor is closed before the grids go.
    for (wxGrid* grid : grids_)
        if (grid && grid->IsCellEditControlEnabled())
            grid->DisableCellEditControl();
}

void TGridSteppingDlg::rowsFromGrid(int g) {
    // The cell editor's text first: a value being typed counts.
    if (grids_[g]->IsCellEditControlEnabled()) {
        grids_[g]->SaveEditControlValue();
        grids_[g]->DisableCellEditControl();
    }
    // The loop stops at the shorter of model and grid, so a difference in row count cannot lead to
    // an index outside either.
    TSteppingRows& rows = rowsOf(g);
    for (int r = 0; r < rows.count() && r < grids_[g]->GetNumberRows(); ++r)
        for (int c = 0; c < rows.columns(); ++c)
            rows.setCell(r, c, fromWxString(grids_[g]->GetCellValue(r, c)));
}

// Fits the grid's row count to the model by the difference alone, then rewrites every label and
// cell. With 5 grid rows and 3 model rows, two rows are deleted from index 3 on. Text not yet
// collected by rowsFromGrid is overwritten here.
void TGridSteppingDlg::gridFromRows(int g) {
    wxGrid* grid = grids_[g];
    const TSteppingRows& rows = rowsOf(g);
    if (grid->GetNumberRows() > rows.count())
        grid->DeleteRows(rows.count(), grid->GetNumberRows() - rows.count());
    else if (grid->GetNumberRows() < rows.count())
        grid->AppendRows(rows.count() - grid->GetNumberRows());
    for (int r = 0; r < rows.count(); ++r) {
        grid->SetRowLabelValue(r, wxString::Format("%d", r + 1));
        for (int c = 0; c < rows.columns(); ++c)
            grid->SetCellValue(r, c, toWxString(rows.cell(r, c)));
    }
}

// Highlights the model's current row in place of any earlier selection. An index outside the grid,
// such as the -1 left by a deletion, clears the highlight instead.
void TGridSteppingDlg::selectCurrent(int g) {
    const int r = rowsOf(g).current();
    if (r >= 0 && r < grids_[g]->GetNumberRows())
        grids_[g]->SelectRow(r, false);
    else
        grids_[g]->ClearSelection();
    updateButtons();
}

// A null list leaves its rows as they are, which is empty in a new dialog.
void TGridSteppingDlg::loadPresets() {
    if (moveList)
        loadMoveRows(*moveList, props_.moves);
    if (rotList)
        loadRotationRows(*rotList, props_.rotations);
    gridFromRows(0);
    gridFromRows(1);
    updateButtons();
}

bool TGridSteppingDlg::storePresets() {
    rowsFromGrid(0);
    rowsFromGrid(1);
    // The conversion works on copies, so the callers' lists change only after both sets of rows
    // were accepted. A null list still has its rows checked, but nothing is written back for it.
    TGridStepping moves;
    TRotationStepping rotations;
    if (moveList)
        moves = *moveList;
    if (rotList)
        rotations = *rotList;
    TString message;
    if (!storeSteppingRows(props_.moves, props_.rotations, moves, rotations, message)) {
        // The message needs the environment manager; without one the refusal is silent, but the
        // dialog still stays open.
        if (TEnvironmentManager* env = environmentManager())
            env->showMessage(message, TString());
        return false;
    }
    if (moveList)
        *moveList = std::move(moves);
    if (rotList)
        *rotList = std::move(rotations);
    return true;
}

// Adds the row at the end of both model and grid, which must have the same length beforehand for
// the returned index to fit both.
int TGridSteppingDlg::appendRow(int g, bool select) {
    const int r = rowsOf(g).append(select);
    grids_[g]->AppendRows(1);
    grids_[g]->SetRowLabelValue(r, wxString::Format("%d", r + 1));
    if (select)
        selectCurrent(g);
    // Needed without select too, since the row count changed even though the current row did not.
    updateButtons();
    return r;
}

// The typed texts are collected first, because gridFromRows rewrites all cells from the model. The
// model's current index moves with the row, so the highlight follows it.
void TGridSteppingDlg::shiftRow(bool up, int g) {
    rowsFromGrid(g);
    if (!rowsOf(g).shift(up))
        return;
    gridFromRows(g);
    selectCurrent(g);
}

// Removal leaves no current row, so selectCurrent clears the highlight and the user picks the next
// row.
void TGridSteppingDlg::deleteRow(int g) {
    rowsFromGrid(g);
    if (!rowsOf(g).remove())
        return;
    gridFromRows(g);
    selectCurrent(g);
}

void TGridSteppingDlg::clickRow(int g, int row) {
    rowsOf(g).setCurrent(row);
    selectCurrent(g);
}

// Asks the row model and not the grid's selection, so it has to run after each change of the
// current row or the row count.
void TGridSteppingDlg::updateButtons() {
    for (int g = 0; g < 2; ++g) {
        const TSteppingRows& rows = rowsOf(g);
        up_[g]->Enable(rows.canMoveUp());
        down_[g]->Enable(rows.canMoveDown());
        delete_[g]->Enable(rows.canDelete());
    }
}
