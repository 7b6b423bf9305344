/*
 * Converts between dialog text and numbers, vectors, matrices, lengths and string lists. The
 * decimal-based readers all end in one word reader, which turns the user's mark into a point,
 * checks the word and then hands it to the TString parser. Results are built in locals and copied
 * out only after everything has parsed, which is what keeps the caller's value intact on a
 * refusal. The public readers clear why first, so a reason found there belongs to the latest call.
 */
#include "dialogs/common/TTransferText.h"

#include <cmath>
#include <string>
#include <vector>

#include "foundation/TStringList.h"

namespace transfertext {

namespace {

// Guards the shared parsers against words with no digit at all, such as "-", "." or a lone "#".
bool hasDigit(std::u16string_view s, bool hex) {
    for (char16_t u : s) {
        const char16_t c = TString::upperAscii(u);
        if ((c >= u'0' && c <= u'9') || (hex && c >= u'A' && c <= u'F'))
            return true;
    }
    return false;
}

// The user's mark becomes "." so that the shared grammar reads it.
std::u16string withPointMark(std::u16string_view s, char16_t userMark) {
    std::u16string out(s);
    // Point and comma need no change because the grammar takes both, and a mark of 0 means the
    // user has none.
    if (userMark != u'.' && userMark != u',' && userMark != 0)
        for (char16_t& u : out)
            if (u == userMark)
                u = u'.';
    return out;
}

// The result is false in every case, so a caller can refuse and give its reason in one return
// statement.
bool refuse(std::string* why, const char* reason) {
    if (why)
        *why = reason;
    return false;
}

bool isDigit(char16_t u) { return u >= u'0' && u <= u'9'; }

// The shared grammar, checked to the end of the word (the shared reader looks no further than
// the digits it uses), and a finite value.
bool readDecimalWord(std::u16string_view word, char16_t userMark, double& value, std::string* why) {
    const std::u16string s = withPointMark(word, userMark);
    if (!hasDigit(s, false))
        return false;
    // The scan passes an optional minus, digits, one mark and more digits. For "-1.5x" it stops at
    // index 4, before the end, and refuses. A word that stops before any mark, such as "12a", gets
    // no reason here and is left to TString::readDecimal.
    size_t i = !s.empty() && s[0] == u'-' ? 1 : 0;
    while (i < s.size() && isDigit(s[i]))
        ++i;
    if (i < s.size() && (s[i] == u'.' || s[i] == u',')) {
        ++i;
        while (i < s.size() && isDigit(s[i]))
            ++i;
        if (i < s.size())
            return refuse(why, "only digits may follow the decimal mark");
    }
    double v = 0.0;
    if (!TString::readDecimal(s, v))
        return false;
    if (!std::isfinite(v))
        return refuse(why, "the number is too large");
    value = v;
    return true;
}

// Blank-separated words of the trimmed text.
std::vector<std::u16string_view> words(const TString& text) {
    // The words are views into the text's own storage, so they must not outlive it or a change to
    // it.
    std::vector<std::u16string_view> out;
    std::u16string_view s = text.view();
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && TString::isWhitespace(s[i]))
            ++i;
        const size_t start = i;
        while (i < s.size() && !TString::isWhitespace(s[i]))
            ++i;
        if (i > start)
            out.push_back(s.substr(start, i - start));
    }
    return out;
}

bool readNumbers(const TString& text, char16_t userMark, double* values, size_t count, std::string* why) {
    const std::vector<std::u16string_view> w = words(text);
    if (w.size() > count)
        return refuse(why, count == 3 ? "more than three numbers" : "more than nine numbers");
    // Numbers go into a zero-filled scratch list first: "1 2" read for three values gives 1, 2, 0,
    // while a bad word anywhere leaves values untouched.
    std::vector<double> read(count, 0.0);
    for (size_t i = 0; i < count && i < w.size(); ++i)
        if (!readDecimalWord(w[i], userMark, read[i], why))
            return false;
    for (size_t i = 0; i < count; ++i)
        values[i] = read[i];
    return true;
}

TString ascii(const std::string& s) { return TString(s, false); }

}  // namespace

bool readInt(const TString& text, bool forceHex, uint32_t& value) {
    const std::u16string_view s = TString::trimmed(text.view());
    if (s.empty()) {
        value = 0;
        return true;
    }
    // The prefix length serves only the digit check; readInteger gets the whole text, prefix
    // included. "#1F" has prefix 1 and digits "1F", while "0x" alone has prefix 2 and nothing
    // behind it, so it is refused.
    const size_t prefix = s[0] == u'#' ? 1 : s.size() >= 2 && s[0] == u'0' && s[1] == u'x' ? 2 : 0;
    uint32_t v = 0;
    if (!hasDigit(s.substr(prefix), forceHex || prefix > 0) || !TString::readInteger(s, forceHex, v))
        return false;
    value = v;
    return true;
}

// The width matters only for hexadecimal; decimal output is never padded.
TString writeUInt(unsigned value, bool hex, int width) {
    return TString(static_cast<unsigned long>(value), hex ? 3 : 0, hex ? width : 0);
}

