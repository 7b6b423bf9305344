// Nested editing: the interaction mode, the subfile that receives new lines and the lines
// excluded from nesting.
#include <algorithm>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "app/TEnvironmentManager.h"
#include "foundation/TNotifyKinds.h"
#include "edit/TEditActions.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditSelection.h"
#include "edit/TSessionInfoSource.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDStepList.h"
#include "edit/TChangeItems.h"
#include "ldraw/model/TLDSubFile.h"

namespace {

// Notice of the environment's table: nesting a model without subfiles.
constexpr int kNoticeNestEditNoSubs = 3;

// A null entry counts as removed too, so the same test serves the exclusion list and the
// destination paths.
bool isRemoved(const TLDLineBase* line) {
    return !line || line->getTextState() == tsSuppressed || !line->getSubFile() || line->getIndex() < 0;
}

// The entries of path down to the one that references subFile (all of them when none does).
std::vector<TLDLineBase*> pathTo(const std::vector<TLDLineBase*>& path, const TLDSubFile* subFile) {
    std::vector<TLDLineBase*> out;
    for (TLDLineBase* line : path) {
        out.push_back(line);
        // Tested after the push, so the matching entry is kept: for a path a, b, c where b
        // references subFile the result is a, b.
        if (line && line->getRefSubFile() == subFile)
            break;
    }
    return out;
}

}  // namespace

// A subfile that belongs to no file passes the location test.
bool TEditManagerSession::canNest() const {
    // Nor in a file of the template locations.
    return subFile_ && !subFile_->isPartLevel() && subFile_->loadState() != lsMissing &&
           !(subFile_->file() && isTemplateLocation(subFile_->file()->locationKind()));
}

// True only when the mode really changed. The mode asked for may be replaced on the way: imNormal
// becomes imView when the content level allows no normal editing, and the same fallback serves
// refused nested and animation requests.
bool TEditManagerSession::setIntMode(int mode, bool restoring, bool notify) {
    if (mode < imView || mode > imNone)
        return false;
    // Nested and animation mode are not resumed. The imNormal put in their place still goes
    // through the switch below and may end as imView.
    if (restoring) {
        if (mode == imNested || mode == imAnimation)
            mode = imNormal;
        else if (mode == imView && newDocument_)
            mode = imNormal;
    }
    // A loading session waits in mode 4; the mode asked for applies once loading ends.
    if (loading_) {
        intMode_ = imNone;
        // The result is false although the request is recorded. imNone itself is not parked,
        // imNormal takes its place.
        parkedIntMode_ = mode == imNone ? imNormal : mode;
        return false;
    }
    switch (mode) {
        case imNormal: mode = defaultEditMode(); break;
        case imAnimation:
            if (!canAnimate())
                mode = defaultEditMode();
            break;
        case imNested:
            if (!canNest())
                mode = defaultEditMode();
            else if (intMode_ == imNested)
                return false;
            break;
        default: break;
    }
    // Compared after the fallbacks, so a refused animation request in a session already in its
    // default mode changes nothing and posts nothing.
    if (mode == intMode_)
        return false;
    // Lines still being placed stay where they are: a mode without editing cannot finish them.
    if (pendingPlaceGroup_ && mode != imNormal && mode != imNested)
        cancelToolMode();
    // Leaving animation mode ends playback: the end event runs, lines and views come back.
    if (notify && intMode_ == imAnimation) {
        // Runs before intMode_ changes, so whatever the end event triggers still finds the session
        // in animation mode.
        const TAnimationCommands& commands = animationCommands();
        if (commands.stopPlayback)
            commands.stopPlayback();
    }
    // Remembers the mode that endNestedMode and toggleAnimationMode go back to. Going from
    // imNormal to nested and on to animation keeps imNormal here, as nested mode is not recorded.
    if (notify && intMode_ != imNested && intMode_ != imAnimation && intMode_ != imNone)
        lastPlainIntMode_ = intMode_;
    intMode_ = static_cast<TIntMode>(mode);
    if (mode == imNested) {
        // A destination set before the switch is kept; only an unset one starts at the session's
        // own subfile.
        if (!nestInsertSubFile_)
            nestInsertSubFile_ = subFile_;
    } else {
        nestInsertSubFile_ = nullptr;
        nestInsertPath_.clear();
    }
    if (mode != imNormal && mode != imNested && toolMode_ != tmNone)
        setToolMode(tmNone);
    if (notify)
        postSessionKind(nkIntMode);
    return true;
}

