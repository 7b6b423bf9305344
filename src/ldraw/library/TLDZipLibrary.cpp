#include "ldraw/library/TLDZipLibrary.h"

#include <algorithm>
#include <unordered_set>

#include "foundation/TLogManager.h"
#include "foundation/TStringList.h"
#include "ldraw/library/LibraryPaths.h"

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
        logIf(log, logLevelWarning,
                   "Compressed file \"%s\" is damaged, using the first %i of its %llu members.",
                   ldlib::shownPath(archivePath).c_str(), static_cast<int>(zip_.members().size()),
                   static_cast<unsigned long long>(zip_.announcedCount()));

    const std::vector<TZipMember>& members = zip_.members();
    entries_.reserve(members.size());
    for (size_t i = 0; i < members.size(); ++i) {
        Entry e;
        e.name = TString(members[i].name, true);
        e.name.setPathDelim(true);
        e.isFolder = members[i].isFolder();
        e.folded = ldlib::folded(e.name);
        e.member = i;
        entries_.push_back(std::move(e));
    }
    // stable: members of the same name keep their archive order
    std::stable_sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
        return ldlib::foldedLess(a.folded, a.name, b.folded, b.name);
    });

    TString root;
    rootFound_ = findRoot(TString(), root);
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

size_t TLDZipLibrary::lowerBound(const std::u16string& key) const {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                               [](const Entry& e, const std::u16string& k) { return e.folded < k; });
    return static_cast<size_t>(it - entries_.begin());
}

int TLDZipLibrary::lookup(const TString& fullName, bool ignoreCase) const {
    const std::u16string key = ldlib::folded(fullName);
    // entries of one folded name lie together, sorted by their exact names
    for (size_t i = lowerBound(key); i < entries_.size() && entries_[i].folded == key; ++i) {
        if (entries_[i].name.str() == fullName.str())
            return static_cast<int>(i);
    }
    if (!ignoreCase)
        return -1;
    size_t first = lowerBound(key);
    return first < entries_.size() && entries_[first].folded == key ? static_cast<int>(first) : -1;
}

int TLDZipLibrary::findEntry(TString& name, bool ignoreCase) const {
    if (!open_)
        return -1;
    const int index = lookup(internalRoot_ + name.withBackslashes(), ignoreCase);
    if (index >= 0)
        name = entries_[static_cast<size_t>(index)].name.mid(internalRoot_.length());
    return index;
}

void TLDZipLibrary::listFolder(const TString& folder, TStringList& list, bool wantFiles, bool wantFolders) const {
    if (!open_ || (!wantFiles && !wantFolders))
        return;
    const TString prefix = internalRoot_ + folder;
    const std::u16string key = ldlib::folded(prefix);
    std::unordered_set<std::u16string> folders;
    if (wantFolders)
        for (int i = 0; i < list.count(); ++i)
            folders.insert(list[i].str());
    // the entries below a folder lie together in the sorted index
    for (size_t i = lowerBound(key); i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        if (e.folded.compare(0, key.size(), key) != 0)
            break;
        TString rest = e.name.mid(prefix.length());
        const int sep = rest.find(u'\\');
        bool isFolder = e.isFolder;
        if (sep >= 0 && sep + 1 < rest.length()) {
            rest = rest.mid(0, sep);  // a member deeper down names a sub-folder
            isFolder = true;
        } else if (sep >= 0) {
            rest.dropEnd(1);
        }
        if (rest.isEmpty())
            continue;
        if (isFolder) {
            if (wantFolders && folders.insert(rest.str()).second)
                list.add(rest);
        } else if (wantFiles) {
            list.add(rest);
        }
    }
}

bool TLDZipLibrary::findRoot(const TString& prefix, TString& result) const {
    if (!open_)
        return false;
    TStringList folders;
    listFolder(prefix, folders, false, true);
    for (int i = 0; i < folders.count(); ++i) {
        const TString& name = folders[i];
        if (name.equals(TString("parts"), true) || name.equals(TString("p"), true))
            return true;
        if (name.equals(TString("__MACOSX"), true))
            continue;
        TString below;
        if (findRoot(prefix + name + TString(u"\\"), below)) {
            result = name + TString(u"\\") + below;
            return true;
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
    const TZipMember& member = zip_.members()[entry.member];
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
        *outPath = archivePath_ + TString(u"\\") + entry.name;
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
