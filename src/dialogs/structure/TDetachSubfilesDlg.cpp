/*
 * Asks where detached subfiles go, which prefix they get and whether they are removed from their
 * source. Folder text is converted between a displayed form with "/" and an internal form with "\"
 * on its way in and out of the field. The prefix drives the removal box through updateRemoveState,
 * both at construction and on each text change. onAccept checks folder and prefix before it ends
 * the dialog with OK, and runDetachSubfilesDlg reads the fields back only after that.
 */
#include "dialogs/structure/TDetachSubfilesDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "app/TEnvironmentManager.h"
#include "dialogs/common/TDialogIcon.h"
#include "dialogs/placement/TPlacementFields.h"
#include "foundation/wx/WxString.h"


namespace {

// Works on a copy, so the caller's path keeps its internal separators.
TString shownFolder(const TString& folder) {
    TString text = folder;
    text.setPathDelim(false);
    return text;
}

void detachSubfilesDlgMessage(const char* text) {
    if (TEnvironmentManager* env = environmentManager())
        env->showMessage(TString(text), TString());
}

}  // namespace

TDetachSubfilesDlg::TDetachSubfilesDlg(wxWindow* parent, const TString& folder, const TString& prefix, bool remove)
    : wxDialog(parent, wxID_ANY, tr("Subfiles detachment options"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(3, 2, 0, 0);
    grid->AddGrowableCol(1);
    // The grid fills its cells in the order of the Add calls, so each label must be followed by
    // exactly one control or sizer.
    auto label = [&](const char* text) {
        grid->Add(new wxStaticText(this, wxID_ANY, tr(text)), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    };
    label("Folder");
    auto* folderRow = new wxBoxSizer(wxHORIZONTAL);
    folder_ = new wxTextCtrl(this, wxID_ANY, toWxString(shownFolder(folder)), wxDefaultPosition,
                             wxSize(FromDIP(320), -1));
    folder_->SetToolTip(tr("Destination folder to copy the new subfiles into"));
    folderRow->Add(folder_, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    pick_ = new wxButton(this, wxID_ANY, "...", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    pick_->SetToolTip(tr("Select folder"));
    folderRow->Add(pick_, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(folderRow, 1, wxEXPAND | wxALL, 5);
    label("Prefix");
    prefix_ = new wxTextCtrl(this, wxID_ANY, toWxString(prefix));
    prefix_->SetToolTip(
        tr("Text to append to all references before saving / remapping. Must be non empty to make removal optional."));
    grid->Add(prefix_, 1, wxEXPAND | wxALL, 5);
    label("Remove");
    remove_ = new wxCheckBox(this, wxID_ANY, wxString());
    remove_->SetValue(remove);
    remove_->SetToolTip(tr("If checked the original subifle(s) will be removed from the source MPD. Only optional if "
                           "a prefix is given."));
    grid->Add(remove_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    top->Add(grid, 1, wxEXPAND | wxALL, 5);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    accept_ = new wxButton(this, wxID_ANY, tr("Accept"));
    // Makes Enter press Accept, which still goes through the checks in onAccept.
    accept_->SetDefault();
    buttons->Add(accept_, 0, wxALL, 5);
    auto* discard = new wxButton(this, wxID_CANCEL, tr("Discard"));
    discard->SetToolTip(tr("Close without saving changes"));
    buttons->Add(discard, 0, wxALL, 5);
    top->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    SetSizerAndFit(top);
    CentreOnParent(wxBOTH);

    pick_->Bind(wxEVT_BUTTON, &TDetachSubfilesDlg::onSelectFolder, this);
    prefix_->Bind(wxEVT_TEXT, &TDetachSubfilesDlg::onPrefixChanged, this);
    accept_->Bind(wxEVT_BUTTON, &TDetachSubfilesDlg::onAccept, this);
    setDialogIcon(this, TString());
    // The handler was bound after the prefix field got its text, so the state for the initial
    // prefix has to be set by hand. An empty prefix therefore shows the box ticked even if remove
    // was passed as false.
    updateRemoveState();
}

void TDetachSubfilesDlg::getFolder(TString& folder) const {
    folder = fromWxString(folder_->GetValue());
    folder.trim();
    // Separators are unified before the last character is tested, so one comparison is enough:
    // "C:/parts" becomes "C:\parts\", and "C:/parts/" gets no second separator.
    folder.setPathDelim(true);
    // An empty text must stay empty. With a separator added it would become "\" and pass the
    // emptiness test in onAccept.
    if (!folder.isEmpty() && folder.last() != u'\\')
        folder += u'\\';
}

void TDetachSubfilesDlg::getPrefix(TString& prefix) const {
    prefix = fromWxString(prefix_->GetValue());
    prefix.trim();
}

// Tests the trimmed prefix, the same text that getPrefix hands to the caller. An empty prefix is
// valid, as neither check finds a character to reject.
bool TDetachSubfilesDlg::isPrefixValid() const {
    TString prefix;
    getPrefix(prefix);
    if (prefix.findFirstOf(u":?*/\\") >= 0)
        return false;
    for (int i = 0; i < prefix.length(); ++i)
        if (prefix[i] < 0x20 || prefix[i] == 0x7F)
            return false;
    return true;
}

void TDetachSubfilesDlg::updateRemoveState() {
    TString prefix;
    getPrefix(prefix);
    if (prefix.isEmpty()) {
        // The tick is set as well as locked so that the box shows what will happen. When a prefix
        // is typed later the box is only unlocked and keeps this tick, not an earlier choice.
        remove_->SetValue(true);
        remove_->Enable(false);
    } else {
        remove_->Enable(true);
    }
}

void TDetachSubfilesDlg::onSelectFolder(wxCommandEvent&) {
    TEnvironmentManager* env = environmentManager();
    if (!env)
        return;
    TString start, chosen;
    getFolder(start);
    if (env->selectFolder(start, TString("Select a folder to create the loose files in."), chosen)) {
        chosen.toFolderPath(true);
        // Cancelling the picker leaves the field untouched. The chosen path is turned back to "/"
        // so that it looks like the text set at construction.
        folder_->ChangeValue(toWxString(shownFolder(chosen)));
    }
}

void TDetachSubfilesDlg::onPrefixChanged(wxCommandEvent& e) {
    updateRemoveState();
    // Skip lets the event go on to other handlers after this one.
    e.Skip();
}

// A failed check shows its message and returns without EndModal, so the dialog stays open with the
// entries intact. The folder has to exist already; it is not created here.
void TDetachSubfilesDlg::onAccept(wxCommandEvent&) {
    TString folder;
    getFolder(folder);
    if (folder.isEmpty() || !folderExists(folder)) {
        detachSubfilesDlgMessage("A valid destination folder must be selected in order to continue.");
        return;
    }
    if (!isPrefixValid()) {
        detachSubfilesDlgMessage("The prefix must be a filename safe string, \":?*\" are invalid characters.");
        return;
    }
    EndModal(wxID_OK);
}

bool runDetachSubfilesDlg(wxWindow* parent, TString& folder, TString& prefix, bool& remove) {
    TDetachSubfilesDlg dialog(parent, folder, prefix, remove);
    // Returning before the getters run leaves all three of the caller's values as they were.
    if (dialog.ShowModal() != wxID_OK)
        return false;
    // The dialog is a local object and its controls live until this function returns, so they can
    // still be read after the modal loop has ended.
    dialog.getFolder(folder);
    dialog.getPrefix(prefix);
    remove = !dialog.removeBox()->IsEnabled() || dialog.removeBox()->GetValue();
    return true;
}
