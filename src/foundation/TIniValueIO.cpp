/*
 * Keeps an ordered list of key and value texts and moves typed values in and out of it. keys and
 * values run in parallel, so whatever adds, moves or removes an entry must do it in both. The io
 * methods take a load flag: loading looks up the text and parses it, saving formats the value.
 * Apart from the two list methods, saving ends in writeTyped, which may store an empty text in
 * place of a default. All saving passes through setValue, which also keeps the order of the keys
 * when insertPos is in use.
 */
#include "foundation/TIniValueIO.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "foundation/TIndexSort.h"

namespace {

// An absolute tolerance, used for points, vectors and matrices: 1.00005 counts as equal to 1,
// 1.0002 does not. A value this close to its default is saved as the default when omitDefaults is
// set. A NaN is never near anything, so it is written out.
constexpr double kSameTolerance = 0.0001;

bool near(double a, double b) { return std::fabs(a - b) < kSameTolerance; }

bool sameRotation(const TMatrix& a, const TMatrix& b) {
    // Rows 0 to 2 hold the rotation and row 3 the position; the fourth column takes no part in
    // either comparison.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (!near(a.m[r][c], b.m[r][c]))
                return false;
    return true;
}

bool samePosition(const TMatrix& a, const TMatrix& b) {
    return near(a.m[3][0], b.m[3][0]) && near(a.m[3][1], b.m[3][1]) && near(a.m[3][2], b.m[3][2]);
}

// A count of 0 gives an empty text, which ioIntArray takes as its default case.
TString joinInts(const int* v, int count, const char* separator) {
    TString out;
    const TString sep(separator);
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            out += sep;
        out += TString(v[i]);
    }
    return out;
}

}  // namespace

TIniValueIO::TIniValueIO(bool omitDefaults) : omitDefaults(omitDefaults) {}

TIniValueIO::TIniValueIO(const TIniValueIO& other) : omitDefaults(other.omitDefaults), insertPos(other.insertPos) {
    keys.addAll(other.keys);
    values.addAll(other.values);
}

TIniValueIO& TIniValueIO::operator=(const TIniValueIO& other) {
    if (this != &other) {
        omitDefaults = other.omitDefaults;
        insertPos = other.insertPos;
        assignFrom(other);
    }
    return *this;
}

TIniValueIO::~TIniValueIO() = default;

// Appends the pair without looking for the key, so a repeated key becomes a second entry. One key
// and one value are added per call, which keeps the two lists the same length.
void TIniValueIO::parseLine(const TString& line, const TString& separator) {
    TString key, value;
    line.splitAt(separator, key, value, true);
    keys.add(key);
    values.add(value);
}

int TIniValueIO::indexOf(const TString& key, bool ignoreCase) const { return keys.indexOf(key, ignoreCase); }

TString TIniValueIO::getValue(const TString& key, const TString& def, bool ignoreCase) const {
    const int i = indexOf(key, ignoreCase);
    // Only a missing key gives def; a key present with an empty value gives the empty text. The
    // numeric io methods pass an empty text here and leave the fallback to the parser, so both
    // cases end in their default.
    return i < 0 ? def : values[i];
}

bool TIniValueIO::getBool(const TString& key, bool def, bool ignoreCase) const {
    const int i = indexOf(key, ignoreCase);
    if (i < 0)
        return def;
    // A key that is present with any text other than trueText reads as false, an empty text
    // included; def does not come into it.
    return values[i] == trueText;
}

// With insertPos at 0 or above, a written key is placed there and insertPos steps on, so a run of
// writes leaves the keys in writing order. Take keys a, b, c and insertPos 0: writing c gives c,
// a, b and insertPos 1; writing a new key x then gives c, x, a, b and insertPos 2. A negative
// insertPos appends new keys and leaves known ones in place.
void TIniValueIO::setValue(const TString& key, const TString& value, bool ignoreCase) {
    const int i = indexOf(key, ignoreCase);
    if (i < 0) {
        if (insertPos < 0) {
            keys.add(key);
            values.add(value);
        } else {
            // insertPos may lie past the end, since clear and remove do not adjust it.
            const int at = std::min(insertPos, count());
            keys.insert(at, key);
            values.insert(at, value);
            insertPos = at + 1;
        }
        return;
    }
    // Stored before the move, while i is still the key's index. A key found by ignoring case keeps
    // its stored spelling.
    values[i] = value;
    if (insertPos >= 0) {
        // Moving does not lengthen the list, so the last possible place is count() - 1, whereas an
        // insert may go to count().
        const int to = std::min(insertPos, count() - 1);
        if (to != i) {
            keys.move(i, to);
            values.move(i, to);
        }
        insertPos = to + 1;
    }
}

