// The curve of a path part, resampled at equal steps, with the orientation frames of its
// points, and the segments the skins are laid on.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "foundation/TMatrix.h"
#include "foundation/TVector.h"
#include "ldraw/model/TLDrawColorRef.h"

class TContentGenerator;
class TLDSubFile;
class TLDrawColor;
class TLogSink;
class TPathSkin;
class TPath;
class TRenderMesh;
struct TRenderMeshSettings;

// A piece of the curve, sampled into a dense polyline.
class TPathSection {
public:
    virtual ~TPathSection() = default;
    virtual void generate() = 0;
    virtual void reset() {}

    bool dirty = true;
    std::vector<TPoint3> points;
};

class TBezierSection : public TPathSection {
public:
    // P0 first, stepCount - 1 de Casteljau points, the last control point last.
    void generate() override;
    void reset() override { controls.clear(); }

    std::vector<TPoint3> controls;
    int stepCount = 100;
};

// An arc about the origin: radius × reference turned about axis, two steps per degree.
class TCircleSection : public TPathSection {
public:
    void generate() override;

    TPoint3 reference{1, 0, 0};
    TPoint3 axis{0, 0, 1};
    double radius = 20;
    double startAngle = 0;
    double endAngle = 0;
    bool reverse = false;
};

// One placed segment: a skin shown from startDistance to endDistance.
class TPathSegment {
public:
    void updatePoints(const TPath& path);
    void mergeWith(const TPathSegment& next);

    TPathSkin* skin = nullptr;
    double startDistance = 0;
    double endDistance = 0;
    TPoint3 startPoint, endPoint, direction;
    TMatrix startFrame, frame, endFrame;
};

// A group of consecutive skins laid together: one segment length and count per skin.
class TPathSegmentFitter {
public:
    void addSkin(TPathSkin* skin);
    double total() const;
    double distribute(double length);
    bool scale(double length);
    // Appends the group's segments from distance on, the skins taking turns; stops at the
    // path's segment limit.
    void createSegments(TPath& path, double& distance);

    std::vector<TPathSkin*> skins;
    std::vector<double> segLengths;
    std::vector<int> segCounts;
    bool flexible = false;
};

class TPath {
public:
    static constexpr size_t kMaxPoints = 200000;
    static constexpr size_t kMaxSegments = 100000;
    // The donor primitives all segments together may place (a mesh budget): the segments
    // beyond are left uncovered.
    static constexpr int64_t kMaxSkinPrimitives = 1000000;
    // What one segment counts for at least in that budget: each donor copy is a mesh instance of
    // its own, whatever few primitives it brings.
    static constexpr int64_t kSegmentPrimitives = 50;
    // The dashes the fallback line of a part may draw: the rest of the curve is left out.
    static constexpr int64_t kMaxFallBackLines = 200000;

    // Empties points, frames, groups and segments; the lengths become 0.
    void reset();
    // Appends a section (generated first when dirty) resampled at step, with the frame at its end.
    void addSection(TPathSection& section, const TMatrix& endFrame);
    void addFrame(const TMatrix& frame, double distance);
    TPoint3 getPointAt(double distance) const;
    // The curve from one distance to another as 1 LDU dashes in two colours, at most
    // kMaxFallBackLines of them (a warning tells when the rest is left out). A stop request
    // ends it.
    void generateFallBackLine(TRenderMesh& mesh, double fromDistance, double toDistance,
                              const TLDrawColorRef& evenColour, const TLDrawColorRef& oddColour, TLogSink* log) const;
    // The distances the dashes of generateFallBackLine join at: at most maxDashes + 1 of them,
    // cut set when that left some out. Non-finite distances give none.
    static std::vector<double> dashDistances(double fromDistance, double toDistance,
                                             int64_t maxDashes = kMaxFallBackLines, bool* cut = nullptr);
    // The number of dashes generateFallBackLine draws (within the budget).
    static int64_t fallBackLineCount(double fromDistance, double toDistance);

    void calcNativeLength();
    void scaleSegments(bool& scaled, bool& truncated);
    void placeSegments(int& countBefore, int& countAfter);
    // Drops the segments beyond the mesh budget (kMaxSkinPrimitives, each segment counting its
    // donor's primitives but at least kSegmentPrimitives); true when some went.
    bool cutSegmentsToBudget();
    void calcSegmentFrame(const TPathSegment& segment, double& runningDistance, TMatrix& frame) const;
    // Fills the part's mesh from the segments: a ready skin's segments as placed donor copies or
    // bent into the skin's own mesh (placed once, in colourOf its colour); a segment of a skin
    // without donor as a plain line. Without a mesh only the skins' placements and own meshes
    // are made (an export's). certified is cleared by a donor that is not. False when a stop
    // request cut it short.
    bool prepSkinMeshes(TRenderMesh* mesh, TLDSubFile* owner, const TRenderMeshSettings& settings,
                        const std::function<const TLDrawColor*(int)>& colourOf, bool& certified, TLogSink* log);
    // The segments as LDraw lines into the generated block (references, or the bent polygons of
    // a deformed donor); with onlyThisColour only those of skins of colourCode.
    void writeSegmentBlocks(TContentGenerator& out, int colourCode, bool onlyThisColour, TLogSink* log);
    // Every segment group in order (list emptied first).
    void listSegmentGroups(std::vector<TPathSegmentFitter*>& list) const;

    double step = 0.5;
    double length = 0;
    double targetLength = 0;
    double fixedLength = 0;
    double flexibleLength = 0;
    double nativeLength = 0;
    double coveredLength = 0;
    double achievedLength = 0;
    std::vector<TMatrix> frames;
    std::vector<double> frameDistances;
    std::vector<TPoint3> points;
    std::vector<std::unique_ptr<TPathSegmentFitter>> segmentGroups;
    std::vector<std::unique_ptr<TPathSegment>> segments;
    bool segmentsCut = false;  // the segment limit was reached

private:
    bool hasEndPoint_ = false;  // the last point is the exact end of the last section, off the step grid
};

// Rotation part only, as a quaternion interpolation of two frames.
TMatrix slerpFrames(const TMatrix& a, const TMatrix& b, double t);
