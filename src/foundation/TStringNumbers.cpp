// Numbers as text. Formatting and parsing never depend on the process locale: "." is always
// written, and the readers take "." or "," as the decimal separator.
#include "foundation/TString.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>

#include "foundation/TMatrix.h"
#include "foundation/TVector.h"

// ---------------------------------------------------------------------------------------------
// Formatting

namespace {

const char kHexDigits[] = "0123456789ABCDEF";

// Digits of the value in the kind's base (no prefix, no padding).
void integerText(std::string& out, bool negative, uint64_t magnitude, int kind) {
    // Room enough: a 64-bit value has at most 20 decimal digits plus the sign, or 16 hexadecimal
    // digits. The digits are made from the last to the first, so the buffer is filled from its
    // end: 305 writes 5, 0, 3 backwards.
    char buf[24];
    char* end = buf + sizeof buf;
    char* p = end;
    if (kind == 0) {
        // The test is at the end so that 0 still gives one digit.
        do {
            *--p = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude);
        if (negative)
            *--p = '-';
    } else {
        do {
            *--p = kHexDigits[magnitude & 0xF];
            magnitude >>= 4;
        } while (magnitude);
    }
    out.assign(p, end);
}

// Kind 0 is decimal and the others are hexadecimal: 2 with "0x" in front, 3 with "#", the rest
// bare. The width counts digits without the prefix, so 255 with kind 2 and width 4 gives "0x00FF".
// A longer number is not cut.
std::string formatInteger(bool negative, uint64_t magnitude, int kind, int width) {
    std::string digits;
    integerText(digits, negative, magnitude, kind);
    if (width > 0 && static_cast<int>(digits.size()) < width)
        digits.insert(0, static_cast<size_t>(width) - digits.size(), '0');
    if (kind == 2)
        digits.insert(0, "0x");
    else if (kind == 3)
        digits.insert(0, "#");
    return digits;
}

std::string formatSigned(long value, int kind, int width) {
    // The cast keeps the low 32 bits, so -1 with kind 3 becomes "#FFFFFFFF" even where long has 64
    // bits.
    if (kind != 0 && value < 0)  // hexadecimal shows the 32-bit two's complement
        return formatInteger(false, static_cast<uint32_t>(value), kind, width);
    bool negative = value < 0;
    // Negated as unsigned, because -value would overflow for the smallest long.
    uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    return formatInteger(negative, magnitude, kind, width);
}

}  // namespace

TString::TString(long value, int kind, int width) : TString(formatSigned(value, kind, width)) {}

TString::TString(unsigned long value, int kind, int width)
    : TString(formatInteger(false, static_cast<uint64_t>(value), kind, width)) {}

TString::TString(const int& value) : TString(formatSigned(value, 0, 0)) {}

namespace {

// The text formatDouble appends, written into buf; answers its length.
size_t formatDoubleInto(char (&buf)[400], double value, int precision, bool trimZeros) {
    if (precision < 0)
        precision = 6;
    if (precision > 40)
        precision = 40;
    if (!std::isfinite(value))
        value = 0.0;
    // the largest double in fixed notation has 309 digits before the point
    std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, precision);
    size_t n = r.ec == std::errc() ? static_cast<size_t>(r.ptr - buf) : 0;
    if (trimZeros) {
        // Zeros are trimmed only behind a point, so the "100" made with precision 0 keeps its own.
        // "2.500" becomes "2.5", and "3.000" loses the zeros and then the point as well.
        size_t dot = std::string::npos;
        for (size_t i = 0; i < n; ++i)
            if (buf[i] == '.') {
                dot = i;
                break;
            }
        if (dot != std::string::npos) {
            while (n > dot + 1 && buf[n - 1] == '0')
                --n;
            if (n == dot + 1)
                --n;
        }
        // A small negative value such as -0.001 with precision 2 is first "-0.00", then "-0" after
        // trimming, and is finally written as "0".
        if (n == 2 && buf[0] == '-' && buf[1] == '0') {
            buf[0] = '0';
            n = 1;
        }
    }
    return n;
}

}  // namespace

