/*
 * Builds a four-page notebook dialog over an options record owned by the caller, moves values
 * between the two, and registers the dialog with the export code. Values enter the controls
 * through transferData(false) and return through transferData(true) on Export and Close; the modal
 * result tells the two apart. The include files exist in three places that must agree: includes_
 * is the working copy, inclList_ shows it row for row, and inclName_ with inclPos_ edits the entry
 * at selection_. While code changes these controls, updating_ mutes their handlers. The install
 * function at the end links the dialog, the progress window and the view command, and its
 * counterpart unlinks them.
 */
#include "dialogs/export/TPovExportDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/gbsizer.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/progdlg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "app/TAppEnv.h"
#include "app/TEnvironmentManager.h"
#include "app/TProgressDialogLink.h"
#include "dialogs/common/TControlTransfer.h"
#include "dialogs/common/TDialogIcon.h"
#include "dialogs/common/TDialogKeys.h"
#include "dialogs/common/TListHelpers.h"
#include "dialogs/common/TProgressDlgHolder.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "export/TPovExportOptions.h"
#include "export/TViewPovExport.h"
#include "foundation/wx/WxString.h"
#include "view/TEditWindowActions.h"
#include "view/TEditorView.h"

namespace {

// Captions and tips are taken as UTF-8, so a literal with non-ASCII characters does not depend on
// the system locale.
wxString povWx(const char* text) { return wxString::FromUTF8(text); }

constexpr int kFlags = wxALL | wxALIGN_CENTER_VERTICAL;

// The sub-folders of the POV-Ray configuration folder; the index of "default", -1 without it.
int listPovCfgFolders(std::vector<TString>& names) {
    // Cleared before the environment is looked up, so a caller that gets -1 for a missing
    // environment also gets an empty list and not its old contents.
    names.clear();
    const TAppEnv* env = appEnv();
    if (!env)
        return -1;
    TStringList list;
    const int found = env->listPovConfigs(list);
    for (int i = 0; i < list.count(); ++i)
        names.push_back(list[i]);
    return found;
}

// The object slot of an include entry holds the position number itself, cast to a pointer; it is
// not an address and must not be dereferenced. A number outside 0 to povIncludePosCount - 1 reads
// as top, which keeps the result usable as an index into povIncludePosCaptions.
TPovIncludePos entryPos(const TStringList& list, int i) {
    const auto v = reinterpret_cast<intptr_t>(list.objectAt(i));
    return v >= 0 && v < povIncludePosCount ? TPovIncludePos(v) : top;
}

TPropDlgFrame povExportFrame() {
    TPropDlgFrame frame;
    frame.placement = TPropDlgFrame::placementNone;
    frame.tips = TAcceptDiscardTips{"Generate the POV ray files.", nullptr, "Export"};
    frame.rowsBorder = 0;
    frame.windowName = "wxID_ANY";
    return frame;
}

}  // namespace

