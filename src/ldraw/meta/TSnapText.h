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
// No snap point is larger than this many LDU (no part comes near); a size beyond it is cut to it,
// with a warning in the log.
constexpr double maxSnapSize = 100000.0;
// LDU to hundredths, halves away from zero, within maxSnapSize (no number: 0).
int snapHundredths(double v);
// A sum or product of hundredths cut to +-2^30 (so that two of them add up within int).
int clampHundredths(double v);
