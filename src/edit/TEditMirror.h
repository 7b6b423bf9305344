// The options of the mirror commands.
#pragma once

struct TLDMirrorParams;

// The normal of the mirror plane; the dialogs never offer none.
enum TMirrorAxis : int { maNone = 0, maX = 1, maY = 2, maZ = 3 };
// "none", "X axis", "Y axis", "Z axis" (index = value).
extern const char* const mirrorAxisCaptions[4];

struct TMirrorOptions {
    int direction = maX;      // a TMirrorAxis; any other value mirrors nothing
    bool rotate = true;       // orientations are mirrored
    bool position = true;     // positions are flipped on the axis
    bool substitute = true;   // parts are replaced by their counterparts
    bool inclModels = false;  // references to models and submodels take part too

    TLDMirrorParams params() const;
};
