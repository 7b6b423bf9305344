// Small shared conversions: digit counts, power-of-two sizes, cyclic indices, origin classes,
// the line-type token of an LDraw line, and locale-independent printf-style formatting.
#pragma once

#include <locale.h>

#include <string>

class TString;

// Decimal digits of value, plus 1 for the sign of a negative value when countSign; 0 has 1.
int digitCount(int value, bool countSign);
// Smallest power of two >= n, at least 2 (and at most 2^30).
int nextPow2(int n);
// x multiplied by itself n times, that is x to the power n + 1; x when n <= 0.
double multiplySelf(double x, int n);
// (a + b) brought into 0 .. n - 1; 0 when n <= 0.
int cycleIndex(int a, int b, int n);
// One step forwards (direction > 0) or backwards through 0 .. n - 1, wrapping around.
int nextCyclicIndex(int a, int direction, int n);
// Origin class of a library location kind: 1 official, 2 unofficial, 0, 3 or 4 for the others.
int mapCode1to8(int code);
// Reads the next token of an LDraw line from pos (moving pos past it, -1 at the end) and gives
// the line category: types 0..5 give 2..7, anything else (missing, negative, not a number) 1.
int lineTypeCategory(const TString& line, int& pos);

// printf-style formatting into at most 1023 characters. Numbers are formatted in the classic
// locale whatever the process locale is. The format must be a literal of the program, never
// user text: pass user text as an argument ("%s").
std::string strFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

// While alive, printf-style calls of this thread format numbers in the classic locale ("0.25",
// never "0,25"), whatever LC_NUMERIC the process has set (the GUI toolkit sets the user's);
// restores the thread's own locale setting afterwards.
class TClassicNumbersScope {
public:
    TClassicNumbersScope();
    ~TClassicNumbersScope();
    TClassicNumbersScope(const TClassicNumbersScope&) = delete;
    TClassicNumbersScope& operator=(const TClassicNumbersScope&) = delete;

private:
    locale_t previous_ = static_cast<locale_t>(0);
    bool switched_ = false;
};

// n copies of c; empty when n <= 0.
std::string repeatChar(char c, int n);
