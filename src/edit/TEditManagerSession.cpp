/*
 * Runs the editing of one subfile: its steps, undo history, selection-driven edits and the
 * notifications around them. An edit first passes checkEditAllowed, then gathers items in a
 * TChangeList and hands it to commitChange, which stores the group and carries it out through its
 * redo, so doing and redoing share one path. Change notices for this session come back through
 * onNotify, which brings the step, the cached step rotation and the selection centre up to date.
 * The history position, the current step and the selection are shared by nearly all of this, so
 * refreshes run after the commit.
 */
#include "edit/TEditManagerSession.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <string>
#include <unordered_set>

#include "app/TAppNotification.h"
#include "app/TEnvironmentManager.h"
#include "app/TGuiWidget.h"
#include "edit/TChangeItems.h"
#include "edit/TEditManager.h"
#include "edit/TEditSelection.h"
#include "edit/TGroupLayers.h"
#include "edit/TInsertTarget.h"
#include "edit/TMetaPropsMutations.h"
#include "edit/TUndoCheck.h"
#include "edit/TSessionInfoSource.h"
#include "edit/THiddenLines.h"
#include "foundation/TLogManager.h"
#include "ldraw/library/TMissingDependencyList.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDGroupLink.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/meta/TLDStepMetaLine.h"
#include "ldraw/model/TLDStepList.h"
#include "ldraw/model/TLDSubFile.h"
#include "edit/TEditNotifications.h"

namespace {
constexpr const char* msgModeRefused = "Editing is disabled in the current interaction mode.";
constexpr const char* msgNoPosition = "The selection must have editable positional information for this kind of action.";
}  // namespace

// The session registers itself with its file and the notification hub here; the destructor undoes
// the file and subfile links by hand, so a link added here needs its counterpart there.
TEditManagerSession::TEditManagerSession(TLDSubFile* subFile)
    : subFile_(subFile), selection_(std::make_unique<TSessionSelection>(this)) {
    hideList_ = std::make_unique<THideList>(this);
    // A file has a single change hook. Where another hook is already set, this session leaves it
    // alone and gets no beforeChange calls, and hookInstalled_ stays as it was so the destructor
    // knows not to remove it.
    if (subFile_ && subFile_->file() && !subFile_->file()->changeHook()) {
        subFile_->file()->setChangeHook(this);
        hookInstalled_ = true;
    }
    // A file still being read makes a loading session; one made in memory is a new document.
    const TLDFile* file = subFile_ ? subFile_->file() : nullptr;
    // A session without a file counts as ready, so it does not wait for a load that will not come.
    // It is no new document either, because newDocument_ also asks for a file.
    const bool ready = !file || file->ready();
    loading_ = !ready;
    newDocument_ = ready && file && file->name().isEmpty();
    pendingHeader_ = newDocument_;
    if (loading_) {
        // imNone makes checkToolEditAllowed refuse edits during the load. setLoading(false) later
        // swaps in the parked mode.
        intMode_ = imNone;
        parkedIntMode_ = imNormal;
    } else {
        intMode_ = static_cast<TIntMode>(defaultEditMode());
    }
    resetViewState();
    subscribe(nkFilesClosing);
    // The range is inclusive at both ends, so a change kind placed between the two constants is
    // subscribed without an edit here.
    for (int kind = nkChangeFirst; kind <= nkChangeLast; ++kind)  // the change notifications
        subscribe(static_cast<TNotifyKind>(kind));
    for (TNotifyKind kind : {nkEditFrameChanged, nkWorkPart, nkSelectionChangeReason, nkCurrentSession, nkHiddenLines,
                             nkSubFileFlags, nkEditOption})
        subscribe(kind);
}

// Teardown order matters: helpers that know the session go first, then the hot objects, then the
// file hook, the history and the subfile's link back.
TEditManagerSession::~TEditManagerSession() {
    hideList_.reset();
    if (TGroupManager* gm = groupManager())
        gm->clear(this);
    // Every hot object once; none may reach back into the dying session.
    std::vector<THotIntObj*> hot = retiredHot_;
    // activeHot_ and currentHot_ may be one object, or may already stand in the retired list. The
    // search keeps each pointer in the list once, since a second entry would be deleted twice.
    for (THotIntObj* h : {activeHot_, currentHot_})
        if (h && std::find(hot.begin(), hot.end(), h) == hot.end())
            hot.push_back(h);
    // The members are emptied before anything is deleted, so code reached from a hot object's
    // destructor finds no dangling pointer here.
    activeHot_ = currentHot_ = nullptr;
    retiredHot_.clear();
    for (THotIntObj* h : hot) {
        h->detachSession();
        delete h;
    }
    // The hook is taken off only if it is still this session; one set by somebody else in the
    // meantime stays.
    if (hookInstalled_ && subFile_ && subFile_->file() && subFile_->file()->changeHook() == this)
        subFile_->file()->setChangeHook(nullptr);
    history_.clear();
    if (subFile_ && subFile_->session() == this)
        subFile_->setSession(nullptr);
}

TEditSelection* TEditManagerSession::selection() const { return selection_.get(); }


// ---------------------------------------------------------------- the undo check

namespace {

// The set holds lines and no group items.
bool holdsPlainLinesOnly(const TEditSelection& set) {
    // A single nested item makes the answer false, and so does an empty set, so a caller that gets
    // true can count on at least one line.
    for (int i = 0; i < set.count(); ++i)
        if (set.itemAt(i)->nested)
            return false;
    return set.count() > 0;
}

}  // namespace

namespace {

// Takes effect only where the document checks its change groups (test and checked builds).
bool gUndoCheck = true;

// The lines the items of the group, and of the groups it nests, target.
// Drops the staged writes that an item of the group (or of a group it refers to) targets.
template <class Staged>
void dropTargeted(const TChangeList& group, Staged& staged) {
    // A group reference is followed to any depth. A coloured part replacement, for example, is a
    // compound of two references, and the lines are found only in the groups behind them. Erasing
    // a target that was not staged does nothing, and the walk stops once no staged write is left.
    for (int i = 0; i < group.count() && !staged.empty(); ++i) {
        const TChangeItem* item = group.itemAt(i);
        staged.erase(item->getTarget());
        if (auto* ref = dynamic_cast<const TChangeGroupRef*>(item))
            if (ref->group())
                dropTargeted(*ref->group(), staged);
    }
}

}  // namespace

