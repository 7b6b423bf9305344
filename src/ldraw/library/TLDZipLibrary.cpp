/*
 * Turns a zip archive into an index of its member names that is built once and then only read. The
 * constructor collects the names in archive order, packs them into one buffer, sorts them by
 * folded name and only then looks for the library root, since that search relies on the sorted
 * order. Look-ups and folder listings both start from the same halving search, and reads go
 * through a look-up to fetch the stored bytes. If the archive does not open, the index stays empty
 * and every look-up, listing or read gives up at its first check.
 */
#include "ldraw/library/TLDZipLibrary.h"

#include <algorithm>
#include <unordered_set>

#include "foundation/TLogManager.h"
#include "foundation/TStringList.h"
#include "ldraw/library/LibraryPaths.h"

namespace {

// A template so that a TZipName can be compared with a string view unit by unit, without building
// a string from the packed name.
template <class A, class B>
bool sameUnits(const A& a, const B& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

// The order of ldlib::lessFolded on the index's names.
bool lessFolded(const TZipName& a, const TZipName& b) {
    // The exact spelling counts only when the folded names are equal: "Parts" sorts before "parts"
    // because "P" is 0x50 and "p" is 0x70.
    if (const int c = ldlib::compareFoldedUnits(a, b))
        return c < 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i])
            return a[i] < b[i];
    return a.size() < b.size();
}

