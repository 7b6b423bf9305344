// The environment manager's questions and its modal-dialog gateway: every question, message
// and modal dialog of the program is shown through it, inside a modal bracket that keeps the
// OpenGL interface from taking input while the dialog is up and repaints it afterwards.
// GUI thread only.
#pragma once

#include <functional>

#include "app/TActionRegistry.h"
#include "app/TEnvDialogLinks.h"
#include "foundation/TString.h"

class TAppEnv;
class TStringList;

// Index of the notice table that asks nothing.
inline constexpr int noNotice = 16;

class TEnvironmentManager {
public:
    TEnvironmentManager() = default;
    TEnvironmentManager(const TEnvironmentManager&) = delete;
    TEnvironmentManager& operator=(const TEnvironmentManager&) = delete;

    void setDialogLinks(const TEnvDialogLinks& links) { links_ = links; }
    const TEnvDialogLinks& dialogLinks() const { return links_; }

    // ---- modal bracket ----
    int modalCount() const { return modalCount_; }
    bool modalOpen() const { return modalCount_ > 0; }
    void beginModal();
    // Closes one bracket; the outermost one repaints and hands the canvas its focus back.
    void closeModal();
    // The input passes hold the count raised while they run and lower it without endModal.
    void holdModal() { ++modalCount_; }
    void releaseModal() { --modalCount_; }
    // Runs the dialog code inside a bracket that closes also when it throws.
    template <class Fn>
    auto runModal(Fn&& dialog) -> decltype(dialog()) {
        ModalScope scope(*this);
        return dialog();
    }

    // ---- questions (an empty caption gives the default one) ----
    TQuestionAnswer confirm(const TString& caption, const TString& text, int withCancel, bool* shiftHeld = nullptr);
    void showMessage(const TString& text, const TString& caption);
    // The notice of that index (0 to 15; 16 asks nothing and answers true), remembering a
    // "Don't ask again" in the environment's notice state.
    bool notice(int index);
    int choice(const TString& caption, const TString& text, const TStringList& items, const TStringList* details,
               int selection);
    bool input(TString& value, const TString& text, const TString& caption);
    // The number is offered with three decimals; a typed text that is no number (an empty one
    // too) keeps the value, is logged and answers false.
    bool inputNumber(double& value, const TString& text, const TString& caption);
    bool inputInt(int& value, const TString& text, const TString& caption);
    bool openFileDialog(const TString& folder, const TString& caption, const TString& wildcard, TString& path);
    // Without a validator, an existing file is overwritten only after the user agreed.
    bool saveFileDialog(const TString& caption, const TString& extension, TString& path,
                        TFileNameValidator* validator = nullptr);
    bool selectFolder(const TString& startFolder, const TString& caption, TString& folder);

    // Reads the Shift key when an answer returns; the shell installs the toolkit's.
    void setShiftKeyQuery(std::function<bool()> shiftKeyDown) { shiftKeyDown_ = std::move(shiftKeyDown); }

    // The registered hot-key groups, the actions by id and the global key chain.
    TActionRegistry& actionRegistry() { return actionRegistry_; }

private:
    std::function<bool()> shiftKeyDown_;
    class ModalScope {
    public:
        explicit ModalScope(TEnvironmentManager& m) : m_(m) { m_.beginModal(); }
        ~ModalScope() { m_.closeModal(); }
        ModalScope(const ModalScope&) = delete;
        ModalScope& operator=(const ModalScope&) = delete;

    private:
        TEnvironmentManager& m_;
    };

    void endModal();

    TEnvDialogLinks links_;
    int modalCount_ = 0;
    TActionRegistry actionRegistry_;
};

// Accepts a new file at once and an existing one when the user answers Yes to
// "File exists, overwrite?"; refuses an empty path.
class TOverwriteValidator : public TFileNameValidator {
public:
    explicit TOverwriteValidator(TEnvironmentManager& env) : env_(env) {}
    bool acceptFileName(const TString& path) override;

private:
    TEnvironmentManager& env_;
};

// The global manager; null before start-up creates it.
TEnvironmentManager* environmentManager();
void setEnvironmentManager(TEnvironmentManager* manager);
