/*
 * Keeps the groups of the edit sessions as sets in one list, and turns them into definition and
 * membership lines of the model and back. The editing commands change the lines at once, record
 * each step in a TChangeList and hand it to the session as already applied. Loading runs the other
 * way in two passes: loadInto makes sets from the definitions of a subfile and those below it,
 * then fillFromMetas gives the new sets their members. A set that leaves the model normally just
 * turns inactive and stays in the list, so change items can still point at it, and the lookups
 * skip it. Raising counter_ is how a change tells getPassStamp that the group marks on the lines
 * are out of date.
 */
#include "edit/TGroupLayers.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "app/TAppNotification.h"
#include "app/TEnvironmentManager.h"
#include "foundation/TNotifyKinds.h"
#include "edit/TChangeItems.h"
#include "edit/TEditManagerSession.h"
#include "edit/TSelGroupSet.h"
#include "foundation/TLogManager.h"
#include "ldraw/meta/TGroupMetaLine.h"
#include "ldraw/model/TLDChangeHook.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDSubFile.h"
#include "edit/TEditNotifications.h"

namespace {

// Not owned. It is null until setGroupManager is called and again once the registered manager is
// destroyed, so callers have to test it.
TGroupManager* theManager = nullptr;

// Adds the line to the group of def as member nr; a GROUP_NXT line hidden by an undo is used again.
void addMembership(TChangeList& change, TLDLineBase* line, TGroupDefMetaLine* def, int nr) {
    auto* nxt = dynamic_cast<TGroupNxtMetaLine*>(line->getGroupNxtMeta());
    std::unique_ptr<TGroupRefMutation> item;
    if (nxt) {
        // The item is built before the line is edited and takes the new state at the end; an edit
        // outside these two calls would be missing from the undo. The flag is false because the
        // line was there already.
        item = std::make_unique<TGroupRefMutation>(nxt, false);
        // Both lists are emptied before the line is shown again, or the memberships it held when
        // it was hidden would come back beside the new one.
        if (nxt->getTextState() != tsParsed) {
            nxt->ids.clear();
            nxt->nrs.clear();
            nxt->setSuppressed(false, true, false);
        }
        nxt->addGroup(def->localId, nr);
    } else {
        if (line->getLinked())
            return;  // the line's link is taken by another meta
        line->setGroupMembership(def, nr, true);
        nxt = dynamic_cast<TGroupNxtMetaLine*>(line->getGroupNxtMeta());
        if (!nxt)
            return;
        // This line has just been created, so the item can only be made after the fact, and true
        // marks it as new.
        item = std::make_unique<TGroupRefMutation>(nxt, true);
    }
    item->takeNewState();
    change.addItem(std::move(item));
}

// Items of the selection that point at the set go (the set left the model).
void dropFromSelection(TSelGroupSet* set) {
    TEditManagerSession* s = set->session();
    TEditSelection* sel = s ? s->selection() : nullptr;
    if (!sel || sel == set)
        return;
    bool changed = false;
    // Runs backwards so that a removal does not shift items still to be visited. removeAt stands
    // left of the || so that it is still called once changed is true.
    for (int i = sel->count() - 1; i >= 0; --i)
        if (sel->itemAt(i)->nested == set)
            changed = sel->removeAt(i, false) || changed;
    if (changed) {
        sel->markDirty();
        sel->afterChange(nullptr, srRemoved, true);
    }
}

// Kind 32 or 33 for every group; what the other sets change is recorded in change.
void postGone(TChangeList& change, const std::vector<TSelGroupSet*>& groups, TNotifyKind kind) {
    // Sends one message per group. Receivers get the address of the change list and may add to it,
    // so this has to run before the list is moved into pushAppliedChange.
    TNotifyHub* hub = notifyHub();
    if (!hub)
        return;
    for (TSelGroupSet* g : groups) {
        TSelectionNotification msg(kind, TSelectionNotice{g, g->name(), 1, &change});
        hub->post(msg);
    }
}

// A GROUP_OBJ line whose cap group is not found goes, as its warning says.
void dropUnresolved(TLDLineBase* line) {
    // Optional because a line may have no file. It is declared out here so that the scope, when
    // there is one, still covers the setSuppressed call.
    std::optional<TLDChangeApplyScope> quiet;
    if (line->getFile())
        quiet.emplace(*line->getFile());
    line->setSuppressed(true, true, false);
}

// True only if the member's line lies directly in home. An item reached through a reference has
// its line in another subfile and fails, as does an item without a line.
bool memberOfHome(const TSelItem& item, const TLDSubFile* home) {
    TLDLineBase* line = TSelGroupSet::memberLine(item);
    return line && line->getSubFile() == home;
}

// Receives the member paths from collectGroupPaths in the order they are found; fillFromMetas
// sorts them afterwards.
struct PathCollector : TLDGroupPathCollector {
    struct Entry {
        // Position of the member counted from 1; a negative number marks the main item.
        int nr;
        // Reference lines from the outside in, with the member's own line last.
        std::vector<TLDLineBase*> path;
    };
    std::vector<Entry> entries;
    void clear() override { entries.clear(); }
    int activeLayer(TEditManagerSession* session) const override {
        return session ? session->activeGroupLayer() : 1;
    }
    void updatePending(TLDLineBase*) override {}
    void addPath(int memberNr, const std::vector<TLDLineBase*>& path) override { entries.push_back({memberNr, path}); }
};

}  // namespace

