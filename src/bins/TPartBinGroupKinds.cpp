/*
 * Implements the group kinds of a part bin: how they read and write options, fill and order their
 * items and tell that they are stale. Listing relies on what optionsIO has read before, such as
 * the ignored names, the listed folder, the rules and the chosen inventory. Computed content goes
 * through a job: requestSync queues it, syncContent runs the worker half and finishSync takes the
 * result over on the GUI thread. The kinds that follow a folder compare the disk with the items
 * they hold and change just the differences, so links already loaded stay in place. The generation
 * numbers of the inventories tell when listed entries are out of date.
 */
#include "bins/TPartBinGroupKinds.h"

#include <algorithm>
#include <ctime>

#include "bins/TPartBin.h"
#include "bins/TPartBinItem.h"
#include "bins/TPartBinLibrary.h"
#include "foundation/TLogManager.h"
#include "foundation/TShownPath.h"
#include "foundation/platform/FileSys.h"
#include "ldraw/library/TPartInventory.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDSubFile.h"

namespace {

// Indexed by TSortOn, so "id" at position 3 stands for soId. The size comes from soCount: a new
// sort key without a name here would leave a null pointer at the end.
const char* const kKindSortOnNames[TPartBinBasicGroup::soCount] = {"none", "name", "description", "id", "timeStamp"};

// Compares instead of subtracting, because the difference of two 64-bit time stamps may overflow
// or not fit an int.
int compareInts(int64_t a, int64_t b) { return a < b ? -1 : a > b ? 1 : 0; }

// The entries of a folder, sorted byte-wise (the file system's order is arbitrary).
std::vector<std::pair<std::string, zplat::EntryKind>> sortedEntries(const TString& folder) {
    std::vector<std::pair<std::string, zplat::EntryKind>> out;
    zplat::listDirKinds(folder.toUtf8(), [&out](const std::string& name, zplat::EntryKind kind) { out.emplace_back(name, kind); });
    // Pairs compare by name first, as plain bytes, so "Zoo" comes before "apple"; the kind decides
    // only between equal names.
    std::sort(out.begin(), out.end());
    return out;
}

// A missing path counts as time 0, so a folder that is gone does not look newer than a positive
// stamp in isOutdated.
int64_t kindFileTimeOf(const TString& path) {
    const zplat::FileInfo info = zplat::fileInfo(path.toUtf8());
    return info.exists ? info.mtime : 0;
}

}  // namespace

bool partBinTidyFolderKey(TString& key) {
    key.trim();
    key.replaceChar(u'/', u'\\');
    // An empty key stays empty, since a lone separator would no longer read as "no folder".
    if (!key.isEmpty() && key.last() != u'\\')
        key += u'\\';
    // Empty passes as "no folder set". Otherwise the tidied form is judged: " sets/old " is
    // checked as "sets\old\".
    return key.isEmpty() || TPartBin::isSafeKey(key);
}

void partBinFolderOptionIO(TIniValueIO& options, bool read, const char* name, TString& folder, TLogSink* log,
                           const char* outsideWarning) {
    options.ioString(read, TString(name), folder, TString());
    // Checked on reading alone. The key is changed in place even when it is refused, so the
    // warning shows the tidied form.
    if (read && !partBinTidyFolderKey(folder)) {
        logMessage(log, logLevelWarning, outsideWarning, shownPath(folder).c_str());
        folder.clear();
    }
}

// ---------------------------------------------------------------- basic

TPartBinBasicGroup::TPartBinBasicGroup(TPartBin& bin, const TString& name, TPartBinGroupItem* parentRef, int kind)
    : TPartBinGroup(bin, name, parentRef, kind), job_(*this) {}

// Gives -1, 0 or 1 by the chosen sort key. Without a key the items compare equal, and so does a
// pair under soTimeStamp that is not two part entries, since the casts below need both to be
// parts.
int TPartBinBasicGroup::compareItems(const TPartBinItemBase& a, const TPartBinItemBase& b) const {
    int r = 0;
    switch (sortOn) {
        case soName:
        case soDescription: {
            const TString ta = sortOn == soName ? a.getName() : a.getDescription();
            const TString tb = sortOn == soName ? b.getName() : b.getDescription();
            r = ta.compareNatural(tb, sortCaseInSens);
            // Equal texts are told apart by colour, so one part held in several colours gets a
            // defined order.
            if (r == 0 && a.hasColor())
                r = a.compareColor(b);
            break;
        }
        case soId:
            r = compareInts(a.getId(), b.getId());
            break;
        case soTimeStamp:
            if (a.isPartEntry() && b.isPartEntry())
                r = compareInts(static_cast<const TPartBinItem&>(a).timeStamp(),
                                static_cast<const TPartBinItem&>(b).timeStamp());
            break;
        default:
            break;
    }
    // Brought to -1, 0 or 1 before the sign is turned, as negating the lowest int would overflow.
    // Descending order turns the colour tie-break around as well.
    r = r < 0 ? -1 : r > 0 ? 1 : 0;
    return sortDesc ? -r : r;
}

