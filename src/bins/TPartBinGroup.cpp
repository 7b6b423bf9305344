/*
 * Reads and writes a bin group's file, keeps its item list and remembers per group key when its
 * file was last current. Loading runs header, content, the kind's hook and then a sort if one is
 * needed; saving writes header and content in the same order. A postponed sync runs at the first
 * lookup that needs the full list, while plain counting and indexing do not trigger it. The
 * content version ties the parts together: list changes raise it, and the mascot is looked up
 * again when it differs from the version the mascot was resolved for.
 */
#include "bins/TPartBinGroup.h"

#include <algorithm>

#include "app/TAppNotification.h"
#include "app/TNotifyHub.h"
#include "bins/TBinNotifications.h"
#include "foundation/TIndexSort.h"
#include "bins/TPartBin.h"
#include "bins/TPartBinItem.h"
#include "foundation/TLogManager.h"
#include "foundation/TShownPath.h"
#include "foundation/platform/FileSys.h"
#include "ldraw/library/LibraryPaths.h"

// Indexed by TPartBinGroupKind, so the order must follow the enum. writeHeader stores these
// spellings in the group files, so changing one changes what existing files are matched against.
const char* const partBinKindNames[gkCount] = {"unkown",   "sysRoot", "basic",    "filter", "dirList", "catList",
                                               "favorites", "history", "overview", "tools",  "search"};

int partBinKindIndex(const TString& name) { return indexOfName(name, partBinKindNames, gkCount); }

namespace {

// A group file larger than this is not a group file.
constexpr int64_t kMaxGroupFileBytes = 64ll * 1024 * 1024;

// A missing file gives 0, which no positive stamp is below, so isCacheStale then treats a
// remembered group as current.
int64_t fileTimeOf(const TString& path) {
    const zplat::FileInfo info = zplat::fileInfo(path.toUtf8());
    return info.exists ? info.mtime : 0;
}

}  // namespace

// ---------------------------------------------------------------- group file

TIniKeyGroup* TPartBinGroupFile::options() {
    // The pointer is kept for the life of the object, and read does not reset it.
    if (!options_)
        options_ = getKeyGroup(TString("options"));
    return options_;
}

std::vector<TString> TPartBinGroupFile::textLines(const char* name, bool skipBlank) {
    std::vector<TString> out;
    if (TIniGroup* group = findGroup(TString(name), iniTextGroup)) {
        const TStringList& lines = static_cast<TIniTextGroup*>(group)->lines;
        // Only the blank test trims; a kept line is copied with its surrounding spaces.
        for (int i = 0; i < lines.count(); ++i)
            if (!skipBlank || !lines[i].trimmed().isEmpty())
                out.push_back(lines[i]);
    }
    return out;
}

const TStringList& TPartBinGroupFile::itemLines() {
    // The shared empty list gives the returned reference something to refer to when there is no
    // group. Looking up with findGroup instead of itemsGroup keeps a mere read from adding an
    // "items" group.
    static const TStringList none;
    TIniGroup* group = findGroup(TString("items"), iniTextGroup);
    return group ? static_cast<TIniTextGroup*>(group)->lines : none;
}

TIniTextGroup* TPartBinGroupFile::itemsGroup() {
    if (!items_)
        items_ = getTextGroup(TString("items"));
    return items_;
}

bool TPartBinGroupFile::read(const TString& filePath) {
    // Set before the checks, so the path is known to isCacheStale even when reading fails.
    path = filePath;
    const zplat::FileInfo info = zplat::fileInfo(filePath.toUtf8());
    if (!info.exists || !info.isFile || info.size > kMaxGroupFileBytes)
        return false;
    return loadFromFile(filePath);
}

// ---------------------------------------------------------------- group

TPartBinGroup::TPartBinGroup(TPartBin& bin, const TString& name, TPartBinGroupItem* parentRef, int kind)
    : bin_(bin), parentRef_(parentRef), name_(name), kind_(kind) {}

TPartBinGroup::~TPartBinGroup() = default;