// Creates the controls and binds their events but loads no values; loadValues and laidOut do that
// later. The view may be null: the dialog then has no session and counts as not being in animation
// mode.
TPovExportDlg::TPovExportDlg(wxWindow* parent, TPovExportOptions& options, TEditorView* view)
    : TPropDlgBuilder(parent, nullptr, view ? view->session() : nullptr, TString("POV-Ray export"), povExportFrame()),
      options_(options),
      view_(view) {
    notebook_ = new wxNotebook(this, wxNewId(), wxDefaultPosition, wxDefaultSize, 0, povWx("ID_NOTEBOOK1"));
    int nameNr = 1;
    // One counter serves all kinds of control, so the number in a window name is its place in the
    // creation order: the first page starts with ID_STATICTEXT1, ID_TEXTCTRL2, ID_BUTTON3. Adding
    // a control in the middle renumbers the names of those created after it.
    auto nextName = [&nameNr](const char* kind) { return povWx(kind) + wxString::Format("%d", nameNr++); };
    auto label = [&](wxWindow* parent, const char* text) {
        return new wxStaticText(parent, wxNewId(), povWx(text), wxDefaultPosition, wxDefaultSize, 0,
                                nextName("ID_STATICTEXT"));
    };
    auto text = [&](wxWindow* parent, int width, const char* tip) {
        auto* t = new wxTextCtrl(parent, wxNewId(), wxString(), wxDefaultPosition, wxSize(width, -1), 0,
                                 wxDefaultValidator, nextName("ID_TEXTCTRL"));
        t->SetToolTip(povWx(tip));
        return t;
    };
    // Small buttons fit their caption (a fixed 25 pixels hides it under GTK).
    auto button = [&](wxWindow* parent, const char* caption, const char* tip, bool small) {
        auto* b = new wxButton(parent, wxNewId(), povWx(caption), wxDefaultPosition, wxDefaultSize,
                               small ? wxBU_EXACTFIT : 0, wxDefaultValidator, nextName("ID_BUTTON"));
        b->SetToolTip(povWx(tip));
        return b;
    };
    auto check = [&](wxWindow* parent, const char* caption, const char* tip) {
        auto* c = new wxCheckBox(parent, wxNewId(), povWx(caption), wxDefaultPosition, wxDefaultSize, 0,
                                 wxDefaultValidator, nextName("ID_CHECKBOX"));
        c->SetToolTip(povWx(tip));
        return c;
    };

    // ---- Main options
    auto* mainPage = new wxPanel(notebook_, wxNewId(), wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL,
                                 povWx("ID_PANEL1"));
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    // Column 1 holds the fields, so a wider dialog stretches the folder and basename rows while
    // the labels keep their width.
    grid->AddGrowableCol(1);
    grid->Add(label(mainPage, "Folder"), 0, kFlags, 5);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    dstDir_ = text(mainPage, 450, "Destination root folder");
    row->Add(dstDir_, 1, kFlags, 5);
    wxButton* browseDst = button(mainPage, "...", "Browse for an absolute folder", true);
    row->Add(browseDst, 0, kFlags, 5);
    wxButton* defDst = button(mainPage, "def", "Set the default (dynamic) destination folder.", true);
    row->Add(defDst, 0, kFlags, 5);
    grid->Add(row, 1, wxEXPAND, 0);
    grid->Add(label(mainPage, "Basename"), 0, kFlags, 5);
    row = new wxBoxSizer(wxHORIZONTAL);
    baseName_ = text(mainPage, -1, "Base filename to use for generated files.");
    row->Add(baseName_, 1, kFlags, 5);
    wxButton* defBase = button(mainPage, "def", "Set the default (dynamic) basename.", true);
    row->Add(defBase, 0, kFlags, 5);
    grid->Add(row, 1, wxEXPAND, 0);
    fpsLabel_ = label(mainPage, "Override fps");
    grid->Add(fpsLabel_, 0, kFlags, 5);
    fps_ = text(mainPage, -1, "Alternative FPS to use if set to >0.");
    grid->Add(fps_, 0, kFlags, 5);
    mainPage->SetSizer(grid);
    notebook_->AddPage(mainPage, povWx("Main options"));

    // ---- POV Options
    auto* povPage = new wxPanel(notebook_, wxNewId(), wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL,
                                povWx("ID_PANEL2"));
    auto* povSizer = new wxBoxSizer(wxVERTICAL);
    // Controls inside a static box are created as children of the box, not of the page, which is
    // the parent wxWidgets expects for the contents of a wxStaticBoxSizer.
    auto* optionsBox = new wxStaticBoxSizer(wxVERTICAL, povPage, povWx("Options"));
    grid = new wxFlexGridSizer(2, 0, 0);
    grid->Add(label(optionsBox->GetStaticBox(), "Code donor"), 0, kFlags, 5);
    cfgSubName_ = new wxChoice(optionsBox->GetStaticBox(), wxNewId(), wxDefaultPosition, wxDefaultSize, 0, nullptr, 0,
                               wxDefaultValidator, povWx("ID_CHOICE1"));
    cfgSubName_->SetToolTip(povWx("Generator donor/configuration files source folder."));
    grid->Add(cfgSubName_, 0, kFlags, 5);
    grid->Add(label(optionsBox->GetStaticBox(), "Assumed gamma"), 0, kFlags, 5);
    gamma_ = text(optionsBox->GetStaticBox(), 40, "Gamma value to use.");
    grid->Add(gamma_, 0, kFlags, 5);
    wxWindow* optionsParent = optionsBox->GetStaticBox();
    // A labelled row of controls side by side; put adds one to it.
    auto optionRow = [&](const char* caption) {
        grid->Add(label(optionsParent, caption), 0, kFlags, 5);
        auto* controls = new wxBoxSizer(wxHORIZONTAL);
        grid->Add(controls, 0, 0, 0);
        return controls;
    };
    // Returns the control with its own type, so creating it, placing it and assigning it to a
    // member fit in one statement without a cast.
    auto put = [](wxBoxSizer* controls, auto* control) {
        controls->Add(control, 0, kFlags, 5);
        return control;
    };
    row = optionRow("Fake seams");
    doSeams_ = put(row, check(optionsParent, "Enable", "Fakes seams inbetween bricks by scaling them slightly."));
    seamSize_ = put(row, text(optionsParent, 40, "Width of the seams."));
    row = optionRow("Radiosity");
    doRadiosity_ = put(row, check(optionsParent, "Enable", "Sets the initial radiosity state."));
    doRadiosityHQ_ = put(row, check(optionsParent, "Use HQ", "Use HQ settings if radiosity is enabed."));
    row = optionRow("Extras");
    doFloor_ = put(row, check(optionsParent, "Show floor", "Enable the floor plane."));
    doSky_ = put(row, check(optionsParent, "Show skysphere", "Enable the skysphere."));
    grid->Add(label(optionsBox->GetStaticBox(), "Advanced"), 0, kFlags, 5);
    doCorFOV_ = check(optionsBox->GetStaticBox(), "FOV corrections",
                      "Compensates the FOV, if needed, inorder to keep the framing similar to Zarvo's preview.");
    grid->Add(doCorFOV_, 0, kFlags, 5);
    optionsBox->Add(grid, 0, wxEXPAND, 0);
    povSizer->Add(optionsBox, 0, wxALL | wxEXPAND, 5);
    auto* prefixBox = new wxStaticBoxSizer(wxHORIZONTAL, povPage, povWx("Prefixes"));
    prefixBox->Add(label(prefixBox->GetStaticBox(), "Textures"), 0, kFlags, 5);
    texPreFix_ = text(prefixBox->GetStaticBox(), 60, "Prefix to use for all generated texture objects.");
    prefixBox->Add(texPreFix_, 0, kFlags, 5);
    prefixBox->Add(label(prefixBox->GetStaticBox(), "Material"), 0, kFlags, 5);
    matPreFix_ = text(prefixBox->GetStaticBox(), 60, "Prefix to use for all generated material objects.");
    prefixBox->Add(matPreFix_, 0, kFlags, 5);
    prefixBox->Add(label(prefixBox->GetStaticBox(), "Subfiles"), 0, kFlags, 5);
    sfPreFix_ = text(prefixBox->GetStaticBox(), 60, "Prefix to use for all generated subfile (mesh) objects.");
    prefixBox->Add(sfPreFix_, 0, kFlags, 5);
    povSizer->Add(prefixBox, 0, wxALL | wxEXPAND, 5);
    povPage->SetSizer(povSizer);
    notebook_->AddPage(povPage, povWx("POV Options"));

    // ---- POV Include files
    auto* inclPage = new wxPanel(notebook_, wxNewId(), wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL,
                                 povWx("ID_PANEL3"));
    auto* inclSizer = new wxBoxSizer(wxVERTICAL);
    grid = new wxFlexGridSizer(2, 0, 0);
    grid->AddGrowableCol(1);
    inclNameLabel_ = label(inclPage, "Filename");
    grid->Add(inclNameLabel_, 0, kFlags, 5);
    row = new wxBoxSizer(wxHORIZONTAL);
    inclName_ = text(inclPage, -1, "(rel/abs) filename of the current selected includefile.");
    row->Add(inclName_, 1, kFlags, 5);
    inclBrowse_ = button(inclPage, "...", "Browse for an absolute include file.", true);
    row->Add(inclBrowse_, 0, kFlags, 5);
    grid->Add(row, 1, wxEXPAND, 0);
    inclPosLabel_ = label(inclPage, "Include location");
    grid->Add(inclPosLabel_, 0, kFlags, 5);
    inclPos_ = new wxChoice(inclPage, wxNewId(), wxDefaultPosition, wxDefaultSize, 0, nullptr, 0, wxDefaultValidator,
                            povWx("ID_CHOICE2"));
    inclPos_->SetToolTip(povWx("Indicated where to insert the include statement inside the main pov script."));
    grid->Add(inclPos_, 0, kFlags, 5);
    inclSizer->Add(grid, 0, wxEXPAND, 0);
    row = new wxBoxSizer(wxHORIZONTAL);
    // Single selection matches selection_, which can name one entry at most. The columns are added
    // in laidOut, once the width is known.
    inclList_ = new wxListCtrl(inclPage, wxNewId(), wxDefaultPosition, wxSize(-1, 160),
                               wxLC_REPORT | wxLC_SINGLE_SEL | wxVSCROLL | wxALWAYS_SHOW_SB, wxDefaultValidator,
                               povWx("ID_LISTCTRL1"));
    inclList_->SetToolTip(povWx("Inlude files."));
    row->Add(inclList_, 1, wxALL | wxEXPAND, 5);
    auto* column = new wxBoxSizer(wxVERTICAL);
    new_ = button(inclPage, "New", "Add a new include file.", false);
    delete_ = button(inclPage, "Delete", "Remove the selected include file.", false);
    up_ = button(inclPage, "Up", "Move item up.", false);
    down_ = button(inclPage, "Down", "Move item down.", false);
    clear_ = button(inclPage, "Clear", "Clear include list.", false);
    for (wxButton* b : {new_, delete_, up_, down_, clear_})
        column->Add(b, 0, wxALL | wxEXPAND, 3);
    row->Add(column, 0, 0, 0);
    inclSizer->Add(row, 1, wxEXPAND, 0);
    inclPage->SetSizer(inclSizer);
    notebook_->AddPage(inclPage, povWx("POV Include files"));

    // ---- INI Options
    auto* iniPage = new wxPanel(notebook_, wxNewId(), wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL,
                                povWx("ID_PANEL4"));
    grid = new wxFlexGridSizer(2, 0, 0);
    grid->Add(label(iniPage, "Generate"), 0, kFlags, 5);
    doIni_ = check(iniPage, "", "Generate an ini file.");
    grid->Add(doIni_, 0, kFlags, 5);
    grid->Add(label(iniPage, "Image size"), 0, kFlags, 5);
    row = new wxBoxSizer(wxHORIZONTAL);
    imgWidth_ = text(iniPage, -1, "Image width");
    row->Add(imgWidth_, 0, kFlags, 5);
    row->Add(label(iniPage, "X"), 0, kFlags, 5);
    imgHeight_ = text(iniPage, -1, "Image height");
    row->Add(imgHeight_, 0, kFlags, 5);
    grid->Add(row, 0, 0, 0);
    grid->Add(label(iniPage, "Enable AA"), 0, kFlags, 5);
    doAA_ = check(iniPage, "", "Enable anti aliasing.");
    grid->Add(doAA_, 0, kFlags, 5);
    grid->Add(label(iniPage, "Thresshold"), 0, kFlags, 5);
    aa_ = text(iniPage, 50, "Anti alias thresshold value.");
    grid->Add(aa_, 0, kFlags, 5);
    iniPage->SetSizer(grid);
    notebook_->AddPage(iniPage, povWx("INI Options"));
    addCustom(notebook_, 0, 0);
    // The spare space of a resized dialog goes to the first row and column, where the notebook
    // sits.
    rowSizer()->AddGrowableCol(0);
    rowSizer()->AddGrowableRow(0);

    // "Export" is the builder's accepting button; "Close" and "Defaults" follow it.
    const int closeId = addButton(TString("Close"), TString("Close the export dialog (settings will be saved)."));
    const int defaultsId = addButton(TString("Defaults"), TString("Load default settings."));

    browseDst->Bind(wxEVT_BUTTON, &TPovExportDlg::onBrowseDstDirClick, this);
    defDst->Bind(wxEVT_BUTTON, &TPovExportDlg::onDefDstDirClick, this);
    defBase->Bind(wxEVT_BUTTON, &TPovExportDlg::onDefBaseNameClick, this);
    // wxEVT_TEXT is raised by typing and by SetValue but not by ChangeValue. The handlers rely on
    // that difference: SetValue stores a name into the entry, ChangeValue merely shows one.
    inclName_->Bind(wxEVT_TEXT, &TPovExportDlg::onIncludeEdited, this);
    inclBrowse_->Bind(wxEVT_BUTTON, &TPovExportDlg::onBrowseIncludeClick, this);
    inclPos_->Bind(wxEVT_CHOICE, &TPovExportDlg::onIncludeEdited, this);
    // The list raises this event for selections made by code as well as by the user, which is why
    // the code that selects rows sets updating_ first.
    inclList_->Bind(wxEVT_LIST_ITEM_SELECTED, &TPovExportDlg::onIncludeSelected, this);
    new_->Bind(wxEVT_BUTTON, &TPovExportDlg::onNewClick, this);
    delete_->Bind(wxEVT_BUTTON, &TPovExportDlg::onDeleteClick, this);
    up_->Bind(wxEVT_BUTTON, &TPovExportDlg::onUpClick, this);
    down_->Bind(wxEVT_BUTTON, &TPovExportDlg::onDownClick, this);
    clear_->Bind(wxEVT_BUTTON, &TPovExportDlg::onClearClick, this);
    // addButton hands back an id and not a window, so these two are bound on the dialog and
    // filtered by id; the click reaches it because command events travel up to the parent.
    Bind(wxEVT_BUTTON, &TPovExportDlg::onCloseClick, this, closeId);
    Bind(wxEVT_BUTTON, &TPovExportDlg::onDefaultsClick, this, defaultsId);
    // Escape ends the dialog like the close box: nothing stored.
    endModalOnEscape(*this);
    setDialogIcon(this, TString("app"));
}

