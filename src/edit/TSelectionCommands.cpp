/*
 * Changes which lines are selected, by colour, part, step, file property and the like, and moves
 * selected lines to another step. The selection commands fill a TSelFilter and hand it to
 * selectByFilter, which walks the subfile up to the current step, gathers candidates with their
 * chains, and adds, removes or toggles them. Fresh stamps on the lines tell what is selected, and
 * the marks of the group pass tell which group a line belongs to, since grouped lines are selected
 * as a whole. The utilities at the end list selected lines as paths and find items by reference
 * name.
 */
#include "edit/TSelectionCommands.h"

#include <algorithm>
#include <functional>

#include "app/TAppNotification.h"
#include "app/TEnvironmentManager.h"
#include "edit/TChangeItems.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditSelection.h"
#include "edit/TGroupLayers.h"
#include "edit/THiddenLines.h"
#include "edit/TSelGroupSet.h"
#include "ldraw/model/TLDChangeHook.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDStepList.h"
#include "ldraw/model/TLDSubFile.h"

namespace {

bool isCandidateLine(const TLDLineBase* line) {
    return line && line->getTextState() == tsParsed && line->isObject();
}

// A line of the walk with its chain from the session's subfile.
struct Candidate {
    TLDRefChain path;
    // Counts from 1 in the session's own subfile; a line reached through a nested subfile has 0,
    // as it belongs to no step there.
    int step;
};

// Walks the lines depth first. chain holds the references down to the current line, and entered
// the subfiles open at the moment.
struct Walker {
    const TSelFilter& filter;
    THideList* hide;
    std::vector<Candidate>& out;
    bool nested;  // into the subfiles with a session only in nested mode
    std::vector<const TLDSubFile*> entered;
    TLDRefChain chain;

    void walk(const TLDSubFile* s, int end, bool top) {
        // Only open subfiles block the way, so one that refers to itself is stopped while one
        // referenced twice side by side is walked both times.
        if (std::find(entered.begin(), entered.end(), s) != entered.end() ||
            int(entered.size()) > TLDSubFile::kMaxReferenceDepth)
            return;
        entered.push_back(s);
        int step = 1;
        for (int i = 0; i < end; ++i) {
            TLDLineBase* line = s->lineAt(i);
            if (!line || line->getTextState() != tsParsed)
                continue;
            // Read before the count goes up, so the line that closes step 2 belongs to step 2.
            const int lineStep = top ? step : 0;
            if (line->endsStep())
                ++step;
            if (!isCandidateLine(line))
                continue;
            // A hidden line is left before the descent, so what lies below it is not offered
            // either.
            if (filter.shownOnly && hide && hide->isHidden(line))
                continue;
            chain.add(line);
            // The chain is copied, as the walk goes on changing it. A line the filter turns down
            // is still entered below: its contents may match on their own.
            if (filter.accepts(line, lineStep))
                out.push_back({chain, lineStep});
            const TLDSubFile* target = line->getRefSubFile();
            if (nested && target && target->session() && !target->isPartType())
                walk(target, target->lineCount(), false);
            // Takes the line off again, so the next one starts from the same prefix.
            chain.lines.removeRange(chain.count() - 1, 1);
        }
        entered.pop_back();
    }
};

int32_t passStampOf(TEditManagerSession* session) {
    TGroupManager* gm = groupManager();
    return gm && session ? gm->getPassStamp(session, session->intMode() == imNested) : INT32_MIN;
}

// A mark of another pass is ignored, because the set it points to says nothing about the present
// grouping.
TSelGroupSet* groupedBy(const TLDLineBase* line, int32_t stamp) {
    return line->groupMark == stamp && line->groupSet ? static_cast<TSelGroupSet*>(line->groupSet) : nullptr;
}

}  // namespace

