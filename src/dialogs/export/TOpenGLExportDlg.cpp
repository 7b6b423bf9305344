/*
 * Shows the image export options and edits the caller's record through a reference. Values are
 * loaded into the controls, changed there, and written back when Export or Close is pressed; only
 * Export validates them and makes the runner answer true. Whether the record asks for a single
 * file decides which controls are visible and whether the destination is a filename or a folder.
 * The install function at the end hooks the dialog into the export links and registers the step
 * that unhooks it again.
 */
#include "dialogs/export/TOpenGLExportDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cstdint>

#include "app/TAppLifecycle.h"
#include "app/TEnvironmentManager.h"
#include "dialogs/common/TControlTransfer.h"
#include "dialogs/common/TDialogIcon.h"
#include "dialogs/common/TDialogKeys.h"
#include "dialogs/common/TListHelpers.h"
#include "export/TImageExportOptions.h"
#include "export/TPovExportOptions.h"
#include "export/TViewImageExport.h"
#include "dialogs/export/TPovExportDlg.h"
#include "foundation/wx/WxString.h"
#include "render/TRenderColors.h"

namespace {

wxString wx(const char* text) { return wxString::FromUTF8(text); }

// The number comes from the entry's client data, not from its position in the list, so the order
// of the captions does not matter to the record.
int choiceValue(wxChoice* choice) {
    return int(reinterpret_cast<intptr_t>(getChoiceClientData(choice, nullptr)));
}

}  // namespace