TGroupManager* groupManager() { return theManager; }

// The pointer here and the one in ldservices are changed together, so go through this function
// rather than assigning theManager.
void setGroupManager(TGroupManager* manager) {
    theManager = manager;
    ldservices::setGroups(manager);
}

// ---------------------------------------------------------------- TLayerMask

void TLayerMask::set(int n) {
    // A negative n selects all 32 layers, 1 to 32 a single one, and anything else gives an empty
    // mask. Layer 3 becomes 1 << 2 = 4. The range test also keeps the shift below the width of the
    // type.
    if (n < 0)
        bits = 0xFFFFFFFFu;
    else
        bits = (n >= 1 && n <= 32) ? (1u << (n - 1)) : 0;
}

void TLayerMask::add(int n) {
    // A number outside 1 to 32 is ignored and leaves the mask as it was.
    if (n >= 1 && n <= 32)
        bits |= 1u << (n - 1);
}

// Lists the layers in rising order: bits 5 (binary 101) give "1,3", an empty mask gives an empty
// text.
TString layersToText(TLayerMask mask) {
    TString out;
    for (int n = 1; n <= 32; ++n)
        if (mask.has(n)) {
            if (!out.isEmpty())
                out += ",";
            out += TString(long(n));
        }
    return out;
}

// Reads a comma separated list and skips pieces that are not a layer number. Pieces are compared
// as text, so "1, 3,x" gives layers 1 and 3 (bits 5), while "03" or "33" match nothing.
TLayerMask TLayerMask::fromText(const TString& text) {
    TLayerMask mask;
    int from = 0;
    while (from <= text.length()) {
        int comma = text.find(u',', from);
        // Without a further comma the piece runs to the end of the text; from then becomes length
        // + 1, which ends the loop. An empty text makes one pass with an empty piece.
        if (comma < 0)
            comma = text.length();
        const TString piece = text.mid(from, comma - from).trimmed();
        for (int n = 1; n <= 32; ++n)
            if (piece == TString(long(n)))
                mask.add(n);
        from = comma + 1;
    }
    return mask;
}

// A text that names no valid layer counts as missing and yields def.
TLayerMask TLayerMask::read(const TString& text, TLayerMask def) {
    TLayerMask mask = fromText(text);
    return mask.bits == 0 ? def : mask;
}

// Counterpart of read: false means there is nothing to store and out is untouched. Since an empty
// mask is not written either, reading it back gives def, not an empty mask.
bool TLayerMask::write(TLayerMask mask, TLayerMask def, TString& out) {
    if (mask.bits == 0 || mask.bits == def.bits)
        return false;
    out = layersToText(mask);
    return true;
}

// ---------------------------------------------------------------- TGroupManager

TGroupManager::TGroupManager() {
    // Selection and layer changes need no work of their own, but onNotify raises counter_ for
    // them; without these subscriptions groupOf could answer from old marks.
    for (TNotifyKind k : {nkIdleTick, nkSelectionChanged, nkSelectionLayerMask, nkSessionIdle, nkGroupLayer})
        subscribe(k);
}

TGroupManager::~TGroupManager() {
    // Another manager may have been registered in the meantime; that one has to stay.
    if (theManager == this)
        setGroupManager(nullptr);
}

// Adds to out without clearing it, and skips sets already there, so calls can be chained. A null
// session means the sets of every session.
void TGroupManager::collectSets(TEditManagerSession* session, std::vector<TSelGroupSet*>& out) const {
    for (const auto& s : sets_)
        if (s->isActive() && (!session || s->session() == session) &&
            std::find(out.begin(), out.end(), s.get()) == out.end())
            out.push_back(s.get());
}

// Unlike in collectSets, a null session is no wildcard here: session and kind both have to match
// exactly. With several matches the one nearest the front of sets_ wins.
TSelGroupSet* TGroupManager::findByName(TEditManagerSession* session, int kind, const TString& name,
                                        bool ignoreCase) const {
    for (const auto& s : sets_)
        if (s->isActive() && s->session() == session && s->kind() == kind && s->name().compare(name, ignoreCase) == 0)
            return s.get();
    return nullptr;
}