// An empty list puts no limit on its property. Within a list one match is enough, but all the
// conditions must hold together.
bool TSelFilter::accepts(TLDLineBase* line, int step) const {
    if (!line)
        return false;
    if (!colors.empty() && std::find(colors.begin(), colors.end(), line->getColor()) == colors.end())
        return false;
    if (!parts.empty() &&
        std::none_of(parts.begin(), parts.end(), [&](const TWorkPart& p) { return p.matchesLine(line); }))
        return false;
    // With steps {3}, a line in step 3 passes and one in step 4 does not; invertSteps turns this
    // round. Lines from nested subfiles have step 0, so they pass only the inverted test.
    if (!steps.empty() && (std::find(steps.begin(), steps.end(), step) != steps.end()) == invertSteps)
        return false;
    return scan.matches(line, nullptr);
}

// out is both the result and the record of visited sets, so a set is listed once and circles end.
void TEditSelection::collectNestedSets(std::vector<TEditSelection*>& out) const {
    for (const auto& item : items_)
        if (item->nested && std::find(out.begin(), out.end(), item->nested) == out.end()) {
            out.push_back(item->nested);
            item->nested->collectNestedSets(out);
        }
}

// The sign of mode decides: above 0 adds the matching lines, below 0 removes them, and 0 toggles
// them. False means that nothing changed, and then nothing is posted. The single edits run without
// notifications, and one is posted at the end.
bool TEditSelection::selectByFilter(const TSelFilter& filter, int reason, int mode) {
    if (!editable() || !getSubFile())
        return false;
    // A line is selected exactly when it carries the (fresh) stamp.
    stamp_ = nextSelectionStamp();
    stampSelected();
    const int32_t stamp = int32_t(stamp_);
    const int32_t pass = passStampOf(session_);
    TLDSubFile* sub = getSubFile();
    std::vector<Candidate> candidates;
    {
        THideList* hide = session_->hideList();
        // Brought up to date before the walk, which asks it about each line when the filter wants
        // shown lines only.
        if (hide)
            hide->updateVisibility();
        Walker walker{filter, hide, candidates, session_->intMode() == imNested, {}, {}};
        // Lines after the current step are not candidates, in any mode.
        walker.walk(sub, std::min(sub->getStepEndIndex(session_->getCurStep()), sub->lineCount()), true);
    }
    if (candidates.empty())
        return false;
    recount();
    // The line is remembered rather than the item, because the main item may be deleted below and
    // afterChange still needs to know what was main.
    const TLDLineBase* oldMain = main_ ? main_->line() : nullptr;
    std::vector<TEditSelection*> selectedGroups;
    collectNestedSets(selectedGroups);
    auto isSelectedGroup = [&](TEditSelection* g) {
        return std::find(selectedGroups.begin(), selectedGroups.end(), g) != selectedGroups.end();
    };
    std::vector<const TLDLineBase*> candidateLines;
    for (const Candidate& c : candidates)
        candidateLines.push_back(c.path.last());
    // Sorted by address for the binary searches in removeOne.
    std::sort(candidateLines.begin(), candidateLines.end());
    bool changed = false;

    auto addOne = [&](const Candidate& c) {
        TLDLineBase* line = c.path.last();
        // A grouped line selects its whole group, once, however many of its lines match.
        if (TSelGroupSet* g = groupedBy(line, pass)) {
            if (isSelectedGroup(g))
                return;
            auto item = std::make_unique<TSelItem>();
            // The item gets the part of the chain that leads to the group's subfile. If the result
            // is as long as the full path, no shorter prefix was found and the chain is emptied.
            static_cast<TLDRefChain&>(*item).copyUpTo(c.path, g->getSubFile(), false);
            if (item->count() == c.path.count())
                item->clear();
            item->nested = g;
            appendItem(item, false, false);
            selectedGroups.push_back(g);
            changed = true;
        } else if (line->selectStamp != stamp) {
            addChainCopy(c.path, false, false);
            // Keeps the rule of the stamp: the same line reached by a second chain is not added
            // again.
            line->selectStamp = stamp;
            changed = true;
        }
    };
    auto removeOne = [&](const Candidate& c) {
        TLDLineBase* line = c.path.last();
        if (TSelGroupSet* g = groupedBy(line, pass)) {
            if (!isSelectedGroup(g))
                return;
            std::vector<TLDLineBase*> members;
            g->collectLines(members);
            // A group goes only when all its lines are candidates. With a filter for red, a group
            // of a red and a blue line stays selected.
            const bool all = std::all_of(members.begin(), members.end(), [&](const TLDLineBase* m) {
                return std::binary_search(candidateLines.begin(), candidateLines.end(), m);
            });
            if (!all)
                return;
            for (int i = count() - 1; i >= 0; --i)
                if (itemAt(i)->nested == g)
                    changed = removeAt(i, false) || changed;
            // Taken off the list so that the group's remaining candidates leave at the test above.
            selectedGroups.erase(std::remove(selectedGroups.begin(), selectedGroups.end(), g), selectedGroups.end());
        } else if (line->selectStamp == stamp) {
            changed = removeLine(line, false) || changed;
        }
    };

    if (mode > 0) {
        for (const Candidate& c : candidates)
            addOne(c);
    } else if (mode < 0) {
        for (const Candidate& c : candidates)
            removeOne(c);
    } else {
        // Removals wait until all candidates have been looked at, so each is judged before any
        // item goes. With A selected and A, B, C matching, B and C are added first and then A is
        // removed.
        std::vector<const Candidate*> waiting;
        for (const Candidate& c : candidates) {
            const TLDLineBase* line = c.path.last();
            const bool selected = line->selectStamp == stamp;
            if (selected)
                waiting.push_back(&c);
            else
                addOne(c);
        }
        for (const Candidate* c : waiting)
            removeOne(*c);
    }
    if (!changed)
        return false;
    postContentChanged();
    afterChange(oldMain, reason, true);
    return true;
}

