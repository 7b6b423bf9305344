// Inserting the working part and duplicating the selection with a placing phase.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "edit/TChangeItems.h"
#include "edit/TChangeList.h"
#include "edit/TEditClipboard.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditPlacing.h"
#include "edit/TEditSelection.h"
#include "edit/TSubFileAddChange.h"
#include "edit/TWorkPart.h"
#include "foundation/TLogManager.h"
#include "foundation/TStringList.h"
#include "ldraw/library/TLDrawColor.h"
#include "ldraw/model/TLDChangeHook.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDLocationKind.h"
#include "ldraw/model/TLDRefChain.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDSubFile.h"

namespace editplace {

// Gives a reference line for a subfile, the joined text for a single line, and an empty string
// when the part holds neither.
TString workPartText(const TWorkPart& part, const TLDrawColor* color, const TLDSubFile* dest) {
    if (const TLDSubFile* sub = part.subFile()) {
        // The colour's code comes through the library, which owns the colour objects.
        TLDLibraryLink* lib = ldservices::library();
        // Without a colour or a library the code is 16, and a negative code is replaced by 16
        // below. The reference is written at the origin with an identity rotation, so the text
        // carries no placement.
        const int code = color && lib ? lib->colorCode(color) : 16;
        const std::string head = "1 " + std::to_string(code < 0 ? 16 : code) + " 0 0 0 1 0 0 0 1 0 0 0 1 ";
        TString text(head.c_str());
        text += TLDSubFile::getRefNameFrom(sub, dest);
        return text;
    }
    if (TLDLineBase* line = part.line())
        return editclip::joinLines({line});
    return TString();
}

// Returns a group whose moves are already applied, or null when no line could be moved. The caller
// has to record it, or the move can not be undone.
std::unique_ptr<TChangeList> moveLines(TEditManagerSession* session, const std::vector<TLDLineBase*>& lines,
                                       const TMatrix& m) {
    auto group = std::make_unique<TChangeList>(session, nkChangeTransform);
    for (TLDLineBase* line : lines) {
        const TMatrix* own = line->getMatrix();
        if (!own || !line->isMovable())
            continue;
        TMatrix next;
        // The line's own matrix comes first and m second, so m acts in the space the line lies in:
        // a line at x = 10 moved by 5 ends at x = 15 even if it is rotated itself.
        next.mul(*own, m);
        group->addItem(TLineMatrixMutation::make(line, next));
    }
    if (group->count() == 0)
        return nullptr;
    group->redo();
    return group;
}

// The result runs parallel to copies and sources, with null where a copy was missing or refused:
// copies a, null, c give a, null, c, not a shortened list. Callers rely on the shared index to
// pair a new line with its source. The copies are moved out of their vector.
std::vector<TLDLineBase*> insertAligned(TLDFile& file, TLDSubFile* dest, int at,
                                        std::vector<std::unique_ptr<TLDLineBase>>& copies,
                                        const std::vector<TLDLineBase*>& sources, bool move, TLinePairs* memberships) {
    std::vector<TLDLineBase*> aligned(copies.size(), nullptr);
    std::vector<TLDLineBase*> entered;
    TLDChangeApplyScope quiet(file);
    // Inserted at the running place; null when dest did not take it.
    auto insert = [&](std::unique_ptr<TLDLineBase> copy) -> TLDLineBase* {
        TLDLineBase* raw = copy.get();
        file.insertLineAt(dest, at, std::move(copy));
        if (raw->getSubFile() != dest)
            return nullptr;
        // The index is read back from the inserted line, so the next copy lands right behind it:
        // after one at index 4 the next goes to 5.
        at = raw->getIndex() + 1;
        entered.push_back(raw);
        return raw;
    };
    for (size_t k = 0; k < copies.size(); ++k) {
        TLDLineBase* raw = copies[k].get();
        if (!raw)
            continue;
        // A kind the destination takes a limited number of is checked with the copies before
        // it in (a move within the destination adds none, but a GENERATED meta never moves:
        // it marks where the generated content starts).
        const bool moveWithin = move && sources[k]->getSubFile() == dest && raw->getMetaID() != metaGenerated;
        if (raw->limitedInSubFile() && !moveWithin && !dest->isLineAllowed(raw, false, nullptr))
            continue;
        // A group membership line travels in front of its member.
        TLDLineBase* nxt = moveWithin && memberships ? sources[k]->getGroupNxtMeta() : nullptr;
        // Only a parsed membership line is cloned; otherwise the member travels without one.
        std::unique_ptr<TLDLineBase> nxtCopy =
            nxt && nxt->getTextState() == tsParsed ? nxt->clone(nullptr, nullptr, &file, dest) : nullptr;
        TLDLineBase* nxtRaw = nxtCopy ? insert(std::move(nxtCopy)) : nullptr;
        aligned[k] = insert(std::move(copies[k]));
        // The link and the old-to-new pair are made only when both the member and its membership
        // line entered the destination.
        if (aligned[k] && nxtRaw) {
            aligned[k]->setLinked(nxtRaw);
            memberships->emplace_back(nxt, nxtRaw);
        }
    }
    // They enter deleted; the caller's change group brings them in.
    for (TLDLineBase* raw : entered)
        raw->setSuppressed(true, true, true);
    return aligned;
}

// Only the main line changes place, the others keep their order: a, b, c with main line c becomes
// c, a, b. A null or absent main line leaves the list as it is.
void mainFirst(std::vector<TLDLineBase*>& lines, const TLDLineBase* mainLine) {
    const auto at = std::find(lines.begin(), lines.end(), mainLine);
    if (mainLine && at != lines.end())
        std::rotate(lines.begin(), at, at + 1);
}

// Records the copies without showing them: they stay suppressed until the caller runs redo on the
// additions. Passing removals turns the copy into a move. The result leaves out refused copies.
std::vector<TLDLineBase*> insertCopies(TLDFile& file, TLDSubFile* dest, int at,
                                       std::vector<std::unique_ptr<TLDLineBase>>& copies,
                                       const std::vector<TLDLineBase*>& sources, const TLDLineBase* mainLine,
                                       TChangeList* removals, TChangeList& additions) {
    const std::vector<TLDLineBase*> aligned =
        insertAligned(file, dest, at, copies, sources, removals != nullptr, nullptr);
    std::vector<TLDLineBase*> placed;
    const TLDLineBase* newMain = nullptr;
    for (size_t k = 0; k < aligned.size(); ++k) {
        if (!aligned[k])
            continue;
        placed.push_back(aligned[k]);
        // The original is marked for removal only if its copy got in, so a refused line stays
        // where it was instead of being lost.
        if (removals)
            removals->addItem(std::make_unique<TLinePresenceMutation>(sources[k], true));
        additions.addItem(std::make_unique<TLinePresenceMutation>(aligned[k], false));
        if (sources[k] == mainLine)
            newMain = aligned[k];
    }
    // The main line's copy first, so that it becomes the main item.
    mainFirst(placed, newMain);
    return placed;
}

}  // namespace editplace

