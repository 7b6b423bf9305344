/*
 * Answers path look-ups and gathers inventory files from cached folder listings, and maps entry
 * names to their shadow files. Look-ups and collections call refresh on a node before they use its
 * entries; it asks the derived class through needsRefresh and, if told so, has readListing add the
 * entries and then sorts them. A sub-folder's entry points to its own node, so a look-up goes from
 * node to node and refreshes just the folders on its way. The shadow queries use fields set at
 * construction and leave the listing alone.
 */
#include "ldraw/library/TDirListCache.h"

#include <algorithm>
#include <chrono>

#include "foundation/TLogManager.h"
#include "foundation/TStringList.h"
#include "foundation/platform/FileSys.h"
#include "ldraw/library/LibraryPaths.h"
#include "ldraw/library/TLDLibrarySources.h"
#include "ldraw/library/TLDSearchPathList.h"
#include "ldraw/library/TLDShadowLibrary.h"

namespace {

// A listing taken this soon after the folder changed may have missed a change within the same
// tick of the file system's clock (coarse clocks, file systems with 1 or 2 second stamps).
constexpr int64_t kRacyNs = 2'000'000'000;

// Uses the system clock because the result is compared with file modification times; a steady
// clock counts from an unrelated start.
int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

TDirListCache::TDirListCache(TLDSearchPathList* owner, int storage, const TString& path, TLDLocationKind kind,
                             const TString& subPath, int shadowIndex)
    : storage_(storage), owner_(owner), path_(path), kind_(kind), subPath_(subPath), shadowIndex_(shadowIndex) {}

TDirListCache::~TDirListCache() = default;

TString TDirListCache::getArchivePath() const { return TString(); }

void TDirListCache::addListed(const TString& name, TDirListCache* child) {
    // The offset is the length of names_ before the name is appended, so the entry must be pushed
    // first: after "a.dat", "b.dat" gets offset 5 and length 5. Offsets stay right when names_
    // grows and moves, where pointers would not.
    entries_.push_back(Entry{static_cast<uint32_t>(names_.size()), static_cast<uint32_t>(name.length()), child});
    names_ += name.str();
}

void TDirListCache::refresh() {
    // A folder node has already noted the new time when this answers true, so the listing must be
    // read now; otherwise the next check would take the old entries for current.
    if (!needsRefresh())
        return;
    const std::string shown = ldlib::shownPath(path_);
    TLogWriter task(logLevelProgress, TLogWriter::closeDone, "(re)caching file listing of \"%s\"", shown.c_str());
    entries_.clear();
    names_.clear();
    readListing(&task);
    // Sorting moves the entries alone; names_ keeps its order, so the offsets stay valid.
    // findEntry's binary search needs this same folded order.
    std::sort(entries_.begin(), entries_.end(), [this](const Entry& a, const Entry& b) {
        return ldlib::lessFolded(nameOf(a), nameOf(b));
    });
    entries_.shrink_to_fit();
    names_.shrink_to_fit();
    logIf(&task, logLevelInfo, "Found %i files in directory \"%s\"", entryCount(), shown.c_str());
}

int TDirListCache::findEntry(const TString& component, bool wantFolder) const {
    const std::u16string_view key = component.view();
    auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                               [this](const Entry& e, std::u16string_view k) { return ldlib::compareFolded(nameOf(e), k) < 0; });
    int first = -1;
    // Goes through the run of names equal but for case. With "Box.dat" and "box.dat" listed,
    // "box.dat" gets its exact match, and "BOX.dat" gets "Box.dat", the first of the run.
    for (; it != entries_.end() && ldlib::compareFolded(nameOf(*it), key) == 0; ++it) {
        if ((it->child != nullptr) != wantFolder)
            continue;
        const int index = static_cast<int>(it - entries_.begin());
        if (nameOf(*it) == key)
            return index;
        if (first < 0)
            first = index;
    }
    return first;
}

