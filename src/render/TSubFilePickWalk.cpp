#include "render/TSubFilePickWalk.h"

#include <algorithm>
#include <vector>

#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDSubFile.h"
#include "render/THitTester.h"
#include "render/TRenderLists.h"
#include "render/TRenderMesh.h"
#include "render/TSubFileRenderPrep.h"

namespace {

class PickWalk {
public:
    PickWalk(THitTester& tester, TLDSubFileRenderHelper& helper) : tester_(tester), helper_(helper) {}

    // via: the reference line the walk came through (null at the top).
    bool pick(TLDSubFile& s, TLDLineBase* via) {
        const TLDLoadState state = s.loadState();
        if (state != lsPrepFailed && state != lsLoadFailed && state != lsMissing && state != lsReady)
            return false;
        if (!s.refsChecked() && !s.checkCircularRefs())
            return false;
        void* object = via;
        const int kind = via ? via->getPickKind() : 0;
        if (state != lsReady) {
            const TRenderPlaceholder* placeholder = statePlaceholder(s);
            return placeholder && placeholder->box.pick(tester_, kind, object, 0) != 0;
        }
        const TRenderMesh* mesh = renderMeshOf(&s);
        if (s.isMeshLevel() || (s.generator() && mesh))
            return via && mesh && mesh->hitTestPolygons(tester_, kind, object);
        if (int(path_.size()) >= TLDSubFile::kMaxReferenceDepth ||
            std::find(path_.begin(), path_.end(), &s) != path_.end())
            return false;
        path_.push_back(&s);
        const bool top = via == nullptr;
        const int limit = top && &s == helper_.subFile() ? helper_.stepLimit() : 0;
        int step = 1;
        bool any = false;
        for (int i = 0; i < s.lineCount(); ++i) {
            TLDLineBase* line = s.lineAt(i);
            if (line->getTextState() != tsParsed)
                continue;
            if (limit > 0 && line->endsStep() && ++step > limit)
                break;
            if (skip(*line, &s == helper_.subFile()))
                continue;
            TLDSubFile* target = line->isSubFileRef() ? line->getRefSubFile() : nullptr;
            const TMatrix* matrix = line->getMatrix();
            if (!target || !matrix)
                continue;
            helper_.enterLine(line, false);
            tester_.pushMatrix(*matrix, true);
            any = pick(*target, line) || any;
            tester_.popMatrix();
            helper_.leaveLine(line, &tester_);
        }
        path_.pop_back();
        return any;
    }

private:
    bool skip(const TLDLineBase& line, bool root) const {
        if (helper_.options().animationMode && !line.renderFlag)
            return true;
        if (helper_.hiddenStamp() != -2 && line.hideStamp == helper_.hiddenStamp())
            return true;
        if (helper_.excludedTag() >= 0 && line.excludeTag == helper_.excludedTag())
            return true;
        const int bit = root && helper_.editorView() ? 2 : 1;
        return (line.visibility & bit) == 0;
    }

    THitTester& tester_;
    TLDSubFileRenderHelper& helper_;
    std::vector<const TLDSubFile*> path_;
};

}  // namespace

bool pickSubFileContent(TLDSubFile& subFile, THitTester& tester, TLDSubFileRenderHelper& helper) {
    return PickWalk(tester, helper).pick(subFile, nullptr);
}
