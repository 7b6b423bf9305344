// A light of an animation's scene as the views draw it: a point, spot or directional light in
// model coordinates. The animation's light records become these.
#pragma once

#include "foundation/TVector.h"

struct TSceneLight {
    enum Kind : int { point = 0, spot = 1, directional = 2 };
    int kind = point;
    TPoint3 position;
    TPoint3 target;                  // spot and directional lights aim at it
    float color[4] = {1, 1, 1, 1};
    double cutoff = 45;              // spot cone half angle, degrees
    bool enabled = true;
};
