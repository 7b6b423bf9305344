// Group bookkeeping lines of a subfile and the line's own membership line.
#include <algorithm>
#include <memory>
#include <vector>

#include "ldraw/meta/TGroupMetaLine.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDGroupLink.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDSubFile.h"
#include "ldraw/model/TGeneratorBase.h"

namespace {

bool isValid(const TLDLineBase* line) { return line && line->getTextState() == tsParsed; }

template <class T>
T* validMeta(TLDLineBase* line, TLDMetaID metaID) {
    // The id is compared first and the cast then confirms the class, so a line with the right id
    // but another class gives null as well. Null lines are allowed.
    return isValid(line) && line->getMetaID() == metaID ? dynamic_cast<T*>(line) : nullptr;
}

// End of the scan range: the generator's end index when it gives one, else the line count.
int scanEnd(const TLDSubFile* s) { return std::clamp(s->getStepEnd(false), 0, s->lineCount()); }

bool definesGroup(const TGroupDefMetaLine* def, const TLDGroupSet* group) {
    // Without this test a null group would match every definition that is not bound yet, as both
    // pointers would be null.
    if (!group)
        return false;
    // A global id of 0 means no id and must not match; otherwise all groups without one would
    // share their definitions.
    return def->boundGroup == group || (group->globalId().value != 0 && def->globalId == group->globalId());
}

// The GROUP_DEF lines of the header, in order.
template <class Found>
void scanHeaderDefs(const TLDSubFile* s, Found found) {
    const int end = scanEnd(s);
    for (int i = 0; i < end; ++i) {
        TLDLineBase* line = s->lineAt(i);
        if (!isValid(line))
            continue;
        // Unparsed lines above are skipped without ending the scan, but the first valid line that
        // does not continue the header stops it. The callback can stop it earlier by returning
        // false.
        if (!line->continuesHeader(i, end, gmEndHeader))
            return;
        if (auto* def = validMeta<TGroupDefMetaLine>(line, metaGroupDef))
            if (!found(def))
                return;
    }
}

bool lists(const TGroupRefMetaLineBase* meta, int id) { return meta->ids.indexOf(id) >= 0; }

// Carries the state of one recursive search for a group's members. chain holds the lines that lead
// from the top subfile down to the current line, and each line is pushed and popped around its own
// visit, so the chain is exact whenever a path is reported.
struct GroupWalk {
    const TLDGroupSet* group;
    TLDGroupPathCollector& paths;
    std::vector<TLDLineBase*> chain;
    std::vector<const TLDSubFile*> entered;  // the subfiles on the walk, against cycles

    void walk(const TLDSubFile* s) {
        // Only subfiles on the current path are refused, not all those visited: a subfile
        // referenced twice is walked twice and yields two paths. The size is tested before the
        // push, so the top subfile plus kMaxReferenceDepth levels below it can be entered.
        if (!s->session() || int(entered.size()) > TLDSubFile::kMaxReferenceDepth ||
            std::find(entered.begin(), entered.end(), s) != entered.end())
            return;
        entered.push_back(s);
        // Looked up afresh in each subfile, because members name the group by a local id that
        // belongs to this subfile's own definition.
        const TGroupDefMetaLine* def = s->findGroupDef(group);
        const int layer = paths.activeLayer(s->session());
        const int end = scanEnd(s);
        for (int i = 0; i < end; ++i) {
            TLDLineBase* line = s->lineAt(i);
            if (!isValid(line))
                continue;
            // A group object line lists its groups itself, while any other line has them on the
            // membership line linked to it.
            TGroupRefMetaLineBase* meta = line->getMetaID() == metaGroupObj
                                              ? dynamic_cast<TGroupRefMetaLineBase*>(line)
                                              : dynamic_cast<TGroupRefMetaLineBase*>(line->getGroupNxtMeta());
            const TLDSubFile* target = line->getRefSubFile();
            if (!meta && !target)
                continue;
            chain.push_back(line);
            const int at = def && meta ? meta->ids.indexOf(def->localId) : -1;
            // ids and nrs run in parallel, and the count test covers an nrs list that is shorter.
            // With ids 4, 7 and nrs 0, 3, local id 7 is found at 1 and the path gets number 3.
            if (at >= 0 && at < meta->nrs.count) {
                if (line->groupMark == layer && line->groupSet)
                    paths.updatePending(line);
                paths.addPath(meta->nrs[at], chain);
            }
            // The walk goes into the target even when the line is a member itself, so members
            // deeper down are collected too.
            if (target)
                walk(target);
            chain.pop_back();
        }
        entered.pop_back();
    }
};

}  // namespace

