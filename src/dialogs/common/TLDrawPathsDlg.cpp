/*
 * Edits the library's search paths through a TLDrawPathsEdit object, which keeps the entries, the
 * current row and the checks, while the dialog mirrors it in its controls. User input goes to that
 * object first; the list row, the entry fields and the buttons are then redrawn from it.
 * setEntryList() must come before fillList(), which makes the columns and rows. updateDepth_ marks
 * the dialog's own writes, so that their events do not come back as input. Accept closes the
 * dialog only when validate() reports no problem.
 */
#include "dialogs/common/TLDrawPathsDlg.h"

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <initializer_list>

#include "app/TEnvironmentManager.h"
#include "dialogs/common/TDialogIcon.h"
#include "dialogs/common/TDialogLayout.h"
#include "dialogs/common/TDialogTexts.h"
#include "foundation/wx/WxString.h"

namespace {

constexpr int kStateWidth = 150;

// Raises the update depth while the dialog writes into its own controls.
struct UpdateScope {
    explicit UpdateScope(int& depth) : depth_(depth) { ++depth_; }
    ~UpdateScope() { --depth_; }
    int& depth_;
};

// The folder part of a path: up to its last separator; the whole text without one when whole.
TString folderPart(const TString& path, bool wholeWithoutSeparator) {
    // "C:\ldraw\parts" has its last separator at 8, so the first 9 characters, "C:\ldraw\", are
    // returned. A path that ends in a separator comes back unchanged.
    const int at = path.findLast(u'\\');
    if (at < 0)
        return wholeWithoutSeparator ? path : TString();
    return path.mid(0, at + 1);
}

}  // namespace

