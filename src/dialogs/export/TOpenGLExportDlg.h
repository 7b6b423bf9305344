// The options of an OpenGL picture export (one image of the current view, or the frames of an
// animation), edited in place before the export runs.
#pragma once

#include <wx/dialog.h>
#include <wx/menu.h>

#include <functional>

#include "dialogs/common/TDialogLinks.h"

class TAppLifecycle;
class TImageExportOptions;
class wxButton;
class wxCheckBox;
class wxChoice;
class wxFlexGridSizer;
class wxStaticText;
class wxTextCtrl;

class TOpenGLExportDlg : public wxDialog {
public:
    TOpenGLExportDlg(wxWindow* parent, TImageExportOptions& options);

    // Fills the choices, loads the controls from the record and sets the texts of its kind.
    void initModeControls();
    // toRecord: the controls into the record; else the record into the controls.
    void transferData(bool toRecord);

private:
    void onBrowseClick(wxCommandEvent& event);
    void onDefDstClick(wxCommandEvent& event);
    void onDefBaseNameClick(wxCommandEvent& event);
    void onExportClick(wxCommandEvent& event);
    void onCloseClick(wxCommandEvent& event);
    void onDefaultsClick(wxCommandEvent& event);
    void onRightDown(wxMouseEvent& event);
    void onUseEditorBgColor(wxCommandEvent& event);
    void onInitDialog(wxInitDialogEvent& event);

    TImageExportOptions& options_;
    wxMenu popup_;
    wxTextCtrl* width_ = nullptr;
    wxTextCtrl* height_ = nullptr;
    wxTextCtrl* background_ = nullptr;
    wxCheckBox* transparent_ = nullptr;
    wxChoice* edges_ = nullptr;
    wxChoice* antiAlias_ = nullptr;
    wxStaticText* dstLabel_ = nullptr;
    wxTextCtrl* dst_ = nullptr;
    wxButton* browse_ = nullptr;
    wxButton* defDst_ = nullptr;
    wxStaticText* baseNameLabel_ = nullptr;
    wxTextCtrl* baseName_ = nullptr;
    wxButton* defBaseName_ = nullptr;
    wxStaticText* fpsLabel_ = nullptr;
    wxTextCtrl* fps_ = nullptr;
    wxFlexGridSizer* grid_ = nullptr;
    int useBgId_ = 0;
};

// Shows the dialog on the record; true when it ended with Export (the record valid).
bool runOpenGLExportDlg(wxWindow* parent, TImageExportOptions& options);

// Installs the runner for the exports (parent: the main window).
void installExportDialogs(TAppLifecycle& life, const TDialogLinks& links);
