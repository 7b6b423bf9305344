/*
 * Mirrors a reload list in a check list box: a tick goes straight into the list, and the list
 * calls back to refill the box when its rows change. That callback holds the dialog's pointer, so
 * detach() must clear it before the dialog goes, and the runner does so as soon as the modal run
 * ends. A single static pointer marks the open dialog and keeps a second one from opening.
 */
#include "dialogs/common/TFileReloadDlg.h"

#include <wx/checklst.h>

#include <memory>

#include "foundation/wx/WxString.h"
#include "ldraw/library/TFileReloadList.h"

namespace {
TFileReloadDlg* currentDlg = nullptr;
}

TFileReloadDlg::TFileReloadDlg(wxWindow* parent, TFileReloadList& list)
    : TListSelectDlg(parent, TString(TFileReloadList::title()), TString(TFileReloadList::message())), list_(&list) {
    fillList();
    itemList()->Bind(wxEVT_CHECKLISTBOX, [this](wxCommandEvent& event) {
        const int row = event.GetInt();
        if (list_)
            list_->setTicked(row, itemList()->IsChecked(static_cast<unsigned>(row)));
    });
    list_->setRowsChanged([this] { fillList(); });
}

TFileReloadDlg::~TFileReloadDlg() { detach(); }

void TFileReloadDlg::detach() {
    // A second call, such as the destructor's after the runner's, finds null and does not touch a
    // list that may be gone.
    if (list_)
        list_->setRowsChanged(nullptr);
    list_ = nullptr;
}

void TFileReloadDlg::fillList() {
    if (!list_)
        return;
    wxCheckListBox* items = itemList();
    items->Freeze();
    items->Clear();
    for (const TFileReloadList::Row& row : list_->rows()) {
        // The box must keep the order of the list's rows, since a tick is reported back by row
        // index alone.
        const int at = items->Append(toWxString(row.text));
        items->Check(static_cast<unsigned>(at), row.ticked);
    }
    items->Thaw();
}

bool TFileReloadDlg::canAccept() { return list_ && list_->accept(); }

bool TFileReloadDlg::canDiscard() { return list_ && list_->discard(); }

bool runFileReloadDlg(wxWindow* parent, TFileReloadList& list) {
    if (currentDlg)
        return false;
    // Destroyed also when the modal run throws; it lets go of the list at once, as the list may
    // be gone before the dialog's deletion at the next idle pass.
    auto destroy = [](TFileReloadDlg* dlg) {
        currentDlg = nullptr;
        dlg->detach();
        dlg->Destroy();
    };
    std::unique_ptr<TFileReloadDlg, decltype(destroy)> dlg(new TFileReloadDlg(parent, list), destroy);
    currentDlg = dlg.get();
    dlg->ShowModal();
    return true;
}

TFileReloadDlg* openFileReloadDlg() { return currentDlg; }
