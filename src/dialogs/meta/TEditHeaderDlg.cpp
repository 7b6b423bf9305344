/*
 * Shows the header of a sub file on notebook pages and hands the edited values to the session on
 * Accept. dataToDialog adds the generator's or the scripting page, fills the controls from a
 * TTemplateUse and sets their states. onAccept checks the names, reads the controls into a new
 * TTemplateUse and applies it. Until then the header edits live in the controls, and the history
 * list itself is the store of the history records. historyRow_ tells which of its rows the fields
 * edit, and historyEditGuard keeps the handlers quiet while code changes fields or rows.
 */
#include "dialogs/meta/TEditHeaderDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/datetime.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/odcombo.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "app/TEnvironmentManager.h"
#include "dialogs/common/TControlTransfer.h"
#include "dialogs/common/TDialogIcon.h"
#include "dialogs/common/TDialogLayout.h"
#include "dialogs/common/TListHelpers.h"
#include "dialogs/meta/TMetaLineDlgs.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditSettings.h"
#include "edit/THeaderTags.h"
#include "foundation/TShownPath.h"
#include "foundation/TStringList.h"
#include "foundation/wx/WxString.h"
#include "ldraw/meta/TCommentMetaLine.h"
#include "ldraw/meta/TLDFileTypeMetaLine.h"
#include "ldraw/meta/TLDUserRefMetaLine.h"
#include "ldraw/meta/TLDVocabulary.h"
#include "ldraw/model/TGenPropsPage.h"
#include "ldraw/model/TGeneratorBase.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDSubFile.h"
#include "ldraw/model/TTemplateUse.h"
#include "script/TScriptManager.h"

namespace {

TString valueOf(const wxTextEntry* field) { return fromWxString(field->GetValue()); }
// ChangeValue sends no text event, so filling a field from code does not run its wxEVT_TEXT
// handler. Whatever depends on the new text has to be updated by the caller.
void show(wxTextEntry* field, const TString& text) { field->ChangeValue(toWxString(text)); }

// The model file's folder and name; empty for a file never saved.
TString modelPath(const TLDSubFile* subFile) {
    const TLDFile* file = subFile ? subFile->file() : nullptr;
    // Path and name are joined without a separator, so path() is expected to end in one.
    return file && !file->name().isEmpty() ? file->path() + file->name() : TString();
}

// Null when there is no edit manager, so callers test the result before using it.
TEditSettings* editSettings() {
    TEditManager* manager = editManager();
    return manager ? &manager->settings() : nullptr;
}

// The static lives as long as the program, so a source set once serves each dialog opened later.
// It is returned by reference because setTagSource assigns through it.
TEditHeaderDlg::TTagSource& tagSource() {
    static TEditHeaderDlg::TTagSource source;
    return source;
}

// The constructor passes the length of this table as the literal 3, which has to follow any change
// here.
const char* const kShowKindCaptions[] = {"Show for new models", "Show on first file save", "No auto show"};
const char* const kUniqueText = "subFile name must be unique";
// Shown in the name field while isNewFileName is set. The code tests that flag and not this text
// to tell a placeholder from a real name.
const char* const kNewFile = "[New file]";

// The characters a name (and a name tag) may not hold become "_".
bool fixNameChars(TString& text) {
    // The copy lets the caller rewrite the field only when something changed: "a:b/c" becomes
    // "a_b_c" and gives true, "abc" stays and gives false.
    const TString before = text;
    for (char16_t c : {u':', u'\\', u'/', u'?', u'*'})
        text.replaceChar(c, u'_');
    return text != before;
}

wxStaticText* label(wxWindow* parent, const char* text) { return new wxStaticText(parent, wxID_ANY, tr(text)); }

// Returns the control it was given, so creating, tipping and storing it fit in one expression. A
// null or empty tip sets none.
template <class Control>
Control* tipped(Control* control, const char* tip) {
    if (tip && *tip)
        control->SetToolTip(tr(tip));
    return control;
}

wxString listText(wxListCtrl* list, long row, int column) { return list->GetItemText(row, column); }

}  // namespace

// ---------------------------------------------------------------- scripting page