// Both halves set modified, and only full success clears it here, so a failed load leaves the
// group marked as modified. The clearing comes after afterLoad, which means that a flag set by
// that hook does not survive either.
bool TPartBinGroup::load(TPartBinGroupFile& file, TLogSink* log) {
    bool ok = readHeader(file, log);
    if (ok)
        ok = readContent(file, log);
    if (ok) {
        afterLoad();
        modified = false;
        // A kind that keeps its stored order is sorted only when the cache stamp is absent or
        // older than the file; other kinds are sorted at each load. sortItems(false) leaves
        // modified clear.
        if (sortsAfterLoad() && (!keepsStoredOrder() || isCacheStale(file)))
            sortItems(false);
    }
    // Counted on failure too, because readContent may already have emptied the list.
    ++contentVersion;
    return ok;
}

bool TPartBinGroup::readHeader(TPartBinGroupFile& file, TLogSink* log) {
    if (!captionIO(file, true)) {
        modified = true;
        return false;
    }
    const bool ok = optionsIO(file, true, log);
    modified = true;
    return ok;
}

bool TPartBinGroup::readContent(TPartBinGroupFile& file, TLogSink* log) {
    // Emptying first keeps a second read from doubling the items, and it also lets go of a mascot
    // that pointed into the old list.
    removeItems(0);
    bool ok = true;
    if (readsItems())
        ok = itemsIO(file, log);
    modified = true;
    return ok;
}

bool TPartBinGroup::save(TPartBinGroupFile& file, TLogSink* log) {
    bool ok = writeHeader(file, log);
    if (ok)
        ok = writeContent(file, log);
    // If either half fails, modified keeps its value and the group still counts as unsaved.
    if (ok)
        modified = false;
    return ok;
}

bool TPartBinGroup::writeHeader(TPartBinGroupFile& file, TLogSink* log) {
    TIniValueIO& options = file.options()->store;
    // A kind outside the table is written under the name at index 0 instead of reading past the
    // array's end.
    options.setValue(TString("kind"), TString(partBinKindNames[kind_ >= 0 && kind_ < gkCount ? kind_ : 0]));
    return captionIO(file, false) && optionsIO(file, false, log);
}

bool TPartBinGroup::writeContent(TPartBinGroupFile& file, TLogSink* log) {
    return persistsItems() ? writeItems(file, log) : true;
}

// One routine serves both directions, which keeps the option names and defaults the same for
// reading and writing.
bool TPartBinGroup::captionIO(TPartBinGroupFile& file, bool read) {
    TIniValueIO& options = file.options()->store;
    // Takes the item's present name in case it changed since the lookup. hasMascot is false for a
    // mascot that resolveMascot merely picked as a fallback, so such a pick is not stored as a
    // choice.
    if (!read && hasMascot && mascotItem)
        mascot = mascotItem->getName();
    options.ioString(read, TString("caption"), caption, TString());
    options.ioString(read, TString("description"), description, TString());
    options.ioString(read, TString("picture"), picture, TString());
    options.ioString(read, TString("mascot"), mascot, TString());
    // An id of 0 is left out of the file, and reading uses 0 as the default for a missing one.
    if (read)
        options.ioInt(true, TString("id"), id, 0);
    else if (id != 0)
        options.ioInt(false, TString("id"), id, 0);
    return true;
}

bool TPartBinGroup::writeItems(TPartBinGroupFile& file, TLogSink* log) {
    (void)log;
    if (items_.empty())
        return true;  // no "items" group at all
    TStringList& lines = file.itemsGroup()->lines;
    // Walks items_ directly, so saving does not start a pending sync. The lines are added to those
    // the group already holds.
    for (const auto& item : items_)
        lines.add(item->toLine());
    return true;
}