bool TEditSelection::selectAll(bool scope, bool ask) {
    if (!editable())
        return false;
    // Nested mode can reach far more lines, so the user may be given a notice first, and declining
    // it ends the command. Without an environment manager the selection goes ahead.
    if (ask && session_->intMode() == imNested)
        if (TEnvironmentManager* env = environmentManager())
            if (!env->notice(5))
                return false;
    TSelFilter filter;
    filter.shownOnly = scope;
    return selectByFilter(filter, srSelectAll, 1);
}

// Mode 0 toggles: selected lines go and the others come.
bool TEditSelection::invert(bool scope) {
    TSelFilter filter;
    filter.shownOnly = scope;
    return selectByFilter(filter, srInvert, 0);
}

namespace {

// Gives each colour once, in the order the lines are met; lines without a colour add nothing.
void colorsOfSelection(TEditSelection& sel, std::vector<TLDrawColor*>& out) {
    std::vector<TLDLineBase*> lines;
    sel.collectLines(lines);
    for (TLDLineBase* l : lines)
        if (l->hasColor() && std::find(out.begin(), out.end(), l->getColor()) == out.end())
            out.push_back(l->getColor());
}

}  // namespace

// A null colour means the colours of the lines selected now.
bool TEditSelection::selectByColor(TLDrawColor* color) {
    TSelFilter filter;
    if (color)
        filter.colors.push_back(color);
    else
        colorsOfSelection(*this, filter.colors);
    // An empty list would put no limit on colours and select everything, so an empty selection
    // with a null colour has to end here.
    if (filter.colors.empty())
        return false;
    return selectByFilter(filter, srByColor, 1);
}

namespace {

void partsOfSelection(TEditSelection& sel, std::vector<TWorkPart>& out) {
    std::vector<TLDLineBase*> lines;
    sel.collectLines(lines);
    for (TLDLineBase* l : lines) {
        // Checks against the parts found so far, so lines of the same part add one entry.
        if (std::any_of(out.begin(), out.end(), [&](const TWorkPart& p) { return p.matchesLine(l); }))
            continue;
        TWorkPart part;
        part.setLine(l);
        out.push_back(part);
    }
}

}  // namespace