// Appends to out and leaves what it already holds, which lets appendNumbers build a row of numbers
// in one string.
void TString::formatDouble(std::string& out, double value, int precision, bool trimZeros) {
    char buf[400];
    out.append(buf, formatDoubleInto(buf, value, precision, trimZeros));
}

// The value a reader gets back after value has been written with this precision: 0.12345 with
// precision 3 is written "0.123" and gives 0.123. It uses the same formatter and the same parser
// as the text routines, so the two cannot drift apart.
double TString::writtenValue(double value, int precision) {
    char buf[400];
    const size_t n = formatDoubleInto(buf, value, precision, true);
    char16_t units[400];
    for (size_t i = 0; i < n; ++i)
        units[i] = static_cast<char16_t>(buf[i]);
    double back = 0.0;
    readDecimal(std::u16string_view(units, n), back);
    return back;
}

TString::TString(double value, int precision, bool /*neutral*/, bool trimZeros) {
    // The user's locale is never applied: a "," written here would not read back everywhere.
    std::string s;
    formatDouble(s, value, precision, trimZeros);
    text_.assign(s.begin(), s.end());
}

void TString::appendFloat(double value, int precision, bool /*neutral*/, bool trimZeros) {
    std::string s;
    formatDouble(s, value, precision, trimZeros);
    text_.append(s.begin(), s.end());
}

void TString::appendInt(long value) {
    std::string s = formatSigned(value, 0, 0);
    text_.append(s.begin(), s.end());
}

// ---------------------------------------------------------------------------------------------
// Vectors and matrices

namespace {

// Writes the values with one blank between them and none at the ends: "1 2 3", or "[1 2 3]" with
// brackets.
void appendNumbers(std::string& out, const double* values, int count, int precision, bool trimZeros,
                   bool brackets) {
    if (brackets)
        out += '[';
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            out += ' ';
        TString::formatDouble(out, values[i], precision, trimZeros);
    }
    if (brackets)
        out += ']';
}

}  // namespace

TString::TString(const TPoint3& p, int precision, bool /*neutral*/, bool trimZeros, bool brackets) {
    const double v[3] = {p.x, p.y, p.z};
    std::string s;
    appendNumbers(s, v, 3, precision, trimZeros, brackets);
    text_.assign(s.begin(), s.end());
}

TString::TString(const TVec3& p, int precision, bool /*neutral*/, bool trimZeros, bool brackets) {
    const double v[3] = {p.x, p.y, p.z};
    std::string s;
    appendNumbers(s, v, 3, precision, trimZeros, brackets);
    text_.assign(s.begin(), s.end());
}

TString::TString(const TVec4& p, bool withW, int precision, bool /*neutral*/, bool trimZeros, bool brackets) {
    const double v[4] = {p.x, p.y, p.z, p.w};
    std::string s;
    appendNumbers(s, v, withW ? 4 : 3, precision, trimZeros, brackets);
    text_.assign(s.begin(), s.end());
}

TString::TString(const TMatrix& m, bool withPos, bool withRot, int precision, bool /*neutral*/, bool trimZeros,
                 bool brackets) {
    std::string s;
    // The position is row 3 of the matrix and comes before the rotation. With brackets, each group
    // of three gets its own pair, so position and rotation together make four bracketed groups.
    if (withPos) {
        const double pos[3] = {m.m[3][0], m.m[3][1], m.m[3][2]};
        appendNumbers(s, pos, 3, precision, trimZeros, brackets);
    }
    if (withPos && withRot)
        s += ' ';
    if (withRot) {
        // a b c is the first column of the 3x3 block, d e f the second, g h i the third
        for (int c = 0; c < 3; ++c) {
            if (c > 0)
                s += ' ';
            const double col[3] = {m.m[0][c], m.m[1][c], m.m[2][c]};
            appendNumbers(s, col, 3, precision, trimZeros, brackets);
        }
    }
    text_.assign(s.begin(), s.end());
}

