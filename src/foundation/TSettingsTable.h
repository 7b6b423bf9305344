// One key group of a settings file as a table: each row names a key, the kind of its value, the
// field of a settings record it fills, its default and its limits. One loop reads every row (a
// missing or unreadable key keeps the field's value, numbers are clamped to the limits, then the
// row's correction runs) and one loop writes the rows in table order.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "foundation/TIniValueIO.h"
#include "foundation/TLogManager.h"
#include "foundation/TRect.h"
#include "foundation/TString.h"
#include "foundation/TVector.h"

// The kind decides which field type a row must have and which exchange function handles it.
// readRow and writeRow both switch over it, so a new kind needs a case in each.
enum class TSettingKind : int {
    flag,       // true / false
    number,     // int
    real,       // double
    text,       // TString as stored (the file trims it)
    exactText,  // TString that keeps blanks at either end (written in quotes then)
    choice,     // int index of a name table
    version,    // major.minor
    colour,     // four numbers (r g b a)
    textList,   // a list of texts joined by "," (a missing key gives the default list)
    custom,     // read and written by the row's own function
};

// Field and Value list the same types in the same order, one as member pointers and one as plain
// values. The static row makers pair each kind with its matching member pointer, and fieldOf
// relies on that pairing. Some kinds share a type: number and choice both use int, text and
// exactText both use TString.
template <class Record>
class TSettingsTable {
public:
    using Field = std::variant<std::monostate, bool Record::*, int Record::*, double Record::*, TString Record::*,
                               TVersionNr Record::*, TVec4 Record::*, std::vector<TString> Record::*>;
    using Value = std::variant<std::monostate, bool, int, double, TString, TVersionNr, TVec4, std::vector<TString>>;
    // Runs after the row was read: before holds the row's field as it was before.
    using Correction = std::function<void(Record& record, const Value& before)>;
    // A custom row's exchange: load true reads the record's values from the group.
    using Exchange = std::function<void(TIniValueIO& group, const TString& key, Record& record, bool load)>;

    // One table line. key and names are borrowed pointers, so the strings and the name table must
    // outlive the row; literals and static arrays do.
    struct Row {
        const char* key = "";
        TSettingKind kind = TSettingKind::flag;
        Field field;
        // setDefaults copies this into the record. Reading uses it for text lists only; the other
        // kinds fall back to what the record already holds, so call setDefaults before read when a
        // missing key should give the default.
        Value def;
        double low = 1, high = 0;  // clamped into [low, high] on reading; none when low > high
        const char* const* names = nullptr;
        int nameCount = 0;
        bool warnUnknownName = false;  // a word outside the name table is logged as a warning
        Correction correct;
        Exchange exchange;

        // Optional parts, set after the row was made.
        Row& limits(double lo, double hi) {
            // The setters return the row itself, so they can be chained on a temporary, as in
            // add(number(...).limits(0, 10)). The result has to be copied within that expression,
            // because the temporary ends with it.
            low = lo;
            high = hi;
            return *this;
        }
        Row& corrected(Correction c) {
            correct = std::move(c);
            return *this;
        }
        Row& warnsOnUnknownName() {
            warnUnknownName = true;
            return *this;
        }
    };

    // ---- rows ----
    static Row flag(const char* key, bool Record::*field, bool def) { return make(key, TSettingKind::flag, field, def); }
    static Row number(const char* key, int Record::*field, int def) { return make(key, TSettingKind::number, field, def); }
    static Row real(const char* key, double Record::*field, double def) {
        return make(key, TSettingKind::real, field, def);
    }
    // The literal is turned into a TString first, so that the stored default has the type
    // setDefaults looks for.
    static Row text(const char* key, TString Record::*field, const char* def) {
        return make(key, TSettingKind::text, field, TString(def));
    }
    static Row exactText(const char* key, TString Record::*field, const char* def) {
        return make(key, TSettingKind::exactText, field, TString(def));
    }
    // N is deduced from the array, so nameCount cannot disagree with the table. It takes a real
    // array, not a pointer to one.
    template <size_t N>
    static Row choice(const char* key, int Record::*field, const char* const (&names)[N], int def) {
        Row row = make(key, TSettingKind::choice, field, def);
        row.names = names;
        row.nameCount = int(N);
        return row;
    }
    static Row version(const char* key, TVersionNr Record::*field, TVersionNr def) {
        return make(key, TSettingKind::version, field, def);
    }
    static Row colour(const char* key, TVec4 Record::*field, TVec4 def) {
        return make(key, TSettingKind::colour, field, def);
    }
    static Row textList(const char* key, std::vector<TString> Record::*field, std::vector<TString> def) {
        return make(key, TSettingKind::textList, field, std::move(def));
    }
    // field and def stay empty, so setDefaults skips the row and a correction receives an empty
    // before value. The exchange must be callable, because reading and writing both call it
    // unconditionally.
    static Row custom(const char* key, Exchange exchange) {
        Row row;
        row.key = key;
        row.kind = TSettingKind::custom;
        row.exchange = std::move(exchange);
        return row;
    }