// Only beforeChange reads the switch. Turning it off in the middle of a group stops further
// staging, but writes staged before are still checked at the next commit.
void setUndoCheck(bool on) { gUndoCheck = on; }
bool undoCheck() { return gUndoCheck; }

// A line written directly inside an open change group is staged here; the group committed next
// must hold an item that targets it, or undo would not bring the line back.
void TEditManagerSession::beforeChange(const TLDChange& change) {
    // Writes made while a change is being applied, previews and writes outside an open change
    // group are left out: the check concerns only direct writes that a coming group has to cover.
    if (!gUndoCheck || applyDepth_ > 0 || change.preview || !change.file || !change.file->changeGroupOpen() ||
        !ldservices::changeGroupCheck())
        return;
    auto stage = [this](const TLDLineBase* line, bool inserted) {
        // emplace keeps the first record of a line. A line inserted and then modified in the same
        // group therefore stays marked as inserted, which the detach case below relies on.
        staged_.emplace(line, StagedWrite{inserted, line->getSubFile()});
    };
    switch (change.kind) {
        case ckInserted:
            if (change.line)
                stage(change.line, true);
            break;
        case ckDetached:
            if (!change.subFile)
                break;
            // Both from and to belong to the detached range. The lines are read here, before the
            // change, while the subfile can still return them by index.
            for (int i = change.from; i <= change.to; ++i) {
                const TLDLineBase* line = change.subFile->lineAt(i);
                if (!line)
                    continue;
                // Placed and taken out again inside the group: nothing to undo.
                auto it = staged_.find(line);
                // Three cases: a line not seen before is staged as a removal; one inserted in this
                // group is forgotten; one that was only modified keeps its record, because undo
                // still has to bring it back.
                if (it == staged_.end())
                    staged_.emplace(line, StagedWrite{false, change.subFile});
                else if (it->second.inserted)
                    staged_.erase(it);
            }
            break;
        case ckHeader:
        case ckFileState:
            break;  // file-level steps are not kept in the history
        // Any other kind that names a line counts as a write to an existing line, so a new change
        // kind is checked by default.
        default:
            if (change.line)
                stage(change.line, false);
            break;
    }
}

void TEditManagerSession::afterChange(const TLDChange&) {}

// Called once for each group entering the history or held for placement. It only reports through
// the log; the group is accepted either way.
void TEditManagerSession::checkStagedWrites(const TChangeList& group) {
    if (staged_.empty()) {
        outsideHistory_.clear();
        return;
    }
    // What is left once the targeted lines are dropped (no set of the targets: a large paste
    // would hold one entry per line twice).
    dropTargeted(group, staged_);
    // Removing a subfile is a file-level step that no session records: its lines are exempt.
    std::vector<TLDSubFile*> present;
    // The subfiles the file has now are listed so that a write's owner can be compared by address,
    // without touching an owner that may be gone.
    if (subFile_ && subFile_->file())
        subFile_->file()->getSubFiles(present);
    for (const auto& [line, write] : staged_) {
        // A write is passed over when its owner is no longer in the file, or when the owner is
        // listed in outsideHistory_. A null owner passes the first test and can still be reported.
        if ((write.owner && std::find(present.begin(), present.end(), write.owner) == present.end()) ||
            std::find(outsideHistory_.begin(), outsideHistory_.end(), write.owner) != outsideHistory_.end())
            continue;
        // The line is dereferenced only while its subfile still holds it.
        std::string what = "TEditManagerSession: a line written in a change group that no item of group " +
                           std::to_string(group.kind()) + " targets";
        if (subFile_)
            for (int i = 0; i < subFile_->lineCount(); ++i)
                if (subFile_->lineAt(i) == line) {
                    what += " (line " + std::to_string(i + 1) + ": \"" + line->text(false).toUtf8() + "\")";
                    break;
                }
        logShouldNotHappen(what.c_str());
    }
    // Both lists are emptied after every check, so that a leftover is reported once and not held
    // against the next group.
    staged_.clear();
    outsideHistory_.clear();
}

// Holds a group whose lines are already in the file but whose placement is not finished. The
// staged writes are checked now, since they belong to this group and not to the next one
// committed. Passing null drops the held group.
void TEditManagerSession::holdPlaceGroup(std::unique_ptr<TChangeList> group) {
    if (group)
        checkStagedWrites(*group);
    pendingPlaceGroup_ = std::move(group);
}

void TEditManagerSession::showMessage(const char* text) {
    // The text is kept even when no environment can show it, so the last message can be read back
    // in both cases.
    lastMessage_ = TString(text, true);
    if (TEnvironmentManager* env = environmentManager())
        env->showMessage(lastMessage_, TString());
    else
        logMessage(nullptr, logLevelInfo, "%s", text);
}

void TEditManagerSession::flushChanged() {
    // The subfiles the change marked (lines added or removed, buffer exchange metas) show the
    // current step again.
    if (TLDLibraryLink* lib = ldservices::library())
        lib->flushChangedSubFiles();
}

// Step 0 is passed when buffer exchange is off; setLoading uses the same pair of values to clear
// the step view.
void TEditManagerSession::refreshStepView() {
    if (subFile_)
        subFile_->applySessionStep(useBufExChg_, useBufExChg_ ? getCurStep() : 0);
}

// ---------------------------------------------------------------- steps

int TEditManagerSession::getStepCount() const { return subFile_ ? subFile_->stepCount() + 1 : 0; }

// A stored value of 0 or less means that no step was chosen yet. The first call on a finished file
// settles on the last step: with stepCount() at 2, getStepCount() gives 3 and curStep_ becomes 3.
// The result is 0 when nested editing inserts into another subfile, so callers must be ready for a
// value below 1.
int TEditManagerSession::getCurStep() {
    if (intMode_ == imNested && getTargetSubFile() != subFile_)
        return 0;
    if (curStep_ <= 0) {
        // A file still being read has not all its steps yet: nothing is stored before it is.
        const TLDFile* file = subFile_ ? subFile_->file() : nullptr;
        if (!file || !file->ready() || subFile_->loadState() == lsLoading)
            return 1;
        curStep_ = getStepCount();
    }
    return curStep_;
}

