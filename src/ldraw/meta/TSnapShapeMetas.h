// The snap metas that build snap points of their own: SNAP_CYL, SNAP_CLP, SNAP_FGR and
// SNAP_GEN (which also reads the old SNAP_SPH and writes it back as SNAP_GEN).
#pragma once

#include <vector>

#include "ldraw/meta/TSnapGridRepeat.h"
#include "ldraw/meta/TSnapInfo.h"
#include "ldraw/meta/TSnapMetaLine.h"

extern const char* const snapCapsNames[5];   // "one", "two", "none", "A", "B"
extern const char* const snapShapeNames[5];  // "R", "A", "S", "L_", "_L"

class TSnapCylMetaLine : public TSnapShapeMetaLine {
public:
    TSnapCylMetaLine(TLDFile* file, const TString& text, TLDSubFile* subFile)
        : TSnapShapeMetaLine(file, text, subFile, metaSnapCyl) { setDefaultSecs(); }

    std::unique_ptr<TLDLineBase> newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const override;
    void parseProperty(TIniValueIO& store, bool reading, TLogSink* log, bool forFile) override;
    void createSnapInfos(TSnapInfoList& list, const TMatrix& matrix) override;
    std::unique_ptr<TSnapPropsObj> createPropsObj(bool filled) const override;
    void assignProps(const TSnapPropsObj& props) override;

protected:
    void emitPreview(TSnapPreviewSink& sink) const override;

public:

    void setDefaultSecs();
    // Sections from their text; a bad list sets the line state (messages only with a log).
    void parseSecs(const TString& text, TLogSink* log);
    TString buildSecsText() const;

    int gender = 0;  // 0 "M", 1 "F"
    int caps = 0;
    std::vector<int> shapes;     // one per section
    std::vector<double> sizes;   // radius, length per section (LDU)
    TSnapGridRepeat grid;
    bool center = false;
    bool slide = false;
};

class TSnapClipMetaLine : public TSnapShapeMetaLine {
public:
    TSnapClipMetaLine(TLDFile* file, const TString& text, TLDSubFile* subFile)
        : TSnapShapeMetaLine(file, text, subFile, metaSnapClip) {}

    std::unique_ptr<TLDLineBase> newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const override;
    void parseProperty(TIniValueIO& store, bool reading, TLogSink* log, bool forFile) override;
    void createSnapInfos(TSnapInfoList& list, const TMatrix& matrix) override;
    std::unique_ptr<TSnapPropsObj> createPropsObj(bool filled) const override;
    void assignProps(const TSnapPropsObj& props) override;

protected:
    void emitPreview(TSnapPreviewSink& sink) const override;

public:

    double radius = 6;
    double length = 8;
    bool center = false;
    bool slide = true;
};

class TSnapFgrMetaLine : public TSnapShapeMetaLine {
public:
    TSnapFgrMetaLine(TLDFile* file, const TString& text, TLDSubFile* subFile)
        : TSnapShapeMetaLine(file, text, subFile, metaSnapFgr) {}

    // A "seq" holds at most this many widths.
    static constexpr int maxWidths = 256;

    std::unique_ptr<TLDLineBase> newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const override;
    void parseProperty(TIniValueIO& store, bool reading, TLogSink* log, bool forFile) override;
    void createSnapInfos(TSnapInfoList& list, const TMatrix& matrix) override;
    std::unique_ptr<TSnapPropsObj> createPropsObj(bool filled) const override;
    void assignProps(const TSnapPropsObj& props) override;

protected:
    void emitPreview(TSnapPreviewSink& sink) const override;

public:

    int genderOfs = 0;
    bool center = true;
    std::vector<double> seq{4, 4, 4};
    double radius = 6;
};

enum TSnapBoundKind : int { sbPoint = 0, sbBox = 1, sbCube = 2, sbCyl = 3, sbSphere = 4 };
extern const char* const snapBoundNames[5];  // "pnt", "box", "cube", "cyl", "sph"

struct TSnapBounding {
    int kind = sbSphere;
    double x = 6, y = 6, z = 6, r = 6;
    // The kind word and its numbers.
    TString toText() const;
};

class TSnapGenMetaLine : public TSnapShapeMetaLine {
public:
    TSnapGenMetaLine(TLDFile* file, const TString& text, TLDSubFile* subFile, bool sphereKeyword = false)
        : TSnapShapeMetaLine(file, text, subFile, metaSnapGen), sphereKeyword(sphereKeyword) {}

    std::unique_ptr<TLDLineBase> newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const override;
    void parseProperty(TIniValueIO& store, bool reading, TLogSink* log, bool forFile) override;
    void createSnapInfos(TSnapInfoList& list, const TMatrix& matrix) override;
    std::unique_ptr<TSnapPropsObj> createPropsObj(bool filled) const override;
    void assignProps(const TSnapPropsObj& props) override;

protected:
    void emitPreview(TSnapPreviewSink& sink) const override;

public:

    bool sphereKeyword;
    int gender = 0;
    TSnapBounding bounding;
    int matchKind = 1;      // "group", "shape", "size"
    int placementKind = 0;  // "abs", "free"
};