// Null and an empty part differ: null takes the parts of the selection, while an empty part
// matches nothing and gives false.
bool TEditSelection::selectByPart(const TWorkPart* part) {
    TSelFilter filter;
    if (part && !part->isEmpty())
        filter.parts.push_back(*part);
    else if (!part)
        partsOfSelection(*this, filter.parts);
    if (filter.parts.empty())
        return false;
    return selectByFilter(filter, srByPart, 1);
}

bool TEditSelection::selectByPartAndColor(const TWorkPart* part, TLDrawColor* color) {
    TSelFilter filter;
    if (part && !part->isEmpty())
        filter.parts.push_back(*part);
    else if (!part)
        partsOfSelection(*this, filter.parts);
    if (color)
        filter.colors.push_back(color);
    else
        colorsOfSelection(*this, filter.colors);
    // Both lists are needed, since an empty one would drop its condition and widen the choice. The
    // two are tested separately: from a selected red brick and blue plate, a blue brick is picked
    // as well.
    if (filter.parts.empty() || filter.colors.empty())
        return false;
    return selectByFilter(filter, srByPartColor, 1);
}

namespace {

// The step of each line of the subfile (lines after the closing line of step n are in n + 1).
int stepOfLine(const TLDSubFile* sub, const TLDLineBase* line) {
    // Counts from 1 and returns before the line's own step end is counted, so a closing line is
    // still in the step it closes. A line that is not in the subfile gives 0.
    int step = 1;
    for (int i = 0; i < sub->lineCount(); ++i) {
        const TLDLineBase* l = sub->lineAt(i);
        if (l == line)
            return step;
        if (l && l->getTextState() == tsParsed && l->endsStep())
            ++step;
    }
    return 0;
}

}  // namespace

bool TEditSelection::selectSameSteps(bool scope) {
    if (!editable() || !getSubFile())
        return false;
    TSelFilter filter;
    filter.shownOnly = scope;
    const int cur = session_->getCurStep();
    // The line of this subfile that leads to each selected line; a group item of a group in
    // this subfile stands for its members (at any depth).
    std::vector<const TLDLineBase*> lines;
    std::vector<const TEditSelection*> entered;
    std::function<void(const TEditSelection&)> collect = [&](const TEditSelection& set) {
        // Each set is entered once, which also ends circles among nested groups.
        if (std::find(entered.begin(), entered.end(), &set) != entered.end())
            return;
        entered.push_back(&set);
        for (int i = 0; i < set.count(); ++i) {
            const TSelItem& item = *set.itemAt(i);
            if (item.count() > 0)
                lines.push_back(item.at(0));
            else if (item.nested)
                collect(*item.nested);
        }
    };
    collect(*this);
    for (const TLDLineBase* line : lines) {
        // A group may live in another subfile, and its lines have no step here.
        if (!line || line->getSubFile() != getSubFile())
            continue;
        const int step = stepOfLine(getSubFile(), line);
        // Steps after the current one are left out. With lines in steps 2 and 5 and current step
        // 4, the filter holds only step 2.
        if (step > 0 && step <= cur && std::find(filter.steps.begin(), filter.steps.end(), step) == filter.steps.end())
            filter.steps.push_back(step);
    }
    if (filter.steps.empty())
        return false;
    return selectByFilter(filter, srSameSteps, 1);
}

// Adds to the selection. As the walk ends with the current step, the inverted form gives the steps
// before it and, in nested mode, lines inside nested subfiles.
bool TEditSelection::selectInStep(bool inverted, bool scope) {
    if (!editable())
        return false;
    TSelFilter filter;
    filter.shownOnly = scope;
    filter.steps.push_back(session_->getCurStep());
    filter.invertSteps = inverted;
    return selectByFilter(filter, srInStep, 1);
}

