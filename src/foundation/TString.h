// The program's string: UTF-16 code units, passed by value.
//
// Positions, lengths and counts are ints in UTF-16 units; -1 means "not found" as a result and
// "up to the end" as a count. Case exists for ASCII letters only; whitespace is exactly
// space, tab, LF and CR.
//
// Narrow text enters either as UTF-8 (utf8 true) or byte by byte (utf8 false: 0x00..0x7F stay,
// 0x80..0xFF become U+FF80..U+FFFF, and toNarrow maps them back). UTF-8 decoding is lossless:
// a byte that is not part of a well-formed sequence becomes the escape unit U+DC00 + byte
// (U+DC80..U+DCFF), which toUtf8 writes back as that raw byte, so any byte string survives
// decoding and encoding unchanged. Characters beyond U+FFFF are kept as surrogate pairs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class TPoint3;
class TVec3;
class TVec4;
class TMatrix;

// Byte-wise UTF-8 decoder (strict, lossless; see above).
//
// Feed every byte of the input to push(); it writes the units that became complete into out
// and returns their number (0 to 4: pending bytes that turned out invalid are released as
// escape units, followed by what the new byte completes). At the end of the input, or at a
// line break when the caller splits lines itself, call flush() to release a pending incomplete
// sequence as escape units; the decoder is then ready for new input.
//
//     TUtf8Decoder dec;
//     char16_t units[4];
//     for (uint8_t b : bytes) { int n = dec.push(b, units); text.append(units, n); }
//     text.append(units, dec.flush(units));
class TUtf8Decoder {
public:
    static constexpr int kMaxUnits = 4;

    int push(uint8_t b, char16_t out[kMaxUnits]);
    int flush(char16_t out[kMaxUnits]);
    bool hasPending() const { return count_ > 0; }
    void reset() { count_ = 0; }

private:
    int start(uint8_t b, char16_t* out);

    uint8_t bytes_[4] = {0, 0, 0, 0};
    int count_ = 0;      // bytes collected of the current sequence
    int expected_ = 0;   // bytes the current sequence needs
    uint8_t lo_ = 0x80;  // allowed range of the second byte
    uint8_t hi_ = 0xBF;
};

class TString {
public:
    // Construction (texts)
    TString() = default;
    TString(const char* text, bool utf8 = false);
    TString(const std::string& text, bool utf8 = false);
    TString(const char16_t* text);
    TString(const std::u16string& text) : text_(text) {}
    TString(std::u16string&& text) : text_(std::move(text)) {}
    explicit TString(std::u16string_view text) : text_(text) {}
    TString(const TString& a, const TString& b);
    TString(const TString&) = default;
    TString(TString&&) noexcept = default;
    TString& operator=(const TString&) = default;
    TString& operator=(TString&&) noexcept = default;
    ~TString() = default;

    // Construction (numbers and values); kind 0 decimal, 1 hex, 2 "0x" hex, 3 "#" hex.
    explicit TString(long value, int kind = 0, int width = 0);
    explicit TString(unsigned long value, int kind = 0, int width = 0);
    explicit TString(const int& value);
    // Fixed notation; precision < 0 means 6. Always "." as separator, whatever neutral says.
    explicit TString(double value, int precision, bool neutral = true, bool trimZeros = true);
    explicit TString(const TPoint3& p, int precision = -1, bool neutral = true, bool trimZeros = true,
                     bool brackets = false);
    explicit TString(const TVec3& v, int precision = -1, bool neutral = true, bool trimZeros = true,
                     bool brackets = false);
    explicit TString(const TVec4& v, bool withW, int precision = -1, bool neutral = true,
                     bool trimZeros = true, bool brackets = false);
    explicit TString(const TMatrix& m, bool withPos, bool withRot, int precision = -1, bool neutral = true,
                     bool trimZeros = true, bool brackets = false);

    // Raw access
    int length() const { return static_cast<int>(text_.size()); }
    bool isEmpty() const { return text_.empty(); }
    char16_t operator[](int i) const { return text_[static_cast<size_t>(i)]; }
    char16_t at(int i) const { return i >= 0 && i < length() ? text_[static_cast<size_t>(i)] : 0; }
    char16_t last() const { return text_.empty() ? 0 : text_.back(); }
    const std::u16string& str() const { return text_; }
    std::u16string_view view() const { return text_; }
    std::u16string& str() { return text_; }
    void clear() { text_.clear(); }

