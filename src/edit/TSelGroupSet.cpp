#include "edit/TSelGroupSet.h"

#include <algorithm>
#include <optional>

#include "edit/TEditManagerSession.h"
#include "app/TNotifyHub.h"
#include "edit/TEditNotifications.h"
#include "edit/TGroupLayers.h"
#include "ldraw/meta/TGroupMetaLine.h"
#include "ldraw/model/TLDChangeHook.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDSubFile.h"

namespace {

const char* const capNames[] = {"Path start", "Path end", "Spring start", "Spring end"};

bool samePoint(const TPoint3& a, const TPoint3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

}  // namespace

TSelGroupSet::TSelGroupSet(TEditManagerSession* session, const TString& name, int kind, uint32_t layers)
    : TEditSelection(session, name, kind), layers_(layers) {}

bool TSelGroupSet::ownCenter(TPoint3& out) const {
    if (!hasCustomCenter_)
        return false;
    out = customCenter_;
    return true;
}

bool TSelGroupSet::setName(const TString& name) {
    if (name == name_)
        return false;
    name_ = name;
    bindDefLines(false);
    return true;
}

bool TSelGroupSet::setLayerMask(uint32_t mask) {
    if (mask == layers_)
        return false;
    layers_ = mask;
    bindDefLines(false);
    if (TNotifyHub* hub = notifyHub()) {
        TSelectionNotification msg(nkSelectionLayerMask, TSelectionNotice{this, TString(), int(mask)});
        hub->post(msg);
    }
    return true;
}

void TSelGroupSet::loadCustomCenter(const TPoint3& centre) {
    if (samePoint(centre, TPoint3{0, 0, 0}))
        return;
    customCenter_ = centre;
    hasCustomCenter_ = true;
    ++centerVersion_;
}

void TSelGroupSet::addDefLine(TGroupDefMetaLine* line) {
    if (!line)
        return;
    for (DefEntry& e : defs_)
        if (e.line == line) {
            ++e.uses;
            return;
        }
    defs_.push_back({line, 1});
    line->bindGroupSet(this, true);
}

void TSelGroupSet::bindDefLines(bool initial) {
    for (DefEntry& e : defs_)
        e.line->bindGroupSet(this, initial);
}

void TSelGroupSet::detachDefLines() {
    for (DefEntry& e : defs_)
        if (e.line->boundGroup == this)
            e.line->bindGroupSet(nullptr, true);
    defs_.clear();
}

bool TSelGroupSet::reaches(const TEditSelection* set) const {
    std::vector<const TEditSelection*> seen;
    std::vector<const TEditSelection*> todo{this};
    while (!todo.empty()) {
        const TEditSelection* s = todo.back();
        todo.pop_back();
        if (s == set)
            return true;
        if (std::find(seen.begin(), seen.end(), s) != seen.end())
            continue;
        seen.push_back(s);
        for (int i = 0; i < s->count(); ++i)
            if (const TEditSelection* n = s->itemAt(i)->nested)
                todo.push_back(n);
    }
    return false;
}

bool TSelGroupSet::addGroupItem(TSelGroupSet* nested, const TLDRefChain* prefix, bool notify) {
    if (!nested || nested->reaches(this))
        return false;
    auto item = std::make_unique<TSelItem>();
    if (prefix)
        static_cast<TLDRefChain&>(*item) = *prefix;
    item->nested = nested;
    return appendItem(item, false, notify);
}

void TSelGroupSet::setMainIndex(int index) {
    if (index >= 0 && index < count())
        main_ = itemAt(index);
}

void TSelGroupSet::stampGroupMembers(int32_t stamp, int layer, std::vector<TSelGroupSet*>& done, TSelGroupSet* top) {
    if (layer < 1 || layer > 32 || !(layers_ & (1u << (layer - 1))))
        return;
    if (std::find(done.begin(), done.end(), this) != done.end())
        return;
    done.push_back(this);
    if (!top)
        top = this;
    for (const auto& item : items_) {
        if (auto* nested = dynamic_cast<TSelGroupSet*>(item->nested)) {
            nested->stampGroupMembers(stamp, layer, done, top);
        } else if (TLDLineBase* line = item->last()) {
            line->groupMark = stamp;
            line->groupSet = top;
        }
    }
}

TLDLineBase* TSelGroupSet::memberLine(const TSelItem& item) {
    if (!item.nested)
        return item.last();
    auto* set = dynamic_cast<TSelGroupSet*>(item.nested);
    if (!set || set->kind() != skUserGroup || set->defCount() == 0)
        return nullptr;
    return set->defAt(0);
}

bool TSelGroupSet::syncToLines(const std::vector<TLDLineBase*>& lines, int32_t passStamp, bool& conflict) {
    conflict = false;
    bool changed = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        TLDLineBase* line = lines[i];
        int at = -1;
        for (int k = 0; k < count(); ++k)
            if (!itemAt(k)->nested && itemAt(k)->last() == line) {
                at = k;
                break;
            }
        if (at >= 0) {
            if (size_t(at) != i) {
                std::swap(items_[size_t(at)], items_[i]);
                changed = true;
            }
            continue;
        }
        if (line->groupMark == passStamp && line->groupSet) {
            auto* owner = static_cast<TSelGroupSet*>(line->groupSet);
            if (owner != this && owner->kind() != skCapGroup && owner->session() == session_) {
                conflict = true;
                return changed;
            }
        }
        auto item = std::make_unique<TSelItem>(line);
        const size_t pos = std::min(i, items_.size());
        items_.insert(items_.begin() + long(pos), std::move(item));
        changed = true;
    }
    while (items_.size() > lines.size()) {
        items_.pop_back();
        changed = true;
    }
    if (changed)
        postContentChanged();
    return changed;
}