TLDrawPathsDlg::TLDrawPathsDlg(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxDialog(parent, id, wxGetTranslation(wxS("LDraw search paths")), pos, size, wxDEFAULT_DIALOG_STYLE) {
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto button = [this](int which, const char* caption, const char* hint, wxWindowID buttonId = wxID_ANY) {
        buttons_[which] = new wxButton(this, buttonId, wxGetTranslation(wxString::FromUTF8(caption)));
        buttons_[which]->SetToolTip(wxGetTranslation(wxString::FromUTF8(hint)));
        return buttons_[which];
    };

    // the current item
    auto* itemBox = new wxStaticBoxSizer(wxVERTICAL, this, wxGetTranslation(wxS("Current item properties")));
    auto* grid = new wxFlexGridSizer(2, 5, 5);
    grid->AddGrowableCol(1);
    struct ButtonSpec {
        int which;
        const char* caption;
        const char* hint;
    };
    // A labelled text field with its buttons after it.
    auto fieldRow = [&](const char* caption, const char* tip, int minWidth, std::initializer_list<ButtonSpec> specs,
                        wxStaticText*& label, wxTextCtrl*& field) {
        // label and field refer to members of the dialog, which updateEditor() needs later to
        // enable and fill them.
        label = new wxStaticText(this, wxID_ANY, wxGetTranslation(wxString::FromUTF8(caption)));
        grid->Add(label, 0, wxALIGN_CENTER_VERTICAL);
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        field = new wxTextCtrl(this, wxID_ANY);
        field->SetToolTip(wxGetTranslation(wxString::FromUTF8(tip)));
        field->SetMinSize(wxSize(minWidth, -1));
        row->Add(field, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
        for (const ButtonSpec& spec : specs) {
            // The last button gets no gap on its right, so the row ends flush with the grid cell.
            const bool last = &spec == specs.end() - 1;
            row->Add(button(spec.which, spec.caption, spec.hint), 0, last ? 0 : wxRIGHT, last ? 0 : 5);
        }
        grid->Add(row, 1, wxEXPAND);
    };
    fieldRow("Location", "Location to look for LDraw files", 300,
             {{bBrowseFolder, "Browse folder", "Select a folder location"},
              {bBrowseArchive, "Browse archive", "Select an archive (ZIP) file"}},
             locationLabel_, location_);
    fieldRow("Shadow", "Source to look for shadow files for this location.", -1,
             {{bShadowNone, "None", "Don't use a shadow for this library"},
              {bShadowFolder, "Browse folder", "Select a folder location"},
              {bShadowArchive, "Browse archive", "Select an archive (CSL) file"}},
             shadowLabel_, shadow_);

    typeLabel_ = new wxStaticText(this, wxID_ANY, wxGetTranslation(wxS("Type")));
    grid->Add(typeLabel_, 0, wxALIGN_CENTER_VERTICAL);
    auto* typeRow = new wxBoxSizer(wxHORIZONTAL);
    struct Radio {
        int type;
        const char* caption;
        const char* hint;
    };
    // The order on screen differs from the type values: Official comes first although sptUser is
    // 0. For that reason radios_ is indexed by type, and only the first radio opens the group that
    // makes the four exclude each other.
    const Radio radios[] = {
        {TLDSearchPathEntry::sptOfficial, "Official library", "The given location is an official LDraw library"},
        {TLDSearchPathEntry::sptUnofficial, "Unofficial library", "The given location is an unofficial LDraw library"},
        {TLDSearchPathEntry::sptUser, "User folder", "The given location is a 'simple' user(models)  location"},
        {TLDSearchPathEntry::sptDonors, "Donors", "The given location is a donor part source"},
    };
    for (const Radio& r : radios) {
        auto* radio = new wxRadioButton(this, wxID_ANY, wxGetTranslation(wxString::FromUTF8(r.caption)),
                                        wxDefaultPosition, wxDefaultSize, &r == radios ? wxRB_GROUP : 0);
        radio->SetToolTip(wxGetTranslation(wxString::FromUTF8(r.hint)));
        radio->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { applyType(); });
        radios_[r.type] = radio;
        typeRow->Add(radio, 0, wxRIGHT, 10);
    }
    grid->Add(typeRow, 1, wxEXPAND);
    itemBox->Add(grid, 1, wxALL | wxEXPAND, 5);
    column->Add(itemBox, 0, wxALL | wxEXPAND, 5);

    // the search order
    auto* orderBox = new wxStaticBoxSizer(wxHORIZONTAL, this, wxGetTranslation(wxS("Search order")));
    list_ = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxSize(760, 220), wxLC_REPORT | wxLC_SINGLE_SEL);
    list_->SetMinSize(wxSize(760, 220));
    list_->SetToolTip(wxGetTranslation(wxS("Location items")));
    orderBox->Add(list_, 1, wxALL | wxEXPAND, 5);
    auto* side = new wxBoxSizer(wxVERTICAL);
    side->Add(button(bMoveUp, "Move up",
                     "Move the current location item up in the search order (it will be looked at first)"),
              0, wxEXPAND | wxBOTTOM, 2);
    side->Add(button(bMoveDown, "Move down",
                     "Move the current location item down in the search order (it will be looked at later)"),
              0, wxEXPAND | wxBOTTOM, 20);
    side->Add(button(bNew, "New", "Add a new location item to the search order"), 0, wxEXPAND | wxBOTTOM, 2);
    side->Add(button(bDelete, "Delete", "Delete the current location item from the search order"), 0, wxEXPAND);
    orderBox->Add(side, 0, wxALL, 5);
    column->Add(orderBox, 1, wxALL | wxEXPAND, 5);

    // the closing row
    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    bottom->Add(button(bAccept, "Accept", "Apply changes and close", wxID_OK), 0, wxALL, 5);
    buttons_[bAccept]->SetDefault();
    bottom->Add(button(bDiscard, "Discard", "Close without saving changes", wxID_CANCEL), 0, wxALL, 5);
    bottom->AddStretchSpacer();
    note_ = new wxStaticText(this, wxID_ANY, wxGetTranslation(wxS("Changes will be applied the next time you start Zarvo")));
    wxFont bold = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    bold.SetWeight(wxFONTWEIGHT_BOLD);
    note_->SetFont(bold);
    bottom->Add(note_, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    bottom->AddStretchSpacer();
    column->Add(bottom, 0, wxALL | wxEXPAND, 5);
    // The sizer is set without fitting the window; Show() lays out, fits and centres the dialog.
    SetSizer(column);

    // handlers
    auto onButton = [this](int which, auto fn) {
        // fn is copied into the handler because the argument is gone when the button is pressed.
        // The event is not skipped, so the wxID_OK of Accept does not close the dialog by itself
        // and onAccept() decides.
        buttons_[which]->Bind(wxEVT_BUTTON, [fn](wxCommandEvent&) { fn(); });
    };
    onButton(bBrowseFolder, [this] { browse(false, false); });
    onButton(bBrowseArchive, [this] { browse(false, true); });
    onButton(bShadowFolder, [this] { browse(true, false); });
    onButton(bShadowArchive, [this] { browse(true, true); });
    onButton(bShadowNone, [this] {
        // ChangeValue sends no text event, so the emptied field is passed on by an explicit
        // applyTexts(), the same way as typed text.
        shadow_->ChangeValue(wxString());
        applyTexts();
    });
    onButton(bMoveUp, [this] {
        if (edit_ && edit_->moveCurrent(-1)) {
            // The current index moves with the entry. Moving row 3 up makes row 2 current, so rows
            // 2 and 3 have swapped contents and both are rewritten before the selection follows.
            updateRow(edit_->current());
            updateRow(edit_->current() + 1);
            selectRow(edit_->current());
            updateButtons();
        }
    });
    onButton(bMoveDown, [this] {
        if (edit_ && edit_->moveCurrent(+1)) {
            updateRow(edit_->current());
            // After a move down the neighbour lies above: from row 2 the entry goes to row 3, and
            // row 2 is the other one to rewrite.
            updateRow(edit_->current() - 1);
            selectRow(edit_->current());
            updateButtons();
        }
    });
    onButton(bNew, [this] {
        if (!edit_)
            return;
        // Text still in the fields belongs to the old entry, so it must be stored before addNew()
        // makes another entry current.
        applyTexts();
        edit_->addNew();
        appendRow();
        updateRow(edit_->current());
        selectRow(edit_->current());
        updateEditor();
        updateButtons();
    });
    onButton(bDelete, [this] {
        if (!edit_ || !edit_->hasCurrent())
            return;
        // The row is noted first, because after the deletion current() no longer stands for the
        // deleted entry.
        const int row = edit_->current();
        edit_->deleteCurrent();
        list_->DeleteItem(row);
        updateEditor();
        updateButtons();
    });
    onButton(bAccept, [this] { onAccept(); });
    // Leaving either field stores its text. The focus event is skipped because the native control
    // needs it as well.
    for (wxTextCtrl* box : {location_, shadow_})
        box->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
            applyTexts();
            event.Skip();
        });
    list_->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& event) {
        // The selection set by selectRow() ends here, as the edit object already has that row.
        if (!edit_ || updateDepth_ > 0)
            return;
        wxWindow* focus = wxWindow::FindFocus();
        // The focus can still be in a text field when another row is selected. Its text belongs to
        // the old entry and must be stored before setCurrent() changes the target.
        if (focus == location_ || focus == shadow_)
            applyTexts();
        edit_->setCurrent(static_cast<int>(event.GetIndex()));
        updateEditor();
        updateButtons();
    });
    setDialogIcon(this, TString());
    // There is no edit object yet, so these calls leave the entry fields and the move and delete
    // buttons disabled.
    updateEditor();
    updateButtons();
}

