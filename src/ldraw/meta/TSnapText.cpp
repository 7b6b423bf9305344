/*
 * Turns the text of snap metas into tokens and numbers and back, and holds sizes within ranges
 * that fit an int of hundredths, so that unreadable or huge input yields a usable value instead of
 * an error.
 */
#include "ldraw/meta/TSnapText.h"

#include "foundation/TLogManager.h"

#include <climits>
#include <cmath>
#include <mutex>
#include <set>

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

// 0.125 gives 13 and -0.125 gives -13; 200000 is cut to 100000 and gives 10000000, well within
// int.
int snapHundredths(double v) {
    if (std::isnan(v))
        v = 0;
    if (std::fabs(v) > maxSnapSize) {
        // Each value once (a grid repeats its metas), and not more than a few of them.
        static std::mutex mutex;
        static std::set<double> warned;
        bool first = false;
        {
            std::lock_guard<std::mutex> lock(mutex);
            // The size test comes first, so once 64 values are stored nothing more is inserted or
            // logged.
            first = warned.size() < 64 && warned.insert(v).second;
        }
        if (first)
            logMessage(defaultLog(), logLevelWarning, "Snap size %g is out of range, using %g.", v,
                       std::copysign(maxSnapSize, v));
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
    // The negated comparisons also catch NaN, which ends as INT_MIN.
    if (!(v > double(INT_MIN)) || !(v < double(INT_MAX)))
        return v > 0 ? INT_MAX : INT_MIN;
    return int(std::trunc(v));
}

std::string snapNumberText(double v) {
    std::string out;
    TString::formatDouble(out, v, 6, true);
    return out;
}