bool TPartBinGroup::readItemLines(TPartBinGroupFile& file, TLogSink* log) {
    const TStringList& lines = file.itemLines();
    // With 100005 lines, n is 100000 and the last 5 are dropped with the warning; the load still
    // succeeds.
    const int n = std::min(lines.count(), partBinMaxItemLines);
    if (lines.count() > partBinMaxItemLines)
        logMessage(log, logLevelWarning, "The group holds %i item lines; only the first %i are read.", lines.count(),
                   partBinMaxItemLines);
    items_.reserve(items_.size() + static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        // A line that yields no item is skipped silently, so fewer than n items may be added.
        std::unique_ptr<TPartBinItemBase> item = TPartBinItemBase::fromLine(this, lines[i]);
        if (!item)
            continue;
        // The name comes from the file's text and serves as a key, so it is checked before the
        // link enters the list. A rejected link costs only itself; the following lines are still
        // read.
        if (item->kind() == pbkGroupLink && !TPartBin::isSafeKey(item->getName())) {
            logMessage(log, logLevelWarning, "The group link \"%s\" leads outside the part bin folder and is dropped.",
                       shownPath(item->getName()).c_str());
            continue;
        }
        appendItem(std::move(item));
    }
    return true;
}

void TPartBinGroup::releaseFiles(const std::vector<const TLDFile*>& files) {
    int n = 0;
    for (const auto& item : items_)
        item->releaseFiles(files, n);
    // One step for the whole pass, however many items reported a release.
    if (n > 0)
        ++contentVersion;
}

// ---------------------------------------------------------------- item list

const std::vector<std::unique_ptr<TPartBinItemBase>>& TPartBinGroup::items() {
    runPendingSync();
    return items_;
}

void TPartBinGroup::runPendingSync() {
    if (!pendingSync)
        return;
    // Cleared before the call so that lookups made inside syncContent do not start it again, and
    // cleared afterwards so that a request raised during the sync does not cause a second run.
    pendingSync = false;
    syncContent();
    pendingSync = false;
}

void TPartBinGroup::appendItem(std::unique_ptr<TPartBinItemBase> item) {
    items_.push_back(std::move(item));
    ++contentVersion;
}

// Kind 0 removes every item; any other value removes just the items of that kind.
void TPartBinGroup::removeItems(int kind) {
    auto gone = [kind](const std::unique_ptr<TPartBinItemBase>& item) { return kind == 0 || item->kind() == kind; };
    // Must run before the erase, which destroys the items and would leave mascotItem dangling.
    for (const auto& item : items_)
        if (item.get() == mascotItem && gone(item))
            mascotItem = nullptr;
    items_.erase(std::remove_if(items_.begin(), items_.end(), gone), items_.end());
    ++contentVersion;
}

// An index out of range is ignored, including the -1 that removeItem passes on for an item not in
// the list. An uncounted removal leaves both versions alone, so it does not by itself cause a new
// mascot lookup.
void TPartBinGroup::removeAt(int index, bool counted) {
    if (index < 0 || index >= count())
        return;
    TPartBinItemBase* item = items_[static_cast<size_t>(index)].get();
    if (item == mascotItem) {
        mascotItem = nullptr;
        if (counted)
            mascotVersion = -1;
    }
    items_.erase(items_.begin() + index);
    if (counted)
        ++contentVersion;
}

void TPartBinGroup::removeItem(TPartBinItemBase* item, bool counted) { removeAt(indexOfItem(item), counted); }

int TPartBinGroup::insertSorted(std::unique_ptr<TPartBinItemBase> item) {
    int index = -1;
    // This runs a pending sync first, so the position and the count() below refer to the same
    // list. Unsorted groups append, and so does a position at the end: with 3 items, index 3
    // becomes count().
    findInsertPos(*item, index);
    if (!isSorted() || index < 0 || index >= count())
        index = count();
    items_.insert(items_.begin() + index, std::move(item));
    ++contentVersion;
    return index;
}

bool TPartBinGroup::findInsertPos(const TPartBinItemBase& item, int& index) {
    runPendingSync();
    index = -1;
    if (!isSorted())
        return false;
    // The search is only meaningful while the list is ordered by compareItems. The result tells
    // whether an equal item exists, and index receives the position; for an unsorted group it
    // stays -1.
    return indexSortedFind(
        count(), [this, &item](int i) { return compareItems(*items_[static_cast<size_t>(i)], item); }, index);
}

