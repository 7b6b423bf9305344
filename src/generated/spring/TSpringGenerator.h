// The generator of a spring part: collects its points, sections, caps and anchors, repairs
// them, prepares the coil for drawing and writes the generated block (header, cap references
// and the coil).
#pragma once

#include <memory>
#include <vector>

#include "generated/TCapPartGenerator.h"
#include "generated/spring/TSpring.h"
#include "ldraw/meta/TSpringMetas.h"

class TRenderMesh;
class TSubFileRenderData;
struct TRenderMeshSettings;

class TSpringGenerator : public TCapPartGenerator {
public:
    TSpringGenerator(TLDSubFile* owner, TLDLineBase* generatedLine);
    ~TSpringGenerator() override;

    TLDDocKind getDocKind() const override { return dkSpring; }
    int getContentType() const override { return ckSpring; }
    bool handlesKind(int metaID) const override {
        return metaID >= metaSpringPoint && metaID <= metaSpringAnchor;
    }
    std::unique_ptr<TContentMetaLine> createSettingsMeta() override;
    bool ownsSettings(const TContentMetaLine& line) const override;
    // Appended points and anchors of a used group get the other group; points, sections, caps
    // and anchors go behind their kind, anything else in front of the generated block.
    bool addContentLine(std::unique_ptr<TLDLineBase>& line, const TLDLineBase* source, TLDInsertPos& pos,
                        bool append, std::vector<TLDLineBase*>* added, bool& handled) override;
    // False with "Template usage is not supported inside a spring part." for a template part.
    bool checkTemplateUsage(const TLDSubFile* part, TString* reason) const override;
    // A new SPRING_CAP (group start, the default inlineRef) for the part, placed by the matrix
    // (identity when none) in the colour (16 when none): behind the caps (afterCaps) or at pos.
    // Appended to out; false when it could not be inserted.
    bool createCapMeta(TLDSubFile* part, const TMatrix* placement, TLDrawColor* colour, TLDInsertPos& pos,
                       bool afterCaps, std::vector<TLDLineBase*>& out) override;
    void generateLines(TLogSink* log) override;
    void getEditCaption(TString& out) const override { out = TString("Edit this spring part"); }
    void releaseMeshes() override { metasDirty = true; }
    // Caps as references, then each section as its own mesh named by its mesh key.
    bool exportMeshes(TPovExportVisitor& exporter) override;
    void regenerate(TLogSink* log) override;

    void resetCounts() override;
    // Each parsed describing meta into the list of its kind (a point whose position is not
    // finite is left out with a warning).
    void collectMetas() override;
    void indexPoints() override;
    // Removes points and anchors beyond two and repairs two of one group.
    void fixUpMetas(TLogSink* log, bool fileLineNumbers) override;
    // The coil's geometry from the metas; false with fewer than two points.
    bool prepSpring(TLogSink* log);
    // Prepares the part's mesh into data (the loading worker's job).
    bool renderPrep(TSubFileRenderData& data, const TRenderMeshSettings& settings, TLogSink* log) override;
    void writeHeaderComments(bool asSubPart);
    // The coil goes into a sub part of its own: a fixed wire colour, or caps with sepMesh.
    bool usesSubPart() const;
    // The number of caps and of the different parts they place, read from the lines.
    void getCapCounts(int& capCount, int& partCount) const;
    bool getInfoFacts(TGenInfoFacts& out) const override;
    // The spring part itself, its wire colour, and its box placed by placement.
    void collectExportDeps(TSubFileStats& counters, TSubFileStatsWalk& walk, bool bothLists,
                           const TMatrix& placement, TLDrawColor* colour) const override;
    // The section whose coil passes the point (within half an LDU of the wire), else the cap
    // whose part's box holds it; null elsewhere.
    TLDLineBase* contentMetaAt(const TPoint3& point) const override;
    // Points and anchors by their crosses, a section by its coil mesh (built for the test from
    // the lines as they are now).
    bool metaInVolume(const TLDLineBase& meta, TLDVolumeTest& volume, bool handles, bool& handled) const override;
    // Each end: its first anchor, its caps, its first point; none while fewer than two points.
    bool collectEndGroupLines(int kinds[2], std::vector<TLDLineBase*> lines[2]) override;
    // Appends "Spring length=" and the length from end to end of the wire (nothing while the
    // spring is being prepared).
    void addInfoText(TString& out) override;
    // The position among the parsed points (anchors) of the first one of the group; -1 when
    // none. Read from the lines (GUI thread).
    int findPointByGroup(int group) const;
    int findAnchorByGroup(int group) const;
    TSpringGenMetaLine* springSettings() const;
    TSpringSettings currentSettings() const;
    // The "Spring" page: the mode always (the line flagged changed), the settings only when a
    // field differs; then kind 86 is posted and the coil made again. Always true.
    bool applySettings(int fallBackMode, const TSpringSettings& settings);

    std::vector<TSpringPointMetaLine*> points;
    std::vector<TSpringSectionMetaLine*> sections;
    std::vector<TSpringCapMetaLine*> caps;
    std::vector<TSpringAnchorMetaLine*> anchors;
    TSpring spring;

private:
    // The first points with a finite position (up to maxPoints), the sections, the caps and each
    // group's first anchor, read from the lines (not the lists: a loading worker may be preparing
    // the spring from those).
    struct TSpringLines {
        std::vector<TSpringPointMetaLine*> points;
        std::vector<TSpringSectionMetaLine*> sections;
        std::vector<TSpringCapMetaLine*> caps;
        TSpringAnchorMetaLine* anchors[2] = {nullptr, nullptr};
    };
    TSpringLines readLines(size_t maxPoints = 2) const;
    TLDLineBase* sectionAt(const TPoint3& point, const std::vector<TSpringPointMetaLine*>& pts,
                           const std::vector<TSpringSectionMetaLine*>& secs) const;
};
