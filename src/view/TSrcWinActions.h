// The source-window commands: twelve on the active source window (close, scroll to the
// selection, expand and collapse nodes, the display options; ids 80000 + kind) and eight
// scrolling keys (ids 81000 + kind). They live in the editing manager's source-window context.
#pragma once

#include <vector>

#include "app/TActionRow.h"

class THotKeyGroup;

enum TSrcWinActionKind : int {
    swaClose = 0,
    swaGo2Sel = 1,
    swaExpAll = 2,
    swaColAll = 3,
    swaNodeExpAll = 4,
    swaNodeColAll = 5,
    swaTextFormat = 6,
    swaSyncHotLines = 7,
    swaFollowSel = 8,
    swaFollowStep = 9,
    swaShowCurStep = 10,
    swaScroll2Shadow = 11,
    swaCount = 12
};

// The twelve commands on the active source window (ids 80000 + kind), in kind order.
std::vector<TActionRow> sourceWindowRows();
// The eight scrolling keys (ids 81000 + kind) of the active source window's list.
std::vector<TActionRow> sourceWindowScrollRows();

// The twelve commands, then the eight scrolling keys.
void addSourceWindowActions(THotKeyGroup& group);
