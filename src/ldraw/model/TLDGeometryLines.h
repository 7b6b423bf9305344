// The geometry lines of LDraw types 2 to 5 (edge line, triangle, quad, conditional
// line) and the empty line. Geometry lines check their points when read, correct what
// can be corrected with a warning and refuse what cannot be used with an error.
#pragma once

#include <cstdint>

#include "foundation/TVector.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDWinding.h"

// Geometry produced by the path and spring generators.
struct TLineSegmentRecord {
    int32_t kind = 0;
    TVec3 points[4];
    int32_t colorCode = 16;
    bool hasColor = false;  // a colour object came with the record; its components follow
    float red = 0, green = 0, blue = 0, alpha = 1;
};


class TLDPointLine : public TLDLineBase {
public:
    TLDPointLine(TLDFile* file, const TString& text, TLDLineCategory category, TLDSubFile* subFile, int lineType,
                 int pointCount);

    void parseLine(const TString& text, TLogSink* log) override;
    void buildLineText(TString& out, bool forFile) const override;
    void writeSourceRuns(TTextRunWriter& writer) const override;
    bool hasPoints() const override { return true; }
    bool isAllowedInSubFile(const TLDSubFile* subFile, TString* error) const override;
    bool isTexMapContent() const override { return true; }
    bool showPropsDialog(TEditManagerSession* session) override;

    virtual void setFromSegment(const TLineSegmentRecord& record) { (void)record; }
    virtual void getOrientedPoints(TVec3* out, TLDWindingMode mode, int part) const = 0;
    virtual int getBasePointCount() const { return pointCount; }
    // The points the line holds: 2, 3 or 4 (a conditional line counts its control points).
    virtual int getPointCount() const { return pointCount; }
    virtual void getTypeCaption(TString& out) const = 0;
    // "Point 1" for index 0 and so on; any index gives its caption.
    virtual void getPointCaption(TString& out, int index) const;

    // Replaces colour and points (the hooks hear it), marks the line and its subfile changed.
    void setPoints(uint32_t colour, const TVec3* points);
    // "[x y z] [x y z] ..." with the file decimals, for messages.
    TString pointsText(const TVec3* points, int count) const;
    const TVec3& point(int i) const { return points[i]; }
    uint32_t colourCode() const { return colour; }

    int8_t pointCount;
    int8_t lineType;

protected:
    uint32_t colour = 16;
    TVec3 points[4];

    // Reads colour and points; false, with a message, when a coordinate is beyond the float
    // range (it is stored as 0 and the line must keep its text).
    bool readPoints(const TString& text, TLogSink* log);
    void appendPoints(TString& out, const TVec3* points, int count, int decimals) const;
    // Type, colour in decimal and every coordinate in its shortest form, one space apart.
    bool implyText(TString& out) const override;
    bool impliesText(const TPackedString& text) const override;
};

class TLDEdgeLine : public TLDPointLine {
public:
    TLDEdgeLine(TLDFile* file, const TString& text, TLDSubFile* subFile);
    void parseLine(const TString& text, TLogSink* log) override;
    std::unique_ptr<TLDLineBase> newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const override;
    TLDLineKind getLineKind() const override { return lkLine; }
    void getDescription(TString& out) const override { out = TString("Edge line."); }
    void setFromSegment(const TLineSegmentRecord& record) override;
    void getOrientedPoints(TVec3* out, TLDWindingMode mode, int part) const override;
    void getTypeCaption(TString& out) const override { out = TString("Line"); }
};

class TCondEdgeLine : public TLDPointLine {
public:
    TCondEdgeLine(TLDFile* file, const TString& text, TLDSubFile* subFile);
    void parseLine(const TString& text, TLogSink* log) override;
    void buildLineText(TString& out, bool forFile) const override;
    std::unique_ptr<TLDLineBase> newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const override;
    TLDLineKind getLineKind() const override { return lkConLine; }
    void getDescription(TString& out) const override { out = TString("Conditional edge line."); }
    void setFromSegment(const TLineSegmentRecord& record) override;
    void getOrientedPoints(TVec3* out, TLDWindingMode mode, int part) const override;
    int getBasePointCount() const override { return 2; }
    void getTypeCaption(TString& out) const override { out = TString("Conditional line"); }
    void getPointCaption(TString& out, int index) const override;
    void settleCorrections(TLogSink* log) override;

