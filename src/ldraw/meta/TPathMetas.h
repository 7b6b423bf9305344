// The describing metas of a path part (hose, cable, chain): its points, skins, caps, anchors,
// length options and its settings (the CONTENT meta of type path). The curve, the segments
// and the meshes are built from them by the path generator (generated/path).
#pragma once

#include <atomic>

#include "foundation/TUnitValue.h"
#include "ldraw/meta/TContentMetaLine.h"
#include "ldraw/meta/TGenKeywords.h"
#include "ldraw/meta/TGeneratedMetaLine.h"
#include "ldraw/meta/TPartRefMetaLine.h"

// The point values a dialog or a handle drag exchanges.
struct TPathPointProps {
    int type = pptBezier;
    double prevCPDist = 25, nextCPDist = 25, cirR = 20, prevYRoll = 0, nextYRoll = 0;
    int cirDir = cdXyCW;
};

// "0 !ZARVO PATH_POINT [type=bezier|circle] [posOri=...] [prevCPDist=25] [nextCPDist=25] [cirR=20]
// [cirDir=xyCW] [prevYRoll=0] [nextYRoll=0]".
class TPathPointMetaLine : public TGenPointMetaLineBase {
public:
    TPathPointMetaLine(TLDFile* file, const TString& text, TLDSubFile* subFile)
        : TGenPointMetaLineBase(file, text, subFile, metaPathPoint) {}

    // A missing or unknown type: "Point type unknown or not supported, meta will be ignored."
    void parseProperty(TIniValueIO& store, bool reading, TLogSink* log, bool forFile) override;
    TLDLineKind getLineKind() const override;
    void getDescription(TString& out) const override;
    bool insertsBesideSelection() const override { return true; }
    std::unique_ptr<TLDLineBase> newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const override;
    // Only in path content.
    bool isAllowedInSubFile(const TLDSubFile* subFile, TString* error) const override;
    void setMatrix(const TMatrix& matrix) override;
    bool showPropsDialog(TEditManagerSession* session) override;
    void setIndex(int position, bool isLast) override {
        TGenContentMetaLine::setIndex(position, isLast);
        dirty = true;
    }
    // Values from a dialog, clamped: the control distances to at least 1, the radius to at
    // least 2, the rolls to -360 ... 360. Without force, false when nothing differs.
    using Props = TPathPointProps;
    bool applyProps(const Props& props, bool force);

    int type = pptUnknown;
    double prevCPDist = 25;
    double nextCPDist = 25;
    double cirR = 20;
    int cirDir = cdXyCW;
    double prevYRoll = 0;
    double nextYRoll = 0;

    // Derived geometry in the point's own space (filled by the path generator).
    struct Derived {
        TPoint3 entryTangent, entryControl, entryLineStart;
        TPoint3 exitTangent, exitControl, exitLineStart;
        double entryAngle = 0, exitAngle = 0;
        bool hasPrev = false, hasNext = false;
        TPoint3 circleHandles[4];
    };
    Derived derived;
    bool dirty = true;
    // The handle under the pointer (-1: none), drawn lit; GUI thread only.
    int hotHandle = -1;
};

// "0 !ZARVO PATH_CAP [group=start|end] [color=16] [posOri=...] [part=...] [extraLen=0mm] [inlineRef=false]".
class TPathCapMetaLine : public TPlacedPartRefMetaLineBase {
public:
    TPathCapMetaLine(TLDFile* file, const TString& text, TLDSubFile* subFile)
        : TPlacedPartRefMetaLineBase(file, text, subFile, metaPathCap) {}

    void parseProperty(TIniValueIO& store, bool reading, TLogSink* log, bool forFile) override;
    bool showPropsDialog(TEditManagerSession* session) override;
    // Only in path content.
    bool isAllowedInSubFile(const TLDSubFile* subFile, TString* error) const override;
    std::unique_ptr<TLDLineBase> newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const override;

    int group = gegStart;
    TUnitValue extraLen{0, unitMm};
    bool inlineRef = false;
};

// "0 !ZARVO PATH_ANCHOR [group=start|end] [posOri=...]".
class TPathAnchorMetaLine : public TGenPointMetaLineBase {
public:
    TPathAnchorMetaLine(TLDFile* file, const TString& text, TLDSubFile* subFile)
        : TGenPointMetaLineBase(file, text, subFile, metaPathAnchor) {}

    void parseProperty(TIniValueIO& store, bool reading, TLogSink* log, bool forFile) override;
    bool showPropsDialog(TEditManagerSession* session) override;
    // Only in path content, and at most two per part: "Maximum number of path anchors present."
    bool isAllowedInSubFile(const TLDSubFile* subFile, TString* error) const override;
    bool limitedInSubFile() const override { return true; }
    std::unique_ptr<TLDLineBase> newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const override;

    int group = gegStart;
};

// "0 !ZARVO PATH_LENGTH [lenTarget=200] [lenMargin=5%] [partName=...] [partDescr=...]".
class TPathLengthMetaLine : public TGenContentMetaLine {
public:
    TPathLengthMetaLine(TLDFile* file, const TString& text, TLDSubFile* subFile)
        : TGenContentMetaLine(file, text, subFile, metaPathLength) {}

    // Corrects a target in %, a negative target and a margin above the target, with
    // "One or more length parameters have been auto corrected.".
    void parseProperty(TIniValueIO& store, bool reading, TLogSink* log, bool forFile) override;
    // Only in path content.
    bool isAllowedInSubFile(const TLDSubFile* subFile, TString* error) const override;
    std::unique_ptr<TLDLineBase> newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const override;
    bool isSceneItem() const override { return false; }

