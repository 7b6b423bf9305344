// The group commands of a session: the group centre, adding to a group, the automatic cap
// groups, group properties and the visibility of a group's lines.
#include "edit/TGroupCommands.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "foundation/TNotifyKinds.h"
#include "edit/TChangeItems.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditSelection.h"
#include "edit/TGroupLayers.h"
#include "edit/TSelGroupSet.h"
#include "ldraw/meta/TGroupMetaLine.h"
#include "ldraw/model/TGeneratorBase.h"
#include "ldraw/model/TLDChangeHook.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDSubFile.h"

namespace {

// Carries out a session's group commands and supplies the change items that make them undoable.
// Centre and property changes are stored as old and new values and written to the group set inside
// a change scope of its home file, so that the definition lines follow the set. Adding to a group
// is built from an ungroup and a new grouping, whose history entries are then merged into one. The
// automatic cap groups and line visibility are set directly, without a change group being made
// here.
bool editsModel(int mode) { return mode == imNormal || mode == imNested; }

// Writes to the set's definition lines, as a change of its home file.
template <class F> void writeGroup(TSelGroupSet* set, F write) {
    // A set without a home subfile, or whose subfile is in no file, has no file to open a scope
    // on; the write then runs bare.
    TLDSubFile* home = set->getSubFile();
    if (home && home->file()) {
        TLDChangeGroupScope scope(*home->file());
        write();
    } else {
        write();
    }
}

// The set writes its values into its definition lines again.
void rebind(TSelGroupSet* set) {
    writeGroup(set, [set] { set->bindDefLines(false); });
    set->markDirty();
}

}  // namespace

// ---------------------------------------------------------------- change items

bool TGroupSetItem::refersTo(const TLDSubFile* subFile) const { return subFile && set_->getSubFile() == subFile; }

bool TGroupSetItem::refersToAny(const TLDFileList& files) const {
    const TLDSubFile* home = set_->getSubFile();
    // A set with no home refers to no file, so the item is not counted as touching any of them.
    return home && std::find(files.begin(), files.end(), home->file()) != files.end();
}

TGroupCenterMutation::TGroupCenterMutation(TSelGroupSet* set, const TPoint3& newCentre, bool hasNew)
    : TGroupSetItem(set), new_(newCentre), hadOld_(set->hasCustomCenter()), hasNew_(hasNew) {
    // Gives old_ a defined value when the set had no custom centre. A revert then drops the centre
    // by hadOld_ and does not read old_.
    if (!set->getCustomCenter(old_) || !hadOld_)
        old_ = TPoint3{0, 0, 0};
}

void TGroupCenterMutation::put(const TPoint3& centre, bool has) {
    if (has)
        set_->updateCustomCenter(centre);
    else
        set_->dropCustomCenter();
    // Comes after the centre is set or dropped, since the definition lines are written from the
    // set's present values.
    rebind(set_);
}

void TGroupCenterMutation::apply() { put(new_, hasNew_); }

bool TGroupCenterMutation::revert() {
    put(old_, hadOld_);
    return true;
}

TGroupPropsMutation::TGroupPropsMutation(TSelGroupSet* set, const TString& name, uint32_t layers)
    : TGroupSetItem(set), oldName_(set->name()), newName_(name), oldLayers_(set->layers()), newLayers_(layers) {}

void TGroupPropsMutation::apply() {
    writeGroup(set_, [this] {
        set_->setName(newName_);
        set_->setLayerMask(newLayers_);
    });
}

bool TGroupPropsMutation::revert() {
    bool a = false, b = false;
    // Each result goes into its own variable so that both setters run. Joined directly with ||, a
    // true from setName would skip the layers and leave them at the new mask.
    writeGroup(set_, [&] {
        a = set_->setName(oldName_);
        b = set_->setLayerMask(oldLayers_);
    });
    return a || b;
}

// ---------------------------------------------------------------- session commands