int TPartBinGroup::indexOfItem(const TPartBinItemBase* item) {
    runPendingSync();
    for (int i = 0; i < count(); ++i)
        if (items_[static_cast<size_t>(i)].get() == item)
            return i;
    return -1;
}

TPartBinItemBase* TPartBinGroup::findPartItemByName(const TString& name) {
    runPendingSync();
    // The isPartEntry test must come first, as it is what justifies the cast.
    for (const auto& item : items_)
        if (item->isPartEntry() && static_cast<TPartBinItem*>(item.get())->name() == name)
            return item.get();
    return nullptr;
}

int TPartBinGroup::indexOfPart(const TLDSubFile* subFile, int colorCode) {
    runPendingSync();
    for (int i = 0; i < count(); ++i) {
        TPartBinItemBase* item = items_[static_cast<size_t>(i)].get();
        if (!item->isPartEntry())
            continue;
        auto* part = static_cast<TPartBinItem*>(item);
        // A negative colorCode accepts any colour; otherwise both the sub file and the colour must
        // match.
        if (part->resolveSubFile(true) == subFile && (colorCode < 0 || part->colorCode() == colorCode))
            return i;
    }
    return -1;
}

TPartBinItemBase* TPartBinGroup::findItemByName(const TString& name, bool recursive, const TPartBinGroup* exclude) {
    std::vector<const TPartBinGroup*> seen;
    return findItemByNameWalk(name, recursive, exclude, seen);
}

TPartBinItemBase* TPartBinGroup::findItemByNameWalk(const TString& name, bool recursive, const TPartBinGroup* exclude,
                                                    std::vector<const TPartBinGroup*>& seen) {
    // Entries are never taken out during a walk, so links that form a circle end, and a group
    // reachable by two links is searched once.
    seen.push_back(this);
    runPendingSync();
    // All of the group's own items are compared before any child is entered, so a match here wins
    // over one further down.
    for (const auto& item : items_)
        if (item->getName() == name)
            return item.get();
    if (!recursive)
        return nullptr;
    for (const auto& item : items_) {
        if (item->kind() != pbkGroupLink)
            continue;
        TPartBinGroup* child = static_cast<TPartBinGroupItem*>(item.get())->child();
        if (!child || child == exclude || std::find(seen.begin(), seen.end(), child) != seen.end())
            continue;
        if (TPartBinItemBase* hit = child->findItemByNameWalk(name, true, exclude, seen))
            return hit;
    }
    return nullptr;
}

// On a hit, path ends with the chain of groups from this one to the one holding the item; without
// a hit the groups added are removed again.
TPartBinItemBase* TPartBinGroup::findItemForSubFile(const TLDSubFile* subFile, const TPartBinGroup* exclude,
                                                    std::vector<TPartBinGroup*>& path) {
    // Breadth of one group, then its children in list order; every group searched once.
    std::vector<const TPartBinGroup*> seen;
    struct Walk {
        const TLDSubFile* subFile;
        std::vector<const TPartBinGroup*>& seen;
        std::vector<TPartBinGroup*>& path;
        // exclude applies to the links of the starting group; the recursive calls pass null.
        TPartBinItemBase* run(TPartBinGroup* group, const TPartBinGroup* exclude) {
            bool allowed = true;
            // Asked before anything is recorded, so a group that refuses the search adds nothing
            // to path and its children are not reached through it.
            group->allowSearch(allowed);
            if (!allowed)
                return nullptr;
            seen.push_back(group);
            path.push_back(group);
            group->runPendingSync();
            // Children are collected during the scan and entered after it, so a direct match in
            // this group is preferred.
            std::vector<TPartBinGroup*> children;
            for (int i = 0; i < group->count(); ++i) {
                TPartBinItemBase* item = group->itemAt(i);
                TLDSubFile* s = item->isPartEntry() ? static_cast<TPartBinItem*>(item)->resolveSubFile(false)
                                                    : item->getSubFile();
                if (s && s == subFile)
                    return item;
                if (item->kind() != pbkGroupLink)
                    continue;
                TPartBinGroup* child = static_cast<TPartBinGroupItem*>(item)->child();
                if (child && child != exclude && std::find(seen.begin(), seen.end(), child) == seen.end())
                    children.push_back(child);
            }
            for (TPartBinGroup* child : children)
                if (std::find(path.begin(), path.end(), child) == path.end())
                    if (TPartBinItemBase* hit = run(child, nullptr))
                        return hit;
            // Reached only without a hit; the returns above leave path standing for the caller.
            path.pop_back();
            return nullptr;
        }
    } walk{subFile, seen, path};
    return walk.run(this, exclude);
}