// The selection is recounted first because totalLines() is read below. The main line's subfile is
// the target while the working part inserts beside the selection and the selection is at most one
// line, or has not changed since that part was picked. Otherwise the nest destination counts. The
// result can be null, as refreshAfterChange clears mainLineSubFile_ for a mixed selection.
TLDSubFile* TEditManagerSession::getTargetSubFile() {
    if (selection_->isDirty())
        selection_->recount();
    TEditManager* manager = editManager();
    const TLDLineBase* part = manager ? manager->workPart().line() : nullptr;
    if ((selection_->totalLines() <= 1 || !selChangedSinceWorkPart_) && part && part->insertsBesideSelection())
        return mainLineSubFile_;
    return nestInsertSubFile_;
}

// Returns true only when the step really changes, and only then posts a notice, so it can be
// called freely to clamp the step again after an edit.
bool TEditManagerSession::setCurStep(int step, bool byUser) {
    // Parts, paths and springs have no steps to move through.
    if (contentLevel() != clModel)
        return false;
    // getStepCount() is 0 without a subfile; the inner max keeps the upper bound at 1, because
    // std::clamp needs its bounds in order. With 4 steps, a request for 9 gives 4 and one for -2
    // gives 1.
    const int next = std::clamp(step, 1, std::max(getStepCount(), 1));
    const int old = getCurStep();
    if (next == old)
        return false;
    // The new step is stored, and the cached rotation dropped, before the notice goes out.
    // Listeners that ask for the step or its rotation while handling it would otherwise get the
    // old ones.
    curStep_ = next;
    // What a buffer retrieve hides depends on the step shown.
    if (useBufExChg_ && subFile_)
        subFile_->applySessionStep(true, next);
    stepRotCache_.reset();
    postCurStep(next, old, byUser, false);
    // Lines and groups of the session's subfile lying entirely after the new step leave the
    // selection.
    selection_->dropLinesAfterStep();
    return true;
}

void TEditManagerSession::postCurStep(int step, int old, bool byUser, bool queued) {
    TNotifyHub* hub = notifyHub();
    if (!hub)
        return;
    TSessionNotice notice;
    notice.session = this;
    // values[0] carries the new step and values[1] the one left.
    notice.values[0] = step;
    notice.values[1] = old;
    notice.flag = byUser;
    // A queued notice outlives this call, so it is made on the heap and given to the hub. The
    // direct one lives on the stack and is valid only during post().
    if (queued) {
        hub->postQueued(std::make_unique<TSessionNotification>(nkCurStep, notice));
    } else {
        TSessionNotification msg(nkCurStep, notice);
        hub->post(msg);
    }
}

// Returns false, with out untouched, in animation mode or without a subfile. The matrix is
// computed once and kept until the step or a change of this session resets the cache.
bool TEditManagerSession::getStepRotation(TMatrix& out) {
    if (intMode_ == imAnimation || !subFile_)
        return false;
    if (!stepRotCache_) {
        const TEditManager* manager = editManager();
        const TMatrix base = manager ? manager->settings().defStepRotOri : TEditSettings::defaultStepRotOri();
        auto m = std::make_unique<TMatrix>(base);
        const TLDStepList& steps = subFile_->stepList();
        // The last step has no entry of its own in the list, so n is capped. With 2 entries, step
        // 1 applies entry 0, step 2 applies both, and step 3 also applies both. Entries that are
        // no step meta lines are skipped but still counted.
        const int n = std::min(getCurStep(), steps.lines.count);
        for (int i = 0; i < n; ++i)
            if (auto* step = dynamic_cast<const TLDStepMetaLine*>(steps.lines[i]))
                step->rotStep().apply(*m, base);
        // Y and Z are flipped together, which equals half a turn about X and so keeps the
        // handedness. It is done once, after all step rotations, as each of those works from the
        // unflipped base.
        m->scale(1, -1, -1);
        stepRotCache_ = std::move(m);
    }
    out = *stepRotCache_;
    return true;
}

// The value -1 has two meanings. With relative set it goes one step back, from 3 to 2; without it,
// it stands for the last step. The range is left to setCurStep. A running tool blocks the move.
bool TEditManagerSession::gotoStep(int step, bool relative, bool byUser) {
    if (contentLevel() != clModel || toolMode_ != tmNone)
        return false;
    if (relative)
        step += getCurStep();
    else if (step == -1)
        step = getStepCount();
    return setCurStep(step, byUser);
}

bool TEditManagerSession::gotoSelectionStep() {
    if (contentLevel() != clModel || !subFile_)
        return false;
    if (selection_->isDirty())
        selection_->recount();
    // The main item is read only after the recount above and only for a filled selection; the loop
    // below then follows nested groups until an item with a chain turns up.
    TSelItem* item = selection_->count() > 0 ? selection_->mainItem() : nullptr;
    // A group item placed in no chain of its own stands for its group's main item.
    while (item && item->count() == 0 && item->nested)
        item = item->nested->mainItem();
    if (!item)
        return false;
    // Step 1 is the answer when the item has no chain, or when its first entry is not a placed
    // line of this subfile.
    int step = 1;
    if (item->count() > 0) {
        // The first entry of the chain is the one tested against this subfile, so a line selected
        // deep inside a reference leads to the step of that reference.
        const TLDLineBase* first = item->at(0);
        if (first->getSubFile() == subFile_ && first->getIndex() >= 0)
            step = subFile_->stepList().stepOfLine(first->getIndex());
    }
    return gotoStep(step, false, true);
}

bool TEditManagerSession::addStepLine(TLDSubFile* target, int index) {
    TLDLineBase* line = nullptr;
    {
        // The line is created and at once suppressed under the apply scope, so it is in the file
        // but not yet present. The committed group then brings it in, and its undo only has to
        // suppress it again. The scope ends before the commit.
        TLDChangeApplyScope quiet(*target->file());
        line = target->addStepCore(index, true);
        if (line)
            line->setSuppressed(true, true, true);
    }
    if (!line)
        return false;
    auto group = std::make_unique<TChangeList>(this, nkChangeLinesAdded);
    // The flag tells the direction: false makes redo bring the line in, true makes it take the
    // line out, as in deleteStep.
    group->addItem(std::make_unique<TLinePresenceMutation>(line, false));
    commitChange(std::move(group));
    return true;
}

bool TEditManagerSession::insertStep(bool atCurrent) {
    if (!subFile_ || contentLevel() != clModel || !checkEditAllowed(false, true, true))
        return false;
    // At the current step the line goes where that step's insertions go, and the step shown stays.
    // Otherwise it is appended after the last line, and the view moves on to the new last step.
    const int index = atCurrent ? subFile_->getStepInsertIndex(getCurStep()) : subFile_->lineCount();
    if (!addStepLine(subFile_, index))
        return false;
    if (!atCurrent)
        gotoStep(-1, false, true);
    return true;
}

