// What the near and far planes of a view keep besides the model: the working part where it
// would be dropped, or the selection, the pin, the placement point and the handles of the
// path part the view edits.
#include "edit/TEditFrame.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "edit/TWorkPart.h"
#include "ldraw/meta/TPathMetas.h"
#include "ldraw/model/TGeneratorBase.h"
#include "ldraw/model/TLDSubFile.h"
#include "render/THotShape.h"
#include "render/TPathHandleDrawing.h"
#include "render/TRenderMesh.h"
#include "render/TSubFileRenderPrep.h"
#include "view/TEditingPin.h"
#include "view/TEditorView.h"

bool TEditorView::depthExtras(TViewDepthExtras& out, TBoundBox& box) {
    out = TViewDepthExtras();
    box.clear();
    if (!session_)
        return false;
    TViewCamera& cam = camera();
    const TIntMode intMode = session_->intMode();
    const bool editing = intMode == imNormal || intMode == imNested;
    const TToolMode tool = session_->toolMode();
    int a, b, n;
    planeAxes(a, b, n);
    const double margin = 5 * std::max(session_->getMoveStep(a), session_->getMoveStep(b));
    TEditManager* manager = editManager();
    const TWorkPart* work = manager && !manager->workPart().isEmpty() ? &manager->workPart() : nullptr;
    if (editing && (tool == tmDropWorkPart || tool == tmInsertWorkPart) && work) {
        // The working part (a part or a template line) where the preview draws it; a part by
        // its drawn mesh when its bounds have no measure.
        TBoundBox own;
        const TRenderMesh* mesh = work->subFile() ? renderMeshOf(work->subFile()) : nullptr;
        if (work->getBounds(own) && own.valid)
            box.addTransformedBox(&own, session_->centreMatrix());
        else if (mesh && mesh->bounds().valid)
            box.addTransformedBox(&mesh->bounds(), session_->centreMatrix());
    } else if (session_->mainItemHasProps()) {
        if (session_->selBoundsDirty())
            session_->resetSelectionGrid();
        if (session_->selBounds().valid)
            box.addBox(&session_->selBounds());
    }
    if (box.valid) {
        out.itemBox = &box;
        out.itemMargin = margin;
    }
    TPoint3 centre;
    if (cam.perspective() && session_->getSelectionCenter(centre, false)) {
        TEditingPin& p = pin();
        out.pinCentre = centre;
        out.pinHalfDepth = std::max(p.length() * p.scale(), 30 * p.scale());
    }
    if (!cam.perspective()) {
        TPoint3 placement = session_->insertPos();
        session_->editFrame().pointToWorld(placement);
        out.placement = placement;
    }
    addHandleDepth(out);
    return true;
}

void TEditorView::addHandleDepth(TViewDepthExtras& out) {
    const TLDSubFile* part = session_ ? session_->subFile() : nullptr;
    if (!part || !part->generator() || (part->generator()->getContentType() != ckPath && part->generator()->getContentType() != ckSpring))
        return;
    // Depth along the view axis: what the camera's eye z follows.
    const TMatrix o = camera().viewOrientation();
    const TVec3 axis(float(o.m[0][2]), float(o.m[1][2]), float(o.m[2][2]));
    TSphereShape ball;
    ball.setup(2.5, TVec3(0, 0, 0), 2);
    double lo = 0, hi = 0;
    bool first = true;
    auto add = [&](const TMatrix& placement, const TVec3& local, double margin) {
        TPoint3 at(local);
        at.transform(placement);
        ball.translate(TVec3(at) - ball.centre);
        ball.extendDepthRange(axis, lo, hi, first, margin);
        first = false;
    };
    for (int i = 0; i < part->lineCount(); ++i) {
        const TLDLineBase* line = part->lineAt(i);
        if (!line || !isPathHandleMeta(*line) || !line->getMatrix())
            continue;
        const TMatrix& placement = *line->getMatrix();
        const auto* point = dynamic_cast<const TPathPointMetaLine*>(line);
        // The ball at the point itself, with the cross around it.
        const auto* cross = dynamic_cast<const TGenPointMetaLineBase*>(line);
        add(placement, TVec3(0, 0, 0), point ? 15 : cross ? cross->crossHalfX() : 5);
        if (!point)
            continue;
        TVec3 handles[6];
        const int n = pathHandleCentres(*point, handles);
        for (int k = 0; k < n; ++k)
            add(placement, handles[k], 0);
    }
    if (first)
        return;
    const double mid = (lo + hi) / 2;
    out.handleCentre = TPoint3(axis.x * mid, axis.y * mid, axis.z * mid);
    out.handleHalfDepth = (hi - lo) / 2;
}