void TPartBinGroup::sortList(ItemList& list, bool countSwaps) const {
    if (list.empty())
        return;
    int swaps = 0;
    // The sort works on indexes through two callbacks. Swapping the unique_ptrs moves ownership
    // between slots but not the items, so raw pointers such as mascotItem stay valid.
    indexQuickSort(
        0, static_cast<int>(list.size()) - 1,
        [this, &list](int a, int b) { return compareItems(*list[size_t(a)], *list[size_t(b)]); },
        [&list, &swaps](int a, int b) {
            std::swap(list[size_t(a)], list[size_t(b)]);
            ++swaps;
        });
    if (countSwaps)
        const_cast<TPartBinGroup*>(this)->contentVersion += swaps;
}

// Starting at contentVersion 10 with 3 swaps, the version ends at 14, or at 15 when countAsChange
// is set. Only the latter also marks the group as modified.
void TPartBinGroup::sortItems(bool countAsChange) {
    if (!isSorted() || items_.empty())
        return;
    sortList(items_, true);
    ++contentVersion;
    if (countAsChange) {
        modified = true;
        ++contentVersion;
    }
}

void TPartBinGroup::resolveMascot() {
    hasMascot = !mascot.isEmpty();
    if (hasMascot) {
        // Child groups are searched as well, so the item found may belong to one of them.
        mascotItem = findItemByName(mascot, true, nullptr);
        if (mascotItem) {
            mascotVersion = contentVersion;
            return;
        }
    }
    // No name is set or it was not found: the first item of this group that can be a mascot stands
    // in, or none. The mascot text itself is kept.
    hasMascot = false;
    mascotItem = nullptr;
    runPendingSync();
    for (const auto& item : items_)
        if (item->canBeMascot()) {
            mascotItem = item.get();
            break;
        }
    // Recorded last because the lookups may run a sync that changes contentVersion. A null result
    // is remembered too, until the content changes.
    mascotVersion = contentVersion;
}

TPartBinItemBase* TPartBinGroup::getMascotItem() {
    // mascotVersion starts at -1 and contentVersion at 0, so the first call resolves.
    if (mascotVersion != contentVersion)
        resolveMascot();
    return mascotItem;
}

// ---------------------------------------------------------------- identity and cache

TString TPartBinGroup::getPathName() const {
    if (!parentRef_)
        return name_;
    TString key = parentRef_->getName();
    key += u'\\';
    key += name_;
    return key;
}

int64_t TPartBinGroup::getCachedTimeStamp() const { return bin_.groupInfo().stamp(getPathName()); }

bool TPartBinGroup::isCacheStale(const TPartBinGroupFile& file) const {
    const int64_t stamp = getCachedTimeStamp();
    // A stamp of 100 against a file time of 120 is stale, while 120 against 120 is current. A
    // stamp of 0 means no entry and is stale whatever the file time.
    return stamp == 0 || stamp < fileTimeOf(file.path);
}

void TPartBinGroup::notifyChanged() {
    if (TNotifyHub* hub = notifyHub()) {
        TPartBinGroupNotice notice;
        notice.group = this;
        TPartBinGroupNotification msg(nkPartBinGroup, notice);
        hub->post(msg);
    }
}