    TSettingsTable() = default;
    explicit TSettingsTable(std::vector<Row> rows) : rows_(std::move(rows)) {}

    // The order of adding is the order of reading and writing. Adding may move the rows, which
    // invalidates pointers obtained from find.
    void add(Row row) { rows_.push_back(std::move(row)); }
    const std::vector<Row>& rows() const { return rows_; }
    // The row of a key; null when the table has none.
    const Row* find(const char* key) const {
        // The characters are compared, not the pointers, as equal literals may have different
        // addresses. With duplicate keys the first row is returned.
        for (const Row& row : rows_)
            if (std::string(row.key) == key)
                return &row;
        return nullptr;
    }

    // Every field with a default takes it (custom rows are left alone).
    void setDefaults(Record& record) const {
        for (const Row& row : rows_)
            std::visit(
                [&](auto member) {
                    using M = decltype(member);
                    // Custom rows hold monostate here, for which record.*member would not compile,
                    // so the test has to be made at compile time.
                    if constexpr (!std::is_same_v<M, std::monostate>) {
                        using T = std::remove_reference_t<decltype(record.*member)>;
                        // A default of another type than the field is passed over and the field
                        // keeps its value.
                        if (const T* def = std::get_if<T>(&row.def))
                            record.*member = *def;
                    }
                },
                row.field);
    }

    // Rows run strictly in table order and each correction follows its own row. A correction
    // therefore sees the new values of earlier rows but still the old ones of later rows, and what
    // it stores is not clamped again.
    void read(TIniValueIO& group, Record& record) const {
        for (const Row& row : rows_) {
            if (row.correct) {
                // The copy must be taken before readRow, which overwrites the field in place. It
                // is made only for rows with a correction, sparing the others a copy of a text or
                // list.
                const Value before = valueOf(row, record);
                readRow(group, row, record);
                row.correct(record, before);
            } else {
                readRow(group, row, record);
            }
        }
    }

    // The record is not const because the exchange functions take the fields by reference in both
    // directions. Limits and corrections are not applied here.
    void write(TIniValueIO& group, Record& record) const {
        for (const Row& row : rows_)
            writeRow(group, row, record);
    }

private:
    // Member and Def are deduced separately, and both end up in the variants of the row. They must
    // name the same type, or setDefaults finds no matching default.
    template <class Member, class Def>
    static Row make(const char* key, TSettingKind kind, Member field, Def def) {
        Row row;
        row.key = key;
        row.kind = kind;
        row.field = field;
        row.def = Value(std::move(def));
        return row;
    }

    // std::get throws std::bad_variant_access when the row's field is not a T member, which
    // happens if kind and field were set by hand and disagree.
    template <class T>
    static T& fieldOf(const Row& row, Record& record) {
        return record.*std::get<T Record::*>(row.field);
    }

    // Returns a copy of the field, or an empty Value for a custom row.
    static Value valueOf(const Row& row, Record& record) {
        return std::visit(
            [&](auto member) -> Value {
                if constexpr (std::is_same_v<decltype(member), std::monostate>)
                    return Value();
                else
                    return Value(record.*member);
            },
            row.field);
    }

    // The initial low 1 and high 0 mean no limits. Equal limits count and pin the value to that
    // number.
    static bool hasLimits(const Row& row) { return row.low <= row.high; }