TCapGroupSet::TCapGroupSet(TEditManagerSession* session, int capKind)
    : TSelGroupSet(session, TString(capNames[std::clamp(capKind, 0, 3)]), skCapGroup, 0xFFFFFFFFu),
      capKind_(std::clamp(capKind, 0, 3)) {}

// ---------------------------------------------------------------- change items

void TGroupPresenceMutation::apply() { setPresent(!removes_); }

bool TGroupPresenceMutation::revert() {
    setPresent(removes_);
    return true;
}

void TGroupPresenceMutation::setPresent(bool present) {
    if (TGroupManager* gm = groupManager())
        gm->setSetActive(set_, present);
    else
        set_->setActive(present);
}

bool TGroupPresenceMutation::refersToAny(const TLDFileList& files) const { return set_->usesAnyFile(files, false); }

TGroupRefMutation::TGroupRefMutation(TGroupRefMetaLineBase* line, bool madeNow)
    : TLineItem(line), oldPresent_(!madeNow && line->getTextState() == tsParsed) {
    if (!madeNow) {
        oldIds_ = line->ids;
        oldNrs_ = line->nrs;
    }
}

void TGroupRefMutation::takeNewState() {
    auto* meta = static_cast<TGroupRefMetaLineBase*>(line_);
    newIds_ = meta->ids;
    newNrs_ = meta->nrs;
    newPresent_ = meta->getTextState() == tsParsed;
}

void TGroupRefMutation::setState(const TDynArray<int>& ids, const TDynArray<int>& nrs, bool present) {
    auto* meta = static_cast<TGroupRefMetaLineBase*>(line_);
    std::optional<TLDChangeApplyScope> quiet;
    if (line_->getFile())
        quiet.emplace(*line_->getFile());
    meta->ids = ids;
    meta->nrs = nrs;
    meta->markChanged();
    line_->setSuppressed(!present, true, false);
}

void TGroupRefMutation::apply() { setState(newIds_, newNrs_, newPresent_); }

bool TGroupRefMutation::revert() {
    setState(oldIds_, oldNrs_, oldPresent_);
    restoreState();
    return true;
}