// Appends to out as it descends, so a failed look-up can leave the folders found so far in it. A
// depth at or past the end of components finds nothing.
bool TDirListCache::findPath(int depth, const std::vector<TString>& components, TString& out) {
    TDirListCache* node = this;
    const int n = static_cast<int>(components.size());
    for (int d = depth; d < n; ++d) {
        node->refresh();
        const bool last = d == n - 1;
        const int index = node->findEntry(components[static_cast<size_t>(d)], !last);
        if (index < 0)
            return false;
        const Entry& e = node->entries_[static_cast<size_t>(index)];
        out.str() += node->nameOf(e);
        if (last)
            return true;
        out += u'\\';
        node = e.child;
    }
    return false;
}

bool TDirListCache::findFile(const std::vector<TString>& components, TString& outFolder, TString& outName) {
    if (components.empty())
        return false;
    // The local string keeps such a partial result away from the caller: outFolder and outName
    // change on success alone.
    TString found;
    if (!findPath(0, components, found))
        return false;
    outFolder = path_;
    outName = found;
    return true;
}

void TDirListCache::collectInto(TStringList& list, std::unordered_set<std::u16string>& held,
                                TDirListCache* prefixOwner, const TString& prefix) {
    refresh();
    const TLDLibrarySources* sources = owner_ ? owner_->sources() : nullptr;
    for (const Entry& e : entries_) {
        if (e.child)
            continue;
        TString name = prefixOwner ? prefix : TString();
        name.str() += nameOf(e);
        name.setPathDelim(true);
        // Without a search list or its sources no name can be judged, so nothing is collected.
        if (!sources || !sources->isInventoryFile(name))
            continue;
        // held compares the exact text, so names that differ in case count as different. It must
        // already contain the list's strings, which both callers see to.
        if (held.insert(name.str()).second)
            list.add(name, 0, prefixOwner ? prefixOwner : this);
    }
}

void TDirListCache::collectFiles(TStringList& list, TDirListCache* prefixOwner, const TString& prefix) {
    // The set replaces a search through the whole list for each name found.
    std::unordered_set<std::u16string> held;
    for (int i = 0; i < list.count(); ++i)
        held.insert(list[i].str());
    collectInto(list, held, prefixOwner, prefix);
}

void TDirListCache::collectPartFiles(TStringList& list) {
    std::unordered_set<std::u16string> held;
    for (int i = 0; i < list.count(); ++i)
        held.insert(list[i].str());
    collectInto(list, held, nullptr, TString());
    // the children of this listing, as listed now (a child's refresh does not change it)
    std::vector<std::pair<TString, TDirListCache*>> folders;
    // The comparison ignores case, so "S" is left out as well.
    for (const Entry& e : entries_)
        if (e.child && ldlib::compareFolded(nameOf(e), u"s") != 0)
            folders.emplace_back(TString(nameOf(e)), e.child);
    // Items from a sub-folder "sub" are named "sub\x.dat" and carry this node as their object, so
    // that path() plus the name leads to the file.
    for (const auto& f : folders)
        f.second->collectInto(list, held, this, f.first + TString(u"\\"));
}

const TLDShadowLibrary* TDirListCache::shadowLibrary() const {
    if (shadowIndex_ < 0 || !owner_ || !owner_->sources())
        return nullptr;
    return owner_->sources()->shadowLibraryAt(shadowIndex_);
}

bool TDirListCache::readShadow(const TString& name, TStringList& lines, TString& outPath, TLogSink* log) const {
    const TLDShadowLibrary* shadow = shadowLibrary();
    if (!shadow)
        return false;
    const TString relative = subPath_ + name.withBackslashes();
    // The check covers the joined path, for example "parts\" and "s/a.dat" as "parts\s\a.dat"; a
    // rejected one ends here, before the shadow library is asked.
    if (!ldlib::isSafeRelative(relative))
        return false;
    return shadow->readShadowFile(relative, lines, outPath, log);
}