    // Most cases pass the field both as target and as fallback, which is how the current value
    // survives a missing key. Text lists use the row's default, and custom rows decide for
    // themselves.
    static void readRow(TIniValueIO& io, const Row& row, Record& record) {
        const TString key(row.key);
        switch (row.kind) {
            case TSettingKind::flag: {
                bool& v = fieldOf<bool>(row, record);
                io.ioBool(true, key, v, v);
                break;
            }
            case TSettingKind::number: {
                int& v = fieldOf<int>(row, record);
                io.ioInt(true, key, v, v);
                // The limits are stored as double and lose any fraction here. With limits 1 and
                // 100 a stored 250 becomes 100.
                if (hasLimits(row))
                    v = std::clamp(v, int(row.low), int(row.high));
                break;
            }
            case TSettingKind::real: {
                double& v = fieldOf<double>(row, record);
                io.ioDouble(true, key, v, v);
                if (hasLimits(row))
                    v = std::clamp(v, row.low, row.high);
                break;
            }
            case TSettingKind::text: {
                TString& v = fieldOf<TString>(row, record);
                io.ioString(true, key, v, v);
                break;
            }
            case TSettingKind::exactText: {
                TString& v = fieldOf<TString>(row, record);
                io.ioExactString(true, key, v, v);
                break;
            }
            case TSettingKind::choice: {
                int& v = fieldOf<int>(row, record);
                // The old index is kept apart because the call may change v, while the fallback
                // and the warning still need it.
                const int def = v;
                // The warning quotes the stored word and the name of the old index. That index
                // comes from the record and may lie outside the table, so it is checked before
                // names is accessed.
                if (!io.ioEnumName(true, key, v, row.names, row.nameCount, def) && row.warnUnknownName)
                    logMessage(defaultLog(), logLevelWarning, "Invalid value \"%s\" for \"%s\", \"%s\" will be used.",
                               io.getValue(key, TString()).toUtf8().c_str(), row.key,
                               def >= 0 && def < row.nameCount ? row.names[def] : "");
                break;
            }
            case TSettingKind::version: {
                TVersionNr& v = fieldOf<TVersionNr>(row, record);
                io.ioVersion(true, key, v, v);
                break;
            }
            case TSettingKind::colour: {
                TVec4& v = fieldOf<TVec4>(row, record);
                // A separate copy serves as the fallback, so writing to v cannot alter it during
                // the call.
                const TVec4 def = v;
                io.ioVec4(true, key, v, &def, true);
                break;
            }
            case TSettingKind::textList: {
                // A missing key gives the default list.
                std::vector<TString>& v = fieldOf<std::vector<TString>>(row, record);
                // This is null when the row has no list as its default; the fallback is then an
                // empty text.
                const auto* def = std::get_if<std::vector<TString>>(&row.def);
                TString joined;
                io.ioString(true, key, joined, def ? joinList(*def) : TString());
                TStringList items;
                items.split(joined, TString(","), true, -1);
                // The old items go only after the new text has been read and split.
                v.clear();
                for (int i = 0; i < items.count(); ++i)
                    v.push_back(items[i]);
                break;
            }
            case TSettingKind::custom: row.exchange(io, key, record, true); break;
        }
    }

    static void writeRow(TIniValueIO& io, const Row& row, Record& record) {
        const TString key(row.key);
        switch (row.kind) {
            case TSettingKind::flag: {
                bool& v = fieldOf<bool>(row, record);
                io.ioBool(false, key, v, v);
                break;
            }
            // Both kinds store an int, but a choice is written as its name and a number as digits.
            case TSettingKind::number:
            case TSettingKind::choice: {
                int& v = fieldOf<int>(row, record);
                if (row.kind == TSettingKind::number)
                    io.ioInt(false, key, v, v);
                else
                    io.ioEnumName(false, key, v, row.names, row.nameCount, v);
                break;
            }
            case TSettingKind::real: {
                double& v = fieldOf<double>(row, record);
                io.ioDouble(false, key, v, v);
                break;
            }
            case TSettingKind::text: {
                TString& v = fieldOf<TString>(row, record);
                io.ioString(false, key, v, v);
                break;
            }
            case TSettingKind::exactText: {
                TString& v = fieldOf<TString>(row, record);
                io.ioExactString(false, key, v, v);
                break;
            }
            case TSettingKind::version: {
                TVersionNr& v = fieldOf<TVersionNr>(row, record);
                io.ioVersion(false, key, v, v);
                break;
            }
            case TSettingKind::colour: {
                TVec4& v = fieldOf<TVec4>(row, record);
                io.ioVec4(false, key, v, &v, true);
                break;
            }
            case TSettingKind::textList: {
                // The list is joined into a temporary, so the exchange does not touch the record's
                // own list.
                TString joined = joinList(fieldOf<std::vector<TString>>(row, record));
                io.ioString(false, key, joined, joined);
                break;
            }
            case TSettingKind::custom: row.exchange(io, key, record, false); break;
        }
    }

    // Empty items vanish, because appendPart ignores them: "a", "" and "b" give "a,b". An item
    // must not contain a comma itself, since reading would split it into two.
    static TString joinList(const std::vector<TString>& list) {
        TString joined;
        for (const TString& item : list)
            joined.appendPart(item, TString(","));
        return joined;
    }

    std::vector<Row> rows_;
};