// Plain numbers with trailing zeros trimmed and no brackets; both parts together give twelve
// numbers, x y z first.
TString ldrawMatrixText(const TMatrix& m, int precision, TMatrixTextParts parts) {
    return TString(m, (parts & mtPosition) != 0, (parts & mtRotation) != 0, precision, true, true, false);
}

TPoint3 TString::toPoint3(const TPoint3* def) const {
    TPoint3 p = def ? *def : TPoint3(0, 0, 0);
    // Numbers are popped from a copy, so this text stays whole.
    TString rest(*this);
    // The current value is passed as its own default, so a missing or unreadable number keeps what
    // def gave. "1 2" with a default of (7, 8, 9) gives (1, 2, 9).
    rest.popDouble(p.x, p.x);
    rest.popDouble(p.y, p.y);
    rest.popDouble(p.z, p.z);
    return p;
}

TVec4 TString::toVec4(bool withW, const TVec4* def) const {
    // Without withW the result has w = 1, whatever def holds.
    TVec4 v(0, 0, 0, 1);
    TString rest(*this);
    rest.popFloat(v.x, def ? def->x : 0.0f);
    rest.popFloat(v.y, def ? def->y : 0.0f);
    rest.popFloat(v.z, def ? def->z : 0.0f);
    if (withW)
        rest.popFloat(v.w, def ? def->w : 1.0f);
    return v;
}

namespace {

// Translation (0, 0, 0, 1) and column 3 of rows 0..2 zero: a pure rotation.
void clearPosition(TMatrix& m) {
    m.m[3][0] = m.m[3][1] = m.m[3][2] = 0.0;
    m.m[3][3] = 1.0;
    m.m[0][3] = m.m[1][3] = m.m[2][3] = 0.0;
}

}  // namespace

// Reads the position, then nine rotation numbers, as far as the flags ask for them. The default
// matrix counts for an empty text; once there is text, a missing or unreadable number becomes 0
// and is not taken from def.
TMatrix TString::toMatrix(bool withPos, bool withRot, const TMatrix* def) const {
    TMatrix m = def ? *def : TMatrix();
    TString rest = trimmed();
    // With no text the default is kept, but the part that was not asked for is reset, so the
    // caller gets a pure rotation or a pure position.
    if (rest.isEmpty()) {
        if (withRot && !withPos)
            clearPosition(m);
        else if (withPos && !withRot)
            m.resetRotation();
        return m;
    }
    if (withPos) {
        for (int i = 0; i < 3; ++i)
            rest.popDouble(m.m[3][i], 0.0);
        if (!withRot) {
            m.resetRotation();
            return m;
        }
    }
    // Neither part was asked for: the default goes back unchanged.
    if (!withRot)
        return m;
    double v[9];
    for (double& x : v)
        rest.popDouble(x, 0.0);
    m.set3x3(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]);
    // The default's position is still in the matrix at this point and has to be cleared for a pure
    // rotation.
    if (!withPos)
        clearPosition(m);
    return m;
}

// ---------------------------------------------------------------------------------------------
// Reading

namespace {

// 10^0 .. 10^22: every one is a double exactly.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
// Whole numbers up to 2^53 are exact as doubles; above that a conversion may round.
constexpr uint64_t kExactMantissaLimit = uint64_t(1) << 53;
// Also keeps the index into the power table, which ends at 22, in range.
constexpr int kMaxFractionDigits = 19;

}  // namespace

