// Groups of lines: a user group (kind 0) lives in the model as GROUP_DEF, GROUP_NXT and
// GROUP_OBJ metas; a cap group (kind 4) holds the start or end parts of a flexible part and has
// no lines of its own. Both are sets of the editing layer that the document's group lines see
// through TLDGroupSet.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "edit/TChangeItems.h"
#include "edit/TEditSelection.h"
#include "edit/TGroupCommands.h"
#include "foundation/TDynArray.h"
#include "ldraw/model/TLDGroupLink.h"

class TGroupDefMetaLine;
class TGroupRefMetaLineBase;

class TSelGroupSet : public TEditSelection, public TLDGroupSet {
public:
    TSelGroupSet(TEditManagerSession* session, const TString& name, int kind, uint32_t layers);

    // ---- TLDGroupSet
    TRandomId globalId() const override { return id_; }
    TLDSubFile* sessionSubFile() const override { return getSubFile(); }
    TString name() const override { return name_; }
    bool ownCenter(TPoint3& out) const override;
    uint32_t layers() const override { return layers_; }

    bool isActive() const { return active_; }
    void setActive(bool on) { active_ = on; }
    void setId(TRandomId id) { id_ = id; }
    // Rebinds the definition lines when the name changes (case-sensitive).
    bool setName(const TString& name);
    bool setLayerMask(uint32_t mask);
    // The centre read from a definition line: set only when a coordinate is not 0.
    void loadCustomCenter(const TPoint3& centre);

    // ---- definition lines: the first lies in the home subfile (the session's)
    int defCount() const { return int(defs_.size()); }
    TGroupDefMetaLine* defAt(int i) const { return defs_[size_t(i)].line; }
    int defUses(int i) const { return defs_[size_t(i)].uses; }
    void addDefLine(TGroupDefMetaLine* line);
    void bindDefLines(bool initial);
    // Forgets the definition lines; the model is not touched.
    void detachDefLines();

    // ---- members
    // Adds a group item for the nested set unless that would make the sets contain each other.
    bool addGroupItem(TSelGroupSet* nested, const TLDRefChain* prefix, bool notify);
    // Whether set is this one or nested in it at any depth (each set visited once).
    bool reaches(const TEditSelection* set) const;
    void setMainIndex(int index);
    // A copy of item at index (clamped); it becomes the main item when main is set.
    void insertItemCopy(int index, const TSelItem& item, bool main);
    // Writes stamp and the outermost set into every plain member line when the layer is one of
    // the set's; nested sets are stamped with the same top. A set met before is skipped.
    void stampGroupMembers(int32_t stamp, int layer, std::vector<TSelGroupSet*>& done, TSelGroupSet* top);
    // Makes the items the given lines in order. A line of a user group of this session in the
    // current pass is a conflict: nothing more happens and conflict is set.
    bool syncToLines(const std::vector<TLDLineBase*>& lines, int32_t passStamp, bool& conflict);
    // The member line of an item for the metas: its last chain line, the nested user group's
    // home GROUP_DEF line, or null for a cap group.
    static TLDLineBase* memberLine(const TSelItem& item);

    bool isCenterDynamic() const override { return true; }

    // The definition line of the subfile (the last one when the subfile has none), or null.
    TGroupDefMetaLine* defFor(const TLDSubFile* subFile) const;
    // A model group follows the change groups that delete, bring back or replace its member
    // lines, and the groups nested in it that dissolve; what it changes in the model and in
    // itself is recorded with the change group (after an undo, as what a redo takes back first),
    // so the history replays it both ways.
    void onNotify(TAppNotification* msg) override;
    // Removes the item, its number from the member's GROUP_NXT line (the line goes when no
    // number is left) and records both in change.
    void removeMember(int index, TChangeList& change);
    // Takes the set and its definition lines out of the model and out of use; posts kind 32.
    void dissolveInto(TChangeList& change);

protected:
    void dropGroupItemsOf(TEditSelection* sender, TChangeList* change) override;

private:
    struct DefEntry {
        TGroupDefMetaLine* line;
        int uses;
    };
    TRandomId id_;
    uint32_t layers_;
    std::vector<DefEntry> defs_;
};

class TCapGroupSet : public TSelGroupSet {
public:
    TCapGroupSet(TEditManagerSession* session, int capKind);
    int capKind() const { return capKind_; }
    TLDSpecialGroup specialKey() const override { return TLDSpecialGroup(capKind_); }

private:
    int capKind_;
};

// Takes the group number of def out of the line's GROUP_NXT line; a GROUP_NXT line left
// without numbers goes. Recorded in change.
void removeGroupMembership(TChangeList& change, TLDLineBase* line, TGroupDefMetaLine* def);

// One item of a group going (apply) or coming back at its place (revert).
class TSetMemberMutation : public TGroupSetItem {
public:
    TSetMemberMutation(TSelGroupSet* set, int index);
    void apply() override;
    bool revert() override;
    size_t memoryBytes() const override { return sizeof(*this) + size_t(item_.count()) * sizeof(void*); }

private:
    TSelItem item_;
    int index_;
    bool wasMain_;
};

// A group coming or going: active after apply, inactive after revert (or the reverse).
class TGroupPresenceMutation : public TGroupSetItem {
public:
    TGroupPresenceMutation(TSelGroupSet* set, bool removes) : TGroupSetItem(set), removes_(removes) {}
    void apply() override;
    bool revert() override;
    // Asks the set (its session's file).
    bool refersToAny(const TLDFileList& files) const override;
    size_t memoryBytes() const override { return sizeof(*this); }

private:
    void setPresent(bool present);
    bool removes_;
};

// The membership lists and the presence of a GROUP_NXT or GROUP_OBJ line.
class TGroupRefMutation : public TLineItem {
public:
    // Records the line's current lists and presence as the old state; a line made by this edit
    // had no lists and was not there.
    TGroupRefMutation(TGroupRefMetaLineBase* line, bool madeNow);
    // Records the current state as the new one (after the write).
    void takeNewState();
    void apply() override;
    bool revert() override;
    size_t memoryBytes() const override { return sizeof(*this) + textBytes(); }

private:
    void setState(const TDynArray<int>& ids, const TDynArray<int>& nrs, bool present);
    TDynArray<int> oldIds_, oldNrs_, newIds_, newNrs_;
    bool oldPresent_, newPresent_ = true;
};
