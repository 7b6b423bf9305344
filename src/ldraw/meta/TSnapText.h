// Small text helpers of the snap metas: tokens, numbers and the hundredths of snap points.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "foundation/TString.h"

// The white-space separated tokens of a text.
std::vector<TString> snapTokens(const TString& text);
// A token read as a number; 0 when it is none.
double snapNumber(const TString& token);
// A count from a number, truncated toward zero (saturated to the int range).
int snapTruncCount(double v);
// Fixed notation with six decimals, trailing zeros and point removed, "." separator.
std::string snapNumberText(double v);
// LDU to hundredths, halves away from zero.
inline int snapHundredths(double v) { return int(std::llround(v * 100.0)); }