// Lists the active user groups of one session, replacing what out held. With nested false, a group
// that is an item of another group is left out.
void TGroupManager::collectGroups(TEditManagerSession* session, std::vector<TSelGroupSet*>& out,
                                  bool nested) const {
    out.clear();
    for (const auto& s : sets_) {
        if (!s->isActive() || s->session() != session || s->kind() != skUserGroup)
            continue;
        if (!nested) {
            // The search for a containing set covers active sets of any kind and session, but not
            // inactive ones: a dissolved group keeps its items and would otherwise still hide its
            // former inner groups.
            const bool inner = std::any_of(sets_.begin(), sets_.end(), [&](const auto& other) {
                if (!other->isActive() || other.get() == s.get())
                    return false;
                for (int i = 0; i < other->count(); ++i)
                    if (other->itemAt(i)->nested == s.get())
                        return true;
                return false;
            });
            if (inner)
                continue;
        }
        out.push_back(s.get());
    }
}

// Compares with case, and with nested false does not find a group that sits inside another.
TSelGroupSet* TGroupManager::findGroupByName(TEditManagerSession* session, const TString& name, bool nested) const {
    std::vector<TSelGroupSet*> groups;
    collectGroups(session, groups, nested);
    for (TSelGroupSet* g : groups)
        if (g->name() == name)
            return g;
    return nullptr;
}

// Looks at sets of every kind in the session and compares with case. Pass the group being renamed
// as except, or its own name would count as taken.
bool TGroupManager::isGroupNameUnique(const TString& name, TEditManagerSession* session,
                                      const TSelGroupSet* except) const {
    for (const auto& s : sets_)
        if (s.get() != except && s->isActive() && s->session() == session && s->name() == name)
            return false;
    return true;
}

// Ignores case, so it is stricter than isGroupNameUnique. With "group 1" in use, the base "Group"
// gives "Group 2" when tryPlain is false; with tryPlain the bare "Group" is tried first.
TString TGroupManager::uniqueName(const TString& base, TEditManagerSession* session, bool tryPlain) const {
    auto taken = [&](const TString& name) {
        for (const auto& s : sets_)
            if (s->isActive() && s->session() == session && s->name().compare(name, true) == 0)
                return true;
        return false;
    };
    if (tryPlain && !taken(base))
        return base;
    for (long n = 1;; ++n) {
        TString name = base;
        name += " ";
        name += TString(n);
        if (!taken(name))
            return name;
    }
}

// Returns an index into sets_, or -1. Use it at once: new sets go in at the front and shift the
// indexes.
int TGroupManager::findGroupSet(TEditManagerSession* session, int capKind) const {
    for (size_t i = 0; i < sets_.size(); ++i) {
        auto* cap = dynamic_cast<TCapGroupSet*>(sets_[i].get());
        if (cap && cap->isActive() && cap->session() == session && cap->capKind() == capKind)
            return int(i);
    }
    return -1;
}

int TGroupManager::findCapGroupByName(TEditManagerSession* session, const TString& keyName) const {
    const TLDSpecialGroup key = specialGroupOf(keyName);
    return key == sgNone ? -1 : findGroupSet(session, key);
}

TLDGroupSet* TGroupManager::specialGroup(TEditManagerSession* session, TLDSpecialGroup key) {
    const int i = findGroupSet(session, key);
    return i < 0 ? nullptr : sets_[size_t(i)].get();
}

// Marks the lines of the active sets with the current counter and returns that number; a line
// belongs to a group only if its mark equals it. If nothing has raised counter_ since the last
// pass and the arguments agree, the marks are reused. With counter and last stamp both 7, the same
// session gets 7 back, while another session moves on to 8 and marks afresh.
int32_t TGroupManager::getPassStamp(TEditManagerSession* session, bool nested, int kindFilter) {
    // A filtered pass marks only some of the sets, so it may not reuse the marks of an earlier
    // pass.
    if (kindFilter >= 0)
        ++counter_;
    if (counter_ == lastStamp_ && session == lastSession_ && nested == lastNested_)
        return lastStamp_;
    // The number is already on the lines from a pass with other arguments; a new one keeps the two
    // passes apart.
    if (counter_ == lastStamp_)
        ++counter_;
    std::vector<TEditManagerSession*> sessions{session};
    if (nested && session && session->subFile())
        session->subFile()->collectSessions(sessions, true);
    std::vector<TSelGroupSet*> done;
    std::vector<TEditManagerSession*> seen;
    for (TEditManagerSession* s : sessions) {
        // The list may hold a session more than once, and the starting one may be among those
        // collected.
        if (!s || std::find(seen.begin(), seen.end(), s) != seen.end())
            continue;
        seen.push_back(s);
        for (const auto& set : sets_)
            if (set->isActive() && set->session() == s && (kindFilter < 0 || set->kind() == kindFilter))
                set->stampGroupMembers(counter_, s->activeGroupLayer(), done, nullptr);
    }
    lastStamp_ = counter_;
    lastSession_ = session;
    lastNested_ = nested;
    return lastStamp_;
}

