#include "ldraw/library/TLDZipLibrary.h"

#include <algorithm>
#include <unordered_set>

#include "foundation/TLogManager.h"
#include "foundation/TStringList.h"
#include "ldraw/library/LibraryPaths.h"

namespace {

// A member name as stored, for a log line: control characters shown as "?".
std::string printableName(std::string name) {
    for (char& c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    return name;
}

}  // namespace

TLDZipLibrary::TLDZipLibrary(const TString& archivePath, TLogSink* log)
    : archivePath_(archivePath), archiveTime_(archivePath.fileTime()) {
    const TZipArchive::TOpenResult opened = zip_.open(archivePath.toUtf8());
    if (opened != TZipArchive::zoOpened) {
        logIf(log, logLevelError, "Could not open compressed file \"%s\".", ldlib::shownPath(archivePath).c_str());
        rootPath_ = archivePath_ + TString(u"\\");
        return;
    }
    open_ = true;
    if (zip_.damaged())
        logIf(log, logLevelWarning, "Compressed file \"%s\" is damaged, using the first %i of its %llu members.",
              ldlib::shownPath(archivePath).c_str(), static_cast<int>(zip_.members().size()),
              static_cast<unsigned long long>(zip_.announcedCount()));
    if (!zip_.overlapping().empty())
        logIf(log, logLevelWarning,
              "Compressed file \"%s\" is damaged: %i %s stored data with another member or the "
              "directory and are left out, the first is \"%s\".",
              ldlib::shownPath(archivePath).c_str(), static_cast<int>(zip_.overlapping().size()),
              zip_.overlapping().size() == 1 ? "member shares its" : "members share their",
              printableName(zip_.overlapping().front()).c_str());

    const std::vector<TZipMember> members = zip_.takeMembers();
    entries_.reserve(members.size());
    size_t units = 0;
    for (const TZipMember& m : members)
        units += m.name.size();  // an upper bound: UTF-8 takes at least as many bytes as units
    names_.reserve(units);
    TString name;
    for (const TZipMember& m : members) {
        name.clear();
        name.appendUtf8(m.name.data(), m.name.size());
        name.setPathDelim(true);
        Entry e;
        e.headerOffset = m.headerOffset;
        e.dataLimit = m.dataLimit;
        e.compressedSize = m.compressedSize;
        e.size = m.size;
        e.offset = static_cast<uint32_t>(names_.size());
        e.crc = m.crc;
        e.length = static_cast<uint16_t>(name.length());
        e.method = m.method;
        e.flags = m.flags;
        e.isFolder = m.isFolder();
        names_ += name.str();
        entries_.push_back(e);
    }
    names_.shrink_to_fit();
    // stable: members of the same name keep their archive order
    std::stable_sort(entries_.begin(), entries_.end(),
                     [this](const Entry& a, const Entry& b) { return ldlib::lessFolded(nameOf(a), nameOf(b)); });

    TString root;
    rootFound_ = open_ && findRoot(root);
    internalRoot_ = rootFound_ ? root : TString();
    rootPath_ = archivePath_ + TString(u"\\");
    if (!internalRoot_.isEmpty()) {
        rootPath_ += internalRoot_;
        logIf(log, logLevelInfo, "Compressed library file \"%s\" is not absolute, will use \"%s\" as internal root.",
              ldlib::shownPath(archivePath).c_str(), ldlib::shownPath(rootPath_).c_str());
    } else if (!rootFound_) {
        logIf(log, logLevelInfo,
              "Could not find \"p\" or \"parts\" folders in compressed library file \"%s\". Will assume the root "
              "folder is 'parts', it might be unusable though.",
              ldlib::shownPath(archivePath).c_str());
    }
}

TLDZipLibrary::~TLDZipLibrary() = default;

size_t TLDZipLibrary::lowerBound(std::u16string_view key) const {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), key, [this](const Entry& e, std::u16string_view k) {
        return ldlib::compareFolded(nameOf(e), k) < 0;
    });
    return static_cast<size_t>(it - entries_.begin());
}

int TLDZipLibrary::lookup(const TString& fullName, bool ignoreCase) const {
    const std::u16string_view key = fullName.view();
    // entries of one folded name lie together, sorted by their exact names
    const size_t first = lowerBound(key);
    for (size_t i = first; i < entries_.size() && ldlib::compareFolded(nameOf(entries_[i]), key) == 0; ++i) {
        if (nameOf(entries_[i]) == key)
            return static_cast<int>(i);
    }
    if (!ignoreCase)
        return -1;
    return first < entries_.size() && ldlib::compareFolded(nameOf(entries_[first]), key) == 0
               ? static_cast<int>(first)
               : -1;
}

