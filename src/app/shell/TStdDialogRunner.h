// The toolkit's standard dialogs (message boxes, file and folder pickers, text entry) for the
// environment manager, shown over the main window. Each builds its dialog, runs it and removes
// it; nothing is remembered between calls.
#pragma once

#include <functional>

#include "app/TEnvDialogLinks.h"

class wxWindow;

// The path with the default extension added when it has none ("shot" and "png" or ".png" give
// "shot.png"); an extension the user typed stays as it is.
TString withDefaultExtension(const TString& path, const TString& extension);

// The filter with the upper-case form of each pattern added, for file dialogs that match
// patterns case-sensitively: "LDraw files|*.ldr;*.dat" gives "LDraw files|*.ldr;*.dat;*.LDR;*.DAT".
TString withUpperCasePatterns(const TString& filter);

// The question whose answer Yes keeps a library location that failed the check.
inline constexpr const char* notALibraryQuestion = "This is not a valid LDraw library, use it anyway?";
// The toolkit style of a yes/no question box: Yes is the default answer, except for
// notALibraryQuestion, whose default is No.
long questionBoxStyle(const TString& message, int withCancel);

// The box's answer for a toolkit result (wxYES, wxNO, wxCANCEL, wxOK).
TQuestionAnswer questionAnswerOf(int boxResult);

class TStdDialogRunner : public TStdDialogs {
public:
    // mainWindow gives the parent at the moment a dialog opens (null: none).
    explicit TStdDialogRunner(std::function<wxWindow*()> mainWindow) : mainWindow_(std::move(mainWindow)) {}

    TQuestionAnswer runQuestionBox(const TString& caption, const TString& message, int withCancel) override;
    void runMessageBox(const TString& message, const TString& caption) override;
    bool runOpenFileDlg(const TString& folder, const TString& caption, const TString& filter,
                        TString& path) override;
    bool runSaveFileDlg(const TString& caption, const TString& extension, TString& path,
                        TFileNameCheck& validator) override;
    bool runTextInputDlg(const TString& caption, const TString& message, TString& value) override;
    bool runFolderDlg(const TString& folder, const TString& message, TString& result) override;

private:
    wxWindow* parent() const { return mainWindow_ ? mainWindow_() : nullptr; }

    std::function<wxWindow*()> mainWindow_;
};
