/*
 * Turns the part bin's favourites and usage history into group items and keeps them in step with
 * the lists. syncContent makes all items anew from the list, while onNotify passes single changes
 * to onListChanged, which finds, inserts, moves or removes one item and ends in changedAt. While
 * pendingSync is set notices are dropped, since the coming rebuild reads the list as it then
 * stands. Items made by a rebuild carry no subfile yet; those made from a notice get the one the
 * list entry resolved to.
 */
#include "bins/TPartBinListGroups.h"

#include "app/TAppNotification.h"
#include "bins/TBinNotifications.h"
#include "bins/TPartBin.h"
#include "bins/TPartBinItem.h"
#include "bins/TPartBinLists.h"
#include "foundation/TNotifyKinds.h"

TPartBinListGroup::TPartBinListGroup(TPartBin& bin, const TString& name, TPartBinGroupItem* parentRef, int kind)
    : TPartBinBasicGroup(bin, name, parentRef, kind) {
    subscribe(kind == gkFavorites ? nkPartBinFavourites : nkPartBinHistory);
}

void TPartBinListGroup::onNotify(TAppNotification* msg) {
    auto* list = notificationCast<TPartBinNotification>(msg);
    if (!list || pendingSync)
        return;  // the rebuild covers the change
    const TPartBinNotice& n = list->payload();
    onListChanged(n.operation, n.entry, n.subFile);
}

std::unique_ptr<TPartBinItem> TPartBinListGroup::makeEntry(const TString& name, TLDSubFile* subFile, int colorCode,
                                                           int64_t stamp) {
    auto item = std::make_unique<TPartBinItem>(this);
    item->setFromKey(name);
    item->setSubFile(subFile);
    item->setColorCode(colorCode);
    item->setTimeStamp(stamp);
    return item;
}

// The first item bears on the mascot, so a change at index 0 makes mascotVersion stale; a change
// further down leaves it alone.
void TPartBinListGroup::changedAt(int index) {
    ++contentVersion;
    if (index == 0)
        mascotVersion = -1;
    notifyChanged();
}

// ---------------------------------------------------------------- favourites

TPartBinFavoritesGroup::TPartBinFavoritesGroup(TPartBin& bin, const TString& name, TPartBinGroupItem* parentRef)
    : TPartBinListGroup(bin, name, parentRef, gkFavorites) {}

void TPartBinFavoritesGroup::syncContent() {
    removeItems(0);
    TPartBinUsageList& list = bin().favorites();
    for (int i = 0; i < list.count(); ++i) {
        const TPartBinListEntry* e = list.at(i);
        items_.push_back(makeEntry(e->name, nullptr, int(e->colour), 0));
    }
    sortItems(false);
    ++contentVersion;
    mascotVersion = -1;
}

void TPartBinFavoritesGroup::onListChanged(int operation, TPartBinListEntry* entry, TLDSubFile* subFile) {
    int at = -1;
    switch (operation) {
        case boCleared:
            removeItems(0);
            mascotVersion = -1;
            notifyChanged();
            return;
        case boAdded: {
            if (!entry)
                return;
            TLDSubFile* part = entry->resolve(bin().library());
            // A resolved part is compared by subfile, which also catches an item that names the
            // same part differently. Only a name that resolves to nothing is compared as text.
            if (part ? indexOfPart(part, -1) >= 0 : findPartItemByName(entry->name) != nullptr)
                return;
            at = insertSorted(makeEntry(entry->name, part, TPartBinItem::noColor, entry->time));
            break;
        }
        case boRemoved:
            // Removal goes by subfile alone; a notice without one changes nothing here.
            at = subFile ? indexOfPart(subFile, -1) : -1;
            if (at < 0)
                return;
            removeAt(at, true);
            break;
        default:
            return;
    }
    changedAt(at);
}

// ---------------------------------------------------------------- history

TPartBinHistoryGroup::TPartBinHistoryGroup(TPartBin& bin, const TString& name, TPartBinGroupItem* parentRef)
    : TPartBinListGroup(bin, name, parentRef, gkHistory) {}

