/*
 * Holds text as UTF-16 units, converts it to and from bytes, and compares, searches, edits and
 * cuts it into words and identifiers. Bytes that form no valid UTF-8 are kept as units 0xDC00 +
 * byte, which toUtf8 turns back into the same bytes, so they survive a round trip. Positions and
 * lengths count units, not characters, and the find methods return -1 when nothing matches. Most
 * file-local helpers work on single units or runs of them and keep no state between calls.
 */
#include "foundation/TString.h"

#include <algorithm>
#include <cstring>

// ---------------------------------------------------------------------------------------------
// UTF-8 decoding

namespace {

// The escaped bytes are 0x80 or above, so the result lies in 0xDC80 to 0xDCFF, the range toUtf8
// maps back: 0xFF becomes 0xDCFF.
inline char16_t escapeUnit(uint8_t b) { return static_cast<char16_t>(0xDC00 + b); }

}  // namespace

// Takes the first byte of a character and returns the number of units written. ASCII and invalid
// lead bytes are finished at once; a valid lead byte is stored, gives 0, and leaves in lo_ and hi_
// the range allowed for the second byte. It must run only when no bytes are waiting, because it
// overwrites them.
int TUtf8Decoder::start(uint8_t b, char16_t* out) {
    if (b < 0x80) {
        out[0] = b;
        return 1;
    }
    lo_ = 0x80;
    hi_ = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        expected_ = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        expected_ = 3;
        if (b == 0xE0)
            lo_ = 0xA0;  // no overlong forms
        else if (b == 0xED)
            hi_ = 0x9F;  // no encoded surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        expected_ = 4;
        if (b == 0xF0)
            lo_ = 0x90;
        else if (b == 0xF4)
            hi_ = 0x8F;  // nothing beyond U+10FFFF
    } else {
        // stray continuation byte, C0, C1, F5..FF
        out[0] = escapeUnit(b);
        return 1;
    }
    bytes_[0] = b;
    count_ = 1;
    return 0;
}

// Returns how many units b released, 0 while a character is incomplete. At worst three waiting
// bytes come out as escapes and b adds one more, which makes four units.
int TUtf8Decoder::push(uint8_t b, char16_t out[kMaxUnits]) {
    if (count_ == 0)
        return start(b, out);
    // Only the second byte can have a narrowed range; later ones may be any continuation byte.
    uint8_t lo = count_ == 1 ? lo_ : 0x80;
    uint8_t hi = count_ == 1 ? hi_ : 0xBF;
    if (b < lo || b > hi) {
        // the pending bytes do not form a character: release them, then start again with b
        int n = flush(out);
        return n + start(b, out + n);
    }
    bytes_[count_++] = b;
    if (count_ < expected_)
        return 0;
    count_ = 0;
    if (expected_ == 2) {
        out[0] = static_cast<char16_t>(((bytes_[0] & 0x1F) << 6) | (bytes_[1] & 0x3F));
        return 1;
    }
    if (expected_ == 3) {
        out[0] = static_cast<char16_t>(((bytes_[0] & 0x0F) << 12) | ((bytes_[1] & 0x3F) << 6) | (bytes_[2] & 0x3F));
        return 1;
    }
    uint32_t cp = (static_cast<uint32_t>(bytes_[0] & 0x07) << 18) | (static_cast<uint32_t>(bytes_[1] & 0x3F) << 12) |
                  (static_cast<uint32_t>(bytes_[2] & 0x3F) << 6) | (bytes_[3] & 0x3F);
    // Characters above 0xFFFF become a surrogate pair. U+1F600 leaves 0xF600 here; its upper part
    // 0x3D gives 0xD83D and its lower ten bits 0x200 give 0xDE00.
    cp -= 0x10000;
    out[0] = static_cast<char16_t>(0xD800 + (cp >> 10));
    out[1] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    return 2;
}

// Gives up on the waiting bytes, writes each as an escape unit and returns their number. It must
// also be called at the end of the input, or a truncated character would vanish.
int TUtf8Decoder::flush(char16_t out[kMaxUnits]) {
    int n = count_;
    for (int i = 0; i < n; ++i)
        out[i] = escapeUnit(bytes_[i]);
    count_ = 0;
    return n;
}

// ---------------------------------------------------------------------------------------------
// Construction and encodings