// A member name as stored, for a log line: control characters shown as "?".
std::string printableName(std::string name) {
    // Bytes from 0x80 up are left as they are, so UTF-8 sequences reach the log whole.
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
        // Set on failure too, so rootPath() has a value; open_ is still false here.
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

    // Taken only now because the damage warning above still counts zip_.members().
    const std::vector<TZipMember> members = zip_.takeMembers();
    size_t units = 0;
    for (const TZipMember& m : members)
        units += m.name.size();  // an upper bound: UTF-8 takes at least as many bytes as units
    // The names first, in archive order; the entries are made once the order is known.
    struct TSpan {
        // In units, not bytes of the archive. The same offsets serve both buffers, as narrowing
        // turns each unit into exactly one byte.
        uint32_t offset;
        uint16_t length;
    };
    std::vector<TSpan> spans;
    spans.reserve(members.size());
    std::u16string wide;
    wide.reserve(units);
    // The largest unit of all names decides the storage: a single one above 0xFF makes the whole
    // index two-byte.
    char16_t widest = 0;
    TString name;
    for (const TZipMember& m : members) {
        name.clear();
        name.appendUtf8(m.name.data(), m.name.size());
        // Done before the name is measured and stored, because look-ups, listings and the root
        // search all split and match at "\".
        name.setPathDelim(true);
        spans.push_back({static_cast<uint32_t>(wide.size()), static_cast<uint16_t>(name.length())});
        for (char16_t u : name.str())
            widest = std::max(widest, u);
        wide += name.str();
    }
    if (widest <= 0xFF) {
        // Stored as Latin-1, not UTF-8: U+00E9 becomes the single byte 0xE9, and TZipName widens
        // it back through unsigned char. wideNames_ stays empty, which is how nameOf tells the two
        // forms apart.
        names_.resize(wide.size());
        for (size_t i = 0; i < wide.size(); ++i)
            names_[i] = static_cast<char>(static_cast<unsigned char>(wide[i]));
    } else {
        // The reserve counted UTF-8 bytes, so names with non-ASCII characters leave spare room
        // that would otherwise be kept for the life of the index.
        wide.shrink_to_fit();
        wideNames_ = std::move(wide);
    }
    // Positions are sorted instead of entries, so spans and members can stay in archive order and
    // be addressed by the same number.
    std::vector<uint32_t> order(members.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<uint32_t>(i);
    // stable: members of the same name keep their archive order
    if (wideNames_.empty()) {
        // One byte a unit: compared as unsigned bytes, which order as the units they stand for.
        const unsigned char* const names = reinterpret_cast<const unsigned char*>(names_.data());
        // Must order names just as ldlib::compareFoldedUnits does, since lowerBound searches the
        // result with that function.
        std::stable_sort(order.begin(), order.end(), [names, &spans](uint32_t ia, uint32_t ib) {
            const TSpan& a = spans[ia];
            const TSpan& b = spans[ib];
            const unsigned char* x = names + a.offset;
            const unsigned char* y = names + b.offset;
            const size_t n = std::min(a.length, b.length);
            // Remembers the first difference in case alone; it is used only if the names turn out
            // equal when folded.
            int exact = 0;
            for (size_t i = 0; i < n; ++i) {
                const unsigned char fx = x[i] >= 'A' && x[i] <= 'Z' ? x[i] + 32 : x[i];
                const unsigned char fy = y[i] >= 'A' && y[i] <= 'Z' ? y[i] + 32 : y[i];
                // A folded difference outranks any earlier difference in case: "a" comes before
                // "B" (97 < 98), though the plain byte of "B" is 66.
                if (fx != fy)
                    return fx < fy;
                if (exact == 0 && x[i] != y[i])
                    exact = x[i] < y[i] ? -1 : 1;
            }
            // A name that is the beginning of another goes first, so "parts\" precedes
            // "parts\3001.dat".
            if (a.length != b.length)
                return a.length < b.length;
            // Identical names give false both ways, which leaves their order to the stable sort.
            return exact < 0;
        });
    } else {
        const char16_t* const names = wideNames_.data();
        // The names are built from the spans because nameOf needs entries, and none exist yet.
        std::stable_sort(order.begin(), order.end(), [names, &spans](uint32_t ia, uint32_t ib) {
            return lessFolded(TZipName(nullptr, names + spans[ia].offset, spans[ia].length),
                              TZipName(nullptr, names + spans[ib].offset, spans[ib].length));
        });
    }
    entries_.reserve(members.size());
    for (uint32_t i : order) {
        const TZipMember& m = members[i];
        Entry e;
        e.headerOffset = m.headerOffset;
        e.dataLimit = m.dataLimit;
        e.compressedSize = m.compressedSize;
        e.size = m.size;
        e.offset = spans[i].offset;
        e.crc = m.crc;
        e.length = spans[i].length;
        e.method = m.method;
        e.flags = m.flags;
        e.isFolder = m.isFolder();
        entries_.push_back(e);
    }

    TString root;
    // Needs the finished, sorted entries_. A found root may be empty, when "parts" or "p" lies at
    // the top of the archive; that case is logged by neither branch below.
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

TString TZipName::toString() const {
    if (!narrow_)
        return TString(std::u16string_view(wide_, length_));
    std::u16string units(length_, u'\0');
    // The cast to unsigned char keeps 0xE9 as U+00E9; a signed char would be sign-extended to
    // 0xFFE9.
    for (size_t i = 0; i < length_; ++i)
        units[i] = static_cast<unsigned char>(narrow_[i]);
    return TString(std::move(units));
}

// Gives entries_.size() when every name is below the key, so callers check the bound before using
// the result.
size_t TLDZipLibrary::lowerBound(std::u16string_view key) const {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), key, [this](const Entry& e, std::u16string_view k) {
        return ldlib::compareFoldedUnits(nameOf(e), k) < 0;
    });
    return static_cast<size_t>(it - entries_.begin());
}

// With "Parts\a.dat" and "parts\a.dat" stored, "parts\a.dat" finds the second, while "PARTS\A.DAT"
// finds the first, or nothing when case counts.
int TLDZipLibrary::lookup(const TString& fullName, bool ignoreCase) const {
    const std::u16string_view key = fullName.view();
    // entries of one folded name lie together, sorted by their exact names
    const size_t first = lowerBound(key);
    for (size_t i = first; i < entries_.size() && ldlib::compareFoldedUnits(nameOf(entries_[i]), key) == 0; ++i) {
        // Of several members with the identical name, the earliest in the archive is found.
        if (sameUnits(nameOf(entries_[i]), key))
            return static_cast<int>(i);
    }
    if (!ignoreCase)
        return -1;
    // The loop may have ended without a single match, so first can be the end of the index or a
    // different name.
    return first < entries_.size() && ldlib::compareFoldedUnits(nameOf(entries_[first]), key) == 0
               ? static_cast<int>(first)
               : -1;
}