// The choices need their entries before transferData(false) can select one of them, so they are
// filled in this earlier step.
void TPovExportDlg::loadValues() { initChoices(); }

void TPovExportDlg::laidOut() {
    // The floor of 450 keeps the first column usable when the list is still narrow: 450 gives
    // columns of 300 and 130, a client width of 600 gives 450 and 130. The 20 pixels left over
    // keep the columns narrower than the list.
    const int width = std::max(inclList_->GetClientSize().GetWidth(), 450);
    inclList_->InsertColumn(0, povWx("Filename"), wxLIST_FORMAT_LEFT, width - 150);
    inclList_->InsertColumn(1, povWx("Location"), wxLIST_FORMAT_LEFT, 130);
    // Has to follow the two InsertColumn calls, because filling the include list writes text into
    // both columns.
    transferData(false);
}

TPovExportDlg::~TPovExportDlg() = default;

// A missing view or session counts as not animating, so callers need no null checks of their own.
bool TPovExportDlg::animationMode() const {
    TEditManagerSession* session = view_ ? view_->session() : nullptr;
    return session && session->intMode() == imAnimation;
}

// The fps row is shown in animation mode alone; transferData uses the same test to reset the value
// when the row is hidden.
void TPovExportDlg::initChoices() {
    const bool animation = animationMode();
    fpsLabel_->Show(animation);
    fps_->Show(animation);
    std::vector<TString> folders;
    const int found = listPovCfgFolders(folders);
    // Without a default folder the index is -1, and the first entry is preselected instead. The
    // record's own folder name is applied later by transferData(false).
    fillChoiceFromList(cfgSubName_, found < 0 ? 0 : found, folders);
    fillChoiceFromTable(inclPos_, 0, povIncludePosCaptions, povIncludePosCount);
}

