// The states a line carries: its category (fixed at construction), its text state and its
// change state. Values are stored in the line's fields; their numbers stay as they are.
#pragma once

#include <cstdint>

// Line category, fixed at construction.
enum TLDLineCategory : int8_t {
    lcFiller = 1,    // empty or unclassifiable line
    lcMeta = 2,      // every type 0 line
    lcRef = 3,       // type 1
    lcEdge = 4,      // type 2
    lcTriangle = 5,  // type 3
    lcQuad = 6,      // type 4
    lcCondLine = 7   // type 5
};

// Text state of a line.
enum TLDTextState : int8_t {
    tsNone = 0,         // created without subfile
    tsMalformed = 1,    // could not be read; keeps and writes its text as read
    tsUnsupported = 2,  // kept as read by a meta class
    tsRefused = 3,      // not allowed in its place
    tsParsed = 4,       // in use
    tsSuppressed = 5    // kept in the array, skipped by queries, rendering and saving
};

// Change state of a line.
enum TLDChangeState : int8_t {
    csUnchanged = 0,  // as read or as last saved
    csTouched = 1,    // corrected while reading, or changed once without a full change
    csChanged = 2
};