TLDrawPathsDlg::~TLDrawPathsDlg() = default;

// The controls are not touched, so fillList() must follow to show the entries. A null list leaves
// the dialog without an edit object, which the handlers test for before they use it.
void TLDrawPathsDlg::setEntryList(TLDSearchPathEntryList* list, TLDrawManager* library) {
    edit_ = list ? std::make_unique<TLDrawPathsEdit>(*list, library) : nullptr;
}

void TLDrawPathsDlg::fillList() {
    // ClearAll removes the columns along with the rows, so both are made again and the call can be
    // repeated.
    list_->ClearAll();
    // A client width of 760 gives (760 - 100 - 150 - 20) / 2 = 245 pixels for each of the two path
    // columns.
    const int pathWidth = (list_->GetClientSize().GetWidth() - 100 - kStateWidth - 20) / 2;
    list_->AppendColumn(wxGetTranslation(wxS("Type")), wxLIST_FORMAT_LEFT, 100);
    list_->AppendColumn(wxGetTranslation(wxS("Location")), wxLIST_FORMAT_LEFT, pathWidth);
    list_->AppendColumn(wxGetTranslation(wxS("Shadow")), wxLIST_FORMAT_LEFT, pathWidth);
    list_->AppendColumn(wxGetTranslation(wxS("State")), wxLIST_FORMAT_LEFT, kStateWidth);
    if (edit_) {
        for (int row = 0; row < edit_->count(); ++row) {
            appendRow();
            updateRow(row);
        }
        if (edit_->count() > 0) {
            // The last entry becomes current at the start. This has to be set here, because
            // selectRow() suppresses the event that would otherwise do it.
            edit_->setCurrent(edit_->count() - 1);
            selectRow(edit_->current());
        }
    }
    updateEditor();
    updateButtons();
}

