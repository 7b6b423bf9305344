#include "ldraw/model/TLDLineParser.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <type_traits>

#include "ldraw/meta/TCommentMetaLine.h"
#include "ldraw/meta/TLDKeywordTable.h"
#include "ldraw/meta/TLDMetaFactory.h"
#include "ldraw/meta/TLDTextMetaLine.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDGeometryLines.h"
#include "ldraw/model/TLDRefLine.h"
#include "ldraw/model/TLDSubFile.h"

// ---------------------------------------------------------------- TLDTokenReader

namespace {

constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,
                                        1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19};
constexpr uint64_t kExactMantissaLimit = uint64_t(1) << 53;

inline bool isBlank(char16_t u) { return u <= u' ' && TString::isWhitespace(u); }
inline uint32_t digitOf(char16_t u) { return uint32_t(u) - uint32_t(u'0'); }  // > 9 for no digit

}  // namespace

inline const char16_t* TLDTokenReader::tokenStart() const {
    const char16_t* p = text_.data() + std::min(size_t(std::max(pos_, 0)), text_.size());
    const char16_t* const end = text_.data() + text_.size();
    while (p < end && isBlank(*p))
        ++p;
    return p;
}

std::u16string_view TLDTokenReader::takeToken(const char16_t* start, const char16_t* p) {
    const char16_t* const end = text_.data() + text_.size();
    while (p < end && !isBlank(*p))
        ++p;
    pos_ = int(p - text_.data()) + 1;  // the separator behind the token goes with it
    return std::u16string_view(start, size_t(p - start));
}

std::u16string_view TLDTokenReader::next() {
    const char16_t* start = tokenStart();
    if (start == text_.data() + text_.size())
        return std::u16string_view();
    return takeToken(start, start + 1);
}

bool TLDTokenReader::readInteger(uint32_t& value) {
    const char16_t* const start = tokenStart();
    const char16_t* const end = text_.data() + text_.size();
    if (start == end)
        return false;
    // Plain decimals of up to nine digits are read on the way; every other token goes
    // through the full grammar.
    const char16_t* p = start;
    const bool negative = *p == u'-';
    if (negative)
        ++p;
    uint32_t v = 0;
    const char16_t* const digits = p;
    for (; p < end && p - digits < 9 && digitOf(*p) <= 9; ++p)
        v = v * 10 + digitOf(*p);
    if (p > digits && (p == end || isBlank(*p))) {
        pos_ = int(p - text_.data()) + 1;
        value = negative ? 0u - v : v;
        return true;
    }
    return TString::readInteger(takeToken(start, p), false, value);
}

int TLDTokenReader::readInt(int def) {
    uint32_t value = 0;
    return readInteger(value) ? int(value) : def;
}

unsigned TLDTokenReader::readUInt(unsigned def) {
    uint32_t value = 0;
    return readInteger(value) ? value : def;
}

namespace {

// The common form of a decimal token from p on, [-]digits[.digits] with at most 19 digits that
// make an exact quotient, read as TString::readDecimal reads it. p moves to where reading
// stopped; false, and value untouched, when the token is not of that form. With Terminated
// the text holds a 0 at end (a TString does), which ends the digits without a bounds check.
template <bool Terminated>
inline bool readPlainDecimal(const char16_t*& p, const char16_t* end, double& value) {
    auto more = [end](const char16_t* at) { return Terminated || at < end; };
    const bool negative = *p == u'-';
    if (negative)
        ++p;
    if (more(p)) {
        // A single digit, the most common number of all (rotation matrices hold 0, 1 and -1).
        const uint32_t digit = digitOf(*p);
        const char16_t* const behind = p + 1;
        if (digit <= 9 && (behind == end || isBlank(*behind))) {
            p = behind;
            value = negative ? -double(digit) : double(digit);
            return true;
        }
    }
    uint64_t mantissa = 0;
    const char16_t* const first = p;
    for (uint32_t d; more(p) && (d = digitOf(*p)) <= 9; ++p)
        mantissa = mantissa * 10 + d;
    const long digits = p - first;
    long fraction = 0;
    if (more(p) && (*p == u'.' || *p == u',')) {
        const char16_t* const fractionFirst = ++p;
        for (uint32_t d; more(p) && (d = digitOf(*p)) <= 9; ++p)
            mantissa = mantissa * 10 + d;
        fraction = p - fractionFirst;
    }
    if ((p != end && !isBlank(*p)) || digits + fraction > 19 || mantissa > kExactMantissaLimit)
        return false;
    const double v = double(mantissa) / kExactPowersOfTen[fraction];
    value = negative ? -v : v;
    return true;
}

}  // namespace