void TIniValueIO::setEmpty(const TString& key, bool ignoreCase) { setValue(key, TString(), ignoreCase); }

void TIniValueIO::setBool(const TString& key, bool b, bool ignoreCase) {
    setValue(key, b ? trueText : falseText, ignoreCase);
}

// Every occurrence goes: a line may repeat a key, and a repeat left behind would be read next time.
void TIniValueIO::remove(const TString& key, bool ignoreCase) {
    for (int i = indexOf(key, ignoreCase); i >= 0; i = indexOf(key, ignoreCase)) {
        keys.removeAt(i);
        values.removeAt(i);
    }
}

void TIniValueIO::clear() {
    keys.clear();
    values.clear();
}

// Takes over the pairs only; unlike operator=, it leaves omitDefaults and insertPos as they are.
void TIniValueIO::assignFrom(const TIniValueIO& other) {
    if (this == &other)
        return;
    clear();
    keys.addAll(other.keys);
    values.addAll(other.values);
}

// Bounds outside the list are cut to it, and an empty list ends up with last at -1 and is left
// alone. The sort is not stable, so entries with equal keys may change their order.
void TIniValueIO::sortKeys(int first, int last) {
    first = std::max(first, 0);
    last = std::min(last, count() - 1);
    if (first < last)
        quickSort(first, last);
}

void TIniValueIO::quickSort(int lo, int hi) {
    // Values move with their keys.
    indexQuickSort(
        lo, hi, [this](int a, int b) { return keys[a].compare(keys[b], false); },
        [this](int a, int b) {
            keys.swap(a, b);
            values.swap(a, b);
        });
}

void TIniValueIO::writeLines(TStringList& target, const TString& separator, bool append) const {
    if (!append)
        target.clear();
    for (int i = 0; i < count(); ++i) {
        // writeTyped stores an empty text for a default; without a line for it, a later load finds
        // no key and uses the default of that time. A value that is empty for another reason is
        // left out as well.
        if (omitDefaults && values[i].isEmpty())
            continue;
        TString line(keys[i], separator);
        line += values[i];
        target.add(line);
    }
}

// Reads each bracketed piece as one key=value item and skips what lies outside the brackets.
// "[a=1] x [b=2" gives a=1 and b=2, because an item without its closing bracket runs to the end of
// the text.
void TIniValueIO::fromBracketText(const TString& text) {
    clear();
    const int n = text.length();
    int pos = 0;
    while (pos < n) {
        const int open = text.find(u'[', pos);
        if (open < 0)
            break;
        // There is no escaping: the first "]" ends the item, so a key or value must not hold one.
        const int close = text.find(u']', open + 1);
        TString item;
        if (close < 0) {
            item = text.mid(open + 1);
            pos = n;
        } else {
            item = text.mid(open + 1, close - open - 1);
            pos = close + 1;
        }
        item.trim(true, true);
        // pos has already moved past the item here; skipping "[]" before that would loop forever.
        if (item.isEmpty())
            continue;
        parseLine(item, TString("="));
    }
}

TString TIniValueIO::toBracketText() const {
    TString out;
    for (int i = 0; i < count(); ++i) {
        // Empty values are dropped whatever omitDefaults says, unlike in writeLines.
        if (values[i].isEmpty())
            continue;
        if (!out.isEmpty())
            out += u' ';
        out += u'[';
        out += keys[i];
        out += u'=';
        out += values[i];
        out += u']';
    }
    return out;
}

// ---- typed exchange

void TIniValueIO::writeTyped(const TString& key, const TString& text, bool equalsDefault, bool ignoreCase) {
    // The key is set to empty rather than left alone, so that an older value does not survive, and
    // so that the key still takes its place in the insertPos order.
    if (omitDefaults && equalsDefault)
        setEmpty(key, ignoreCase);
    else
        setValue(key, text, ignoreCase);
}

void TIniValueIO::ioBool(bool load, const TString& key, bool& v, bool def, bool ignoreCase) {
    if (load)
        v = getBool(key, def, ignoreCase);
    else
        writeTyped(key, v ? trueText : falseText, v == def, ignoreCase);
}

void TIniValueIO::ioInt(bool load, const TString& key, int& v, int def, bool ignoreCase) {
    // The default is not put in as text: a missing key and an empty value both reach toInt as an
    // empty text, which yields def.
    if (load)
        v = getValue(key, TString(), ignoreCase).toInt(def, false);
    else
        writeTyped(key, TString(v), v == def, ignoreCase);
}