// Records lines that are already in the file, together with their placement and a subfile made for
// them, as one group, so that a single undo takes the whole insertion back. Selecting, announcing
// and leaving the tool follow once the group is pushed.
bool TEditManagerSession::commitWorkPartLines(const std::vector<TLDLineBase*>& added,
                                              const std::vector<TLDLineBase*>& chain, const TLDSubFile* dest,
                                              const TMatrix* matrix, const TSubFileAddRecord* record,
                                              TLDSubFile* made) {
    auto group = std::make_unique<TChangeList>(this, nkChangeLinesAdded);
    // The new subfile's item goes in ahead of the lines that refer to it.
    if (record)
        record->addItemTo(*group, made);
    for (TLDLineBase* line : added)
        group->addItem(std::make_unique<TLinePresenceMutation>(line, false));
    TMatrix placement;
    if (matrix)
        placement = *matrix;
    else
        getInsertPlacement(placement);
    TMatrix local;
    // The placement is given in the session's space; for a nested destination it is multiplied
    // into that subfile's space. An empty chain needs no conversion.
    if (!chain.empty() && nestingMatrix(chain, dest, local))
        placement.mul(placement, local);
    // The move is applied by the time it is returned, so it joins the group as one nested item and
    // is not run again here.
    if (auto moved = editplace::moveLines(this, added, placement))
        group->addItem(std::make_unique<TChangeGroupRef>(std::move(moved)));
    pushAppliedChange(std::move(group));
    selectThrough(added, chain, srInsertWorkPart);
    announceInsertedLines(added);
    refreshAfterChange(false);
    setToolMode(tmNone);
    return true;
}

