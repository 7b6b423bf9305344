// Pieces the colour bin's and the part bin's action tables share.
#pragma once

#include <cstdio>

#include "app/TActionRow.h"
#include "foundation/TString.h"

// A bin action row with its texts and default hot key; the caller adds what it runs.
inline TActionRow binActionRow(int id, const char* name, const char* caption, const char* hotKey, const char* category,
                               const char* hint) {
    TActionRow row;
    row.id = id;
    row.idText = TString(name);
    row.caption = TString(caption);
    row.hotKey = hotKeyFromText(hotKey);
    row.category = TString(category);
    row.hint = TString(hint);
    return row;
}

// The hint of a bin's "select view k" action: the view's number; detailed, with a window, also the
// group the view shows (empty when none).
inline void appendBinViewHint(TString& out, int k, bool hasWindow, const TString& group, bool detailed) {
    char text[64];
    if (!hasWindow || !detailed) {
        std::snprintf(text, sizeof text, "Change current view to #%i.", k + 1);
        out += TString(text);
        return;
    }
    std::snprintf(text, sizeof text, "Change current view to #%i (", k + 1);
    out += TString(text);
    out += group;
    out += TString(").");
}
