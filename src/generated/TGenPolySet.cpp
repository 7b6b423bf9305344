#include "generated/TGenPolySet.h"

#include "ldraw/model/TLDRefLine.h"
#include "ldraw/model/TLDSubFile.h"

int TGenPolySet::addSurfaceVertex(const TVec3& point) {
    surfaceVertices.push_back(point);
    return int(surfaceVertices.size()) - 1;
}

int TGenPolySet::addEdgeVertex(const TVec3& point) {
    edgeVertices.push_back(point);
    return int(edgeVertices.size()) - 1;
}

void TGenPolySet::addTriangle(int i0, int i1, int i2, const TLDrawColorRef& colour) {
    TGenPolygon p;
    p.kind = 0;
    p.points[0] = surfaceVertices[size_t(i0)];
    p.points[1] = surfaceVertices[size_t(i1)];
    p.points[2] = surfaceVertices[size_t(i2)];
    p.colour = colour;
    polygons.push_back(p);
}

void TGenPolySet::addQuad(int i0, int i1, int i2, int i3, const TLDrawColorRef& colour) {
    TGenPolygon p;
    p.kind = 1;
    const int idx[4] = {i0, i1, i2, i3};
    for (int k = 0; k < 4; ++k)
        p.points[k] = surfaceVertices[size_t(idx[k])];
    p.colour = colour;
    polygons.push_back(p);
}

void TGenPolySet::addLine(int i0, int i1, const TLDrawColorRef& colour) {
    TGenPolygon p;
    p.kind = 2;
    p.points[0] = edgeVertices[size_t(i0)];
    p.points[1] = edgeVertices[size_t(i1)];
    p.colour = colour;
    polygons.push_back(p);
}

void TGenPolySet::addCondLine(int i0, int i1, int i2, int i3, const TLDrawColorRef& colour) {
    TGenPolygon p;
    p.kind = 3;
    const int idx[4] = {i0, i1, i2, i3};
    for (int k = 0; k < 4; ++k)
        p.points[k] = edgeVertices[size_t(idx[k])];
    p.colour = colour;
    polygons.push_back(p);
}

void TGenPolySet::addRef(int colour, const TMatrix& placement, TLDSubFile* subFile, const TString& name,
                         bool& certified, bool inlineRefs, bool invert) {
    if (!inlineRefs || !subFile || !subFile->hasOnlyRefs()) {
        colours.push_back(colour);
        matrices.push_back(placement);
        inverts.push_back(false);  // a mirroring placement inverts the winding by itself
        subfiles.push_back(subFile);
        names.push_back(name);
        return;
    }
    if (subFile->bfcCertify() == 0)
        certified = false;
    bool invertNext = false;
    for (int i = 0; i < subFile->lineCount(); ++i) {
        TLDLineBase* line = subFile->lineAt(i);
        if (!line || line->getTextState() != tsParsed)
            continue;
        if (line->getCategory() != lcRef) {
            if (line->getLineKind() == lkBFCInvert)
                invertNext = true;
            continue;
        }
        auto* ref = static_cast<TLDRefLine*>(line);
        const int code = ref->colorCode();
        colours.push_back(code == 16 ? colour : code);
        matrices.push_back(*ref->getMatrix() * placement);
        inverts.push_back(certified && (invert != invertNext));
        subfiles.push_back(ref->getRefSubFile());
        TString written;
        ref->getRefName(written);
        names.push_back(written);
        invertNext = false;
    }
}

void TGenPolySet::clear() {
    colours.clear();
    matrices.clear();
    inverts.clear();
    subfiles.clear();
    names.clear();
    surfaceVertices.clear();
    edgeVertices.clear();
    polygons.clear();
}
