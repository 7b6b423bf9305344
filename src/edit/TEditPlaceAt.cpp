// Insertions and moves at a place in the line order (a row of the source window): the working
// part, copies of the selection and the selection itself, each as one undo entry.
#include <algorithm>
#include <memory>
#include <vector>

#include "edit/TChangeItems.h"
#include "edit/TChangeList.h"
#include "edit/TEditClipboard.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditPlacing.h"
#include "edit/TEditSelection.h"
#include "edit/TInsertTarget.h"
#include "edit/TWorkPart.h"
#include "foundation/TStringList.h"
#include "ldraw/library/TLDrawColor.h"
#include "ldraw/model/TLDChangeHook.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDGeometryLines.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDRefChain.h"
#include "ldraw/model/TLDSubFile.h"

namespace editplace {

std::unique_ptr<TLDLineBase> placedClone(const TLDRefChain& chain, TLDSubFile* dest, const TMatrix& toDest) {
    TLDLineBase* line = chain.last();
    TLDFile* file = dest->file();
    TLDrawColor* color = chain.count() > 1 ? chain.resolveColor(line->getColor()) : nullptr;
    if (color == line->getColor())
        color = nullptr;
    if (line->hasMatrix()) {
        TMatrix absolute;
        if (!chain.getMatrix(absolute))
            return nullptr;
        absolute.mul(absolute, toDest);
        return line->clone(&absolute, color, file, dest);
    }
    if (line->hasPoints()) {
        // Points reached through references are placed by the references' matrices.
        TMatrix parent;
        if (chain.count() > 1 && !chain.getParentMatrix(parent))
            return nullptr;
        parent.mul(parent, toDest);
        std::unique_ptr<TLDLineBase> copy = line->clone(nullptr, color, file, dest);
        if (auto* points = dynamic_cast<TLDPointLine*>(copy.get())) {
            TVec3 placed[4];
            for (int k = 0; k < points->getPointCount() && k < 4; ++k)
                placed[k].setTransformed(points->point(k), parent);
            points->setPoints(points->colourCode(), placed);
        }
        return copy;
    }
    return nullptr;
}

}  // namespace editplace

namespace {

// A reference to ref placed in dest would close a cycle: ref is dest or uses it.
bool closesCycle(const TLDSubFile* ref, const TLDSubFile* dest) {
    if (!ref)
        return false;
    if (ref == dest)
        return true;
    std::vector<TLDSubFile*> below;
    collectSubFilesBelow(ref, below);
    return std::find(below.begin(), below.end(), dest) != below.end();
}

// A copy of the chain's last line for dest, placed where the line stands in the session's space
// (toDest: that space in dest's); null when the line cannot go there.
std::unique_ptr<TLDLineBase> placedCopy(const TLDRefChain& chain, TLDSubFile* dest, const TMatrix& toDest) {
    TLDLineBase* line = chain.last();
    if (!line || line->getTextState() != tsParsed || !line->getSubFile() || !line->canDuplicate() ||
        closesCycle(line->getRefSubFile(), dest))
        return nullptr;
    // Within its own subfile the line goes as it is written.
    if (chain.count() == 1 && line->getSubFile() == dest)
        return line->duplicate(nullptr, dest, nullptr, dmClone);
    return editplace::placedClone(chain, dest, toDest);
}

// The picked place is the session's insertion destination while one insertion runs and the
// lines go to the destination it gives; a place saved already stays and the picked one is used
// as given.
void takePushedPlace(const TEditManagerSession& session, const TInsertTargetScope& scope, TPasteTarget& place) {
    if (scope.pushed() && session.nestInsertSubFile()) {
        place.subFile = session.nestInsertSubFile();
        place.chain = session.nestInsertPath();
    }
}

}  // namespace