// The decimal grammar: digits, at most one "." or ",", "-" only first; no exponent, no "+".
// The integer digits count in full (leading zeros dropped), the fraction digits up to the
// nineteenth; anything after that is not looked at.
bool TString::readDecimal(std::u16string_view s, double& value) {
    const size_t n = s.size();
    if (n == 0)
        return false;
    auto digitAt = [&s](size_t i) { return uint32_t(s[i]) - uint32_t(u'0'); };  // > 9 for no digit
    size_t i = 0;
    const bool negative = s[0] == u'-';
    if (negative)
        ++i;
    // Leading zeros are skipped before counting, so they do not use up any of the 19 digits the
    // mantissa can hold.
    while (i < n && s[i] == u'0')
        ++i;
    uint64_t mantissa = 0;  // of the first 19 digits read
    size_t significant = 0;
    const size_t intFirst = i;
    // Nineteen digits stay below 10^19 and so fit into 64 bits. Further digits are counted but not
    // added; the count above 19 then sends the number to from_chars, which reads them from the
    // text.
    for (; i < n && digitAt(i) <= 9; ++i, ++significant)
        if (significant < 19)
            mantissa = mantissa * 10 + digitAt(i);
    const size_t intDigits = i - intFirst;
    size_t fracFirst = 0;
    int fracDigits = 0;
    if (i < n) {
        if (s[i] != u'.' && s[i] != u',')
            return false;  // "-" past the start, "+", "e", whitespace, letters
        fracFirst = ++i;
        for (; i < n && fracDigits < kMaxFractionDigits && digitAt(i) <= 9; ++i, ++fracDigits, ++significant)
            if (significant < 19)
                mantissa = mantissa * 10 + digitAt(i);
        // Behind the last fraction digit read only a further digit may follow, and nothing
        // behind that is looked at.
        if (i < n && !(fracDigits == kMaxFractionDigits && digitAt(i) <= 9))
            return false;
    }
    double v = 0.0;
    // "12.34" gives mantissa 1234 and two fraction digits, so 1234 / 100. Adding up tenths and
    // hundredths instead would round more than once.
    if (significant <= 19 && mantissa <= kExactMantissaLimit) {
        // Both operands are exact, so the one rounding of the division is the correct one,
        // the same that from_chars makes of the digits.
        v = fracDigits > 0 ? double(mantissa) / kExactPowersOfTen[fracDigits] : double(mantissa);
    } else {
        // "digits.digits" for from_chars; a longer integer part than the buffer takes goes
        // through the heap.
        char buf[256];
        std::string longText;
        // Room for at least one integer digit, the point and the fraction digits. The text is
        // rebuilt because from_chars needs narrow characters and a ".", while the source may hold
        // a ",".
        const size_t size = std::max<size_t>(intDigits, 1) + 1 + size_t(fracDigits);
        char* text = buf;
        if (size > sizeof buf) {
            longText.resize(size);
            text = longText.data();
        }
        char* p = text;
        if (intDigits == 0)
            *p++ = '0';
        for (size_t k = 0; k < intDigits; ++k)
            *p++ = static_cast<char>(s[intFirst + k]);
        if (fracDigits > 0) {
            *p++ = '.';
            for (int k = 0; k < fracDigits; ++k)
                *p++ = static_cast<char>(s[fracFirst + size_t(k)]);
        }
        std::from_chars_result r = std::from_chars(text, p, v);
        // from_chars leaves v as it was when the number does not fit. With at most 19 fraction
        // digits a non-zero value is never below 1e-19, so out of range here can only mean too
        // large.
        if (r.ec == std::errc::result_out_of_range)
            v = HUGE_VAL;
    }
    // Written only on success; the failing returns leave value untouched.
    value = negative ? -v : v;
    return true;
}