THeaderScriptPanel::THeaderScriptPanel(wxWindow* parent, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL) {
    auto* box = new wxStaticBoxSizer(wxHORIZONTAL, this, tr("Main"));
    // The controls become children of the static box, not of the panel, as wxStaticBoxSizer
    // expects.
    wxWindow* in = box->GetStaticBox();
    box->Add(label(in, "Source file"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    source_ = tipped(new wxTextCtrl(in, wxID_ANY), "Main lua script source file for this model");
    source_->SetMinSize(wxSize(320, -1));
    box->Add(source_, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    auto* locate = tipped(new wxButton(in, wxID_ANY, tr(".."), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT),
                          "Locate file");
    box->Add(locate, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    auto* templates = tipped(new wxButton(in, wxID_ANY, tr("Templates")), "Create a new script file based upon a template.");
    box->Add(templates, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(box, 0, wxEXPAND | wxALL, 5);
    SetSizer(sizer);
    locate->Bind(wxEVT_BUTTON, &THeaderScriptPanel::onLocate, this);
    templates->Bind(wxEVT_BUTTON, &THeaderScriptPanel::onTemplates, this);
}

// Appends to menu_ without emptying it first, so it is meant to run once per panel, which
// dataToDialog does.
void THeaderScriptPanel::buildTemplatesMenu(TEditManagerSession* session) {
    // Stored before the early return below, because onLocate uses the session for an unsaved file
    // too.
    session_ = session;
    TLDSubFile* subFile = session ? session->subFile() : nullptr;
    // A script made from a template is placed next to the model, so there has to be a saved path
    // before templates are offered. Otherwise the menu holds one disabled line that says so.
    if (!subFile || subFile->isNew() || modelPath(subFile).isEmpty()) {
        menu_.Append(wxWindow::NewControlId(), tr("You need to save the file first."))->Enable(false);
        return;
    }
    TStringList names;
    if (TScriptManager* scripts = scriptManager())
        scripts->listTemplates(names);
    for (int i = 0; i < names.count(); ++i) {
        // Each item gets an id of its own, since the id is all that the menu event brings back to
        // find the template by.
        const int id = wxWindow::NewControlId();
        // The label loses a "&" to the mnemonic: the id keeps the name.
        templates_[id] = names[i];
        wxString caption = toWxString(TString(shownPath(names[i]), true));
        // A caption needs "A&&B" to show "A&B".
        caption.Replace(wxS("&"), wxS("&&"));
        menu_.Append(id, caption);
        menu_.Bind(wxEVT_MENU, &THeaderScriptPanel::onTemplateItem, this, id);
    }
}

// The field shows the path with "/"; what it holds is read back in the program's form.
void THeaderScriptPanel::setScriptFile(const TString& path) { show(source_, TString(shownPath(path), true)); }

TString THeaderScriptPanel::getScriptFile() const { return readCtrlText(source_).withBackslashes(); }

// An id that is not in the map gives an empty name, on which onTemplateItem stops.
TString THeaderScriptPanel::templateOf(int itemId) const {
    auto it = templates_.find(itemId);
    return it == templates_.end() ? TString() : it->second;
}

// Prefers the folder of the current script, or that of the model when the script field is empty,
// and then the folder last used. A current path without a folder part goes straight to lastDir and
// does not try the model's folder.
TString THeaderScriptPanel::locateStartFolder(const TString& current, const TString& modelPath,
                                              const TString& lastDir) {
    TString folder = current.isEmpty() ? modelPath.folderOf(true) : current.folderOf(true);
    return folder.isEmpty() ? lastDir : folder;
}

void THeaderScriptPanel::onLocate(wxCommandEvent&) {
    TEnvironmentManager* env = environmentManager();
    if (!env)
        return;
    const TString current = getScriptFile();
    TLDSubFile* subFile = session_ ? session_->subFile() : nullptr;
    const TString model = modelPath(subFile);
    TEditSettings* settings = editSettings();
    const TString start = locateStartFolder(current, model, settings ? settings->lastFileOpenDir : TString());
    // Starts as the current path and is handed to the file dialog to be replaced. On cancel
    // neither the field nor the script agreement is touched.
    TString chosen = current;
    if (env->openFileDialog(start, TString("Select main script file to use for this session"),
                            TString("Script files|*.lua|All files|*.*"), chosen)) {
        setScriptFile(chosen);
        // Picked here, so the user agreed to run it.
        if (TScriptManager* scripts = scriptManager())
            scripts->agree(chosen);
    }
}

void THeaderScriptPanel::onTemplates(wxCommandEvent&) { PopupMenu(&menu_); }

void THeaderScriptPanel::onTemplateItem(wxCommandEvent& event) {
    const TString name = templateOf(event.GetId());
    TLDSubFile* subFile = session_ ? session_->subFile() : nullptr;
    TScriptManager* scripts = scriptManager();
    // The target is the model's own path with another extension: "car.ldr" leads to "car.lua" in
    // the same folder. An empty path stops the handler before the extension is changed.
    TString target = modelPath(subFile);
    if (name.isEmpty() || target.isEmpty() || !scripts)
        return;
    target.changeExt(TString("lua"));
    // When no file was created, the field keeps its old path and scriptCreated stays as it was.
    if (!scripts->createFromTemplate(name, target, true))
        return;
    setScriptFile(target);
    // readValues passes this on as forceScript. It is not reset here, so it still holds if the
    // user types another path afterwards.
    scriptCreated = true;
}

// ---------------------------------------------------------------- the dialog

void TEditHeaderDlg::setTagSource(TTagSource source) { tagSource() = std::move(source); }

// Builds the four pages that need no session, then the button row. The generator's or the
// scripting page follows in dataToDialog.
TEditHeaderDlg::TEditHeaderDlg(wxWindow* parent, wxWindowID id)
    : wxDialog(parent, id, tr("Edit header"), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX) {
    top_ = new wxBoxSizer(wxVERTICAL);
    notebook_ = new wxNotebook(this, wxID_ANY);
    // The order of these four calls fixes the page numbers. onPageChanged relies on Tags being
    // page 1, counted from 0.
    buildMainPage();
    buildTagsPage();
    buildHelpPage();
    buildHistoryPage();
    top_->Add(notebook_, 1, wxEXPAND | wxALL, 5);

    bottom_ = new wxBoxSizer(wxHORIZONTAL);
    accept_ = tipped(new wxButton(this, wxID_OK, tr("Accept")), "Apply changes and close");
    accept_->SetDefault();
    auto* discard = tipped(new wxButton(this, wxID_CANCEL, tr("Discard")), "Close without saving changes");
    auto* defaults = tipped(new wxButton(this, wxID_ANY, tr("load defaults")),
                            "Load the defualts for the author and license fields");
    uniqueWarning_ = new wxStaticText(this, wxID_ANY, tr(kUniqueText));
    uniqueWarning_->SetForegroundColour(*wxRED);
    showKind_ = tipped(new wxChoice(this, wxID_ANY), "Controls when this dialog is shown");
    TEditSettings* settings = editSettings();
    // Without settings the entry for kind 0 is asked for.
    fillChoiceFromTable(showKind_, settings ? settings->sfHeaderDlgShowKind : 0, kShowKindCaptions, 3);
    for (wxWindow* w : {static_cast<wxWindow*>(accept_), static_cast<wxWindow*>(discard),
                        static_cast<wxWindow*>(defaults)})
        bottom_->Add(w, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // Takes up the free width, which pushes the warning and the show choice to the right edge.
    bottom_->AddStretchSpacer(1);
    bottom_->Add(uniqueWarning_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    bottom_->Add(showKind_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // The warning and the show choice share the right end of the row. checkName shows one and
    // hides the other.
    uniqueWarning_->Hide();
    top_->Add(bottom_, 0, wxEXPAND);
    SetSizer(top_);

    // The handler does not skip the event, so the standard handling of wxID_OK does not close the
    // dialog. It stays open until onAccept calls EndModal itself.
    accept_->Bind(wxEVT_BUTTON, &TEditHeaderDlg::onAccept, this);
    discard->Bind(wxEVT_BUTTON, &TEditHeaderDlg::onDiscard, this);
    defaults->Bind(wxEVT_BUTTON, &TEditHeaderDlg::onLoadDefaults, this);
    notebook_->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, &TEditHeaderDlg::onPageChanged, this);
    // Fitting waits for the show event because dataToDialog still adds a page after this
    // constructor.
    Bind(wxEVT_SHOW, &TEditHeaderDlg::onShow, this);
    setDialogIcon(this, TString());
}

void TEditHeaderDlg::buildMainPage() {
    auto* page = new wxPanel(notebook_);
    auto* grid = new wxFlexGridSizer(2, 5, 5);
    grid->AddGrowableCol(1);
    // A null label leaves an empty cell, which keeps the field in the second column of the grid.
    auto row = [&](wxWindow* labelWindow, wxWindow* field) {
        if (labelWindow)
            grid->Add(labelWindow, 0, wxALIGN_CENTER_VERTICAL);
        else
            grid->AddSpacer(0);
        grid->Add(field, 1, wxEXPAND | wxALIGN_CENTER_VERTICAL);
    };
    // Puts a field that takes the free width, an optional extra control and a button into one grid
    // cell.
    auto withButton = [&](wxWindow* field, wxWindow* extra, wxWindow* button) {
        auto* line = new wxBoxSizer(wxHORIZONTAL);
        line->Add(field, 1, wxALIGN_CENTER_VERTICAL);
        if (extra)
            line->Add(extra, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
        line->Add(button, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
        return line;
    };
    nameLabel_ = label(page, "(sub)file name");
    name_ = tipped(new wxTextCtrl(page, wxID_ANY), "(sub)Model filename, you can only change this in MPD files");
    name_->SetMinSize(wxSize(340, -1));
    row(nameLabel_, name_);
    nameTagLabel_ = label(page, "Name");
    nameTag_ = tipped(new wxTextCtrl(page, wxID_ANY), "Extra name tag");
    row(nameTagLabel_, nameTag_);
    sync_ = tipped(new wxCheckBox(page, wxID_ANY, tr("Sync with filename")),
                   "Automatically set the name tag based upon the current filename");
    row(nullptr, sync_);
    addNameTag_ = tipped(new wxCheckBox(page, wxID_ANY, tr("Add name to new models")),
                         "Checking this will add the name tag to new models. It will be in sync to the filename by default");
    row(nullptr, addNameTag_);
    description_ = tipped(new wxTextCtrl(page, wxID_ANY), "Short model description");
    row(label(page, "Description"), description_);
    author_ = tipped(new wxTextCtrl(page, wxID_ANY), "Author of this model / drawing");
    auto* authorDef = tipped(new wxButton(page, wxID_ANY, tr("Use as def")),
                             "Use the current author as the default for new models");
    grid->Add(label(page, "Author"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(withButton(author_, nullptr, authorDef), 1, wxEXPAND);
    user_ = tipped(new wxTextCtrl(page, wxID_ANY), "Author's username");
    isLDraw_ = tipped(new wxCheckBox(page, wxID_ANY, tr("is LDraw")), "Username is a LDraw.org username");
    auto* userDef = tipped(new wxButton(page, wxID_ANY, tr("Use as def")), "Use the current user as the default new models");
    grid->Add(label(page, "User"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(withButton(user_, isLDraw_, userDef), 1, wxEXPAND);
    license_ = tipped(new wxComboBox(page, wxID_ANY), "License for this model / part");
    auto* licenseDef = new wxButton(page, wxID_ANY, tr("Use as def"));
    grid->Add(label(page, "License"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(withButton(license_, nullptr, licenseDef), 1, wxEXPAND);
    forceOfficial_ = tipped(new wxCheckBox(page, wxID_ANY, tr("Force official format")),
                            "If checked the metas will use the offical line order and spacing.");
    row(label(page, "Options"), forceOfficial_);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid, 0, wxEXPAND | wxALL, 5);
    page->SetSizer(sizer);
    notebook_->AddPage(page, tr("Main"), true);

    // This event comes from typing. Code that sets the name through show() calls syncNameTag
    // itself.
    name_->Bind(wxEVT_TEXT, &TEditHeaderDlg::onFileNameText, this);
    name_->Bind(wxEVT_KILL_FOCUS, &TEditHeaderDlg::onFileNameKillFocus, this);
    nameTag_->Bind(wxEVT_KILL_FOCUS, &TEditHeaderDlg::onNameTagKillFocus, this);
    sync_->Bind(wxEVT_CHECKBOX, &TEditHeaderDlg::onSyncToggled, this);
    authorDef->Bind(wxEVT_BUTTON, &TEditHeaderDlg::onAuthorUseAsDef, this);
    userDef->Bind(wxEVT_BUTTON, &TEditHeaderDlg::onUserUseAsDef, this);
    licenseDef->Bind(wxEVT_BUTTON, &TEditHeaderDlg::onLicenseUseAsDef, this);
}

void TEditHeaderDlg::buildTagsPage() {
    auto* page = new wxPanel(notebook_);
    auto* sizer = new wxBoxSizer(wxVERTICAL);

    auto* misc = new wxStaticBoxSizer(wxVERTICAL, page, tr("Misc"));
    wxWindow* m = misc->GetStaticBox();
    auto* miscGrid = new wxFlexGridSizer(2, 5, 5);
    miscGrid->AddGrowableCol(1);
    bfc_ = tipped(new wxChoice(m, wxID_ANY), "Geometry winding information");
    // The size is taken from the table itself, so captions can be added without a change here.
    // Value 0 is a start that loadValues replaces.
    fillChoiceFromTable(bfc_, 0, bfcCertifyCaptions, int(std::size(bfcCertifyCaptions)));
    category_ = tipped(new wxComboBox(m, wxID_ANY), "Model/part category");
    command_ = tipped(new wxTextCtrl(m, wxID_ANY), "LDraw command line parameters");
    for (auto [text, field] : {std::pair<const char*, wxWindow*>{"BFC", bfc_}, {"Category", category_},
                               {"Command", command_}}) {
        miscGrid->Add(label(m, text), 0, wxALIGN_CENTER_VERTICAL);
        miscGrid->Add(field, 1, wxEXPAND);
    }
    misc->Add(miscGrid, 0, wxEXPAND | wxALL, 5);
    sizer->Add(misc, 0, wxEXPAND | wxALL, 5);

    auto* kw = new wxStaticBoxSizer(wxHORIZONTAL, page, tr("Keywords"));
    wxWindow* k = kw->GetStaticBox();
    auto* kwLeft = new wxBoxSizer(wxVERTICAL);
    keyword_ = tipped(new wxOwnerDrawnComboBox(k, wxID_ANY), "Keyword");
    keywords_ = tipped(new wxListBox(k, wxID_ANY, wxDefaultPosition, wxSize(-1, 90), 0, nullptr, wxLB_SINGLE),
                       "Keyword list");
    kwLeft->Add(keyword_, 0, wxEXPAND | wxBOTTOM, 5);
    kwLeft->Add(keywords_, 1, wxEXPAND);
    auto* kwButtons = new wxBoxSizer(wxVERTICAL);
    kwAdd_ = tipped(new wxButton(k, wxID_ANY, tr("Add")), "Add this keyword to the keyword list");
    kwRemove_ = tipped(new wxButton(k, wxID_ANY, tr("Remove")), "Removed selected items from the keyword list");
    kwClear_ = tipped(new wxButton(k, wxID_ANY, tr("Clear")), "Clear the keyword list");
    for (wxButton* b : {kwAdd_, kwRemove_, kwClear_})
        kwButtons->Add(b, 0, wxEXPAND | wxBOTTOM, 5);
    kw->Add(kwLeft, 1, wxEXPAND | wxALL, 5);
    kw->Add(kwButtons, 0, wxALL, 5);
    sizer->Add(kw, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);

    auto* info = new wxStaticBoxSizer(wxVERTICAL, page, tr("File type and info"));
    wxWindow* f = info->GetStaticBox();
    auto* infoGrid = new wxFlexGridSizer(2, 5, 5);
    infoGrid->AddGrowableCol(1);
    official_ = tipped(new wxCheckBox(f, wxID_ANY, wxEmptyString),
                       "Offical content (e.g. managed through an organisation or central website)");
    type_ = tipped(new wxChoice(f, wxID_ANY), "Content type");
    alias_ = new wxCheckBox(f, wxID_ANY, tr("Alias"));
    physColor_ = tipped(new wxCheckBox(f, wxID_ANY, tr("Physical color")), "Physically coloured part");
    flexSection_ = tipped(new wxCheckBox(f, wxID_ANY, tr("Flexible section")),
                          "Designed to be used in flexible part construction");
    auto* qualifiers = new wxBoxSizer(wxHORIZONTAL);
    for (wxCheckBox* c : {alias_, physColor_, flexSection_})
        qualifiers->Add(c, 0, wxRIGHT, 10);
    extraQualifiers_ = tipped(new wxTextCtrl(f, wxID_ANY), "Extra (unknown) qualifiers");
    date_ = tipped(new wxTextCtrl(f, wxID_ANY), "Release date (YYYY-MM) of this content");
    update_ = tipped(new wxCheckBox(f, wxID_ANY, wxEmptyString), "This is an update of pre existing content");
    infoGrid->Add(label(f, "Offical"), 0, wxALIGN_CENTER_VERTICAL);
    infoGrid->Add(official_, 0);
    infoGrid->Add(label(f, "Type"), 0, wxALIGN_CENTER_VERTICAL);
    infoGrid->Add(type_, 1, wxEXPAND);
    infoGrid->Add(label(f, "Qualifiers"), 0, wxALIGN_CENTER_VERTICAL);
    infoGrid->Add(qualifiers, 0);
    infoGrid->Add(label(f, "Extra qualifiers"), 0, wxALIGN_CENTER_VERTICAL);
    infoGrid->Add(extraQualifiers_, 1, wxEXPAND);
    infoGrid->Add(label(f, "Date"), 0, wxALIGN_CENTER_VERTICAL);
    infoGrid->Add(date_, 1, wxEXPAND);
    infoGrid->Add(label(f, "Update"), 0, wxALIGN_CENTER_VERTICAL);
    infoGrid->Add(update_, 0);
    info->Add(infoGrid, 0, wxEXPAND | wxALL, 5);
    sizer->Add(info, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
    page->SetSizer(sizer);
    notebook_->AddPage(page, tr("Tags"));

    keyword_->Bind(wxEVT_TEXT, &TEditHeaderDlg::onKeywordChanged, this);
    // Escape closes an open suggestion list, not the dialog.
    keyword_->Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        // Skip lets all other keys through, and Escape too once the list is closed, so it then
        // closes the dialog as usual.
        if (event.GetKeyCode() == WXK_ESCAPE && keyword_->IsPopupShown())
            keyword_->Dismiss();
        else
            event.Skip();
    });
    // Selecting a row changes whether Remove is available, so the list shares the handler of the
    // keyword field, which just refreshes the states.
    keywords_->Bind(wxEVT_LISTBOX, &TEditHeaderDlg::onKeywordChanged, this);
    kwAdd_->Bind(wxEVT_BUTTON, &TEditHeaderDlg::onKeywordAdd, this);
    kwRemove_->Bind(wxEVT_BUTTON, &TEditHeaderDlg::onKeywordRemove, this);
    kwClear_->Bind(wxEVT_BUTTON, &TEditHeaderDlg::onKeywordClear, this);
}

void TEditHeaderDlg::buildHelpPage() {
    auto* page = new wxPanel(notebook_);
    // Wrapping is off and a scroll bar is given, so a long help line stays one line on screen as
    // it is in the text.
    help_ = tipped(new wxTextCtrl(page, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(-1, 200),
                                  wxTE_MULTILINE | wxHSCROLL | wxTE_DONTWRAP),
                   "Help text");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(help_, 1, wxEXPAND | wxALL, 5);
    page->SetSizer(sizer);
    notebook_->AddPage(page, tr("Help"));
}

void TEditHeaderDlg::buildHistoryPage() {
    auto* page = new wxPanel(notebook_);
    auto* grid = new wxFlexGridSizer(2, 5, 5);
    grid->AddGrowableCol(1);
    hDate_ = tipped(new wxTextCtrl(page, wxID_ANY), "Mutation date (YYYY-MM)");
    hUser_ = tipped(new wxTextCtrl(page, wxID_ANY), "Name of person who made the changes");
    hIsLDraw_ = tipped(new wxCheckBox(page, wxID_ANY, tr("Is LDraw username")), "The given name is a LDraw username.");
    hText_ = tipped(new wxTextCtrl(page, wxID_ANY), "Short description of the changes made");
    grid->Add(label(page, "Date"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(hDate_, 1, wxEXPAND);
    grid->Add(label(page, "User"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(hUser_, 1, wxEXPAND);
    grid->AddSpacer(0);
    grid->Add(hIsLDraw_, 0);
    grid->Add(label(page, "Text"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(hText_, 1, wxEXPAND);
    // Single selection matches historyRow_, which can name one row only.
    historyList_ = new wxListCtrl(page, wxID_ANY, wxDefaultPosition, wxSize(-1, 150), wxLC_REPORT | wxLC_SINGLE_SEL);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    hAdd_ = tipped(new wxButton(page, wxID_ANY, tr("Add")), "Add as a new history line.");
    hRemove_ = tipped(new wxButton(page, wxID_ANY, tr("Remove")), "Remove the current line.");
    hUp_ = tipped(new wxButton(page, wxID_ANY, tr("Move up")), "Move the current line up if possible.");
    hDown_ = tipped(new wxButton(page, wxID_ANY, tr("Move down")), "Move the current line down if possible.");
    for (wxButton* b : {hAdd_, hRemove_, hUp_, hDown_})
        buttons->Add(b, 0, wxRIGHT, 5);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid, 0, wxEXPAND | wxALL, 5);
    sizer->Add(historyList_, 1, wxEXPAND | wxLEFT | wxRIGHT, 5);
    sizer->Add(buttons, 0, wxALL, 5);
    page->SetSizer(sizer);
    notebook_->AddPage(page, tr("History"));

    // Each edit goes straight into the current row through onHistoryFieldEdit, so the page needs
    // no button to apply it.
    for (wxTextCtrl* t : {hDate_, hUser_, hText_})
        t->Bind(wxEVT_TEXT, &TEditHeaderDlg::onHistoryFieldEdit, this);
    hIsLDraw_->Bind(wxEVT_CHECKBOX, &TEditHeaderDlg::onHistoryFieldEdit, this);
    historyList_->Bind(wxEVT_LIST_ITEM_SELECTED, &TEditHeaderDlg::onHistorySelected, this);
    hAdd_->Bind(wxEVT_BUTTON, &TEditHeaderDlg::onHistoryAdd, this);
    hRemove_->Bind(wxEVT_BUTTON, &TEditHeaderDlg::onHistoryRemove, this);
    hUp_->Bind(wxEVT_BUTTON, &TEditHeaderDlg::onHistoryMoveUp, this);
    hDown_->Bind(wxEVT_BUTTON, &TEditHeaderDlg::onHistoryMoveDown, this);
}

bool TEditHeaderDlg::uniqueWarningShown() const { return uniqueWarning_->IsShown(); }

// Meant to run once, before the dialog is shown, because it appends a page each time. The page has
// to exist before loadValues, which fills it, and updateStates comes last since it reads the
// loaded controls.
void TEditHeaderDlg::dataToDialog(TEditManagerSession* session) {
    session_ = session;
    TLDSubFile* subFile = session ? session->subFile() : nullptr;
    // A sub file with a generator gets the generator's page, or no extra page if the generator
    // offers none. The scripting page is for sub files without a generator.
    if (subFile && subFile->generator()) {
        propsPage_ = subFile->generator()->getPropsPanelFactory();
        if (propsPage_)
            if (auto* panel = static_cast<wxWindow*>(propsPage_->createPanel(notebook_)))
                notebook_->AddPage(panel, toWxString(propsPage_->getCaption()), false);
    } else if (subFile) {
        scriptPage_ = new THeaderScriptPanel(notebook_);
        notebook_->AddPage(scriptPage_, tr("Scripting"), false);
        scriptPage_->buildTemplatesMenu(session);
    }
    loadValues();
    updateStates(true);
}

void TEditHeaderDlg::loadValues() {
    // Without a sub file the controls show the initial values of this record.
    TTemplateUse v;
    TLDSubFile* subFile = session_ ? session_->subFile() : nullptr;
    if (subFile)
        v.readFrom(*subFile, false);
    const bool mpd = subFile && subFile->file() && subFile->file()->isMPD();
    // Only a file that is not an MPD counts as new when its name is empty. In an MPD an empty name
    // is shown as it is and can be edited.
    isNewFileName = v.fileName.isEmpty() && !mpd;
    // Kept so that checkName can tell an untouched name from an edited one.
    loadedName_ = isNewFileName ? TString(kNewFile) : v.fileName;
    show(name_, loadedName_);
    // Not read from the file: the option starts unticked each time and applies to this Accept
    // only.
    forceOfficial_->SetValue(false);
    show(nameTag_, v.nameText);
    show(description_, v.description);
    show(author_, v.author);
    show(user_, v.authorUser);
    TEditSettings* settings = editSettings();
    license_->Clear();
    if (settings)
        fillItemContainer(license_, settings->licenses, TString());
    // Shown after the list is filled, so a licence missing from the known ones still appears as
    // text.
    if (!v.license.isEmpty())
        show(license_, v.license);
    isLDraw_->SetValue(v.authorIsLDraw);
    sync_->SetValue(v.nameSync);
    addNameTag_->SetValue(settings && settings->defAddNameTag);
    // Needs the name, the sync box and isNewFileName to be set already. With sync on, the tag just
    // loaded gives way to the file name.
    syncNameTag();

    // No control shows this value. readValues hands it back to the file type, so an Accept does
    // not lose it.
    preservedKind = v.fileType.partType;
    official_->SetValue(v.fileType.isOfficial);
    std::vector<int> excluded;
    // The types to leave out come as a std::vector and are copied because fillChoiceFromTable
    // takes a TDynArray.
    v.fileType.getExcludedTypes(excluded);
    TDynArray<int> skip;
    for (int t : excluded)
        skip.add(t);
    type_->Clear();
    fillChoiceFromTable(type_, v.fileType.fileTypeCode, fileTypeCaptions, int(std::size(fileTypeCaptions)), &skip);
    physColor_->SetValue(v.fileType.qualifiers[TLDFileTypeInfo::qPhysicalColour]);
    alias_->SetValue(v.fileType.qualifiers[TLDFileTypeInfo::qAlias]);
    flexSection_->SetValue(v.fileType.qualifiers[TLDFileTypeInfo::qFlexibleSection]);
    show(extraQualifiers_, v.fileType.unknownQualifiers);
    show(date_, v.fileType.releaseText);
    // The box stands for release kind 1. readValues writes 1 when it is ticked and 0 otherwise.
    update_->SetValue(v.fileType.releaseKind == 1);

    // Clearing this flag and keywordsFilled makes fillSuggestions gather the suggestions again the
    // next time the Tags page is opened.
    categoriesFilled = false;
    show(category_, v.category);
    keywordsFilled = false;
    fillListFromStrings(keywords_, v.keywords);
    // The entries carry their value as client data, so the match is made by value and not by
    // position. If none matches, the selection stays as it was.
    for (unsigned i = 0; i < bfc_->GetCount(); ++i)
        if (reinterpret_cast<intptr_t>(bfc_->GetClientData(i)) == v.bfcCertify)
            bfc_->SetSelection(int(i));
    show(command_, v.cmdLine);

    // -2 is neither a row nor -1, the mark for no current row. This way selectHistoryRow(0) below
    // does not return early as if nothing had changed.
    historyRow_ = -2;
    historyList_->ClearAll();
    // A date is wider than 70 pixels in the toolkit's fonts here; the comment takes the rest once shown.
    historyList_->InsertColumn(0, tr("Date"), wxLIST_FORMAT_LEFT, 95);
    historyList_->InsertColumn(1, tr("User"), wxLIST_FORMAT_LEFT, 120);
    historyList_->InsertColumn(2, tr("Comment"), wxLIST_FORMAT_LEFT, 200);
    // Appended in the order of the file, not sorted by date.
    for (const THistoryRecord& r : v.history)
        insertHistoryRow(r, false);
    // With an empty list this clears the fields, falls back from 0 to -1 and disables the controls
    // that need a row.
    selectHistoryRow(0);

    TString help;
    v.help.getText(help);
    help_->ChangeValue(toWxString(help));
    // A text list ends each line; the field does not end in an empty line.
    wxString shown = help_->GetValue();
    // Takes off one line end and no more: "A\nB\n" becomes "A\nB", while "A\n\n" becomes "A\n" and
    // keeps its blank line.
    if (shown.EndsWith(wxS("\n")))
        help_->ChangeValue(shown.RemoveLast());
    if (scriptPage_)
        scriptPage_->setScriptFile(v.scriptFile);
    if (propsPage_)
        propsPage_->transferData(true);
}

void TEditHeaderDlg::updateStates(bool setFocus) {
    TLDSubFile* subFile = session_ ? session_->subFile() : nullptr;
    const bool mpd = subFile && subFile->file() && subFile->file()->isMPD();
    // The name can be edited in an MPD only. Elsewhere the field is shown but disabled.
    name_->SetEditable(mpd);
    name_->Enable(mpd);
    nameLabel_->Enable(mpd);
    // While the tag follows the file name it cannot be edited by hand.
    const bool tagFree = !sync_->GetValue();
    nameTag_->Enable(tagFree);
    nameTagLabel_->Enable(tagFree);
    // Focus goes to the first of name, tag and description that can be edited. Handlers pass
    // false, so that a click or a key press does not move the focus.
    if (setFocus) {
        if (name_->IsEnabled())
            name_->SetFocus();
        else if (nameTag_->IsEnabled())
            nameTag_->SetFocus();
        else
            description_->SetFocus();
    }
    kwAdd_->Enable(!keyword_->GetValue().empty());
    kwRemove_->Enable(keywords_->GetSelection() != wxNOT_FOUND);
    kwClear_->Enable(true);
}

void TEditHeaderDlg::syncNameTag() {
    if (!sync_->GetValue())
        return;
    // The placeholder of a new file is not a name, so the tag becomes empty instead of "[New
    // file]".
    const wxString source = isNewFileName ? wxString() : name_->GetValue();
    // Writing only a different text spares the field a needless reset.
    if (source != nameTag_->GetValue())
        nameTag_->ChangeValue(source);
}

// Checks the typed name against the sub file's rules and leaves the answer in the visibility of
// the warning, which onAccept reads. It runs when the name loses focus and again on Accept.
void TEditHeaderDlg::checkName() {
    TLDSubFile* subFile = session_ ? session_->subFile() : nullptr;
    if (!subFile || isNewFileName)
        return;
    TString name = valueOf(name_);
    // Tabbing through an untouched name leaves it as the file has it.
    if (name == loadedName_) {
        // Also clears a warning left by an earlier attempt, for a user who types the loaded name
        // back in.
        uniqueWarning_->Hide();
        showKind_->Show();
        Layout();
        return;
    }
    bool unique = true;
    // Two answers come back. On a false return the text now in name goes into the field and the
    // tag follows it, while unique alone decides about the warning.
    if (!subFile->checkSubFileName(name, unique)) {
        show(name_, name);
        syncNameTag();
    }
    uniqueWarning_->Show(!unique);
    showKind_->Show(unique);
    // Showing and hiding controls does not move their neighbours by itself, so the row is laid out
    // again.
    Layout();
}

void TEditHeaderDlg::checkNameTag() {
    TString tag = valueOf(nameTag_);
    if (fixNameChars(tag))
        show(nameTag_, tag);
}

// Runs when the Tags page is opened, so the suggestions are not gathered for a user who stays on
// the other pages. The flags keep a second visit from filling the lists twice.
void TEditHeaderDlg::fillSuggestions() {
    if (categoriesFilled && keywordsFilled)
        return;
    TStringList categories, keywords;
    // With no source set both lists stay empty, and the flags below are set all the same.
    if (tagSource())
        tagSource()(categories, keywords);
    if (!categoriesFilled) {
        sortUniqueTags(categories);
        // Refilling the combo box may disturb its text, so the loaded or typed category is put
        // back afterwards.
        const wxString keep = category_->GetValue();
        fillItemContainer(category_, categories, TString());
        category_->ChangeValue(keep);
        categoriesFilled = true;
    }
    if (!keywordsFilled) {
        sortUniqueTags(keywords);
        appendItemsAtOnce(keyword_, keywords);
        keywordsFilled = true;
    }
}

void TEditHeaderDlg::onShow(wxShowEvent& event) {
    event.Skip();
    if (!event.IsShown())
        return;
    fitAndCentre(this);
    // The first two columns are 95 and 120 wide, 215 together, and the comment gets the rest but
    // at least 100. A client width of 500 leaves it 285, one of 300 would leave 85 and gives 100.
    if (historyList_->GetColumnCount() == 3)
        historyList_->SetColumnWidth(2, std::max(100, historyList_->GetClientSize().GetWidth() - 215));
}

void TEditHeaderDlg::onFileNameText(wxCommandEvent&) { syncNameTag(); }

void TEditHeaderDlg::onFileNameKillFocus(wxFocusEvent& event) {
    checkName();
    // Focus events have to be skipped so that the native control can do its own focus handling.
    event.Skip();
}

void TEditHeaderDlg::onNameTagKillFocus(wxFocusEvent& event) {
    checkNameTag();
    event.Skip();
}

void TEditHeaderDlg::onSyncToggled(wxCommandEvent&) {
    // The states come first, so the tag field is locked or freed before the name is copied.
    // Turning sync off leaves the last tag in place for editing.
    updateStates(false);
    syncNameTag();
}

// This button and the two like it below change the defaults on the click itself, so a later
// Discard does not take them back.
void TEditHeaderDlg::onAuthorUseAsDef(wxCommandEvent&) {
    if (TEditSettings* s = editSettings())
        setDefaultAuthor(*s, readCtrlText(author_));
}

void TEditHeaderDlg::onUserUseAsDef(wxCommandEvent&) {
    if (TEditSettings* s = editSettings())
        setDefaultUser(*s, readCtrlText(user_), isLDraw_->GetValue());
}

void TEditHeaderDlg::onLicenseUseAsDef(wxCommandEvent&) {
    if (TEditSettings* s = editSettings())
        setDefaultLicense(*s, readCtrlText(license_));
}

// Overwrites the author, user and licence controls. The licence is replaced even when the default
// is empty.
void TEditHeaderDlg::onLoadDefaults(wxCommandEvent&) {
    TEditSettings* s = editSettings();
    if (!s)
        return;
    showDefaultUser(*s, author_, user_, isLDraw_);
    show(license_, s->defLicense);
}

void TEditHeaderDlg::onKeywordChanged(wxCommandEvent&) { updateStates(false); }

void TEditHeaderDlg::onKeywordAdd(wxCommandEvent&) {
    keywords_->Append(keyword_->GetValue());
    updateStates(false);
}

void TEditHeaderDlg::onKeywordRemove(wxCommandEvent&) {
    const int at = keywords_->GetSelection();
    // Nothing may be selected, and Delete needs a valid index.
    if (at != wxNOT_FOUND)
        keywords_->Delete(unsigned(at));
    updateStates(false);
}

void TEditHeaderDlg::onKeywordClear(wxCommandEvent&) {
    keywords_->Clear();
    updateStates(false);
}

void TEditHeaderDlg::onPageChanged(wxBookCtrlEvent& event) {
    event.Skip();
    // Page 1 is Tags, by the order of the build calls in the constructor.
    if (event.GetSelection() == 1)
        fillSuggestions();
}

// The header values have not left the controls yet, so closing is enough to drop them.
void TEditHeaderDlg::onDiscard(wxCommandEvent&) { EndModal(wxID_CANCEL); }

// ---------------------------------------------------------------- history page

int TEditHeaderDlg::findHistoryInsertPos(const TString& date, int skipRow) const {
    // Dates are compared as text. In the YYYY-MM form that is also the order in time: "2019-11"
    // sorts before "2020-02".
    const wxString key = toWxString(date);
    // Searching from the end places a record after the rows that have the same date.
    for (int row = historyList_->GetItemCount() - 1; row >= 0; --row) {
        // skipRow is the row being moved. Its own date must not count in the search, and -1 stands
        // for a record that is not in the list yet.
        if (row == skipRow)
            continue;
        // The result counts as if skipRow were already removed. With 2019-01, 2020-05 and 2021-03,
        // changing row 0 to 2020-07 stops at row 1. Since that is below row 0 the answer is 1 and
        // not 2, which is between the two others once row 0 is gone.
        if (listText(historyList_, row, 0).compare(key) <= 0)
            return skipRow >= 0 && row > skipRow ? row : row + 1;
    }
    // No row has the same or an earlier date, so the record goes to the top.
    return 0;
}

int TEditHeaderDlg::insertHistoryRow(const THistoryRecord& record, bool sorted) {
    const int at = sorted ? findHistoryInsertPos(record.date, -1) : historyList_->GetItemCount();
    // The row is inserted empty first because transferHistoryRow ignores rows that do not exist.
    historyList_->InsertItem(at, wxString());
    // transferHistoryRow serves both directions and takes a reference it may write to, hence the
    // copy of the const record.
    THistoryRecord copy = record;
    transferHistoryRow(at, copy, false);
    return at;
}

// Moves one record between a row and its columns. For a row outside the list, reading gives a
// cleared record and writing does nothing, so callers can pass -1.
void TEditHeaderDlg::transferHistoryRow(int row, THistoryRecord& record, bool toRecord) {
    const bool inside = row >= 0 && row < historyList_->GetItemCount();
    if (toRecord) {
        if (!inside) {
            record.clear();
            return;
        }
        record.setDate(fromWxString(listText(historyList_, row, 0)));
        record.setUserText(fromWxString(listText(historyList_, row, 1)));
        record.setText(fromWxString(listText(historyList_, row, 2)));
        return;
    }
    if (!inside)
        return;
    historyList_->SetItem(row, 0, toWxString(record.date));
    // The user column holds one text for both the name and the LDraw flag. getUserText builds it
    // and setUserText takes it back in.
    historyList_->SetItem(row, 1, toWxString(record.getUserText()));
    historyList_->SetItem(row, 2, toWxString(record.text));
}

void TEditHeaderDlg::transferHistoryFields(THistoryRecord& record, bool toRecord) {
    // Keeps onHistoryFieldEdit from treating the values set here as typed by the user. The guard
    // ends up true whatever it was before, so a caller that needs it off has to clear it after
    // this call.
    historyEditGuard = false;
    if (toRecord) {
        record.date = valueOf(hDate_);
        record.user = valueOf(hUser_);
        record.userIsLDraw = hIsLDraw_->GetValue();
        record.text = valueOf(hText_);
    } else {
        show(hDate_, record.date);
        show(hUser_, record.user);
        hIsLDraw_->SetValue(record.userIsLDraw);
        show(hText_, record.text);
    }
    historyEditGuard = true;
}

// Makes a row current: its record goes into the fields, the list shows it selected and the buttons
// follow. Choosing the row that is already current does nothing, so code that changed the rows
// first sets historyRow_ to -2 to force a reload.
void TEditHeaderDlg::selectHistoryRow(int row) {
    if (row == historyRow_)
        return;
    historyRow_ = row;
    THistoryRecord record;
    transferHistoryRow(row, record, true);
    transferHistoryFields(record, false);
    // -1 is the one value for no current row, so anything lower is brought up to it.
    if (historyRow_ < -1) {
        historyRow_ = -1;
    } else {
        // A row past the end becomes the last one. In an empty list that gives -1, so nothing is
        // selected.
        if (historyRow_ >= historyList_->GetItemCount())
            historyRow_ = historyList_->GetItemCount() - 1;
        if (historyRow_ >= 0) {
            // SetItemState sends a selection event, which would come back here through
            // onHistorySelected.
            historyEditGuard = false;
            historyList_->SetItemState(historyRow_, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                                       wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
            historyEditGuard = true;
        }
    }
    updateHistoryButtons();
}

void TEditHeaderDlg::updateHistoryButtons() {
    // Without a current row there is nothing for the fields to write into, so they are disabled
    // along with Remove.
    const bool current = historyRow_ >= 0;
    for (wxWindow* w : {static_cast<wxWindow*>(hDate_), static_cast<wxWindow*>(hUser_), static_cast<wxWindow*>(hText_),
                        static_cast<wxWindow*>(hIsLDraw_), static_cast<wxWindow*>(hRemove_)})
        w->Enable(current);
    const int n = historyList_->GetItemCount();
    const wxString date = current && historyRow_ < n ? listText(historyList_, historyRow_, 0) : wxString();
    // Rows may trade places only with a neighbour of the same date, so the move buttons do not
    // break the date order. With 2020-05, 2020-05 and 2021-01 and row 1 current, Up is enabled and
    // Down is not.
    hUp_->Enable(historyRow_ > 0 && historyRow_ < n && listText(historyList_, historyRow_ - 1, 0) == date);
    hDown_->Enable(current && historyRow_ < n - 1 && listText(historyList_, historyRow_ + 1, 0) == date);
    hAdd_->Enable(true);
}

// Moves a row by deleting it and inserting it again. The target counts in the list without the
// moved row, as findHistoryInsertPos returns it.
void TEditHeaderDlg::moveHistoryRow(int from, int to) {
    if (from == to || from < 0 || from >= historyList_->GetItemCount())
        return;
    // The three texts are saved first, because deleting the row drops them.
    wxString texts[3];
    for (int c = 0; c < 3; ++c)
        texts[c] = listText(historyList_, from, c);
    // Deleting, inserting and selecting can send selection events that would load another row into
    // the fields halfway through.
    historyEditGuard = false;
    historyList_->DeleteItem(from);
    // Clamped after the deletion, when the count is one lower. In a list of three a target of 5
    // becomes 2, which is the end.
    to = std::clamp(to, 0, historyList_->GetItemCount());
    historyList_->InsertItem(to, texts[0]);
    historyList_->SetItem(to, 1, texts[1]);
    historyList_->SetItem(to, 2, texts[2]);
    // When the moved row is the current one, the index and the selection go with it, so further
    // typing still reaches the same record.
    if (from == historyRow_) {
        historyRow_ = to;
        historyList_->SetItemState(to, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                                   wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    }
    historyEditGuard = true;
}

void TEditHeaderDlg::onHistoryFieldEdit(wxCommandEvent&) {
    if (!historyEditGuard)
        return;
    THistoryRecord record;
    transferHistoryFields(record, true);
    const bool current = historyRow_ >= 0 && historyRow_ < historyList_->GetItemCount();
    if (current) {
        // Compared before the row is overwritten, since afterwards both texts would be equal.
        const bool dateChanged = valueOf(hDate_) != fromWxString(listText(historyList_, historyRow_, 0));
        // The row shows the fields as typed; the user text in its bracket form.
        historyList_->SetItem(historyRow_, 0, hDate_->GetValue());
        historyList_->SetItem(historyRow_, 1, toWxString(record.getUserText()));
        historyList_->SetItem(historyRow_, 2, hText_->GetValue());
        // The row moves while the date is being typed. If the new date still fits, the search
        // returns the row's own index and the move does nothing: row 1 of 2019-01, 2020-05 and
        // 2021-03 changed to 2020-06 gives 1 again.
        if (dateChanged)
            moveHistoryRow(historyRow_, findHistoryInsertPos(record.date, historyRow_));
    }
    // A changed date can give the row a neighbour of the same date or take one away, which decides
    // about the move buttons.
    updateHistoryButtons();
}

void TEditHeaderDlg::onHistorySelected(wxListEvent& event) {
    // Selections made by code arrive with the guard off and are ignored. Those made by the user
    // load the row.
    if (historyEditGuard)
        selectHistoryRow(int(event.GetIndex()));
}

void TEditHeaderDlg::onHistoryAdd(wxCommandEvent&) {
    THistoryRecord record;
    record.initNew();
    // Goes in after the last row whose date is not later than its own.
    const int row = insertHistoryRow(record, true);
    selectHistoryRow(row);
}

void TEditHeaderDlg::onHistoryRemove(wxCommandEvent&) {
    const int old = historyRow_;
    if (old < 0 || old >= historyList_->GetItemCount())
        return;
    // Removing the selected row can make the list report another selection, which must not load
    // while historyRow_ still holds the old index.
    historyEditGuard = false;
    historyList_->DeleteItem(old);
    historyEditGuard = true;
    const int n = historyList_->GetItemCount();
    // The next row takes over the old index, so without -2 the fields would keep the removed
    // record.
    historyRow_ = -2;
    // Stays at the same index or moves to the new last row: removing row 2 of three leads to row
    // 1. Removing the only row gives -1, which clears and disables the fields.
    selectHistoryRow(std::min(old, n - 1));
}

void TEditHeaderDlg::onHistoryMoveUp(wxCommandEvent&) {
    moveHistoryRow(historyRow_, historyRow_ - 1);
    // The row has new neighbours after the move, so the move buttons are worked out again.
    updateHistoryButtons();
}

void TEditHeaderDlg::onHistoryMoveDown(wxCommandEvent&) {
    moveHistoryRow(historyRow_, historyRow_ + 1);
    updateHistoryButtons();
}

// ---------------------------------------------------------------- accept

void TEditHeaderDlg::readValues(TTemplateUse& v) {
    // The lists are emptied before they are read, so v ends up with exactly what the controls
    // hold.
    v.keywords.clear();
    readListToStrings(keywords_, v.keywords);
    v.help.clear();
    const wxString help = help_->GetValue();
    if (!help.empty())
        v.help.setText(fromWxString(help));
    v.history.clear();
    // The records leave in the order shown, which makes moves within one date count.
    for (int row = 0; row < historyList_->GetItemCount(); ++row) {
        THistoryRecord r;
        transferHistoryRow(row, r, true);
        v.history.push_back(r);
    }
    // Reads the value stored with the selected entry and not its position, which may differ from
    // it where types were left out. No selection gives 0.
    auto clientOf = [](wxChoice* choice) {
        const int at = choice->GetSelection();
        return at == wxNOT_FOUND ? 0 : int(reinterpret_cast<intptr_t>(choice->GetClientData(unsigned(at))));
    };
    v.fileType.set(clientOf(type_), official_->GetValue(), valueOf(date_), update_->GetValue() ? 1 : 0,
                   alias_->GetValue(), physColor_->GetValue(), flexSection_->GetValue(),
                   readCtrlText(extraQualifiers_), preservedKind);
    v.officialLineOrder = forceOfficial_->GetValue();
    // With a generator there is no scripting page, so the script path is empty and forceScript
    // false.
    v.scriptFile = scriptPage_ ? scriptPage_->getScriptFile() : TString();
    v.forceScript = scriptPage_ && scriptPage_->scriptCreated;
    v.bfcCertify = clientOf(bfc_);
    v.cmdLine = readCtrlText(command_);
    v.category = readCtrlText(category_);
    v.license = readCtrlText(license_);
    v.authorUser = readCtrlText(user_);
    v.author = readCtrlText(author_);
    v.description = readCtrlText(description_);
    v.authorIsLDraw = isLDraw_->GetValue();
    v.nameSync = sync_->GetValue();
    v.nameText = valueOf(nameTag_);
    v.fileName = valueOf(name_);
}

void TEditHeaderDlg::onAccept(wxCommandEvent&) {
    // Focus events come late (GTK): the name checks run here before anything is read.
    checkName();
    checkNameTag();
    TEnvironmentManager* env = environmentManager();
    // checkName has just run, so a visible warning means the name in the field is taken. The focus
    // goes to the name and the dialog stays open.
    if (uniqueWarning_->IsShown()) {
        if (env)
            env->showMessage(TString(kUniqueText), TString());
        name_->SetFocus();
        return;
    }
    if (!session_)
        return;
    TTemplateUse v;
    readValues(v);
    // A generator page writes its values inside the header's change group.
    bool pageOk = true;
    // The function captures the local pageOk by reference, so it must not be called after onAccept
    // has returned. Without a generator page it stays empty and pageOk stays true.
    std::function<void()> pageApply;
    if (propsPage_)
        pageApply = [this, &pageOk] { pageOk = propsPage_->transferData(false); };
    // On failure the dialog stays open with all fields as typed, and the settings below are not
    // touched.
    if (!session_->applyHeaderValues(v, pageApply))
        return;
    TEditSettings* s = editSettings();
    if (s) {
        s->defAddNameTag = addNameTag_->GetValue();
        // metaDefaults keeps its own copy of this option, which has to match the settings.
        metaDefaults().defAddNameTag = s->defAddNameTag;
        addKnownLicense(s->licenses, v.license);
        // An author is offered as the default only while none is set, and not if it is empty or
        // the fixed name tested here. notice comes last in the condition, so it is not called
        // unless the other tests hold. Author and user are then set together.
        if (s->defAuthor.isEmpty() && !v.author.isEmpty() && !v.author.equals(TString("Zarvo"), true) && env &&
            env->notice(6)) {
            setDefaultAuthor(*s, v.author);
            setDefaultUser(*s, v.authorUser, v.authorIsLDraw);
        }
        // The same for the licence, asked on its own, so the user can accept one default and
        // refuse the other.
        if (s->defLicense.isEmpty() && !v.license.isEmpty() && env && env->notice(7)) {
            setDefaultLicense(*s, v.license);
        }
    }
    // The header is already applied here, but the generator page reported a failure, so the dialog
    // stays open. The show choice below is then not stored yet.
    if (!pageOk)
        return;
    if (s) {
        const int at = showKind_->GetSelection();
        s->sfHeaderDlgShowKind =
            at == wxNOT_FOUND ? 0 : int(reinterpret_cast<intptr_t>(showKind_->GetClientData(unsigned(at))));
    }
    EndModal(wxID_OK);
}

// Runs the dialog for the session's sub file and gives true only when onAccept closed it. Without
// a session or a sub file nothing is shown and the result is false.
bool runEditHeaderDlg(wxWindow* parent, TEditManagerSession* session) {
    if (!session || !session->subFile())
        return false;
    TEditHeaderDlg dialog(parent);
    // Has to come before ShowModal, so that the dialog is fitted with all its pages and values in
    // place.
    dialog.dataToDialog(session);
    return dialog.ShowModal() == wxID_OK;
}
