/*
 * Small numeric and text helpers, together with a scope object that switches the calling thread to
 * the "C" locale. strFormat is built on that scope, so its output does not depend on the user's
 * decimal separator. digitCount and cycleIndex calculate in 64 bits, so that the extreme int
 * values do not overflow.
 */
#include "foundation/Conversions.h"

#include <clocale>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <locale.h>

#include "foundation/TString.h"

int digitCount(int value, bool countSign) {
    int64_t v = value;
    int n = (v < 0 && countSign) ? 1 : 0;
    if (v < 0)
        v = -v;
    do {
        ++n;
        v /= 10;
    } while (v);
    return n;
}

int nextPow2(int n) {
    int p = 2;
    // The 2^30 limit stops the loop before the next shift would overflow int; n = 5 goes 2, 4, 8.
    while (p < n && p < (1 << 30))
        p <<= 1;
    return p;
}

double multiplySelf(double x, int n) {
    double r = x;
    for (int i = 0; i < n; ++i)
        r *= x;
    return r;
}

int cycleIndex(int a, int b, int n) {
    if (n <= 0)
        return 0;
    int64_t s = static_cast<int64_t>(a) + b;
    s %= n;
    // The remainder takes the sign of the dividend: a = 1, b = -3, n = 5 gives -2, then 3.
    if (s < 0)
        s += n;
    return static_cast<int>(s);
}

int nextCyclicIndex(int a, int direction, int n) {
    if (direction > 0)
        return a + 1 == n ? 0 : a + 1;
    return a <= 0 ? n - 1 : a - 1;
}

int mapCode1to8(int code) {
    static const int classes[9] = {4, 1, 1, 2, 2, 0, 4, 4, 3};
    return code >= 1 && code <= 8 ? classes[code] : 4;
}

int lineTypeCategory(const TString& line, int& pos) {
    int type = line.readToken(pos).toInt(-1);
    return type >= 0 && type <= 5 ? type + 2 : 1;
}

namespace {

locale_t classicLocale() {
    // Created once and kept; 0 on failure, and the scope then changes nothing.
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return loc;
}

}  // namespace

TClassicNumbersScope::TClassicNumbersScope() {
    if (locale_t loc = classicLocale()) {
        previous_ = uselocale(loc);
        switched_ = previous_ != static_cast<locale_t>(0);
    }
}

TClassicNumbersScope::~TClassicNumbersScope() {
    if (switched_)
        uselocale(previous_);
}

std::string strFormat(const char* format, ...) {
    if (!format)
        return std::string();
    char buf[1024];
    int n = 0;
    {
        const TClassicNumbersScope classic;
        va_list args;
        va_start(args, format);
        n = std::vsnprintf(buf, sizeof buf, format, args);
        va_end(args);
    }
    if (n < 0)
        return std::string();
    // vsnprintf returns the full length even when it cut the text, so n = 2000 is taken as 1023.
    return std::string(buf, static_cast<size_t>(n < static_cast<int>(sizeof buf) ? n : sizeof buf - 1));
}

std::string repeatChar(char c, int n) { return n > 0 ? std::string(static_cast<size_t>(n), c) : std::string(); }
