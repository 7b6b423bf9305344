// Small path helpers of the library code: case folding for look-ups, the form in which paths
// are shown, and letter-case matching against the disk that does not depend on the order in
// which the file system lists a folder.
#pragma once

#include <vector>

#include <string>
#include <string_view>

#include "foundation/TString.h"
#include "foundation/TShownPath.h"

namespace ldlib {

// The ASCII lower-cased units of a text: the key by which listings are sorted and searched.
std::u16string folded(const TString& text);

// The non-empty "\" separated components of a name.
std::vector<TString> pathComponents(const TString& name);

// Orders names by their folded form, then by their exact units, so that names differing only
// in case keep one fixed order.
bool foldedLess(const std::u16string& aFolded, const TString& a, const std::u16string& bFolded, const TString& b);
// The folded forms of a and b compared without making them: negative, 0 or positive. A and B
// are any views of UTF-16 units (size() and operator[]).
template <class A, class B>
int compareFoldedUnits(const A& a, const B& b) {
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        const char16_t x = TString::lowerAscii(a[i]);
        const char16_t y = TString::lowerAscii(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}
inline int compareFolded(std::u16string_view a, std::u16string_view b) { return compareFoldedUnits(a, b); }
// The same order as foldedLess on texts that are not folded yet.
inline bool lessFolded(std::u16string_view a, std::u16string_view b) {
    const int c = compareFolded(a, b);
    return c != 0 ? c < 0 : a < b;
}

// A path as the log shows it: "/" separators.
using ::shownPath;

// True for names that address a file by an absolute path: a leading "\" or "/", or a drive
// colon followed by a separator.
bool isAbsoluteName(const TString& name);

// True for a relative name ("\" separated) that stays below the folder it is joined to: not
// empty, not absolute and without "." or ".." components.
bool isSafeRelative(const TString& name);

// Finds the components of name below folder on disk, ignoring ASCII case: every component but
// the last must be a folder, the last a regular file (lastIsFile) or a folder. Among entries
// that differ only in case the exact spelling wins, else the first in folded-then-exact order.
// On success name takes the spelling on disk. folder itself is used as given.
bool matchNameBelow(const TString& folder, TString& name, bool lastIsFile);

// Matches the letter case of an absolute folder path (with its trailing "\") to the disk,
// component by component with the rules of matchNameBelow; the path is unchanged when a
// component is not found.
bool matchFolderCase(TString& folder);

}  // namespace ldlib
