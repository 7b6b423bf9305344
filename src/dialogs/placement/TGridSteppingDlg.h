// "Grid stepping": the editing manager's move and rotation stepping presets, one grid row each;
// rows are added, deleted and reordered, and Accept writes both lists.
#pragma once

#include "dialogs/common/TPropDlgBuilder.h"
#include "dialogs/placement/TPlacementLogic.h"

class TGridStepping;
class TRotationStepping;
class wxGrid;
class wxGridEvent;

// What the dialog edits: the rows of both lists as texts.
struct TGridSteppingProps {
    TSteppingRows moves{8};
    TSteppingRows rotations{2};
};

class TGridSteppingDlg : public TPropDlgBuilder {
public:
    // The lists edited (not owned; null: none).
    explicit TGridSteppingDlg(wxWindow* parent, TGridStepping* moves = nullptr, TRotationStepping* rotations = nullptr);
    ~TGridSteppingDlg() override;

    TGridStepping* moveList = nullptr;     // not owned
    TRotationStepping* rotList = nullptr;  // not owned

    void loadPresets();
    // False (message shown, lists untouched) when a grid has no row or a caption holds "->".
    bool storePresets();
    // Grid 0 move, 1 rotation.
    int appendRow(int grid, bool select);
    void shiftRow(bool up, int grid);
    void deleteRow(int grid);
    void updateButtons();
    // A click on a cell of that row.
    void clickRow(int grid, int row);

    wxGrid* grid(int g) const { return grids_[g]; }
    wxButton* upButton(int g) const { return up_[g]; }
    wxButton* downButton(int g) const { return down_[g]; }
    wxButton* newButton(int g) const { return new_[g]; }
    wxButton* deleteButton(int g) const { return delete_[g]; }
    const TSteppingRows& rows(int g) const { return g == 0 ? props_.moves : props_.rotations; }

protected:
    void loadValues() override { loadPresets(); }
    // Accept stores both lists (storePresets); a refusal keeps the dialog open.
    bool validateValues() override { return storePresets(); }

private:
    TSteppingRows& rowsOf(int g) { return g == 0 ? props_.moves : props_.rotations; }
    void rowsFromGrid(int g);
    void gridFromRows(int g);
    void selectCurrent(int g);

    TGridSteppingProps props_;
    wxGrid* grids_[2] = {};
    wxButton* up_[2] = {};
    wxButton* down_[2] = {};
    wxButton* new_[2] = {};
    wxButton* delete_[2] = {};
};