bool TPartBinBasicGroup::optionsIO(TPartBinGroupFile& file, bool read, TLogSink* log) {
    (void)log;
    // A kind that declines the sort options leaves these keys of its file alone, both ways.
    if (!hasSortOptions())
        return true;
    TIniValueIO& options = file.options()->store;
    if (read)
        sortOn = soNone;
    options.ioEnumName(read, TString("sortOn"), sortOn, kKindSortOnNames, soCount, soNone);
    options.ioBool(read, TString("sortDesc"), sortDesc, false);
    options.ioBool(read, TString("sortCaseInSens"), sortCaseInSens, true);
    return true;
}

void TPartBinBasicGroup::loadChildren() {
    // Goes by index and asks for the size again in each round, because a pending sync may replace
    // the items and would leave an iterator dangling.
    for (size_t i = 0;; ++i) {
        runPendingSync();
        if (i >= items_.size())
            break;
        if (items_[i]->kind() == pbkGroupLink)
            static_cast<TPartBinGroupItem*>(items_[i].get())->loadGroup(true);
    }
}

// The base needsSync leaves the wish at false, so a hand-made group stops here; a computed kind
// overrides it. The queue receives the address of a member, so the group has to outlive its queued
// job.
void TPartBinBasicGroup::requestSync() {
    bool wanted = false;
    needsSync(wanted);
    if (!wanted)
        return;
    // Set before queueing, so the bin is already in its background state when a worker picks the
    // job up.
    bin().setSyncState(TPartBin::ssBackground);
    if (TPartBinLibrary* library = bin().library())
        library->queueGroup(&job_);
}

// Runs on a loading worker, so what it calls must not touch the items the GUI is reading; that is
// left to finishSync.
void TPartBinBasicGroup::Job::syncContent() {
    logIf(defaultLog(), logLevelProgress, "Syncing part bin group \"%s\" content.", shownPath(group_.name()).c_str());
    group_.syncOnWorker();
}

void TPartBinBasicGroup::Job::finishSync() {
    // The new content is taken over first, so that the count told is the new one.
    group_.syncDone();
    logIf(defaultLog(), logLevelProgress, "Done syncing part bin group \"%s\" content. It now contains %i items.",
          shownPath(group_.name()).c_str(), group_.count());
}

// ---------------------------------------------------------------- sysRoot

TPartBinRootGroup::TPartBinRootGroup(TPartBin& bin, const TString& name) : TPartBinGroup(bin, name, nullptr, gkSysRoot) {
    caption = TString("Bin selection");
}

int TPartBinRootGroup::compareItems(const TPartBinItemBase& a, const TPartBinItemBase& b) const {
    const int r = a.getName().compare(b.getName(), sortInsens);
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}

bool TPartBinRootGroup::optionsIO(TPartBinGroupFile& file, bool read, TLogSink* log) {
    (void)log;
    TIniValueIO& options = file.options()->store;
    options.ioBool(read, TString("sorted"), sorted, true);
    options.ioBool(read, TString("sortInsens"), sortInsens, true);
    if (read) {
        ignore.clear();
        // Trimmed because syncBins looks for the whole folder name, and a stray blank would keep
        // it from matching.
        for (const TString& line : file.textLines("ignore", true))
            ignore.push_back(line.trimmed());
    } else if (!ignore.empty()) {
        TStringList lines;
        for (const TString& name : ignore)
            lines.add(name);
        file.getTextGroup(TString("ignore"))->exchangeLines(false, lines);
    }
    return true;
}

bool TPartBinRootGroup::itemsIO(TPartBinGroupFile& file, TLogSink* log) {
    const TStringList& lines = file.itemLines();
    // The cap limits the work for an overlong file. Blank lines count towards it, as it goes by
    // line index.
    for (int i = 0; i < lines.count() && i < partBinMaxItemLines; ++i) {
        const TString line = lines[i].trimmed();
        if (line.isEmpty())
            continue;
        auto item = std::make_unique<TPartBinGroupItem>(this);
        item->setFromKey(line);
        // Tests the key as setFromKey left it, with separators unified and trailing ones cut,
        // while the warning quotes the line as the file has it.
        if (!TPartBin::isSafeKey(item->key())) {
            logMessage(log, logLevelWarning, "The bin \"%s\" lies outside the part bin folder and is dropped.",
                       shownPath(line).c_str());
            continue;
        }
        appendItem(std::move(item));
    }
    return true;
}

