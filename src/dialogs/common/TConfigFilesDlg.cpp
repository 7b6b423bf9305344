/*
 * Builds and runs a modal editor for an ordered list of files or folders. The entries and the
 * selection live in edit_, and the list box is only a view of them: a button handler changes
 * edit_, then refill() redraws the rows and updateButtons() enables what the new state permits.
 * runList() copies the caller's list in before the modal run and copies it back only when the run
 * ends with wxID_OK, so a discarded session leaves that list as it was.
 */
#include "dialogs/common/TConfigFilesDlg.h"

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "app/TEnvironmentManager.h"
#include "dialogs/common/TDialogIcon.h"
#include "foundation/TStringList.h"
#include "foundation/platform/FileSys.h"
#include "foundation/wx/WxString.h"

namespace {

// Explicit paths in the native form; automatic entries as they are.
wxString shown(const TString& entry) {
    if (TConfigFilesEdit::isAuto(entry))
        return toWxString(entry);
    return wxString::FromUTF8(zplat::toNativePath(entry.toUtf8()));
}

}  // namespace

TConfigFilesDlg::TConfigFilesDlg(wxWindow* parent, bool fileMode, wxWindowID id, const wxPoint& pos,
                                 const wxSize& size)
    : wxDialog(parent, id, wxS("?"), pos, size, wxDEFAULT_DIALOG_STYLE, wxS("id")), edit_(fileMode) {
    // Creates a button and files it in buttons_ under its enum index. The Bind calls below and
    // updateButtons() reach the buttons through that array, so all of them must be created first.
    auto button = [this](int which, const char* caption, const char* hint, const char* name,
                         wxWindowID buttonId = wxID_ANY) {
        buttons_[which] = new wxButton(this, buttonId, wxGetTranslation(wxString::FromUTF8(caption)),
                                       wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, wxString::FromUTF8(name));
        buttons_[which]->SetToolTip(wxGetTranslation(wxString::FromUTF8(hint)));
        return buttons_[which];
    };
    // One column; row 0, with the list and its button column, takes spare height as the dialog
    // grows.
    auto* outer = new wxFlexGridSizer(1, 0, 0);
    outer->AddGrowableCol(0);
    outer->AddGrowableRow(0);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    list_ = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxSize(420, 200), 0, nullptr, wxLB_SINGLE | wxLB_HSCROLL,
                          wxDefaultValidator, wxS("ID_LISTBOX1"));
    list_->SetMinSize(wxSize(420, 200));
    list_->SetToolTip(wxGetTranslation(wxS("List of LDraw configuration files to load on program start")));
    top->Add(list_, 1, wxALL | wxEXPAND, 5);
    auto* column = new wxFlexGridSizer(6, 1, 0, 0);
    column->AddGrowableCol(0);
    column->Add(button(bChange, "Change", "Change the current item", "ID_BUTTON3"), 1, wxBOTTOM | wxEXPAND, 5);
    column->Add(button(bNew, "New", "Add an new item to the list", "ID_BUTTON4"), 1, wxEXPAND);
    column->Add(button(bNewAuto, "New auto",
                       "Auto searches the library locations for a config file mathcing the given relative filename.",
                       "ID_BUTTON2"),
                1, wxEXPAND);
    column->Add(button(bRemove, "Remove", "Remove current item from list", "ID_BUTTON5"), 1, wxBOTTOM | wxEXPAND, 5);
    column->Add(button(bMoveUp, "Move up", "Move the current item up in the search order (it will be loaded sooner)",
                       "ID_BUTTON6"),
                1, wxEXPAND);
    column->Add(button(bMoveDown, "Move down",
                       "Move the current item down in the search order (it will be loaded later)", "ID_BUTTON7"),
                1, wxEXPAND);
    top->Add(column, 0, wxALL, 5);
    outer->Add(top, 1, wxEXPAND);

    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    bottom->Add(button(bAccept, "Accept", "Apply changes and close", "ID_BUTTON1", wxID_OK), 0,
                wxALL | wxALIGN_CENTER_VERTICAL, 5);
    buttons_[bAccept]->SetDefault();
    // No handler is bound for this button: wxDialog itself ends a modal run when a button with
    // wxID_CANCEL is pressed.
    bottom->Add(button(bDiscard, "Discard", "Close without saving changes", "wxID_CANCEL", wxID_CANCEL), 0,
                wxALL | wxALIGN_CENTER_VERTICAL, 5);
    bottom->AddStretchSpacer();
    note_ = new wxStaticText(this, wxID_ANY,
                             wxGetTranslation(wxS("Changes will be applied the next time you start Zarvo")),
                             wxDefaultPosition, wxDefaultSize, 0, wxS("ID_STATICTEXT1"));
    wxFont bold = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    bold.SetWeight(wxFONTWEIGHT_BOLD);
    note_->SetFont(bold);
    bottom->Add(note_, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    bottom->AddStretchSpacer();
    outer->Add(bottom, 1, wxEXPAND);
    SetSizer(outer);

    // Fires for the user's clicks only. SetSelection() in refill() sends no event, so redrawing
    // does not come back here.
    list_->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) {
        edit_.select(list_->GetSelection());
        updateButtons();
    });
    buttons_[bChange]->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { onChange(); });
    buttons_[bNew]->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { onAdd(false); });
    buttons_[bNewAuto]->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { onAdd(true); });
    buttons_[bRemove]->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        edit_.removeSelected();
        refill();
    });
    // The index is captured by value because the loop variable is gone by the time a click
    // arrives. Up moves by -1, towards the start of the list, and down by +1; the rows are redrawn
    // only when moveSelected() reports a move.
    for (int which : {bMoveUp, bMoveDown})
        buttons_[which]->Bind(wxEVT_BUTTON, [this, which](wxCommandEvent&) {
            if (edit_.moveSelected(which == bMoveUp ? -1 : +1))
                refill();
        });
    buttons_[bAccept]->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(wxID_OK); });
    setDialogIcon(this, TString());
    updateButtons();
}

