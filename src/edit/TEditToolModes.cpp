// Ending the operation in progress from outside (the cancel action, a cancelled drag).
#include "edit/TEditManagerSession.h"
#include "edit/TEditSelection.h"

bool TEditManagerSession::cancelToolMode() {
    switch (toolMode_) {
        case 0: return selection()->clear(srRemovedFew);
        // Picking a place: nothing exists yet.
        case 1:
        case 2:
        case 8:
        case 10: setToolMode(0); return true;
        // Placing pasted lines: they go again.
        case 9: finishPastePlacement(true); return true;
        default: return false;
    }
}