bool TEditManagerSession::setGroupCenter(bool reset) {
    selection_->recount();
    if (!editsModel(intMode_) || selection_->count() != 1 || selection_->plainCount() != 0)
        return false;
    const TSelItem* item = selection_->itemAt(0);
    auto* set = dynamic_cast<TSelGroupSet*>(item->nested);
    if (!set || set->kind() != skUserGroup)
        return false;
    TLDLineBase* line = item->line();
    if (!line || !line->hasPlacement())
        return true;
    TPoint3 centre;
    const bool have = reset ? selection_->getMainPosition(centre) : selection_->getCenterPoint(centre);
    if (!have)
        return true;
    // Into the space of the subfile the group lives in.
    if (item->count() > 0) {
        TMatrix placed;
        if (!item->getMatrix(placed))
            return true;
        // The centre is carried back through the inverse of the group's placement. With a
        // placement that only shifts by (10, 0, 0), a centre at (15, 0, 0) becomes (5, 0, 0)
        // inside the subfile.
        placed.invert();
        TMatrix p;
        p.setPos(centre);
        p.mul(p, placed);
        centre = p.pos();
    }
    TPoint3 groupMain;
    // A centre that matches the group's main position within 0.0001 on all three axes needs no
    // custom entry and is dropped. An offset of 0.001 on one axis is enough to keep it.
    bool keepsCustom = !reset;
    if (keepsCustom && set->getMainPosition(groupMain))
        keepsCustom = std::fabs(groupMain.x - centre.x) > 0.0001 || std::fabs(groupMain.y - centre.y) > 0.0001 ||
                      std::fabs(groupMain.z - centre.z) > 0.0001;
    TPoint3 old;
    if (keepsCustom == set->hasCustomCenter() &&
        (!keepsCustom || (set->getCustomCenter(old) && std::fabs(old.x - centre.x) <= 0.0001 &&
                          std::fabs(old.y - centre.y) <= 0.0001 && std::fabs(old.z - centre.z) <= 0.0001)))
        return true;  // nothing changes: no entry
    auto group = std::make_unique<TChangeList>(this, nkChangeGroupCenter);
    group->addItem(std::make_unique<TGroupCenterMutation>(set, centre, keepsCustom));
    commitChange(std::move(group));
    return true;
}

// Returns whether a cap group changed. With update false each end is passed on with an empty list,
// so the cap groups are dissolved.
bool TEditManagerSession::updateAutoGroups(bool update) {
    // The generator names the lines of its end groups; the group manager keeps them as the
    // session's cap groups (an empty list dissolves one).
    auto query = [this, update](TLDSubFile* s) {
        TGeneratorBase* gen = s ? s->generator() : nullptr;
        TGroupManager* groups = groupManager();
        int kinds[2] = {-1, -1};
        std::vector<TLDLineBase*> lines[2];
        if (!gen || !groups || !gen->collectEndGroupLines(kinds, lines))
            return false;
        // A subfile with a session of its own keeps its cap groups there; otherwise they go to
        // this session.
        TEditManagerSession* session = s->session() ? s->session() : this;
        bool changed = false;
        for (int end = 0; end < 2; ++end) {
            if (!update)
                lines[end].clear();
            // The call stands left of || so that the second end is updated even when the first has
            // already changed.
            changed = groups->updateGroupSet(session, lines[end], kinds[end]) || changed;
        }
        return changed;
    };
    if (intMode_ != imNested)
        return query(subFile_);
    bool any = query(subFile_);
    std::vector<TLDSubFile*> below;
    if (subFile_)
        collectSubFilesBelow(subFile_, below);
    // Only subfiles that have a session and are not at part level are asked. Here too the query
    // comes first, so an earlier change does not skip the rest.
    for (TLDSubFile* s : below)
        if (s->session() && !s->isPartLevel())
            any = query(s) || any;
    return any;
}

void TEditManagerSession::queryGeneratorOnce() {
    if (generatorQueried_ || !subFile_ || !subFile_->generator())
        return;
    // Set before the update, so a call that comes back here during it returns at once. While there
    // is no generator yet the flag stays clear, and a later call tries again.
    generatorQueried_ = true;
    updateAutoGroups(true);
}