bool TLDrawPathsDlg::Show(bool show) {
    if (show)
        fitAndCentre(this);
    return wxDialog::Show(show);
}

void TLDrawPathsDlg::appendRow() { list_->InsertItem(list_->GetItemCount(), wxString()); }

void TLDrawPathsDlg::updateRow(int row) {
    if (!edit_ || row < 0 || row >= edit_->count())
        return;
    list_->SetItem(row, 0, toWxString(libraryKindCaption(edit_->entry(row).type)));
    for (int column = 1; column <= 3; ++column)
        list_->SetItem(row, column, toWxString(edit_->rowText(row, column)));
    // Any text in the State column counts as trouble. The normal colour is set explicitly too, or
    // a row would stay red after its entry was corrected.
    const bool troubled = !edit_->rowText(row, 3).isEmpty();
    list_->SetItemTextColour(row, troubled ? *wxRED : list_->GetTextColour());
}

// Changes only what the list shows: the event is ignored while the scope is open, so the edit
// object must already have this row as current.
void TLDrawPathsDlg::selectRow(int row) {
    UpdateScope scope(updateDepth_);
    list_->SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                        wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    list_->EnsureVisible(row);
}

void TLDrawPathsDlg::updateEditor() {
    UpdateScope scope(updateDepth_);
    const bool current = edit_ && edit_->hasCurrent();
    for (wxWindow* w : {static_cast<wxWindow*>(locationLabel_), static_cast<wxWindow*>(location_),
                        static_cast<wxWindow*>(buttons_[bBrowseFolder]), static_cast<wxWindow*>(typeLabel_)})
        w->Enable(current);
    for (wxRadioButton* radio : radios_)
        radio->Enable(current);
    // The type is an index into radios_, so currentType() must give one of the four types even
    // when no entry is current.
    const int type = edit_ ? edit_->currentType() : TLDSearchPathEntry::sptOfficial;
    radios_[type]->SetValue(true);
    // The fields are filled with ChangeValue, which sends no text event, and are emptied when no
    // entry is current.
    location_->ChangeValue(current ? toWxString(edit_->locationText()) : wxString());
    shadow_->ChangeValue(current ? toWxString(edit_->shadowText()) : wxString());
    // The location's archive button follows the same condition as the shadow controls, which is
    // why it is missing from the first group above.
    const bool shadowOn = edit_ && edit_->shadowEditable();
    buttons_[bBrowseArchive]->Enable(shadowOn);
    for (wxWindow* w : {static_cast<wxWindow*>(shadowLabel_), static_cast<wxWindow*>(shadow_),
                        static_cast<wxWindow*>(buttons_[bShadowNone]), static_cast<wxWindow*>(buttons_[bShadowFolder]),
                        static_cast<wxWindow*>(buttons_[bShadowArchive])})
        w->Enable(shadowOn);
}

void TLDrawPathsDlg::updateButtons() {
    buttons_[bMoveUp]->Enable(edit_ && edit_->canMoveUp());
    buttons_[bMoveDown]->Enable(edit_ && edit_->canMoveDown());
    buttons_[bDelete]->Enable(edit_ && edit_->hasCurrent());
}

void TLDrawPathsDlg::applyTexts() {
    // Disabling a field in updateEditor() can take its focus away and lead here. The depth test
    // then keeps half-filled fields from being stored.
    if (!edit_ || !edit_->hasCurrent() || updateDepth_ > 0)
        return;
    edit_->applyTexts(fromWxString(location_->GetValue()), fromWxString(shadow_->GetValue()));
    updateRow(edit_->current());
    // The fields are read back from the edit object, so they show what it holds now and not simply
    // what was typed.
    updateEditor();
}