double TLDTokenReader::readDouble(double def) {
    const char16_t* const start = tokenStart();
    const char16_t* const end = text_.data() + text_.size();
    if (start == end)
        return def;
    const char16_t* p = start;
    double value = def;
    if (terminated_ ? readPlainDecimal<true>(p, end, value) : readPlainDecimal<false>(p, end, value)) {
        pos_ = int(p - text_.data()) + 1;
        return value;
    }
    return TString::readDecimal(takeToken(start, p), value) ? value : def;
}

template <bool Terminated>
void TLDTokenReader::readDoublesFrom(double* values, int count, double def) {
    const char16_t* const end = text_.data() + text_.size();
    const char16_t* p = tokenStart();
    const char16_t* tokenEnd = nullptr;  // of the last token read on the way
    for (int i = 0; i < count; ++i) {
        while ((Terminated || p < end) && isBlank(*p))
            ++p;
        if (p == end) {
            values[i] = def;
            continue;
        }
        const char16_t* const start = p;
        if (readPlainDecimal<Terminated>(p, end, values[i])) {
            tokenEnd = p;
            continue;
        }
        pos_ = int(start - text_.data());
        values[i] = readDouble(def);
        tokenEnd = nullptr;
        p = tokenStart();
    }
    if (tokenEnd)
        pos_ = int(tokenEnd - text_.data()) + 1;  // the separator behind the token goes with it
}

void TLDTokenReader::readDoubles(double* values, int count, double def) {
    if (terminated_)
        readDoublesFrom<true>(values, count, def);
    else
        readDoublesFrom<false>(values, count, def);
}

std::u16string_view TLDTokenReader::rest() const {
    if (pos_ >= int(text_.size()))
        return std::u16string_view();
    return text_.substr(size_t(std::max(pos_, 0)));
}

// ---------------------------------------------------------------- parseLDLine