bool TEditSelection::limitToStep(int step, bool scope) {
    if (!editable())
        return false;
    // A step of 0 or less stands for the current one.
    const int s = step > 0 ? step : session_->getCurStep();
    if (s <= 0)
        return false;
    TSelFilter filter;
    filter.shownOnly = scope;
    filter.steps.push_back(s);
    // Removes what is not in the step: limiting to step 3 takes the lines of steps 1 and 2 out.
    // Lines of step 3 are no candidates and stay as they were. A group leaves only if none of its
    // lines is in the step.
    filter.invertSteps = true;
    return selectByFilter(filter, srLimitToStep, -1);
}

// Needed after the current step or the lines have moved, as selected lines may now lie beyond what
// the step shows. Nothing is done at the last step or with an empty selection.
bool TEditSelection::dropLinesAfterStep() {
    TLDSubFile* sub = getSubFile();
    if (!sub || !session_ || count() == 0 || session_->getCurStep() >= session_->getStepCount())
        return false;
    recount();
    const TLDLineBase* oldMain = main_ ? main_->line() : nullptr;
    stamp_ = nextSelectionStamp();
    stampSelected();
    const int32_t stamp = int32_t(stamp_);
    const int32_t pass = passStampOf(session_);
    // The first index after the line that closes the current step.
    const int closing = sub->stepList().stepEndIndex(session_->getCurStep());
    if (closing < 0)
        return false;
    const int e = std::min(closing + 1, sub->lineCount());
    // Groups are sorted by where their lines lie. One with lines on both sides is in both lists
    // and stays selected.
    std::vector<TSelGroupSet*> before, after;
    for (int i = 0; i < sub->lineCount(); ++i) {
        const TLDLineBase* line = sub->lineAt(i);
        if (!line || line->getTextState() != tsParsed)
            continue;
        if (TSelGroupSet* g = groupedBy(line, pass)) {
            auto& list = i < e ? before : after;
            if (std::find(list.begin(), list.end(), g) == list.end())
                list.push_back(g);
        }
    }
    bool changed = false;
    for (TSelGroupSet* g : after)
        if (std::find(before.begin(), before.end(), g) == before.end())
            for (int i = count() - 1; i >= 0; --i)
                if (itemAt(i)->nested == g)
                    changed = removeAt(i, false) || changed;
    std::vector<const TLDLineBase*> later;
    for (int i = e; i < sub->lineCount(); ++i) {
        TLDLineBase* line = sub->lineAt(i);
        // Grouped lines are left out here because their group was decided above as a whole.
        if (line && !groupedBy(line, pass) && line->selectStamp == stamp)
            later.push_back(line);
    }
    // The removal stands first so that it also runs when a group has already gone.
    changed = removeLines(later, false) || changed;
    if (!changed)
        return false;
    postContentChanged();
    afterChange(oldMain, srStepChange, true);
    return true;
}

// ---------------------------------------------------------------- the session's part

TString TEditManagerSession::groupLayerCaption(int layer) {
    if (layer <= 0)
        return TString("none/disabled");
    TString caption("Layer ");
    caption.appendInt(layer);
    return caption;
}

bool TEditManagerSession::setGroupLayer(int layer) {
    // Layer 0 switches grouping off.
    if (layer < 0 || layer > 32 || layer == activeGroupLayer_)
        return false;
    // The selected groups belong to the old layer.
    if (TEditSelection* sel = selection(); sel && sel->count() > 0)
        sel->clear(srRemovedFew);
    // Stored before the manager is bumped and the change is posted, so anyone who asks in response
    // gets the new layer.
    activeGroupLayer_ = layer;
    if (TGroupManager* gm = groupManager())
        gm->bump();
    postSessionKind(nkGroupLayer, layer);
    return true;
}