// Checks the mode and the destination, puts the part in either as a plain reference or through the
// template choice, and leaves the recording to commitWorkPartLines(). The refusals also end the
// insert tool, so that it does not stay active after a failed click.
bool TEditManagerSession::insertWorkPart(const TMatrix* matrix, TLDrawColor* color) {
    if (intMode_ != imNormal && intMode_ != imNested) {
        showMessage("Editing is disabled in the current interaction mode.");
        setToolMode(tmNone);
        return false;
    }
    TEditManager* manager = editManager();
    if (!manager || manager->workPart().isEmpty() || !subFile_) {
        setToolMode(tmNone);
        return false;
    }
    const TWorkPart& part = manager->workPart();
    // In nested mode the part goes to the nest destination, placed in its space.
    std::vector<TLDLineBase*> chain;
    // Fills chain with the references leading to the destination; it is needed later for the
    // placement and for selecting the new lines.
    TLDSubFile* dest = getInsertTarget(chain);
    // A reference that would close a cycle is refused here, with its message.
    if (!dest || !part.checkInsertInto(dest, true)) {
        setToolMode(tmNone);
        return false;
    }
    // A colour passed in also becomes the manager's working colour, so later insertions without a
    // colour use it.
    if (color && color != manager->workColor())
        manager->setWorkColorCore(color);
    TLDrawColor* useColor = color ? color : manager->workColor();
    int step = getCurStep();
    TLDInsertPos pos;
    pos.first = step;
    pos.step = step;
    std::vector<TLDLineBase*> added;
    // The current step belongs to the session's own subfile. In a nested destination the part goes
    // behind the last line: with 12 lines, at index 12.
    if (dest != subFile_)
        pos.first = dest->lineCount();
    TLDSubFile* used = part.subFile();
    if (used && used->file() && isTemplateLocation(used->file()->locationKind())) {
        // A template is not referenced where it lies: the user picks a new subfile or file
        // made from it (or its parts copied in); only the new lines are undone.
        bool cancelled = false, refMade = false;
        TLDSubFile* made = nullptr;
        // A new subfile comes and goes with the reference (and with it the "FILE" line that
        // made a loose file a multi-part one).
        const TSubFileAddRecord record(dest->file());
        {
            TLDChangeGroupScope scope(*dest->file());
            dest->addSubFileUse(used, nullptr, useColor, pos, dest == subFile_, step, added, cancelled, refMade,
                                &made);
        }
        // Only a subfile made in the destination's own file can be undone with the reference; one
        // made in a new file is kept out of this record.
        TLDSubFile* madeHere = made && made->file() == dest->file() ? made : nullptr;
        if (made && !madeHere)
            fillOutsideHistory(made);
        // The user may have made a subfile although no line came of it. It is then recorded by
        // itself, so that it can still be undone.
        if (added.empty()) {
            if (madeHere)
                record.pushTo(this, madeHere);
            if (!cancelled)
                showMessage("Could not use the template.");
            setToolMode(tmNone);
            return false;
        }
        if (dest == subFile_)
            setCurStep(step, false);
        const bool done = commitWorkPartLines(added, chain, dest, matrix, madeHere ? &record : nullptr, madeHere);
        // The new part gets its session, to be shaped and saved; this one stays current.
        if (made && made->wantsSession())
            manager->addSession(made, true);
        return done;
    }
    part.place(dest, pos, dest == subFile_, step, useColor, added);
    if (added.empty()) {
        // A reference that would close a cycle is refused by the subfile.
        if (dest == subFile_)
            logShouldNotHappen("TEditManagerSession::insertWorkPart");
        setToolMode(tmNone);
        return false;
    }
    // An insertion into a nested destination does not shift the steps of this session's subfile,
    // so the step is set only for its own.
    if (dest == subFile_)
        setCurStep(step, false);
    return commitWorkPartLines(added, chain, dest, matrix);
}

