// What flexible-part geometry is gathered into before it is written as LDraw lines: references
// to other parts, and polygon records (triangles, quads, lines, conditional lines).
#pragma once

#include <memory>
#include <vector>

#include "foundation/TMatrix.h"
#include "foundation/TString.h"
#include "foundation/TVector.h"
#include "ldraw/model/TLDrawColorRef.h"

class TLDSubFile;

struct TGenPolygon {
    int kind = 0;  // 0 triangle, 1 quad, 2 line, 3 conditional line (line ends, then control points)
    TVec3 points[4];
    TLDrawColorRef colour;
};

class TGenPolySet {
public:
    int addSurfaceVertex(const TVec3& point);
    int addEdgeVertex(const TVec3& point);
    void addTriangle(int i0, int i1, int i2, const TLDrawColorRef& colour);
    void addQuad(int i0, int i1, int i2, int i3, const TLDrawColorRef& colour);
    void addLine(int i0, int i1, const TLDrawColorRef& colour);
    void addCondLine(int i0, int i1, int i2, int i3, const TLDrawColorRef& colour);
    // A reference, or with inline and a donor of references only, each of its references
    // (colour 16 taking the given colour, its matrix under the placement); a donor without BFC
    // winding clears certified and writes no inversions.
    void addRef(int colour, const TMatrix& placement, TLDSubFile* subFile, const TString& name, bool& certified,
                bool inlineRefs, bool invert);
    void clear();

    std::vector<int> colours;
    std::vector<TMatrix> matrices;
    std::vector<bool> inverts;
    std::vector<TLDSubFile*> subfiles;  // not owned
    std::vector<TString> names;         // as the references write them
    std::vector<TVec3> surfaceVertices;
    std::vector<TVec3> edgeVertices;
    std::vector<TGenPolygon> polygons;
};