// Puts copies of the lines at the end of the target step and swaps them for the originals in one
// change, so a single undo takes the move back. A step of 0 or less means the current one.
bool TEditManagerSession::moveSelectionToStep(int step) {
    // Steps belong to models.
    if (!subFile_ || contentLevel() != clModel)
        return false;
    if (step <= 0)
        step = getCurStep();
    TEditSelection* sel = selection();
    if (!sel || sel->count() == 0 || !checkEditAllowed(false, true, true) || step < 1 || step > getStepCount())
        return false;
    std::vector<TLDLineBase*> lines;
    sel->collectLines(lines);
    if (lines.empty())
        return false;
    // One line from a nested subfile refuses the whole move; nothing has been touched by then.
    for (TLDLineBase* l : lines)
        if (l->getSubFile() != subFile_) {
            showMessage("This action is only allowed at top level (non nested) items.");
            return false;
        }
    std::vector<TLDLineBase*> inStep;
    subFile_->collectStepLines(step, inStep, false);
    // Lines already in the step stay where they are. If that leaves none, there is no change to
    // record.
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [&](TLDLineBase* l) {
                                   return std::find(inStep.begin(), inStep.end(), l) != inStep.end();
                               }),
                lines.end());
    if (lines.empty())
        return false;
    // The selection may have been made in any order; sorting by index keeps the lines in the order
    // they have in the model.
    std::sort(lines.begin(), lines.end(), [](TLDLineBase* a, TLDLineBase* b) { return a->getIndex() < b->getIndex(); });
    TLDFile* file = subFile_->file();
    auto group = std::make_unique<TChangeList>(this, nkChangeLinesReplaced);
    std::vector<TLDLineBase*> olds, copies;
    {
        // Covers the preparation only: it closes before the change is committed.
        TLDChangeApplyScope quiet(*file);
        int at = std::min(subFile_->getStepEndIndex(step), subFile_->lineCount());
        auto place = [&](TLDLineBase* old) -> TLDLineBase* {
            std::unique_ptr<TLDLineBase> copy = old->clone(nullptr, nullptr, file, subFile_);
            if (!copy)
                return nullptr;
            TLDLineBase* raw = copy.get();
            file->insertLineAt(subFile_, at, std::move(copy));
            if (raw->getSubFile() != subFile_)
                return nullptr;
            // The next copy goes right behind this one, at the index it really got. Starting at
            // 20, a membership line lands at 20, its member at 21 and the next line at 22.
            at = raw->getIndex() + 1;
            // The copy stays suppressed until the change brings it in. olds and copies grow
            // together, so equal positions form a pair.
            raw->setSuppressed(true, true, true);
            olds.push_back(old);
            copies.push_back(raw);
            return raw;
        };
        for (TLDLineBase* old : lines) {
            // A group membership line travels in front of its member.
            TLDLineBase* nxt = old->getGroupNxtMeta();
            TLDLineBase* nxtCopy = nxt && nxt->getTextState() == tsParsed ? place(nxt) : nullptr;
            TLDLineBase* moved = place(old);
            // The copied member must point to the copied membership line, not to the one that
            // leaves with the original.
            if (moved && nxtCopy)
                moved->setLinked(nxtCopy);
        }
    }
    group->addLineSwapItems(olds, copies, false);
    if (group->count() == 0)
        return false;
    commitChange(std::move(group));
    // The target may lie after the current step: lines moved to step 6 while step 4 is shown leave
    // the selection.
    sel->dropLinesAfterStep();
    refreshAfterChange(false);
    return true;
}

namespace {

// Adds the lines whose file has the one property flag set.
bool selectByFileFlag(TEditSelection& selection, bool TLDSubFileScan::*flag) {
    TSelFilter filter;
    // The member pointer chooses which flag is set, so the property commands below share this one
    // body.
    filter.scan.*flag = true;
    return selection.selectByFilter(filter, srByFileProperty, 1);
}

}  // namespace

bool TEditSelection::selectMissing(const TLDSubFile* subFile) {
    TSelFilter filter;
    filter.scan.missingOnly = true;
    filter.scan.refTarget = subFile;
    return selectByFilter(filter, srMissing, 1);
}

bool TEditSelection::selectByLibrary(int sourceKind) {
    TSelFilter filter;
    filter.scan.sourceKind = sourceKind;
    return selectByFilter(filter, srByFileProperty, 1);
}