// Matches the bins on disk against the links held. With A, B and C on disk and links B and D, D is
// removed, B is struck from the names, and the remaining A and C are appended.
void TPartBinRootGroup::syncBins() {
    const TString& folder = bin().partBinDir();
    std::vector<TString> names;
    for (const auto& entry : sortedEntries(folder)) {
        if (entry.second != zplat::EntryKind::folder)
            continue;
        TString name(entry.first, true);
        if (std::find(ignore.begin(), ignore.end(), name) != ignore.end() || !TPartBin::isSafeKey(name))
            continue;
        // The name is joined on directly, so partBinDir has to end with its separator.
        TString rootFile = folder + name;
        rootFile += TString("\\root.pbg");
        if (!zplat::fileInfo(rootFile.toUtf8()).isFile)
            continue;
        names.push_back(name);
    }
    bool changed = false;
    // Runs backwards so that a removal does not shift the indexes still to come. A match uses up
    // its name, so of two links to one bin the later stays and the earlier is removed.
    for (int i = count() - 1; i >= 0; --i) {
        const TString key = itemAt(i)->getName();
        auto it = std::find(names.begin(), names.end(), key);
        if (it == names.end()) {
            removeAt(i, true);
            changed = true;
        } else {
            names.erase(it);
        }
    }
    for (const TString& name : names) {
        auto item = std::make_unique<TPartBinGroupItem>(this);
        item->setFromKey(name);
        appendItem(std::move(item));
        changed = true;
    }
    runPendingSync();
    // Links kept from before are passed on too, not just the new ones.
    for (int i = 0; i < count(); ++i)
        if (itemAt(i)->kind() == pbkGroupLink)
            bin().loadBinRoot(static_cast<TPartBinGroupItem*>(itemAt(i)));
    // A scan that finds no difference neither re-sorts nor marks the group as modified.
    if (changed) {
        modified = true;
        sortItems(false);
    }
}

// ---------------------------------------------------------------- dirList

bool TPartBinDirListGroup::optionsIO(TPartBinGroupFile& file, bool read, TLogSink* log) {
    TPartBinBasicGroup::optionsIO(file, read, log);
    TIniValueIO& options = file.options()->store;
    partBinFolderOptionIO(options, read, "listGroupsIn", listGroupsIn, log,
                          "The folder \"%s\" lies outside the part bin folder and is not listed.");
    if (read) {
        exclude = file.textLines("exclude", false);
        // updateList compares these with keys built with '\', so an entry written with '/' would
        // exclude nothing.
        for (TString& line : exclude)
            line.replaceChar(u'/', u'\\');
    } else {
        TStringList lines;
        for (const TString& key : exclude)
            lines.add(key);
        file.getTextGroup(TString("exclude"))->exchangeLines(false, lines);
    }
    return true;
}

// listGroupsIn is relative and already ends with its separator after partBinTidyFolderKey, so the
// joined path ends with one too.
TString TPartBinDirListGroup::listFolder() const {
    if (listGroupsIn.isEmpty())
        return TString();
    TString folder = bin().groupFilePath(name(), parentRef(), true, true);
    if (folder.last() != u'\\')
        folder += u'\\';
    return folder + listGroupsIn;
}

void TPartBinDirListGroup::updateContent() {
    updateList();
    // Set even when the list comes out the same: the folder may be newer than the stamp, and
    // isOutdated would go on reporting that until the group file gets a later time.
    modified = true;
}