// Prepares one of three things: the last session's subfile as the working part, a duplicate when
// at least two items are selected, or the working part already set. The tool must be idle, so a
// running placement is not replaced.
bool TEditManagerSession::insertCommand(bool fromLastSession) {
    TEditManager* manager = editManager();
    if (!manager || !subFile_ || toolMode_ != tmNone || !checkEditAllowed(false, true, true))
        return false;
    if (fromLastSession) {
        TEditManagerSession* last = manager->previousSession();
        TLDSubFile* sub = last && last != this ? last->subFile() : nullptr;
        if (!sub || sub == subFile_ || !manager->isOpenSession(last))
            return false;
        // A reference to a subfile that uses this one would close a cycle.
        std::vector<TLDSubFile*> below;
        collectSubFilesBelow(sub, below);
        std::vector<TLDLineBase*> chain;
        TLDSubFile* dest = getInsertTarget(chain);
        // If sub uses B and B is the destination, a reference to sub inside B would make B contain
        // itself. The destination being sub itself is tested separately.
        if (dest == sub || std::find(below.begin(), below.end(), dest) != below.end()) {
            showMessage("The last used session's subfile uses this one, it can not be referenced here.");
            return false;
        }
        // The working part belongs to the manager, so this replaces it for the other sessions too.
        manager->setWorkPart(sub, false);
    } else if (selection_->count() >= 2) {
        return duplicateSelection();
    }
    if (manager->workPart().isEmpty()) {
        // Nothing to insert yet: say where a working part comes from.
        setModeHint(TString(noWorkPartHint));
        return false;
    }
    insertFromWorkPart();
    setToolMode(tmInsertWorkPart);
    TString hint("Click to insert the working part, ESC cancels.");
    manager->workPart().getInvisibleHint(hint, false);
    setModeHint(hint);
    return true;
}

bool TEditManagerSession::pickDuplicatePoint() {
    // A group still waiting for its placement blocks a new duplicate, since there is room for only
    // one.
    if (!subFile_ || selection_->totalLines() == 0 || pendingPlaceGroup_ || !checkEditAllowed(false, true, true))
        return false;
    setToolMode(tmPickDuplicatePoint);
    return true;
}

// Copies the selected lines by way of their text, puts the copies into the file at once and
// selects them, then holds their group until finishDuplicatePlacement() records or undoes it.
// Nested mode takes its own path, because the lines there may lie in other subfiles.
bool TEditManagerSession::duplicateSelection() {
    if (!subFile_ || selection_->totalLines() == 0 || pendingPlaceGroup_ || !checkEditAllowed(false, true, true))
        return false;
    if (intMode_ == imNested)
        return duplicateNested();
    std::vector<TLDLineBase*> lines;
    selection_->collectLines(lines);
    TStringList texts;
    editclip::splitText(editclip::joinLines(lines), texts);
    int step = getCurStep();
    TLDInsertPos pos;
    pos.first = step;
    pos.step = step;
    std::vector<TLDLineBase*> added;
    {
        // The copies join the pending group that finishing the placement records.
        TLDChangeGroupScope scope(*subFile_->file());
        // The identity matrix leaves the copies exactly on their originals; the move comes with
        // the placement.
        subFile_->addNewLinesOf(texts, pos, true, step, TMatrix(), added, nullptr, nullptr, nullptr);
    }
    if (added.empty())
        return false;
    setCurStep(step, false);
    // The selection passes to the copies, so the placing phase works on them and not on the
    // originals.
    selection_->selectLines(added, false, srDuplicate);
    // In the file already; recorded only when the placement finishes.
    auto group = std::make_unique<TChangeList>(this, nkChangeLinesAdded);
    for (TLDLineBase* line : added)
        group->addItem(std::make_unique<TLinePresenceMutation>(line, false));
    // Held instead of pushed: until the placement ends the history has no entry for the copies,
    // and a cancel leaves none behind.
    holdPlaceGroup(std::move(group));
    setToolMode(tmPlaceDuplicates);
    setInsertOverride(nullptr);
    return true;
}

