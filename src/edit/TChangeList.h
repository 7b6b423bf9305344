// Undoable change groups. A group holds change items in the order they were added; each item
// keeps its own old and new value and can put either back through the setters of its target.
// Building a group changes nothing: the session's history applies it when it is committed,
// and every apply and revert is announced through the notification hub with the group's kind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/TAppNotification.h"
#include "edit/TEditNotifications.h"

class TChangeList;
class TEditManagerSession;
class TLDFile;
class TLDLineBase;
class TLDSubFile;
class TLDrawColor;
struct TPoint3;

using TLDFileList = std::vector<TLDFile*>;

// One elementary change.
class TChangeItem {
public:
    TChangeItem() = default;
    virtual ~TChangeItem() = default;
    TChangeItem(const TChangeItem&) = delete;
    TChangeItem& operator=(const TChangeItem&) = delete;

    // Sets the new state.
    virtual void apply() = 0;
    // Sets the old state; whether that changed anything.
    virtual bool revert() = 0;
    virtual bool refersTo(const TLDSubFile* subFile) const = 0;
    virtual bool refersToAny(const TLDFileList& files) const = 0;
    // The line the change acts on, or null.
    virtual TLDLineBase* getTarget() const { return nullptr; }
    // Applies again (a handle drag that changed the item's new value) and announces it as the
    // item's group announces a redo; the history is not touched.
    void reapply();
    // Bytes the item holds, itself included.
    virtual size_t memoryBytes() const = 0;
    // The group the item was added to, or null.
    TChangeList* owner() const { return owner_; }

private:
    friend class TChangeList;
    TChangeList* owner_ = nullptr;
};

class TChangeList : public TChangeGroupBase {
public:
    TChangeList(TEditManagerSession* session, int kind) : session_(session), kind_(kind) {}
    ~TChangeList() override;

    TEditManagerSession* session() const { return session_; }
    int kind() const { return kind_; }
    bool touchesSteps() const { return touchesSteps_; }
    int count() const { return int(items_.size()); }
    TChangeItem* itemAt(int i) const { return items_[size_t(i)].get(); }

    // Takes the item over and appends it; applies nothing.
    void addItem(std::unique_ptr<TChangeItem> item);
    // A colour item for the line (old colour: its current one).
    void addColorItem(TLDLineBase* line, TLDrawColor* color);
    // A centre item for the session's selection (old centre: its custom centre, else zero).
    void addSelCenterItem(const TPoint3& position);

    // For every index of newLines: a line-replacement item for (oldLines[i], newLines[i]) when
    // both exist, added without being applied; when only the old line exists and fill is set,
    // newLines takes it at that index.
    void addLineSwapItems(const std::vector<TLDLineBase*>& oldLines, std::vector<TLDLineBase*>& newLines, bool fill);
    // The replacement item at the index: after applying (applied set) before is its old line and
    // after its new one, after an undo the reverse. False when that item replaces nothing.
    bool getSwapPair(bool applied, int index, TLDLineBase*& before, TLDLineBase*& after) const;

    // Applies every item, first to last, then announces the group (direction applied).
    void redo();
    // Reverts every item, last to first, then announces the group (direction undone); whether
    // any item reported a change.
    bool undo();
    // What other sets did in reply to this group's undo (a group it emptied dissolving): applied
    // already, and taken back by the next redo before the group applies again.
    TChangeList& undoFollowUps();
    // Announces the group; direction true after applying.
    virtual void notifyChange(bool applied);
    // Posts the change notification at once (nothing for kind 0).
    void postNotification(bool applied);

    virtual bool refersTo(const TLDSubFile* subFile) const override;
    bool refersTo(const TLDLineBase* line) const override { return touchesAnyTarget({line}); }
    TEditManagerSession* changeSession() const override { return session_; }
    // Deletes the items that refer to any of the files; whether the group is empty then.
    bool purgeFiles(const TLDFileList& files);
    bool refersToAny(const TLDFileList& files) const;
    bool touchesAnyTarget(const std::vector<const TLDLineBase*>& lines) const;
    void clear();
    size_t memoryBytes() const;

private:
    TEditManagerSession* session_;  // not owned
    int kind_;
    bool touchesSteps_ = false;
    std::vector<std::unique_ptr<TChangeItem>> items_;
    std::unique_ptr<TChangeList> undoFollowUps_;
};

// An item that owns a whole group: a compound edit applies and reverts its inner groups,
// each announcing its own kind.
class TChangeGroupRef : public TChangeItem {
public:
    explicit TChangeGroupRef(std::unique_ptr<TChangeList> group) : group_(std::move(group)) {}
    void apply() override { group_->redo(); }
    bool revert() override {
        group_->undo();
        return true;
    }
    bool refersTo(const TLDSubFile* subFile) const override { return group_->refersTo(subFile); }
    bool refersToAny(const TLDFileList& files) const override { return group_->refersToAny(files); }
    TChangeList* group() const { return group_.get(); }
    size_t memoryBytes() const override { return sizeof(*this) + group_->memoryBytes(); }

private:
    std::unique_ptr<TChangeList> group_;
};