// The stored set pointer is followed only when the mark is from the current pass, so marks of
// earlier passes need not be wiped from the lines.
TSelGroupSet* TGroupManager::groupOf(TEditManagerSession* session, const TLDLineBase* line) {
    if (!session || !line)
        return nullptr;
    const int32_t stamp = getPassStamp(session, session->intMode() == imNested);
    return line->groupMark == stamp ? static_cast<TSelGroupSet*>(line->groupSet) : nullptr;
}

// Makes an empty set on the session's active layer and registers it; definition line and members
// are up to the caller. session must not be null. An empty name is replaced by a numbered "Group".
TSelGroupSet* TGroupManager::newUserGroup(TEditManagerSession* session, const TString& name) {
    TLayerMask layers;
    layers.set(session->activeGroupLayer());
    auto set = std::make_unique<TSelGroupSet>(session, name.isEmpty() ? uniqueName(TString("Group"), session, false) : name,
                                              skUserGroup, layers.bits);
    TRandomId id;
    // An id of 0 stands for no id: loadInto skips such definitions and removeUnusedGroups treats
    // them as unowned.
    do
        id.generate();
    while (id.value == 0);
    set->setId(id);
    TSelGroupSet* raw = set.get();
    // The front position matters: groupSelection takes back a failed group by erasing the first
    // element.
    sets_.insert(sets_.begin(), std::move(set));
    ++counter_;
    return raw;
}

// Turns the selection into a new group and selects that group in its place. Everything that can
// refuse or cancel, apart from a missing definition line, comes before the set is made, so those
// exits leave the model alone.
TSelGroupSet* TGroupManager::groupSelection(TEditManagerSession* session, const TString& name,
                                            const std::function<std::optional<bool>()>& askCentre) {
    if (!session || !session->subFile() || !session->checkEditAllowed(false, true, true))
        return nullptr;
    TEditSelection* sel = session->selection();
    TLDSubFile* home = session->subFile();
    if (!sel || sel->count() == 0)
        return nullptr;
    for (int i = 0; i < sel->count(); ++i)
        if (!memberOfHome(*sel->itemAt(i), home)) {
            session->reportMessage("This action is only allowed at top level (non nested) items.");
            return nullptr;
        }
    // The centre question: only a centre more than 0.0001 away from the main item counts.
    TPoint3 centre, mainPos;
    bool useCentre = false;
    if (sel->hasCustomCenter() && sel->getCustomCenter(centre) && sel->getMainPosition(mainPos)) {
        // Uses the largest difference along one axis, not the distance: offsets of 0, 0.00005 and
        // 0.2 give 0.2, so the question is asked.
        const double d = std::max({std::fabs(centre.x - mainPos.x), std::fabs(centre.y - mainPos.y),
                                   std::fabs(centre.z - mainPos.z)});
        if (d > 0.0001) {
            // Starts as "no", which stands if there is neither a callback nor an environment to
            // ask. An answer without a value means cancel.
            std::optional<bool> answer = false;
            if (askCentre) {
                answer = askCentre();
            } else if (TEnvironmentManager* env = environmentManager()) {
                const TQuestionAnswer a = env->confirm(
                    TString(), TString("Current selection has a custom center, do you want to use it as the group center?"),
                    1);
                if (a == qaCancel)
                    answer.reset();
                else
                    answer = a == qaYes;
            }
            if (!answer)
                return nullptr;
            useCentre = *answer;
        }
    }
    TSelGroupSet* set = newUserGroup(session, name);
    sel->recount();
    const TSelItem* main = sel->mainItem();
    auto change = std::make_unique<TChangeList>(session, nkChangeGroupProps);
    {
        TLDChangeApplyScope quiet(*home->file());
        TGroupDefMetaLine* def = home->getGroupDefLine(set);
        if (!def) {
            // Undoes newUserGroup, which put the set first in the list.
            sets_.erase(sets_.begin());
            return nullptr;
        }
        // False records something that came into being; removeGroupMetas passes true for what
        // goes.
        change->addItem(std::make_unique<TLinePresenceMutation>(def, false));
        change->addItem(std::make_unique<TGroupPresenceMutation>(set, false));
        for (int i = 0; i < sel->count(); ++i) {
            const TSelItem* item = sel->itemAt(i);
            if (item->nested)
                set->addGroupItem(static_cast<TSelGroupSet*>(item->nested), item, false);
            else
                set->addChainCopy(*item, false, false);
            // The index is taken right after the item was added, so the main item of the selection
            // becomes the main item of the group.
            if (item == main)
                set->setMainIndex(set->count() - 1);
        }
        set->markDirty();
        if (useCentre)
            set->updateCustomCenter(centre);
        set->addDefLine(def);
        def->bindGroupSet(set, false);
        set->recount();
        const TSelItem* setMain = set->mainItem();
        // Members are numbered from 1, since 0 could not carry the minus sign of the main item.
        // Three members with the second as main get 1, -2 and 3; fillFromMetas reads this back.
        for (int i = 0; i < set->count(); ++i) {
            TLDLineBase* line = TSelGroupSet::memberLine(*set->itemAt(i));
            if (line)
                addMembership(*change, line, def, set->itemAt(i) == setMain ? -(i + 1) : i + 1);
        }
    }
    session->pushAppliedChange(std::move(change));
    sel->addItem(nullptr, set, false, srReplaced, false);
    ++counter_;
    return set;
}