// The integer grammar: "#" or "0x" (or forceHex) selects hexadecimal; "-" only first;
// 32-bit arithmetic that wraps.
bool TString::readInteger(std::u16string_view s, bool forceHex, uint32_t& value) {
    if (s.empty())
        return false;
    size_t start = 0;
    uint32_t base = 10;
    if (s[0] == u'#') {
        base = 16;
        start = 1;
    } else if (s.size() >= 2 && s[0] == u'0' && s[1] == u'x') {
        base = 16;
        start = 2;
    } else if (forceHex) {
        base = 16;
    }
    uint32_t v = 0;
    uint32_t weight = 1;
    // Runs from the last digit to the first, with weight growing by the base: "0x1F" adds 15 * 1,
    // then 1 * 16, for 31. The test before the decrement lets the unsigned index stop at start
    // without going below it.
    for (size_t i = s.size(); i-- > start;) {
        char16_t u = s[i];
        if (base == 16)
            u = TString::upperAscii(u);
        uint32_t digit;
        if (u >= u'0' && u <= u'9')
            digit = u - u'0';
        else if (u >= u'A' && u <= u'F')
            digit = 10u + (u - u'A');
        else if (u == u'-' && i == start) {
            v = 0u - v;
            continue;
        } else
            return false;
        // Refuses the letters A to F in a decimal number.
        if (digit >= base)
            return false;
        // Both lines wrap at 32 bits. After eight hexadecimal digits weight is 0 and further ones
        // add nothing, so "#123456789" gives 0x23456789.
        v += digit * weight;
        weight *= base;
    }
    value = v;
    return true;
}

bool TString::parseDouble(double& out, double def) const {
    double v = 0.0;
    if (!readDecimal(text_, v)) {
        out = def;
        return false;
    }
    out = v;
    return true;
}

double TString::toDouble(double def) const {
    double v = def;
    trimmed().parseDouble(v, def);
    return v;
}

// Reads the unsigned value and reinterprets its 32 bits, so "#FFFFFFFF" gives -1. The default is
// applied here and does not pass through the unsigned type.
bool TString::parseInt(int& out, int def, bool forceHex) const {
    unsigned v = 0;
    const bool ok = parseUInt(v, 0, forceHex);
    out = ok ? static_cast<int>(v) : def;
    return ok;
}

bool TString::parseUInt(unsigned& out, unsigned def, bool forceHex) const {
    uint32_t v = 0;
    if (!readInteger(text_, forceHex, v)) {
        out = def;
        return false;
    }
    out = v;
    return true;
}

int TString::toInt(int def, bool forceHex) const {
    int v = def;
    trimmed().parseInt(v, def, forceHex);
    return v;
}

unsigned TString::toUInt(unsigned def, bool forceHex) const {
    unsigned v = def;
    trimmed().parseUInt(v, def, forceHex);
    return v;
}

// Tests the text without trimming it; out may be null, and gets 0 when the text is not a number.
bool TString::isUInt(unsigned* out, bool forceHex) const {
    unsigned v = 0;
    bool ok = parseUInt(v, 0, forceHex);
    if (out)
        *out = v;
    return ok;
}

void TString::getIntEx(int& out, bool timeIfZero) const {
    out = toInt(0, false);
    // A text that is no number also arrives here as 0, so it too gets the current time.
    if (timeIfZero && out == 0)
        out = static_cast<int>(std::time(nullptr));
}

// False both when no token is left and when the token is not a number; out is def in either case.
bool TString::popDouble(double& out, double def) {
    TString token;
    if (!popToken(token)) {
        out = def;
        return false;
    }
    return token.parseDouble(out, def);
}

bool TString::popFloat(float& out, float def) {
    double v = 0.0;
    bool ok = popDouble(v, def);
    out = static_cast<float>(v);
    return ok;
}

bool TString::popInt(int& out, int def) {
    unsigned v = 0;
    const bool ok = popUInt(v, 0);
    out = ok ? static_cast<int>(v) : def;
    return ok;
}

// The token is decimal unless it carries its own "#" or "0x".
bool TString::popUInt(unsigned& out, unsigned def) {
    TString token;
    if (!popToken(token)) {
        out = def;
        return false;
    }
    return token.parseUInt(out, def, false);
}