// One list of fields serves both directions, so a new option needs a single line here and cannot
// be loaded without also being stored. The record is overwritten without any check; onExportClick
// validates it afterwards.
void TPovExportDlg::transferData(bool toRecord) {
    transferPathText(dstDir_, &options_.dstDir, toRecord);
    transferText(baseName_, &options_.baseName, toRecord);
    // Outside animation mode the fps field is hidden, so a value left from an earlier animation
    // export could not be seen or removed by the user. It is zeroed in the record before the field
    // is loaded, and a later store then writes the same 0 back.
    if (!toRecord && !animationMode())
        options_.fps = 0;
    transferInt(fps_, &options_.fps, toRecord);
    transferChoiceText(cfgSubName_, &options_.cfgSubName, toRecord);
    transferDouble(gamma_, &options_.assumedGamma, 3, toRecord);
    transferCheckBox(doRadiosity_, &options_.doRadiosity, toRecord);
    transferCheckBox(doRadiosityHQ_, &options_.doRadiosityHQ, toRecord);
    transferCheckBox(doSeams_, &options_.doSeams, toRecord);
    transferDouble(seamSize_, &options_.seamSize, 3, toRecord);
    transferCheckBox(doFloor_, &options_.doFloor, toRecord);
    transferCheckBox(doSky_, &options_.doSky, toRecord);
    transferText(texPreFix_, &options_.texPreFix, toRecord);
    transferText(matPreFix_, &options_.matPreFix, toRecord);
    transferText(sfPreFix_, &options_.sfPreFix, toRecord);
    transferCheckBox(doCorFOV_, &options_.doCorFOV, toRecord);
    if (toRecord) {
        // The record's list is rebuilt from the working copy, in order, which carries over
        // additions, deletions and moves without tracking them.
        options_.includeFiles.clear();
        for (int i = 0; i < includes_.count(); ++i)
            options_.addInclude(includes_[i], entryPos(includes_, i));
    } else {
        includes_.clear();
        // The entries carry their position in the object slot, so the list is told that it has
        // objects before the first one is added.
        includes_.setHasObjects(true);
        for (int i = 0; i < options_.includeFiles.count(); ++i)
            includes_.add(options_.includeFiles[i], 0, reinterpret_cast<void*>(intptr_t(options_.includePos(i))));
    }
    transferCheckBox(doIni_, &options_.doIni, toRecord);
    transferInt(imgWidth_, &options_.imgWidth, toRecord);
    transferInt(imgHeight_, &options_.imgHeight, toRecord);
    transferCheckBox(doAA_, &options_.doAA, toRecord);
    transferDouble(aa_, &options_.aa, 3, toRecord);
    // Comes after includes_ has been refilled, since the rows are drawn from it. When storing, the
    // list on screen already matches and keeps its selection.
    if (!toRecord)
        rebuildIncludeList();
}

