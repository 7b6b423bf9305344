/*
 * Runs a rectangle selection from press to release. move and finish call evaluate, whose walk
 * calls back into entersRef and visit; visit passes the path to collectLine, and the derived
 * tool's containsLine decides whether it joins found_. begin has to come first, as it creates the
 * highlight that mirrors found_ during the drag. geometryDirty_ is only set here, so the derived
 * tool has to rebuild its volume and clear the flag.
 */
#include "view/TRectSelectTool.h"

#include <algorithm>
#include <cstdlib>

#include "edit/TEditManagerSession.h"
#include "edit/TEditSelection.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDSubFile.h"
#include "render/TRenderLists.h"
#include "render/TSubFileRenderPrep.h"
#include "view/TEditorView.h"
#include "view/TLinePathChain.h"

TRectSelectTool::TRectSelectTool(TEditorView& view) : view_(view) {}

TRectSelectTool::~TRectSelectTool() = default;

void TRectSelectTool::collectLine(const std::vector<TLDLineBase*>& path) {
    if (!containsLine(path))
        return;
    found_.push_back(linePathChain(path));
}

void TRectSelectTool::begin(int x, int y) {
    TEditManagerSession* session = view_.session();
    highlight_ = std::make_unique<TEditSelection>(session, TString(), 0);
    startX_ = endX_ = x;
    startY_ = endY_ = y;
    evaluated_ = false;
    found_.clear();
    geometryDirty_ = true;
}

bool TRectSelectTool::move(int x, int y) {
    // The edge belongs to the square: after a press at x 100, 104 is ignored and 105 counts.
    // Coming back inside keeps the last box and its lines.
    if (std::abs(x - startX_) <= kThreshold && std::abs(y - startY_) <= kThreshold)
        return false;
    endX_ = x;
    endY_ = y;
    geometryDirty_ = true;
    evaluate();
    return true;
}

void TRectSelectTool::visit(const std::vector<TLDLineBase*>& path, int step) {
    (void)step;
    collectLine(path);
}

bool TRectSelectTool::entersRef(const std::vector<TLDLineBase*>& path) {
    const TLDLineBase& line = *path.back();
    TLDSubFile* target = line.getRefSubFile();
    if (!target || !line.getMatrix() || statePlaceholder(*target) || target->isMeshLevel() || target->generator())
        return false;
    const TEditManagerSession* session = view_.session();
    const std::vector<TLDLineBase*>* excluded = session ? session->nestExclusion() : nullptr;
    // The exclusion compares line pointers, so it holds for this one reference and not for others
    // to the same subfile.
    if (excluded && std::find(excluded->begin(), excluded->end(), &line) != excluded->end())
        return false;
    // The circular check runs only for a target not checked yet. Walking into a file that contains
    // itself would not end.
    return target->refsChecked() || target->checkCircularRefs();
}

void TRectSelectTool::evaluate() {
    evaluated_ = true;
    found_.clear();
    TEditManagerSession* session = view_.session();
    if (session && session->subFile()) {
        const TLDSubFileRenderHelper& helper = view_.renderHelper();
        TLDSessionWalk walk;
        walk.subFile = session->subFile();
        walk.stepLimit = helper.stepLimit();
        walk.hideFilter = true;
        walk.hideStamp = helper.sessionState().hiddenStamp;
        walk.inPlace = session->intMode() == imNested;
        walk.describingMetas = true;
        walkSessionLines(*this, walk);
    }
    // Runs for an empty result too, so that lines which left the box lose their highlight.
    if (highlight_)
        highlight_->replaceFromSet(&found_);
}

bool TRectSelectTool::finish() {
    if (highlight_)
        highlight_->replaceFromSet(nullptr);
    // A box that never left the threshold square has no size: it catches nothing.
    if (endX_ != startX_ || endY_ != startY_)
        evaluate();
    else
        found_.clear();
    // evaluate has filled the highlight again, so it is cleared a second time before the lines
    // join the selection.
    if (highlight_)
        highlight_->replaceFromSet(nullptr);
    TEditManagerSession* session = view_.session();
    return session && !found_.empty() && session->selection()->addLinePaths(found_);
}

void TRectSelectTool::cancel() {
    if (highlight_)
        highlight_->replaceFromSet(nullptr);
    highlight_.reset();
}

std::vector<std::vector<TLDLineBase*>> TRectSelectTool::foundChains() const {
    std::vector<std::vector<TLDLineBase*>> out;
    for (const TLDRefChain& chain : found_) {
        out.emplace_back();
        for (int i = 0; i < chain.count(); ++i)
            out.back().push_back(chain.at(i));
    }
    return out;
}

TRect TRectSelectTool::screenRect() const {
    if (!evaluated_)
        return TRect();
    // The drag may go in any direction: from (50, 40) to (20, 60) gives x 20, y 40, width 30,
    // height 20.
    const int x0 = std::min(startX_, endX_), y0 = std::min(startY_, endY_);
    return TRect(x0, y0, std::abs(endX_ - startX_), std::abs(endY_ - startY_));
}