namespace {
TAnimationQuery& animationQuery() {
    // Built on first use, so a query can be installed from static initialisation in another source
    // file without depending on its order.
    static TAnimationQuery query;
    return query;
}
}  // namespace

// One query serves all sessions; while it is empty, canAnimate is false for each of them.
void setAnimationQuery(TAnimationQuery query) { animationQuery() = std::move(query); }

bool TEditManagerSession::canAnimate() const {
    const TAnimationQuery& query = animationQuery();
    return canNest() && query && query(*this);
}

// Answers for a menu or button without switching: the conditions are those setIntMode applies
// before it falls back to the default mode. The waiting mode imNone can not be chosen.
bool TEditManagerSession::canUseIntMode(int mode) const {
    switch (mode) {
        case imView: return true;
        case imNormal: return defaultEditMode() == imNormal;
        case imNested: return canNest();
        case imAnimation: return canAnimate();
        default: return false;
    }
}

// Relies on the order of the content levels: all up to and including clSpringPart are edited
// normally, those after it are only viewed.
int TEditManagerSession::defaultEditMode() const { return contentLevel() <= clSpringPart ? imNormal : imView; }

// True means the switch was requested, not that it took place; intMode_ shows what setIntMode made
// of it.
bool TEditManagerSession::toggleAnimationMode(bool leave) {
    if (leave) {
        if (intMode_ != imAnimation)
            return false;
        setIntMode(lastPlainIntMode_, false, true);
        return true;
    }
    if (intMode_ == imAnimation)
        return false;
    setIntMode(imAnimation, false, true);
    return true;
}

bool TEditManagerSession::hasNestableSubFiles() const {
    if (!subFile_)
        return false;
    std::vector<TLDSubFile*> below;
    collectSubFilesBelow(subFile_, below);
    // The collected list holds parts as well, hence the second test.
    for (const TLDSubFile* s : below)
        if (s->session() && !s->isPartLevel())
            return true;
    return false;
}

// Walks the references with a work list instead of recursion; top must not be null. Because top is
// in the seen set from the start, it is not reported even when a reference leads back to it. If
// top references A twice and A references B, out is A, B.
void collectSubFilesBelow(const TLDSubFile* top, std::vector<TLDSubFile*>& out) {
    out.clear();
    std::vector<const TLDSubFile*> pending{top};
    std::set<const TLDSubFile*> seen{top};
    while (!pending.empty()) {
        const TLDSubFile* s = pending.back();
        pending.pop_back();
        for (int i = 0; i < s->lineCount(); ++i) {
            const TLDLineBase* line = s->lineAt(i);
            TLDSubFile* ref = line->getTextState() == tsParsed ? line->getRefSubFile() : nullptr;
            if (!ref || !seen.insert(ref).second)
                continue;
            out.push_back(ref);
            // Parts lead to nothing nestable.
            if (!ref->isPartLevel())
                pending.push_back(ref);
        }
    }
}

bool TEditManagerSession::setNestInsertTarget(TLDSubFile* subFile, const std::vector<TLDLineBase*>* path, bool ask) {
    if (ask && intMode_ != imNested) {
        if (!hasNestableSubFiles()) {
            TEnvironmentManager* env = environmentManager();
            // A declined notice leaves the destination as it was; without an environment manager
            // the call goes on unasked.
            if (env && !env->notice(kNoticeNestEditNoSubs))
                return false;
        }
        subFile = subFile_;
    } else if (!subFile) {
        subFile = subFile_;
    }
    if (subFile == nestInsertSubFile_)
        return false;
    // The session's own subfile has an empty path. For another one the path ends at the reference
    // leading to it, which is the chain getInsertTarget hands out.
    if (path && subFile != subFile_)
        nestInsertPath_ = pathTo(*path, subFile);
    else
        nestInsertPath_.clear();
    nestInsertSubFile_ = subFile;
    postSessionKind(nkNestTarget);
    return true;
}