// Keeps links whose files are still there, so their loaded groups survive. With links sets\a and
// sets\b and files b.pbg and c.pbg, b stays, c is appended and loaded, and a is removed.
void TPartBinDirListGroup::updateList() {
    const TString folder = listFolder();
    // No folder set, or a path that is no folder, empties the list instead of keeping links to
    // files that cannot be found.
    if (folder.isEmpty() || !zplat::fileInfo(folder.toUtf8()).isDir) {
        removeItems(0);
        sortItems(false);
        return;
    }
    std::vector<TString> keys;
    for (const auto& entry : sortedEntries(folder)) {
        if (entry.second != zplat::EntryKind::file)
            continue;
        const TString file(entry.first, true);
        if (file.fileExt(-1, true) != TString(".pbg"))
            continue;
        const TString base = file.fileBaseName();
        // Without a base name the key would name just the folder.
        if (base.isEmpty())
            continue;
        // The key includes the listed folder, so the exclude list has to hold "sets\car" and not
        // "car".
        const TString key = listGroupsIn + base;
        if (std::find(exclude.begin(), exclude.end(), key) != exclude.end())
            continue;
        keys.push_back(key);
    }
    // Has to come before the raw pointers are collected, as a pending sync may destroy the items
    // they point to.
    runPendingSync();
    std::vector<TPartBinItemBase*> old;
    for (const auto& item : items_)
        old.push_back(item.get());
    for (const TString& key : keys) {
        auto it = std::find_if(old.begin(), old.end(), [&key](TPartBinItemBase* item) {
            return item->kind() == pbkGroupLink && item->getName() == key;
        });
        if (it != old.end()) {
            // A matched link leaves the old list, so whatever is still in it after the loop is to
            // be removed.
            old.erase(it);
            continue;
        }
        auto item = std::make_unique<TPartBinGroupItem>(this);
        item->setFromKey(key);
        // Taken before the move, which leaves the unique_ptr empty; the link is loaded once the
        // list owns it.
        TPartBinGroupItem* link = item.get();
        appendItem(std::move(item));
        link->loadGroup(true);
    }
    // Left over are links whose file is gone or excluded, second links to one key and items that
    // are no group links.
    for (TPartBinItemBase* item : old)
        removeItem(item, true);
    sortItems(false);
}

// The group's own file must match the stamp exactly, so an older copy put in its place counts as a
// change too. The listed folder has to be newer: with stamp 100, a folder time of 120 means
// outdated.
bool TPartBinDirListGroup::isOutdated(int64_t stamp) {
    if (modified || stamp == 0)
        return true;
    const TString own = bin().groupFile(*this);
    const zplat::FileInfo info = zplat::fileInfo(own.toUtf8());
    if (!info.exists || info.mtime != stamp)
        return true;
    if (!listGroupsIn.isEmpty())
        return kindFileTimeOf(listFolder()) > stamp;
    return false;
}

// ---------------------------------------------------------------- filter

bool TPartBinFilterGroup::optionsIO(TPartBinGroupFile& file, bool read, TLogSink* log) {
    TPartBinBasicGroup::optionsIO(file, read, log);
    TIniValueIO& options = file.options()->store;
    if (read)
        sourceInv = 0;
    options.ioEnumName(read, TString("sourceInv"), sourceInv, partBinSourceInvNames, 2, 0);
    if (read) {
        // Rule errors are reported even when the caller gives no log. A line that does not parse
        // is dropped and the others still count.
        TLogSink* sink = log ? log : defaultLog();
        for (const TString& line : file.textLines("rules", false))
            parseRule(line, sink);
        return true;
    }
    TIniTextGroup* group = file.getTextGroup(TString("rules"));
    group->lines.clear();
    for (int i = 0; i < rules.count(); ++i)
        group->lines.add(rules.at(i)->toLine());
    return true;
}

bool TPartBinFilterGroup::parseRule(const TString& line, TLogSink* log) {
    std::unique_ptr<TPartBinRule> rule = parsePartBinFilterRule(line, log);
    if (!rule)
        return false;
    rules.add(std::move(rule));
    return true;
}

bool TPartBinFilterGroup::testEntry(const TPartInventoryItem* entry, TLDSubFile* subFile, ItemList& into, int generation) {
    if (!entry || !rules.evaluate(*entry))
        return false;
    auto item = std::make_unique<TPartBinItem>(this, entry, sourceInv, generation);
    // With a sub-file, the key comes from its file, or from the entry if that has no name.
    // setFromKey also resets the generation, so the item looks its entry up by name and does not
    // rely on the address passed in.
    if (subFile) {
        TString name = subFile->file() ? subFile->file()->name() : entry->name();
        item->setFromKey(name.isEmpty() ? entry->name() : name);
        item->setSourceInv(sourceInv);
    }
    into.push_back(std::move(item));
    return true;
}

void TPartBinFilterGroup::syncOnWorker() {
    // Built privately: the GUI may read the item list until syncDone swaps the new one in.
    pending_.clear();
    TPartBinLibrary* library = bin().library();
    TPartInventory* inventory = library ? library->inventory(sourceInv) : nullptr;
    if (inventory) {
        // Read before the entries: if the inventory changes in between, the items carry the older
        // number and findInvItem looks them up again.
        const int generation = inventory->generation();
        const std::vector<TPartInventoryItem*> entries = inventory->items();
        // A starting guess of a quarter, 5000 for 20000 entries; the list grows if more of them
        // pass.
        pending_.reserve(entries.size() / 4);
        for (const TPartInventoryItem* entry : entries)
            testEntry(entry, nullptr, pending_, generation);
    }
    // Sorting here spares the GUI thread the work when syncDone can simply swap the lists.
    if (isSorted())
        sortList(pending_, false);
    // Set without an inventory too; syncDone then takes over an empty list and the old part
    // entries go.
    pendingReady_ = true;
}