bool TEditSelection::selectAliases() { return selectByFileFlag(*this, &TLDSubFileScan::aliasesOnly); }

bool TEditSelection::selectMoved() { return selectByFileFlag(*this, &TLDSubFileScan::movedOnly); }

bool TEditSelection::selectUnofficial() { return selectByFileFlag(*this, &TLDSubFileScan::unofficialOnly); }

bool TEditSelection::selectShortcuts() { return selectByFileFlag(*this, &TLDSubFileScan::shortcutOnly); }

bool TEditSelection::selectPhysicalColor() { return selectByFileFlag(*this, &TLDSubFileScan::physicalColourOnly); }

// ---------------------------------------------------------------- selection utilities

namespace {

// Fills out and groups side by side: the entry at the same position in groups is the outermost
// group of the path, or null for a line selected on its own. mainIndex is set only if the main
// item passes take.
void collectPathsOf(const TEditSelection& set, const TLDRefChain& prefix, std::vector<TLDRefChain>& out,
                    std::vector<TEditSelection*>& groups, TEditSelection* group, const TSelItem* mainItem,
                    int& mainIndex, std::vector<const TEditSelection*>& seen,
                    const std::function<bool(const TLDLineBase*)>& take) {
    // seen holds just the sets now open, as each is taken off at the end. A circle stops here,
    // while a group held in two places gives its paths for both.
    if (std::find(seen.begin(), seen.end(), &set) != seen.end())
        return;
    seen.push_back(&set);
    for (int i = 0; i < set.count(); ++i) {
        const TSelItem* item = set.itemAt(i);
        TLDRefChain path = prefix;
        for (int k = 0; k < item->count(); ++k)
            path.add(item->at(k));
        if (item->nested) {
            collectPathsOf(*item->nested, path, out, groups, group ? group : item->nested, mainItem, mainIndex, seen,
                           take);
            continue;
        }
        if (!item->last() || !take(item->last()))
            continue;
        if (item == mainItem)
            mainIndex = int(out.size());
        out.push_back(path);
        groups.push_back(group);
    }
    seen.pop_back();
}

// The innermost main item: through main group items down to a plain one.
const TSelItem* deepestMain(const TEditSelection& set) {
    const TEditSelection* s = &set;
    // The limit of 64 levels ends the search when main items lead round in a circle; the result is
    // then null.
    for (int guard = 0; s && guard < 64; ++guard) {
        const TSelItem* m = const_cast<TEditSelection*>(s)->mainItem();
        if (!m || !m->nested)
            return m;
        s = m->nested;
    }
    return nullptr;
}

}  // namespace

void TSelPathList::collect(const TEditSelection& selection, bool refsOnly, bool coloredOnly, bool placeableOnly,
                           bool plainRefsOnly) {
    auto take = [&](const TLDLineBase* line) {
        // plainRefsOnly takes the place of refsOnly: it asks for the line's category, while
        // refsOnly asks that the reference has a subfile.
        if (plainRefsOnly ? line->getCategory() != lcRef : (refsOnly && !line->getRefSubFile()))
            return false;
        if (coloredOnly && !line->hasColor())
            return false;
        return !placeableOnly || line->hasPlacement();
    };
    std::vector<const TEditSelection*> seen;
    int mainIndex = -1;
    collectPathsOf(selection, TLDRefChain(), paths_, groups_, nullptr, deepestMain(selection), mainIndex, seen, take);
    // Paths are appended to those already held, and the main index counts from the start of the
    // whole list. Without a main item in this selection the former one stays.
    if (mainIndex >= 0)
        main_ = mainIndex;
}

namespace {
bool pathNamed(const TLDRefChain& path, const TString& name) {
    const TLDLineBase* line = path.last();
    TLDSubFile* target = line ? line->getRefSubFile() : nullptr;
    return target && TLDSubFile::getRefNameFrom(target, line->getSubFile()).compare(name, true) == 0;
}
}  // namespace

