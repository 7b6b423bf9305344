// The ordered key/value store behind every key group of an ini file, the bracketed property lists
// of meta lines and the state texts of windows, with its typed exchange: one call either reads a
// variable from its key (a default when the key is missing or unreadable) or writes it.
#pragma once

#include "foundation/TDynArray.h"
#include "foundation/TMatrix.h"
#include "foundation/TRect.h"
#include "foundation/TString.h"
#include "foundation/TStringList.h"
#include "foundation/TUnitValue.h"
#include "foundation/TVector.h"

#include <string>

class TIniValueIO {
public:
    // When true, a value equal to its default is stored as the empty text and writeLines leaves
    // empty values out.
    bool omitDefaults = false;
    // -1: new keys are appended; 0 or more: where the next value set is placed.
    int insertPos = -1;
    TStringList keys;    // in stored order, unsorted, duplicates possible
    TStringList values;  // parallel to keys

    explicit TIniValueIO(bool omitDefaults = false);
    TIniValueIO(const TIniValueIO& other);
    TIniValueIO& operator=(const TIniValueIO& other);
    virtual ~TIniValueIO();

    int count() const { return keys.count(); }
    TString keyAt(int i) const { return *keys.strings[i]; }
    TString valueAt(int i) const { return *values.strings[i]; }

    // Splits at the first separator, key and value trimmed; appended even when the key exists.
    void parseLine(const TString& line, const TString& separator);

    int indexOf(const TString& key, bool ignoreCase = false) const;
    bool hasKey(const TString& key, bool ignoreCase = false) const { return indexOf(key, ignoreCase) >= 0; }
    // A present key with an empty value gives the empty text, not the default.
    TString getValue(const TString& key, const TString& def, bool ignoreCase = false) const;
    // Only the exact text "true" reads as true.
    bool getBool(const TString& key, bool def, bool ignoreCase = false) const;

    // An existing key keeps its place (unless insertPos is set); a new key goes to the end.
    void setValue(const TString& key, const TString& value, bool ignoreCase = false);
    void setEmpty(const TString& key, bool ignoreCase = false);
    void setBool(const TString& key, bool b, bool ignoreCase = false);
    void remove(const TString& key, bool ignoreCase = false);
    void clear();
    void assignFrom(const TIniValueIO& other);

    // Sorts the entries first..last by key (case-sensitive), values moving with their keys.
    void sortKeys(int first, int last);

    // One line key + separator + value per entry; empty values left out when omitDefaults.
    void writeLines(TStringList& target, const TString& separator, bool append) const;

    // Replaces the content with the entries of a text such as "[a=1] [c=x y]".
    void fromBracketText(const TString& text);
    // "[key=value]" for every entry with a non-empty value, joined by single spaces.
    TString toBracketText() const;
    explicit operator TString() const { return toBracketText(); }

    // Typed exchange: load true reads the variable, load false writes it.
    void ioBool(bool load, const TString& key, bool& v, bool def, bool ignoreCase = false);
    void ioInt(bool load, const TString& key, int& v, int def, bool ignoreCase = false);
    void ioUInt(bool load, const TString& key, int& v, int def, bool hex, int width, bool ignoreCase = false);
    void ioStamp(bool load, const TString& key, int& v, int def, bool ignoreCase = false);
    // An LDraw colour code, written in decimal. Reading answers true when the code changed, and the
    // owner of the code then resolves its colour reference again (the colour reference form,
    // which does so itself, is ioColor of ldraw/model/TLDrawColorRef.h).
    bool ioColor(bool load, const TString& key, int& code, int defCode, bool ignoreCase = false);
    void ioDouble(bool load, const TString& key, double& v, double def, int precision = -1, bool neutral = true,
                  bool trimZeros = true, bool ignoreCase = false);
    void ioFloat(bool load, const TString& key, float& v, float def, int precision = -1, bool neutral = true,
                 bool trimZeros = true, bool ignoreCase = false);
    void ioString(bool load, const TString& key, TString& v, const TString& def, bool ignoreCase = false);
    // A text that reads back exactly although the file trims its values: one with a blank at
    // either end (or already in double quotes) is written in double quotes, and reading takes
    // one pair of enclosing quotes off. Values written without quotes read as before.
    void ioExactString(bool load, const TString& key, TString& v, const TString& def, bool ignoreCase = false);
    // Reading: an empty value gives def; a name of the table its index; any other name leaves
    // def in v and answers false. Writing: the name, or the empty text for an index outside the table.
    bool ioEnumName(bool load, const TString& key, int& index, const char* const* names, int count, int def,
                    bool ignoreCase = false);
    bool ioEnumName(bool load, const TString& key, int& index, const std::string* names, int count, int def,
                    bool ignoreCase = false);
    void ioId(bool load, const TString& key, TRandomId& v, const TRandomId& def, bool ignoreCase = false);
    void ioVersion(bool load, const TString& key, TVersionNr& v, const TVersionNr& def, bool ignoreCase = false);
    void ioUnitValue(bool load, const TString& key, TUnitValue& v, const TUnitValue& def, int precision = -1,
                     bool neutral = true, bool trimZeros = true, bool ignoreCase = false);
    void ioPoint3(bool load, const TString& key, TPoint3& v, const TPoint3& def, int precision = -1,
                  bool neutral = true, bool trimZeros = true, bool ignoreCase = false);
    // def may be null: the variable's own value then serves.
    void ioVec4(bool load, const TString& key, TVec4& v, const TVec4* def, bool withW, int precision = -1,
                bool neutral = true, bool trimZeros = true, bool ignoreCase = false);
    void ioMatrix(bool load, const TString& key, TMatrix& v, const TMatrix& def, bool rotationOnly,
                  int precision = -1, bool neutral = true, bool trimZeros = true, bool ignoreCase = false);
    void ioRotation(bool load, const TString& key, TMatrix& v, const TMatrix& def, int precision = -1,
                    bool neutral = true, bool trimZeros = true, bool ignoreCase = false);
    // def may be null: the origin then serves.
    void ioPosition(bool load, const TString& key, TMatrix& v, const TMatrix* def, int precision = -1,
                    bool neutral = true, bool trimZeros = true, bool ignoreCase = false);
    // def may be null: all zero then serves.
    void ioRect(bool load, const TString& key, TRect& v, const TRect* def, bool ignoreCase = false);
    // defs may be null: missing items then leave the variable unchanged, invalid ones give 0.
    void ioIntArray(bool load, const TString& key, int* v, int count, const int* defs, const char* separator,
                    bool ignoreCase = false);
    void ioIntList(bool load, const TString& key, TDynArray<int>& v, const char* separator, bool ignoreCase = false);
    void ioDoubleList(bool load, const TString& key, TDynArray<double>& v, const char* separator,
                      int precision = -1, bool neutral = true, bool trimZeros = true, bool ignoreCase = false);

private:
    // The omit rule of every typed write.
    void writeTyped(const TString& key, const TString& text, bool equalsDefault, bool ignoreCase);
    template <class NameAt>
    bool exchangeEnum(bool load, const TString& key, int& index, NameAt nameAt, int count, int def, bool ignoreCase);
    void quickSort(int lo, int hi);
};