// ---------------------------------------------------------------------------------------------
// The include list

void TPovExportDlg::updateListRow(int row, bool select, bool insert, bool fill) {
    // SetItem needs an existing row, so an empty one is inserted first and then filled.
    if (insert)
        inclList_->InsertItem(row, wxString());
    if (fill) {
        inclList_->SetItem(row, 0, toWxString(includes_[row]));
        inclList_->SetItem(row, 1, povWx(povIncludePosCaptions[entryPos(includes_, row)]));
    }
    if (select)
        inclList_->SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                                wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
}

// Brings the screen in line with includes_ after it was replaced as a whole. The first entry
// becomes the selected one; with an empty list selection_ is -1, which blanks the editors and
// disables the buttons that need an entry.
void TPovExportDlg::rebuildIncludeList() {
    updating_ = true;
    // Freezing stops the list from repainting for each inserted row; it must be paired with Thaw,
    // or the control stays unpainted.
    inclList_->Freeze();
    inclList_->DeleteAllItems();
    for (int i = 0; i < includes_.count(); ++i)
        updateListRow(i, i == 0, true, true);
    selection_ = includes_.count() > 0 ? 0 : -1;
    inclList_->Thaw();
    updating_ = false;
    // Called after updating_ has been dropped, because syncIncludeEditors sets the flag itself and
    // leaves it false on return. Calling it inside a guarded stretch would end the guard early.
    syncIncludeEditors(false);
    updateEnables();
}