bool TEditManagerSession::setNestInsertDestination() {
    selection_->recount();
    TSelItem* main = selection_->mainItem();
    TLDLineBase* line = main ? main->line() : nullptr;
    if (!line)
        return false;
    if (intMode_ == imNested) {
        // The chain to the main line's subfile: the item's entries before its line.
        std::vector<TLDLineBase*> path;
        // For entries a, b, c with c as the main line the path is a, b; a line directly in the
        // session's subfile gives an empty path.
        for (int i = 0; i + 1 < main->count(); ++i)
            path.push_back(main->at(i));
        return setNestInsertTarget(line->getSubFile(), &path, false);
    }
    if (!canNest() || intMode_ == imNone || line->getTextState() != tsParsed)
        return false;
    TLDSubFile* target = line->getRefSubFile();
    if (!target || !target->session() || target->isPartLevel())
        return false;
    std::vector<TLDLineBase*> path;
    for (int i = 0; i < main->count(); ++i)
        path.push_back(main->at(i));
    if (!setNestInsertTarget(target, &path, true))
        return false;
    setIntMode(imNested, false, true);
    return true;
}

bool TEditManagerSession::endNestedMode() {
    if (intMode_ != imNested)
        return false;
    setIntMode(lastPlainIntMode_, false, true);
    return true;
}

// Compares pointers only, so the line is not touched. No list at all means that nothing is
// excluded.
bool TEditManagerSession::isNestExcluded(const TLDLineBase* line) const {
    return nestExclusion_ && std::find(nestExclusion_->begin(), nestExclusion_->end(), line) != nestExclusion_->end();
}

void TEditManagerSession::addToNestExclusion(const std::vector<TLDLineBase*>& lines) {
    if (!nestExclusion_)
        nestExclusion_ = std::make_unique<std::vector<TLDLineBase*>>();
    // The check sees the lines added by earlier rounds, so duplicates within lines are dropped
    // too.
    for (TLDLineBase* line : lines)
        if (line && !isNestExcluded(line))
            nestExclusion_->push_back(line);
}

bool TEditManagerSession::setNestExclusion(bool include) {
    selection_->recount();
    if (selection_->totalLines() == 0)
        return false;
    std::vector<TLDLineBase*> lines;
    auto addOnce = [&lines](TLDLineBase* line) {
        if (line && std::find(lines.begin(), lines.end(), line) == lines.end())
            lines.push_back(line);
    };
    // Excluding takes the reference through which a line is reached, including the line.
    auto addPlain = [&](const TSelItem& item) {
        // With entries a, b, c (n = 3) including takes at(2), the line c, while excluding takes
        // at(1), the reference b.
        const int n = item.count();
        addOnce(include ? item.at(n - 1) : item.at(n - 2));
    };
    for (int i = 0; i < selection_->count(); ++i) {
        const TSelItem* item = selection_->itemAt(i);
        if (!item->nested) {
            addPlain(*item);
        } else if (item->count() > 0) {
            // A group with entries of its own is treated as one line in both directions; only a
            // group without entries is resolved into its members.
            addOnce(item->last());
        } else {
            std::vector<const TSelItem*> members;
            item->nested->collectPaths(members);
            for (const TSelItem* member : members)
                addPlain(*member);
        }
    }
    if (lines.empty())
        return false;
    if (!include) {
        addToNestExclusion(lines);
    } else {
        // Leaves before the selection is cleared, so it survives when there is nothing to include
        // again.
        if (!nestExclusion_)
            return false;
        auto& list = *nestExclusion_;
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](const TLDLineBase* l) {
                                      return std::find(lines.begin(), lines.end(), l) != lines.end();
                                  }),
                   list.end());
    }
    selection_->clear(srRemovedFew);
    postSessionKind(nkNestExclusion);
    return true;
}

// A list emptied by erasing still exists and counts here; false means that there was no list.
bool TEditManagerSession::clearNestExclusion() {
    if (!nestExclusion_)
        return false;
    nestExclusion_.reset();
    selection_->clear(srRemovedFew);
    postSessionKind(nkNestExclusion);
    return true;
}

