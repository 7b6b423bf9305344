// The edit session's interaction modes and tool modes, named wherever a mode is compared (the
// render lists read the interaction mode too).
#pragma once

// Interaction modes: what the session lets the user do.
enum TIntMode : int { imView = 0, imNormal = 1, imNested = 2, imAnimation = 3, imNone = 4 };

// Tool modes: the pointer operation in progress; every operation ends in tmNone.
enum TToolMode : int {
    tmNone = 0,
    tmDropWorkPart = 1,    // the working part dragged in from a bin, placed on release
    tmInsertWorkPart = 2,  // each click inserts the working part ("editSes_insert")
    tmPlaceSelection = 3,  // the selection follows the pointer to a new place
    tmMoveDrag = 4,        // manipulator handles: move, centre, rotate
    tmCentreDrag = 5,
    tmRotateDrag = 6,
    tmPlaceDuplicates = 7,  // fresh duplicates follow the pointer
    tmPickDuplicatePoint = 8,  // a click picks where duplicates go
    tmPlacePasted = 9,         // pasted lines follow the pointer
    tmPickPastePoint = 10,     // a click picks where the paste goes
};

// Modes in which the pointer picks an insertion point.
constexpr bool isInsertionToolMode(TToolMode mode) {
    return mode == tmDropWorkPart || mode == tmInsertWorkPart || mode == tmPlaceSelection ||
           mode == tmPickDuplicatePoint || mode == tmPickPastePoint;
}
// Modes in which lines follow the pointer.
constexpr bool isPlacingToolMode(TToolMode mode) {
    return mode == tmDropWorkPart || mode == tmInsertWorkPart || mode == tmPlaceSelection ||
           mode == tmPlaceDuplicates || mode == tmPlacePasted;
}
// The manipulator drags.
constexpr bool isManipToolMode(TToolMode mode) { return mode >= tmMoveDrag && mode <= tmRotateDrag; }
