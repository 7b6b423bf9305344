#include "ldraw/meta/TLDKeywordTable.h"

#include "foundation/TString.h"

int findInTable(std::u16string_view token, const char* const* table, int count, int ifEmpty, bool ignoreCase) {
    const size_t n = token.size();
    if (n == 0)
        return ifEmpty;
    for (int i = 0; i < count; ++i) {
        const char* entry = table[i];
        size_t k = 0;
        for (; k < n && entry[k] != 0; ++k) {
            // Table texts are widened byte by byte, as every 8-bit literal is.
            char16_t e = char16_t(int16_t(static_cast<signed char>(entry[k])));
            char16_t t = token[k];
            if (ignoreCase) {
                e = TString::lowerAscii(e);
                t = TString::lowerAscii(t);
            }
            if (e != t)
                break;
        }
        if (k == n && entry[k] == 0)
            return i;
    }
    return count;
}

int findInTable(const TString& token, const char* const* table, int count, int ifEmpty, bool ignoreCase) {
    return findInTable(token.view(), table, count, ifEmpty, ignoreCase);
}

TLDKeywordId findKeyword(std::u16string_view word, TLDKeywordId ifEmpty) {
    return TLDKeywordId(findInTable(word, TLDKeywordTable, int(std::size(TLDKeywordTable)), ifEmpty, true));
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
