/*
 * Edits the options for cleaning up a whole file without changing the file itself. transferData is
 * the one bridge between the controls and a TEmbedOptions and works in both directions. Most
 * buttons build a temporary record, fill it from the controls or with preset values, and copy it
 * back, so a cancelled sub-dialog leaves the controls alone. Accept ends the dialog only if the
 * collected options ask for some work. The edit manager supplies the default author, the licence
 * list and the template library, and the handlers cope with its absence.
 */
#include "dialogs/structure/TFileCleanupDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cstdint>
#include <utility>

#include "app/TEnvironmentManager.h"
#include "dialogs/common/TControlTransfer.h"
#include "dialogs/common/TDialogIcon.h"
#include "dialogs/common/TListHelpers.h"
#include "dialogs/common/TRecordDialogRunner.h"
#include "dialogs/placement/TPlacementFields.h"
#include "dialogs/structure/TCleanupTemplatesDlg.h"
#include "dialogs/structure/TOmrPrefixDlg.h"
#include "edit/TEditManager.h"
#include "edit/TEditSettings.h"
#include "foundation/TStringList.h"
#include "foundation/wx/WxString.h"
#include "ldraw/model/TEmbedOptions.h"
#include "ldraw/model/TLDFile.h"


namespace {

// The position of a caption is the value stored in the sfDel option, so reordering the table would
// change the meaning of options already saved.
const char* const kRemovalCaptions[4] = {"None", "All not used by main subfile.", "All non used embedded parts",
                                         "All embedded parts"};
const char* const kDefaultLicenses[3] = {"Redistributable under CCAL version 2.0 : see CAreadme.txt",
                                         "Not redistributable : see NonCAreadme.txt", "Free for non-commercial use."};

// Null when there is no edit manager, so callers must test the result before reading a field.
const TEditSettings* editSettings() {
    TEditManager* manager = editManager();
    return manager ? &manager->settings() : nullptr;
}

// Packs a small number into the client-data pointer of a choice entry. The pointer is never
// dereferenced; transferData casts it back through intptr_t, so mode 2 comes out as 2 again.
void* dataOf(int value) { return reinterpret_cast<void*>(static_cast<intptr_t>(value)); }

}  // namespace

void detectCleanupPrefix(const TLDFile* file, TString& prefix) {
    // Cleared first so that a null file also gives an empty prefix and not the caller's old text.
    prefix = TString();
    if (!file)
        return;
    std::vector<TLDSubFile*> subFiles;
    file->getSubFiles(subFiles);
    // With a single subfile there is nothing to share a prefix with, so the search is not even
    // tried. The second reset discards anything a failed search may have left behind.
    if (subFiles.size() < 2 || !file->suggestNamePrefix(prefix, 2, 3))
        prefix = TString();
}

