/*
 * Keeps a map of items by full path in step with a cache file and with the files on disk.
 * loadCache fills the map, checkUpToDate matches it against a file list and queues header loads
 * through the host, finishUpdate ends the loading state and saveCache writes the map back. The
 * state of an item tells whether it matches its file, waits for its header or was not yet met by
 * the running check. dirty_ carries the need to save from one step to the next, and generation_
 * warns holders of item pointers.
 */
#include "ldraw/library/TPartInventory.h"

#include <ctime>
#include <unordered_set>

#include "foundation/TLogManager.h"
#include "foundation/TStringList.h"
#include "ldraw/library/LibraryPaths.h"

TPartInventory::TPartInventory(TPartInventoryHost* host)
    : host_(host), lastUpdate_(static_cast<int32_t>(std::time(nullptr))) {}

TPartInventory::~TPartInventory() = default;

void TPartInventory::clear() {
    ++generation_;
    items_.clear();
}

std::vector<TPartInventoryItem*> TPartInventory::items() const {
    std::vector<TPartInventoryItem*> out;
    out.reserve(items_.size());
    for (const auto& entry : items_)
        out.push_back(entry.second.get());
    return out;
}

TPartInventoryItem* TPartInventory::find(const TString& fullPath) const {
    auto it = items_.find(fullPath);
    return it == items_.end() ? nullptr : it->second.get();
}

bool TPartInventory::loadCache(const TString& path) {
    ++generation_;
    // Items already held survive a missing file, because clear runs only after this test.
    if (!pathExists(path))
        return true;
    TLogWriter log(logLevelProgress, TLogWriter::closeDone, "Loading inventory cache \"%s\".",
                   ldlib::shownPath(path).c_str());
    clear();
    TStringList lines;
    if (!lines.loadFromFile(path)) {
        logMessage(&log, logLevelError, "Could not open or read from file.");
        return false;
    }
    // The five leading lines are title, version, time of the last update, item count and an empty
    // line. The title is not compared. A version that is no number reads as -1 and so fails like a
    // wrong one.
    if (lines.count() < 5 || lines[1].trimmed().toInt(-1) != kVersion) {
        logMessage(&log, logLevelError, "File uses an older or non supported version, inventory will be regenerated.");
        return false;
    }
    lastUpdate_ = lines[2].toInt(0);
    // A count that is no number becomes -1: the loop below reads nothing and the check after it
    // reports the mismatch, while a true 0 passes.
    const int wanted = lines[3].toInt(-1);
    dirty_ = false;
    int position = 5;
    int read = 0;
    bool damaged = false;
    // A huge count cannot keep this running, since each record taken moves position on by at least
    // eleven lines and the loop stops where the lines end.
    while (read < wanted && position < lines.count()) {
        auto item = std::make_unique<TPartInventoryItem>(this);
        const int start = position;
        if (!item->readFrom(lines, position, host_)) {
            logMessage(&log, logLevelWarning,
                       "The item at line %i is damaged, it and the rest of the cache will be regenerated.", start + 1);
            damaged = true;
            break;
        }
        ++read;
        // Two records with the same path leave one item, the later one, although read counts both.
        const TString key = item->fullPath;
        items_[key] = std::move(item);
    }
    // Too few and too many are told apart here: a count of 10 with 7 records ends up in this
    // branch, a count of 3 with lines left after the third record in the next one.
    if (!damaged && read < wanted) {
        logMessage(&log, logLevelWarning, "The file ends after %i of %i items, the missing ones will be regenerated.",
                   read, wanted);
        damaged = true;
    } else if (!damaged && (wanted < 0 || position < lines.count())) {
        logMessage(&log, logLevelWarning, "The item count \"%s\" does not match the content, the cache will be regenerated "
                   "where needed.", lines[3].toUtf8().c_str());
        damaged = true;
    }
    // Written again after the check, whatever it finds.
    dirty_ = damaged;
    return true;
}

// The header jobs are stopped first because a worker writes the facts of its item, which writeTo
// reads below.
bool TPartInventory::saveCache(const TString& path, bool clearDirty) {
    if (host_)
        host_->clearHeaderJobs();
    TLogWriter log(logLevelProgress, TLogWriter::closeDone, "Saving inventory cache \"%s\".",
                   ldlib::shownPath(path).c_str());
    // loadCache reads these lines by index, so their order and number must change together with
    // it, and with kVersion.
    TStringList lines;
    lines.add(TString(cacheTitle()));
    lines.add(TString(long(kVersion)));
    lines.add(TString(long(lastUpdate_)));
    lines.add(TString(long(items_.size())));
    lines.add(TString());
    for (const auto& entry : items_)
        entry.second->writeTo(lines);
    if (!lines.saveToFile(path)) {
        logMessage(&log, logLevelError, "Could not open or write to file.");
        return false;
    }
    if (clearDirty)
        dirty_ = false;
    return true;
}

// The flag first is shared by one whole check: it limits the log message to one and, once false,
// tells checkUpToDate that something was queued. The state is set before the hand-over, so that it
// cannot overwrite what headerDone sets.
void TPartInventory::queue(TPartInventoryItem* item, bool& first) {
    dirty_ = true;
    if (first)
        logMessage(defaultLog(), logLevelProgress,
                   "Inventory is not up-to-date, will (re)load LDraw file headers where needed.");
    first = false;
    item->state = TPartInventoryItem::stNeedsLoad;
    if (host_)
        host_->queueHeaderLoad(item);
}