TLDLineBase* TEditManagerSession::editableStepLine(const char* noStepMessage) {
    if (!subFile_ || contentLevel() != clModel || !checkEditAllowed(false, true, true))
        return nullptr;
    // The last step has no line that ends it, so the lookup gives null there and the caller's own
    // message is shown.
    TLDLineBase* line = subFile_->stepList().getStep(getCurStep());
    if (!line)
        showMessage(noStepMessage);
    return line;
}

bool TEditManagerSession::deleteStep() {
    TLDLineBase* line = editableStepLine("You can not delete the last (or only) step.");
    if (!line)
        return false;
    auto group = std::make_unique<TChangeList>(this, nkChangeLinesDeleted);
    group->addItem(std::make_unique<TLinePresenceMutation>(line, true));
    commitChange(std::move(group));
    // Passing the step it already has only clamps it: nothing is posted unless the step count has
    // dropped below it.
    setCurStep(curStep_, false);
    return true;
}

bool TEditManagerSession::editStep() {
    TLDLineBase* line = editableStepLine("You can not edit the last (or only) step.");
    if (!line)
        return false;
    return line->showPropsDialog(this);
}

// ---------------------------------------------------------------- the history

void TEditManagerSession::commitChange(std::unique_ptr<TChangeList> group) {
    if (!group)
        return;
    // historyPos_ is the index of the newest applied entry, -1 when there is none. With 5 entries
    // and position 2, the position becomes 3, entries 3 and 4 are erased, and the new group lands
    // at index 3.
    historyPos_ += 1;
    deleteRedoTail(historyPos_);
    // The check runs before redo, so it judges only what was written while the group was being
    // built.
    checkStagedWrites(*group);
    // The entry is stored before it runs, so historyPos_ already points at a real entry while redo
    // sends out its changes.
    history_.push_back(std::move(group));
    history_.back()->redo();
    flushChanged();
}

void TEditManagerSession::pushAppliedChange(std::unique_ptr<TChangeList> group) {
    if (!group)
        return;
    // For groups whose changes are already in the file: the same bookkeeping as commitChange, but
    // without redo, which would apply them a second time.
    checkStagedWrites(*group);
    historyPos_ += 1;
    deleteRedoTail(historyPos_);
    history_.push_back(std::move(group));
    flushChanged();
}

void TEditManagerSession::commitAndRefresh(std::unique_ptr<TChangeList> group) {
    commitChange(std::move(group));
    refreshAfterChange(false);
}

// Keeps entries 0 to from - 1 and erases the rest; nothing happens when from is at or past the
// end.
void TEditManagerSession::deleteRedoTail(int from) {
    from = std::max(from, 0);
    if (from < historyCount())
        history_.erase(history_.begin() + from, history_.end());
}

bool TEditManagerSession::undo() {
    // Lines still waiting for their placement are the newest step: one undo takes them out.
    // Undoing the entry before would leave them in the file, outside the history.
    if (pendingPlaceGroup_) {
        finishPastePlacement(true);
        flushChanged();
        return true;
    }
    bool changed = false;
    // An entry whose undo changes nothing is passed over, so one command has a visible effect.
    // From position 4, if entry 4 reports no change and entry 3 does, the position ends at 2. If
    // none reports a change it ends at -1 and the result is false.
    while (historyPos_ >= 0 && !changed) {
        changed = history_[size_t(historyPos_)]->undo();
        historyPos_ -= 1;
    }
    if (!changed)
        return false;
    // The undo may have taken step lines away, so the step is clamped again.
    setCurStep(getCurStep(), false);
    flushChanged();
    return true;
}

bool TEditManagerSession::redo() {
    // Lines being placed are a new step: nothing undone before them comes back.
    if (pendingPlaceGroup_ || historyPos_ >= historyCount() - 1)
        return false;
    // Unlike undo, exactly one entry is run and its effect is not looked at. The position moves
    // first, since it must name the entry being applied.
    historyPos_ += 1;
    history_[size_t(historyPos_)]->redo();
    flushChanged();
    return true;
}

// The callback gets the entry itself and may shorten it while keeping it. Dropping an applied
// entry pulls the position back with it: from position 3, dropping entries 1 and 5 leaves position
// 2. After an erase the index stays, because the next entry has moved into its place.
void TEditManagerSession::dropHistoryEntries(const std::function<bool(TChangeList&)>& drop) {
    for (int i = 0; i < historyCount();) {
        if (drop(*history_[size_t(i)])) {
            if (i <= historyPos_)
                historyPos_ -= 1;
            history_.erase(history_.begin() + i);
        } else {
            ++i;
        }
    }
}

void TEditManagerSession::purgeHistory(const TLDFileList& files) {
    dropHistoryEntries([&](TChangeList& entry) { return entry.purgeFiles(files); });
}

size_t TEditManagerSession::historyBytes() const {
    // Capacity is counted rather than size, so reserved slots are included. sizeof does not
    // evaluate history_[0], which makes this fine on an empty history.
    size_t bytes = history_.capacity() * sizeof(history_[0]);
    for (const auto& g : history_)
        bytes += g->memoryBytes();
    return bytes;
}

namespace {

// The editing manager's rotation preset at index (clamped), null without one.
const TRotStepPreset* sessionRotPreset(int index) {
    // The pointer leads into the manager's settings, so use it at once and do not keep it: editing
    // the presets can invalidate it.
    TEditManager* manager = editManager();
    if (!manager || manager->settings().rotatePresets.presets.empty())
        return nullptr;
    const auto& presets = manager->settings().rotatePresets.presets;
    return &presets[size_t(std::clamp(index, 0, int(presets.size()) - 1))];
}

}  // namespace

// The session's own rotateStep_ counts only when there is no preset to read.
double TEditManagerSession::getRotStep() const {
    const TRotStepPreset* preset = sessionRotPreset(stepRotateIndex_);
    return preset ? preset->step : rotateStep_;
}

int TEditManagerSession::getRotStepKind() const {
    const TRotStepPreset* preset = sessionRotPreset(stepRotateIndex_);
    // Callers get at least 1, also for a preset whose freq is zero or negative.
    return preset && preset->freq > 0 ? preset->freq : 1;
}