namespace {

bool startsWith(std::u16string_view token, std::u16string_view prefix) {
    return token.size() >= prefix.size() && token.compare(0, prefix.size(), prefix) == 0;
}

// The type 0 line that starts behind the "0" token at keywordStart with keyword, whose id is
// given; the reader over text stands behind the keyword. The line is made with the raw text
// given.
std::unique_ptr<TLDLineBase> makeTypeZeroLine(TLDFile* file, TLDSubFile* subFile, const TString& text,
                                              const TString& given, int keywordStart,
                                              std::u16string_view keyword, TLDKeywordId id,
                                              TLDTokenReader& reader) {
    if (keyword.empty() || startsWith(keyword, u"//")) {
        reader = TLDTokenReader(text, keywordStart);
        return std::make_unique<TCommentMetaLine>(file, given, subFile);
    }
    if (id == kwOfficial || id == kwUnofficial || id == kwUnOfficialDash) {
        // Old-style file type line: exactly one more word, PRIMITIVE, PART or MODEL.
        TLDTokenReader look = reader;
        int second = findKeyword(look.next(), kwNone);
        bool alone = look.next().empty();
        if ((second == kwPrimitive || second == kwPart || second == kwModel) && alone) {
            // Its rest is the type word.
            if (std::unique_ptr<TLDMetaLineBase> meta = newMetaLineForKeyword(id, file, given, subFile))
                return meta;
        }
        id = kwNone;
    } else if (id == kwZarvo) {
        int subStart = reader.pos();
        TLDKeywordId sub = findKeyword(reader.next(), kwNone);
        std::unique_ptr<TLDMetaLineBase> meta = newZarvoMetaLine(sub, file, given, subFile);
        if (meta->getMetaID() == metaUnknownZarvo)  // its rest starts at the unknown keyword
            reader = TLDTokenReader(text, subStart);
        return meta;
    } else if (id != kwTexMapOnly) {
        if (std::unique_ptr<TLDMetaLineBase> meta = newMetaLineForKeyword(id, file, given, subFile))
            return meta;
    }
    reader = TLDTokenReader(text, keywordStart);
    if (startsWith(keyword, u"!"))
        return std::make_unique<TLDUnknownMetaLine>(file, given, subFile);
    return std::make_unique<TCommentMetaLine>(file, given, subFile);
}

// The line object for text, made with the raw text given (text or none).
std::unique_ptr<TLDLineBase> dispatchLine(TLDFile* file, TLDSubFile* subFile, const TString& text,
                                          const TString& given, TString& rest) {
    TLDTokenReader reader(text);
    bool texMapOnly = false;
    std::unique_ptr<TLDLineBase> line;
    while (!line) {
        int type = reader.readInt(-1);
        switch (type) {
        case 0: {
            const int keywordStart = reader.pos();
            const std::u16string_view keyword = reader.next();
            const TLDKeywordId id = findKeyword(keyword, kwNone);
            if (id == kwTexMapOnly) {
                // "0 !: " geometry: read the line type again behind the prefix.
                texMapOnly = true;
                continue;
            }
            line = makeTypeZeroLine(file, subFile, text, given, keywordStart, keyword, id, reader);
            break;
        }
        case 1: line = std::make_unique<TLDRefLine>(file, given, subFile); break;
        case 2: line = std::make_unique<TLDEdgeLine>(file, given, subFile); break;
        case 3: line = std::make_unique<TLDTriangleLine>(file, given, subFile); break;
        case 4: line = std::make_unique<TLDQuadLine>(file, given, subFile); break;
        case 5: line = std::make_unique<TCondEdgeLine>(file, given, subFile); break;
        default: line = std::make_unique<TLDEmptyLine>(file, given, subFile); break;
        }
    }
    line->setTexMapOnly(texMapOnly);
    rest.str().assign(reader.rest());
    return line;
}

}  // namespace

std::unique_ptr<TLDLineBase> parseLDLine(TLDFile* file, TLDSubFile* subFile, const TString& text, TString& rest) {
    return dispatchLine(file, subFile, text, text, rest);
}

std::unique_ptr<TLDLineBase> parseLDLine(TLDFile* file, TLDSubFile* subFile, TString&& text, TString& rest) {
    static const TString none;
    std::unique_ptr<TLDLineBase> line = dispatchLine(file, subFile, text, none, rest);
    line->takeRawText(std::move(text));
    return line;
}

// ---------------------------------------------------------------- newLDLine

std::unique_ptr<TLDLineBase> newLDLine(TLDLineKind lineKind, TLDSubFile* subFile) {
    if (!subFile)
        return nullptr;
    TLDFile* file = subFile->file();
    const TString empty;
    switch (lineKind) {
    case lkLine: return std::make_unique<TLDEdgeLine>(file, empty, subFile);
    case lkTriangle: return std::make_unique<TLDTriangleLine>(file, empty, subFile);
    case lkQuad: return std::make_unique<TLDQuadLine>(file, empty, subFile);
    case lkConLine: return std::make_unique<TCondEdgeLine>(file, empty, subFile);
    case lkFiller: return std::make_unique<TLDEmptyLine>(file, empty, subFile);
    case lkNone:
    case lkSubFile:
    case lkUnknownMLCadMeta:
    case lkUnknownZarvoMeta: return nullptr;
    default:
        if (lineKind < lkNone || lineKind >= lkCount)
            return nullptr;
        return newMetaLineOfKind(lineKind, file, subFile);
    }
}

// ---------------------------------------------------------------- shortest number texts

