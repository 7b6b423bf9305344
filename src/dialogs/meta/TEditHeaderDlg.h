// The "Edit header" dialog: the whole header of the session's subfile on the pages "Main",
// "Tags", "Help" and "History", plus the page a content generator offers ("Path", "Spring") or,
// for a subfile without a generator, the "Scripting" page that picks or creates the model's main
// script. Nothing reaches the subfile before Accept, which hands one header values record to
// the session (one undoable change group) and then lets a generator page apply its own values.
#pragma once

#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/panel.h>

#include <functional>
#include <map>
#include <vector>

#include "foundation/TString.h"

class TEditManagerSession;
class TGenPropsPage;
struct THistoryRecord;
class TStringList;
class TTemplateUse;
class wxBoxSizer;
class wxButton;
class wxCheckBox;
class wxChoice;
class wxComboBox;
class wxListBox;
class wxListCtrl;
class wxNotebook;
class wxOwnerDrawnComboBox;
class wxStaticText;
class wxTextCtrl;
class wxBookCtrlEvent;
class wxListEvent;

// The "Scripting" page: the path of the model's main script, typed, located or made from a template.
class THeaderScriptPanel : public wxPanel {
public:
    explicit THeaderScriptPanel(wxWindow* parent, wxWindowID id = wxID_ANY);

    // Stores the session and fills the templates menu (only the disabled "You need to save the
    // file first." for a subfile never saved).
    void buildTemplatesMenu(TEditManagerSession* session);
    void setScriptFile(const TString& path);
    // The text trimmed.
    TString getScriptFile() const;
    wxMenu& templatesMenu() { return menu_; }
    // The template a menu item stands for (empty for none).
    TString templateOf(int itemId) const;
    // Where ".." starts: the folder of the current text, else of the model file, else lastDir.
    static TString locateStartFolder(const TString& current, const TString& modelPath, const TString& lastDir);

    bool scriptCreated = false;  // a script file was made from a template

private:
    void onLocate(wxCommandEvent& event);
    void onTemplates(wxCommandEvent& event);
    void onTemplateItem(wxCommandEvent& event);

    TEditManagerSession* session_ = nullptr;
    wxTextCtrl* source_;
    wxMenu menu_;
    std::map<int, TString> templates_;
};

class TEditHeaderDlg : public wxDialog {
public:
    // The category and keyword suggestions of the library (both inventories), read on the first
    // visit of "Tags"; the start-up installs it.
    using TTagSource = std::function<void(TStringList& categories, TStringList& keywords)>;
    static void setTagSource(TTagSource source);

    explicit TEditHeaderDlg(wxWindow* parent, wxWindowID id = wxID_ANY);

    // Adds the generator's or the "Scripting" page, loads the values and places the focus.
    void dataToDialog(TEditManagerSession* session);

    wxNotebook* notebook() const { return notebook_; }
    THeaderScriptPanel* scriptPage() const { return scriptPage_; }
    wxListCtrl* historyList() const { return historyList_; }
    int historyRow() const { return historyRow_; }
    bool uniqueWarningShown() const;

    // The history rows (Part of the page's contract with the values): placed, read, made current.
    int insertHistoryRow(const THistoryRecord& record, bool sorted);
    void transferHistoryRow(int row, THistoryRecord& record, bool toRecord);
    void selectHistoryRow(int row);
    int findHistoryInsertPos(const TString& date, int skipRow) const;
    void moveHistoryRow(int from, int to);

private:
    void buildMainPage();
    void buildTagsPage();
    void buildHelpPage();
    void buildHistoryPage();
    void loadValues();
    void updateStates(bool setFocus);
    void syncNameTag();
    void checkName();
    void checkNameTag();
    void fillSuggestions();
    void updateHistoryButtons();
    void transferHistoryFields(THistoryRecord& record, bool toRecord);
    void readValues(TTemplateUse& values);

