/*
 * Folds, splits and checks library paths, and finds the on-disk spelling of names whose letter
 * case may differ. matchFolderCase() starts at the root and hands the rest to matchNameBelow(),
 * which resolves one component at a time through matchEntry(). Every candidate in a folder is
 * compared, so the result does not depend on listing order. Names are changed only after a
 * complete match.
 */
#include "ldraw/library/LibraryPaths.h"

#include <algorithm>
#include <vector>

#include "foundation/platform/FileSys.h"

namespace ldlib {

std::u16string folded(const TString& text) {
    std::u16string out(text.str());
    for (char16_t& u : out)
        u = TString::lowerAscii(u);
    return out;
}

// The caller passes the folded forms so that they can be reused; the originals only break ties.
// "Car.dat" and "car.dat" fold alike, and "Car.dat" comes first because 'C' is the smaller unit.
bool foldedLess(const std::u16string& aFolded, const TString& a, const std::u16string& bFolded, const TString& b) {
    if (aFolded != bFolded)
        return aFolded < bFolded;
    return a.str() < b.str();
}


bool isAbsoluteName(const TString& name) {
    if (name.isEmpty())
        return false;
    if (name[0] == u'\\' || name[0] == u'/')
        return true;
    // "C:\parts" is absolute, but "C:parts" and a bare "C:" are not.
    return name.length() > 2 && name[1] == u':' && (name[2] == u'\\' || name[2] == u'/');
}

namespace {

// Calls visit with every part of a path between backslashes (empty parts too) until it answers
// false; answers whether every part was visited.
template <class Visit>
bool eachPathPart(const std::u16string& s, Visit visit) {
    size_t start = 0;
    // The "<=" gives a trailing backslash its final empty part: "a\" yields "a" and "". An empty
    // text yields one empty part.
    while (start <= s.size()) {
        size_t end = s.find(u'\\', start);
        if (end == std::u16string::npos)
            end = s.size();
        if (!visit(s.substr(start, end - start)))
            return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

bool isSafeRelative(const TString& name) {
    if (name.isEmpty() || isAbsoluteName(name))
        return false;
    // Splits at backslashes only, so the name must already be in that form. Empty parts are
    // accepted.
    return eachPathPart(name.str(), [](const std::u16string& part) { return part != u"." && part != u".."; });
}

std::vector<TString> pathComponents(const TString& path) {
    std::vector<TString> out;
    // Leading, doubled and trailing backslashes leave no trace: "\parts\\s\" gives "parts" and
    // "s".
    eachPathPart(path.str(), [&](const std::u16string& part) {
        if (!part.empty())
            out.emplace_back(part);
        return true;
    });
    return out;
}

namespace {

// The entry of folder that best matches part, of the wanted kind; false when there is none.
bool matchEntry(const TString& folder, const TString& part, bool wantFile, TString& found) {
    const std::u16string key = folded(part);
    bool have = false;
    std::u16string bestFolded;
    TString best;
    zplat::listDirKinds(folder.toUtf8(), [&](const std::string& raw, zplat::EntryKind kind) {
        if (kind != (wantFile ? zplat::EntryKind::file : zplat::EntryKind::folder))
            return;
        TString name(raw, true);
        // Once the exact spelling is held nothing may replace it, not even a name that sorts
        // earlier.
        if (best.str() == part.str() && have)
            return;  // the exact spelling is already taken
        std::u16string f = folded(name);
        if (f != key)
            return;
        // Takes the first match, then the exact spelling or a name earlier in order. For "parts",
        // with "Parts" and "PARTS" on disk, "PARTS" wins whichever is listed first.
        if (!have || name.str() == part.str() || foldedLess(f, name, bestFolded, best)) {
            best = name;
            bestFolded = f;
            have = true;
        }
    });
    if (have)
        found = best;
    return have;
}

}  // namespace

bool matchNameBelow(const TString& folder, TString& name, bool lastIsFile) {
    TString base(folder);
    // An empty folder stays empty and does not become the root.
    if (!base.isEmpty() && base.last() != u'\\')
        base += u'\\';
    std::vector<TString> parts = pathComponents(name.withBackslashes());
    if (parts.empty())
        return false;
    TString result;
    for (size_t i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        TString found;
        // Searches below the components already found, in their disk spelling, which a
        // case-sensitive file system needs. One missing component fails the whole name.
        if (!matchEntry(base + result, parts[i], last && lastIsFile, found))
            return false;
        result += found;
        if (!last)
            result += u'\\';
    }
    name = result;
    return true;
}

bool matchFolderCase(TString& folder) {
    // Only paths from the root are handled; one that starts with a drive letter is refused.
    if (folder.isEmpty() || folder[0] != u'\\')
        return false;
    if (zplat::fileInfo(folder.toUtf8()).isDir)
        return true;  // the exact spelling exists, and it wins over other spellings
    TString rest = folder.mid(1);
    if (!matchNameBelow(TString(u"\\"), rest, false))
        return false;
    folder = TString(u"\\") + rest;
    // The matched name comes back without a trailing backslash, so it is added again here.
    if (folder.last() != u'\\')
        folder += u'\\';
    return true;
}

}  // namespace ldlib