bool TPartBinHistoryGroup::optionsIO(TPartBinGroupFile& file, bool read, TLogSink* log) {
    TPartBinBasicGroup::optionsIO(file, read, log);
    TIniValueIO& options = file.options()->store;
    options.ioInt(read, TString("timeFrame"), timeFrame, 0);
    options.ioBool(read, TString("splitOnColor"), splitOnColor, false);
    // A negative limit from the file becomes 0, which means no limit.
    if (timeFrame < 0)
        timeFrame = 0;
    return true;
}

bool TPartBinHistoryGroup::inTimeFrame(int64_t time) const {
    if (timeFrame <= 0)
        return true;
    // Both times are cut to whole UTC days before subtracting, so the limit counts calendar days,
    // not spans of 24 hours. With timeFrame 1 an entry made at 23:59 is out two minutes later, as
    // its age is then 1; with 7, ages 0 to 6 pass.
    const int64_t age = bin().now() / 86400 - time / 86400;
    return age < timeFrame;
}

void TPartBinHistoryGroup::syncContent() {
    removeItems(0);
    TPartBinUsageList& list = bin().history();
    for (int i = 0; i < list.count(); ++i) {
        const TPartBinListEntry* e = list.at(i);
        if (!inTimeFrame(e->time)) {
            if (splitOnColor)
                break;
            continue;
        }
        // With splitOnColor each list entry gets its own item. Without it a part used in several
        // colours gives one item without colour, and since the list runs from the most recent use,
        // the item kept has the latest time.
        if (splitOnColor) {
            items_.push_back(makeEntry(e->name, nullptr, int(e->colour), e->time));
        } else if (!findPartItemByName(e->name)) {
            items_.push_back(makeEntry(e->name, nullptr, TPartBinItem::noColor, e->time));
        }
    }
    sortItems(false);
    ++contentVersion;
}

void TPartBinHistoryGroup::onListChanged(int operation, TPartBinListEntry* entry, TLDSubFile* subFile) {
    (void)subFile;
    if (operation == boCleared) {
        const bool had = count() > 0;
        removeItems(0);
        if (had)
            mascotVersion = -1;
        notifyChanged();
        return;
    }
    if (operation != boAdded || !entry)
        return;
    const bool inFrame = inTimeFrame(entry->time);
    // -1 stands for any colour, so without splitOnColor a use in a new colour finds the part's
    // existing item instead of adding a second one.
    const int colour = splitOnColor ? int(entry->colour) : -1;
    TLDSubFile* part = entry->resolve(bin().library());
    int at = -1;
    if (part)
        at = indexOfPart(part, colour);
    else if (TPartBinItemBase* byName = findPartItemByName(entry->name))
        if (colour < 0 || static_cast<TPartBinItem*>(byName)->colorCode() == colour)
            at = indexOfItem(byName);
    int changed = -1;
    if (at < 0) {
        if (!inFrame)
            return;
        changed = insertSorted(makeEntry(entry->name, part, colour < 0 ? int(TPartBinItem::noColor) : colour, entry->time));
    } else if (inFrame) {
        auto* item = static_cast<TPartBinItem*>(itemAt(at));
        item->setTimeStamp(entry->time);
        // In an unsorted group the new time moves nothing, so no notice is sent.
        if (!isSorted())
            return;
        // The item is taken out before it is inserted again, so that insertSorted places it among
        // the others by its new time.
        std::unique_ptr<TPartBinItemBase> taken = std::move(items_[size_t(at)]);
        items_.erase(items_.begin() + at);
        if (mascotItem == taken.get())
            mascotItem = nullptr;
        changed = insertSorted(std::move(taken));
        // If the item was first, another may be first now, so index 0 is reported even when it
        // lands elsewhere: moved from 0 to 3, it still makes the mascot stale.
        if (at == 0)
            changed = 0;
    } else {
        removeAt(at, true);
        changed = at;
    }
    changedAt(changed);
}