void TLDrawPathsDlg::applyType() {
    if (!edit_ || updateDepth_ > 0)
        return;
    // User is the answer when none of the other three is set, so only those three are asked.
    int type = TLDSearchPathEntry::sptUser;
    for (int t : {TLDSearchPathEntry::sptOfficial, TLDSearchPathEntry::sptUnofficial, TLDSearchPathEntry::sptDonors})
        if (radios_[t]->GetValue()) {
            type = t;
            break;
        }
    edit_->setType(type);
    updateRow(edit_->current());
    // Besides the radio buttons this asks shadowEditable() again, so the shadow controls follow
    // the new type.
    updateEditor();
}

// Serves all four browse buttons: shadow picks the field, archive picks a file or a folder dialog.
// Without a current entry there is no place for the result, and without the environment there is
// no dialog to ask with.
void TLDrawPathsDlg::browse(bool shadow, bool archive) {
    TEnvironmentManager* env = environmentManager();
    if (!edit_ || !edit_->hasCurrent() || !env)
        return;
    wxTextCtrl* box = shadow ? shadow_ : location_;
    TString path = TLDrawPathsEdit::internalPath(fromWxString(box->GetValue()));
    const TString caption(shadow ? (archive ? "Locate shadow archive" : "Locate shadow location")
                                 : (archive ? "Locate LDraw library archive" : "Locate LDraw library location"));
    auto useAnyway = [env] {
        // Only an explicit yes accepts the path; any other answer counts as a refusal.
        return env->confirm(TString("Confirm"), TString("This is not a valid LDraw library, use it anyway?"), 0) ==
               qaYes;
    };
    bool chosen = false;
    if (archive) {
        const TString filter(shadow ? "Compressed shadow files|*.csl|All files|*.*"
                                    : "Compressed LDraw library files|*.zip|All files|*.*");
        chosen = edit_->browseArchive(
            path,
            [&](const TString& start, TString& picked) {
                // The present path is offered as the file, and its folder part as the starting
                // folder. A bare file name has no folder part, so the dialog then gets an empty
                // folder.
                picked = start;
                return env->openFileDialog(folderPart(start, false), caption, filter, picked);
            },
            useAnyway);
    } else {
        const bool mustBeLibrary = edit_->entry(edit_->current()).isLibrary();
        // For a text without a separator, such as "parts", a shadow starts at "parts" and a
        // location at an empty path.
        path = folderPart(path, shadow);
        chosen = TLDrawPathsEdit::browseFolder(
            path, mustBeLibrary,
            [&](const TString& start, TString& picked) { return env->selectFolder(start, caption, picked); },
            useAnyway);
    }
    // When no path was chosen the field keeps its old text.
    if (!chosen)
        return;
    box->ChangeValue(toWxString(TLDrawPathsEdit::displayPath(path)));
    // ChangeValue raised no event, so the chosen path is stored explicitly.
    applyTexts();
}

void TLDrawPathsDlg::onAccept() {
    if (!edit_) {
        EndModal(wxID_OK);
        return;
    }
    applyTexts();  // a location typed and confirmed with Enter counts too
    // An empty text means that there is no problem. Otherwise the message is shown and the dialog
    // stays open with the entries as they are, so the user can correct them.
    const TString problem = edit_->validate();
    if (problem.isEmpty()) {
        EndModal(wxID_OK);
        return;
    }
    // Without an environment the toolkit's own message box shows the text, over this dialog.
    if (TEnvironmentManager* env = environmentManager())
        env->showMessage(problem, TString());
    else
        wxMessageBox(toWxString(problem), wxGetTranslation(wxS("Message")), wxOK, this);
}

bool runLDrawPathsDlg(wxWindow* parent, TLDSearchPathEntryList& list, TLDrawManager* library) {
    TLDrawPathsDlg dlg(parent);
    dlg.setEntryList(&list, library);
    dlg.fillList();
    // Discard has no handler of its own: its wxID_CANCEL ends the modal run by the toolkit's
    // default, and the result is false.
    return dlg.ShowModal() == wxID_OK;
}
