// Vertex winding of triangles and quads: the stamp the BFC analysis gives a surface line
// and the mode a render walk asks its points in.
#pragma once

#include <cstdint>

// The winding in force where a triangle or quad stands, stamped by the BFC analysis.
enum TLDWindingStamp : int32_t {
    wsNone = 0,  // not stamped
    wsCCW = 1,   // counter-clockwise
    wsCW = 2     // clockwise
};

// How a triangle or quad hands over its points.
enum TLDWindingMode : int32_t {
    wmAsStored = 0,  // no culling
    wmKeep = 1,      // lines stamped clockwise are reversed
    wmReverse = 2    // lines stamped counter-clockwise are reversed
};
