#pragma once

#include <cstdio>

#include "foundation/TString.h"

// The hint of a bin's "select view k" action: without a window just the view's number, else the
// number and the group the view shows (empty when none).
inline void appendBinViewHint(TString& out, int k, bool hasWindow, const TString& group) {
    char text[64];
    if (!hasWindow) {
        std::snprintf(text, sizeof text, "Change current view to #%i.", k + 1);
        out += TString(text);
        return;
    }
    std::snprintf(text, sizeof text, "Change current view to #%i (", k + 1);
    out += TString(text);
    out += group;
    out += TString(").");
}