namespace {

// The byte is sign-extended whether or not plain char is signed, so 0xE9 becomes 0xFFE9. toNarrow
// keeps the low byte and gets 0xE9 back.
inline char16_t widenByte(char c) {
    return static_cast<char16_t>(static_cast<int16_t>(static_cast<signed char>(c)));
}

void widenInto(std::u16string& out, const char* data, size_t size) {
    out.resize(size);
    for (size_t i = 0; i < size; ++i)
        out[i] = widenByte(data[i]);
}

bool hasUnit(const std::u16string& set, char16_t u) { return set.find(u) != std::u16string::npos; }

}  // namespace

TString::TString(const char* text, bool utf8) {
    if (!text)
        return;
    size_t n = std::strlen(text);
    if (utf8)
        appendUtf8(text, n);
    else
        widenInto(text_, text, n);
}

TString::TString(const std::string& text, bool utf8) {
    if (utf8)
        appendUtf8(text.data(), text.size());
    else
        widenInto(text_, text.data(), text.size());
}

TString::TString(const char16_t* text) {
    if (text)
        text_ = text;
}

TString::TString(const TString& a, const TString& b) {
    text_.reserve(a.text_.size() + b.text_.size());
    text_ = a.text_;
    text_ += b.text_;
}

TString& TString::operator+=(const char* ascii) {
    if (ascii)
        while (*ascii)
            text_ += widenByte(*ascii++);
    return *this;
}

void TString::appendUtf8(const char* data, size_t size) {
    // Decoding gives at most one unit per byte, so a single reservation is enough.
    text_.reserve(text_.size() + size);
    TUtf8Decoder dec;
    char16_t units[TUtf8Decoder::kMaxUnits];
    for (size_t i = 0; i < size; ++i) {
        uint8_t b = static_cast<uint8_t>(data[i]);
        // The shortcut needs an empty decoder. Otherwise push has to release the waiting bytes
        // first, or they would come out after b.
        if (b < 0x80 && !dec.hasPending()) {
            text_ += b;
            continue;
        }
        int n = dec.push(b, units);
        text_.append(units, static_cast<size_t>(n));
    }
    // Each call finishes its own decoding, so a character split over two calls becomes escape
    // units instead of one character.
    int n = dec.flush(units);
    text_.append(units, static_cast<size_t>(n));
}

void TString::assignUtf8(const char* text) {
    text_.clear();
    if (text)
        appendUtf8(text, std::strlen(text));
}

void TString::assignUtf8(const std::string& text) {
    text_.clear();
    appendUtf8(text.data(), text.size());
}

