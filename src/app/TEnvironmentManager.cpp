/*
 * Shows the program's modal questions, pickers and notices through the dialogs installed in
 * links_, and passes clipboard text. A dialog method first checks that its link is there and gives
 * a fallback answer if not, then calls the dialog inside runModal. beginModal and closeModal count
 * the open brackets in modalCount_, so nested dialogs hand the canvas back only when the outermost
 * one has closed.
 */
#include "app/TEnvironmentManager.h"

#include "app/TAppEnv.h"
#include "foundation/TLogManager.h"

namespace {

// Not owned: setting another manager does not delete the earlier one. Null until one is set, so
// users have to check it.
TEnvironmentManager* gEnvironmentManager = nullptr;

TString orDefault(const TString& caption, const char* def) { return caption.isEmpty() ? TString(def) : caption; }

// Nothing can be shown before the shell installed its dialogs: logged, answered negatively.
void noDialog(const TString& text) {
    logMessage(defaultLog(), logLevelWarning, "No dialog can be shown yet; not asked: %s", text.toUtf8().c_str());
}

// A typed text that is no number leaves the value as it was.
bool notANumber(const TString& typed) {
    logMessage(defaultLog(), logLevelWarning, "\"%s\" is not a number; the previous value was kept.",
               typed.toUtf8().c_str());
    return false;
}

bool parseTyped(const TString& text, double& out, double def) { return text.parseDouble(out, def); }
bool parseTyped(const TString& text, int& out, int def) { return text.parseInt(out, def); }

// Reads the typed number into value; a text that is no number is logged and changes nothing.
template <class T>
bool takeTypedNumber(const TString& typed, T& value) {
    // Parsed into a local, so a failed parse cannot touch value: with value 5, typing " 12 "
    // stores 12 and returns true, while "abc" is logged, returns false and leaves 5.
    T v = 0;
    if (!parseTyped(typed.trimmed(), v, value))
        return notANumber(typed);
    value = v;
    return true;
}

}  // namespace

TEnvironmentManager* environmentManager() { return gEnvironmentManager; }
void setEnvironmentManager(TEnvironmentManager* manager) { gEnvironmentManager = manager; }

// Clears the mouse state before the dialog takes the input, so that no drag carries on after it.
// Each call needs one matching closeModal, or the count never returns to 0 and the canvas does not
// get its focus back.
void TEnvironmentManager::beginModal() {
    mouseMode_ = mouseIdle;
    captureWindow_ = nullptr;
    releaseCode_ = 0;
    if (links_.canvas)
        links_.canvas->dropInput();
    ++modalCount_;
}

// For example, a save dialog raises the count to 1 and its overwrite question to 2. Closing the
// question leaves 1 and the canvas untouched; closing the save dialog reaches 0 and runs endModal.
void TEnvironmentManager::closeModal() {
    if (--modalCount_ == 0)
        endModal();
}

void TEnvironmentManager::endModal() {
    if (!links_.canvas)
        return;
    links_.canvas->requestRedraw(-1);
    links_.canvas->dropInput();
    links_.canvas->takeFocus();
}

TQuestionAnswer TEnvironmentManager::confirm(const TString& caption, const TString& text, int withCancel,
                                             bool* shiftHeld) {
    if (shiftHeld)
        *shiftHeld = false;
    if (!links_.standard) {
        noDialog(text);
        return qaNone;
    }
    const TQuestionAnswer answer =
        runModal([&] { return links_.standard->runQuestionBox(orDefault(caption, "Confirm"), text, withCancel); });
    // Read only after the box has closed, so it gives the key's state at the time of the answer;
    // without an installed shiftKeyDown_ it stays false.
    if (shiftHeld && shiftKeyDown_)
        *shiftHeld = shiftKeyDown_();
    return answer;
}

void TEnvironmentManager::showMessage(const TString& text, const TString& caption) {
    if (!links_.standard) {
        noDialog(text);
        return;
    }
    runModal([&] { links_.standard->runMessageBox(text, orDefault(caption, "Message")); });
}

// True tells the caller to go on. noNotice lies one past the last valid index and passes without
// asking; any other index out of range is logged and answers false.
bool TEnvironmentManager::notice(int index) {
    if (index == noNotice)
        return true;
    if (index < 0 || index > noNotice) {
        logShouldNotHappen("TEnvironmentManager::notice");
        return false;
    }
    const TNagMessage& entry = nagMessages[index];
    TAppEnv* env = appEnv();
    return runModal([&] {
        // A notice that was switched off answers without a dialog: the stored answer for the
        // nagRememberedAnswer kind, true for the others. Without an application environment there
        // are no settings, so the user is asked every time.
        if (env && !env->settings().nagShow[index])
            return entry.kind == nagRememberedAnswer ? env->settings().nagAnswer[index] : true;
        if (!links_.common) {
            noDialog(TString(entry.text));
            return entry.kind == nagNotice;
        }
        bool dontAsk = false;
        const bool answer =
            links_.common->runQuestionDlg(dontAsk, TString(entry.text), TString(), TString("Notice"), entry.kind);
        if (env && dontAsk) {
            env->settings().nagShow[index] = false;
            if (entry.kind == nagRememberedAnswer)
                env->settings().nagAnswer[index] = answer;
        }
        return answer;
    });
}