// Returns the first matching definition of the header, since the callback ends the scan as soon as
// found is set. Null when nothing matches or the group is null.
TGroupDefMetaLine* TLDSubFile::findGroupDef(const TLDGroupSet* group) const {
    TGroupDefMetaLine* found = nullptr;
    scanHeaderDefs(this, [&](TGroupDefMetaLine* def) {
        if (definesGroup(def, group))
            found = def;
        return found == nullptr;
    });
    return found;
}

void TLDSubFile::collectGroupDefs(std::vector<TGroupDefMetaLine*>& list, bool topLevelOnly) const {
    list.clear();
    scanHeaderDefs(this, [&](TGroupDefMetaLine* def) {
        if (!topLevelOnly || def->topLevel)
            list.push_back(def);
        return true;
    });
}

// Differs from collectGroupDefs in two ways: it adds to ids without clearing them, and it covers
// all editable lines, not just the header.
void TLDSubFile::collectGroupDefIds(std::vector<int>& ids, bool topLevelOnly) const {
    const int end = getEditableCount();
    for (int i = 0; i < end; ++i)
        if (auto* def = validMeta<TGroupDefMetaLine>(lineAt(i), metaGroupDef))
            if (!topLevelOnly || def->topLevel)
                ids.push_back(def->localId);
}

TLDLineBase* TLDSubFile::groupMainLine(const TLDGroupSet& group) const {
    const TGeneratorBase* gen = generator();
    return gen ? gen->groupMainLine(group) : nullptr;
}

void TLDSubFile::collectGroupPaths(const TLDGroupSet* group, TLDGroupPathCollector& paths) const {
    paths.clear();
    GroupWalk walk{group, paths, {}, {}};
    walk.walk(this);
}

// Finds the definition by global id, or creates one behind the last definition in the header (at
// the header's end when there is none).
TGroupDefMetaLine* TLDSubFile::getGroupDefLine(const TLDGroupSet* group) {
    if (!group)
        return nullptr;
    const int end = getHeaderEnd();
    const int first = findMeta(metaGroupDef, true);
    int nextId = 0;
    int insertAt = end;
    if (first >= 0) {
        insertAt = first + 1;
        for (int i = first; i < end; ++i) {
            auto* def = validMeta<TGroupDefMetaLine>(lineAt(i), metaGroupDef);
            if (!def)
                continue;
            if (def->globalId == group->globalId())
                return def;
            // A new definition gets the highest local id plus one, so gaps are not refilled: with
            // ids 0 and 3 present it becomes 4. With no definitions it is 0.
            nextId = std::max(nextId, def->localId + 1);
            insertAt = i + 1;
        }
    }
    auto made = std::make_unique<TGroupDefMetaLine>(file_, TString(), this);
    // The plain pointer is taken before insLine receives the ownership. It is handed out only when
    // the insertion gave a valid index.
    TGroupDefMetaLine* def = made.get();
    def->localId = nextId;
    def->globalId = group->globalId();
    return insLine(insertAt, std::move(made), true) >= 0 ? def : nullptr;
}

void TLDSubFile::removeGroupMembership(TLDLineBase* line) {
    auto* membership = dynamic_cast<TGroupRefMetaLineBase*>(line);
    if (!membership || line->getSubFile() != this)
        return;
    std::vector<TGroupDefMetaLine*> candidates;
    // The definitions the line names must be gathered before it is deleted, because membership is
    // not to be read afterwards.
    collectGroupDefs(candidates, false);
    candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                    [&](TGroupDefMetaLine* def) { return !lists(membership, def->localId); }),
                     candidates.end());
    delLine(line->getIndex(), false);
    // A definition stays while another member names it; special groups are members too.
    const int end = getEditableCount();
    // Runs over all editable lines, as members also stand behind the header. It ends early once
    // each candidate has turned out to be still in use.
    for (int i = 0; i < end && !candidates.empty(); ++i) {
        TLDLineBase* other = lineAt(i);
        const TLDMetaID id = other ? other->getMetaID() : metaUnknown;
        if (!isValid(other) || (id != metaGroupNxt && id != metaGroupObj))
            continue;
        auto* meta = dynamic_cast<TGroupRefMetaLineBase*>(other);
        if (!meta)
            continue;
        candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                        [&](TGroupDefMetaLine* def) { return lists(meta, def->localId); }),
                         candidates.end());
    }
    for (TGroupDefMetaLine* def : candidates)
        delLine(def->getIndex(), false);
}