    TString& append(const TString& s) { text_ += s.text_; return *this; }
    TString& append(char16_t u) { text_ += u; return *this; }
    TString& append(const char16_t* units, int n) { text_.append(units, static_cast<size_t>(n)); return *this; }
    TString& operator+=(const TString& s) { text_ += s.text_; return *this; }
    TString& operator+=(char16_t u) { text_ += u; return *this; }
    TString& operator+=(const char* ascii);

    // Encodings out
    std::string toUtf8() const;
    std::string toNarrow() const;
    std::string toAscii(char replacement = '?') const;
    std::string toMultiByte() const;  // UTF-8, at most 1023 bytes, never a cut sequence

    // Decoding into this object
    void assignUtf8(const char* text);
    void assignUtf8(const std::string& text);
    void appendUtf8(const char* data, size_t size);

    // Case and simple edits
    void setCase(int mode);  // > 0 upper, < 0 lower
    void capitalize();
    void dropEnd(int n);
    void erase(int pos, int count);
    void trim(bool left = true, bool right = true);
    TString trimmed(bool left = true, bool right = true) const;
    static std::u16string_view trimmed(std::u16string_view text, bool left = true, bool right = true);
    void removeWhitespace();
    void replaceChar(char16_t from, char16_t to);
    void replace(const TString& what, const TString& with, int from = 0, int count = 0);
    TString withCharsReplaced(const std::u16string& set, char16_t with) const;
    void appendPart(const TString& part, const TString& separator);
    bool removePrefix(const TString& prefix);
    void removeSuffix(const TString& suffix);

    // Tests and searches
    bool startsWith(const char* prefix, bool ignoreCase = false) const;
    bool startsWith(const TString& prefix, bool ignoreCase = false) const;
    bool endsWith(const TString& suffix) const;
    int find(char16_t u, int from = 0, bool ignoreCase = false) const;
    int findLast(char16_t u, int from = -1, bool ignoreCase = false) const;
    int find(const TString& what, int from = 0) const;
    int findLast(const TString& what) const;
    int findFirstOf(const std::u16string& set, int from = 0) const;
    int findFirstNotOf(const std::u16string& set, int from = 0) const;
    int findWord(const TString& word, int from = 0) const;
    int indexInList(const std::string* list, int count, int ifEmpty, bool ignoreCase) const;
    int compare(const TString& other, bool ignoreCase, int& diffPos) const;
    int compare(const char* other, bool ignoreCase, int& diffPos) const;
    int compare(const TString& other, bool ignoreCase = false) const;
    int compareNatural(const TString& other, bool ignoreCase = false) const;
    bool equals(const TString& other, bool ignoreCase = false) const;

    // Pieces
    TString mid(int pos, int count = -1, int caseMode = 0) const;
    void splitAt(const TString& separator, TString& left, TString& right, bool trim = false) const;
    void splitAtIndex(int pos, TString& left, TString& right, bool trim = false) const;
    TString wordAt(int from, int& next) const;
    TString firstWord(int n = 1) const;
    // An identifier from the text taken as a file name (base and extension apart, joined by
    // "."): each lower-cased (A to Z), from its first letter on, keeping letters, digits, "-"
    // and "_", a letter after any other character upper-cased ("Brick 1 x 2": brick1X2).
    TString toIdentifier() const;
    bool popToken(TString& token, const TString& defaultToken = TString());
    TString readToken(int& pos) const;
    void quoteIfSpaced();
    // Every "_" becomes a blank, every pair of adjacent blanks is removed (both), then both ends
    // are trimmed. makeCaption is this followed by capitalize.
    void tidyName();
    void makeCaption();
    void makeIdentifier();
    TString toCamelIdent() const;

    // Numbers out
    void appendFloat(double value, int precision = -1, bool neutral = true, bool trimZeros = true);
    void appendInt(long value);

    // Numbers in: "." and "," are both decimal separators; no exponent, no "+"; integers
    // take "#" or "0x" for hexadecimal; a bad number gives the default.
    bool parseDouble(double& out, double def) const;
    double toDouble(double def = 0.0) const;
    bool parseInt(int& out, int def, bool forceHex = false) const;
    bool parseUInt(unsigned& out, unsigned def, bool forceHex = false) const;
    int toInt(int def = 0, bool forceHex = false) const;
    unsigned toUInt(unsigned def = 0, bool forceHex = false) const;
    bool isUInt(unsigned* out = nullptr, bool forceHex = false) const;
    void getIntEx(int& out, bool timeIfZero) const;
    bool popDouble(double& out, double def);
    bool popFloat(float& out, float def);
    bool popInt(int& out, int def);
    bool popUInt(unsigned& out, unsigned def);
    TPoint3 toPoint3(const TPoint3* def = nullptr) const;
    TVec4 toVec4(bool withW, const TVec4* def = nullptr) const;
    TMatrix toMatrix(bool withPos, bool withRot, const TMatrix* def = nullptr) const;

