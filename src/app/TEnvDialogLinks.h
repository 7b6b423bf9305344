// What the environment manager needs to show its questions: the standard dialogs, the common
// question and choice dialogs (built above the shell) and the canvas it keeps from taking input
// while a dialog is up. The shell installs them; tests give fakes. Each runs one modal dialog
// with the main window as parent and returns after it has closed.
#pragma once

#include "foundation/TString.h"

class TFileReloadList;
class TStringList;

// Result of the yes/no question box.
enum TQuestionAnswer : int { qaNone = 0, qaOk = 1, qaNo = 2, qaYes = 3, qaCancel = 4 };

class TEnvironmentManager;

// Consulted by the save dialog after each confirmed name: false sends the user back. As it is,
// it refuses an empty name and accepts an existing file only when the user answers Yes to
// "File exists, overwrite?".
class TFileNameCheck {
public:
    // env null: the global environment manager asks.
    explicit TFileNameCheck(TEnvironmentManager* env = nullptr) : env_(env) {}
    virtual ~TFileNameCheck() = default;
    virtual bool check(const TString& path);

private:
    TEnvironmentManager* env_;
};

// The standard dialogs of the toolkit (message boxes, file and folder pickers, text entry).
class TStdDialogs {
public:
    virtual ~TStdDialogs() = default;
    // Yes and No, plus Cancel when withCancel is 1.
    virtual TQuestionAnswer runQuestionBox(const TString& caption, const TString& message, int withCancel) = 0;
    virtual void runMessageBox(const TString& message, const TString& caption) = 0;
    // path in: its file name is proposed; out: the chosen file. False when cancelled.
    virtual bool runOpenFileDlg(const TString& folder, const TString& caption, const TString& filter,
                                TString& path) = 0;
    virtual bool runSaveFileDlg(const TString& caption, const TString& extension, TString& path,
                                TFileNameCheck& validator) = 0;
    virtual bool runTextInputDlg(const TString& caption, const TString& message, TString& value) = 0;
    // Shown without a parent window; result is an internal folder path ending in "\".
    virtual bool runFolderDlg(const TString& folder, const TString& message, TString& result) = 0;
};

// The question and choice dialogs of the dialog toolkit.
class TClipboardOptions;

class TCommonDialogs {
public:
    virtual ~TCommonDialogs() = default;
    // kind 0 "Yes / Proceed" and "Cancel", 1 "Yes / Proceed" and "No", 2 "Ok" alone; dontAsk
    // gets the check box whatever button closed the dialog. True for the positive button.
    virtual bool runQuestionDlg(bool& dontAsk, const TString& text, const TString& detail, const TString& caption,
                                int kind) = 0;
    // The chosen index, -1 when cancelled.
    virtual int runChoiceDlg(const TString& caption, const TString& text, const TStringList& items,
                             const TStringList* details, int selection) = 0;
    // The list of files changed by other programs; the list's own accept and discard hooks
    // decide whether it may close. False when one is already shown (nothing is shown then).
    virtual bool runFileReloadDlg(TFileReloadList& list) = 0;
    // The copy and paste options (mode 0 copy, 1 paste, 2 defaults); true when confirmed, the
    // chosen answers then stored in the record.
    virtual bool runPasteOptionsDlg(TClipboardOptions& options, int mode) {
        (void)options;
        (void)mode;
        return false;
    }
};

// The system clipboard's text.
class TSystemClipboard {
public:
    virtual ~TSystemClipboard() = default;
    // False also when the clipboard can not be opened.
    virtual bool hasText() = 0;
    // False when the clipboard can not be opened; nothing changes then.
    virtual bool setText(const TString& text) = 0;
    // False when the clipboard can not be opened or offers no text.
    virtual bool getText(TString& text) { (void)text; return false; }
};

// The canvas side of the modal bracket.
class TModalCanvas {
public:
    virtual ~TModalCanvas() = default;
    // Buttons count as up and a queued move is dropped.
    virtual void dropInput() = 0;
    virtual void takeFocus() = 0;
    // The application was deactivated (input is ignored until it is active again) or activated
    // (input flows and the canvas takes the focus); either way the buttons count as up.
    virtual void setActive(bool active) {
        dropInput();
        if (active)
            takeFocus();
    }
    // -1: every window.
    virtual void requestRedraw(int window) = 0;
};

struct TEnvDialogLinks {
    TStdDialogs* standard = nullptr;
    TCommonDialogs* common = nullptr;
    TModalCanvas* canvas = nullptr;  // null until the main window has its canvas
    TSystemClipboard* clipboard = nullptr;
    bool hasMainWindow = false;
};
