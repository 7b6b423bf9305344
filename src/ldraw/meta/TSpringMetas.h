// The describing metas of a spring part: its two points, anchors, caps, sections and its
// settings (the CONTENT meta of type spring). The coil is built from them by the spring
// generator (generated/spring).
#pragma once

#include "foundation/TUnitValue.h"
#include "ldraw/meta/TContentMetaLine.h"
#include "ldraw/meta/TGenKeywords.h"
#include "ldraw/meta/TGeneratedMetaLine.h"
#include "ldraw/meta/TPartRefMetaLine.h"
#include "ldraw/meta/TPathMetas.h"

class TSpringGenMetaLine;

// Limits for hand-written files.
inline constexpr int kSpringMaxResolution = 256;
inline constexpr double kSpringMaxWindings = 10000;

// "0 !ZARVO SPRING_POINT [group=start|end] [posOri=...]".
class TSpringPointMetaLine : public TGenPointMetaLineBase {
public:
    TSpringPointMetaLine(TLDFile* file, const TString& text, TLDSubFile* subFile, TLDMetaID id = metaSpringPoint)
        : TGenPointMetaLineBase(file, text, subFile, id) {}

    // A missing or unknown group: "Group unknown or not supported, meta will be ignored."
    void parseProperty(TIniValueIO& store, bool reading, TLogSink* log, bool forFile) override;
    bool insertsBesideSelection() const override { return true; }
    bool showPropsDialog(TEditManagerSession* session) override;
    std::unique_ptr<TLDLineBase> newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const override;
    // Only in a spring part, and at most two.
    bool isAllowedInSubFile(const TLDSubFile* subFile, TString* error) const override;
    bool limitedInSubFile() const override { return true; }
    double crossHalfX() const override { return 10; }
    double crossHalfY() const override { return 10; }
    double crossHalfZ() const override { return 10; }

    // From this point to the other: the unit direction (zero for a zero distance) and the distance.
    void getDirectionTo(const TGenPointMetaLineBase& other, TPoint3& direction, double& distance) const;

    int group = gegStart;
};

// "0 !ZARVO SPRING_ANCHOR [group=start|end] [posOri=...]".
class TSpringAnchorMetaLine : public TSpringPointMetaLine {
public:
    TSpringAnchorMetaLine(TLDFile* file, const TString& text, TLDSubFile* subFile)
        : TSpringPointMetaLine(file, text, subFile, metaSpringAnchor) {}

    bool insertsBesideSelection() const override { return false; }
    std::unique_ptr<TLDLineBase> newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const override;
    bool isAllowedInSubFile(const TLDSubFile* subFile, TString* error) const override;
    double crossHalfX() const override { return 5; }
    double crossHalfY() const override { return 5; }
    double crossHalfZ() const override { return 5; }
};

// "0 !ZARVO SPRING_CAP [group=start|end] [color=16] [posOri=...] [part=...] [inlineRef=false]".
class TSpringCapMetaLine : public TPlacedPartRefMetaLineBase {
public:
    TSpringCapMetaLine(TLDFile* file, const TString& text, TLDSubFile* subFile)
        : TPlacedPartRefMetaLineBase(file, text, subFile, metaSpringCap) {}

    void parseProperty(TIniValueIO& store, bool reading, TLogSink* log, bool forFile) override;
    bool showPropsDialog(TEditManagerSession* session) override;
    std::unique_ptr<TLDLineBase> newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const override;
    bool isAllowedInSubFile(const TLDSubFile* subFile, TString* error) const override;

    int group = gegStart;
    bool inlineRef = false;
};

// What the cap dialog and the cap property change exchange.
struct TSpringCapProps {
    TSpringCapProps() = default;
    explicit TSpringCapProps(const TSpringCapMetaLine& line) : group(line.group), inlineRef(line.inlineRef) {}
    bool operator==(const TSpringCapProps& o) const { return group == o.group && inlineRef == o.inlineRef; }
    bool operator!=(const TSpringCapProps& o) const { return !(*this == o); }
    int group = gegStart;
    bool inlineRef = false;
};

