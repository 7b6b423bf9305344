/*
 * Translates between keyword text and ids in both directions. Lookups compare whole words through
 * matchesEntry; findKeyword first narrows the candidates by word length, while findInTable scans
 * any caller's table in order. The text builders index the same keyword table, so a line is
 * written with the table's spelling.
 */
#include "ldraw/meta/TLDKeywordTable.h"

#include <algorithm>
#include <vector>

#include "foundation/TString.h"

namespace {

// The token equals the table text: table texts are widened byte by byte, as every 8-bit
// literal is.
bool matchesEntry(std::u16string_view token, const char* entry, bool ignoreCase) {
    const size_t n = token.size();
    size_t k = 0;
    for (; k < n && entry[k] != 0; ++k) {
        // Sign extension turns a byte such as 0xE9 into 0xFFE9, so only ASCII table text matches
        // the same character in a token.
        char16_t e = char16_t(int16_t(static_cast<signed char>(entry[k])));
        char16_t t = token[k];
        if (ignoreCase) {
            e = TString::lowerAscii(e);
            t = TString::lowerAscii(t);
        }
        if (e != t)
            return false;
    }
    // Both must end together: the token "STEP" does not match an entry "STEPS", nor the reverse.
    return k == n && entry[k] == 0;
}

constexpr size_t textLength(const char* text) {
    size_t n = 0;
    while (text[n])
        ++n;
    return n;
}

constexpr size_t longestKeyword() {
    size_t longest = 0;
    for (const char* text : TLDKeywordTable)
        longest = std::max(longest, textLength(text));
    return longest;
}

// The keyword ids by the length of their text, each list in table order (the first match wins).
struct TKeywordsByLength {
    static constexpr size_t kLongest = longestKeyword();
    // One list more than the longest length, so that a word of exactly that length has a valid
    // index.
    std::vector<TLDKeywordId> ids[kLongest + 1];

    TKeywordsByLength() {
        for (int i = 0; i < kwNone; ++i)
            ids[textLength(TLDKeywordTable[i])].push_back(TLDKeywordId(i));
    }
};

}  // namespace

int findInTable(std::u16string_view token, const char* const* table, int count, int ifEmpty, bool ignoreCase) {
    if (token.empty())
        return ifEmpty;
    for (int i = 0; i < count; ++i)
        if (matchesEntry(token, table[i], ignoreCase))
            return i;
    // A miss returns count, one past the last index, so callers must check it before indexing the
    // table.
    return count;
}

int findInTable(const TString& token, const char* const* table, int count, int ifEmpty, bool ignoreCase) {
    return findInTable(token.view(), table, count, ifEmpty, ignoreCase);
}

TLDKeywordId findKeyword(std::u16string_view word, TLDKeywordId ifEmpty) {
    if (word.empty())
        return ifEmpty;
    static const TKeywordsByLength byLength;
    // This guards the array index below: the longest keyword, SPRING_SECTION, has 14 units, so a
    // word of 15 ends here.
    if (word.size() > TKeywordsByLength::kLongest)
        return kwNone;
    for (TLDKeywordId id : byLength.ids[word.size()])
        if (matchesEntry(word, TLDKeywordTable[id], true))
            return id;
    return kwNone;
}

TLDKeywordId findKeyword(const TString& word, TLDKeywordId ifEmpty) { return findKeyword(word.view(), ifEmpty); }

TString keywordText(TLDKeywordId id) {
    if (id < 0 || id >= kwNone)
        return TString();
    return TString(TLDKeywordTable[id]);
}

TLDKeywordId leadingKeywordOf(TLDMetaID metaId) {
    if (metaId < 0 || metaId >= metaIdCount)
        return kwNone;
    return metaKeywordOf[metaId];
}

TString buildKeywordText(const TLDKeywordId* ids, int count, const TString& tail) {
    TString out("0");
    for (int i = 0; i < count; ++i) {
        // Skipped before the blank is added, so an unused id leaves no double space.
        if (ids[i] == kwNone)
            continue;
        out += u' ';
        out += keywordText(ids[i]);
    }
    if (!tail.isEmpty()) {
        out += u' ';
        out += tail;
    }
    return out;
}
