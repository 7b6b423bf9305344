// One light of an exported scene: a point, spot or parallel light with its position, target,
// colour, spot angles and switches. Animations keep a list of them; an export without one makes
// its own parallel light from the editing view (the view's head light).
#pragma once

#include "foundation/TMatrix.h"
#include "foundation/TVector.h"

class TEditorView;

class TLightDef {
public:
    enum Kind : int { point = 0, spot = 1, parallel = 2 };

    // The head light of the editing views, in eye space (the model painter's).
    static constexpr float kViewLightDir[3] = {0.5f, 0.5f, 1.0f};

    int kind = point;
    TPoint3 position;
    TPoint3 target;
    TVec4 colour{1, 1, 1, 1};
    double radius = 30;   // spot light radius angle (degrees)
    double falloff = 45;  // spot light falloff angle (degrees)
    bool enabled = true;
    bool castShadows = true;

    // Every field but kind back to its first value.
    void reset();
    void initPoint(const TPoint3& pos, const TVec4& col);
    void initSpot(const TPoint3& pos, const TPoint3& aim, double rad, double fall, const TVec4& col);
    void initParallel(const TPoint3& pos, const TPoint3& aim, const TVec4& col);

    // The view's head light: a white parallel light half the model's diagonal from the look-at
    // point in the light's direction turned with the view, aimed at the look-at point.
    void setFromView(TEditorView& view);
    // The same from the parts: eyeToWorld turns eye-space directions into model space.
    void setFromView(const TPoint3& lookAt, const float lightDir[3], double diagonal, const TMatrix& eyeToWorld);
};
