// Hidden lines: a stack of hide steps per session, each the lines hidden by one command. Not
// part of the undo history; the stack is the way back. A line is hidden when its hideStamp
// equals the visibility counter after THideList::updateVisibility.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "edit/TEditSelection.h"

class THideList;

// The visibility counter shared by every hide list; any hide change or model change raises it.
int32_t visibilityCounter();
void bumpVisibility();

// The lines one hide command hid (copies of the selection items).
class THiddenGroup : public TEditSelection {
public:
    explicit THiddenGroup(THideList* owner);
    THideList* owner() const { return owner_; }

private:
    THideList* owner_;
};

class THideList : public TEditSelection {
public:
    explicit THideList(TEditManagerSession* session);
    ~THideList() override;

    int stepCount() const { return int(groups_.size()); }
    THiddenGroup* stepAt(int i) const { return groups_[size_t(i)].get(); }

    // Writes the counter into the hidden lines when it moved since the last time.
    void updateVisibility();
    bool isHidden(const TLDLineBase* line);
    // Hides the hideable selection items as one new step (interaction modes 1 and 2).
    bool hideSelection();
    // Takes the selected items out of every step; empty steps stay.
    bool showSelected();
    // Drops the last step; with reselect its items become the selection.
    bool undoLastHide(bool reselect);
    bool undoAllHides(bool reselect);
    void removeStep(int index, bool removeItem, bool notify);
    void clearAll();

    void onNotify(TAppNotification* msg) override;

private:
    void postVisibility();
    bool modeAllowed() const;

    std::vector<std::unique_ptr<THiddenGroup>> groups_;
    int32_t applied_ = INT32_MIN;
};

// Whether hiding can take the item: a placeable line that is not a reference to a subfile
// edited as a part in a session; a group item when any of its members can.
bool isHideable(const TSelItem& item);