TFileCleanupDlg::TFileCleanupDlg(wxWindow* parent, TLDFile* file)
    : wxDialog(parent, wxID_ANY, tr("File cleanup"), wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE),
      file_(file) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    grid->AddGrowableCol(1);
    // The row being filled. It is null until the first newRow, and the add helpers below put their
    // control into whatever row was opened last, so newRow has to come before them.
    wxBoxSizer* row = nullptr;
    auto newRow = [&](const char* label) {
        grid->Add(new wxStaticText(this, wxID_ANY, tr(label)), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        row = new wxBoxSizer(wxHORIZONTAL);
        grid->Add(row, 1, wxEXPAND | wxALL, 2);
    };
    auto addText = [&](int i, const char* tip) {
        texts_[i] = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxSize(FromDIP(150), -1));
        texts_[i]->SetToolTip(tr(tip));
        row->Add(texts_[i], 1, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    };
    // The index is the enum value and decides the slot in checks_. transferData visits each slot
    // it lists without a null test, so a new option needs both a control here and an entry there.
    auto addCheck = [&](int i, const char* label, const char* tip) {
        checks_[i] = new wxCheckBox(this, wxID_ANY, tr(label));
        checks_[i]->SetToolTip(tr(tip));
        row->Add(checks_[i], 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    };
    auto addButton = [&](int i, const char* label, const char* tip) {
        buttons_[i] = new wxButton(this, wxID_ANY, tr(label));
        buttons_[i]->SetToolTip(tr(tip));
        row->Add(buttons_[i], 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    };
    newRow("Remove prefix");
    addText(tfPrefixDel, "(file) name prefix to remove from all subfiles.");
    addButton(bDetect, "Detect", "Determine the current most common prefix.");
    newRow("Add prefix");
    addText(tfPrefixAdd, "(file) name prefix to maintain for all subfiles.");
    addButton(bOmrPrefix, "OMR ..", "Construct a prefix using the OMR set name format.");
    newRow("Embed");
    addCheck(cbEmbed, "Unofficial parts", "Embed all used unofficial parts");
    newRow("Remove redirections");
    addCheck(cbMoved, "~Moved", "Replace all '~moved to' parts with their targets.");
    addCheck(cbAlias, "Alias", "Replace all alias parts with their targets.");
    addCheck(cbColoured, "Coloured", "Replace all physiclally coloured parts with their targets.");
    newRow("Remove subfiles");
    sfDel_ = new wxChoice(this, wxID_ANY);
    sfDel_->SetToolTip(tr("Selects how to handle unused subfiles."));
    // Each entry carries its mode as client data, so transferData does not depend on the entry's
    // position in the choice.
    for (int i = 0; i < 4; ++i)
        sfDel_->Append(toWxString(TString(kRemovalCaptions[i])), dataOf(i));
    sfDel_->SetSelection(0);
    row->Add(sfDel_, 1, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    newRow("Header options");
    addCheck(cbOrder, "Official order", "Force the offical (OMR) header line order in all subfiles.");
    addCheck(cbSyncName, "Sync name", "Sync name metas with the subfile filenames.");
    addCheck(cbSyncDescr, "Sync description",
             "Sets the description of subfiles based upon its filename (confirm OMR rules)");
    newRow("Author");
    addText(tfAuthor, "Full author name.");
    addText(tfUser, "Author username");
    addCheck(cbLDrawUser, "LDraw user", "The given username is a user name of the LDraw.org web site.");
    addCheck(cbForceAuthor, "Update existing", "If checked author metas will be updated when they already exist.");
    newRow("License");
    license_ = new wxComboBox(this, wxID_ANY, wxString(), wxDefaultPosition, wxSize(FromDIP(300), -1));
    license_->SetToolTip(tr("Select the license to use for subfiles."));
    // The licences from the settings replace the built-in ones completely; the built-in three are
    // used only if the settings are absent or list none.
    TStringList licenses;
    if (const TEditSettings* settings = editSettings())
        licenses.assignFrom(settings->licenses);
    if (licenses.isEmpty())
        for (const char* l : kDefaultLicenses)
            licenses.add(TString(l));
    fillItemContainer(license_, licenses, TString());
    row->Add(license_, 1, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    addCheck(cbForceLicense, "Update existing", "If checked license metas will be updated when they already exist.");
    top->Add(grid, 1, wxEXPAND | wxALL, 5);

    auto* buttons = new wxGridSizer(1, 6, 0, 0);
    struct Spec {
        int id;
        const char* label;
        const char* tip;
    };
    // The id in each entry selects the slot in buttons_, so this order only decides the layout.
    // Detect and OMR are missing because their rows in the grid have already created them.
    const Spec specs[6] = {{bAccept, "Accept", "Accept and apply"},
                           {bDiscard, "Discard", "Close without saving changes"},
                           {bClear, "Clear settings", "Reset / clear the settings"},
                           {bOmrSettings, "OMR settings", "Load OMR (Official Model Repository) settings ."},
                           {bDefAuthor, "Use default author", "Load the default author settings"},
                           {bTemplates, "Templates", "Manage templates and default options"}};
    for (const Spec& s : specs) {
        // Discard takes wxID_CANCEL and is closed by wxDialog's own handling, which is why it has
        // no handler among those bound below.
        buttons_[s.id] = new wxButton(this, s.id == bDiscard ? wxID_CANCEL : wxID_ANY, tr(s.label));
        buttons_[s.id]->SetToolTip(tr(s.tip));
        buttons->Add(buttons_[s.id], 1, wxEXPAND | wxALL, 3);
    }
    buttons_[bAccept]->SetDefault();
    top->Add(buttons, 0, wxEXPAND | wxALL, 5);
    SetSizerAndFit(top);
    CentreOnParent(wxBOTH);

    // Handlers take no event argument, so each is wrapped in a lambda. It captures the member
    // pointer by value, because the parameter is gone by the time the button is pressed.
    auto on = [this](int b, void (TFileCleanupDlg::*handler)()) {
        buttons_[b]->Bind(wxEVT_BUTTON, [this, handler](wxCommandEvent&) { (this->*handler)(); });
    };
    on(bDetect, &TFileCleanupDlg::onDetect);
    on(bOmrPrefix, &TFileCleanupDlg::onOmrPrefix);
    on(bAccept, &TFileCleanupDlg::onAccept);
    on(bClear, &TFileCleanupDlg::onClearSettings);
    on(bOmrSettings, &TFileCleanupDlg::onOmrSettings);
    on(bDefAuthor, &TFileCleanupDlg::onUseDefaultAuthor);
    on(bTemplates, &TFileCleanupDlg::onTemplates);
    setDialogIcon(this, TString());
}

// One table serves both directions, so a field cannot be read without also being written back. A
// text or check option is added by one line in the matching table; the removal mode and the
// licence need their own code because they use other kinds of control.
void TFileCleanupDlg::transferData(TEmbedOptions& o, bool toRecord) {
    // Which option each text field and check box edits.
    static const std::pair<int, TString TEmbedOptions::*> kTexts[] = {{tfPrefixDel, &TEmbedOptions::prefixDel},
                                                                      {tfPrefixAdd, &TEmbedOptions::prefixAdd},
                                                                      {tfAuthor, &TEmbedOptions::author},
                                                                      {tfUser, &TEmbedOptions::user}};
    static const std::pair<int, bool TEmbedOptions::*> kChecks[] = {
        {cbEmbed, &TEmbedOptions::embedUnOffParts},   {cbMoved, &TEmbedOptions::subtMov},
        {cbAlias, &TEmbedOptions::subtAlias},         {cbColoured, &TEmbedOptions::subtCol},
        {cbOrder, &TEmbedOptions::forceLineOrder},    {cbSyncName, &TEmbedOptions::syncName},
        {cbSyncDescr, &TEmbedOptions::syncDescr},     {cbLDrawUser, &TEmbedOptions::userIsLDraw},
        {cbForceAuthor, &TEmbedOptions::forceAuthor}, {cbForceLicense, &TEmbedOptions::forceLicense}};
    for (const auto& [field, option] : kTexts)
        transferText(texts_[field], &(o.*option), toRecord);
    for (const auto& [box, option] : kChecks)
        transferCheckBox(checks_[box], &(o.*option), toRecord);
    if (toRecord) {
        // dataOf(0) is the fallback if the choice has no usable selection, which makes the result
        // mode 0, "None".
        o.sfDel = int(reinterpret_cast<intptr_t>(getChoiceClientData(sfDel_, dataOf(0))));
    } else {
        // A stored mode outside the table shows as "None".
        sfDel_->SetSelection(0);
        selectChoiceByClientData(sfDel_, dataOf(o.sfDel));
    }
    transferComboText(license_, &o.license, toRecord);
}

void TFileCleanupDlg::onDetect() {
    TString prefix;
    detectCleanupPrefix(file_, prefix);
    // Replaces what was typed, with an empty text when no prefix qualifies. The result is only a
    // proposal and can be edited before Accept.
    texts_[tfPrefixDel]->ChangeValue(toWxString(prefix));
}

void TFileCleanupDlg::onOmrPrefix() {
    // The current text is passed in as the starting value, and the field is written only if the
    // sub-dialog is confirmed.
    TString prefix = fromWxString(texts_[tfPrefixAdd]->GetValue());
    if (runOmrPrefixDlg(this, prefix))
        texts_[tfPrefixAdd]->ChangeValue(toWxString(prefix));
}

void TFileCleanupDlg::onAccept() {
    // A scratch record, needed only to ask hasWork about the present state of the controls. If
    // there is nothing to do, the dialog stays open after the message.
    TEmbedOptions options;
    transferData(options, true);
    if (options.hasWork()) {
        EndModal(wxID_OK);
        return;
    }
    if (TEnvironmentManager* env = environmentManager())
        env->showMessage(TString("Nothing to do given the current options."), TString());
}

void TFileCleanupDlg::onClearSettings() {
    TEmbedOptions options;
    // Goes through a cleared record and not through the controls one by one, so every control that
    // transferData knows is reset.
    options.clear();
    transferData(options, false);
}

void TFileCleanupDlg::onOmrSettings() {
    TEmbedOptions options;
    const TEditSettings* settings = editSettings();
    // Without settings the author and user are passed as empty texts and the flag as false, so the
    // preset still works with no edit manager.
    options.setDefaultsFor(file_, settings ? settings->defAuthor : TString(), settings ? settings->defUser : TString(),
                           settings && settings->defUserIsLDraw);
    // The prefix dialog edits the preset record directly. Only its confirmation copies the whole
    // preset over the controls, including values typed by hand; cancelling keeps them all.
    if (runOmrPrefixDlg(this, options.prefixAdd))
        transferData(options, false);
}

// Touches just the three author controls and leaves "Update existing" and everything else alone.
// Without settings it does nothing, so typed values are not wiped.
void TFileCleanupDlg::onUseDefaultAuthor() {
    const TEditSettings* settings = editSettings();
    if (!settings)
        return;
    texts_[tfAuthor]->ChangeValue(toWxString(settings->defAuthor));
    texts_[tfUser]->ChangeValue(toWxString(settings->defUser));
    checks_[cbLDrawUser]->SetValue(settings->defUserIsLDraw);
}

void TFileCleanupDlg::onTemplates() {
    TEditManager* manager = editManager();
    TLDrawManager* library = manager ? manager->templateLibrary() : nullptr;
    if (!library)
        return;
    TEmbedOptions options;
    // The controls are collected first because Save in the templates dialog stores this record,
    // which must hold what is on screen and not what the dialog was opened with.
    transferData(options, true);
    // True means a template was loaded into options, so the controls are refreshed. Templates
    // saved or deleted in the other dialog do not affect them.
    if (runCleanupTemplatesDlg(this, options, *library))
        transferData(options, false);
}

bool runFileCleanupDlg(wxWindow* parent, TEmbedOptions& options, TLDFile* file) {
    TFileCleanupDlg dialog(parent, file);
    // The runner is given transferData as the way to copy between the caller's options and the
    // controls.
    return runRecordDialog(dialog, options, &TFileCleanupDlg::transferData);
}