// Ends the placing phase begun by either duplicate function. Cancelling takes the copies out
// again; otherwise the optional placement is applied and everything goes into the history as one
// step. With force it also works after the tool mode has changed.
bool TEditManagerSession::finishDuplicatePlacement(bool cancel, bool force, const TMatrix* placement) {
    if ((toolMode_ != tmPlaceDuplicates && !force) || !pendingPlaceGroup_)
        return false;
    // Taking the group out empties the member first, so a further call made during the steps below
    // finds nothing pending and returns.
    std::unique_ptr<TChangeList> group = std::move(pendingPlaceGroup_);
    if (cancel) {
        group->undo();
        selection_->clear(srRemovedFew);
        setToolMode(tmNone);
        return true;
    }
    std::vector<TLDLineBase*> lines;
    for (int i = 0; i < group->count(); ++i)
        if (TLDLineBase* line = group->itemAt(i)->getTarget())
            lines.push_back(line);
    // The full list is kept for the announcement, because lines may shrink to those not moved
    // through a path.
    const std::vector<TLDLineBase*> added = lines;
    if (placement && intMode_ == imNested) {
        // Copies in the nest destination move in the session's space, through their chains.
        auto moved = std::make_unique<TChangeList>(this, nkChangeTransform);
        std::vector<const TSelItem*> paths;
        selection_->collectPaths(paths);
        std::vector<TLDLineBase*> rest = lines;
        for (const TSelItem* path : paths) {
            auto at = std::find(rest.begin(), rest.end(), path->last());
            if (at == rest.end() || !path->last()->isMovable())
                continue;
            // Each line is struck off once it is matched. A subfile referenced twice can give two
            // paths ending in the same line, and the second then finds nothing and does not move
            // it again.
            rest.erase(at);
            if (auto item = TLineMatrixMutation::fromChain(*path, *placement, false))
                moved->addItem(std::move(item));
        }
        if (moved->count() > 0) {
            TLDChangeGroupScope scope(*subFile_->file());
            // Applied here, before the group is pushed, because the push expects changes that are
            // already in effect.
            moved->redo();
            group->addItem(std::make_unique<TChangeGroupRef>(std::move(moved)));
        }
        // Lines without a matching movable path are left to the plain move below.
        lines = rest;
    }
    if (placement)
        if (auto moved = editplace::moveLines(this, lines, *placement))
            group->addItem(std::make_unique<TChangeGroupRef>(std::move(moved)));
    setToolMode(tmNone);
    pushAppliedChange(std::move(group));
    announceInsertedLines(added);
    refreshAfterChange(true);
    return true;
}

// Duplicates items that may lie inside referenced subfiles. Each copy is computed in the
// destination's space, entered suppressed, brought in by redo, and then held for placing as in
// duplicateSelection().
bool TEditManagerSession::duplicateNested() {
    std::vector<TLDLineBase*> chain;
    TLDSubFile* dest = getInsertTarget(chain);
    TMatrix toDest;
    // Without this matrix the copies could not be put where the originals are seen, so nothing is
    // duplicated.
    if (!chain.empty() && !nestingMatrix(chain, dest, toDest))
        return false;
    TLDFile* file = dest->file();
    std::vector<const TSelItem*> paths;
    selection_->collectPaths(paths);
    // Copies placed where the originals are seen, expressed in the destination's space.
    std::vector<TLDLineBase*> sources;
    std::vector<std::unique_ptr<TLDLineBase>> copies;
    for (const TSelItem* item : paths) {
        TLDLineBase* line = item->last();
        if (!line || line->getTextState() != tsParsed || !line->canDuplicate())
            continue;
        std::unique_ptr<TLDLineBase> copy;
        // A line reached through references may get its colour from them. The copy leaves that
        // chain, so the resolved colour is handed over, or null when it is the line's own.
        TLDrawColor* color = item->count() > 1 ? item->resolveColor(line->getColor()) : nullptr;
        if (color == line->getColor())
            color = nullptr;
        if (line->hasMatrix()) {
            TMatrix absolute;
            if (!item->getMatrix(absolute))
                continue;
            TMatrix local;
            // With pure translations, an original seen at x = 130 and a destination placed at x =
            // 100 give a copy at x = 30 in the destination.
            local.mul(absolute, toDest);
            copy = line->clone(&local, color, file, dest);
        } else if (item->count() == 1 && dest == subFile_) {
            // A line without a matrix can not be converted between spaces, so it is copied only
            // when it lies directly in this subfile and stays there.
            copy = line->duplicate(nullptr, dest, nullptr, dmClone);
        }
        if (copy) {
            // Both lists grow together, since insertCopies() pairs them by index; skipped items
            // enter neither.
            sources.push_back(line);
            copies.push_back(std::move(copy));
        }
    }
    if (copies.empty())
        return false;
    auto group = std::make_unique<TChangeList>(this, nkChangeLinesAdded);
    // In its own subfile the copies go to the current step's insertion place, elsewhere to the
    // end. The null removals make this a copy, not a move.
    const std::vector<TLDLineBase*> added = editplace::insertCopies(
        *file, dest, dest == subFile_ ? subFile_->getStepInsertIndex(getCurStep()) : dest->lineCount(), copies, sources,
        nullptr, nullptr, *group);
    if (added.empty())
        return false;
    {
        TLDChangeGroupScope scope(*file);
        // The copies entered suppressed, so they have to be brought in before they are selected.
        // In duplicateSelection() they are live from the start and no redo is needed.
        group->redo();
    }
    selectThrough(added, chain, srDuplicate);
    holdPlaceGroup(std::move(group));
    setToolMode(tmPlaceDuplicates);
    setInsertOverride(nullptr);
    return true;
}
