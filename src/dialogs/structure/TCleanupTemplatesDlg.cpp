/*
 * Lets the user manage named sets of clean-up options and load one into the options being edited.
 * The choice shows a fixed first entry followed by the store's templates, and records_ runs
 * parallel to it with pointers into the store, so a selection becomes a record by position alone.
 * Save, Rename and Delete change the store first and then call fillTemplateList, which rebuilds
 * the choice, records_ and the button states together. Changes to the store remain whichever way
 * the dialog is closed, while the caller's options are written only by Load.
 */
#include "dialogs/structure/TCleanupTemplatesDlg.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <functional>

#include "app/TEnvironmentManager.h"
#include "dialogs/common/TDialogIcon.h"
#include "dialogs/placement/TPlacementFields.h"
#include "foundation/TStringList.h"
#include "foundation/wx/WxString.h"
#include "ldraw/library/TLDrawManager.h"


namespace {

// Without an environment manager the text is dropped, so nothing may depend on the user having
// seen it.
void message(const TString& text) {
    if (TEnvironmentManager* env = environmentManager())
        env->showMessage(text, TString());
}

TString quoted(const char* before, const TString& name, const char* after) {
    TString text(before);
    text += name;
    text += TString(after);
    return text;
}

// Asks until an accepted name or Cancel; accept answers whether the name was taken. A refused
// name is offered again, or an empty field when emptyAgain.
bool askName(const TString& first, bool emptyAgain, const std::function<bool(const TString&)>& accept) {
    TEnvironmentManager* env = environmentManager();
    if (!env)
        return false;
    // The input box edits this copy in place, which is how a refused name comes back for
    // correction on the next round.
    TString value = first;
    for (;;) {
        // Cancel is the only way out of the loop without an accepted name.
        if (!env->input(value, TString("New template name"), TString("Input")))
            return false;
        if (accept(value))
            return true;
        message(TString("Name must be unique."));
        if (emptyAgain)
            value.clear();
    }
}

}  // namespace

TCleanupTemplatesDlg::TCleanupTemplatesDlg(wxWindow* parent, TEmbedOptions& options, TLDrawManager& library)
    : wxDialog(parent, wxID_ANY, tr("File cleanup option templates"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE),
      options_(options), library_(library) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_ANY, tr("Name")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    choice_ = new wxChoice(this, wxID_ANY);
    row->Add(choice_, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    top->Add(row, 0, wxEXPAND | wxALL, 5);
    struct Spec {
        const char* label;
        const char* tip;
    };
    // The order must follow the button enum, since the same index picks the caption here and the
    // slot in buttons_.
    const Spec specs[bCount] = {{"Save", "Save current options to the selected template"},
                                {"Load", nullptr},
                                {"Rename", "Change the name of the selected template"},
                                {"Delete", "Remove the selected template"},
                                {"Default", "Use the selected template as the default options"},
                                {"Close", "Close the templates dialog"}};
    auto* buttons = new wxGridSizer(1, bCount, 0, 0);
    for (int i = 0; i < bCount; ++i) {
        // Close gets wxID_CANCEL, which wxDialog handles itself by ending the modal loop, so no
        // handler is bound for it below.
        buttons_[i] = new wxButton(this, i == bClose ? wxID_CANCEL : wxID_ANY, tr(specs[i].label));
        if (specs[i].tip)
            buttons_[i]->SetToolTip(tr(specs[i].tip));
        buttons->Add(buttons_[i], 1, wxEXPAND | wxALL, 3);
    }
    top->Add(buttons, 0, wxEXPAND | wxALL, 5);
    SetSizerAndFit(top);
    CentreOnParent(wxBOTH);
    choice_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { updateButtons(); });
    buttons_[bSave]->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { onSave(); });
    buttons_[bLoad]->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { onLoad(); });
    buttons_[bRename]->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { onRename(); });
    buttons_[bDelete]->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { onDelete(); });
    buttons_[bDefault]->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { onDefault(); });
    setDialogIcon(this, TString());
    fillTemplateList(nullptr);
}

// Entry 0 is "[New template]", so entry n belongs to records_[n - 1]: with three templates,
// selection 2 gives records_[1]. No selection is -1 in wxWidgets and falls under the same test as
// entry 0.
const TEmbedOptions* TCleanupTemplatesDlg::getSelectedTemplate() const {
    const int sel = choice_->GetSelection();
    if (sel <= 0 || sel > int(records_.size()))
        return nullptr;
    return records_[size_t(sel - 1)];
}

// Finds the record by address, not by name or content, so it must be a pointer into the store
// itself. A null record skips the loop and gives -1, which onDefault relies on.
int TCleanupTemplatesDlg::storeIndex(const TEmbedOptions* record) const {
    const TCleanUpTemplates& store = library_.cleanupTemplates();
    for (int i = 0; record && i < store.count(); ++i)
        if (&store.optionsAt(i) == record)
            return i;
    return -1;
}

