// Ending the operation in progress from outside (the cancel action, a cancelled drag).
#include "edit/TEditManagerSession.h"

#include "app/TEnvironmentManager.h"
#include "edit/TEditSelection.h"

bool TEditManagerSession::cancelToolMode() {
    switch (toolMode_) {
        case 0: return selection()->clear(srRemovedFew);
        // A drag in progress stops where it is.
        case 1:
            if (TEnvironmentManager* env = environmentManager())
                env->cancelDragOp();
            setToolMode(0);
            return true;
        // Picking a place: nothing exists yet.
        case 2:
        case 3:
        case 8:
        case 10: setToolMode(0); return true;
        // Placing duplicates: they go again; without a pending placement the mode still ends.
        case 7:
            if (!finishDuplicatePlacement(true, false))
                setToolMode(0);
            return true;
        // Placing pasted lines: they go again.
        case 9: finishPastePlacement(true); return true;
        default: return false;
    }
}

void TEditManagerSession::setModeHint(const TString& text) {
    if (text == modeHint_)
        return;
    modeHint_ = text;
    postSessionKind(nkModeHint);
}

bool TEditManagerSession::getHintText(TString& out) const {
    const TEnvironmentManager* env = environmentManager();
    out = env ? env->busyText() : TString();
    if (out.isEmpty())
        out = modeHint_;
    return !out.isEmpty();
}
