/*
 * Connects the path, spring and static generators to the document and render code, which reach
 * them through registered hooks. One factory creates a generator by kind, one link forwards mesh
 * preparation to the subfile's generator, and one function answers queries about path points.
 */
#include "generated/path/TGeneratorStartup.h"

#include "generated/TContentGenerator.h"
#include "generated/path/TPathGenerator.h"
#include "generated/spring/TSpringGenerator.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDSubFile.h"
#include "render/TPathHandleDrawing.h"
#include "render/TSubFileRenderPrep.h"

namespace {

class TGeneratorFactory : public TLDGeneratorFactory {
public:
    std::unique_ptr<TGeneratorBase> newGenerator(TLDGeneratorKind kind, TLDSubFile* owner,
                                                 TLDLineBase* generatedLine) override {
        switch (kind) {
        case gkPath: return std::make_unique<TPathGenerator>(owner, generatedLine);
        case gkSpring: return std::make_unique<TSpringGenerator>(owner, generatedLine);
        case gkStatic: return std::make_unique<TContentGenerator>(owner, generatedLine);
        default: return nullptr;
        }
    }
};

class TGeneratorPrep : public TGeneratedPrep {
public:
    bool prep(TLDSubFile* subFile, TSubFileRenderData& data, const TRenderMeshSettings& settings, TLogSink* log,
              bool& ok) override {
        TGeneratorBase* generator = subFile->generator();
        return generator && generator->prepareRender(data, settings, log, ok);
    }
};

bool pathPointSides(const TPathPointMetaLine& point, TPathPointMetaLine::Derived& out) {
    const TLDSubFile* owner = point.getSubFile();
    // The cast gives null for other kinds of generator, so a point outside a path subfile reports
    // false.
    const auto* path = owner ? dynamic_cast<const TPathGenerator*>(owner->generator()) : nullptr;
    return path && path->pointSides(point, out);
}

// The hooks hold plain pointers to these two objects, which therefore need static lifetime.
TGeneratorFactory factory;
TGeneratorPrep prepLink;

}  // namespace

void installGenerators() {
    ldservices::setGenerators(&factory);
    setGeneratedPrep(&prepLink);
    setPathPointSides(pathPointSides);
}

void removeGenerators() {
    // The factory is withdrawn only while it is still the registered one, so a replacement
    // installed later survives.
    if (ldservices::generators() == &factory)
        ldservices::setGenerators(nullptr);
    if (generatedPrep() == &prepLink)
        setGeneratedPrep(nullptr);
    setPathPointSides(nullptr);
}