TString TEditManagerSession::valueText(double value, bool classic) {
    // A value that is infinite or not a number is shown as 0.
    TString text = stepValueText(std::isfinite(value) ? value : 0.0);
    if (classic)
        return text;
    const lconv* conv = std::localeconv();
    const char* point = conv && conv->decimal_point && *conv->decimal_point ? conv->decimal_point : ".";
    // With a plain point as the locale's decimal sign there is nothing to replace. Elsewhere the
    // first point is swapped, so 2.5 reads 2,5 under a comma locale. The classic form skips this
    // and does not depend on the locale.
    if (point[0] == '.' && point[1] == 0)
        return text;
    std::string t = text.toUtf8();
    const size_t at = t.find('.');
    if (at != std::string::npos)
        t.replace(at, 1, point);
    return TString(t.c_str());
}

bool TEditManagerSession::setStepPreset(int& presetIndex, int index, int count) {
    // Index 7 in a list of 4 becomes 3, and an empty list gives 0. The notice below is posted even
    // when the index stays the same, which matters after the presets themselves were edited.
    presetIndex = count > 0 ? std::clamp(index, 0, count - 1) : 0;
    viewStateSource_ = 3;
    postSessionKind(nkGridStepPreset);
    return true;
}

bool TEditManagerSession::setStepRotateIndex(int index) {
    TEditManager* manager = editManager();
    return setStepPreset(stepRotateIndex_, index, manager ? manager->settings().rotatePresets.count() : 0);
}

bool TEditManagerSession::setStepMoveIndex(int index) {
    TEditManager* manager = editManager();
    return setStepPreset(stepMoveIndex_, index, manager ? manager->settings().movePresets.count() : 0);
}

// Sets the insertion context from the main item and, if asked, makes that item the working part.
// An empty selection leaves both as they were.
void TEditManagerSession::refreshAfterChange(bool pickWorkPart) {
    TEditSelection* sel = selection_.get();
    if (sel->isDirty())
        sel->recount();
    if (sel->totalLines() == 0)
        return;
    TSelItem* main = sel->mainItem();
    TLDLineBase* line = nullptr;
    // The first case is one plain line. Its path keeps only the references leading to it: for a
    // chain A, B, L, where L is the line and A and B lie in other subfiles, the path is A, B.
    if (sel->totalLines() == 1 && main && !main->nested && main->line()) {
        line = main->line();
        mainLinePath_.clear();
        for (int i = 0; i < main->count(); ++i) {
            TLDLineBase* entry = main->at(i);
            if (entry->getSubFile() == line->getSubFile())
                break;
            mainLinePath_.push_back(entry);
        }
        mainLineSubFile_ = line->getSubFile();
    } else if (sel->count() == 1 && main && main->nested && holdsPlainLinesOnly(*main->nested)) {
        // One group: the content generator may name the line standing for it; else the
        // insertion context stays as it was.
        const auto* group = dynamic_cast<const TLDGroupSet*>(main->nested);
        line = group && subFile_ ? subFile_->groupMainLine(*group) : nullptr;
        if (line) {
            // Cleared so that getTargetSubFile goes by the group's main line although the
            // selection holds more than one line.
            selChangedSinceWorkPart_ = false;
            mainLinePath_.assign(main->lines.begin(), main->lines.end());
            mainLineSubFile_ = line->getSubFile();
        }
    } else {
        // A mixed selection has no single place to insert beside.
        mainLineSubFile_ = nullptr;
    }
    TWorkPart candidate;
    if (line)
        candidate.setLine(line);
    TEditManager* manager = editManager();
    // A filled candidate means that line was set, and both ways of setting it need a main item, so
    // main is used below without a test.
    if (!candidate.isEmpty() && pickWorkPart && manager) {
        // Part content keeps the working colour.
        TLDLineBase* mainLine = main->line();
        // A group item may have no line of its own; the colour is then null and the working colour
        // stays.
        TLDrawColor* color = mainLine ? mainLine->getColor() : nullptr;
        if (contentLevel() != clPart && color && !manager->workColorLocked() && color != manager->workColor())
            manager->setWorkColorCore(color);
        manager->assignWorkPart(candidate, true);
    }
    // The next insertion starts where the main item is.
    insertFromSelection();
}

void TEditManagerSession::collectPendingChanges() {
    struct Touched : TChangeGroupBase {
        TEditManagerSession* session = nullptr;
        TEditManagerSession* changeSession() const override { return session; }
        bool refersTo(const TLDLineBase*) const override { return false; }
        bool refersTo(const TLDSubFile* subFile) const override { return subFile && subFile == session->subFile(); }
    } touched;
    touched.session = this;
    if (TNotifyHub* hub = notifyHub()) {
        // The notice points to the local object, so it has to be posted directly; a queued one
        // would outlive it.
        TChangeNotification msg(nkCollectPendingChanges, TChangeNotice{&touched, true});
        hub->post(msg);
    }
}

