/*
 * Fills a light record either from plain values or from an editing view. The init calls write only
 * the fields that their kind uses, so the switches and leftover angles of a reused record stay
 * until reset is called. For a view, one overload collects the model's diagonal, the look-at point
 * and the eye-to-model rotation, and the other does the arithmetic without touching a view.
 */
#include "export/TLightDef.h"

#include "ldraw/model/TLDSubFile.h"
#include "view/TEditorView.h"

void TLightDef::reset() {
    position = TPoint3();
    target = TPoint3();
    colour = TVec4(1, 1, 1, 1);
    radius = 30;
    falloff = 45;
    enabled = true;
    castShadows = true;
}

void TLightDef::initPoint(const TPoint3& pos, const TVec4& col) {
    kind = point;
    position = pos;
    colour = col;
}

void TLightDef::initSpot(const TPoint3& pos, const TPoint3& aim, double rad, double fall, const TVec4& col) {
    kind = spot;
    position = pos;
    target = aim;
    radius = rad;
    falloff = fall;
    colour = col;
}

void TLightDef::initParallel(const TPoint3& pos, const TPoint3& aim, const TVec4& col) {
    kind = parallel;
    position = pos;
    target = aim;
    colour = col;
}

void TLightDef::setFromView(const TPoint3& lookAt, const float lightDir[3], double diagonal,
                            const TMatrix& eyeToWorld) {
    kind = parallel;
    enabled = true;
    target = lookAt;
    TPoint3 d(lightDir[0], lightDir[1], lightDir[2]);
    const double length = d.length();
    // A zero direction is not divided; the light then ends up on its target.
    if (length != 0)
        d = d * (1.0 / length);
    // With diagonal 200, the direction (0.5, 0.5, 1) has length 1.225 and becomes about (40.8,
    // 40.8, 81.6) before the rotation.
    d = d * (diagonal * 0.5);
    TMatrix rotation;
    eyeToWorld.rotationOnly(rotation);
    d.transform(rotation);
    position = d + target;
    colour = TVec4(1, 1, 1, 1);
}

void TLightDef::setFromView(TEditorView& view) {
    // Without a subfile or a valid box the diagonal stays 0 and the light sits at the look-at
    // point.
    double diagonal = 0;
    if (TLDSubFile* subFile = view.getCurSubFile()) {
        subFile->refreshBounds();
        const TBoundBox& box = subFile->boundVolume();
        if (box.valid)
            diagonal = box.extDiameter();
    }
    TViewCamera& camera = view.camera();
    // The model view and look-at point are read below, so a dirty camera is prepared first.
    if (camera.dirty())
        camera.prepare(view.modelBounds());
    // The model view turns world into eye space; its rotation is orthogonal, so the transpose
    // turns the light's eye-space direction back into the model.
    TMatrix eyeToWorld;
    camera.modelView().rotationOnly(eyeToWorld);
    eyeToWorld.transposeRot();
    setFromView(camera.lookAt(), kViewLightDir, diagonal, eyeToWorld);
}