TString writeComboUInt(unsigned value, bool hex) {
    return TString(static_cast<unsigned long>(value), hex ? 1 : 0, hex ? 8 : 0);
}

bool readDecimal(const TString& text, char16_t userMark, double& value, std::string* why) {
    if (why)
        why->clear();
    const std::u16string_view s = TString::trimmed(text.view());
    if (s.empty()) {
        value = 0.0;
        return true;
    }
    double v = 0.0;
    if (!readDecimalWord(s, userMark, v, why))
        return false;
    value = v;
    return true;
}

TString writeDecimal(double value, int decimals, char16_t mark) {
    std::string s;
    // The number is formatted with a point first and the mark swapped in afterwards, so 2.5 with a
    // comma as mark becomes "2,5".
    TString::formatDouble(s, value, decimals, true);
    TString out = ascii(s);
    if (mark != u'.' && mark != 0)
        for (char16_t& u : out.str())
            if (u == u'.')
                u = mark;
    return out;
}

bool readVector(const TString& text, char16_t userMark, TPoint3& value, std::string* why) {
    if (why)
        why->clear();
    // The array needs no initial values, since readNumbers fills all three before it answers true.
    double v[3];
    if (!readNumbers(text, userMark, v, 3, why))
        return false;
    value = TPoint3(v[0], v[1], v[2]);
    return true;
}

TString writeVector(const TPoint3& value, int decimals) {
    return writeDecimal(value.x, decimals, u'.') + TString(" ") + writeDecimal(value.y, decimals, u'.') + TString(" ") +
           writeDecimal(value.z, decimals, u'.');
}

bool readMatrix(const TString& text, char16_t userMark, TMatrix& value, std::string* why) {
    if (why)
        why->clear();
    double v[9];
    TMatrix m;
    // Empty text is caught here because readNumbers would turn it into nine zeros instead of the
    // identity.
    if (words(text).empty()) {
        value = m;
        return true;
    }
    if (!readNumbers(text, userMark, v, 9, why))
        return false;
    // a b c is the first column of the row-vector matrix, d e f the second, g h i the third.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            m.m[r][c] = v[c * 3 + r];
    value = m;
    return true;
}

TString writeMatrix(const TMatrix& value, int decimals) {
    TString out;
    // The column is the outer loop, matching readMatrix: the second number written is m[1][0], the
    // same cell that b is read into.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) {
            if (!out.isEmpty())
                out += u' ';
            out += writeDecimal(value.m[r][c], decimals, u'.');
        }
    return out;
}

bool readLength(const TString& text, char16_t userMark, TUnitValue& value, std::string* why) {
    if (why)
        why->clear();
    const TString t = text.trimmed();
    if (t.isEmpty()) {
        // The unit is kept for an empty text, but passed through checkedUnit first.
        value.unit = TUnitValue::checkedUnit(value.unit);
        value.value = 0.0;
        return true;
    }
    std::u16string set = u"0123456789-.,";
    if (userMark != 0 && set.find(userMark) == std::u16string::npos)
        set += userMark;
    // The first character that cannot belong to a number splits the text: "2.5 mm" splits at index
    // 3 into "2.5" and, once trimmed, "mm". With no such character the whole text is a number in
    // LDU.
    const int p = t.findFirstNotOf(set, 0);
    int unit = unitLdu;
    TString number = t;
    if (p >= 0) {
        const TString suffix = t.mid(p, -1, 0).trimmed();
        unit = -1;
        for (int u = unitMm; u < unitCount; ++u)
            if (suffix.compare(TString(unitSuffixes[u], false), true) == 0)
                unit = u;
        if (unit < 0)
            return false;
        number = t.mid(0, p, 0);
    }
    // A unit word without a number, such as "mm", leaves number empty and is taken as 0 in that
    // unit.
    double v = 0.0;
    if (!number.isEmpty() && !readDecimalWord(number.view(), userMark, v, why))
        return false;
    value.unit = unit;
    value.value = v;
    return true;
}

TString writeLength(const TUnitValue& value) { return value.getText(6, true, true, true); }

void readStringList(const TString& text, TStringList& list) {
    list.clear();
    const std::u16string& s = text.str();
    size_t start = 0;
    // In "a\r\nb\n" the CR closes "a" and the LF after it is skipped, so the pair counts as one
    // break. The last LF closes "b" and leaves start at the end, so nothing more is added. Two LFs
    // in a row do give an empty item between them.
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != u'\r' && s[i] != u'\n')
            continue;
        list.add(TString(std::u16string(s, start, i - start)));
        if (s[i] == u'\r' && i + 1 < s.size() && s[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < s.size())
        list.add(TString(std::u16string(s, start)));
}

TString writeStringList(const TStringList& list) {
    TString out;
    for (int i = 0; i < list.count(); ++i) {
        if (i > 0)
            out += u'\n';
        out += list[i];
    }
    return out;
}

}  // namespace transfertext