void TIniValueIO::ioUInt(bool load, const TString& key, int& v, int def, bool hex, int width, bool ignoreCase) {
    if (load) {
        v = static_cast<int>(getValue(key, TString(), ignoreCase).toUInt(static_cast<unsigned>(def), hex));
    } else {
        // Going through unsigned first keeps the value at int width. Converted straight to a
        // 64-bit unsigned long, -1 would be sign-extended; this way it is 4294967295 with a 32-bit
        // int, and loading casts it back to -1.
        const unsigned long u = static_cast<unsigned>(v);
        writeTyped(key, TString(u, hex ? 3 : 0, width), v == def, ignoreCase);
    }
}

void TIniValueIO::ioStamp(bool load, const TString& key, int& v, int def, bool ignoreCase) {
    if (load) {
        // def stands in as text for a missing key only; a text that is present is parsed without
        // it, unlike in ioInt.
        const TString text = getValue(key, TString(def), ignoreCase);
        text.getIntEx(v, false);
    } else {
        writeTyped(key, TString(v), v == def, ignoreCase);
    }
}

bool TIniValueIO::ioColor(bool load, const TString& key, int& code, int defCode, bool ignoreCase) {
    if (!load) {
        writeTyped(key, TString(code), code == defCode, ignoreCase);
        return false;
    }
    const TString text = getValue(key, TString(), ignoreCase);
    const int read = static_cast<int>(text.toUInt(static_cast<unsigned>(defCode), false));
    // True is returned only when a load changed code. With code 5 and a stored "5" the result is
    // false, and a save returns false as well.
    if (read == code)
        return false;
    code = read;
    return true;
}

void TIniValueIO::ioDouble(bool load, const TString& key, double& v, double def, int precision, bool neutral,
                           bool trimZeros, bool ignoreCase) {
    // When saving, the value itself is compared with def, exactly and before rounding, so a double
    // that differs from def only beyond the written precision is still stored.
    if (load)
        v = getValue(key, TString(), ignoreCase).toDouble(def);
    else
        writeTyped(key, TString(v, precision, neutral, trimZeros), v == def, ignoreCase);
}

void TIniValueIO::ioFloat(bool load, const TString& key, float& v, float def, int precision, bool neutral,
                          bool trimZeros, bool ignoreCase) {
    if (load)
        v = static_cast<float>(getValue(key, TString(), ignoreCase).toDouble(def));
    else
        writeTyped(key, TString(static_cast<double>(v), precision, neutral, trimZeros), v == def, ignoreCase);
}

void TIniValueIO::ioString(bool load, const TString& key, TString& v, const TString& def, bool ignoreCase) {
    if (load)
        v = getValue(key, def, ignoreCase);
    else
        writeTyped(key, v, v == def, ignoreCase);
}

void TIniValueIO::ioExactString(bool load, const TString& key, TString& v, const TString& def, bool ignoreCase) {
    // The length test keeps a lone quote character from counting as both the opening and the
    // closing one.
    auto quoted = [](const TString& t) { return t.length() >= 2 && t[0] == u'"' && t.last() == u'"'; };
    if (load) {
        const int i = indexOf(key, ignoreCase);
        if (i < 0) {
            v = def;
            return;
        }
        const TString& raw = values[i];
        v = quoted(raw) ? raw.mid(1, raw.length() - 2) : raw;
        return;
    }
    // Blanks at the ends could be trimmed off when the text is read back, as fromBracketText does
    // with its items, so such a text gets quotes. One that is quoted already gets a second pair,
    // since loading strips one: "a" is stored as ""a"" and comes back with its own quotes.
    const bool needsQuotes =
        !v.isEmpty() && (TString::isWhitespace(v[0]) || TString::isWhitespace(v.last()) || quoted(v));
    TString text = v;
    if (needsQuotes) {
        text = TString(u"\"");
        text += v;
        text += u'"';
    }
    writeTyped(key, text, v == def, ignoreCase);
}