// The fallback folder matters only on the way in; storing ignores it.
void TConfigFilesDlg::transferData(TStringList& list, bool toDialog, const TString& fallbackFolder) {
    if (toDialog) {
        edit_.load(list, fallbackFolder);
        refill();
    } else {
        edit_.store(list);
    }
}

// Rebuilds every row from edit_. Row i is entry i, and the selection handler relies on this when
// it passes the list box index straight to edit_.select(). Call it after each change to edit_, or
// the view and the entries drift apart.
void TConfigFilesDlg::refill() {
    list_->Freeze();
    list_->Clear();
    for (int i = 0; i < edit_.count(); ++i)
        list_->Append(shown(edit_.at(i)));
    // Clear() dropped the highlight, so it is put back from edit_; a negative index means that
    // nothing is selected.
    if (edit_.selected() >= 0)
        list_->SetSelection(edit_.selected());
    list_->Thaw();
    updateButtons();
}

void TConfigFilesDlg::updateButtons() {
    // Folder mode has no automatic entries. The IsShown() test lets the hiding and the new layout
    // happen once, although this method runs after every change.
    if (!edit_.fileMode() && buttons_[bNewAuto]->IsShown()) {
        buttons_[bNewAuto]->Hide();
        Layout();
    }
    buttons_[bChange]->Enable(edit_.canChange());
    buttons_[bRemove]->Enable(edit_.canChange());
    buttons_[bMoveUp]->Enable(edit_.canMoveUp());
    buttons_[bMoveDown]->Enable(edit_.canMoveDown());
}

bool TConfigFilesDlg::Show(bool show) {
    if (show) {
        // Comes before the sizing, since hiding a button changes the space the dialog needs.
        updateButtons();
        GetSizer()->Layout();
        Fit();
        GetSizer()->SetSizeHints(this);
        Centre(wxBOTH);
    }
    return wxDialog::Show(show);
}

// Shared by changing and adding. The entry is reduced to its name for the prompt and turned back
// into an entry afterwards; text is written only on success, and a missing environment manager
// counts as a cancel.
bool TConfigFilesDlg::askAutoName(TString& text) {
    TEnvironmentManager* env = environmentManager();
    TString name = TConfigFilesEdit::autoName(text);
    if (!env || !env->input(name, TString("Relative filename (e.g. \"LDConfig.ldr\")"), TString("Input")))
        return false;
    text = TConfigFilesEdit::autoEntry(name);
    return true;
}

// On entry text is the current path, or empty for a new entry; on success it holds the pick.
bool TConfigFilesDlg::browse(TString& text) {
    TEnvironmentManager* env = environmentManager();
    if (!env)
        return false;
    const TString start = edit_.pickStart(text);
    // The picker works on a copy, so a cancelled pick leaves text alone.
    TString chosen = text;
    const bool picked =
        edit_.fileMode()
            ? env->openFileDialog(start, browsePrompt_, TString("LDraw files|*.ldr;*.mpd;*.dat|All files|*.*"), chosen)
            : env->selectFolder(start, browsePrompt_, chosen);
    if (!picked)
        return false;
    text = chosen;
    // Only a completed pick is remembered, never a cancelled one.
    edit_.rememberPick(chosen);
    return true;
}

void TConfigFilesDlg::onChange() {
    // Must precede the at() call below, which needs a selected entry.
    if (!edit_.canChange())
        return;
    TString text = edit_.at(edit_.selected());
    // The present kind of the entry decides how it is asked for, so an automatic entry stays
    // automatic and an explicit path is browsed for again.
    const bool done = TConfigFilesEdit::isAuto(text) ? askAutoName(text) : browse(text);
    if (!done)
        return;
    edit_.replaceSelected(text);
    refill();
}

void TConfigFilesDlg::onAdd(bool automatic) {
    TString text;
    if (!(automatic ? askAutoName(text) : browse(text)))
        return;
    edit_.append(text);
    refill();
}

namespace {

// The common run behind both public functions. The dialog must be loaded before ShowModal(), and
// the list is written only after wxID_OK.
bool runList(wxWindow* parent, TStringList& list, const TString& fallbackFolder, bool fileMode, const char* title,
             const char* prompt) {
    TConfigFilesDlg dlg(parent, fileMode);
    dlg.SetTitle(wxGetTranslation(wxString::FromUTF8(title)));
    dlg.setBrowsePrompt(TString(prompt));
    dlg.transferData(list, true, fallbackFolder);
    dlg.updateButtons();
    if (dlg.ShowModal() != wxID_OK)
        return false;
    dlg.transferData(list, false);
    return true;
}

}  // namespace

bool runLDrawConfigFilesDlg(wxWindow* parent, TStringList& list, const TString& fallbackFolder) {
    // File mode: the file picker is used and "New auto" stays visible.
    return runList(parent, list, fallbackFolder, true, "LDraw configuration files",
                   "Please locate a LDraw configuration file");
}

bool runTemplateLocationsDlg(wxWindow* parent, TStringList& list, const TString& fallbackFolder) {
    // Folder mode: browse() opens the folder picker instead, and "New auto" is hidden.
    return runList(parent, list, fallbackFolder, false, "User template locations", "Please locate a template location");
}