// With toList false the selected entry is shown in the two editors; with true the editors are
// written into the entry and its row is redrawn. Without a selection the first direction shows an
// empty name at top and the second does nothing.
void TPovExportDlg::syncIncludeEditors(bool toList) {
    updating_ = true;
    if (!toList) {
        if (selection_ >= 0) {
            inclName_->ChangeValue(toWxString(includes_[selection_]));
            selectChoiceByClientData(inclPos_, reinterpret_cast<void*>(intptr_t(entryPos(includes_, selection_))));
        } else {
            inclName_->ChangeValue(wxString());
            selectChoiceByClientData(inclPos_, reinterpret_cast<void*>(intptr_t(top)));
        }
    } else if (selection_ >= 0) {
        *includes_.strings[selection_] = fromWxString(inclName_->GetValue());
        includes_.setObject(selection_, getChoiceClientData(inclPos_, nullptr));
        updateListRow(selection_, false, false, true);
    }
    updating_ = false;
}

// Must run after a change to selection_ or to the number of entries. With three entries, index 0
// allows Down but not Up, index 2 allows Up but not Down since 2 < 2 fails, and -1 disables both
// along with the editors and Delete.
void TPovExportDlg::updateEnables() {
    const bool selected = selection_ >= 0;
    for (wxWindow* w : std::initializer_list<wxWindow*>{inclNameLabel_, inclName_, inclBrowse_, inclPosLabel_,
                                                         inclPos_, delete_})
        w->Enable(selected);
    up_->Enable(selection_ > 0);
    down_->Enable(selected && selection_ < includes_.count() - 1);
    clear_->Enable(includes_.count() > 0);
    new_->Enable(true);
}

