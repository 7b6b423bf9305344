// Ending the operation in progress from outside (the cancel action, a cancelled drag).
#include "edit/TEditManagerSession.h"

#include "app/TEnvironmentManager.h"
#include "edit/TEditManager.h"
#include "edit/TEditSelection.h"
#include "ldraw/model/TClipboardOptions.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDSubFile.h"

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

void TEditManagerSession::updateModeHint() {
    // The insert modes keep the hint their command gave; a dragged-in working part that draws
    // nothing says where it goes.
    if (toolMode_ == tmDropWorkPart) {
        TString hint;
        if (const TEditManager* manager = editManager(); manager && manager->workPart().getInvisibleHint(hint, true))
            setModeHint(hint);
        return;
    }
    if (toolMode_ == tmInsertWorkPart)
        return;
    if (toolMode_ == tmPickDuplicatePoint || toolMode_ == tmPickPastePoint) {
        setModeHint(TString("Select the source insertion point."));
        return;
    }
    TEditSelection* sel = selection();
    if (sel->isDirty())
        sel->recount();
    std::vector<TLDLineBase*> lines;
    if (sel->totalLines() > 0)
        sel->collectLines(lines);
    int invisible = 0;
    for (const TLDLineBase* line : lines)
        invisible += isInvisibleItem(*line) ? 1 : 0;
    if (invisible == 0)
        setModeHint(TString());
    else if (invisible < int(lines.size()))
        setModeHint(TString("Selection contains invisible items."));
    else if (toolMode_ == tmPlaceDuplicates || toolMode_ == tmPlacePasted)
        setModeHint(TString("Selection is invisible, click anywhere to add it."));
    else
        setModeHint(TString("Selection is invisible."));
}

void TEditManagerSession::updateModeHintAfterUndo() {
    // A group of groups posts once per group: the selection is looked through once at the end.
    if (applyDepth_ > 0)
        modeHintPending_ = true;
    else
        updateModeHint();
}

void TEditManagerSession::itemsApplying(bool begin) {
    applyDepth_ += begin ? 1 : -1;
    if (applyDepth_ == 0 && modeHintPending_) {
        modeHintPending_ = false;
        updateModeHint();
    }
}

void TEditManagerSession::requestInfoUpdate(int code) {
    viewStateSource_ = 3;
    postSessionKind(nkInfoUpdate, code);
}

void TEditManagerSession::setUseBufExChg(bool on) {
    useBufExChg_ = on;
    if (subFile_)
        subFile_->applySessionStep(on, on ? getCurStep() : 0);
    requestInfoUpdate(9);
}