// Change notices come first and return early. The remaining kinds are told apart one by one, and
// closing files are handled last.
void TEditManagerSession::onNotify(TAppNotification* msg) {
    if (auto* change = notificationCast<TChangeNotification>(msg)) {
        // Another session may remove a line the nest destination is reached through.
        dropRemovedNestLines();
        if (change->getSession() != this)
            return;
        const int kind = msg->kind();
        const auto* group = dynamic_cast<const TChangeList*>(change->payload().group);
        const bool steps = group && group->touchesSteps();
        // Deleted lines may be what the pointer is on.
        if (kind == nkChangeLinesDeleted)
            setActiveHotObject(nullptr);
        // A STEP line gone or moved: the current step is clamped to the new step count.
        if (steps && (kind == nkChangeLinesDeleted || kind == nkChangeLinesReplaced))
            gotoStep(getCurStep(), false, false);
        stepRotCache_.reset();  // the step lines may have changed
        selBoundsDirty_ = true;
        // Lines now after the current step leave the selection (its notice refreshes the
        // centre); otherwise the published centre follows the change.
        if (!selection_->dropLinesAfterStep())
            refreshSelCenter(true);
        // A notice that does not run forward comes from an undo.
        if (!change->payload().forward)
            updateModeHintAfterUndo();
        return;
    }
    if (msg->kind() == nkSelectionChangeReason) {
        auto* sel = notificationCast<TSelectionChangeNotification>(msg);
        if (!sel || sel->payload().selection != selection())
            return;
        // From here on getTargetSubFile stops using the main line of a larger selection, until a
        // working part is picked again.
        selChangedSinceWorkPart_ = true;
        selBoundsDirty_ = true;
        // Paste needs no refresh here, and the listed reasons only move the centre. Every reason
        // not listed counts as the user's own selection, so a new reason that must leave the
        // working part alone has to be added to the list.
        switch (sel->payload().reason) {
            case srPaste: break;
            case srUnspecified:
            case srRemovedFew:
            case srToolMode:
            case srDuplicate:
            case srHidden:
            case srDropped: refreshSelCenter(true); break;
            default:
                // A selection the user made: the insertion context, working part and colour
                // follow its main item.
                refreshSelCenter(true);
                refreshAfterChange(true);
                break;
        }
        updateModeHint();
        return;
    }
    if (msg->kind() == nkEditFrameChanged) {
        if (auto* frame = notificationCast<TSessionNotification>(msg); frame && frame->payload().session == this)
            refreshSelCenter(true);
        return;
    }
    if (msg->kind() == nkSubFileFlags) {
        updateModeHint();
        return;
    }
    if (msg->kind() == nkEditOption) {
        // Edited stepping presets: both indexes are clamped to the new lists.
        const auto* option = notificationCast<TEditOptionNotification>(msg);
        if (option && option->payload().option == escStepping) {
            setStepMoveIndex(stepMoveIndex_);
            setStepRotateIndex(stepRotateIndex_);
        }
        return;
    }
    if (msg->kind() == nkWorkPart) {
        auto* part = notificationCast<TWorkPartNotification>(msg);
        // Only a part notice without the flag ties the working part to the present selection.
        if (part && !part->payload().flag)
            selChangedSinceWorkPart_ = false;
        return;
    }
    if (msg->kind() == nkHiddenLines) {
        updateModeHint();
        return;
    }
    if (msg->kind() == nkCurrentSession) {
        auto* current = notificationCast<TSessionNotification>(msg);
        if (!current || current->payload().session != this)
            return;
        TEditManager* manager = editManager();
        TEditDocSource* source = manager ? manager->docSource() : nullptr;
        // The report is only marked here; checkPendingMissingReport shows it later, once the
        // session is not loading.
        if (!loading_ && !missingReportDone_ && !missingReportPending_ && source && source->reportMissing())
            missingReportPending_ = true;
        // Done on the first activation only; later switches back to this session skip it.
        if (!activated_) {
            activated_ = true;
            if (subFile_)
                subFile_->showZipNotice();
        }
        return;
    }
    if (msg->kind() != nkFilesClosing)
        return;
    auto* closing = notificationCast<TLDFileNotification>(msg);
    if (!closing || !closing->payload().files)
        return;
    const TLDFileList& files = *closing->payload().files;
    if (subFile_ && std::find(files.begin(), files.end(), subFile_->file()) != files.end())
        return;  // this session closes with its file
    // History entries that refer to closing files must go before the files do, or a later undo
    // would reach into them.
    purgeHistory(files);
    // Selected lines of closing files go as well.
    std::vector<TLDLineBase*> lines;
    selection_->collectLines(lines);
    // The lines to remove are gathered in a list of their own, so the selection is not altered
    // while it is being walked.
    std::vector<const TLDLineBase*> gone;
    for (TLDLineBase* l : lines)
        if (std::find(files.begin(), files.end(), l->getFile()) != files.end())
            gone.push_back(l);
    if (selection_->removeLines(gone, false))
        selection_->markDirty();
}

// ---------------------------------------------------------------- guard

bool TEditManagerSession::checkEditAllowed(bool needsPosition, bool report, bool editablePos) {
    // A tool under way owns the selection: an edit in between would land outside its entry.
    return checkToolEditAllowed(needsPosition, report, editablePos) && toolMode_ == tmNone;
}

// The same guard without the tool test, for edits that a running tool makes itself.
bool TEditManagerSession::checkToolEditAllowed(bool needsPosition, bool report, bool editablePos) {
    if (intMode_ != imNormal && intMode_ != imNested) {
        if (report)
            showMessage(msgModeRefused);
        return false;
    }
    if (needsPosition) {
        TSelItem* main = selection_->mainItem();
        TLDLineBase* line = main ? main->line() : nullptr;
        // With editablePos the line must be movable; without it, having a placement is enough.
        const bool ok = line && (editablePos ? line->isMovable() : line->hasPlacement());
        if (!ok) {
            if (report)
                showMessage(msgNoPosition);
            return false;
        }
    }
    // Refused without a message, even when report is set.
    return !loading_;
}

// ---------------------------------------------------------------- loading and first activation

void TEditManagerSession::setLoading(bool loading, bool queued) {
    // A repeated call with the same state does nothing, except for the first one, which still has
    // to clear its pending mark.
    if (loading_ == loading && !firstLoadPending_)
        return;
    if (firstLoadPending_ && !useBufExChg_ && subFile_)
        subFile_->applySessionStep(false, 0);
    firstLoadPending_ = false;
    // While the file was read the windows took step 1; the session now opens at its last step.
    const bool loaded = loading_ && !loading;
    // Stored before the mode is switched and the step is read, so code called from there already
    // sees the new state.
    loading_ = loading;
    if (!loading) {
        if (intMode_ == imNone)
            setIntMode(parkedIntMode_, false, true);
        TEditManager* manager = editManager();
        TEditDocSource* source = manager ? manager->docSource() : nullptr;
        if (source && source->reportMissing())
            missingReportPending_ = true;
    }
    // getCurStep() answered 1 during the load and settles on the last step now, so 1 is posted as
    // the old step. A file with a single step needs no notice.
    if (loaded && getCurStep() > 1) {
        stepRotCache_.reset();
        postCurStep(getCurStep(), 1, false, queued);
    }
    TNotifyHub* hub = notifyHub();
    if (!hub)
        return;
    TSessionNotice notice;
    notice.session = this;
    const int kind = loading ? nkSessionBusy : nkSessionIdle;
    if (queued)
        hub->postQueued(std::make_unique<TSessionNotification>(kind, notice));
    else {
        TSessionNotification msg(kind, notice);
        hub->post(msg);
    }
}