void TPartBinGroup::onFileNotice(TLDFile* file, bool wasTemplate, bool isTemplate, bool& changed) {
    // The items are told before the group's own hook, which therefore sees them already updated.
    // No pending sync is started here.
    for (const auto& item : items_)
        item->onFileUnloaded(file, true, changed);
    onFileChanged(file, wasTemplate, isTemplate);
}

bool partBinGroupSync(TPartBinGroupItem* holder) {
    TPartBinGroup* group = holder ? holder->child() : nullptr;
    if (!group)
        return true;
    group->runPendingSync();
    return group->count() == 0;
}

// ---------------------------------------------------------------- group info cache

bool TPartBinGroupInfo::load(const TString& path) {
    TLogWriter log(logLevelProgress, TLogWriter::closeDone, "Loading group info file \"%s\".",
                   ldlib::shownPath(path).c_str());
    TIniFile file;
    if (!file.loadFromFile(path)) {
        logMessage(&log, logLevelError, "Could not open or read from file.");
        return false;
    }
    // Cleared only once the file has been read, so a failed read keeps the stamps held so far.
    stamps_.clear();
    TIniGroup* info = file.findGroup(TString("info"), iniKeyGroup);
    if (!info || static_cast<TIniKeyGroup*>(info)->store.getValue(TString("version"), TString()).trimmed() !=
                     TString(long(version))) {
        logMessage(&log, logLevelWarning,
                   "Version not supported, ignoring content. This will trigger re-caching of all part bin group items.");
        // With the stamps gone, every group looks stale; the flag makes the next save write a file
        // with the supported version.
        modified = true;
        return true;
    }
    if (TIniGroup* group = file.findGroup(TString("timeStamps"), iniTextGroup)) {
        const TStringList& lines = static_cast<TIniTextGroup*>(group)->lines;
        for (int i = 0; i < lines.count(); ++i) {
            TString key, value;
            lines[i].splitAt(TString("="), key, value, true);
            if (key.isEmpty())
                continue;
            // A value that is no number becomes 0, the same as having no stamp. If a key occurs
            // twice, the later line wins.
            stamps_[key] = value.toInt(0);
        }
    }
    modified = false;
    return true;
}

bool TPartBinGroupInfo::save(const TString& path) {
    // Without changes the file is left untouched and the call counts as a success.
    if (!modified)
        return true;
    TLogWriter log(logLevelProgress, TLogWriter::closeDone, "Saving group info file \"%s\".",
                   ldlib::shownPath(path).c_str());
    TIniFile file;
    file.getKeyGroup(TString("info"))->store.setValue(TString("version"), TString(long(version)));
    TStringList& lines = file.getTextGroup(TString("timeStamps"))->lines;
    // The map is ordered, so the lines come out by key. Each one has the form key=stamp that load
    // splits again.
    for (const auto& entry : stamps_) {
        TString line = entry.first;
        line += u'=';
        line += TString(long(entry.second));
        lines.add(line);
    }
    if (!file.saveToFile(path, "\r\n")) {
        logMessage(&log, logLevelError, "Could not open or write to file.");
        return false;
    }
    // Reached only after a successful write, so a failed save is tried again at the next call.
    modified = false;
    return true;
}

void TPartBinGroupInfo::touch(const TString& key, int64_t stamp) {
    stamps_[key] = stamp;
    modified = true;
}

void TPartBinGroupInfo::prune(const std::vector<TString>& keys) {
    for (auto it = stamps_.begin(); it != stamps_.end();) {
        if (std::find(keys.begin(), keys.end(), it->first) == keys.end()) {
            // erase returns the following entry, so the iterator is advanced only in the other
            // branch. An empty keys list removes every stamp.
            it = stamps_.erase(it);
            modified = true;
        } else {
            ++it;
        }
    }
}

int64_t TPartBinGroupInfo::stamp(const TString& key) const {
    // Uses find because the index operator would insert an entry for an unknown key and is not
    // available on a const map.
    auto it = stamps_.find(key);
    return it == stamps_.end() ? 0 : it->second;
}