    // Answers whether anything was corrected.
    bool validate();
    double targetLdu() const { return lenTarget.toLdu(TUnitValue()); }
    double marginLdu() const { return lenMargin.toLduOf(targetLdu()); }
    // The option as the messages name it: the target with its unit, or "All lengths";
    // then " (partName)" when there is one.
    TString caption() const;

    TUnitValue lenTarget{200, unitLdu};
    TUnitValue lenMargin{5, unitPercent};
    TString partName;
    TString partDescr;
};

// The CONTENT meta: "type" and "addFallBack", then for path parts "looped", "displayKind",
// "curveStep" and "displayLenCor". Every CONTENT line is read as one.
class TPathGenMetaLine : public TContentMetaLine {
public:
    TPathGenMetaLine(TLDFile* file, const TString& text, TLDSubFile* subFile) : TContentMetaLine(file, text, subFile) {}

    void parseProperty(TIniValueIO& store, bool reading, TLogSink* log, bool forFile) override;

    bool looped = false;
    int displayKind = pldMm;
    double curveStep = 0;
    int displayLenCor = 0;
};

class TZRVPathSkinMetaLine;

// Every value of a skin but its donor part and colour (which the dialog changes apart); the
// skin meta holds them as its own.
struct TPathSkinProps {
    TPathSkinProps() = default;
    explicit TPathSkinProps(const TZRVPathSkinMetaLine& l);
    void applyTo(TZRVPathSkinMetaLine& l) const;

    TMatrix donOri;
    TUnitValue donYSize{100, unitPercent};
    int donCen = sdcAbsCen;
    TUnitValue donCenYOfs{0, unitLdu};
    int donFinScale = sdfFitDon2Seg;
    int donPlace = sdpRefsStat;
    double donYAlign = 0;
    bool donInline = false;
    TUnitValue segSize{100, unitPercent};
    TUnitValue segSizeTol{5, unitPercent};
    int segsCnt = 0;
    int segsGrp = 0;
    int segsMaxMerge = 1;
    double segsMrgAng = 0;
    double segsMrgRollAng = 0;
    int segsEdgeDelKind = sedKeepFirstLeft;
};

// "0 !ZARVO PATH_SKIN [donCol=16] [donOri=...] [donPart=...] ... [segsEdgeDelKind=keepFirstLeft]".
class TZRVPathSkinMetaLine : public TPartRefMetaLineBase, public TPathSkinProps {
public:
    TZRVPathSkinMetaLine(TLDFile* file, const TString& text, TLDSubFile* subFile)
        : TPartRefMetaLineBase(file, text, subFile, metaPathSkin) {
        partKey = TString("donPart");
    }

    void parseProperty(TIniValueIO& store, bool reading, TLogSink* log, bool forFile) override;
    bool showPropsDialog(TEditManagerSession* session) override;
    // Only in path content.
    bool isAllowedInSubFile(const TLDSubFile* subFile, TString* error) const override;
    std::unique_ptr<TLDLineBase> newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const override;
    bool hasColor() const override { return true; }
    TLDrawColor* getColor() const override;
    void setColor(TLDrawColor* color, bool quiet) override;

    // Negative sizes and counts back to their defaults; false when something was corrected.
    bool correctValues();
    // A change of the line (its donor, its values): the path is generated again as the session's
    // generator update mode says.
    void invalidateBounds() override { invalidateDonor(); }
    void invalidateDonor();
    // " NR=", "GRP=" and "CNT=": the skin's number, its segment group, the segments showing it.
    void addInfoTexts(TString& out) const override;

    // Segments of the path showing this skin, set by the path generator's last preparation.
    std::atomic<int> shownSegments{0};

    int donCol = 16;

    // Counts the builds of the skin's meshes (-1 before the first); its text names the skin's
    // shape for exporters, so a new build gives a new name.
    std::atomic<int> meshRevision{-1};
    void getIndexText(TString& out) const { out = TString(long(meshRevision.load())); }
};

inline TPathSkinProps::TPathSkinProps(const TZRVPathSkinMetaLine& l)
    : TPathSkinProps(static_cast<const TPathSkinProps&>(l)) {}
inline void TPathSkinProps::applyTo(TZRVPathSkinMetaLine& l) const { static_cast<TPathSkinProps&>(l) = *this; }

// The property dialog a path or spring meta asks the UI for by its runner name.
bool runGenMetaDialog(const char* runner, TLDLineBase* line, TEditManagerSession* session);

// Equal only when every value is exactly equal (a NaN never is).
bool samePathPointProps(const TPathPointProps& a, const TPathPointProps& b);
TPathPointProps pathPointPropsOf(const TPathPointMetaLine& line);

// What the cap dialog and the cap property change exchange.
struct TPathCapProps {
    TPathCapProps() = default;
    explicit TPathCapProps(const TPathCapMetaLine& line)
        : group(line.group), extraLen(line.extraLen), inlineRef(line.inlineRef) {}
    void applyTo(TPathCapMetaLine& line) const {
        line.group = group;
        line.extraLen = extraLen;
        line.inlineRef = inlineRef;
    }
    bool operator==(const TPathCapProps& o) const {
        return group == o.group && extraLen == o.extraLen && inlineRef == o.inlineRef;
    }
    bool operator!=(const TPathCapProps& o) const { return !(*this == o); }
    int group = gegStart;
    TUnitValue extraLen{0, unitMm};
    bool inlineRef = false;
};
