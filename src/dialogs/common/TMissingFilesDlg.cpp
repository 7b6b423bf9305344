/*
 * Shows the missing files as a two-level tree and ends the modal loop with the pointers of the row
 * the user activates. fill copies the rows and stores each row's index in its tree item, so an
 * activation goes from item to index to row, and activate decides whether that row leads anywhere.
 * runMissingFilesDlg keeps the order: construct, fill, show, then read the choice while the dialog
 * still exists.
 */
#include "dialogs/common/TMissingFilesDlg.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/treectrl.h>

#include "dialogs/common/TDialogIcon.h"
#include "dialogs/common/TDialogLayout.h"
#include "foundation/wx/WxString.h"

namespace {

// The row index an item stands for.
struct RowData : wxTreeItemData {
    // The tree takes ownership in AppendItem and deletes this object together with its item.
    explicit RowData(int row) : row(row) {}
    int row;
};

}  // namespace

TMissingFilesDlg::TMissingFilesDlg(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxDialog(parent, id, wxGetTranslation(wxS("Missing LDraw file dependcies for the current model")), pos, size,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER) {
    auto* column = new wxBoxSizer(wxVERTICAL);
    tree_ = new wxTreeCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                           wxTR_HIDE_ROOT | wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_SINGLE);
    tree_->SetToolTip(wxGetTranslation(wxS("Overview of missing LDraw files")));
    tree_->SetMinSize(wxSize(600, 300));
    column->Add(tree_, 1, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    // With wxID_CANCEL, wxDialog itself ends the modal loop, so the button needs no handler here.
    auto* close = new wxButton(this, wxID_CANCEL, wxGetTranslation(wxS("Close")));
    close->SetToolTip(wxGetTranslation(wxS("Close this dialog")));
    close->SetDefault();
    buttons->Add(close, 0, wxALL, 5);
    column->Add(buttons, 0, wxALIGN_LEFT);
    SetSizer(column);
    // The veto keeps rows from being selected; activation is a separate event and still reaches
    // onActivated.
    tree_->Bind(wxEVT_TREE_SEL_CHANGING, [](wxTreeEvent& event) { event.Veto(); });
    tree_->Bind(wxEVT_TREE_ITEM_ACTIVATED, &TMissingFilesDlg::onActivated, this);
    setDialogIcon(this, TString());
}

void TMissingFilesDlg::fill(const TMissingDependencyList& list, TCanActivate canActivate) {
    canActivate_ = std::move(canActivate);
    // The items hold indices into this copy, so it must change together with the tree.
    rows_ = list.rows();
    tree_->Freeze();
    tree_->DeleteAllItems();
    const wxTreeItemId root = tree_->AddRoot(wxString());
    wxTreeItemId top = root;
    // Relies on the order of the rows: children follow their top row. With top, child, child, top,
    // child, items 1 and 2 go under item 0 and item 4 under item 3. A child before the first top
    // row would hang from the hidden root.
    for (int i = 0; i < static_cast<int>(rows_.size()); ++i) {
        const TMissingDependencyList::Row& row = rows_[static_cast<size_t>(i)];
        const wxTreeItemId item =
            tree_->AppendItem(row.child ? top : root, toWxString(row.text), -1, -1, new RowData(i));
        if (!row.child)
            top = item;
    }
    tree_->ExpandAll();
    tree_->UnselectAll();
    tree_->Thaw();
}

bool TMissingFilesDlg::Show(bool show) {
    if (show)
        fitAndCentre(this);
    return wxDialog::Show(show);
}

bool TMissingFilesDlg::activate(int row) {
    if (row < 0 || row >= static_cast<int>(rows_.size()))
        return false;
    const TMissingDependencyList::Row& r = rows_[static_cast<size_t>(row)];
    // Calling an empty std::function throws, hence the test before the call; without a callback
    // every row is inert.
    if (!r.referencing || !canActivate_ || !canActivate_(r.referencing))
        return false;
    chosenReferencing_ = r.referencing;
    chosenMissing_ = r.missing;
    EndModal(wxID_OK);
    return true;
}

void TMissingFilesDlg::onActivated(wxTreeEvent& event) {
    // The hidden root was added without data, so the result can be null.
    const auto* data = static_cast<RowData*>(tree_->GetItemData(event.GetItem()));
    if (data)
        activate(data->row);
}

bool runMissingFilesDlg(wxWindow* parent, const TMissingDependencyList& list,
                        const TMissingFilesDlg::TCanActivate& canActivate, TLDSubFile*& referencing,
                        TLDSubFile*& missing) {
    TMissingFilesDlg dlg(parent);
    dlg.fill(list, canActivate);
    // On any other end the caller's referencing and missing keep their old values.
    if (dlg.ShowModal() != wxID_OK)
        return false;
    referencing = dlg.chosenReferencing();
    missing = dlg.chosenMissing();
    return true;
}
