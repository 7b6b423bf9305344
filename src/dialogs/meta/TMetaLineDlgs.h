// The meta line dialogs that edit the values of one header or text line: author, comment,
// licence, category, keywords, main line text, buffer exchange and history.
#pragma once

#include <functional>

#include "dialogs/meta/TMetaLineDlg.h"

struct TEditSettings;
class TStringList;
class wxCheckBox;
class wxTextEntry;

class TAuthorMetaDlg : public TMetaLineDlg {
    ZARVO_META_LINE_DLG_MEMBERS

private:
    void onSetDefault(wxCommandEvent& event);
    void onUseDefault(wxCommandEvent& event);

    wxTextCtrl* author_ = nullptr;
    wxTextCtrl* user_ = nullptr;
    wxCheckBox* isLDraw_ = nullptr;
};

class TCommentMetaDlg : public TMetaLineDlg {
    ZARVO_META_LINE_DLG_MEMBERS

private:
    wxTextCtrl* text_ = nullptr;
    wxCheckBox* modern_ = nullptr;
};

class TLicenseMetaDlg : public TMetaLineDlg {
    ZARVO_META_LINE_DLG_MEMBERS

private:
    void onSetDefault(wxCommandEvent& event);
    void onUseDefault(wxCommandEvent& event);

    wxComboBox* license_ = nullptr;
};

// The defaults new header lines take: stored in the settings and handed on to the metas. The
// licence also joins the known licences.
void setDefaultAuthor(TEditSettings& settings, const TString& author);
void setDefaultUser(TEditSettings& settings, const TString& user, bool isLDraw);
void setDefaultLicense(TEditSettings& settings, const TString& license);
// Shows the default author (when there is a field for it), user and user kind in the fields.
void showDefaultUser(const TEditSettings& settings, wxTextEntry* author, wxTextEntry* user, wxCheckBox* isLDraw);

class TCategoryMetaDlg : public TMetaLineDlg {
    ZARVO_META_LINE_DLG_MEMBERS

private:
    wxComboBox* category_ = nullptr;
};

// The categories the category dialog offers (the library's inventories); none when unset.
void setMetaCategorySource(std::function<void(TStringList&)> source);

class TKeywordsMetaDlg : public TMetaLineDlg {
    ZARVO_META_LINE_DLG_MEMBERS

private:
    wxTextCtrl* keywords_ = nullptr;
};

class TMainLineMetaDlg : public TMetaLineDlg {
    ZARVO_META_LINE_DLG_MEMBERS

private:
    wxTextCtrl* value_ = nullptr;
};

class TBufExchgMetaDlg : public TMetaLineDlg {
    ZARVO_META_LINE_DLG_MEMBERS

private:
    wxChoice* kind_ = nullptr;
    wxChoice* name_ = nullptr;
};

class THistoryMetaDlg : public TMetaLineDlg {
    ZARVO_META_LINE_DLG_MEMBERS

private:
    void onSetDefault(wxCommandEvent& event);
    void onUseDefault(wxCommandEvent& event);

    wxTextCtrl* date_ = nullptr;
    wxTextCtrl* user_ = nullptr;
    wxCheckBox* isLDraw_ = nullptr;
    wxTextCtrl* comment_ = nullptr;
};

bool runAuthorMetaDlg(wxWindow* parent, TLDLineBase* line, TEditManagerSession* session);
bool runCommentMetaDlg(wxWindow* parent, TLDLineBase* line, TEditManagerSession* session);
bool runLicenseMetaDlg(wxWindow* parent, TLDLineBase* line, TEditManagerSession* session);
bool runCategoryMetaDlg(wxWindow* parent, TLDLineBase* line, TEditManagerSession* session);
bool runKeywordsMetaDlg(wxWindow* parent, TLDLineBase* line, TEditManagerSession* session);
bool runMainLineMetaDlg(wxWindow* parent, TLDLineBase* line, TEditManagerSession* session, const TString& title);
bool runBufExchgMetaDlg(wxWindow* parent, TLDLineBase* line, TEditManagerSession* session);
bool runHistoryMetaDlg(wxWindow* parent, TLDLineBase* line, TEditManagerSession* session);
