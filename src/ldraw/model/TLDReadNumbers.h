// The number tokens of a line's text as read, so that a rebuilt line writes the numbers that
// were not edited exactly as they were read instead of rounding them to the file's decimals.
// Nothing is kept per line: the tokens are found again in the line's stored text when the
// line is written.
#pragma once

#include <cstdint>
#include <string_view>

#include "foundation/TMatrix.h"
#include "foundation/TString.h"
#include "foundation/TVector.h"

class TLDLineBase;

class TLDReadNumbers {
public:
    static constexpr int maxNumbers = 12;

    // The colour and up to count number tokens behind the line type of text (a "0 !:" prefix
    // is skipped). A text of another line type, or none, gives no tokens. The text must
    // outlive this object unchanged.
    TLDReadNumbers(const TString& text, int lineType, int count);
    TLDReadNumbers(TString&&, int, int) = delete;  // the text must outlive the reader

    // Whether number slot reads back as exactly this value (the same bits).
    bool keeps(int slot, double value) const;
    // Appends slot's token when it reads back as value, else value with decimals (trimmed).
    void appendNumber(TString& out, int slot, double value, int decimals) const;
    // Appends the colour token when it reads as code (a "0x" direct colour stays as read);
    // false, nothing appended, when it does not.
    bool appendColour(TString& out, uint32_t code) const;
    // The first point (three slots from 3 * index on) that reads back as p, -1 when none;
    // preferred is tried first.
    int findPoint(const TVec3& p, int preferred) const;
    // Appends the point's three numbers: the tokens of the point read as p when there is one,
    // else p with decimals as coordinates are written (appendCoord).
    void appendPoint(TString& out, const TVec3& p, int preferred, int decimals,
                     void (*appendCoord)(TString&, float, int)) const;

    // What the text written for value in slot reads back as: the value itself when the slot
    // keeps it, else the value rounded to decimals.
    double writtenValue(int slot, double value, int decimals) const;

private:
    void appendToken(TString& out, std::u16string_view token) const;

    std::u16string_view colour_;
    std::u16string_view tokens_[maxNumbers];
    double values_[maxNumbers] = {};
    uint32_t numberMask_ = 0;  // bit i: token i is a number
    int count_ = 0;
};

// The decimals the nine rotation values of a reference line need, from decimals up to 9,
// so that the rotation as written (kept tokens exact, the others rounded) is not singular
// where the matrix itself is not: a column rounded to zeros would be repaired on the next
// read. decimals when the matrix is singular itself; 9 (or decimals when above) when even
// 9 do not suffice.
int rotationDecimals(const TMatrix& m, const TLDReadNumbers& read, int decimals);
// The matrix as written with decimals (rotation values with rotationDecimals) and read back.
TMatrix writtenMatrix(const TMatrix& m, const TLDReadNumbers& read, int decimals);
// Whether a line written with m reads back with m's placement: the twelve numbers finite, as
// written within single precision range, and the rotation not singular, neither as it is nor
// as written with decimals (reading would repair it).
bool matrixWritable(const TMatrix& m, const TLDReadNumbers& read, int decimals);
// The same for a new line's text, which keeps no number as read.
bool matrixWritable(const TMatrix& m, int decimals);
// The same for the matrix a save of line would write, with the line's text and decimals; a
// rotation the line holds already (one read singular and kept) is taken as it is.
bool lineTakesMatrix(const TLDLineBase& line, const TMatrix& m);
