/*
 * Parses and writes the settings lines of library locations and tests the locations for a file.
 * Both parsing constructors end in normalize, which derives the flags from path, shadow and type;
 * hasFile relies on those flags, so a change to one of the three fields needs another normalize.
 * The list owns its entries through pointers and asks them in order, and the first one that holds
 * the file wins. Zip archives already open in the sources object are reused for that test.
 */
#include "ldraw/library/TLDSearchPathEntry.h"

#include <iterator>
#include <utility>

#include "foundation/TLogManager.h"
#include "ldraw/library/LibraryPaths.h"
#include "ldraw/library/TLDLibrarySources.h"
#include "ldraw/library/TLDZipLibrary.h"
#include "ldraw/meta/TLDVocabulary.h"

namespace {

const TString kNone("none");
constexpr int kTypeCount = static_cast<int>(std::size(searchPathTypeKeys));

// The index in searchPathTypeKeys is the type number, so the table must keep the order of TType.
// An unknown or empty word gives sptUser.
int typeOfWord(const TString& word) {
    for (int i = 0; i < kTypeCount; ++i)
        if (word.equals(TString(searchPathTypeKeys[i]), true))
            return i;
    return TLDSearchPathEntry::sptUser;
}

bool endsWithSeparator(const TString& s) { return !s.isEmpty() && s.last() == u'\\'; }

}  // namespace

TLDSearchPathEntry::TLDSearchPathEntry(const TString& line) {
    // pieces between the arrows, trimmed; an empty piece keeps its place
    std::vector<TString> pieces;
    const TString arrow("->");
    int start = 0;
    for (;;) {
        const int at = line.find(arrow, start);
        pieces.push_back(line.mid(start, at < 0 ? -1 : at - start).trimmed());
        if (at < 0)
            break;
        start = at + arrow.length();
    }
    // Pads a short line with empty pieces, so that the three reads below stay in range, and drops
    // whatever follows the third piece. A line "off" alone gives an official entry with an empty
    // path.
    pieces.resize(3);
    type = typeOfWord(pieces[0]);
    path = pieces[1];
    shadow = pieces[2];
    // false keeps an empty shadow setting empty; as "none" it would count as set, and
    // assignDefaultShadow could no longer fill it.
    normalize(false);
}

TLDSearchPathEntry::TLDSearchPathEntry(int type, const TString& path, const TString& shadow)
    : path(path), shadow(shadow), type(type) {
    normalize(false);
}

void TLDSearchPathEntry::normalize(bool defaultShadow) {
    if (type < sptUser || type > sptDonors)
        type = sptUser;
    // The trailing "\" alone decides: "\lib\a.zip" is taken as an archive, "\lib\a\" as a folder,
    // without a look at the disk.
    isArchive = !path.isEmpty() && !endsWithSeparator(path);
    if (!isLibrary()) {
        if (isArchive)
            path += u'\\';
        isArchive = false;
        shadow.clear();
    }
    if (defaultShadow && shadow.isEmpty())
        shadow = kNone;
    hasShadow = !shadow.isEmpty() && shadow != kNone;
    shadowIsArchive = hasShadow && !endsWithSeparator(shadow);
}

// An existing "none" counts as a setting and stays. A call for one library type also writes "none"
// into empty entries of the other type, so a later call for that other type finds them set and
// returns false.
bool TLDSearchPathEntry::assignDefaultShadow(const TString& shadowPath, int libraryType) {
    if (isLibrary() && (libraryType == type || libraryType == 4)) {
        if (!shadow.isEmpty())
            return false;
        if (!shadowPath.isEmpty()) {
            shadow = shadowPath;
            hasShadow = true;
            shadowIsArchive = !endsWithSeparator(shadow);
            return true;
        }
    }
    if (shadow.isEmpty()) {
        shadow = kNone;
        hasShadow = false;
        shadowIsArchive = false;
    }
    return false;
}

bool TLDSearchPathEntry::hasFile(TString& name, const TLDLibrarySources* sources, TLogSink* log) const {
    if (name.isEmpty() || path.isEmpty())
        return false;
    if (isArchive) {
        const TLDZipLibrary* library = sources ? sources->findZipLibrary(path) : nullptr;
        // Declared outside the block below because library points into it until the function
        // returns.
        std::unique_ptr<TLDZipLibrary> temporary;
        if (!library) {
            temporary = std::make_unique<TLDZipLibrary>(path, log);
            library = temporary.get();
        }
        // The search works on a copy, so name changes only on success; findFile depends on this
        // when it hands the same name to the next entry.
        TString found = name.withBackslashes();
        const int index = library->findEntry(found, true);
        if (index < 0 || library->entryIsFolder(index))
            return false;
        name = found;
        return true;
    }
    TString found(name);
    if (!ldlib::matchNameBelow(path, found, true))
        return false;
    name = found;
    return true;
}

// A type outside the key table is written as a user entry. An empty shadow leaves the line ending
// in "->", which the parsing constructor reads back as empty.
TString TLDSearchPathEntry::getConfigLine() const {
    const int t = type >= 0 && type < kTypeCount ? type : static_cast<int>(sptUser);
    TString line(searchPathTypeKeys[t]);
    line += "->";
    line += path;
    line += "->";
    line += shadow;
    return line;
}

// ---------------------------------------------------------------------------------------------

TLDSearchPathEntryList::~TLDSearchPathEntryList() = default;

TLDSearchPathEntry& TLDSearchPathEntryList::add(const TLDSearchPathEntry& entry) {
    entries_.push_back(std::make_unique<TLDSearchPathEntry>(entry));
    return *entries_.back();
}

void TLDSearchPathEntryList::clear() { entries_.clear(); }

void TLDSearchPathEntryList::assign(const TLDSearchPathEntryList& other) {
    // Without this test clear would delete the entries that are about to be copied.
    if (&other == this)
        return;
    clear();
    for (const auto& e : other.entries_)
        add(*e);
}

// found points at an entry owned by this list and is valid only until that entry is removed or the
// list is cleared.
bool TLDSearchPathEntryList::findFile(TString& name, const TLDSearchPathEntry*& found,
                                      const TLDLibrarySources* sources, TLogSink* log) const {
    found = nullptr;
    for (const auto& e : entries_) {
        if (e->hasFile(name, sources, log)) {
            found = e.get();
            return true;
        }
    }
    return false;
}

// An entry being edited passes its own index as skipIndex, otherwise it would be reported as its
// own duplicate.
bool TLDSearchPathEntryList::isUniqueEntry(const TLDSearchPathEntry& entry, bool ignoreCase, int skipIndex) const {
    for (int i = 0; i < count(); ++i)
        if (i != skipIndex && at(i).type == entry.type && at(i).path.equals(entry.path, ignoreCase))
            return false;
    return true;
}

bool TLDSearchPathEntryList::isUniquePath(const TString& path, bool ignoreCase, int skipIndex) const {
    for (int i = 0; i < count(); ++i)
        if (i != skipIndex && at(i).path.equals(path, ignoreCase))
            return false;
    return true;
}

void TLDSearchPathEntryList::removeAt(int index) { entries_.erase(entries_.begin() + index); }

// Exchanges the pointers, not the records, so references to either entry stay valid and follow it
// to its new index.
void TLDSearchPathEntryList::swap(int a, int b) {
    std::swap(entries_[static_cast<size_t>(a)], entries_[static_cast<size_t>(b)]);
}
