// The "POV-Ray export" dialog: the options of a POV-Ray export (destination, scene switches,
// prefixes, the user's include files and the ini file), edited in place before the export runs.
// The options record is the dialog's props object; "Export" checks it and ends with OK, "Close"
// keeps what was typed and ends without exporting.
#pragma once

#include <functional>

#include "dialogs/common/TPropDlgBuilder.h"
#include "foundation/TStringList.h"

class TEditorView;
class TPovExportOptions;
class wxButton;
class wxCheckBox;
class wxChoice;
class wxListCtrl;
class wxListEvent;
class wxNotebook;
class wxStaticText;
class wxTextCtrl;

class TPovExportDlg : public TPropDlgBuilder {
public:
    TPovExportDlg(wxWindow* parent, TPovExportOptions& options, TEditorView* view);
    ~TPovExportDlg() override;

    // toRecord: the controls into the record; else the record into the controls.
    void transferData(bool toRecord);
    wxNotebook* notebook() const { return notebook_; }
    int selection() const { return selection_; }
    const TStringList& includes() const { return includes_; }

protected:
    void loadValues() override;
    // The list's columns take the width the layout gave it; then the record fills the controls.
    void laidOut() override;
    // "Export" (the accepting button): onExportClick.
    void onAccept(wxCommandEvent& event) override { onExportClick(event); }

private:
    bool animationMode() const;
    void initChoices();
    void rebuildIncludeList();
    void syncIncludeEditors(bool toList);
    void updateEnables();
    void updateListRow(int row, bool select, bool insert, bool fill);
    void moveInclude(int target);

    void onBrowseDstDirClick(wxCommandEvent& event);
    void onDefDstDirClick(wxCommandEvent& event);
    void onDefBaseNameClick(wxCommandEvent& event);
    void onIncludeEdited(wxCommandEvent& event);
    void onBrowseIncludeClick(wxCommandEvent& event);
    void onIncludeSelected(wxListEvent& event);
    void onNewClick(wxCommandEvent& event);
    void onDeleteClick(wxCommandEvent& event);
    void onUpClick(wxCommandEvent& event);
    void onDownClick(wxCommandEvent& event);
    void onClearClick(wxCommandEvent& event);
    // The controls into the record; a valid record ends with OK, else its message is shown.
    void onExportClick(wxCommandEvent& event);
    void onCloseClick(wxCommandEvent& event);
    void onDefaultsClick(wxCommandEvent& event);

    TPovExportOptions& options_;
    TEditorView* view_;
    TStringList includes_{false, true};
    int selection_ = -1;
    bool updating_ = false;

    wxNotebook* notebook_ = nullptr;
    wxTextCtrl* dstDir_ = nullptr;
    wxTextCtrl* baseName_ = nullptr;
    wxStaticText* fpsLabel_ = nullptr;
    wxTextCtrl* fps_ = nullptr;
    wxChoice* cfgSubName_ = nullptr;
    wxTextCtrl* gamma_ = nullptr;
    wxCheckBox* doSeams_ = nullptr;
    wxTextCtrl* seamSize_ = nullptr;
    wxCheckBox* doRadiosity_ = nullptr;
    wxCheckBox* doRadiosityHQ_ = nullptr;
    wxCheckBox* doFloor_ = nullptr;
    wxCheckBox* doSky_ = nullptr;
    wxCheckBox* doCorFOV_ = nullptr;
    wxTextCtrl* texPreFix_ = nullptr;
    wxTextCtrl* matPreFix_ = nullptr;
    wxTextCtrl* sfPreFix_ = nullptr;
    wxStaticText* inclNameLabel_ = nullptr;
    wxTextCtrl* inclName_ = nullptr;
    wxButton* inclBrowse_ = nullptr;
    wxStaticText* inclPosLabel_ = nullptr;
    wxChoice* inclPos_ = nullptr;
    wxListCtrl* inclList_ = nullptr;
    wxButton* new_ = nullptr;
    wxButton* delete_ = nullptr;
    wxButton* up_ = nullptr;
    wxButton* down_ = nullptr;
    wxButton* clear_ = nullptr;
    wxCheckBox* doIni_ = nullptr;
    wxTextCtrl* imgWidth_ = nullptr;
    wxTextCtrl* imgHeight_ = nullptr;
    wxCheckBox* doAA_ = nullptr;
    wxTextCtrl* aa_ = nullptr;
};

// Shows the dialog on the record; true when it ended with Export (the record valid).
bool runPovExportDlg(wxWindow* parent, TPovExportOptions& options, TEditorView* view);

// The POV-Ray export's dialog, its progress dialog and the view command "POV-Ray view export"
// (parent: the main window).
void installPovExportDialogs(std::function<wxWindow*()> parent);
void removePovExportDialogs();
