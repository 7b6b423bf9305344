// The text forms that dialog controls show and accept for numbers, points, orientations,
// lengths and string lists, without the controls. Reading answers false, and leaves the value
// alone, when the text is no valid value; an empty text is a valid 0 (or the identity).
//
// Decimal texts accept ".", "," and the user's decimal mark; "-" only in front; no "+", no
// exponent, no digit grouping; only digits behind the mark, however many; a value within the
// range of doubles. Integer texts take "#" or "0x" (lower-case x) for hexadecimal.
//
// The readers of decimals, points, orientations and lengths give, through why (when not null),
// a short reason for a refusal where the text looks like a number but cannot be taken (too
// large, junk among the fraction digits, more numbers than the value holds); why stays empty
// for a text that is simply no number.
#pragma once

#include <string>

#include "foundation/TMatrix.h"
#include "foundation/TString.h"
#include "foundation/TUnitValue.h"
#include "foundation/TVector.h"

class TStringList;

namespace transfertext {

// Integers: modulo 2^32, no range check; forceHex reads plain digits as hexadecimal.
bool readInt(const TString& text, bool forceHex, uint32_t& value);
// "123", or with hex "#" and upper-case digits padded to width ("#00FF00").
TString writeUInt(unsigned value, bool hex, int width);
// Exactly eight upper-case hexadecimal digits, no prefix, or plain decimal.
TString writeComboUInt(unsigned value, bool hex);

bool readDecimal(const TString& text, char16_t userMark, double& value, std::string* why = nullptr);
// Fixed point with decimals (negative: 6), trailing zeros and a bare mark removed, "-0" as
// "0", with the given decimal mark.
TString writeDecimal(double value, int decimals, char16_t mark);

// "x y z" with "." as mark; reading takes up to three blank-separated numbers, a missing one 0;
// a fourth is refused.
bool readVector(const TString& text, char16_t userMark, TPoint3& value, std::string* why = nullptr);
TString writeVector(const TPoint3& value, int decimals);
// The orientation as the nine numbers of a reference line, a b c d e f g h i; reading builds
// the matrix from the identity (no translation), a missing number is 0, a tenth is refused.
bool readMatrix(const TString& text, char16_t userMark, TMatrix& value, std::string* why = nullptr);
TString writeMatrix(const TMatrix& value, int decimals);

// "2.5mm", "50%", "12" (LDU). Reading: an empty text is 0 in the value's unit; a unit word
// other than "mm" or "%" (any case) makes the text invalid.
bool readLength(const TString& text, char16_t userMark, TUnitValue& value, std::string* why = nullptr);
TString writeLength(const TUnitValue& value);

// Split at CR LF, LF or CR; no empty item after a final break. Written joined with LF.
void readStringList(const TString& text, TStringList& list);
TString writeStringList(const TStringList& list);

}  // namespace transfertext
