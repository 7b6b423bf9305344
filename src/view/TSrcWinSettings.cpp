/*
 * Holds the display options of a source window and gives three views of them: stored under named
 * keys, read and written as plain integers by option number, and shown as text. The enum options
 * are small integers that index the key and text tables.
 */
#include <algorithm>

#include "foundation/TIniValueIO.h"
#include "view/TSourceWindow.h"

namespace {
// Position is the stored value, so the key and text tables must keep the same order. A new entry
// also needs the counts in exchange() and the clamps below raised.
const char* const textFormatKeys[2] = {"official", "short"};
const char* const followSelKeys[3] = {"none", "new", "change"};
const char* const textFormatTexts[2] = {"Official", "Short"};
const char* const followSelTexts[3] = {"No", "On new", "On changes"};
}  // namespace

void TSrcWinSettings::exchange(TIniValueIO& group, bool reading) {
    group.ioEnumName(reading, TString("textFormat"), textFormat, textFormatKeys, 2, textFormat);
    group.ioBool(reading, TString("syncHotLines"), syncHotLines, syncHotLines);
    group.ioEnumName(reading, TString("followSel"), followSel, followSelKeys, 3, followSel);
    group.ioBool(reading, TString("followStep"), followStep, followStep);
    group.ioBool(reading, TString("showCurStep"), showCurStep, showCurStep);
    group.ioBool(reading, TString("scroll2Shadow"), scroll2Shadow, scroll2Shadow);
}

// Flags come out as 0 or 1; an unknown option gives 0, the same as a flag that is off.
int TSrcWinSettings::value(int option) const {
    switch (option) {
        case swoTextFormat: return textFormat;
        case swoSyncHotLines: return syncHotLines;
        case swoFollowSel: return followSel;
        case swoShowCurStep: return showCurStep;
        case swoFollowStep: return followStep;
        case swoScroll2Shadow: return scroll2Shadow;
        default: return 0;
    }
}

// Out-of-range numbers are pulled in rather than refused: 7 for swoFollowSel becomes 2 and still
// returns true. Only an unknown option returns false.
bool TSrcWinSettings::setValue(int option, int v) {
    switch (option) {
        case swoTextFormat: textFormat = std::clamp(v, 0, 1); return true;
        case swoSyncHotLines: syncHotLines = v != 0; return true;
        case swoFollowSel: followSel = std::clamp(v, 0, 2); return true;
        case swoShowCurStep: showCurStep = v != 0; return true;
        case swoFollowStep: followStep = v != 0; return true;
        case swoScroll2Shadow: scroll2Shadow = v != 0; return true;
        default: return false;
    }
}

// The clamps keep the table index in range whatever the field holds. An unknown option reads "No",
// since value() gives 0 for it.
const char* TSrcWinSettings::stateText(int option) const {
    if (option == swoTextFormat)
        return textFormatTexts[std::clamp(textFormat, 0, 1)];
    if (option == swoFollowSel)
        return followSelTexts[std::clamp(followSel, 0, 2)];
    return value(option) ? "Yes" : "No";
}