// Shared by both ioEnumName forms; nameAt hides how the table stores its names. With the names
// "off" and "on" and def 0, loading "on" gives 1 and true, an empty text 0 and true, and "x" 0 and
// false. ignoreCase applies to the key and to the names.
template <class NameAt>
bool TIniValueIO::exchangeEnum(bool load, const TString& key, int& index, NameAt nameAt, int count, int def,
                               bool ignoreCase) {
    if (!load) {
        TString text;
        // An index outside the table is saved as an empty text, which loads as the default.
        if (index >= 0 && index < count)
            text = TString(nameAt(index));
        writeTyped(key, text, index == def, ignoreCase);
        return true;
    }
    const TString text = getValue(key, TString(), ignoreCase);
    if (text.isEmpty()) {
        index = def;
        return true;
    }
    for (int i = 0; i < count; ++i) {
        int diffPos = 0;
        if (text.compare(TString(nameAt(i)), ignoreCase, diffPos) == 0) {
            index = i;
            return true;
        }
    }
    // An unknown name keeps the default rather than becoming an index outside the table.
    index = def;
    return false;
}

bool TIniValueIO::ioEnumName(bool load, const TString& key, int& index, const char* const* names, int count,
                             int def, bool ignoreCase) {
    return exchangeEnum(load, key, index, [names](int i) { return names[i]; }, count, def, ignoreCase);
}

bool TIniValueIO::ioEnumName(bool load, const TString& key, int& index, const std::string* names, int count,
                             int def, bool ignoreCase) {
    // The explicit return type hands out a reference; without it the lambda would copy the string
    // at each call.
    return exchangeEnum(load, key, index, [names](int i) -> const std::string& { return names[i]; }, count, def,
                        ignoreCase);
}

void TIniValueIO::ioId(bool load, const TString& key, TRandomId& v, const TRandomId& def, bool ignoreCase) {
    if (load) {
        TRandomId r;
        // The default goes in as text and so takes the same way as a stored id.
        r.fromText(getValue(key, toBase62(def), ignoreCase));
        v = r;
    } else {
        writeTyped(key, toBase62(v), v == def, ignoreCase);
    }
}

void TIniValueIO::ioVersion(bool load, const TString& key, TVersionNr& v, const TVersionNr& def,
                            bool ignoreCase) {
    if (load) {
        TVersionNr r;  // fields the text does not give stay 0
        r.fromText(getValue(key, def.toText(), ignoreCase));
        v = r;
    } else {
        writeTyped(key, v.toText(), v == def, ignoreCase);
    }
}

void TIniValueIO::ioUnitValue(bool load, const TString& key, TUnitValue& v, const TUnitValue& def, int precision,
                              bool neutral, bool trimZeros, bool ignoreCase) {
    if (load)
        v.fromText(getValue(key, TString(), ignoreCase), def);
    else
        writeTyped(key, v.getText(precision, neutral, trimZeros, true), v == def, ignoreCase);
}

void TIniValueIO::ioPoint3(bool load, const TString& key, TPoint3& v, const TPoint3& def, int precision,
                           bool neutral, bool trimZeros, bool ignoreCase) {
    if (load) {
        v = getValue(key, TString(), ignoreCase).toPoint3(&def);
    } else {
        const bool same = near(v.x, def.x) && near(v.y, def.y) && near(v.z, def.z);
        writeTyped(key, TString(v, precision, neutral, trimZeros, false), same, ignoreCase);
    }
}

void TIniValueIO::ioVec4(bool load, const TString& key, TVec4& v, const TVec4* def, bool withW, int precision,
                         bool neutral, bool trimZeros, bool ignoreCase) {
    if (load) {
        // Without def, the value v holds before the load is the fallback, copied here because v is
        // also the target.
        const TVec4 own = v;
        v = getValue(key, TString(), ignoreCase).toVec4(withW, def ? def : &own);
        return;
    }
    // With no def there is nothing to compare with, so the text is stored even when omitDefaults
    // is set.
    bool same = false;
    if (def) {
        same = near(v.x, def->x) && near(v.y, def->y) && near(v.z, def->z);
        if (withW)
            same = same && near(v.w, def->w);
    }
    writeTyped(key, TString(v, withW, precision, neutral, trimZeros, false), same, ignoreCase);
}

void TIniValueIO::ioMatrix(bool load, const TString& key, TMatrix& v, const TMatrix& def, bool rotationOnly,
                           int precision, bool neutral, bool trimZeros, bool ignoreCase) {
    if (load) {
        v = getValue(key, TString(), ignoreCase).toMatrix(!rotationOnly, true, &def);
        return;
    }
    // With rotationOnly the position is not written, so a difference there must not count either.
    const bool same = sameRotation(v, def) && (rotationOnly || samePosition(v, def));
    writeTyped(key, TString(v, !rotationOnly, true, precision, neutral, trimZeros, false), same, ignoreCase);
}