void TEditManagerSession::checkPendingMissingReport() {
    purgeRetiredHotObjects();
    if (loading_ || !missingReportPending_)
        return;
    // Cleared before the report starts, so a call arriving while the report is shown finds nothing
    // pending.
    missingReportPending_ = false;
    reportMissingFiles(false);
}

// An unforced report runs once per session. With force it runs again and is shown even when the
// list is empty.
bool TEditManagerSession::reportMissingFiles(bool force) {
    if (!force && missingReportDone_)
        return false;
    // Set before the list is built, so an empty result also counts as reported.
    missingReportDone_ = true;
    TMissingDependencyList list;
    if (subFile_)
        list.collectFrom(subFile_, true);
    if (!force && list.isEmpty())
        return false;
    TEditManager* manager = editManager();
    if (!manager)
        return false;
    // The subfiles listed here report nothing more by themselves.
    for (int i = 0; i < list.count(); ++i)
        if (TEditManagerSession* other = manager->sessionOf(list.at(i).referencing))
            other->setMissingReportDone();
    return manager->showMissingFiles(this);
}

bool TEditManagerSession::mainItemHasPosition() {
    TSelItem* main = selection_->mainItem();
    const TLDLineBase* line = main ? main->line() : nullptr;
    return line && line->hasPlacement();
}

bool TEditManagerSession::mainItemHasProps() {
    TSelItem* main = selection_->mainItem();
    const TLDLineBase* line = main ? main->line() : nullptr;
    // Stricter than mainItemHasPosition: the line has to be movable, not just placed.
    return line && line->isMovable();
}

bool TEditManagerSession::canUseMainItemProps() {
    // While the pointer is over a source window the answer is no, whatever the tool mode.
    if (const TEnvironmentManager* env = environmentManager())
        if (const TGuiWidget* under = env->hoveredWindow(); under && under->getWindowType() == gwtSourceWindow)
            return false;
    if (toolMode_ != tmPlaceSelection && toolMode_ != tmMoveDrag && toolMode_ != tmPlaceDuplicates && toolMode_ != tmPlacePasted)
        return false;
    return mainItemHasProps();
}

bool TEditManagerSession::getSelectionCenter(TPoint3& out) { return selection_->getCenter(out); }

// ---------------------------------------------------------------- editing operations

void TEditManagerSession::transformSelection(const TMatrix& m, bool moveCustomCenter) {
    auto group = std::make_unique<TChangeList>(this, nkChangeTransform);
    std::vector<const TSelItem*> paths;
    // One item is made for each chain that ends in a movable line; the others stay where they are
    // without a message.
    selection_->collectPaths(paths);
    for (const TSelItem* path : paths)
        if (path->last() && path->last()->isMovable())
            group->addItem(TLineMatrixMutation::fromChain(*path, m, false));
    const TPoint3 shift = m.pos();
    // The custom centre follows only the translation part of m. It goes into the same group, so
    // one undo brings back both the lines and the centre.
    if (moveCustomCenter && selection_->hasCustomCenter() && (shift.x != 0 || shift.y != 0 || shift.z != 0)) {
        TPoint3 c{0, 0, 0};
        selection_->getCustomCenter(c);
        group->addSelCenterItem(c + shift);
    }
    commitChange(std::move(group));
    refreshAfterChange(false);
    setToolMode(tmNone);
}

// direction gives the sign: a step of 45 with direction -1 turns by -45.
bool TEditManagerSession::rotateSelection(int axis, int direction) {
    if (selection_->totalLines() == 0)
        return false;
    if (!checkEditAllowed(true, true, true))
        return false;
    const double angle = direction * getRotStep();
    TPoint3 centre;
    getSelectionCenter(centre);
    TMatrix m;
    // The centre is moved to the origin, the rotation applied, and the centre moved back, so the
    // selection turns in place.
    m.translate(-centre.x, -centre.y, -centre.z);
    // The axis of the grid frame.
    TPoint3 a(axis == 0 ? 1 : 0, axis == 1 ? 1 : 0, axis == 2 ? 1 : 0);
    // Axis 0, 1 or 2 means X, Y or Z of the edit frame, so the unit vector is turned into that
    // frame before use.
    a.rotateBy(editFrame_.orientation());
    m.preRotate(angle, a.x, a.y, a.z, true);
    m.translate(centre.x, centre.y, centre.z);
    // The custom centre must not follow here. A quarter turn about Y around (10, 0, 0) leaves that
    // point in place, yet the matrix has a translation of 10 in X and 10 or -10 in Z, which would
    // push the centre away.
    transformSelection(m, false);
    return true;
}

void TEditManagerSession::setSelectionColor(TLDrawColor* color) {
    if (selection_->totalLines() == 0 || !checkEditAllowed(false, true, true))
        return;
    std::vector<TLDLineBase*> lines;
    selection_->collectLines(lines);
    auto group = std::make_unique<TChangeList>(this, nkChangeColor);
    for (TLDLineBase* line : lines)
        if (line->hasColor())
            group->addColorItem(line, color);
    // An empty group is not committed, as that would erase the redo entries for nothing.
    if (group->count() == 0)
        return;
    commitChange(std::move(group));
    setToolMode(tmNone);
    postColorUsed(color);
}

void TEditManagerSession::postPartUsed(TLDLineBase* line) {
    TNotifyHub* hub = notifyHub();
    if (!hub || !line)
        return;
    // The notice holds pointers to this local part and to the line, so it is valid only while
    // post() runs.
    TWorkPart used;
    used.setLine(line);
    TWorkPartNotice notice;
    notice.part = &used;
    notice.object = line;
    TLDLibraryLink* lib = ldservices::library();
    // -1 stands for a line without a colour, or for no library to look the code up in.
    notice.colorCode = line->hasColor() && line->getColor() && lib ? lib->colorCode(line->getColor()) : -1;
    TWorkPartNotification msg(nkPartUsed, notice);
    hub->post(msg);
}

void TEditManagerSession::announceInsertedLines(const std::vector<TLDLineBase*>& lines) {
    // Each line as a used part, each colour the first time it is met.
    std::vector<TLDrawColor*> colors;
    for (TLDLineBase* line : lines) {
        if (!line)
            continue;
        TWorkPart used;
        used.setLine(line);
        if (!used.isEmpty())
            postPartUsed(line);
        TLDrawColor* c = line->hasColor() ? line->getColor() : nullptr;
        // Lines coloured A, B, A give two colour notices, in the order first met; the part notices
        // are not merged.
        if (c && std::find(colors.begin(), colors.end(), c) == colors.end()) {
            colors.push_back(c);
            postColorUsed(c);
        }
    }
}

