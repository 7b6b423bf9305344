// The environment manager answering the questions of the document and of the library through
// their own interfaces, and running the library's settings dialogs; every question and dialog
// runs inside the manager's modal bracket.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/TEnvironmentManager.h"
#include "ldraw/library/TLibraryQuestions.h"
#include "ldraw/model/TLDServices.h"

// Runs one line's property dialog; true when the user confirmed.
using TLineDialogRunner = std::function<bool(TLDLineBase* line, TEditManagerSession* session, const TString& caption)>;

class TEnvDocUi : public TLDDocUi {
public:
    explicit TEnvDocUi(TEnvironmentManager& env) : env_(env) {}

    // The dialog subsystems register their line dialogs by runner name at start-up.
    void setLineDialog(const std::string& name, TLineDialogRunner runner);

    void showMessage(const TString& text, const TString& caption) override;
    // An unknown dialog name is logged and answers false.
    bool runLineDialog(const std::string& dialog, TLDLineBase* line, TEditManagerSession* session,
                       const TString& caption) override;
    // Yes and No; true only for Yes.
    bool confirm(const TString& text, const TString& caption) override;
    // The choice dialog with the first item selected; -1 when cancelled.
    int choose(const TString& text, const std::vector<TString>& items) override;
    // The copy and paste options dialog in its paste mode; false when cancelled or not installed.
    bool runPasteOptionsDlg(TClipboardOptions& options) override;
    void showNotice(int notice) override;

private:
    TEnvironmentManager& env_;
    std::map<std::string, TLineDialogRunner> lineDialogs_;
};

class TEnvLibraryQuestions : public TLibraryQuestions {
public:
    explicit TEnvLibraryQuestions(TEnvironmentManager& env) : env_(env) {}

    bool selectFolder(const TString& startFolder, const TString& caption, TString& folder) override;
    TConfirmAnswer confirm(const TString& caption, const TString& text, bool withCancel) override;
    bool runFileReloadDlg(TFileReloadList& list) override;

private:
    TEnvironmentManager& env_;
};

// The library's settings dialogs as the subsystem that builds them runs them.
struct TLibraryDialogRunners {
    std::function<bool(TLDSearchPathEntryList&)> ldrawPaths;
    std::function<bool(TStringList&)> configFiles;
    std::function<bool(TStringList&)> templateLocations;
    std::function<bool()> copyPasteDefaults;
};

// The library's settings dialogs, run inside the modal bracket. The dialogs are built above the
// shell and installed here at start-up; one that is not installed is logged and answers false,
// so the library keeps its settings.
class TEnvLibraryDialogs : public TLibraryDialogs {
public:
    explicit TEnvLibraryDialogs(TEnvironmentManager& env) : env_(env) {}

    void setRunners(TLibraryDialogRunners runners) { runners_ = std::move(runners); }

    bool runLDrawPathsDlg(TLDSearchPathEntryList& locations) override;
    bool runConfigFilesDlg(TStringList& specs) override;
    bool runTemplateLocationsDlg(TStringList& folders) override;
    bool runCopyPasteDefaultsDlg() override;

private:
    template <class Runner, class... Args>
    bool run(const Runner& runner, const char* what, Args&... args);

    TEnvironmentManager& env_;
    TLibraryDialogRunners runners_;
};