// Replaces each selected group with its members: A, G, B becomes A, g1, g2, B. Only active user
// groups with a definition line count; other items stay as they are.
bool TGroupManager::ungroupSelection(TEditManagerSession* session) {
    if (!session || !session->subFile() || !session->checkEditAllowed(false, true, true))
        return false;
    TEditSelection* sel = session->selection();
    std::vector<TSelGroupSet*> groups;
    for (int i = 0; sel && i < sel->count(); ++i) {
        auto* g = dynamic_cast<TSelGroupSet*>(sel->itemAt(i)->nested);
        if (g && g->isActive() && g->kind() == skUserGroup && g->defCount() > 0 &&
            std::find(groups.begin(), groups.end(), g) == groups.end())
            groups.push_back(g);
    }
    if (groups.empty())
        return false;
    sel->recount();
    // Remembered before the selection is rebuilt, because afterChange needs the former main line
    // and the old items are gone by then.
    const TLDLineBase* oldMain = sel->mainItem() ? sel->mainItem()->line() : nullptr;
    auto change = std::make_unique<TChangeList>(session, nkChangeGroupProps);
    // Has to come while the sets still hold their members and definition lines, which it walks to
    // find the lines to change.
    removeGroupMetas(*change, groups);
    // The selection takes the members in place of each group item; the sets keep their items
    // for an undo.
    std::vector<std::unique_ptr<TSelItem>> next;
    for (int i = 0; i < sel->count(); ++i) {
        const TSelItem* item = sel->itemAt(i);
        auto* g = dynamic_cast<TSelGroupSet*>(item->nested);
        if (g && std::find(groups.begin(), groups.end(), g) != groups.end()) {
            for (int k = 0; k < g->count(); ++k) {
                auto copy = std::make_unique<TSelItem>(*g->itemAt(k));
                next.push_back(std::move(copy));
            }
        } else {
            next.push_back(std::make_unique<TSelItem>(*item));
        }
    }
    sel->removeItems(false);
    for (auto& item : next)
        sel->appendItem(item, false, false);
    sel->markDirty();
    // Set directly rather than through setSetActive, which would search the selection again and
    // report another change to it; the group items are already out.
    for (TSelGroupSet* g : groups)
        g->setActive(false);
    postGone(*change, groups, nkSelectionMerged);
    session->pushAppliedChange(std::move(change));
    sel->afterChange(oldMain, srReplaced, true);
    ++counter_;
    return true;
}

// Takes the groups out of the model's lines and records it in change. The sets themselves are not
// switched off here; the caller does that afterwards. A group without subfile or definition line
// is skipped.
void TGroupManager::removeGroupMetas(TChangeList& change, const std::vector<TSelGroupSet*>& groups) {
    for (TSelGroupSet* g : groups) {
        TLDSubFile* home = g->getSubFile();
        if (!home || g->defCount() == 0)
            continue;
        TLDChangeApplyScope quiet(*home->file());
        // The membership lines are cleared against the first definition, while the loop below
        // removes every definition line of the set.
        TGroupDefMetaLine* def = g->defAt(0);
        for (int k = 0; k < g->count(); ++k)
            if (TLDLineBase* line = TSelGroupSet::memberLine(*g->itemAt(k)))
                removeGroupMembership(change, line, def);
        for (int d = 0; d < g->defCount(); ++d) {
            auto gone = std::make_unique<TLinePresenceMutation>(g->defAt(d), true);
            // Applied by hand because the finished list is pushed as already applied and would not
            // hide the line itself.
            gone->apply();
            change.addItem(std::move(gone));
        }
        change.addItem(std::make_unique<TGroupPresenceMutation>(g, true));
    }
}

// Dissolves the session's user groups whether selected or not. With all false, only those on the
// active layer go.
bool TGroupManager::dissolveSessionGroups(TEditManagerSession* session, bool all) {
    if (!session || !session->subFile() || !session->checkEditAllowed(false, true, true))
        return false;
    std::vector<TSelGroupSet*> groups;
    for (const auto& s : sets_)
        if (s->isActive() && s->session() == session && s->kind() == skUserGroup && s->defCount() > 0 &&
            (all || TLayerMask(s->layers()).has(session->activeGroupLayer())))
            groups.push_back(s.get());
    if (groups.empty())
        return false;
    // The selection is emptied first, so no item of it refers to a group that is about to go.
    session->selection()->clear(srRemovedFew);
    auto change = std::make_unique<TChangeList>(session, nkChangeGroupProps);
    removeGroupMetas(*change, groups);
    for (TSelGroupSet* g : groups)
        setSetActive(g, false);
    postGone(*change, groups, nkSelectionDissolved);
    session->pushAppliedChange(std::move(change));
    ++counter_;
    return true;
}

