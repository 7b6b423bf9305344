/*
 * Gathers geometry as parallel lists of references and as polygon records. Vertices are stored
 * first, and the index each add returns is then passed to the polygon calls: triangles and quads
 * look theirs up in the surface list, lines and conditional lines in the edge list, so the two
 * kinds of index must not be mixed. The points are copied into the record.
 */
#include "generated/TGenPolySet.h"

#include <initializer_list>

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

namespace {

// A polygon of the kind through the vertices at the indices.
void addGenPolygon(std::vector<TGenPolygon>& polygons, int kind, const std::vector<TVec3>& vertices,
                   std::initializer_list<int> indices, const TLDrawColorRef& colour) {
    TGenPolygon p;
    p.kind = kind;
    int k = 0;
    for (int i : indices)
        p.points[k++] = vertices[size_t(i)];
    p.colour = colour;
    polygons.push_back(p);
}

}  // namespace

void TGenPolySet::addTriangle(int i0, int i1, int i2, const TLDrawColorRef& colour) {
    addGenPolygon(polygons, 0, surfaceVertices, {i0, i1, i2}, colour);
}

void TGenPolySet::addQuad(int i0, int i1, int i2, int i3, const TLDrawColorRef& colour) {
    addGenPolygon(polygons, 1, surfaceVertices, {i0, i1, i2, i3}, colour);
}

void TGenPolySet::addLine(int i0, int i1, const TLDrawColorRef& colour) {
    addGenPolygon(polygons, 2, edgeVertices, {i0, i1}, colour);
}

void TGenPolySet::addCondLine(int i0, int i1, int i2, int i3, const TLDrawColorRef& colour) {
    addGenPolygon(polygons, 3, edgeVertices, {i0, i1, i2, i3}, colour);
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
    // The flag is only ever cleared here, so one donor without winding also stops inversions for
    // later donors expanded with the same flag.
    if (subFile->bfcCertify() == 0)
        certified = false;
    bool invertNext = false;
    for (int i = 0; i < subFile->lineCount(); ++i) {
        TLDLineBase* line = subFile->lineAt(i);
        if (!line || line->getTextState() != tsParsed)
            continue;
        if (line->getCategory() != lcRef) {
            // An invert line applies to the next reference only, so it is remembered until that
            // reference has been stored.
            if (line->getLineKind() == lkBFCInvert)
                invertNext = true;
            continue;
        }
        auto* ref = static_cast<TLDRefLine*>(line);
        const int code = ref->colorCode();
        colours.push_back(code == 16 ? colour : code);
        // The donor's own matrix comes first, so the reference is placed inside the donor and then
        // moved along with it.
        matrices.push_back(*ref->getMatrix() * placement);
        // Two inversions cancel: with invert set and an invert line before the reference, the
        // result is false.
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
