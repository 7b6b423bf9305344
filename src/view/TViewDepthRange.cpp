// What the near and far planes of a view keep besides the model: the working part where it
// would be dropped, or the selection, the pin, and the placement point.
#include "edit/TEditFrame.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "edit/TSteppingPresets.h"
#include "edit/TWorkPart.h"
#include "ldraw/model/TLDSubFile.h"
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
    const TPosStepPreset& preset = session_->movePreset();
    const double margin = 5 * std::max(preset.step(a), preset.step(b));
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
    return true;
}
