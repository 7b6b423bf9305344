// The progress dialog of a long job, reached from headless code: the dialog layer installs the
// maker; without one (tests, no window) jobs run without a dialog and are never aborted.
#pragma once

#include <functional>
#include <memory>

#include "foundation/TString.h"

class TProgressDialog {
public:
    virtual ~TProgressDialog() = default;
    // Shows value (of the maximum the dialog was made with) and message; false once the user
    // pressed the abort button. At the maximum the dialog hides itself.
    virtual bool update(int value, const TString& message) = 0;
};

// An application-modal dialog over the main window with an abort button and the elapsed,
// estimated and remaining times.
using TProgressDialogMaker =
    std::function<std::unique_ptr<TProgressDialog>(const TString& title, const TString& message, int maximum)>;

void setProgressDialogMaker(TProgressDialogMaker maker);
// Null when no maker is installed.
std::unique_ptr<TProgressDialog> makeProgressDialog(const TString& title, const TString& message, int maximum);