int TSelPathList::findByName(const TString& name, int occurrence) const {
    if (occurrence < 1)
        return -1;
    // occurrence counts from 1 and goes down only on a match, as the name is tested first. For
    // names a, b, a, occurrence 2 of a gives index 2.
    for (int i = 0; i < count(); ++i)
        if (pathNamed(paths_[size_t(i)], name) && --occurrence == 0)
            return i;
    return -1;
}

int TSelPathList::countByName(const TString& name) const {
    int n = 0;
    for (const TLDRefChain& path : paths_)
        n += pathNamed(path, name);
    return n;
}

void TSelPathList::clear() {
    groups_.clear();
    paths_.clear();
    main_ = -1;
}

int TWorkPartList::add(TLDLineBase* line) {
    // A part already listed gives -1, not the index of its entry.
    if (!line || std::any_of(parts_.begin(), parts_.end(), [&](const TWorkPart& p) { return p.matchesLine(line); }))
        return -1;
    TWorkPart part;
    part.setLine(line);
    parts_.push_back(part);
    return count() - 1;
}

// The item's own chain comes first, from the outside in; after that the members of its nested set
// are searched in order.
TLDLineBase* findLineIn(const TSelItem& item, const TLDSubFile* subFile) {
    for (int k = 0; k < item.count(); ++k)
        if (item.at(k)->getSubFile() == subFile)
            return item.at(k);
    if (!item.nested)
        return nullptr;
    std::vector<const TEditSelection*> seen{item.nested};
    for (int i = 0; i < item.nested->count(); ++i) {
        const TSelItem* inner = item.nested->itemAt(i);
        // An item that nests the very set being searched is skipped, or the search would not end.
        if (inner->nested && std::find(seen.begin(), seen.end(), inner->nested) != seen.end())
            continue;
        if (TLDLineBase* found = findLineIn(*inner, subFile))
            return found;
    }
    return nullptr;
}

// Collects one line for each item, without repeats. A key from outside wins, so all members of a
// group with a chain give the line that leads to the group.
void collectItemKeys(std::vector<TLDLineBase*>& out, const TEditSelection& set, TLDLineBase* key, bool useLast) {
    for (int i = 0; i < set.count(); ++i) {
        const TSelItem* item = set.itemAt(i);
        if (item->nested) {
            if (item->nested == &set)
                continue;
            // With no key and an empty chain, null is passed on and the members give their own
            // lines.
            collectItemKeys(out, *item->nested, key ? key : item->last(), useLast);
            continue;
        }
        // Without useLast it is the line before the last, the reference the last one is reached
        // through: index 1 in a chain of 3.
        TLDLineBase* value = key ? key : useLast ? item->last() : item->at(item->count() - 2);
        if (value && std::find(out.begin(), out.end(), value) == out.end())
            out.push_back(value);
    }
}

namespace {

bool refersByName(const TSelItem& item, const TString& name, const TLDSubFile* subFile) {
    const TLDLineBase* line = item.line();
    const TLDSubFile* target = line ? line->getRefSubFile() : nullptr;
    return target && TLDSubFile::getRefNameFrom(target, subFile).compare(name, true) == 0;
}

}  // namespace

int indexOfRefName(const TEditSelection& items, const TString& name, const TLDSubFile* subFile, int n) {
    // n counts from 0, unlike the occurrence of findByName: 0 is the first match and 1 the second.
    // It goes down only on matches.
    for (int i = 0; i < items.count(); ++i)
        if (refersByName(*items.itemAt(i), name, subFile) && n-- == 0)
            return i;
    return -1;
}

// Uses the same test as indexOfRefName, so a count of 3 means that n from 0 to 2 finds an item.
int countRefName(const TEditSelection& items, const TString& name, const TLDSubFile* subFile) {
    int found = 0;
    for (int i = 0; i < items.count(); ++i)
        if (refersByName(*items.itemAt(i), name, subFile))
            ++found;
    return found;
}
