// Real models prepared through a library manager with the render preparer installed, until
// the subfile analysis decides levels: the subfiles a model's tree reaches first that are
// library files or hold geometry of their own are taken as parts (mesh level), the rest as
// submodels.
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "ldraw/library/TLDrawManager.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDSubFile.h"
#include "render/TSubFileRenderPrep.h"

namespace rendertest {

inline bool hasOwnGeometry(const TLDSubFile* s) {
    for (int i = 0; i < s->lineCount(); ++i) {
        const TLDLineBase* line = s->lineAt(i);
        const TLDLineCategory c = line->getCategory();
        if (line->getTextState() == tsParsed && c >= lcEdge && c <= lcCondLine)
            return true;
    }
    return false;
}

inline std::vector<TLDSubFile*> modelParts(TLDSubFile* top) {
    std::vector<TLDSubFile*> parts, stack{top};
    std::unordered_set<TLDSubFile*> seen{top};
    while (!stack.empty()) {
        TLDSubFile* s = stack.back();
        stack.pop_back();
        for (int i = 0; i < s->lineCount(); ++i) {
            TLDLineBase* line = s->lineAt(i);
            TLDSubFile* target = line->getTextState() == tsParsed ? line->getRefSubFile() : nullptr;
            if (!target || !seen.insert(target).second || target->loadState() == lsMissing)
                continue;
            if (target->file() != top->file() || hasOwnGeometry(target))
                parts.push_back(target);
            else
                stack.push_back(target);
        }
    }
    return parts;
}

// Marks the subfiles as parts and has the manager's workers prepare them; waits until done.
inline void prepareParts(TLDrawManager& manager, const std::vector<TLDSubFile*>& parts) {
    for (TLDSubFile* p : parts) {
        p->setLevel(2, true);
        p->settleLoadState();
        manager.requestPrep(p);
    }
    manager.waitIdle();
}

struct MeshTotals {
    int meshes = 0, failed = 0;
    long long vertices = 0, triangles = 0, quads = 0, lines = 0, conLines = 0;
    void add(const TRenderMesh& m) {
        ++meshes;
        vertices += m.vertexCount() + m.lineVertexCount();
        triangles += m.triangleCount();
        quads += m.quadCount();
        lines += m.lineCount();
        conLines += m.conLineCount();
    }
};

}  // namespace rendertest
