// The generator of a spring part: collects its points, sections, caps and anchors, repairs
// them, prepares the coil for drawing and writes the generated block (header, cap references
// and the coil).
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "generated/TContentGenerator.h"
#include "generated/spring/TSpring.h"
#include "ldraw/meta/TSpringMetas.h"

class TRenderMesh;
class TSubFileRenderData;
struct TRenderMeshSettings;

class TSpringGenerator : public TContentGenerator {
public:
    TSpringGenerator(TLDSubFile* owner, TLDLineBase* generatedLine);
    ~TSpringGenerator() override;

    TLDDocKind getDocKind() const override { return dkSpring; }
    int getContentType() const override { return 2; }
    bool handlesKind(int metaID) const override {
        return metaID >= metaSpringPoint && metaID <= metaSpringAnchor;
    }
    std::unique_ptr<TContentMetaLine> createSettingsMeta() override;
    void generateLines(TLogSink* log) override;
    void getCaption(TString& out) const override { out = TString("Edit this spring part"); }
    void postAnalyse(TLogContext* log, bool fileLineNumbers) override;
    bool onDepsChanged(const std::vector<TLDFile*>& files, const std::vector<TLDSubFile*>& subFiles,
                       bool byFile) override;
    void resetRenderData() override { metasDirty = true; }
    void regenerate(TLogSink* log) override;

    // Collects the metas again and numbers them.
    void collectMetas();
    // Removes points and anchors beyond two and repairs two of one group.
    void fixUpMetas(TLogSink* log, bool fileLineNumbers);
    // The coil's geometry from the metas; false with fewer than two points.
    bool prepSpring(TLogSink* log);
    // Prepares the part's mesh into data (the loading worker's job).
    bool renderPrep(TSubFileRenderData& data, const TRenderMeshSettings& settings, TLogSink* log);
    void writeHeaderComments(bool asSubPart);
    // The coil goes into a sub part of its own: a fixed wire colour, or caps with sepMesh.
    bool usesSubPart() const;
    // The number of caps and of the different parts they place.
    void getCapCounts(int& capCount, int& partCount) const;
    bool getInfoFacts(TGenInfoFacts& out) const override;
    // Each end: its first anchor, its caps, its first point; none while fewer than two points.
    bool getEndGroupLines(int kinds[2], std::vector<TLDLineBase*> lines[2]) override;
    // "Spring length=" and the length from end to end of the wire.
    void getInfoText(TString& out) const;
    int findPointByGroup(int group) const;
    int findAnchorByGroup(int group) const;
    TSpringGenMetaLine* springSettings() const;
    TSpringSettings currentSettings() const;

    std::vector<TSpringPointMetaLine*> points;
    std::vector<TSpringSectionMetaLine*> sections;
    std::vector<TSpringCapMetaLine*> caps;
    std::vector<TSpringAnchorMetaLine*> anchors;
    TSpring spring;

private:
    std::shared_ptr<const TRenderMesh> partMesh(TLDSubFile* part, TLogSink* log);
    std::mutex meshMutex_;
    std::map<TLDSubFile*, std::shared_ptr<const TRenderMesh>> partMeshes_;
};