// Removes definitions that no active user group claims, here and in the subfiles below, together
// with their numbers in the membership lines. False also means that nothing was found to remove.
bool TGroupManager::removeUnusedGroups(TEditManagerSession* session) {
    if (!session || !session->subFile() || !session->checkEditAllowed(false, true, true))
        return false;
    // Groups written but not read yet count as used.
    loadGroups(session);
    // Looks across the sets of every session, as a definition may belong to a group edited
    // elsewhere.
    auto owned = [&](const TGroupDefMetaLine* def) {
        return def->globalId.value != 0 && std::any_of(sets_.begin(), sets_.end(), [&](const auto& set) {
                   return set->isActive() && set->kind() == skUserGroup && set->globalId() == def->globalId;
               });
    };
    std::vector<TEditManagerSession*> sessions{session};
    session->subFile()->collectSessions(sessions, true);
    // Two sessions may lead to the same subfile; it must be handled once only.
    std::vector<TLDSubFile*> subFiles;
    for (TEditManagerSession* s : sessions)
        if (s && s->subFile() && std::find(subFiles.begin(), subFiles.end(), s->subFile()) == subFiles.end())
            subFiles.push_back(s->subFile());

    auto change = std::make_unique<TChangeList>(session, nkChangeGroupProps);
    for (TLDSubFile* sub : subFiles) {
        std::vector<TGroupDefMetaLine*> defs;
        sub->collectGroupDefs(defs, false);
        std::vector<TGroupDefMetaLine*> unused;
        std::vector<int> usedNumbers;
        // Definitions that are not in the parsed state, such as ones hidden by an undo, count
        // neither as used nor as unused.
        for (TGroupDefMetaLine* def : defs)
            if (def->getTextState() == tsParsed) {
                if (owned(def))
                    usedNumbers.push_back(def->localId);
                else
                    unused.push_back(def);
            }
        if (unused.empty())
            continue;
        // A number shared with a used definition stays in the membership lines.
        TDynArray<int> numbers;
        // With number 2 used and unused definitions numbered 2 and 5, only 5 is taken out of the
        // membership lines; both unused definitions still go.
        for (TGroupDefMetaLine* def : unused)
            if (std::find(usedNumbers.begin(), usedNumbers.end(), def->localId) == usedNumbers.end() &&
                numbers.indexOf(def->localId) < 0)
                numbers.add(def->localId);
        TLDChangeApplyScope quiet(*sub->file());
        for (int i = 0; i < sub->lineCount(); ++i) {
            auto* ref = dynamic_cast<TGroupRefMetaLineBase*>(sub->lineAt(i));
            if (!ref || ref->getTextState() != tsParsed)
                continue;
            bool listed = false;
            for (int k = 0; k < numbers.count && !listed; ++k)
                listed = ref->ids.indexOf(numbers[k]) >= 0;
            if (!listed)
                continue;
            // Made before the numbers are removed, so that the line's earlier state is known to
            // the undo.
            auto item = std::make_unique<TGroupRefMutation>(ref, false);
            for (int k = 0; k < numbers.count; ++k)
                ref->removeGroup(numbers[k]);
            // A membership line that names no group any more is hidden as well.
            if (ref->ids.isEmpty())
                ref->setSuppressed(true, true, false);
            item->takeNewState();
            change->addItem(std::move(item));
        }
        for (TGroupDefMetaLine* def : unused) {
            auto gone = std::make_unique<TLinePresenceMutation>(def, true);
            gone->apply();
            change->addItem(std::move(gone));
        }
    }
    // Without this an empty entry would land in the undo list.
    if (change->count() == 0)
        return false;
    session->pushAppliedChange(std::move(change));
    ++counter_;
    return true;
}

// Gives the active groups that have a definition line new ids and binds those lines again. No
// change item is recorded, so this is not an undo step.
void TGroupManager::renewIds(TEditManagerSession* session, bool recursive) {
    std::vector<TEditManagerSession*> sessions{session};
    if (recursive && session && session->subFile())
        session->subFile()->collectSessions(sessions, true);
    for (const auto& s : sets_) {
        if (!s->isActive() || s->defCount() == 0 ||
            std::find(sessions.begin(), sessions.end(), s->session()) == sessions.end())
            continue;
        TRandomId id;
        do
            id.generate();
        while (id.value == 0);
        s->setId(id);
        s->bindDefLines(false);
    }
}