// Save and Default stay enabled on "[New template]" because both have a meaning there: Save asks
// for a name and Default goes back to clear settings.
void TCleanupTemplatesDlg::updateButtons() {
    const bool selected = getSelectedTemplate() != nullptr;
    for (int i : {int(bLoad), int(bRename), int(bDelete)})
        buttons_[i]->Enable(selected);
}

void TCleanupTemplatesDlg::fillTemplateList(const TEmbedOptions* wanted) {
    // The current selection has to be read before records_ and the choice are emptied, as it is
    // looked up through both.
    if (!wanted)
        wanted = getSelectedTemplate();
    TStringList listed(false, true, false);
    library_.listCleanupTemplates(listed, true);
    // By UTF-16 code unit, case-sensitive: "B" before "a".
    listed.sort();
    records_.clear();
    choice_->Clear();
    choice_->Append(tr("[New template]"));
    int select = 0;
    for (int i = 0; i < listed.count(); ++i) {
        // The record is taken from the sorted list, so records_ gets the same order as the
        // captions added beside it.
        const auto* record = static_cast<const TEmbedOptions*>(listed.objectAt(i));
        records_.push_back(record);
        choice_->Append(toWxString(listed[i]));
        // The + 1 skips "[New template]": a match at i = 0 selects entry 1. If nothing matches,
        // select stays 0 and the new-template entry is chosen.
        if (wanted && record == wanted)
            select = i + 1;
    }
    choice_->SetSelection(select);
    // SetSelection sends no wxEVT_CHOICE, so the handler bound in the constructor does not run and
    // the buttons are updated here.
    updateButtons();
}

// Overwrites the selected template under its own name, or asks for a new name when none is
// selected. Both ways end with the saved template selected and a message naming it.
void TCleanupTemplatesDlg::onSave() {
    const TEmbedOptions* record = getSelectedTemplate();
    if (record) {
        library_.setCleanUpTemplate(library_.getCleanupTemplateName(record), options_);
    } else {
        TString typedName;
        // An empty name or one already in the store is refused here, before anything is written;
        // otherwise setCleanUpTemplate would be called with the name of an existing template.
        const bool added = askName(TString(), true, [&](const TString& typed) {
            if (typed.isEmpty() || library_.cleanupTemplates().indexOf(typed) >= 0)
                return false;
            typedName = typed;
            return true;
        });
        if (!added)
            return;
        const int index = library_.setCleanUpTemplate(typedName, options_);
        // The new record is fetched from the store by the returned index so that fillTemplateList
        // can match it by address.
        record = index >= 0 ? &library_.cleanupTemplates().optionsAt(index) : nullptr;
    }
    fillTemplateList(record);
    message(quoted("Current settings have been saved into the \"", library_.getCleanupTemplateName(record),
                   "\" template."));
}

void TCleanupTemplatesDlg::onLoad() {
    const TEmbedOptions* record = getSelectedTemplate();
    if (!record)
        return;
    // options_ refers to the caller's record, so the copy must be made before the dialog ends;
    // wxID_OK then tells the caller that it changed.
    TCleanUpTemplates::copyOptions(options_, *record);
    EndModal(wxID_OK);
}

void TCleanupTemplatesDlg::onRename() {
    const TEmbedOptions* record = getSelectedTemplate();
    if (!record)
        return;
    const int index = storeIndex(record);
    // The store itself judges the new name, and a refusal leads to another question with the typed
    // text kept. The list is refilled after success because the new name may sort elsewhere.
    if (askName(library_.getCleanupTemplateName(record), false,
                [&](const TString& typed) { return library_.renameCleanUpTemplate(index, typed); }))
        fillTemplateList(record);
}

void TCleanupTemplatesDlg::onDelete() {
    const TEmbedOptions* record = getSelectedTemplate();
    TEnvironmentManager* env = environmentManager();
    if (!record || !env)
        return;
    if (env->confirm(TString("Confirm"), quoted("Delete template \"", library_.getCleanupTemplateName(record), "\"?"),
                     0) != qaYes)
        return;
    library_.deleteCleanUpTemplate(storeIndex(record));
    // Moving to entry 0 first makes getSelectedTemplate return null inside fillTemplateList.
    // Otherwise the refill would pick up the pointer of the template just deleted as the one to
    // keep.
    choice_->SetSelection(0);
    fillTemplateList(nullptr);
}

void TCleanupTemplatesDlg::onDefault() {
    const TEmbedOptions* record = getSelectedTemplate();
    // With "[New template]" selected the index is -1, which stands for no default template, as the
    // second message tells the user.
    library_.setDefaultCleanUpTemplate(storeIndex(record));
    if (record)
        message(quoted("Template \"", library_.getCleanupTemplateName(record),
                       "\" settings will be used as the default settings."));
    else
        message(TString("Clear settings will be used as the default settings."));
}

// True means that options now holds a loaded template. False says nothing about the store, which
// may have been changed before closing.
bool runCleanupTemplatesDlg(wxWindow* parent, TEmbedOptions& options, TLDrawManager& library) {
    TCleanupTemplatesDlg dialog(parent, options, library);
    return dialog.ShowModal() == wxID_OK;
}
