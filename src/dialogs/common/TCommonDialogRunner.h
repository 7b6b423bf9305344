// The environment manager's question and choice dialogs, shown over the main window.
#pragma once

#include <functional>

#include "app/TEnvDialogLinks.h"

class wxWindow;

class TCommonDialogRunner : public TCommonDialogs {
public:
    // mainWindow gives the parent at the moment a dialog opens (null: none).
    explicit TCommonDialogRunner(std::function<wxWindow*()> mainWindow) : mainWindow_(std::move(mainWindow)) {}

    bool runQuestionDlg(bool& dontAsk, const TString& text, const TString& detail, const TString& caption,
                        int kind) override;
    int runChoiceDlg(const TString& caption, const TString& text, const TStringList& items,
                     const TStringList* details, int selection) override;
    bool runFileReloadDlg(TFileReloadList& list) override;

protected:
    wxWindow* parent() const { return mainWindow_ ? mainWindow_() : nullptr; }

private:
    std::function<wxWindow*()> mainWindow_;
};