    bool staticLine = false;  // a control point is a line point: used and written as an edge line
};

class TLDSurfaceLine : public TLDPointLine {
public:
    using TLDPointLine::TLDPointLine;
    virtual int getTriangleCount() const = 0;

    TLDWindingStamp winding = wsNone;  // as set by the BFC processing
};

class TLDTriangleLine : public TLDSurfaceLine {
public:
    TLDTriangleLine(TLDFile* file, const TString& text, TLDSubFile* subFile);
    void parseLine(const TString& text, TLogSink* log) override;
    std::unique_ptr<TLDLineBase> newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const override;
    TLDLineKind getLineKind() const override { return lkTriangle; }
    void getDescription(TString& out) const override { out = TString("Triangle line."); }
    bool isValidSurface() const override { return textState == tsParsed; }
    bool isTexMapNextTarget() const override { return true; }
    void setFromSegment(const TLineSegmentRecord& record) override;
    void getOrientedPoints(TVec3* out, TLDWindingMode mode, int part) const override;
    void getTypeCaption(TString& out) const override { out = TString("Triangle"); }
    int getTriangleCount() const override { return 1; }
};

// Quad states.
enum TLDQuadState : int32_t {
    qsFlat = 0,        // flat and usable as written
    qsTwisted = 1,     // points were reordered
    qsDegenerate = 2,  // one duplicate point: used as a triangle
    qsNonFlat = 3,     // used as two triangles
    qsUnusable = 4
};

class TLDQuadLine : public TLDSurfaceLine {
public:
    TLDQuadLine(TLDFile* file, const TString& text, TLDSubFile* subFile);
    void parseLine(const TString& text, TLogSink* log) override;
    void buildLineText(TString& out, bool forFile) const override;
    // A quad used as two triangles is copied as a quad: its two-line text would read back
    // as the first triangle only.
    std::unique_ptr<TLDLineBase> clone(const TMatrix* matrix, TLDrawColor* color, TLDFile* file,
                                       TLDSubFile* subFile) const override;
    std::unique_ptr<TLDLineBase> newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const override;
    TLDLineKind getLineKind() const override { return lkQuad; }
    void getDescription(TString& out) const override { out = TString("Quad line."); }
    bool isValidSurface() const override { return textState == tsParsed; }
    bool isTexMapNextTarget() const override { return true; }
    void setFromSegment(const TLineSegmentRecord& record) override;
    void getOrientedPoints(TVec3* out, TLDWindingMode mode, int part) const override;
    void getTypeCaption(TString& out) const override { out = TString("Quad"); }
    int getTriangleCount() const override;
    // A correction whose saved text would be corrected again is made on the rounded points
    // instead; when none fits, the line keeps its text as read.
    void settleCorrections(TLogSink* log) override;

    TLDQuadState quadState = qsUnusable;
    int8_t removedPoint = -1;

private:
    // Takes a state, a dropped point and an order of quadOrders (points reordered when above 0).
    void applyForm(TLDQuadState state, int removed, int order);
    void logCorrection(TLogSink* log) const;
    // Whether the text a save writes with these decimals reads back to this state unchanged.
    bool readsBackAsWritten(int decimals) const;
};

class TLDEmptyLine : public TLDLineBase {
public:
    TLDEmptyLine(TLDFile* file, const TString& text, TLDSubFile* subFile) : TLDLineBase(file, text, lcFiller, subFile) {}
    void parseLine(const TString& text, TLogSink* log) override { (void)text; (void)log; textState = tsParsed; }
    // The stored text, without the "0 !:" prefix that getText puts back in front.
    void buildLineText(TString& out, bool forFile) const override;
    std::unique_ptr<TLDLineBase> newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const override {
        (void)plain; return std::make_unique<TLDEmptyLine>(file, TString(), subFile); }
    // The stored text is the whole content: it stays when the line is marked for regeneration
    // (a copy, a line added from text).
    void clearText() override { textState = tsParsed; markChanged(); }
    bool continuesHeader(int index, int limit, TLDGeneratorMetas generatorMetas) const override {
        (void)index; (void)limit; (void)generatorMetas; return true; }
    TLDLineKind getLineKind() const override { return lkFiller; }
    void getDescription(TString& out) const override { out = TString("Empty line."); }
};