int TEnvironmentManager::choice(const TString& caption, const TString& text, const TStringList& items,
                                const TStringList* details, int selection) {
    if (!links_.common) {
        noDialog(text);
        return -1;
    }
    return runModal(
        [&] { return links_.common->runChoiceDlg(orDefault(caption, "Choice"), text, items, details, selection); });
}

bool TEnvironmentManager::runClipboardOptionsDlg(TClipboardOptions& options, int mode) {
    if (!links_.common) {
        logMessage(defaultLog(), logLevelWarning, "The copy and paste options can not be asked; nothing was done.");
        return false;
    }
    return runModal([&] { return links_.common->runPasteOptionsDlg(options, mode); });
}

bool TEnvironmentManager::runHeaderDialog(TEditManagerSession* session) {
    if (!headerDialog_ || !session) {
        logMessage(defaultLog(), logLevelWarning, "The header dialog can not be shown; nothing was changed.");
        return false;
    }
    return runModal([&] { return headerDialog_(session); });
}

bool TEnvironmentManager::input(TString& value, const TString& text, const TString& caption) {
    if (!links_.hasMainWindow || !links_.standard)
        return false;
    return runModal([&] { return links_.standard->runTextInputDlg(orDefault(caption, "Input"), text, value); });
}

bool TEnvironmentManager::inputNumber(double& value, const TString& text, const TString& caption) {
    TString s(value, 3);
    // A cancelled dialog stops at the &&, so the text is parsed only once confirmed. False means
    // either cancelled or not a number, and value is unchanged in both cases.
    return input(s, text, caption) && takeTypedNumber(s, value);
}

bool TEnvironmentManager::inputInt(int& value, const TString& text, const TString& caption) {
    TString s(value);
    return input(s, text, caption) && takeTypedNumber(s, value);
}

bool TEnvironmentManager::openFileDialog(const TString& folder, const TString& caption, const TString& wildcard,
                                         TString& path) {
    if (!links_.standard) {
        noDialog(caption);
        return false;
    }
    return runModal([&] { return links_.standard->runOpenFileDlg(folder, caption, wildcard, path); });
}

bool TEnvironmentManager::saveFileDialog(const TString& caption, const TString& extension, TString& path,
                                         TFileNameCheck* validator) {
    if (!links_.standard) {
        noDialog(caption);
        return false;
    }
    // On the stack is enough, because the dialog returns only after it has closed. Built with
    // this, so its question goes to this manager and not to the global one.
    TFileNameCheck overwrite(this);
    TFileNameCheck& v = validator ? *validator : overwrite;
    return runModal([&] { return links_.standard->runSaveFileDlg(caption, extension, path, v); });
}

bool TEnvironmentManager::selectFolder(const TString& startFolder, const TString& caption, TString& folder) {
    if (!links_.standard) {
        noDialog(caption);
        return false;
    }
    return runModal([&] { return links_.standard->runFolderDlg(startFolder, caption, folder); });
}

// Only qaYes lets an existing file through, so it is also refused when there is no manager or no
// dialog to ask with.
bool TFileNameCheck::check(const TString& path) {
    if (path.isEmpty())
        return false;
    if (!path.exists())
        return true;
    TEnvironmentManager* env = env_ ? env_ : environmentManager();
    return env && env->confirm(TString("Confirm"), TString("File exists, overwrite?"), 0) == qaYes;
}

bool TEnvironmentManager::isClipboardTextAvailable() { return links_.clipboard && links_.clipboard->hasText(); }

bool TEnvironmentManager::getClipboardText(TString& text) {
    // Cleared first so that a missing clipboard leaves no old text behind, and again after a
    // failed getText in case it wrote something. An empty text on the clipboard also answers
    // false.
    text.clear();
    if (links_.clipboard && !links_.clipboard->getText(text))
        text.clear();
    return !text.isEmpty();
}

void TEnvironmentManager::copyToClipboard(const TString& text) {
    if (links_.clipboard && !links_.clipboard->setText(text))
        logMessage(defaultLog(), logLevelWarning, "The clipboard could not be opened, nothing was copied.");
}
