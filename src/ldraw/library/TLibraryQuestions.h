// The questions the library asks the user: where the main library is, yes-or-no confirmations
// and the list of files changed by other programs. The application shell implements it with
// its dialogs; tests give scripted answers. With none installed nothing is asked: the folder
// question is cancelled, confirmations answer no, and the reload list is not shown.
#pragma once

#include "foundation/TString.h"

class TFileReloadList;
class TLDSearchPathEntryList;
class TStringList;

// Answers of confirm, as the environment manager gives them.
enum TConfirmAnswer : int { caNo = 2, caYes = 3, caCancel = 4 };

class TLibraryQuestions {
public:
    virtual ~TLibraryQuestions() = default;
    // A folder picker with the caption as its message, starting at startFolder. False when
    // cancelled; otherwise folder gets the choice as an internal path ending in "\".
    virtual bool selectFolder(const TString& startFolder, const TString& caption, TString& folder) = 0;
    // A modal question with Yes and No (and Cancel); an empty caption means "Confirm".
    virtual TConfirmAnswer confirm(const TString& caption, const TString& text, bool withCancel) = 0;
    // Shows the reload list modally; the list's accept and discard hooks decide whether the
    // dialog may close. False when it could not be shown.
    virtual bool runFileReloadDlg(TFileReloadList& list) = 0;
};

// The library's settings dialogs, run modally on a copy that the manager takes over only when
// the dialog ends with OK (true). The copy and paste defaults are the editing code's record,
// which its dialog edits in place.
class TLibraryDialogs {
public:
    virtual ~TLibraryDialogs() = default;
    virtual bool runLDrawPathsDlg(TLDSearchPathEntryList& locations) = 0;
    virtual bool runConfigFilesDlg(TStringList& specs) = 0;
    virtual bool runTemplateLocationsDlg(TStringList& folders) = 0;
    virtual bool runCopyPasteDefaultsDlg() = 0;
};
