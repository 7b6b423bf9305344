// Shared pieces of the POV-Ray export tests: an exporter with test links, colours made from
// definition lines, small meshes built by direct indices, and line-list helpers.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "export/TPovRayExporter.h"
#include "foundation/platform/FileSys.h"
#include "ldraw/library/TLDrawColor.h"
#include "ldraw/meta/TColorDefMetaLine.h"
#include "ldraw/model/TLDLineParser.h"
#include "render/TRenderMesh.h"

namespace povtest {

inline TString internal(const std::string& nativePath) { return TString(zplat::fromNativePath(nativePath), true); }

// Our configuration set in the source tree.
inline TString sourceCfgRoot() { return internal(std::string(ZARVO_SOURCE_RESOURCES) + "/povray"); }

// An exporter whose questions get answer, with a fixed clock and the given configuration root.
struct Exporter {
    explicit Exporter(const TString& cfgRoot = sourceCfgRoot()) {
        TPovExportLinks links;
        links.confirm = [this](const TString& caption, const TString& text) {
            questions.push_back(caption.toUtf8() + ": " + text.toUtf8());
            return answer;
        };
        links.clock = [] { return std::time_t(1463800000); };
        links.povCfgDir = cfgRoot;
        links.mainColor = [this] { return mainColour; };
        exporter = std::make_unique<TPovRayExporter>(&options, links);
    }
    TPovRayExporter* operator->() { return exporter.get(); }
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        for (int i = 0; i < exporter->lines().count(); ++i)
            out.push_back(exporter->lines()[i].toUtf8());
        return out;
    }

    TPovExportOptions options;
    bool answer = true;
    std::vector<std::string> questions;
    TLDrawColor* mainColour = nullptr;
    std::unique_ptr<TPovRayExporter> exporter;
};

inline TLDrawColor colourFromDef(const char* line) {
    TString rest;
    std::unique_ptr<TLDLineBase> made(parseLDLine(nullptr, nullptr, TString(line), rest));
    made->parseLine(rest, nullptr);
    TLDrawColor colour;
    colour.setFromDef(*dynamic_cast<TColorDefMetaLine*>(made.get()));
    return colour;
}

inline TLDrawColor decodedColour(uint32_t code) {
    TLDrawColor colour;
    colour.setCode(code);
    colour.updateGLMaterial();
    return colour;
}

inline TLDrawColorRef colourRef(int code, TLDrawColor* colour) {
    TLDrawColorRef ref(code);
    ref.color = colour;
    return ref;
}

inline std::string repeat(char c, int n) { return std::string(size_t(n), c); }

}  // namespace povtest
