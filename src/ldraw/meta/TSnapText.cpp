#include "ldraw/meta/TSnapText.h"

#include "foundation/TLogManager.h"

#include <atomic>
#include <climits>
#include <cmath>

std::vector<TString> snapTokens(const TString& text) {
    std::vector<TString> out;
    int next = 0;
    for (;;) {
        TString word = text.wordAt(next, next);
        if (word.isEmpty())
            break;
        out.push_back(word);
    }
    return out;
}

double snapNumber(const TString& token) {
    double v = 0;
    if (!TString::readDecimal(token.view(), v) || !std::isfinite(v))
        return 0;
    return v;
}

int snapHundredths(double v) {
    static std::atomic<int> warnings{0};
    if (std::isnan(v))
        v = 0;
    if (std::fabs(v) > maxSnapSize) {
        const int n = ++warnings;
        if (n <= 10)
            logMessage(defaultLog(), logLevelWarning, "Snap size %g is out of range, using %g%s.", v,
                       std::copysign(maxSnapSize, v), n == 10 ? " (further ones are not logged)" : "");
        v = std::copysign(maxSnapSize, v);
    }
    return int(std::llround(v * 100.0));
}

int clampHundredths(double v) {
    if (std::isnan(v))
        return 0;
    // Two such values still add up within int.
    const double bound = double(1 << 30);
    return int(std::trunc(std::fmin(std::fmax(v, -bound), bound)));
}

int snapTruncCount(double v) {
    if (!(v > double(INT_MIN)) || !(v < double(INT_MAX)))
        return v > 0 ? INT_MAX : INT_MIN;
    return int(std::trunc(v));
}

std::string snapNumberText(double v) {
    std::string out;
    TString::formatDouble(out, v, 6, true);
    return out;
}