// Stores at once on each keystroke or choice, so includes_ is up to date and nothing has to be
// committed before another row is selected or the record is written.
void TPovExportDlg::onIncludeEdited(wxCommandEvent&) {
    if (!updating_)
        syncIncludeEditors(true);
}

void TPovExportDlg::onIncludeSelected(wxListEvent& event) {
    if (updating_)
        return;
    // The new index is set before the sync; otherwise the editors would show the entry that was
    // selected before.
    selection_ = int(event.GetIndex());
    syncIncludeEditors(false);
    updateEnables();
}

void TPovExportDlg::onNewClick(wxCommandEvent&) {
    // The count before the addition is the index of the new entry: with two entries it becomes 2.
    // Swapping this with the next line would point past the end.
    selection_ = includes_.count();
    includes_.add(TString(), 0, reinterpret_cast<void*>(intptr_t(top)));
    updating_ = true;
    updateListRow(selection_, true, true, true);
    updating_ = false;
    syncIncludeEditors(false);
    updateEnables();
}

void TPovExportDlg::onDeleteClick(wxCommandEvent&) {
    if (selection_ < 0)
        return;
    includes_.remove(selection_);
    updating_ = true;
    inclList_->DeleteItem(selection_);
    // The entry that follows slides into the freed index and becomes selected; after deleting the
    // last one the selection steps back. Deleting index 2 of three selects 1, and deleting the
    // sole entry leaves -1.
    if (selection_ >= includes_.count())
        selection_ = includes_.count() - 1;
    if (selection_ >= 0)
        updateListRow(selection_, true, false, false);
    updating_ = false;
    syncIncludeEditors(false);
    updateEnables();
}

// Moves the selected entry to target, which is its final index, and ignores a target outside the
// list, so Up and Down can pass their neighbour unchecked. The editors are not reloaded because
// the same entry stays selected.
void TPovExportDlg::moveInclude(int target) {
    if (selection_ < 0 || target < 0 || target >= includes_.count())
        return;
    includes_.move(selection_, target);
    updating_ = true;
    // The old row goes first, so that target counts the remaining rows: moving 1 to 2 among three
    // leaves two rows and inserts at 2, the end. The new row is filled from includes_, which
    // therefore has to be reordered before this.
    inclList_->DeleteItem(selection_);
    updateListRow(target, true, true, true);
    updating_ = false;
    selection_ = target;
    updateEnables();
}

void TPovExportDlg::onUpClick(wxCommandEvent&) { moveInclude(selection_ - 1); }
void TPovExportDlg::onDownClick(wxCommandEvent&) { moveInclude(selection_ + 1); }

void TPovExportDlg::onClearClick(wxCommandEvent&) {
    includes_.clear();
    rebuildIncludeList();
}

// ---------------------------------------------------------------------------------------------
// Buttons

void TPovExportDlg::onBrowseDstDirClick(wxCommandEvent&) {
    TEnvironmentManager* env = environmentManager();
    if (!env)
        return;
    // Macros are expanded just to find the starting folder. The field keeps its unexpanded text
    // unless a folder is chosen, and cancelling changes nothing.
    const TString start =
        expandFileNameMacros(pathFieldText(dstDir_), view_ ? view_->getCurSubFile() : nullptr);
    TString chosen;
    if (env->selectFolder(start, TString("Select the export destination folder"), chosen))
        setPathField(dstDir_, chosen);
}

void TPovExportDlg::onDefDstDirClick(wxCommandEvent&) {
    // The default goes into the field alone; the record receives it with the next
    // transferData(true). The basename default works the same way.
    setPathField(dstDir_, TPovExportOptions::getDefDstDir());
}

void TPovExportDlg::onDefBaseNameClick(wxCommandEvent&) {
    baseName_->ChangeValue(toWxString(TPovExportOptions::getDefBaseName()));
}