// Adds the rest of the selection to the first active user group in it by dissolving that group and
// grouping everything anew. The new set takes over the name, layers and custom centre, but it is a
// different object.
bool TEditManagerSession::addSelectionToGroup() {
    if (!checkEditAllowed(false, true, true) || selection_->totalLines() == 0 || !checkGroupingEnabled(true))
        return false;
    TGroupManager* groups = groupManager();
    TSelGroupSet* first = nullptr;
    int firstIndex = -1;
    for (int i = 0; i < selection_->count() && !first; ++i) {
        auto* g = dynamic_cast<TSelGroupSet*>(selection_->itemAt(i)->nested);
        // Groups reached through a nested reference, with a count above 0, are passed over as the
        // target.
        if (g && g->kind() == skUserGroup && g->isActive() && selection_->itemAt(i)->count() == 0) {
            first = g;
            firstIndex = i;
        }
    }
    if (!first || selection_->count() < 2)
        return false;
    // The others, kept while the first group dissolves into its members.
    std::vector<std::unique_ptr<TSelItem>> others;
    for (int i = 0; i < selection_->count(); ++i)
        if (i != firstIndex)
            others.push_back(std::make_unique<TSelItem>(*selection_->itemAt(i)));
    // Copied now, because the set is dissolved below and its values are needed for the new one.
    const TString name = first->name();
    const uint32_t layers = first->layers();
    TPoint3 centre;
    const bool hadCentre = first->hasCustomCenter() && first->getCustomCenter(centre);
    const int before = historyCount();
    selection_->removeItems(false);
    auto firstItem = std::make_unique<TSelItem>();
    firstItem->nested = first;
    selection_->appendItem(firstItem, false, false);
    selection_->markDirty();
    if (!groups->ungroupSelection(this)) {
        selection_->clear(srRemovedFew);
        return false;
    }
    // The former members and the kept items must be selected together, as groupSelection works on
    // the whole selection.
    for (auto& item : others)
        selection_->appendItem(item, true, false);
    selection_->markDirty();
    TSelGroupSet* made = groups->groupSelection(this, TString(), [] { return false; });
    if (!made) {
        // Nothing half done stays: the dissolving goes back.
        while (historyCount() > before && historyPos_ >= before)
            undo();
        deleteRedoTail(before);
        return false;
    }
    writeGroup(made, [&] {
        made->setName(name);
        made->setLayerMask(layers);
    });
    if (hadCentre)
        made->updateCustomCenter(centre);
    // Only now are name, layers and centre all in place, so the definition lines get the final
    // values.
    rebind(made);
    // One entry: the dissolving and the new group.
    auto compound = std::make_unique<TChangeList>(this, 0);
    // With before at 5 and two entries added, entries 5 and 6 move into the compound, the history
    // shrinks to 5 and historyPos_ becomes 4, the last one left. The changes are already in
    // effect, so the compound is pushed without being applied again.
    for (int i = before; i < historyCount(); ++i)
        compound->addItem(std::make_unique<TChangeGroupRef>(std::move(history_[size_t(i)])));
    history_.resize(size_t(before));
    historyPos_ = before - 1;
    pushAppliedChange(std::move(compound));
    return true;
}

// Sets changed to true when a flag differs but does not reset it, so the caller must start it at
// false and can collect over several sets.
void TEditManagerSession::setGroupLinesVisible(TEditSelection& set, bool visible, bool& changed) {
    set.forEachLine([visible, &changed](TLDLineBase* line) {
        if (line->renderFlag != visible) {
            line->renderFlag = visible;
            changed = true;
        }
    });
}

void TEditManagerSession::applyGroupProps(TSelGroupSet* set, const TString& name, uint32_t layers,
                                          const TMatrix& matrix, const TPoint3* centre) {
    selection_->recount();
    if (!set || !checkEditAllowed(false, true, true) || selection_->totalLines() == 0)
        return;
    auto compound = std::make_unique<TChangeList>(this, 0);
    // Name and layers share one item, so a difference in either stores both.
    if (layers != set->layers() || !(name == set->name())) {
        auto props = std::make_unique<TChangeList>(this, nkChangeGroupProps);
        props->addItem(std::make_unique<TGroupPropsMutation>(set, name, layers));
        compound->addItem(std::make_unique<TChangeGroupRef>(std::move(props)));
    }
    addPlacementChange(*compound, matrix, centre, false);
    // An empty compound is not committed, so closing the dialog without a change leaves no undo
    // step.
    if (compound->count() > 0)
        commitChange(std::move(compound));
}