void TPartBinFilterGroup::syncDone() {
    // Makes a call without a finished worker half, or a second call, do nothing.
    if (!pendingReady_)
        return;
    pendingReady_ = false;
    const bool hadOthers = std::any_of(items_.begin(), items_.end(), [](const auto& item) { return !item->isPartEntry(); });
    if (!hadOthers) {
        // The mascot may be one of the old items, which are destroyed further down.
        mascotItem = nullptr;
        items_.swap(pending_);
    } else {
        // Other items, such as group links, are not computed by the worker and have to stay, so
        // only the parts are exchanged. The joined list then needs sorting as a whole.
        removeItems(pbkPart);
        for (auto& item : pending_)
            items_.push_back(std::move(item));
        if (isSorted())
            sortList(items_, false);
    }
    // After a swap this destroys the old items; otherwise it drops the emptied pointers.
    pending_.clear();
    ++contentVersion;
    modified = true;
}

void TPartBinFilterGroup::syncNow() {
    syncOnWorker();
    syncDone();
}

bool TPartBinFilterGroup::needsResync(int64_t stamp) {
    TPartBinLibrary* library = bin().library();
    TPartInventory* inventory = library ? library->inventory(sourceInv) : nullptr;
    // An inventory updated after the stamp makes the result stale: stamp 500 against an update at
    // 600 asks for a new sync.
    if (inventory && stamp < inventory->lastUpdate())
        return true;
    if (stamp == 0 || modified)
        return true;
    const zplat::FileInfo info = zplat::fileInfo(bin().groupFile(*this).toUtf8());
    return !info.exists || info.mtime != stamp;
}

void TPartBinFilterGroup::onFileChanged(TLDFile* file, bool wasTemplate, bool isTemplate) {
    (void)wasTemplate;
    if (!file || !isTemplate || sourceInv != 1)
        return;
    TLDSubFile* main = file->mainSubFile();
    if (!main)
        return;
    // Lives only for the test below, so generation -1 is passed with it and the new item does not
    // keep using its address.
    TPartInventoryItem entry(nullptr);
    entry.fullPath = file->path();
    entry.setFromFile(main);
    entry.state = TPartInventoryItem::stUpToDate;
    ItemList added;
    if (!testEntry(&entry, main, added, -1))
        return;
    for (auto& item : added) {
        // Stamped with the present time, so sorting by time stamp puts the item among the latest.
        static_cast<TPartBinItem*>(item.get())->setTimeStamp(static_cast<int64_t>(std::time(nullptr)));
        items_.push_back(std::move(item));
    }
    sortItems(false);
    ++contentVersion;
    modified = true;
}

// ---------------------------------------------------------------- search

bool TPartBinSearchGroup::itemsIO(TPartBinGroupFile& file, TLogSink* log) {
    (void)file, (void)log;
    listInventories();
    return true;
}

void TPartBinSearchGroup::listInventories() {
    removeItems(0);
    TPartBinLibrary* library = bin().library();
    for (int inv = 0; inv < 2; ++inv) {
        TPartInventory* inventory = library ? library->inventory(inv) : nullptr;
        // A missing inventory is noted as -1, the value syncPhase compares with, so one that
        // appears or goes away later counts as a change.
        listed_[inv] = inventory ? inventory->generation() : -1;
        if (!inventory)
            continue;
        const std::vector<TPartInventoryItem*> entries = inventory->items();
        items_.reserve(items_.size() + entries.size());
        for (const TPartInventoryItem* entry : entries)
            items_.push_back(std::make_unique<TPartBinItem>(this, entry, inv, listed_[inv]));
    }
    sortItems(false);
    ++contentVersion;
}

void TPartBinSearchGroup::syncPhase(bool begin) {
    if (!begin)
        return;
    TPartBinLibrary* library = bin().library();
    for (int inv = 0; inv < 2; ++inv) {
        TPartInventory* inventory = library ? library->inventory(inv) : nullptr;
        if ((inventory ? inventory->generation() : -1) != listed_[inv]) {
            // Lists both inventories afresh and updates both numbers, so there is nothing left to
            // compare.
            listInventories();
            return;
        }
    }
}
