// The CONTENT meta's type: which generator makes a subfile's content.
#pragma once

enum TContentKind : int {
    ckNone = 0,    // plain content (no generator, or static content)
    ckPath = 1,    // "path": a hose or cable along points
    ckSpring = 2,  // "spring": a coil between two points
    ckUnknown = 3  // a type word not in the table, kept as read
};