int TLDZipLibrary::findEntry(TString& name, bool ignoreCase) const {
    if (!open_)
        return -1;
    const int index = lookup(internalRoot_ + name.withBackslashes(), ignoreCase);
    if (index >= 0)
        name = TString(nameOf(entries_[static_cast<size_t>(index)]).substr(size_t(internalRoot_.length())));
    return index;
}

void TLDZipLibrary::listFolder(const TString& folder, TStringList& list, bool wantFiles, bool wantFolders) const {
    if (!open_ || (!wantFiles && !wantFolders))
        return;
    const TString prefix = internalRoot_ + folder;
    const std::u16string_view key = prefix.view();
    std::unordered_set<std::u16string> folders;
    if (wantFolders)
        for (int i = 0; i < list.count(); ++i)
            folders.insert(list[i].str());
    // the entries below a folder lie together in the sorted index; only the component right
    // behind the prefix is copied, so a listing costs the size of its entries' names once
    const size_t skip = key.size();
    for (size_t i = lowerBound(key); i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        const std::u16string_view name = nameOf(e);
        if (ldlib::compareFolded(name.substr(0, skip), key) != 0)
            break;
        const size_t sep = name.find(u'\\', skip);
        bool isFolder = e.isFolder;
        size_t length = name.size() - skip;
        if (sep != std::u16string_view::npos) {
            length = sep - skip;  // a member deeper down names a sub-folder, "x\" names x
            isFolder = isFolder || sep + 1 < name.size();
        }
        if (length == 0)
            continue;
        TString rest(name.substr(skip, length));
        if (isFolder) {
            if (wantFolders && folders.insert(rest.str()).second)
                list.add(rest);
        } else if (wantFiles) {
            list.add(rest);
        }
    }
}

bool TLDZipLibrary::findRoot(TString& result) const {
    // What a depth-first walk of the folders in listing order meets first, found in one pass:
    // the folders of an entry appear in the index no later than anything below them, so the
    // first entry whose path holds a "parts" or "p" folder (not below "__MACOSX") names it, and
    // its shallowest such folder wins. An empty path component ends the entry's walk, as the
    // listing skips it.
    for (const Entry& e : entries_) {
        const std::u16string_view name = nameOf(e);
        size_t start = 0;
        for (size_t sep = name.find(u'\\'); sep != std::u16string_view::npos && sep > start;
             start = sep + 1, sep = name.find(u'\\', start)) {
            const std::u16string_view component = name.substr(start, sep - start);
            if (ldlib::compareFolded(component, u"parts") == 0 || ldlib::compareFolded(component, u"p") == 0) {
                result = TString(name.substr(0, start));
                return true;
            }
            if (ldlib::compareFolded(component, u"__macosx") == 0)
                break;
        }
    }
    return false;
}

bool TLDZipLibrary::readMemberBytes(const TString& name, std::string& bytes, bool applyRoot, TString* outPath,
                                    TLogSink* log, bool reportMissing) const {
    bytes.clear();
    if (!open_)
        return false;
    const TString wanted = applyRoot ? internalRoot_ + name.withBackslashes() : name.withBackslashes();
    const int index = lookup(wanted, true);
    if (index < 0) {
        if (reportMissing)
            logIf(log, logLevelError, "Could not locate \"%s\" in \"%s\".", ldlib::shownPath(wanted).c_str(),
                  ldlib::shownPath(archivePath_).c_str());
        return false;
    }
    const Entry& entry = entries_[static_cast<size_t>(index)];
    TZipMember member;
    member.flags = entry.flags;
    member.method = entry.method;
    member.crc = entry.crc;
    member.compressedSize = entry.compressedSize;
    member.size = entry.size;
    member.headerOffset = entry.headerOffset;
    member.dataLimit = entry.dataLimit;
    std::string stored;
    bool ok = false;
    {
        std::lock_guard<std::mutex> guard(lock_);
        ok = zip_.readStored(member, stored);
    }
    ok = ok && TZipArchive::unpack(member, stored, bytes);
    if (!ok) {
        bytes.clear();
        logIf(log, logLevelError, "Could not decompress data from file \"%s\".",
              ldlib::shownPath(archivePath_).c_str());
        return false;
    }
    if (outPath)
        *outPath = archivePath_ + TString(u"\\") + TString(nameOf(entry));
    return true;
}

bool TLDZipLibrary::readMember(const TString& name, TStringList& lines, TString* outPath, TLogSink* log,
                               bool reportMissing) const {
    std::string bytes;
    if (!readMemberBytes(name, bytes, true, outPath, log, reportMissing))
        return false;
    lines.loadFromBuffer(bytes.data(), static_cast<int>(bytes.size()));
    return true;
}
