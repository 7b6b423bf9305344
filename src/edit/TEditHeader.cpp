// The file header of a session's subfile: when its dialog is offered, and its values applied as
// one undoable change group.
#include <algorithm>

#include "app/TEnvironmentManager.h"
#include "edit/TChangeList.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditSettings.h"
#include "edit/THeaderChange.h"
#include "foundation/TNotifyKinds.h"
#include "ldraw/model/TLDChangeHook.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDSubFile.h"
#include "ldraw/model/TTemplateUse.h"

bool TEditManagerSession::showHeaderDialog(bool automatic, bool onSave) {
    if (!subFile_)
        return false;
    // A save skips the edit check, so the header can be offered then even where editing would be
    // refused.
    if (!onSave && !checkEditAllowed(false, true, true))
        return false;
    if (automatic) {
        const TEditManager* manager = editManager();
        const int kind = manager ? manager->settings().sfHeaderDlgShowKind : 0;
        // Kind 0 offers the dialog each time, kind 1 only on a save while the header is still
        // pending. When it is not due the result is true, so that the caller carries on as after
        // an accepted dialog.
        if (!(kind == 0 || (kind == 1 && onSave && pendingHeader_)))
            return true;
    }
    TEnvironmentManager* env = environmentManager();
    return env && env->runHeaderDialog(this);
}

bool TEditManagerSession::applyHeaderValues(const TTemplateUse& values, const std::function<void()>& alsoApply) {
    TLDFile* file = subFile_ ? subFile_->file() : nullptr;
    if (!file)
        return false;
    // Must be taken before the values are applied: the undo items come from comparing the file
    // with this snapshot.
    THeaderFileSnapshot before;
    before.take(*file);
    bool applied;
    {
        TLDChangeGroupScope scope(*file);
        applied = subFile_->applyHeaderProps(&values, false);
        // Runs before the comparison below, so what it changes in the file is there when the
        // header change is collected.
        if (applied && alsoApply)
            alsoApply();
    }
    if (!applied)
        return false;
    auto group = std::make_unique<TChangeList>(this, nkChangeMetaProps);
    std::vector<const TLDLineBase*> settled;
    collectHeaderChange(*file, before, *group, settled);
    // Lines written back with what they held need no record.
    for (const TLDLineBase* line : settled)
        staged_.erase(line);
    // Cleared even when the values changed nothing, so a later save under kind 1 does not offer
    // the dialog again.
    pendingHeader_ = false;
    // An empty group is not pushed, which would leave an undo step without effect; the staged
    // lines are dropped because no record will take them.
    if (group->count() == 0) {
        staged_.clear();
        return true;
    }
    // The pointer is kept because the notification is posted after ownership of the group has
    // moved on.
    TChangeList* raw = group.get();
    pushAppliedChange(std::move(group));
    raw->postNotification(true);
    refreshAfterChange(false);
    return true;
}