    // The two number grammars above on a piece of text (a token of a longer line), read in
    // place: false, and value untouched, when the text is no number. readDecimal gives
    // infinity for an integer part beyond the double range.
    static bool readDecimal(std::u16string_view text, double& value);
    static bool readInteger(std::u16string_view text, bool forceHex, uint32_t& value);

    // Fixed-notation text of a double as appended by appendFloat (locale-independent). A value
    // that is not finite is written as 0: no reader takes "inf" or "nan" for a number.
    static void formatDouble(std::string& out, double value, int precision, bool trimZeros);
    // What the text of value written with precision decimals (trailing zeros trimmed) reads
    // back as: TString(value, precision).toDouble() without the strings.
    static double writtenValue(double value, int precision);

    // Paths ("\" separator; an absolute path starts with "\" or "/")
    void toFolderPath(bool withTrailingSep = true, bool keepSingleLeadingSep = true);
    bool setPathDelim(bool toBackslash);
    TString withBackslashes() const;
    bool isAbsPath() const;
    bool startsWithParentRef() const;
    bool isValidFileName() const;
    bool fixFileName(char16_t with);
    bool isLuaFile() const;
    bool isLDrawFile() const;

    TString fileName() const;
    TString folderOf(bool withSep) const;
    void splitPath(TString& folder, TString& name, bool withSep) const;
    TString parentPath(int n) const;
    TString pathPart(int index, bool withSep = false) const;
    TString fileExt(int caseMode = 0, bool withDot = false) const;
    TString fileBaseName() const;
    TString relativePath(const TString& base) const;

    void changeExt(const TString& ext);
    bool ensureExt(const TString& ext, int caseMode = 0);
    bool makeAbsolute(const TString& baseFolder);
    bool matchPathCase();

    // Files and folders
    bool exists() const;
    bool existsWith(const TString& name) const;
    int64_t fileTime() const;
    bool createFile(bool withFolders) const;
    bool makeFolders(bool isFolder) const;
    bool isEmptyFolder() const;
    bool removeFolder() const;
    TString uniqueFileName(const TString& folder) const;

    static bool isWhitespace(char16_t u) { return u == u' ' || u == u'\t' || u == u'\n' || u == u'\r'; }
    static char16_t lowerAscii(char16_t u) { return u >= u'A' && u <= u'Z' ? static_cast<char16_t>(u + 32) : u; }
    static char16_t upperAscii(char16_t u) { return u >= u'a' && u <= u'z' ? static_cast<char16_t>(u - 32) : u; }

private:
    std::u16string text_;
};

// Exact unit comparison, so TString can key std containers.
inline bool operator==(const TString& a, const TString& b) { return a.str() == b.str(); }
inline bool operator!=(const TString& a, const TString& b) { return a.str() != b.str(); }
inline bool operator<(const TString& a, const TString& b) { return a.str() < b.str(); }
inline TString operator+(const TString& a, const TString& b) { return TString(a, b); }

namespace std {
template <>
struct hash<TString> {
    size_t operator()(const TString& s) const noexcept { return hash<u16string>()(s.str()); }
};
}  // namespace std

// The parts of a matrix its text holds.
enum TMatrixTextParts { mtPosition = 1, mtRotation = 2, mtPlacement = 3 };

// The LDraw form of a matrix, as a reference line holds it: "x y z a b c d e f g h i" (or
// the position or rotation part alone), blank-separated plain numbers with the given
// decimals and trailing zeros trimmed.
TString ldrawMatrixText(const TMatrix& m, int precision, TMatrixTextParts parts = mtPlacement);

// The index of word among names[1 .. count - 1] (entry 0 names nothing), ASCII case ignored;
// 0 when it is none of them.
int indexOfName(const TString& word, const char* const* names, int count);

// File operations on paths (results only, never logged).
bool copyFile(const TString& from, const TString& to);  // refuses to copy a file onto itself
bool moveFile(const TString& from, const TString& to);  // keeps the modification time
bool deleteFile(const TString& path);
bool pathExists(const TString& path);
bool folderExists(const TString& path);

// Texts that exist once for the whole program.
inline const TString trueText{"true"};
inline const TString falseText{"false"};
inline const std::string unitSuffixes[3] = {"", "mm", "%"};
inline const std::u16string invalidFileNameChars{u":\\/?*"};
inline const std::u16string invalidPathChars{u":?*"};