// Returns the active set with the definition's id, or makes one and sets made. A new set has no
// members until fillFromMetas runs, and a definition without layers goes on layer 1.
TSelGroupSet* TGroupManager::setFromDefLine(TGroupDefMetaLine* def, TEditManagerSession* session, bool& made) {
    made = false;
    for (const auto& s : sets_)
        if (s->isActive() && s->globalId() == def->globalId)
            return s.get();
    auto set = std::make_unique<TSelGroupSet>(session, def->name, skUserGroup, def->layers ? def->layers : 1u);
    set->setId(def->globalId);
    set->loadCustomCenter(def->center);
    set->addDefLine(def);
    TSelGroupSet* raw = set.get();
    sets_.insert(sets_.begin(), std::move(set));
    ++counter_;
    made = true;
    return raw;
}

// Collects the definitions of one subfile, then goes down into the sessions below. The visited
// list stops a session from being read twice and ends the recursion.
void TGroupManager::loadInto(TEditManagerSession* session, std::vector<TSelGroupSet*>& made,
                             std::vector<TEditManagerSession*>& visited) {
    if (!session || !session->subFile() || std::find(visited.begin(), visited.end(), session) != visited.end())
        return;
    visited.push_back(session);
    TLDSubFile* sub = session->subFile();
    std::vector<TGroupDefMetaLine*> defs;
    sub->collectGroupDefs(defs, false);
    std::vector<int> numbers;
    for (TGroupDefMetaLine* def : defs) {
        // A group number used twice in one subfile cannot tell its members apart.
        if (std::find(numbers.begin(), numbers.end(), def->localId) != numbers.end()) {
            logMessage(nullptr, logLevelWarning, "Group number %d is defined twice in \"%s\"; the second definition is ignored.",
                       def->localId, sub->subFileName().toUtf8().c_str());
            continue;
        }
        numbers.push_back(def->localId);
        if (def->globalId.value == 0)
            continue;
        TSelGroupSet* existing = nullptr;
        for (const auto& s : sets_)
            if (s->isActive() && s->globalId() == def->globalId)
                existing = s.get();
        // The group is known already. A definition that is not top level adds itself to that set,
        // which works because the outer subfile is read before the inner ones.
        if (existing) {
            if (!def->topLevel)
                existing->addDefLine(def);
            continue;
        }
        if (!def->topLevel)
            continue;
        bool isNew = false;
        TSelGroupSet* set = setFromDefLine(def, session, isNew);
        if (isNew)
            made.push_back(set);
    }
    // Only after this subfile's own definitions are done, so the sets exist when the definitions
    // below look for them.
    std::vector<TEditManagerSession*> below;
    sub->collectSessions(below, false);
    for (TEditManagerSession* s : below)
        loadInto(s, made, visited);
}

// Rebuilds the members of a set from the membership lines. It relies on loadGroups having made the
// other new sets first, since a member can itself be a group.
void TGroupManager::fillFromMetas(TSelGroupSet* set) {
    TLDSubFile* sub = set->getSubFile();
    if (!sub)
        return;
    PathCollector paths;
    sub->collectGroupPaths(set, paths);
    // Sorts by number without the sign, so 3, -1, 2 becomes -1, 2, 3. Equal numbers keep the order
    // in which they were found.
    std::stable_sort(paths.entries.begin(), paths.entries.end(),
                     [](const PathCollector::Entry& a, const PathCollector::Entry& b) {
                         return std::abs(a.nr) < std::abs(b.nr);
                     });
    int mainIndex = -1;
    for (const auto& e : paths.entries) {
        if (e.path.empty())
            continue;
        // The references leading to the member, without the member's line. For a nested group or
        // cap group this prefix alone says where it sits.
        TLDRefChain prefix;
        for (size_t k = 0; k + 1 < e.path.size(); ++k)
            prefix.add(e.path[k]);
        TLDLineBase* last = e.path.back();
        bool added = false;
        if (auto* def = dynamic_cast<TGroupDefMetaLine*>(last)) {
            added = set->addGroupItem(dynamic_cast<TSelGroupSet*>(def->boundGroup), &prefix, false);
        } else if (auto* obj = dynamic_cast<TGroupObjMetaLine*>(last)) {
            // A generated part's end groups form when a group first names one.
            if (TLDSubFile* owner = obj->getSubFile(); owner && owner->session())
                owner->session()->queryGeneratorOnce();
            TLDGroupSet* cap = nullptr;
            if (obj->getSpecialGroup(cap))
                added = set->addGroupItem(dynamic_cast<TSelGroupSet*>(cap), &prefix, false);
            else
                dropUnresolved(obj);
        } else {
            TLDRefChain chain = prefix;
            chain.add(last);
            added = set->addChainCopy(chain, true, false);
        }
        // The index counts the items really added, not the stored numbers, which can have gaps
        // when a member was not found.
        if (added && e.nr < 0)
            mainIndex = set->count() - 1;
    }
    set->setMainIndex(mainIndex);
    set->markDirty();
    // A definition without any member left yields no usable group.
    if (set->count() == 0)
        dropSet(set);
}