// Keeps the object's groups on one GROUP_OBJ line in the header: the line is reused if present,
// created on the first add and deleted with its last group. Removing from an object without such a
// line does nothing.
void TLDSubFile::setObjectGroupMembership(TLDGroupSet* object, TGroupDefMetaLine* def, int nr, bool add) {
    if (!object || !def)
        return;
    const int end = getHeaderEnd();
    TGroupObjMetaLine* found = nullptr;
    for (int i = 0; i < end && !found; ++i) {
        auto* obj = validMeta<TGroupObjMetaLine>(lineAt(i), metaGroupObj);
        if (!obj)
            continue;
        if (obj->boundSpecialGroup == object)
            found = obj;
        else if (!obj->boundSpecialGroup && object->specialKey() != sgNone &&
                 specialGroupOf(obj->refName) == object->specialKey()) {
            // A line read from text may name a special group without being bound to its object
            // yet. It is bound here, so that no second line is made for the same object.
            obj->boundSpecialGroup = object;
            found = obj;
        }
    }
    if (found && add) {
        found->addGroup(def->localId, nr);
    } else if (found) {
        found->removeGroup(def->localId);
        if (found->ids.isEmpty())
            delLine(found->getIndex(), false);
    } else if (add) {
        auto made = std::make_unique<TGroupObjMetaLine>(file_, TString(), this);
        TGroupObjMetaLine* obj = made.get();
        obj->boundSpecialGroup = object;
        obj->refreshRefName();
        // The group is added only once the line is in the subfile, because after a failed
        // insertion obj must not be used.
        if (insLine(end, std::move(made), true) >= 0)
            obj->addGroup(def->localId, nr);
    }
}

// Brings each GROUP_NXT line together with the line linked to it. open is the index of the
// membership line whose partner is still being looked for, or -1.
void TLDSubFile::anchorGroupLines() {
    int open = -1;
    int i = 0;
    for (;;) {
        if (i >= getEditableCount()) {
            if (open < 0)
                return;
            // Nothing links to it: the line is dropped and the walk goes on behind it.
            lineAt(open)->setSuppressed(true, true, false);
            i = open + 1;
            open = -1;
            continue;
        }
        TLDLineBase* line = lineAt(i);
        if (!isValid(line)) {
            ++i;
        } else if (open < 0) {
            if (line->getMetaID() == metaGroupNxt)
                open = i;
            // Later GROUP_NXT lines are passed over while one is open. If that one finds no
            // partner, the walk restarts right behind it and they get their turn.
            ++i;
        } else if (line->getLinked() == lineAt(open)) {
            if (open != i - 1)
                file_->moveLine(this, open, i);
            // Continues behind the pair. For a membership line at 4 and its partner at 5 nothing
            // is moved and the walk goes on at 6.
            i = open + 2;
            open = -1;
        } else {
            ++i;
        }
    }
}

// The line's groups are kept on a separate GROUP_NXT line in front of it, created on the first add
// and deleted with the last group. A line without a file or subfile is left alone.
void TLDLineBase::setGroupMembership(TGroupDefMetaLine* def, int nr, bool add) {
    if (!def || !subFile || !file)
        return;
    auto* meta = dynamic_cast<TGroupNxtMetaLine*>(getGroupNxtMeta());
    if (add) {
        if (!meta) {
            // The link is already taken by some other line, so no membership line can be attached
            // and the call changes nothing.
            if (getLinked())
                return;
            auto made = std::make_unique<TGroupNxtMetaLine>(file, TString(), subFile);
            meta = made.get();
            setLinked(meta);
            if (file->addLineBefore(std::move(made), this, true) < 0)
                return;
        }
        meta->addGroup(def->localId, nr);
        return;
    }
    if (!meta)
        return;
    meta->removeGroup(def->localId);
    if (meta->ids.isEmpty()) {
        // The link is cleared before the deletion, so that this line does not keep pointing at a
        // removed one.
        setLinked(nullptr);
        subFile->delLineOf(meta, false);
    }
}