void TIniValueIO::ioRotation(bool load, const TString& key, TMatrix& v, const TMatrix& def, int precision,
                             bool neutral, bool trimZeros, bool ignoreCase) {
    // ioMatrix assigns the whole matrix when loading, so it works on a copy; only the rotation is
    // taken from it, and v keeps its position.
    TMatrix copy = v;
    ioMatrix(load, key, copy, def, true, precision, neutral, trimZeros, ignoreCase);
    if (load)
        v.setRotFrom(copy);
}

void TIniValueIO::ioPosition(bool load, const TString& key, TMatrix& v, const TMatrix* def, int precision,
                             bool neutral, bool trimZeros, bool ignoreCase) {
    // Without def a default-made point is the fallback, not the position v has now; ioVec4 treats
    // a null def the other way.
    const TPoint3 defPos = def ? def->pos() : TPoint3();
    if (load) {
        v.setPos(getValue(key, TString(), ignoreCase).toPoint3(&defPos));
        return;
    }
    const TPoint3 p = v.pos();
    const bool same = near(p.x, defPos.x) && near(p.y, defPos.y) && near(p.z, defPos.z);
    writeTyped(key, TString(p, precision, neutral, trimZeros, false), same, ignoreCase);
}

void TIniValueIO::ioRect(bool load, const TString& key, TRect& v, const TRect* def, bool ignoreCase) {
    if (load) {
        const TRect d = def ? *def : TRect();
        TRect r;
        r.fromText(getValue(key, TString(), ignoreCase), d);
        v = r;
    } else {
        writeTyped(key, v.toText(), v == TRect(), ignoreCase);
    }
}

void TIniValueIO::ioIntArray(bool load, const TString& key, int* v, int count, const int* defs,
                             const char* separator, bool ignoreCase) {
    if (!load) {
        const TString text = joinInts(v, count, separator);
        // defs is not consulted when saving: the array is stored even when it equals them, and
        // only an empty text counts as default.
        writeTyped(key, text, text.isEmpty(), ignoreCase);
        return;
    }
    TStringList items;
    items.split(getValue(key, TString(), ignoreCase), TString(separator), true, 0, false, false);
    // count fixes the number of elements, and surplus items are ignored. Loading "7,x" into three
    // elements with defs 1, 2, 3 gives 7, 2, 3; without defs it gives 7, 0 and leaves the third as
    // it was.
    for (int i = 0; i < count; ++i) {
        if (i < items.count()) {
            int value = 0;
            v[i] = items[i].parseInt(value, defs ? defs[i] : 0, false) ? value : (defs ? defs[i] : 0);
        } else if (defs) {
            v[i] = defs[i];
        }
    }
}

namespace {

// The key's value split at separator, each item read by read.
template <class T, class Read>
void loadIniList(const TIniValueIO& io, const TString& key, const char* separator, bool ignoreCase, TDynArray<T>& v,
                 Read read) {
    TStringList items;
    items.split(io.getValue(key, TString(), ignoreCase), TString(separator), true, 0, true, false);
    // The list takes its length from the text, not from the caller. clear keeps the buffer, so
    // loading again into the same list can reuse it.
    v.clear();
    for (int i = 0; i < items.count(); ++i)
        v.add(read(items[i]));
}

}  // namespace

void TIniValueIO::ioIntList(bool load, const TString& key, TDynArray<int>& v, const char* separator,
                            bool ignoreCase) {
    if (!load) {
        // A list has no default to compare with, so it bypasses writeTyped. An empty list is
        // stored as an empty text, which writeLines leaves out when omitDefaults is set.
        setValue(key, joinInts(v.items, v.count, separator), ignoreCase);
        return;
    }
    loadIniList(*this, key, separator, ignoreCase, v, [](const TString& item) { return item.toInt(0); });
}

void TIniValueIO::ioDoubleList(bool load, const TString& key, TDynArray<double>& v, const char* separator,
                               int precision, bool neutral, bool trimZeros, bool ignoreCase) {
    if (!load) {
        TString out;
        const TString sep(separator);
        for (int i = 0; i < v.count; ++i) {
            if (i > 0)
                out += sep;
            out += TString(v[i], precision, neutral, trimZeros);
        }
        setValue(key, out, ignoreCase);
        return;
    }
    // An item that is no number becomes 0.0 instead of being skipped, so the items after it keep
    // their positions; ioIntList does the same with 0.
    loadIniList(*this, key, separator, ignoreCase, v, [](const TString& item) { return item.toDouble(0.0); });
}
