// Turning one LDraw text line into a line object, and making default lines by kind.
#pragma once

#include <memory>

#include "foundation/TString.h"
#include "ldraw/model/TLDLineKinds.h"

class TLDFile;
class TLDSubFile;
class TLDLineBase;

// Reads whitespace-separated tokens from the front of a text, in place: tokens are views into
// the text, numbers are read from them without a copy. A missing or malformed number takes
// the given default; a malformed token is consumed all the same.
class TLDTokenReader {
public:
    explicit TLDTokenReader(const TString& text, int pos = 0) : text_(text.view()), pos_(pos), terminated_(true) {}
    explicit TLDTokenReader(std::u16string_view text, int pos = 0) : text_(text), pos_(pos) {}
    TLDTokenReader(TString&&, int = 0) = delete;  // the text must outlive the reader

    std::u16string_view next();  // empty when nothing is left
    int readInt(int def);
    unsigned readUInt(unsigned def);
    double readDouble(double def);
    // count numbers in a row, each as readDouble reads it.
    void readDoubles(double* values, int count, double def);
    float readFloat(float def) { return float(readDouble(def)); }
    // Everything from the current position to the end (not trimmed).
    std::u16string_view rest() const;
    int pos() const { return pos_; }

private:
    const char16_t* tokenStart() const;  // the end of the text when no token is left
    std::u16string_view takeToken(const char16_t* start, const char16_t* from);  // moves behind it
    bool readInteger(uint32_t& value);
    template <bool Terminated>
    void readDoublesFrom(double* values, int count, double def);

    std::u16string_view text_;  // not owned
    int pos_;
    bool terminated_ = false;  // a 0 follows the text (it is a TString's)
};

// Picks the class of a line from its type token (and for type 0 from its keywords), makes
// the object with the whole line as raw text and hands back the unread remainder, which the
// caller passes to the object's parseLine. Never answers null. The remainder is assigned into
// rest, so a caller that keeps one rest across many lines reuses its buffer.
std::unique_ptr<TLDLineBase> parseLDLine(TLDFile* file, TLDSubFile* subFile, const TString& text, TString& rest);
// The same with the text taken over as the line's raw text.
std::unique_ptr<TLDLineBase> parseLDLine(TLDFile* file, TLDSubFile* subFile, TString&& text, TString& rest);

// A new default line of a line kind for a subfile (owner file taken from the subfile, empty
// raw text, not inserted). Null without a subfile, for values outside the kinds, for the
// kinds made only from text (lkNone, lkSubFile, lkUnknownMLCadMeta, lkUnknownZarvoMeta) and
// for the meta kinds without a class of their own (see newMetaLineOfKind).
std::unique_ptr<TLDLineBase> newLDLine(TLDLineKind lineKind, TLDSubFile* subFile);

// Whether a number token is exactly what std::to_chars (fixed, shortest) writes for value, told
// without writing it: a plain decimal ([-]digits[.digits], no leading zero in front of a digit,
// no trailing zero behind the point) of few enough digits that no other decimal of as many
// digits reads back to the same value, which the token itself gives when read.
bool isShortestText(std::u16string_view token, float value);
bool isShortestText(std::u16string_view token, double value);
bool isShortestText(std::string_view token, float value);
bool isShortestText(std::string_view token, double value);
// Whether a token is the decimal text of value as std::to_chars writes it.
bool isIntegerText(std::u16string_view token, long long value);
bool isIntegerText(std::string_view token, long long value);

// The tokens of a text that are separated by exactly one blank, with nothing in front or
// behind; false when the text is not of that form or has more than max tokens. With a rest,
// the text behind the first max tokens and their blank becomes the rest instead.
bool splitSingleBlanks(std::u16string_view text, std::u16string_view* tokens, int max, int& count,
                       std::u16string_view* rest = nullptr);
bool splitSingleBlanks(std::string_view text, std::string_view* tokens, int max, int& count,
                       std::string_view* rest = nullptr);
