/*
 * Keeps one process-wide maker function in a function-local static and builds dialogs through it,
 * answering null while none is set.
 */
#include "app/TProgressDialogLink.h"

namespace {

TProgressDialogMaker& installed() {
    static TProgressDialogMaker maker;
    return maker;
}

}  // namespace

void setProgressDialogMaker(TProgressDialogMaker maker) { installed() = std::move(maker); }

std::unique_ptr<TProgressDialog> makeProgressDialog(const TString& title, const TString& message, int maximum) {
    return installed() ? installed()(title, message, maximum) : nullptr;
}