// The record is held by reference and must outlive the dialog. Controls are created first, then
// handlers are bound, and only then are the values loaded and the window sized.
TOpenGLExportDlg::TOpenGLExportDlg(wxWindow* parent, TImageExportOptions& options)
    : wxDialog(parent, wxID_ANY, wx("OpenGL export options"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE, wx("wxID_ANY")),
      options_(options) {
    const int flags = wxALL | wxALIGN_CENTER_VERTICAL;
    auto* top = new wxBoxSizer(wxVERTICAL);
    // The grid has two columns filled in the order of the Add calls, so each label must be
    // followed by exactly one field or one row sizer. An extra or missing item would shift all
    // later rows.
    grid_ = new wxFlexGridSizer(2, 0, 0);
    // A label puts itself into the grid, while the text and button helpers only create their
    // control and leave the caller to add it to a row. The pointer is returned for labels that
    // change with the mode.
    auto label = [&](const char* text, const char* name) {
        auto* l = new wxStaticText(this, wxNewId(), wx(text), wxDefaultPosition, wxDefaultSize, 0, wx(name));
        grid_->Add(l, 0, flags, 5);
        return l;
    };
    auto text = [&](const char* name, int width) {
        return new wxTextCtrl(this, wxNewId(), wxString(), wxDefaultPosition, wxSize(width, -1), 0,
                              wxDefaultValidator, wx(name));
    };
    // The small buttons fit their caption (a fixed 25 pixels hides it under GTK).
    auto button = [&](const char* caption, const char* name, int width) {
        (void)width;
        return new wxButton(this, wxNewId(), wx(caption), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT,
                            wxDefaultValidator, wx(name));
    };

    label("Size", "ID_STATICTEXT2");
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    width_ = text("ID_TEXTCTRL1", -1);
    width_->SetToolTip(wx("Picture width in pixels"));
    row->Add(width_, 0, flags, 5);
    row->Add(new wxStaticText(this, wxNewId(), wx("x"), wxDefaultPosition, wxDefaultSize, 0, wx("ID_STATICTEXT3")), 0,
             flags, 5);
    height_ = text("ID_TEXTCTRL3", -1);
    height_->SetToolTip(wx("Pixture height in pixels"));
    row->Add(height_, 0, flags, 5);
    grid_->Add(row, 0, flags, 5);

    label("Background", "ID_STATICTEXT1");
    row = new wxBoxSizer(wxHORIZONTAL);
    background_ = text("ID_TEXTCTRL2", -1);
    background_->SetToolTip(wx("Hexadicmal RGB value for background color"));
    row->Add(background_, 0, flags, 5);
    transparent_ = new wxCheckBox(this, wxNewId(), wx("Transparent"), wxDefaultPosition, wxDefaultSize, 0,
                                  wxDefaultValidator, wx("ID_CHECKBOX1"));
    transparent_->SetToolTip(wx("Use background as transparent color"));
    row->Add(transparent_, 0, flags, 5);
    grid_->Add(row, 0, flags, 5);

    label("Edges", "ID_STATICTEXT4");
    edges_ = new wxChoice(this, wxNewId(), wxDefaultPosition, wxDefaultSize, 0, nullptr, 0, wxDefaultValidator,
                          wx("ID_CHOICE1"));
    edges_->SetToolTip(wx("Controls rendering of the edge lines"));
    grid_->Add(edges_, 0, flags, 5);

    label("Anti-alias", "ID_STATICTEXT8");
    antiAlias_ = new wxChoice(this, wxNewId(), wxDefaultPosition, wxDefaultSize, 0, nullptr, 0, wxDefaultValidator,
                              wx("ID_CHOICE2"));
    antiAlias_->SetToolTip(wx("Controls the anti-alias type to use."));
    grid_->Add(antiAlias_, 0, flags, 5);

    dstLabel_ = label("Destination", "ID_STATICTEXT5");
    dstLabel_->SetToolTip(wx("?"));
    row = new wxBoxSizer(wxHORIZONTAL);
    dst_ = text("ID_TEXTCTRL6", 500);
    row->Add(dst_, 0, flags, 5);
    browse_ = button("...", "ID_BUTTON3", 25);
    row->Add(browse_, 0, flags, 5);
    defDst_ = button("Def", "ID_BUTTON4", 25);
    row->Add(defDst_, 0, flags, 5);
    grid_->Add(row, 0, flags, 5);

    baseNameLabel_ = label("Basename", "ID_STATICTEXT6");
    row = new wxBoxSizer(wxHORIZONTAL);
    baseName_ = text("ID_TEXTCTRL5", 200);
    baseName_->SetToolTip(wx("Basename of generated file(s)."));
    row->Add(baseName_, 0, flags, 5);
    defBaseName_ = button("def", "ID_BUTTON2", 25);
    defBaseName_->SetToolTip(wx("Set the default (dynamic) basename."));
    row->Add(defBaseName_, 0, flags, 5);
    grid_->Add(row, 0, flags, 5);

    fpsLabel_ = label("Override fps", "ID_STATICTEXT7");
    fps_ = text("ID_TEXTCTRL4", -1);
    fps_->SetToolTip(wx("Alternative FPS to use if set to >0."));
    grid_->Add(fps_, 0, flags, 5);
    top->Add(grid_, 0, wxALL | wxEXPAND, 5);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* exportButton = new wxButton(this, wxNewId(), wx("Export"), wxDefaultPosition, wxDefaultSize, 0,
                                      wxDefaultValidator, wx("ID_BUTTON1"));
    exportButton->SetToolTip(wx("Generate the png file(s)."));
    auto* closeButton = new wxButton(this, wxNewId(), wx("Close"), wxDefaultPosition, wxDefaultSize, 0,
                                     wxDefaultValidator, wx("ID_Close"));
    closeButton->SetToolTip(wx("Close the export dialog (settings will be saved)."));
    auto* defaultsButton = new wxButton(this, wxNewId(), wx("Defaults"), wxDefaultPosition, wxDefaultSize, 0,
                                        wxDefaultValidator, wx("ID_BUTTON5"));
    defaultsButton->SetToolTip(wx("Load default settings."));
    // Equal proportions let the three buttons share the width of the row evenly.
    for (wxButton* b : {exportButton, closeButton, defaultsButton})
        buttons->Add(b, 1, flags, 5);
    top->Add(buttons, 0, wxALL | wxEXPAND, 5);
    SetSizer(top);

    // The menu entry gets a fresh id so that the binding below reacts to this entry alone.
    useBgId_ = wxNewId();
    popup_.Append(useBgId_, wx("Use editor background color"));

    browse_->Bind(wxEVT_BUTTON, &TOpenGLExportDlg::onBrowseClick, this);
    defDst_->Bind(wxEVT_BUTTON, &TOpenGLExportDlg::onDefDstClick, this);
    defBaseName_->Bind(wxEVT_BUTTON, &TOpenGLExportDlg::onDefBaseNameClick, this);
    exportButton->Bind(wxEVT_BUTTON, &TOpenGLExportDlg::onExportClick, this);
    closeButton->Bind(wxEVT_BUTTON, &TOpenGLExportDlg::onCloseClick, this);
    defaultsButton->Bind(wxEVT_BUTTON, &TOpenGLExportDlg::onDefaultsClick, this);
    Bind(wxEVT_RIGHT_DOWN, &TOpenGLExportDlg::onRightDown, this);
    Bind(wxEVT_MENU, &TOpenGLExportDlg::onUseEditorBgColor, this, useBgId_);
    Bind(wxEVT_INIT_DIALOG, &TOpenGLExportDlg::onInitDialog, this);
    // Escape (and the close box) end the dialog without storing.
    endModalOnEscape(*this);

    exportButton->SetDefault();
    // This must run before the size hints are set, since it hides controls and changes labels, and
    // both affect the smallest size that fits.
    initModeControls();
    GetSizer()->SetSizeHints(this);
    setDialogIcon(this, TString());
}

// The lists are cleared before filling, so a repeated call does not double their entries.
void TOpenGLExportDlg::initModeControls() {
    edges_->Clear();
    antiAlias_->Clear();
    fillChoiceFromTable(edges_, options_.renEdges, renEdgesCaptions, 3);
    fillChoiceFromTable(antiAlias_, options_.aaKind, aaKindCaptions, 3);
    // A single image has no frame rate. The fps field is hidden in that mode but still
    // transferred, so the value is zeroed before loading and comes back as 0.
    if (options_.singleFile)
        options_.fps = 0;
    // The choices must be filled by now, because loading selects their entries by client data.
    transferData(false);
    const bool single = options_.singleFile;
    // The casts give the list one common element type. A single image needs no base name, as its
    // destination is already a full filename.
    for (wxWindow* w : {static_cast<wxWindow*>(baseNameLabel_), static_cast<wxWindow*>(baseName_),
                        static_cast<wxWindow*>(defBaseName_), static_cast<wxWindow*>(fpsLabel_),
                        static_cast<wxWindow*>(fps_)})
        w->Show(!single);
    dstLabel_->SetLabel(wx(single ? "Filename" : "Folder"));
    dst_->SetToolTip(wx(single ? "Full filename for the export image." : "Frame export destination folder."));
    browse_->SetToolTip(wx(single ? "Browse for a filename." : "Browse for a foldername."));
    defDst_->SetToolTip(
        wx(single ? "Set the default (dynamic) filename." : "Set the default (dynamic) destination folder."));
}

void TOpenGLExportDlg::transferData(bool toRecord) {
    transferInt(width_, &options_.width, toRecord);
    transferInt(height_, &options_.height, toRecord);
    // The colour goes through an unsigned local because the record keeps it signed. It is copied
    // back only when storing, so loading the controls never alters the record's colour.
    unsigned bg = unsigned(options_.bgColor);
    transferUInt(background_, &bg, true, 6, toRecord);
    if (toRecord)
        options_.bgColor = int32_t(bg);
    transferCheckBox(transparent_, &options_.transparent, toRecord);
    // The choices carry their numbers as pointer-sized client data: storing casts the pointer to a
    // number, and loading casts the number to a pointer to find the matching entry.
    if (toRecord) {
        options_.renEdges = choiceValue(edges_);
        options_.aaKind = choiceValue(antiAlias_);
    } else {
        selectChoiceByClientData(edges_, reinterpret_cast<void*>(intptr_t(options_.renEdges)));
        selectChoiceByClientData(antiAlias_, reinterpret_cast<void*>(intptr_t(options_.aaKind)));
    }
    transferPathText(dst_, &options_.dst, toRecord);
    transferText(baseName_, &options_.baseName, toRecord);
    transferInt(fps_, &options_.fps, toRecord);
}

// Does nothing without an environment manager. The chosen path goes only into the field; the
// record gets it on Export or Close.
void TOpenGLExportDlg::onBrowseClick(wxCommandEvent&) {
    TEnvironmentManager* env = environmentManager();
    if (!env)
        return;
    const TString start = pathFieldText(dst_);
    // Starting from the current path hands the save dialog the name already in the field, while
    // the folder dialog gets that path as a separate argument.
    TString chosen = start;
    const bool ok = options_.singleFile
                        ? env->saveFileDialog(TString("Select filename for export image"), TString(".png"), chosen)
                        : env->selectFolder(start, TString("Select export folder"), chosen);
    if (ok)
        setPathField(dst_, chosen);
}

void TOpenGLExportDlg::onDefDstClick(wxCommandEvent&) { setPathField(dst_, options_.getDefDst()); }

void TOpenGLExportDlg::onDefBaseNameClick(wxCommandEvent&) {
    // ChangeValue sets the text without sending a text event, unlike SetValue.
    baseName_->ChangeValue(toWxString(TImageExportOptions::getDefBaseName()));
}

// The controls are stored before validation, because validate works on the record. After a refusal
// the dialog stays open, and the record already holds the new values.
void TOpenGLExportDlg::onExportClick(wxCommandEvent&) {
    transferData(true);
    TString message;
    const bool ok = options_.validate(&message, true);
    TEnvironmentManager* env = environmentManager();
    if (!ok) {
        if (env)
            env->showMessage(message, TString());
        return;
    }
    // A message despite a valid result is a question for the user. Any answer but yes keeps the
    // dialog open, and so does a missing environment manager, since nobody could be asked.
    if (!message.isEmpty() && (!env || env->confirm(TString("Confirm"), message, 0) != qaYes))
        return;
    EndModal(wxID_OK);
}

// Stores the values without validating them, and ends with an id that the runner does not count as
// a wish to export.
void TOpenGLExportDlg::onCloseClick(wxCommandEvent&) {
    transferData(true);
    EndModal(wxID_CLOSE);
}

// The defaults go straight into the record and are then shown, so the record changes before Export
// or Close is pressed.
void TOpenGLExportDlg::onDefaultsClick(wxCommandEvent&) {
    options_.setDefaults();
    transferData(false);
}

// Mouse events do not travel up from child controls, so this runs for clicks on the dialog's own
// surface. The position is therefore already in the coordinates that PopupMenu expects.
void TOpenGLExportDlg::onRightDown(wxMouseEvent& event) { PopupMenu(&popup_, event.GetPosition()); }

void TOpenGLExportDlg::onUseEditorBgColor(wxCommandEvent&) {
    const TVec4 c = renderColors().color("editor_BG");
    // Each component from 0 to 1 is scaled to a byte, with the fraction cut off, and packed as
    // red, green, blue. For 1, 0.5 and 0 that gives 255, 127 and 0, which is FF7F00.
    const unsigned rgb = unsigned(c.x * 255) * 65536u + unsigned(c.y * 255) * 256u + unsigned(c.z * 255);
    // The last argument asks for loading, so the value is meant only to be read, which is why the
    // const can be cast away. The record keeps its old colour until the controls are stored.
    transferUInt(background_, const_cast<unsigned*>(&rgb), true, 6, false);
}

// Skip lets the default dialog initialisation run as well. Centring comes last because it depends
// on the size settled just before.
void TOpenGLExportDlg::onInitDialog(wxInitDialogEvent& event) {
    event.Skip();
    Layout();
    GetSizer()->SetSizeHints(this);
    Centre();
}

// False covers both Close and Escape, so a caller cannot tell from the answer whether the record
// was changed.
bool runOpenGLExportDlg(wxWindow* parent, TImageExportOptions& options) {
    TOpenGLExportDlg dlg(parent, options);
    return dlg.ShowModal() == wxID_OK;
}

void installExportDialogs(TAppLifecycle& life, const TDialogLinks& dialogLinks) {
    std::function<wxWindow*()> parent = dialogLinks.mainWindow;
    // The links are copied, changed in one member and set again, so that links installed by others
    // stay in place.
    TImageExportLinks links = imageExportLinks();
    // The function is captured by copy and called each time a dialog opens, so the main window is
    // looked up at that moment and need not exist during installation.
    links.runDialog = [parent](TImageExportOptions& options) { return runOpenGLExportDlg(parent(), options); };
    setImageExportLinks(links);
    installPovExportDialogs(parent);
    // The release step fetches the links afresh instead of keeping the earlier copy, so changes
    // made to other members in between survive. Clearing runDialog drops the captured window
    // function with it.
    life.addReleaseStep([] {
        TImageExportLinks links = imageExportLinks();
        links.runDialog = nullptr;
        setImageExportLinks(links);
        removePovExportDialogs();
    });
}
