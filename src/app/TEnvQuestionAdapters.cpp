/*
 * Answers the document's and the library's questions by handing them to one TEnvironmentManager,
 * which the adapters hold by reference and do not own. Plain questions go straight to the
 * manager's methods, with arguments reordered and answers mapped where the interfaces differ. Line
 * dialogs, the list of changed files and the library's settings dialogs run a registered runner or
 * installed dialog inside runModal here. Runners have to be registered before they are asked for;
 * until then a call logs and returns false.
 */
#include "app/TEnvQuestionAdapters.h"

#include "foundation/TLogManager.h"
#include "foundation/TStringList.h"

void TEnvDocUi::setLineDialog(const std::string& name, TLineDialogRunner runner) {
    lineDialogs_[name] = std::move(runner);
}

void TEnvDocUi::showMessage(const TString& text, const TString& caption) { env_.showMessage(text, caption); }

bool TEnvDocUi::runLineDialog(const std::string& dialog, TLDLineBase* line, TEditManagerSession* session,
                              const TString& caption) {
    // find rather than operator[], so that an unknown name adds no empty entry to the map; a name
    // registered with an empty runner counts as unknown too.
    const auto it = lineDialogs_.find(dialog);
    if (it == lineDialogs_.end() || !it->second) {
        logMessage(defaultLog(), logLevelError, "There is no property dialog \"%s\".", dialog.c_str());
        return false;
    }
    return env_.runModal([&] { return it->second(line, session, caption); });
}

bool TEnvDocUi::confirm(const TString& text, const TString& caption) {
    return env_.confirm(caption, text, 0) == qaYes;
}

int TEnvDocUi::choose(const TString& text, const std::vector<TString>& items) {
    TStringList list;
    for (const TString& item : items)
        list.add(item);
    // The empty caption makes the manager fall back to its own title, "Choice".
    return env_.choice(TString(), text, list, nullptr, 0);
}

bool TEnvDocUi::runPasteOptionsDlg(TClipboardOptions& options) { return env_.runPasteOptionsDlg(options); }

void TEnvDocUi::showNotice(int notice) { env_.notice(notice); }

bool TEnvLibraryQuestions::selectFolder(const TString& startFolder, const TString& caption, TString& folder) {
    return env_.selectFolder(startFolder, caption, folder);
}

TConfirmAnswer TEnvLibraryQuestions::confirm(const TString& caption, const TString& text, bool withCancel) {
    switch (env_.confirm(caption, text, withCancel ? 1 : 0)) {
        case qaYes:
            return caYes;
        case qaCancel:
            return caCancel;
        default:
            return caNo;  // "no", or no answer at all
    }
}

bool TEnvLibraryQuestions::runFileReloadDlg(TFileReloadList& list) {
    TCommonDialogs* dialogs = env_.dialogLinks().common;
    if (!dialogs) {
        logMessage(defaultLog(), logLevelWarning, "The list of changed files can not be shown yet.");
        return false;
    }
    return env_.runModal([&] { return dialogs->runFileReloadDlg(list); });
}

// The arguments travel by reference, so the runner edits the caller's own list. A missing runner
// returns before runModal, so the modal bracket is not opened for it.
template <class Runner, class... Args>
bool TEnvLibraryDialogs::run(const Runner& runner, const char* what, Args&... args) {
    if (!runner) {
        logMessage(defaultLog(), logLevelWarning, "The %s dialog can not be shown yet; nothing was changed.", what);
        return false;
    }
    return env_.runModal([&] { return runner(args...); });
}

bool TEnvLibraryDialogs::runLDrawPathsDlg(TLDSearchPathEntryList& locations) {
    return run(runners_.ldrawPaths, "LDraw search paths", locations);
}

bool TEnvLibraryDialogs::runConfigFilesDlg(TStringList& specs) {
    return run(runners_.configFiles, "colour configuration files", specs);
}

bool TEnvLibraryDialogs::runTemplateLocationsDlg(TStringList& folders) {
    return run(runners_.templateLocations, "template locations", folders);
}

bool TEnvLibraryDialogs::runCopyPasteDefaultsDlg() { return run(runners_.copyPasteDefaults, "copy and paste options"); }