void TEditManagerSession::postColorUsed(TLDrawColor* color) {
    TNotifyHub* hub = notifyHub();
    TLDLibraryLink* lib = ldservices::library();
    if (!hub || !color)
        return;
    TWorkPartNotice notice;
    notice.colorCode = lib ? lib->colorCode(color) : -1;
    TWorkPartNotification msg(nkColorUsed, notice);
    hub->post(msg);
}

void TEditManagerSession::replaceSelectedParts(TLDSubFile* target, TLDrawColor* color) {
    if (!target || !subFile_ || selection_->totalLines() == 0 || !checkEditAllowed(false, true, true))
        return;
    // The part must be usable where new lines go (a cycle is refused with its message).
    std::vector<TLDLineBase*> chain;
    // In nested mode the part is checked against the subfile that insertions go to. If there is
    // none, the session's own subfile is used.
    TLDSubFile* dest = intMode_ == imNested ? getInsertTarget(chain) : subFile_;
    TWorkPart part;
    part.setSubFile(target);
    if (!part.checkInsertInto(dest ? dest : subFile_, false))
        return;
    if (target->file() && isTemplateLocation(target->file()->locationKind())) {
        showMessage("Templates can not be used to replace existing parts.");
        setToolMode(tmNone);
        return;
    }
    // One plain line that takes a part (a part dropped on it) gets the line's own change.
    TSelItem* only = selection_->count() == 1 && selection_->totalLines() == 1 ? selection_->itemAt(0) : nullptr;
    TLDLineBase* single = only && !only->nested ? only->line() : nullptr;
    // This path ends here even when the line refuses the part: the user gets a message and the
    // general replacement below is not tried.
    if (single && single->canAssignPart(target)) {
        if (std::unique_ptr<TLDAssignPartChange> change = single->makeAssignPartChange(target, this)) {
            auto group = std::make_unique<TChangeList>(this, change->changeKind());
            group->addItem(std::make_unique<TAssignPartMutation>(std::move(change)));
            commitChange(std::move(group));
        } else {
            showMessage("Can not assign this kind of part to the current selection.");
        }
        setToolMode(tmNone);
        return;
    }
    std::vector<TLDLineBase*> lines;
    selection_->collectLines(lines);
    auto refs = std::make_unique<TChangeList>(this, nkChangeReference);
    auto colors = std::make_unique<TChangeList>(this, nkChangeColor);
    std::vector<TLDLineBase*> used;
    for (TLDLineBase* line : lines) {
        if (!line->isSubFileRef())
            continue;
        // Decided before the commit, because afterwards every line refers to target and the
        // comparison would find no difference. A line that keeps both part and colour still gets
        // an item but is not announced as used.
        if (line->getRefSubFile() != target || (color && color != line->getColor()))
            used.push_back(line);
        refs->addItem(std::make_unique<TRefTargetMutation>(line, line->getRefSubFile(), target));
        if (color)
            colors->addColorItem(line, color);
    }
    if (refs->count() == 0)
        return;
    // Reference and colour changes are wrapped in one compound group, so a single undo takes back
    // both.
    if (color) {
        auto compound = std::make_unique<TChangeList>(this, 0);
        compound->addItem(std::make_unique<TChangeGroupRef>(std::move(refs)));
        compound->addItem(std::make_unique<TChangeGroupRef>(std::move(colors)));
        commitChange(std::move(compound));
    } else {
        commitChange(std::move(refs));
    }
    // Announced after the commit, so that the notices describe the lines with their new part and
    // colour.
    for (TLDLineBase* line : used)
        postPartUsed(line);
    postColorUsed(color);
    refreshAfterChange(true);
    setToolMode(tmNone);
}

bool TEditManagerSession::deleteSelection() {
    if (selection_->totalLines() == 0 || !checkEditAllowed(false, true, true))
        return false;
    std::vector<TLDLineBase*> lines;
    selection_->collectLines(lines);
    auto group = std::make_unique<TChangeList>(this, nkChangeLinesDeleted);
    // Lines inside referenced subfiles, lines that may not be deleted and lines whose text is not
    // in the parsed state are skipped quietly. Only when none is left does the call fail.
    for (TLDLineBase* line : lines)
        if (line->getSubFile() == subFile_ && line->canDelete() && line->getTextState() == tsParsed)
            group->addItem(std::make_unique<TLinePresenceMutation>(line, true));
    if (group->count() == 0)
        return false;
    commitChange(std::move(group));
    setToolMode(tmNone);
    return true;
}

std::vector<TLDLineBase*> TEditManagerSession::insertLines(std::vector<std::unique_ptr<TLDLineBase>> lines,
                                                           int index) {
    // The result holds only lines that really landed in this subfile. The lines are passed by
    // value, so when the edit is refused they are destroyed on return.
    std::vector<TLDLineBase*> placed;
    if (!subFile_ || !checkEditAllowed(false, true, true))
        return placed;
    TLDFile* file = subFile_->file();
    auto group = std::make_unique<TChangeList>(this, nkChangeLinesAdded);
    {
        // The new lines enter the file deleted; the group's items bring them in.
        TLDChangeApplyScope quiet(*file);
        // With 10 lines in the subfile, index -1 and index 25 both append at 10, while index 4
        // inserts at 4.
        int at = index < 0 ? subFile_->lineCount() : std::min(index, subFile_->lineCount());
        for (auto& line : lines) {
            if (!line)
                continue;
            // The plain pointer is taken before ownership moves into the file, as line is empty
            // after the call below. Null entries were skipped and use up no position.
            TLDLineBase* raw = line.get();
            file->insertLineAt(subFile_, at++, std::move(line));
            // A line that did not end up in this subfile gets no history item and is not returned.
            if (raw->getSubFile() != subFile_)
                continue;
            raw->setSuppressed(true, true, true);
            placed.push_back(raw);
            group->addItem(std::make_unique<TLinePresenceMutation>(raw, false));
        }
    }
    if (placed.empty())
        return placed;
    // The commit brings the suppressed lines in; announcing and selecting them has to wait until
    // then.
    commitChange(std::move(group));
    announceInsertedLines(placed);
    selection_->selectLines(placed, false, srInsertWorkPart);
    refreshAfterChange(true);
    setToolMode(tmNone);
    return placed;
}