int TLDZipLibrary::findEntry(TString& name, bool ignoreCase) const {
    if (!open_)
        return -1;
    const int index = lookup(internalRoot_ + name.withBackslashes(), ignoreCase);
    // Cutting by length works although the root's case may differ, since folding ASCII letters
    // does not change the number of units. The caller gets the archive's own spelling; on failure
    // name is left alone.
    if (index >= 0)
        name = nameOf(entries_[static_cast<size_t>(index)]).substr(size_t(internalRoot_.length())).toString();
    return index;
}

void TLDZipLibrary::listFolder(const TString& folder, TStringList& list, bool wantFiles, bool wantFolders) const {
    if (!open_ || (!wantFiles && !wantFolders))
        return;
    const TString prefix = internalRoot_ + folder;
    const std::u16string_view key = prefix.view();
    std::unordered_set<std::u16string> folders;
    // Seeded with what the list already holds. The set compares exactly, so "S" and "s" count as
    // two folders.
    if (wantFolders)
        for (int i = 0; i < list.count(); ++i)
            folders.insert(list[i].str());
    // the entries below a folder lie together in the sorted index; only the component right
    // behind the prefix is copied, so a listing costs the size of its entries' names once
    const size_t skip = key.size();
    // Names that begin with the prefix are never below it, so the search lands on the first of
    // them and the first mismatch ends the run.
    for (size_t i = lowerBound(key); i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        const TZipName name = nameOf(e);
        if (ldlib::compareFoldedUnits(name.substr(0, skip), key) != 0)
            break;
        // With the prefix "parts\" (skip 6), "parts\s\a.dat" has its separator at 7 and yields the
        // folder "s"; "parts\a.dat" has none and yields the file "a.dat".
        const size_t sep = name.find(u'\\', skip);
        bool isFolder = e.isFolder;
        size_t length = name.size() - skip;
        if (sep != TZipName::npos) {
            length = sep - skip;  // a member deeper down names a sub-folder, "x\" names x
            isFolder = isFolder || sep + 1 < name.size();
        }
        // The entry of the listed folder itself, or a path with an empty component here.
        if (length == 0)
            continue;
        const TString rest = name.substr(skip, length).toString();
        if (isFolder) {
            if (wantFolders && folders.insert(rest.str()).second)
                list.add(rest);
        } else if (wantFiles) {
            // Files are not checked for duplicates: two members of one name are listed twice.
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
        const TZipName name = nameOf(e);
        size_t start = 0;
        // Only components followed by "\" are tested, so a plain file called "p" does not make a
        // root.
        for (size_t sep = name.find(u'\\'); sep != TZipName::npos && sep > start;
             start = sep + 1, sep = name.find(u'\\', start)) {
            const TZipName component = name.substr(start, sep - start);
            if (ldlib::compareFoldedUnits(component, std::u16string_view(u"parts")) == 0 ||
                ldlib::compareFoldedUnits(component, std::u16string_view(u"p")) == 0) {
                // For "ldraw\parts\a.dat" start is 6, giving "ldraw\"; for "parts\a.dat" it is 0,
                // giving an empty root.
                result = name.substr(0, start).toString();
                return true;
            }
            // Gives up this entry only; the search goes on with the next one.
            if (ldlib::compareFoldedUnits(component, std::u16string_view(u"__macosx")) == 0)
                break;
        }
    }
    return false;
}

// Returns false for a closed archive, a missing member or data that cannot be read or unpacked,
// and bytes is empty in each case.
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
    // Rebuilt from the index entry; the name is not filled in.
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
    // Unpacking is skipped when the stored bytes could not be read.
    ok = ok && TZipArchive::unpack(member, stored, bytes);
    if (!ok) {
        bytes.clear();
        logIf(log, logLevelError, "Could not decompress data from file \"%s\".",
              ldlib::shownPath(archivePath_).c_str());
        return false;
    }
    // Written on success only, with the full stored name, so it includes the internal root even
    // when applyRoot is off.
    if (outPath)
        *outPath = archivePath_ + TString(u"\\") + nameOf(entry).toString();
    return true;
}

bool TLDZipLibrary::readMember(const TString& name, TStringList& lines, TString* outPath, TLogSink* log,
                               bool reportMissing) const {
    std::string bytes;
    // On failure lines keeps its former content.
    if (!readMemberBytes(name, bytes, true, outPath, log, reportMissing))
        return false;
    lines.loadFromBuffer(bytes.data(), static_cast<int>(bytes.size()));
    return true;
}
