// The coil of a spring part: a wire of round cross-section wound as a helix around the line
// between the two spring points, split into the sections, closed by a small cone at each end.
// Computes the section lengths, builds the drawing mesh and writes the same coil as LDraw lines.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/TMatrix.h"
#include "foundation/TVector.h"
#include "ldraw/meta/TSpringMetas.h"

class TGenPolySet;
class TLogSink;
class TRenderMesh;
class TSpringGenerator;

// Primitive counts of one section's coil (the mesh is sized with them before it is filled).
struct TCoilCounts {
    int64_t vertices = 0, lineVertices = 0, triangles = 0, quads = 0, lines = 0, conLines = 0;
    TCoilCounts& operator+=(const TCoilCounts& o);
};

// Where a section's rings and faces go: the drawing mesh or a polygon set.
class TCoilSink {
public:
    virtual ~TCoilSink() = default;
    virtual int32_t surface(const TPoint3& p, const TPoint3& normal) = 0;
    virtual int32_t edge(const TPoint3& p) = 0;
    virtual void triangle(int32_t a, int32_t b, int32_t c) = 0;
    virtual void quad(int32_t a, int32_t b, int32_t c, int32_t d) = 0;
    virtual void line(int32_t a, int32_t b) = 0;
    virtual void conLine(int32_t a, int32_t b, int32_t c, int32_t d) = 0;
};

// The coil and wire resolutions a mesh is built with; 0 when none fits.
struct TCoilResolution {
    int coil = 0;
    int wire = 0;
};

class TSpring {
public:
    // At most this many coil steps per spring: the coil resolution is lowered to stay below.
    static constexpr int64_t kMaxSteps = 1000000;
    // At most this many coil steps times wire steps (quads) in the drawing mesh, and in the
    // generated LDraw content (about three lines a quad): both resolutions are lowered to fit.
    static constexpr int64_t kMaxDrawQuads = 400000;
    static constexpr int64_t kMaxContentQuads = 60000;

    // Everything but the meshes; the result is in valid.
    void prepare(TLogSink* log, const TSpringSettings& settings, const std::vector<TSpringSectionMetaLine*>& list,
                 const TSpringPointMetaLine& start, const TSpringPointMetaLine& end);
    // No spring between two points: nothing to draw, the wire's figures from the settings.
    void reset(const TSpringSettings& settings);
    // Steps per section for the coil resolution (turns continue across sections); the total.
    int64_t distributeCoilSteps(int resolution, std::vector<int64_t>& steps) const;
    static void makeWireCircle(double radius, int resolution, std::vector<TPoint3>& out);
    // What prepRenderMesh sizes a section's mesh with.
    static TCoilCounts sectionCounts(int64_t steps, int wireResolution, bool isFirst, bool isLast);
    // The resolutions for a mesh of at most maxQuads quads (lowered, with a warning, for very
    // many windings or a very fine wire); coil 0 when none fits.
    TCoilResolution meshResolution(int coilRes, int wireRes, int64_t maxQuads, TLogSink* log) const;
    // The coil for drawing in colour 16 in the spring's own frame placed by matrix; false when
    // it could not be built.
    bool buildRenderMesh(TRenderMesh& mesh, TLogSink* log);
    // The same coil as one mesh per section (each from make), for exporters that name the
    // sections; false (out empty) when it could not be built.
    bool buildSectionMeshes(const std::function<std::unique_ptr<TRenderMesh>()>& make,
                            std::vector<std::unique_ptr<TRenderMesh>>& out, TLogSink* log);
    // One line in colour 14 between the points.
    static bool buildPlaceHolderMesh(TRenderMesh& mesh, const TPoint3& a, const TPoint3& b);
    // The coil as LDraw lines through the generator; false (nothing written) when not valid.
    bool writeMesh(TSpringGenerator& generator, bool useSubPart, TLogSink* log);
    // The counts of the drawing mesh (summed over the sections), for sizing and checks.
    TCoilCounts renderCounts() const;

    bool valid = false;
    double pointDistance = 0;
    double length = 0;  // after prepare: the render length the sections use
    double outerDiameter = 0;
    double wireRadius = 0;
    double sumWindings = 0;
    std::vector<TSpringSectionMetaLine*> sections;
    std::vector<double> sectionLengths;
    TMatrix matrix;
    TSpringSettings settings;  // the effective values of the last prepare

private:
    struct TRun;
    void addCoilMesh(TRun& run, size_t section, int64_t steps, int wireRes, int coilRes, TCoilSink& sink);
    // The resolutions for the settings (see meshResolution) and each section's steps; false when
    // not valid or no resolution fits.
    bool planCoil(int coilSetting, int wireSetting, int64_t maxQuads, TLogSink* log, int& coilRes, int& wireRes,
                  std::vector<int64_t>& steps) const;
    // A run from the first wire centre, placed by placement.
    void beginRun(TRun& run, int wireRes, const TMatrix& placement) const;
    // The section's coil into sink, the run moved on behind it; false when the run stopped.
    bool addSectionCoil(TRun& run, size_t section, const std::vector<int64_t>& steps, int wireRes, int coilRes,
                        TCoilSink& sink);
};