    void onShow(wxShowEvent& event);
    void onFileNameText(wxCommandEvent& event);
    void onFileNameKillFocus(wxFocusEvent& event);
    void onNameTagKillFocus(wxFocusEvent& event);
    void onSyncToggled(wxCommandEvent& event);
    void onAuthorUseAsDef(wxCommandEvent& event);
    void onUserUseAsDef(wxCommandEvent& event);
    void onLicenseUseAsDef(wxCommandEvent& event);
    void onKeywordChanged(wxCommandEvent& event);
    void onKeywordAdd(wxCommandEvent& event);
    void onKeywordRemove(wxCommandEvent& event);
    void onKeywordClear(wxCommandEvent& event);
    void onPageChanged(wxBookCtrlEvent& event);
    void onHistoryFieldEdit(wxCommandEvent& event);
    void onHistorySelected(wxListEvent& event);
    void onHistoryAdd(wxCommandEvent& event);
    void onHistoryRemove(wxCommandEvent& event);
    void onHistoryMoveUp(wxCommandEvent& event);
    void onHistoryMoveDown(wxCommandEvent& event);
    void onAccept(wxCommandEvent& event);
    void onDiscard(wxCommandEvent& event);
    void onLoadDefaults(wxCommandEvent& event);

    TEditManagerSession* session_ = nullptr;
    TGenPropsPage* propsPage_ = nullptr;  // the generator's, not owned
    THeaderScriptPanel* scriptPage_ = nullptr;
    bool isNewFileName = false;
    bool categoriesFilled = false;
    bool keywordsFilled = false;
    int preservedKind = 0;
    int historyRow_ = -2;
    bool historyEditGuard = true;
    TString loadedName_;

    wxBoxSizer* top_ = nullptr;
    wxBoxSizer* bottom_ = nullptr;
    wxNotebook* notebook_ = nullptr;
    wxStaticText* nameLabel_ = nullptr;
    wxTextCtrl* name_ = nullptr;
    wxStaticText* nameTagLabel_ = nullptr;
    wxTextCtrl* nameTag_ = nullptr;
    wxCheckBox* sync_ = nullptr;
    wxCheckBox* addNameTag_ = nullptr;
    wxTextCtrl* description_ = nullptr;
    wxTextCtrl* author_ = nullptr;
    wxTextCtrl* user_ = nullptr;
    wxCheckBox* isLDraw_ = nullptr;
    wxComboBox* license_ = nullptr;
    wxCheckBox* forceOfficial_ = nullptr;
    wxChoice* bfc_ = nullptr;
    wxComboBox* category_ = nullptr;
    wxTextCtrl* command_ = nullptr;
    wxOwnerDrawnComboBox* keyword_ = nullptr;  // a virtual drop-down: the library has thousands of keywords
    wxListBox* keywords_ = nullptr;
    wxButton* kwAdd_ = nullptr;
    wxButton* kwRemove_ = nullptr;
    wxButton* kwClear_ = nullptr;
    wxCheckBox* official_ = nullptr;
    wxChoice* type_ = nullptr;
    wxCheckBox* alias_ = nullptr;
    wxCheckBox* physColor_ = nullptr;
    wxCheckBox* flexSection_ = nullptr;
    wxTextCtrl* extraQualifiers_ = nullptr;
    wxTextCtrl* date_ = nullptr;
    wxCheckBox* update_ = nullptr;
    wxTextCtrl* help_ = nullptr;
    wxTextCtrl* hDate_ = nullptr;
    wxTextCtrl* hUser_ = nullptr;
    wxCheckBox* hIsLDraw_ = nullptr;
    wxTextCtrl* hText_ = nullptr;
    wxListCtrl* historyList_ = nullptr;
    wxButton* hAdd_ = nullptr;
    wxButton* hRemove_ = nullptr;
    wxButton* hUp_ = nullptr;
    wxButton* hDown_ = nullptr;
    wxButton* accept_ = nullptr;
    wxStaticText* uniqueWarning_ = nullptr;
    wxChoice* showKind_ = nullptr;
};

// Builds the dialog over the session's subfile, runs it; true when Accept applied the header.
bool runEditHeaderDlg(wxWindow* parent, TEditManagerSession* session);
