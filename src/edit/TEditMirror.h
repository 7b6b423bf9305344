// The options of the mirror commands.
#pragma once

struct TLDMirrorParams;

struct TMirrorOptions {
    int axis = 1;                 // 1 X, 2 Y, 3 Z; any other value mirrors nothing
    bool mirrorOrientation = true;
    bool mirrorPosition = true;
    bool useCounterparts = true;
    bool includeModels = false;   // kept for the dialog; lets submodel references mirror too

    TLDMirrorParams params() const;
};