void TPovExportDlg::onBrowseIncludeClick(wxCommandEvent&) {
    TEnvironmentManager* env = environmentManager();
    if (!env)
        return;
    const TString name = fromWxString(inclName_->GetValue());
    const int slash = name.findLast(u'\\');
    TEditManager* manager = editManager();
    // The dialog starts in the folder of the current name, backslash included: inc\sky.inc has its
    // last backslash at 3, so the first 4 characters, inc\, are taken. A name without a folder
    // falls back to the folder last used, and to an empty one without an edit manager.
    TString folder = slash >= 0 ? name.mid(0, slash + 1) : (manager ? manager->settings().lastUsedPovInclDir : TString());
    TString path;
    if (!env->openFileDialog(folder, TString("Select a POV-Ray include file"),
                             TString("POV-Ray scripts|*.inc;*.pov|All files|*.*"), path))
        return;
    inclName_->SetValue(toWxString(path));  // stores it into the entry through the text event
    if (manager) {
        // Remembers the chosen folder in the settings for the next include file that has no
        // folder; this happens after a confirmed choice, not after a cancel.
        const int at = path.findLast(u'\\');
        manager->settings().lastUsedPovInclDir = at >= 0 ? path.mid(0, at + 1) : TString();
    }
}

void TPovExportDlg::onExportClick(wxCommandEvent&) {
    // Validation reads the record and not the controls, so the transfer comes first. After a
    // failed check the dialog stays open and the record already holds the typed values.
    transferData(true);
    TString message;
    if (!options_.validate(&message)) {
        if (TEnvironmentManager* env = environmentManager())
            env->showMessage(message, TString());
        return;
    }
    EndModal(wxID_OK);
}

// Stores without validating, so incomplete input survives until the dialog is opened again. The
// result differs from wxID_OK, which keeps the caller from starting an export.
void TPovExportDlg::onCloseClick(wxCommandEvent&) {
    transferData(true);
    EndModal(wxID_CLOSE);
}

void TPovExportDlg::onDefaultsClick(wxCommandEvent&) {
    // The defaults depend on the mode, so it is passed along. They are written to the record first
    // and then loaded, which replaces what was typed, the include list included.
    options_.setDefaults(animationMode());
    transferData(false);
}

bool runPovExportDlg(wxWindow* parent, TPovExportOptions& options, TEditorView* view) {
    return runPropDialog<TPovExportDlg>(parent, options, view);
}

namespace {

// The progress dialog of an export job: application-modal, with abort and the three times.
class TWxProgressDialog : public TProgressDialog {
public:
    TWxProgressDialog(wxWindow* parent, const TString& title, const TString& message, int maximum) {
        // The holder keeps the maximum as given, while the window gets at least 1, so that a job
        // with no steps still has a valid range.
        holder_.maximum = maximum;
        holder_.dialog = std::make_unique<wxProgressDialog>(
            toWxString(title), toWxString(message), std::max(maximum, 1), parent,
            wxPD_CAN_ABORT | wxPD_APP_MODAL | wxPD_AUTO_HIDE | wxPD_ELAPSED_TIME | wxPD_ESTIMATED_TIME |
                wxPD_REMAINING_TIME);
    }
    // The value is capped by the same limit the window was made with, because wxProgressDialog
    // does not accept a position above its maximum: 120 of 100 becomes 100, and 5 with a maximum
    // of 0 becomes 1. The result is false once the user has pressed abort, which tells the job to
    // stop.
    bool update(int value, const TString& message) override {
        holder_.position = std::min(value, std::max(holder_.maximum, 1));
        return holder_.dialog->Update(holder_.position, toWxString(message));
    }

private:
    TProgressDlgHolder holder_;
};

}  // namespace

// The parent is passed as a function and called when a dialog opens, so the main window of that
// moment is used. Both lambdas keep a copy of the function, which must not be empty, since calling
// an empty std::function throws.
void installPovExportDialogs(std::function<wxWindow*()> parent) {
    TPovExportDlgLinks links;
    links.runDialog = [parent](TPovExportOptions& options, TEditorView* view) {
        return runPovExportDlg(parent(), options, view);
    };
    setPovExportDlgLinks(links);
    setProgressDialogMaker([parent](const TString& title, const TString& message, int maximum) {
        return std::unique_ptr<TProgressDialog>(std::make_unique<TWxProgressDialog>(parent(), title, message, maximum));
    });
    setViewExportCommand(vexViewPovRay, [](TEditorView& view) { return exportCurrentViewPov(view); });
}

// Resets the same three links that the install function sets, and with them drops the stored
// copies of the parent function. A link added there needs its reset here.
void removePovExportDialogs() {
    setPovExportDlgLinks(TPovExportDlgLinks());
    setProgressDialogMaker(nullptr);
    setViewExportCommand(vexViewPovRay, nullptr);
}
