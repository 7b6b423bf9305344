// Ending the operation in progress from outside (the cancel action, a cancelled drag).
#include "edit/TEditManagerSession.h"

#include "app/TEnvironmentManager.h"
#include "edit/TEditSelection.h"

bool TEditManagerSession::cancelToolMode() {
    switch (toolMode_) {
        case tmNone: return selection()->clear(srRemovedFew);
        // A drag in progress stops where it is.
        case tmDropWorkPart:
            if (TEnvironmentManager* env = environmentManager())
                env->cancelDragOp();
            setToolMode(tmNone);
            return true;
        // Picking a place: nothing exists yet.
        case tmInsertWorkPart:
        case tmPlaceSelection:
        case tmPickDuplicatePoint:
        case tmPickPastePoint: setToolMode(tmNone); return true;
        // Placing duplicates: they go again; without a pending placement the mode still ends.
        case tmPlaceDuplicates:
            if (!finishDuplicatePlacement(true, false))
                setToolMode(tmNone);
            return true;
        // Placing pasted lines: they go again.
        case tmPlacePasted: finishPastePlacement(true); return true;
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