// Joins surrogate pairs into four bytes, returns escape units to their single byte and writes the
// remaining units, other lone surrogates included, in one to three bytes. The result is therefore
// valid UTF-8 only if the text has no unpaired surrogates.
std::string TString::toUtf8() const {
    std::string out;
    out.reserve(text_.size() + text_.size() / 4);
    const size_t n = text_.size();
    for (size_t i = 0; i < n; ++i) {
        uint32_t u = text_[i];
        if (u < 0x80) {
            out += static_cast<char>(u);
        } else if (u < 0x800) {
            // For example 0xE9 gives 0xC3 0xA9.
            out += static_cast<char>(0xC0 | (u >> 6));
            out += static_cast<char>(0x80 | (u & 0x3F));
        } else if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n && text_[i + 1] >= 0xDC00 && text_[i + 1] <= 0xDFFF) {
            uint32_t cp = 0x10000 + ((u - 0xD800) << 10) + (text_[i + 1] - 0xDC00u);
            ++i;
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (u >= 0xDC80 && u <= 0xDCFF) {
            out += static_cast<char>(u - 0xDC00);  // an escaped byte goes back as itself
        } else {
            out += static_cast<char>(0xE0 | (u >> 12));
            out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return out;
}

// Writes one byte per unit. Units that came from widenByte are restored exactly; others lose their
// upper byte.
std::string TString::toNarrow() const {
    std::string out(text_.size(), '\0');
    for (size_t i = 0; i < text_.size(); ++i)
        out[i] = static_cast<char>(text_[i] & 0xFF);
    return out;
}

std::string TString::toAscii(char replacement) const {
    std::string out(text_.size(), '\0');
    for (size_t i = 0; i < text_.size(); ++i)
        out[i] = text_[i] < 0x80 ? static_cast<char>(text_[i]) : replacement;
    return out;
}

// Gives UTF-8 of at most 1023 bytes, cut between characters.
std::string TString::toMultiByte() const {
    std::string s = toUtf8();
    if (s.size() > 1023) {
        // cut before the character that the 1024th byte belongs to
        size_t end = 1023;
        // If a three-byte character covers indexes 1022 to 1024, s[1023] is a continuation byte;
        // end steps back to the lead byte at 1022, and 1022 bytes remain.
        for (int back = 0; back < 3 && end > 0 && (static_cast<uint8_t>(s[end]) & 0xC0) == 0x80; ++back)
            --end;
        if ((static_cast<uint8_t>(s[end]) & 0xC0) != 0xC0)
            end = 1023;  // a run of raw continuation bytes: any cut keeps them as they are
        s.resize(end);
    }
    return s;
}

// ---------------------------------------------------------------------------------------------
// Case and simple edits

void TString::setCase(int mode) {
    if (mode > 0)
        for (char16_t& u : text_)
            u = upperAscii(u);
    else if (mode < 0)
        for (char16_t& u : text_)
            u = lowerAscii(u);
}

void TString::capitalize() {
    if (!text_.empty())
        text_[0] = upperAscii(text_[0]);
}

void TString::dropEnd(int n) {
    // An n beyond the length changes nothing instead of clearing the text.
    if (n > 0 && n <= length())
        text_.resize(text_.size() - static_cast<size_t>(n));
}

void TString::erase(int pos, int count) {
    if (pos < 0 || pos > length())
        return;
    // A count past the end is cut to what is left. -1 erases to the end; 0 and other negative
    // counts do nothing.
    if (count > 0)
        text_.erase(static_cast<size_t>(pos), static_cast<size_t>(std::min(count, length() - pos)));
    else if (count == -1)
        text_.erase(static_cast<size_t>(pos));
}

void TString::trim(bool left, bool right) {
    // Cutting the right end first leaves fewer units to move when the left part is erased.
    if (right) {
        size_t end = text_.size();
        while (end > 0 && isWhitespace(text_[end - 1]))
            --end;
        text_.resize(end);
    }
    if (left) {
        size_t start = 0;
        while (start < text_.size() && isWhitespace(text_[start]))
            ++start;
        text_.erase(0, start);
    }
}

TString TString::trimmed(bool left, bool right) const { return TString(trimmed(text_, left, right)); }

// The result is a view into the caller's storage and is valid only as long as that is. The left
// loop stops at end, so a blank text gives an empty view.
std::u16string_view TString::trimmed(std::u16string_view text, bool left, bool right) {
    size_t start = 0;
    size_t end = text.size();
    if (right)
        while (end > 0 && isWhitespace(text[end - 1]))
            --end;
    if (left)
        while (start < end && isWhitespace(text[start]))
            ++start;
    return text.substr(start, end - start);
}

void TString::removeWhitespace() {
    text_.erase(std::remove_if(text_.begin(), text_.end(), isWhitespace), text_.end());
}

void TString::replaceChar(char16_t from, char16_t to) {
    if (from == to)
        return;
    std::replace(text_.begin(), text_.end(), from, to);
}

void TString::replace(const TString& what, const TString& with, int from, int count) {
    // An empty what would match at every position, and the loop below would not end.
    if (what.isEmpty() || from < 0 || from > length())
        return;
    const std::u16string w = what.text_;  // the arguments may be this object
    const std::u16string r = with.text_;
    size_t pos = static_cast<size_t>(from);
    int done = 0;
    while ((pos = text_.find(w, pos)) != std::u16string::npos) {
        text_.replace(pos, w.size(), r);
        // Stepping over the inserted text keeps it from being searched again: replacing "a" by
        // "aa" turns "ba" into "baa" and stops.
        pos += r.size();
        // A count of 0 or less replaces every match.
        if (count > 0 && ++done >= count)
            break;
    }
}

TString TString::withCharsReplaced(const std::u16string& set, char16_t with) const {
    TString out(*this);
    for (char16_t& u : out.text_)
        if (hasUnit(set, u))
            u = with;
    return out;
}

void TString::appendPart(const TString& part, const TString& separator) {
    // An empty part adds no separator either, so joined lists get no empty places.
    if (part.isEmpty())
        return;
    // part may be this object, so it is copied before the separator changes the text.
    const std::u16string p = part.text_;
    if (!text_.empty() && !separator.isEmpty())
        text_ += separator.text_;
    text_ += p;
}

// An empty prefix changes nothing but still returns true.
bool TString::removePrefix(const TString& prefix) {
    if (prefix.length() > length() || text_.compare(0, prefix.text_.size(), prefix.text_) != 0)
        return false;
    text_.erase(0, prefix.text_.size());
    return true;
}

void TString::removeSuffix(const TString& suffix) {
    // The suffix must be shorter than the text, so a text equal to it stays instead of becoming
    // empty.
    if (!suffix.isEmpty() && suffix.length() < length() && endsWith(suffix))
        text_.resize(text_.size() - suffix.text_.size());
}

// ---------------------------------------------------------------------------------------------
// Tests and searches

namespace {

inline char16_t fold(char16_t u, bool ignoreCase) { return ignoreCase ? TString::lowerAscii(u) : u; }

}  // namespace

// The prefix bytes are widened and not decoded as UTF-8, so this overload suits ASCII prefixes. A
// null prefix gives false, an empty one true.
bool TString::startsWith(const char* prefix, bool ignoreCase) const {
    if (!prefix)
        return false;
    size_t n = std::strlen(prefix);
    if (n > text_.size())
        return false;
    for (size_t i = 0; i < n; ++i)
        if (fold(text_[i], ignoreCase) != fold(widenByte(prefix[i]), ignoreCase))
            return false;
    return true;
}

bool TString::startsWith(const TString& prefix, bool ignoreCase) const {
    if (prefix.length() > length())
        return false;
    for (size_t i = 0; i < prefix.text_.size(); ++i)
        if (fold(text_[i], ignoreCase) != fold(prefix.text_[i], ignoreCase))
            return false;
    return true;
}

bool TString::endsWith(const TString& suffix) const {
    // An empty suffix gives false, while startsWith accepts an empty prefix.
    if (suffix.isEmpty() || suffix.length() > length())
        return false;
    return text_.compare(text_.size() - suffix.text_.size(), suffix.text_.size(), suffix.text_) == 0;
}

int TString::find(char16_t u, int from, bool ignoreCase) const {
    if (from < 0)
        from = 0;
    u = fold(u, ignoreCase);
    for (int i = from; i < length(); ++i)
        if (fold(text_[static_cast<size_t>(i)], ignoreCase) == u)
            return i;
    return -1;
}

int TString::findLast(char16_t u, int from, bool ignoreCase) const {
    // A from outside the text means the last unit. For an empty text it becomes -1 and the loop
    // does not run.
    if (from < 0 || from >= length())
        from = length() - 1;
    u = fold(u, ignoreCase);
    for (int i = from; i >= 0; --i)
        if (fold(text_[static_cast<size_t>(i)], ignoreCase) == u)
            return i;
    return -1;
}

int TString::find(const TString& what, int from) const {
    // A negative from fails here, whereas the search for a single unit starts at 0 instead.
    if (from < 0 || from > length())
        return -1;
    size_t p = text_.find(what.text_, static_cast<size_t>(from));
    return p == std::u16string::npos ? -1 : static_cast<int>(p);
}

int TString::findLast(const TString& what) const {
    size_t p = text_.rfind(what.text_);
    return p == std::u16string::npos ? -1 : static_cast<int>(p);
}

int TString::findFirstOf(const std::u16string& set, int from) const {
    if (from < 0)
        from = 0;
    for (int i = from; i < length(); ++i)
        if (hasUnit(set, text_[static_cast<size_t>(i)]))
            return i;
    return -1;
}

int TString::findFirstNotOf(const std::u16string& set, int from) const {
    if (from < 0)
        from = 0;
    for (int i = from; i < length(); ++i)
        if (!hasUnit(set, text_[static_cast<size_t>(i)]))
            return i;
    return -1;
}

int TString::findWord(const TString& word, int from) const {
    if (isEmpty() || word.isEmpty())
        return -1;
    int p = find(word, from);
    if (p < 0)
        return -1;
    int end = p + word.length();
    bool before = p == 0 || text_[static_cast<size_t>(p - 1)] == u' ';
    bool after = end == length() || text_[static_cast<size_t>(end)] == u' ';
    return before && after ? p : -1;
}

// Gives the index of the first equal entry, count when none is equal, and ifEmpty for an empty
// text, which is not looked up. Callers must test for count before indexing the list.
int TString::indexInList(const std::string* list, int count, int ifEmpty, bool ignoreCase) const {
    if (isEmpty())
        return ifEmpty;
    for (int i = 0; i < count; ++i)
        if (compare(TString(list[i]), ignoreCase) == 0)
            return i;
    return count;
}

// Orders by the first differing unit; when one text begins the other, the shorter comes first.
// diffPos is the index of that unit or else the shorter length: "abc" against "abd" and "ab"
// against "abc" both give -1 with diffPos 2.
int TString::compare(const TString& other, bool ignoreCase, int& diffPos) const {
    const size_t n = std::min(text_.size(), other.text_.size());
    for (size_t i = 0; i < n; ++i) {
        char16_t a = fold(text_[i], ignoreCase);
        char16_t b = fold(other.text_[i], ignoreCase);
        if (a != b) {
            diffPos = static_cast<int>(i);
            return a > b ? 1 : -1;
        }
    }
    diffPos = static_cast<int>(n);
    if (text_.size() == other.text_.size())
        return 0;
    return text_.size() > other.text_.size() ? 1 : -1;
}

int TString::compare(const char* other, bool ignoreCase, int& diffPos) const {
    TString o(other);
    int r = compare(o, ignoreCase, diffPos);
    // This overload marks equality with diffPos -1, where the other one leaves the common length.
    if (r == 0)
        diffPos = -1;
    return r;
}

int TString::compare(const TString& other, bool ignoreCase) const {
    int diffPos = 0;
    return compare(other, ignoreCase, diffPos);
}

bool TString::equals(const TString& other, bool ignoreCase) const {
    if (!ignoreCase)
        return text_ == other.text_;
    // Folding works unit by unit and keeps the length, so different sizes settle the answer at
    // once.
    return text_.size() == other.text_.size() && compare(other, true) == 0;
}

namespace {

// Reads a number at pos (whitespace around it skipped); pos moves only when digits follow.
bool naturalNumber(const std::u16string& s, size_t& pos, uint64_t& value) {
    // Blanks are skipped on a local position. When no digit follows, the caller still sees them
    // and compares them as ordinary units.
    size_t p = pos;
    while (p < s.size() && TString::isWhitespace(s[p]))
        ++p;
    if (p >= s.size() || s[p] < u'0' || s[p] > u'9')
        return false;
    value = 0;
    while (p < s.size() && s[p] >= u'0' && s[p] <= u'9')
        value = value * 10 + static_cast<uint64_t>(s[p++] - u'0');
    while (p < s.size() && TString::isWhitespace(s[p]))
        ++p;
    pos = p;
    return true;
}

}  // namespace

// Compares runs of digits by value and other units one by one, so "part2" comes before "part10".
// Blanks around a number and leading zeros do not count: "a 01" equals "a1". A number sorts before
// any other unit, and a text that ends first comes first.
int TString::compareNatural(const TString& other, bool ignoreCase) const {
    const std::u16string& a = text_;
    const std::u16string& b = other.text_;
    size_t i = 0;
    size_t j = 0;
    while (i < a.size()) {
        if (j >= b.size())
            return 1;
        uint64_t va = 0;
        uint64_t vb = 0;
        bool na = naturalNumber(a, i, va);
        bool nb = naturalNumber(b, j, vb);
        if (na && nb) {
            if (va != vb)
                return va > vb ? 1 : -1;
            // Both numbers are consumed and either text may now be at its end, so the loop tests
            // must run again before a unit is read.
            continue;
        }
        if (na)
            return -1;
        if (nb)
            return 1;
        char16_t ca = fold(a[i], ignoreCase);
        char16_t cb = fold(b[j], ignoreCase);
        if (ca != cb)
            return ca > cb ? 1 : -1;
        ++i;
        ++j;
    }
    return j >= b.size() ? 0 : -1;
}

// ---------------------------------------------------------------------------------------------
// Pieces

TString TString::mid(int pos, int count, int caseMode) const {
    if (pos < 0 || pos >= length())
        return TString();
    int avail = length() - pos;
    // A negative count means the rest of the text, and a count that is too large is cut to it.
    if (count < 0 || count > avail)
        count = avail;
    if (count <= 0)
        return TString();
    TString out(text_.substr(static_cast<size_t>(pos), static_cast<size_t>(count)));
    if (caseMode != 0)
        out.setCase(caseMode);
    return out;
}

// Cuts at the first separator, which goes to neither side. Without one the whole text goes left;
// an empty separator is found at 0 and sends everything right. The results are stored last, so
// left or right may be this object.
void TString::splitAt(const TString& separator, TString& left, TString& right, bool trim) const {
    int p = find(separator, 0);
    TString l;
    TString r;
    if (p < 0) {
        l = *this;
    } else {
        l = TString(text_.substr(0, static_cast<size_t>(p)));
        r = TString(text_.substr(static_cast<size_t>(p) + separator.text_.size()));
    }
    if (trim) {
        l.trim();
        r.trim();
    }
    left = std::move(l);
    right = std::move(r);
}

void TString::splitAtIndex(int pos, TString& left, TString& right, bool trim) const {
    TString l;
    TString r;
    // A position at or before 0 sends everything right, one at or past the end everything left. No
    // unit is lost at the cut.
    if (pos <= 0) {
        r = *this;
    } else if (pos < length()) {
        l = TString(text_.substr(0, static_cast<size_t>(pos)));
        r = TString(text_.substr(static_cast<size_t>(pos)));
    } else {
        l = *this;
    }
    if (trim) {
        l.trim();
        r.trim();
    }
    left = std::move(l);
    right = std::move(r);
}

// Returns the first run of non-blank units at or after from. next is set behind the blank that
// ended the word, possibly to length + 1, which a later call treats as the end. Without a word
// next gets from back, so repeated calls keep returning an empty text. from is taken by value, so
// one variable can serve as both arguments.
TString TString::wordAt(int from, int& next) const {
    int start = std::max(from, 0);
    while (start < length() && isWhitespace(text_[static_cast<size_t>(start)]))
        ++start;
    if (start >= length()) {
        next = from;
        return TString();
    }
    int end = start;
    while (end < length() && !isWhitespace(text_[static_cast<size_t>(end)]))
        ++end;
    next = end + 1;
    return TString(text_.substr(static_cast<size_t>(start), static_cast<size_t>(end - start)));
}

namespace {

// Lowers all letters except one that follows a non-letter, which becomes upper case. Everything
// before the first letter is dropped; after it, digits, "-" and "_" are kept and other units go.
// "3 Big box_a" gives "bigBox_A".
TString identifierPart(const TString& text) {
    TString out;
    bool started = false;
    bool upNext = false;
    for (int i = 0; i < text.length(); ++i) {
        char16_t c = text[i];
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c - u'A' + u'a');
        const bool letter = c >= u'a' && c <= u'z';
        if (!started) {
            if (!letter)
                continue;
            started = true;
        }
        if (letter) {
            out += upNext ? char16_t(c - u'a' + u'A') : c;
            upNext = false;
            continue;
        }
        upNext = true;
        if ((c >= u'0' && c <= u'9') || c == u'-' || c == u'_')
            out += c;
    }
    return out;
}

}  // namespace

TString TString::toIdentifier() const {
    // The last dot separates the extension and both halves are converted separately. Earlier dots
    // are dropped like other signs: "my.new.Txt" gives "myNew.txt".
    const int dot = findLast(u'.');
    if (dot < 0)
        return identifierPart(*this);
    TString out = identifierPart(mid(0, dot));
    out += u'.';
    out += identifierPart(mid(dot + 1));
    return out;
}

TString TString::firstWord(int n) const {
    if (n <= 0)
        return TString();
    // the n-th word; callers ask for the first
    int next = 0;
    TString word;
    for (int i = 0; i < n; ++i) {
        // next is both start and result, so each round continues behind the previous word. With
        // fewer than n words the result is empty.
        word = wordAt(next, next);
        if (word.isEmpty())
            break;
    }
    return word;
}

// Removes the first word with the blanks on both sides of it, so the remaining text starts with a
// word or is empty. A blank text is left as it is and gives defaultToken and false.
bool TString::popToken(TString& token, const TString& defaultToken) {
    size_t start = 0;
    while (start < text_.size() && isWhitespace(text_[start]))
        ++start;
    if (start >= text_.size()) {
        token = defaultToken;
        return false;
    }
    size_t end = start;
    while (end < text_.size() && !isWhitespace(text_[end]))
        ++end;
    std::u16string t = text_.substr(start, end - start);
    while (end < text_.size() && isWhitespace(text_[end]))
        ++end;
    text_.erase(0, end);
    token = TString(std::move(t));
    return true;
}

// Reads one quoted or bare token without changing the text. pos becomes -1 when the text is used
// up, and passing -1 back in gives an empty token again. The text "a b" c read from 0 gives a b
// with pos 5, then c with pos -1. A quote that is not closed takes the rest.
TString TString::readToken(int& pos) const {
    if (pos < 0) {
        pos = -1;
        return TString();
    }
    size_t p = static_cast<size_t>(pos);
    while (p < text_.size() && isWhitespace(text_[p]))
        ++p;
    if (p >= text_.size()) {
        pos = -1;
        return TString();
    }
    if (text_[p] == u'"') {
        size_t close = text_.find(u'"', p + 1);
        if (close == std::u16string::npos) {
            pos = -1;
            return TString(text_.substr(p + 1));
        }
        // pos can equal the length here; the next call then finds nothing and sets it to -1.
        pos = static_cast<int>(close + 1);
        return TString(text_.substr(p + 1, close - p - 1));
    }
    size_t end = p;
    while (end < text_.size() && !isWhitespace(text_[end]))
        ++end;
    pos = end < text_.size() ? static_cast<int>(end) : -1;
    return TString(text_.substr(p, end - p));
}

// Only the space character triggers quoting, not a tab. Quotes and backslashes inside are doubled,
// so a "b" becomes "a ""b""".
void TString::quoteIfSpaced() {
    if (text_.find(u' ') == std::u16string::npos)
        return;
    std::u16string out;
    out.reserve(text_.size() + 4);
    out += u'"';
    for (char16_t u : text_) {
        if (u == u'"' || u == u'\\')
            out += u;
        out += u;
    }
    out += u'"';
    text_ = std::move(out);
}

void TString::tidyName() {
    replaceChar(u'_', u' ');
    size_t p = 0;
    while ((p = text_.find(u"  ", p)) != std::u16string::npos)
        text_.erase(p, 2);
    trim();
}

void TString::makeCaption() {
    // tidyName runs first because it can change which unit stands at the front.
    tidyName();
    capitalize();
}

// Replaces unit by unit, so the length stays the same: "a b.c" becomes "a_b_c". A leading digit is
// kept, unlike in toIdentifier.
void TString::makeIdentifier() {
    for (char16_t& u : text_) {
        bool keep = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'-' ||
                    u == u'_';
        if (!keep)
            u = u'_';
    }
}

namespace {

// Appends part to out under the same letter rule as identifierPart: "Box 2 top" adds "box2Top".
// The flags start afresh in each call, so an extension begins in lower case again.
void camelPart(const std::u16string& part, std::u16string& out) {
    bool upperNext = false;
    bool letterSeen = false;
    for (char16_t u : part) {
        u = TString::lowerAscii(u);
        if (u >= u'a' && u <= u'z') {
            out += upperNext ? TString::upperAscii(u) : u;
            upperNext = false;
            letterSeen = true;
        } else if (letterSeen) {
            if (u == u'-' || u == u'_' || (u >= u'0' && u <= u'9'))
                out += u;
            upperNext = true;
        } else {
            upperNext = false;
        }
    }
}

}  // namespace

TString TString::toCamelIdent() const {
    std::u16string out;
    camelPart(fileBaseName().text_, out);
    TString ext = fileExt(0, false);
    // The dot is written only when there is an extension, so a plain name gets no trailing dot.
    if (!ext.isEmpty()) {
        out += u'.';
        camelPart(ext.text_, out);
    }
    return TString(std::move(out));
}

// Entry 0 is not compared, because 0 is also the answer for an unknown word; callers cannot tell
// the two apart. Case is ignored, and the first match wins.
int indexOfName(const TString& word, const char* const* names, int count) {
    for (int i = 1; i < count; ++i)
        if (word.equals(TString(names[i]), true))
            return i;
    return 0;
}
