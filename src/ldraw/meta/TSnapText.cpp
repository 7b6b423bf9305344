#include "ldraw/meta/TSnapText.h"

#include <climits>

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