namespace {

// The plain decimal form with at most maxDigits significant digits and maxFraction fraction
// digits (and at most one integer digit more than maxDigits, far from the ends of the type's
// range): its digits as one integer and the number of fraction digits.
template <class View>
bool plainDecimal(View token, int maxDigits, int maxFraction, bool& negative, uint64_t& digits, int& fraction) {
    const size_t n = token.size();
    if (n == 0 || n > 40)
        return false;
    negative = token[0] == '-';
    size_t i = negative ? 1 : 0;
    const size_t intStart = i;
    digits = 0;
    int significant = 0;
    for (uint32_t d; i < n && (d = digitOf(char16_t(static_cast<std::make_unsigned_t<typename View::value_type>>(token[i])))) <= 9; ++i) {
        digits = digits * 10 + d;
        significant += digits != 0 ? 1 : 0;
    }
    const size_t intDigits = i - intStart;
    if (intDigits == 0 || (intDigits > 1 && token[intStart] == '0') || int(intDigits) > maxDigits + 1)
        return false;
    fraction = 0;
    if (i < n) {
        if (token[i] != '.')
            return false;
        for (uint32_t d; ++i < n && (d = digitOf(char16_t(static_cast<std::make_unsigned_t<typename View::value_type>>(token[i])))) <= 9;) {
            digits = digits * 10 + d;
            significant += digits != 0 ? 1 : 0;
            ++fraction;
        }
        if (i != n || fraction == 0 || fraction > maxFraction || token[n - 1] == '0')
            return false;
    }
    return significant <= maxDigits;
}

template <class T>
bool sameBits(T a, T b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

constexpr float kFloatPowersOfTen[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};

}  // namespace

// The digits and the power of ten are exact in the type (6 digits fit a float's 24 bits, 15 a
// double's 53, and every power up to 10^10 and 10^22 is exact), so one division rounds the
// token correctly, as a correct reading would.
namespace {

template <class View>
bool shortestFloat(View token, float value) {
    bool negative = false;
    uint64_t digits = 0;
    int fraction = 0;
    if (!plainDecimal(token, 6, 10, negative, digits, fraction))
        return false;
    const float read = float(digits) / kFloatPowersOfTen[fraction];
    return sameBits(negative ? -read : read, value);
}

template <class View>
bool shortestDouble(View token, double value) {
    bool negative = false;
    uint64_t digits = 0;
    int fraction = 0;
    if (!plainDecimal(token, 15, 19, negative, digits, fraction))
        return false;
    const double read = double(digits) / kExactPowersOfTen[fraction];
    return sameBits(negative ? -read : read, value);
}

template <class View>
bool integerText(View token, long long value) {
    char buf[24];
    const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, value);
    const size_t n = size_t(r.ptr - buf);
    if (r.ec != std::errc() || token.size() != n)
        return false;
    for (size_t k = 0; k < n; ++k)
        if (token[k] != typename View::value_type(buf[k]))
            return false;
    return true;
}

template <class View>
bool splitBlanks(View text, View* tokens, int max, int& count, View* rest) {
    // One pass by hand: the tokens are short, a search call for each costs more than it saves.
    count = 0;
    const auto* const data = text.data();
    const size_t n = text.size();
    size_t start = 0;
    for (size_t i = 0; i <= n; ++i) {
        if (i < n && data[i] != ' ')
            continue;
        if (i == start)
            return false;  // an empty token: a blank in front, two in a row or one behind
        tokens[count++] = View(data + start, i - start);
        start = i + 1;
        if (count == max) {
            if (rest) {
                *rest = start <= n ? View(data + start, n - start) : View();
                return start <= n;
            }
            return i == n;
        }
    }
    if (rest)
        *rest = View();
    return !rest;
}

}  // namespace

bool isShortestText(std::u16string_view token, float value) { return shortestFloat(token, value); }
bool isShortestText(std::u16string_view token, double value) { return shortestDouble(token, value); }
bool isShortestText(std::string_view token, float value) { return shortestFloat(token, value); }
bool isShortestText(std::string_view token, double value) { return shortestDouble(token, value); }
bool isIntegerText(std::u16string_view token, long long value) { return integerText(token, value); }
bool isIntegerText(std::string_view token, long long value) { return integerText(token, value); }

bool splitSingleBlanks(std::u16string_view text, std::u16string_view* tokens, int max, int& count,
                       std::u16string_view* rest) {
    return splitBlanks(text, tokens, max, count, rest);
}

bool splitSingleBlanks(std::string_view text, std::string_view* tokens, int max, int& count, std::string_view* rest) {
    return splitBlanks(text, tokens, max, count, rest);
}
