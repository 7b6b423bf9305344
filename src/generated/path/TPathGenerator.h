// The generator of a path part: collects its metas, builds the curve and the segments, prepares
// the part's mesh (skins, caps, the uncovered rest of the curve) and writes the generated block.
#pragma once

#include <memory>
#include <vector>

#include "generated/TCapPartGenerator.h"
#include "generated/path/TPath.h"
#include "generated/path/TPathLengthProps.h"
#include "generated/path/TPathSkin.h"
#include "ldraw/meta/TLDKeywordTable.h"
#include "ldraw/meta/TPathMetas.h"

class TPathAnchorMetaLine;
class TPathCapMetaLine;
class TPathGenMetaLine;
class TPathLengthMetaLine;
class TPathPointMetaLine;
class TRenderMesh;
class TSubFileRenderData;
class TZRVPathSkinMetaLine;
struct TRenderMeshSettings;

class TPathGenerator : public TCapPartGenerator {
public:
    TPathGenerator(TLDSubFile* owner, TLDLineBase* generatedLine);
    ~TPathGenerator() override;

    TLDDocKind getDocKind() const override { return dkPath; }
    int getContentType() const override { return ckPath; }
    bool handlesKind(int metaID) const override { return metaID >= metaPathPoint && metaID <= metaPathLength; }
    std::unique_ptr<TContentMetaLine> createSettingsMeta() override;
    bool ownsSettings(const TContentMetaLine& line) const override;
    // Appended lines go by their kind: a copied point right behind its source (unless that is the
    // last point), other points behind the points (in front of the last one when the open path
    // has an end cap), an anchor of a used group switched to the other one, skins, caps and
    // lengths behind their kind, anything else in front of the generated block.
    bool addContentLine(std::unique_ptr<TLDLineBase>& line, const TLDLineBase* source, TLDInsertPos& pos,
                        bool append, std::vector<TLDLineBase*>* added, bool& handled) override;
    void generateLines(TLogSink* log) override;
    void getEditCaption(TString& out) const override { out = TString("Edit this path part"); }
    // Lets go of the skins' own meshes; the lists are collected anew.
    void releaseMeshes() override;
    // Caps as references, then each skin: a bent one as its own mesh, a placed one as copies of
    // its donor; both named by the skin's mesh revision. Skins the last build left without them
    // get them first.
    bool exportMeshes(TPovExportVisitor& exporter) override;
    void regenerate(TLogSink* log) override;

    // Start: the start anchor, the start caps, the first point; end: the same of the end. Both
    // empty with fewer than two points.
    bool collectEndGroupLines(int kinds[2], std::vector<TLDLineBase*> lines[2]) override;

    // False with "Template usage is not supported inside a path part." for a template part.
    bool checkTemplateUsage(const TLDSubFile* part, TString* reason) const override;
    // A new PATH_CAP (group start, extraLen 0 mm, inlineRef false) for the part, placed by the
    // matrix (identity when none) in the colour (16 when none): behind the caps (afterCaps) or at
    // pos. Appended to out; false when it could not be inserted.
    bool createCapMeta(TLDSubFile* part, const TMatrix* placement, TLDrawColor* colour, TLDInsertPos& pos,
                       bool afterCaps, std::vector<TLDLineBase*>& out) override;

    void resetCounts() override;
    // Each parsed describing meta into the list of its kind (a point whose position is not
    // finite is left out with a warning).
    void collectMetas() override;
    void indexPoints() override;
    // Removes anchors beyond two and repairs two anchors of one group.
    void fixUpMetas(TLogSink* log, bool fileLineNumbers) override;
    // The curve, the length choice and the segments; false when the points do not allow a path.
    bool build(TLogSink* log);
    // Builds everything and prepares the part's mesh into data (the loading worker's job).
    bool renderPrep(TSubFileRenderData& data, const TRenderMeshSettings& settings, TLogSink* log) override;
    // The length as the settings show it ("Length=" in front with prefix).
    void getLengthText(TString& out, bool withPrefix);
    // Appends the length text with "Length=" (nothing while the part is being prepared).
    void addInfoText(TString& out) override;
    void getCapExtras(double& start, double& end, double& correction) const;
    // The length the part shows: the chosen length option's target when it has one, else the
    // achieved length with the cap extras and the display correction (LDU).
    TUnitValue getShownLength() const;
    TPathGenMetaLine* pathSettings() const;
    // A point's tangents and control points from its neighbours in the lines, for its handles
    // (GUI thread): the collected lists and the points' own derived data stay as they are.
    // False when the point is not one of this part's points.
    bool pointSides(const TPathPointMetaLine& point, TPathPointMetaLine::Derived& out) const;
    // The "Path" page (TPathSettingsApply.cpp): one row per present PATH_LENGTH line, in line
    // order, appended to rows.
    void getLengthRows(std::vector<TPathLengthProps>& rows) const;
    // Writes the page's values straight into the part's lines: the settings (addFallBack always,
    // the rest when different), row i into the i-th PATH_LENGTH line when it differs, new lines
    // for further rows, lines beyond the rows dropped. Posts kind 86 when anything but
    // addFallBack changed. Always true.
    bool applySettings(int addFallBack, bool looped, int displayKind, double curveStep, int displayLenCor,
                       const std::vector<TPathLengthProps>& rows);
    // Pieces: each cap with a part once, each skin once per segment that shows it; parts: the
    // different parts among them. From the last preparation (see getInfoFacts).
    void countPieces(int& pieces, int& parts) const;
    // The info panel's lengths and pieces from the last preparation (TPathInfoFacts.cpp); false
    // while the part is being prepared or could not be built.
    bool getInfoFacts(TGenInfoFacts& out) const override;
    // The colour of each cap and skin; the box of each cap's part and, from the last
    // preparation, each skin's mesh, placed by placement (TPathInfoFacts.cpp).
    void collectExportDeps(TSubFileStats& counters, TSubFileStatsWalk& walk, bool bothLists,
                           const TMatrix& placement, TLDrawColor* colour) const override;
    // The skin whose segment passes the point; null elsewhere (the caps, beyond the ends).
    TLDLineBase* contentMetaAt(const TPoint3& point) const override;
    // Within 1.5 LDU of the curve between the covered length and its end.
    bool deadSpaceAt(const TPoint3& point) const override;
    // Points by their cross ends, control points and circle handles, anchors by their crosses,
    // skins by their meshes from the last preparation (TPathBoxSelect.cpp).
    bool metaInVolume(const TLDLineBase& meta, TLDVolumeTest& volume, bool handles, bool& handled) const override;

    std::vector<TPathPointMetaLine*> points;
    std::vector<TPathCapMetaLine*> caps;
    std::vector<TPathAnchorMetaLine*> anchors;
    std::vector<TZRVPathSkinMetaLine*> skinMetas;
    std::vector<TPathLengthMetaLine*> lengthOptions;
    std::vector<std::unique_ptr<TPathSkin>> skins;  // one per skin meta, from the last build
    TPath path;
    TPathLengthMetaLine* chosenLength = nullptr;
    bool built = false;  // the last build succeeded

private:
    bool skinsFilled_ = false;  // the skins of the last build hold their placements and bent meshes
    // The prepared mesh of a donor or cap part, made once and kept until its file changes.
    std::shared_ptr<const TRenderMesh> partMesh(TLDSubFile* part, TLogSink* log);
};