// "0 !ZARVO SPRING_SECTION [windingCnt=5] [proportion=1]".
class TSpringSectionMetaLine : public TGenContentMetaLine {
public:
    TSpringSectionMetaLine(TLDFile* file, const TString& text, TLDSubFile* subFile)
        : TGenContentMetaLine(file, text, subFile, metaSpringSection) {}

    // Windings of 0 or less read as 5, a negative proportion as 1 (0 stays: tightly wound);
    // more than the winding limit is cut to it with a warning.
    void parseProperty(TIniValueIO& store, bool reading, TLogSink* log, bool forFile) override;
    bool showPropsDialog(TEditManagerSession* session) override;
    std::unique_ptr<TLDLineBase> newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const override;
    bool isAllowedInSubFile(const TLDSubFile* subFile, TString* error) const override;
    // The wire colour of the spring (its settings meta); 16 answers the current main colour.
    bool hasColor() const override { return true; }
    TLDrawColor* getColor() const override;
    void setColor(TLDrawColor* color, bool quiet) override;
    void addInfoTexts(TString& out) const override;

    // The tightly wound length: windings times the wire diameter.
    double getMinLength(double wireDiameter) const { return windingCnt * wireDiameter; }
    // The settings meta of the line's subfile (null: none).
    TSpringGenMetaLine* settingsMeta() const;
    // Names everything of the spring that shapes this section's mesh.
    void buildMeshKey(TString& out) const;

    double windingCnt = 5;
    double proportion = 1;
};

// What the section dialog and the section property change exchange.
struct TSpringSectionProps {
    void initFromLine(const TSpringSectionMetaLine& line) {
        windingCnt = line.windingCnt;
        proportion = line.proportion;
    }
    // The values a section line reads them as.
    void applyDefaults() {
        if (!(windingCnt > 0))
            windingCnt = 5;
        if (windingCnt > kSpringMaxWindings)
            windingCnt = kSpringMaxWindings;
        if (!(proportion >= 0))
            proportion = 1;
    }
    bool operator==(const TSpringSectionProps& o) const {
        return windingCnt == o.windingCnt && proportion == o.proportion;
    }
    double windingCnt = 5;
    double proportion = 1;
};

// The shape and look of the coil.
struct TSpringSettings {
    int wCol = 16;
    int wRes = 8;
    int wResLD = 8;
    TUnitValue wDia{2, unitLdu};
    int cRes = 16;
    int cResLD = 16;
    TUnitValue cDia{8, unitLdu};
    double cRoll = 0;
    bool sepMesh = false;

    // Resolutions of 3 or less become 4, diameters below 1 LDU become 1 LDU. Resolutions above
    // the limit are cut to it: answers whether that happened.
    bool clampValues();
    // Copies other when any field differs; answers whether it copied.
    bool assignIfChanged(const TSpringSettings& other);
    bool operator==(const TSpringSettings& o) const;
    // The values the coil is built with whatever the fields hold now (a page may store a 0).
    TSpringSettings effective() const {
        TSpringSettings s = *this;
        s.clampValues();
        return s;
    }
    double wDiaLdu() const { return wDia.toLdu(TUnitValue()); }
    double cDiaLdu() const { return cDia.toLdu(TUnitValue()); }
};

// The CONTENT meta: "type" and "addFallBack", then for spring parts "cRes", "cResLD", "cDia",
// "cRoll", "wRes", "wResLD", "wDia", "wCol" and "sepMesh". The type is known only once the line
// is read, so every CONTENT line is read as one (carrying the path keys for path parts).
class TSpringGenMetaLine : public TPathGenMetaLine {
public:
    TSpringGenMetaLine(TLDFile* file, const TString& text, TLDSubFile* subFile) : TPathGenMetaLine(file, text, subFile) {}

    void parseProperty(TIniValueIO& store, bool reading, TLogSink* log, bool forFile) override;

    TSpringSettings settings;
};