void TEditManagerSession::excludeDynamicFromNest() {
    if (!subFile_)
        return;
    std::vector<TLDLineBase*> lines;
    subFile_->collectGeneratedRefs(lines, true);
    std::vector<TLDLineBase*> present;
    // Keeps out lines that dropRemovedNestLines would take away again, and repeated ones.
    for (TLDLineBase* line : lines)
        if (!isRemoved(line) && std::find(present.begin(), present.end(), line) == present.end())
            present.push_back(line);
    addToNestExclusion(present);
    selection_->clear(srRemovedFew);
    postSessionKind(nkNestExclusion);
}

// Reads the state of each stored line, so it must run while the removed lines still exist; the
// lists do not own them.
void TEditManagerSession::dropRemovedNestLines() {
    if (nestExclusion_) {
        auto& list = *nestExclusion_;
        list.erase(std::remove_if(list.begin(), list.end(), isRemoved), list.end());
    }
    // A destination reached through a removed reference falls back to the session's subfile.
    auto cut = [](const std::vector<TLDLineBase*>& path) {
        return std::any_of(path.begin(), path.end(), isRemoved);
    };
    // The saved destination is mended as well, otherwise popInsertTarget would bring the removed
    // path back. An empty path is never cut.
    if (savedInsertPath_ && cut(*savedInsertPath_)) {
        savedInsertPath_->clear();
        savedInsertSubFile_ = subFile_;
    }
    if (cut(nestInsertPath_)) {
        nestInsertPath_.clear();
        if (intMode_ == imNested) {
            nestInsertSubFile_ = subFile_;
            postSessionKind(nkNestTarget);
        }
    }
}

// An empty chain tells callers such as moveLinesToTarget that no change of space is needed.
// Outside nested mode a pushed destination is not seen here.
TLDSubFile* TEditManagerSession::getInsertTarget(std::vector<TLDLineBase*>& chain) const {
    chain.clear();
    if (intMode_ != imNested || !nestInsertSubFile_ || nestInsertSubFile_ == subFile_)
        return subFile_;
    chain = nestInsertPath_;
    return nestInsertSubFile_;
}

// Holds one level only: savedInsertPath_ doubles as the mark that a destination is saved, even if
// the saved path is empty, and a second push is ignored until popInsertTarget. No notification is
// posted.
void TEditManagerSession::pushInsertTarget(const std::vector<TLDLineBase*>& path, TLDSubFile* subFile) {
    if (savedInsertPath_ || path.empty())
        return;
    savedInsertSubFile_ = nestInsertSubFile_;
    savedInsertPath_ = std::make_unique<std::vector<TLDLineBase*>>(nestInsertPath_);
    // Without a subfile the last entry's own one is taken, so that entry must not be null then.
    nestInsertSubFile_ = subFile ? subFile : path.back()->getSubFile();
    nestInsertPath_ = nestInsertSubFile_ == subFile_ ? std::vector<TLDLineBase*>() : pathTo(path, nestInsertSubFile_);
}

void TEditManagerSession::popInsertTarget() {
    if (!savedInsertPath_)
        return;
    nestInsertSubFile_ = savedInsertSubFile_;
    nestInsertPath_ = std::move(*savedInsertPath_);
    savedInsertPath_.reset();
    savedInsertSubFile_ = nullptr;
}

bool TEditManagerSession::insertStepAtSelection() {
    if (!subFile_ || contentLevel() != clModel || !checkEditAllowed(false, true, true))
        return false;
    TLDSubFile* target = intMode_ == imNested && nestInsertSubFile_ ? nestInsertSubFile_ : subFile_;
    // The first selected line that lies in the target starts the new step.
    selection_->recount();
    TLDLineBase* first = selection_->findItemThrough(target);
    if (!first || first->getIndex() < 0)
        return false;
    const int index = first->getIndex();
    int step = target == subFile_ ? getCurStep() : 0;
    // Worked out before the STEP line goes in, which shifts the steps. With current step 2 and the
    // line in step 1 or 2, the former step's end becomes step 3 and the current step follows; a
    // line in step 3 leaves it at 2.
    const bool advances = target == subFile_ && subFile_->stepList().stepOfLine(index) <= step;
    if (!addStepLine(target, index))
        return false;
    if (advances)
        setCurStep(step + 1, false);
    return true;
}