bool TEditManagerSession::placeSelectionAt(const TInsertTarget& target, bool move) {
    TPasteTarget place;
    if (!subFile_ || !editclip::pasteTargetOf(target, place) || !checkToolEditAllowed(false, true, true))
        return false;
    TInsertTargetScope scope(*this, target.path(), target.subFile());
    takePushedPlace(*this, scope, place);
    selection_->recount();
    if (selection_->totalLines() == 0)
        return false;
    TLDSubFile* dest = place.subFile;
    TMatrix toDest;
    if (!place.chain.empty() && !nestingMatrix(place.chain, dest, toDest))
        return false;
    TLDFile* file = dest->file();
    const TSelItem* mainItem = selection_->mainItem();
    const TLDLineBase* mainLine = mainItem ? mainItem->last() : nullptr;
    std::vector<const TSelItem*> items;
    selection_->collectPaths(items);
    std::vector<TLDLineBase*> sources;
    std::vector<std::unique_ptr<TLDLineBase>> copies;
    for (const TSelItem* item : items) {
        TLDLineBase* line = item->last();
        // A line never goes into itself, nor below a reference that leads to the place.
        if (!line || std::find(place.chain.begin(), place.chain.end(), line) != place.chain.end() ||
            std::find(sources.begin(), sources.end(), line) != sources.end() || (move && !line->canDelete()))
            continue;
        if (std::unique_ptr<TLDLineBase> copy = placedCopy(*item, dest, toDest)) {
            sources.push_back(line);
            copies.push_back(std::move(copy));
        }
    }
    if (copies.empty())
        return false;
    const int at = std::clamp(place.index, 0, dest->lineCount());
    std::vector<TLDLineBase*> placed;
    std::unique_ptr<TChangeList> group;
    if (move) {
        // Each line is replaced by its copy, so a line moved within its subfile keeps its groups.
        editplace::TLinePairs memberships;
        const std::vector<TLDLineBase*> aligned =
            editplace::insertAligned(*file, dest, at, copies, sources, true, &memberships);
        group = std::make_unique<TChangeList>(this, nkChangeLinesReplaced);
        const TLDLineBase* newMain = nullptr;
        for (size_t k = 0; k < aligned.size(); ++k)
            if (aligned[k]) {
                group->addItem(std::make_unique<TLineReplaceMutation>(sources[k], aligned[k]));
                placed.push_back(aligned[k]);
                if (sources[k] == mainLine)
                    newMain = aligned[k];
            }
        for (const auto& [old, copy] : memberships)
            group->addItem(std::make_unique<TLineReplaceMutation>(old, copy));
        editplace::mainFirst(placed, newMain);
    } else {
        group = std::make_unique<TChangeList>(this, nkChangeLinesAdded);
        placed = editplace::insertCopies(*file, dest, at, copies, sources, mainLine, nullptr, *group);
    }
    if (placed.empty())
        return false;
    // A moved line the place refuses stays where it is, and selected.
    std::vector<TLDRefChain> kept;
    if (move)
        for (const TSelItem* item : items)
            if (item->last())
                kept.push_back(*item);
    selection_->clear(srRemovedFew);
    commitChange(std::move(group));
    selectThrough(placed, place.chain, move ? srDropped : srDuplicate, &kept);
    // Lines that landed beyond the current step leave the selection.
    if (move)
        selection_->dropLinesAfterStep();
    refreshAfterChange(true);
    return true;
}

bool TEditManagerSession::duplicateSelectionAt(const TInsertTarget& target) {
    const bool done = placeSelectionAt(target, false);
    setToolMode(tmNone);
    return done;
}

bool TEditManagerSession::placePasteBuffer(bool cancel, const TInsertTarget* target) {
    if (toolMode_ != tmPlaceSelection)
        return false;
    const bool done = !cancel && target && placeSelectionAt(*target, true);
    setToolMode(tmNone);
    return done;
}

bool TEditManagerSession::insertWorkPartAt(const TInsertTarget& target) {
    TEditManager* manager = editManager();
    TPasteTarget place;
    if (!subFile_ || !manager || manager->workPart().isEmpty() || !editclip::pasteTargetOf(target, place) ||
        !checkToolEditAllowed(false, true, true)) {
        setToolMode(tmNone);
        return false;
    }
    TInsertTargetScope scope(*this, target.path(), target.subFile());
    takePushedPlace(*this, scope, place);
    TLDSubFile* dest = place.subFile;
    const TWorkPart& part = manager->workPart();
    TLDrawColor* color = manager->workColor();
    if (!part.checkInsertInto(dest, true) || (part.subFile() && closesCycle(part.subFile(), dest))) {
        setToolMode(tmNone);
        return false;
    }
    int step = getCurStep();
    TLDInsertPos pos;
    pos.first = std::clamp(place.index, 0, dest->lineCount());
    pos.step = step;
    std::vector<TLDLineBase*> added;
    if (!part.place(dest, pos, false, step, color, added)) {
        setToolMode(tmNone);
        return false;
    }
    // At the insertion placement, expressed in the destination's space.
    return commitWorkPartLines(added, place.chain, dest, nullptr);
}