bool TPartInventory::checkUpToDate(const std::vector<TInventoryFile>& files) {
    ++generation_;
    loading_ = true;
    // Mark and sweep: each item starts as unseen, the file list takes the mark off those it
    // confirms, and what is still unseen at the end is removed.
    for (auto& entry : items_)
        entry.second->state = TPartInventoryItem::stUnseen;
    bool first = true;
    for (const TInventoryFile& f : files) {
        // Keys use backslashes only, so folder "C:\L\" with name "s/a.dat" looks up
        // "C:\L\s\a.dat".
        TString name = f.name;
        name.replaceChar(u'/', u'\\');
        const TString full = f.folder + name;
        const int kind = f.node ? int(lkNoLocation) : f.kind;
        auto it = items_.find(full);
        // An equal path is not enough to keep an item. The same path can be split differently, as
        // "parts\" with "s\a.dat" or "parts\s\" with "a.dat", and the location node may have
        // changed; then the item is built anew.
        if (it != items_.end() && it->second->state == TPartInventoryItem::stUnseen && it->second->node == f.node &&
            it->second->name() == name && (f.node || it->second->kind == kind)) {
            // Either answer of isUpToDate replaces the unseen state, which is what saves the item
            // from the sweep.
            if (!it->second->isUpToDate())
                queue(it->second.get(), first);
            continue;
        }
        auto item = std::make_unique<TPartInventoryItem>(this);
        item->fullPath = full;
        item->node = f.node;
        item->kind = kind;
        item->setName(name);
        // getFileTime looks at fullPath and node, so both must be set before this call.
        item->fileTime = item->getFileTime();
        // The plain pointer is taken before the move, which leaves item empty.
        TPartInventoryItem* added = item.get();
        items_[full] = std::move(item);
        queue(added, first);
    }
    for (auto it = items_.begin(); it != items_.end();) {
        if (it->second->state == TPartInventoryItem::stUnseen) {
            it = items_.erase(it);
            dirty_ = true;
        } else {
            ++it;
        }
    }
    // With nothing queued the loading ends here; otherwise it lasts until finishUpdate is called.
    loading_ = !first;
    return first;
}

void TPartInventory::finishUpdate() {
    // dirty_ stays set here; only saveCache with clearDirty, or the next loadCache that gets past
    // the version test, resets it.
    if (dirty_) {
        logMessage(defaultLog(), logLevelProgress, "Done loading LDraw file headers.");
        lastUpdate_ = static_cast<int32_t>(std::time(nullptr));
    }
    loading_ = false;
}

namespace {

// Adds a text not seen yet; seen holds the exact texts (with a list) or the lower-cased ones.
void collectDistinct(TStringList* list, TStringList* lowered, std::unordered_set<TString>& seen, const TString& text,
                     const TString& lower) {
    // With a list, "Brick" and "BRICK" are both added and lowered gets "brick" twice. With lowered
    // alone the lower-case form is compared, and "brick" is added once.
    if (text.isEmpty() || !seen.insert(list ? text : lower).second)
        return;
    if (list)
        list->add(text);
    if (lowered)
        lowered->add(lower);
}

// What the lists hold already counts as seen.
std::unordered_set<TString> alreadySeen(const TStringList* list, const TStringList* lowered) {
    std::unordered_set<TString> seen;
    // This must choose the same form as collectDistinct compares, or texts already in the lists
    // would be added again.
    const TStringList* from = list ? list : lowered;
    if (from)
        for (int i = 0; i < from->count(); ++i)
            seen.insert(from->at(i));
    return seen;
}

void clearBoth(TStringList* list, TStringList* lowered) {
    if (list)
        list->clear();
    if (lowered)
        lowered->clear();
}

}  // namespace

void TPartInventory::collectCategories(TStringList* list, TStringList* lowered, bool clearFirst) const {
    if (clearFirst)
        clearBoth(list, lowered);
    std::unordered_set<TString> seen = alreadySeen(list, lowered);
    for (const auto& entry : items_)
        if (entry.second->state != TPartInventoryItem::stNeedsLoad)
            collectDistinct(list, lowered, seen, entry.second->category(), entry.second->categoryLower());
}

void TPartInventory::collectNames(TStringList& list, bool clearFirst) const {
    if (clearFirst)
        list.clear();
    // Items waiting for their header are included, since their name comes from the file list or
    // the cache and not from the header.
    for (const auto& entry : items_)
        list.add(entry.second->name());
}

void TPartInventory::collectKeywords(TStringList* list, TStringList* lowered, bool clearFirst) const {
    if (clearFirst)
        clearBoth(list, lowered);
    std::unordered_set<TString> seen = alreadySeen(list, lowered);
    for (const auto& entry : items_) {
        const TPartInventoryItem& item = *entry.second;
        if (item.state == TPartInventoryItem::stNeedsLoad)
            continue;
        // One index serves both vectors because setKeywords builds them in the same order and
        // length.
        for (size_t i = 0; i < item.keywords().size(); ++i)
            collectDistinct(list, lowered, seen, item.keywords()[i], item.keywordsLower()[i]);
    }
}
