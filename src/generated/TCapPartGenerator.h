// The common part of the path and spring generators: parts placed into them become caps
// (template parts are refused), and the meshes of the parts they place are prepared once and
// kept until a file they depend on changes.
#pragma once

#include <memory>
#include <vector>

#include "generated/TContentGenerator.h"
#include "generated/TGenPartMeshes.h"

class TLogContext;
class TSubFileRenderData;

class TCapPartGenerator : public TContentGenerator {
public:
    using TContentGenerator::TContentGenerator;

    // Repairs the describing metas after the analysis (see fixUpMetas).
    void postAnalyse(TLogContext* log, bool fileLineNumbers) override;
    // The kept part meshes are dropped and the content is made again.
    bool onDepsChanged(const std::vector<TLDFile*>& files, const std::vector<TLDSubFile*>& subFiles,
                       bool byFile) override;
    // A placed part becomes a start cap (createCapMeta), never a reference: template parts are
    // refused with the reason logged.
    bool insertSubFileUse(TLDSubFile* used, const TMatrix* matrix, TLDrawColor* color, TLDInsertPos& pos,
                          bool append, int& stepOut, std::vector<TLDLineBase*>& added, bool& cancelled,
                          bool& refMade, bool& handled) override;
    // Template parts are refused (checkTemplateUsage).
    bool canReference(const TLDSubFile* target, TString* error) const override {
        return checkTemplateUsage(target, error);
    }
    bool prepareRender(TSubFileRenderData& data, const TRenderMeshSettings& settings, TLogSink* log,
                       bool& ok) override {
        ok = renderPrep(data, settings, isQuiet() ? nullptr : log);
        return true;
    }

    // False with the reason for a part that may not be placed (a template part).
    virtual bool checkTemplateUsage(const TLDSubFile* part, TString* reason) const = 0;
    // A new cap meta for the part, placed by the matrix (identity when none) in the colour (16
    // when none): behind the caps (afterCaps) or at pos. Appended to out; false when it could
    // not be inserted.
    virtual bool createCapMeta(TLDSubFile* part, const TMatrix* placement, TLDrawColor* colour, TLDInsertPos& pos,
                               bool afterCaps, std::vector<TLDLineBase*>& out) = 0;
    // Removes metas beyond what the part allows and repairs ends of one group.
    virtual void fixUpMetas(TLogSink* log, bool fileLineNumbers) = 0;
    // Prepares the part's mesh into data (the loading worker's job).
    virtual bool renderPrep(TSubFileRenderData& data, const TRenderMeshSettings& settings, TLogSink* log) = 0;

protected:
    TGenPartMeshes partMeshes_;
    // Settings of the last preparation, for meshes made later (at save or export time).
    std::unique_ptr<TRenderMeshSettings> meshSettings_;
};