// Makes all sets before filling the first one. The result can include sets that fillFromMetas has
// dropped again; they are inactive but still valid pointers.
std::vector<TSelGroupSet*> TGroupManager::loadGroups(TEditManagerSession* session) {
    std::vector<TSelGroupSet*> made;
    std::vector<TEditManagerSession*> visited;
    loadInto(session, made, visited);
    for (TSelGroupSet* set : made)
        fillFromMetas(set);
    ++counter_;
    return made;
}

// Brings the cap group of one kind in line with the given lines and tells whether anything
// changed. A cap group needs at least two lines; with fewer, or on a conflict, an existing one is
// dropped.
bool TGroupManager::updateGroupSet(TEditManagerSession* session, const std::vector<TLDLineBase*>& lines, int capKind) {
    const int at = findGroupSet(session, capKind);
    if (at >= 0) {
        TSelGroupSet* set = sets_[size_t(at)].get();
        if (lines.size() > 1) {
            bool conflict = false;
            const bool changed = set->syncToLines(lines, getPassStamp(session, false), conflict);
            if (!conflict)
                return changed;
        }
        dropSet(set);
        return true;
    }
    if (lines.size() < 2)
        return false;
    auto cap = std::make_unique<TCapGroupSet>(session, capKind);
    bool conflict = false;
    const bool changed = cap->syncToLines(lines, getPassStamp(session, false), conflict);
    if (conflict)
        return false;
    // Registered only after the lines were accepted; on a conflict the new set is simply destroyed
    // and nobody has seen it.
    sets_.insert(sets_.begin(), std::move(cap));
    ++counter_;
    return changed;
}

void TGroupManager::refreshTrackedGroups() {
    for (const auto& s : sets_)
        if (s->isActive())
            s->initFrameMatrix();
}

// Takes a set out of use: listeners, selection and containing sets all let go of it. It stays in
// sets_, so pointers held elsewhere remain valid.
void TGroupManager::dropSet(TSelGroupSet* set) {
    // Compares addresses only, so a pointer to a set that is no longer in the list is turned away
    // without being read.
    if (!set || std::none_of(sets_.begin(), sets_.end(), [&](const auto& s) { return s.get() == set; }))
        return;
    if (TNotifyHub* hub = notifyHub()) {
        // Posted while the set is still active and in place, so listeners can look at it.
        TSelectionNotification msg(nkGroupRemoved, TSelectionNotice{set, TString(), 1});
        hub->post(msg);
    }
    set->setActive(false);
    dropFromSelection(set);
    for (const auto& other : sets_)
        for (int i = other->count() - 1; i >= 0; --i)
            if (other->itemAt(i)->nested == set)
                other->removeAt(i, false);
    ++counter_;
}

// Unlike dropSet, this leaves the items of other sets that point at the set, so switching it on
// again restores the nesting.
void TGroupManager::setSetActive(TSelGroupSet* set, bool active) {
    if (!set || set->isActive() == active)
        return;
    set->setActive(active);
    if (!active)
        dropFromSelection(set);
    ++counter_;
}

// Really destroys sets, unlike dropSet, so pointers to them end here. A null session clears the
// whole list.
void TGroupManager::clear(TEditManagerSession* session) {
    if (!session) {
        sets_.clear();
    } else {
        for (auto& s : sets_)
            if (s->session() == session)
                s->detachDefLines();
        sets_.erase(std::remove_if(sets_.begin(), sets_.end(), [&](const auto& s) { return s->session() == session; }),
                    sets_.end());
    }
    // A later session could get the same address, and the stored stamp must not be taken for its
    // own.
    lastSession_ = nullptr;
    ++counter_;
}

void TGroupManager::onNotify(TAppNotification* msg) {
    const int kind = msg->kind();
    if (kind == nkSessionIdle) {
        if (auto* s = notificationCast<TSessionNotification>(msg))
            if (s->payload().session) {
                // loadGroups raises counter_ itself, which is why this branch can return without
                // doing so.
                loadGroups(s->payload().session);
                s->payload().session->queryGeneratorOnce();
            }
        return;
    }
    // Idle ticks change no group; counting them would force a new marking pass after each one.
    if (kind != nkIdleTick)
        ++counter_;
}

// ---------------------------------------------------------------- session command

bool TEditManagerSession::removeUnusedGroupInfo() {
    // Works in the normal and nested modes only. Without an environment to ask the question
    // nothing is removed.
    TGroupManager* groups = groupManager();
    if (!groups || (intMode() != imNormal && intMode() != imNested))
        return false;
    // The removal is one undo entry, so the question does not warn of a lost undo.
    TEnvironmentManager* env = environmentManager();
    if (!env ||
        env->confirm(TString(), TString("Are you sure you want to recursively remove any unused group information "
                                         "from the model tree?"),
                     0) != qaYes)
        return false;
    return groups->removeUnusedGroups(this);
}