bool TDirListCache::hasArchiveShadow() const {
    const TLDShadowLibrary* shadow = shadowLibrary();
    return shadow && !shadow->archiveName().isEmpty();
}

bool TDirListCache::hasFolderShadow() const {
    const TLDShadowLibrary* shadow = shadowLibrary();
    return shadow && shadow->archiveName().isEmpty();
}

TString TDirListCache::getShadowFolder() const {
    const TLDShadowLibrary* shadow = shadowLibrary();
    if (!shadow || shadow->folder().isEmpty())
        return TString();
    if (shadow->archiveName().isEmpty())
        return shadow->folder() + subPath_;
    // An archive's name takes the place of a folder: "d\", "x.csl" and "parts\" give
    // "d\x.csl\parts\". The shadow folder is joined as it is and so has to end with "\".
    return shadow->folder() + shadow->archiveName() + TString(u"\\") + subPath_;
}

TString TDirListCache::getShadowPath(const TString& name) const {
    const TString folder = getShadowFolder();
    return folder.isEmpty() ? TString() : folder + name.withBackslashes();
}

TLDLocationInfo TDirListCache::locationInfo() const {
    TLDLocationInfo info;
    info.isArchive = storage_ == stArchive;
    info.hasShadow = shadowLibrary() != nullptr;
    info.shadowIsFolder = hasFolderShadow();
    info.shadowPrefix = getShadowFolder();
    return info;
}

// ---------------------------------------------------------------------------------------------

TFolderDirListCache::TFolderDirListCache(TLDSearchPathList* owner, const TString& path, TLDLocationKind kind,
                                         const TString& subPath, int shadowIndex)
    : TDirListCache(owner, stFolder, path, kind, subPath, shadowIndex) {}

bool TFolderDirListCache::needsRefresh() {
    // Stamp 0 turns this shortcut off, and the folder's time is then read on every call.
    const uint64_t stamp = owner() ? owner()->checkStamp() : 0;
    if (stamp != 0 && listed_ && stamp == checkedStamp_)
        return false;
    checkedStamp_ = stamp;
    TString folder(path());
    // A lone "\" is kept, since dropping it would leave an empty path.
    if (folder.length() > 1 && folder.last() == u'\\')
        folder.dropEnd(1);
    const zplat::FileInfo info = zplat::fileInfo(folder.toUtf8());
    const int64_t t = info.exists ? info.mtime * 1'000'000'000 + info.mtimeNs : 0;
    // A folder changed at 10.0 s and listed at 10.5 s is listed again at the next check, until a
    // listing is taken at least 2 s after the change. A time ahead of the clock gives a negative
    // difference and counts as racy too.
    const bool racy = listed_ && t != 0 && listedAt_ - t < kRacyNs;
    // An unreadable time is 0, the same as the initial folderTime_, so listed_ decides here: the
    // first call lists, later ones do not.
    if (t == folderTime_ && (t != 0 || listed_) && !racy)
        return false;
    listed_ = true;
    folderTime_ = t;
    listedAt_ = nowNs();
    return true;
}

void TFolderDirListCache::readListing(TLogSink* /*log*/) {
    TLDSearchPathList* list = owner();
    zplat::listDirKinds(path().toUtf8(), [&](const std::string& raw, zplat::EntryKind kind) {
        if (kind == zplat::EntryKind::other)
            return;
        const TString name(raw, true);
        TDirListCache* child = nullptr;
        if (kind == zplat::EntryKind::folder && list) {
            const TString childPath = path() + name + TString(u"\\");
            // An existing node is reused before one is added, so listing again does not give a
            // folder a second node.
            child = list->findByPath(childPath, false);
            if (!child)
                child = list->addDir(childPath, nullptr);
        }
        addListed(name, child);
    });
}

bool TFolderDirListCache::readFileLines(const TString& name, TStringList& lines, TLogSink* /*log*/) const {
    const TString relative = name.withBackslashes();
    if (!ldlib::isSafeRelative(relative))
        return false;
    return lines.loadFromFile(path() + relative);
}
