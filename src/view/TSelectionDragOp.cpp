/*
 * Works out where a dragged selection or the working part lands in an editing view. TSelectionSnap
 * supplies its TPartSnapper with the camera, pointer, settings, candidates and dragged parts, then
 * turns the frame found into a world transform and a reference point in edit frame coordinates.
 * previewWorkPart tries that snap first and otherwise uses the plane under the pointer; both
 * routes end in the session's setSelCenter. onPointerEnter connects a drag already under way to
 * the view it enters.
 */
#include "view/TSelectionDragOp.h"

#include <cmath>

#include "app/TEnvironmentManager.h"
#include "edit/TEditFrame.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditSelection.h"
#include "edit/TWorkPart.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDSubFile.h"
#include "render/TGLProjection.h"
#include "render/TRenderLists.h"
#include "view/TEditorView.h"

TSelectionSnap::TSelectionSnap(TEditorView& view) : view_(view), snapper_(std::make_unique<TPartSnapper>(*this)) {}

TSelectionSnap::~TSelectionSnap() = default;

bool TSelectionSnap::snapSelection(int toolMode, TMatrix& transform, TPoint3& reference) {
    TEditManagerSession* session = view_.session();
    if (!session || session->selection()->totalLines() == 0)
        return false;
    // The dragged frame takes the placement rotation, in world orientation.
    TMatrix drag = session->insertOri();
    // Only the rotation is wanted, so the insert position is cleared before the edit frame is
    // applied.
    drag.setPos(TPoint3(0, 0, 0));
    session->editFrame().toWorld(drag);
    // The main item lands on the snap and the rest of the selection follows rigidly; the
    // pending copies of modes 7 and 9 stand at their own places too, so they move the same way.
    (void)toolMode;
    TMatrix main;
    if (!session->selection()->getMainItemMatrix(main))
        return false;
    if (std::fabs(main.determinant()) < 1e-100)
        return false;  // a flat main item gives no frame to place
    TMatrix start = main;
    start.invert();
    TMatrix frame = start;
    if (!snapper_->findSnap(drag, frame, true))
        return false;
    // Row vectors apply the left factor first: a point goes into the main item's own space and out
    // again at the snapped place. With the main item at x 10 and the snap at x 30, unrotated, a
    // neighbour at 15 becomes 5 and then 35, keeping its distance.
    transform = start * frame;
    reference = frame.pos();
    session->editFrame().pointToLocal(reference);
    return true;
}

bool TSelectionSnap::snapWorkPart(TMatrix& transform, TPoint3& reference) {
    TEditManagerSession* session = view_.session();
    if (!session)
        return false;
    TMatrix drag = session->insertOri();
    drag.setPos(TPoint3(0, 0, 0));
    session->editFrame().toWorld(drag);
    TMatrix frame;
    if (!snapper_->findSnap(drag, frame, false))
        return false;
    // The working part has no earlier place in the model to undo, so the found frame is the whole
    // transform.
    transform = frame;
    reference = frame.pos();
    session->editFrame().pointToLocal(reference);
    return true;
}

// pointerRay and viewMatrix read the projection as it stands, so a changed camera has to be
// prepared here before they are used.
void TSelectionSnap::refreshCamera() {
    TViewCamera& cam = view_.camera();
    if (cam.dirty())
        cam.prepare(view_.modelBounds());
}

bool TSelectionSnap::pointerRay(TPoint3& nearView, TPoint3& farView) const {
    const TGLProjection& projection = view_.camera().projection();
    // The pointer counts y from the top and the projection from the bottom: in a viewport 600
    // high, pointer y 100 becomes 500.
    return projection.unproject(view_.pointerX(), projection.viewportHeight() - view_.pointerY(), nearView, farView,
                                false);
}

TMatrix TSelectionSnap::viewMatrix() const { return view_.camera().projection().modelView(); }

int TSelectionSnap::snapMode() const { return view_.session() ? view_.session()->snapMode() : 0; }

double TSelectionSnap::slideStep() const { return view_.session() ? view_.session()->getSlideStep() : 1; }

int TSelectionSnap::contentCounter() const { return int(TLDSubFileRenderHelper::listGeneration()); }

int TSelectionSnap::selectionCounter() const {
    return view_.session() ? int(view_.session()->selection()->stamp()) : 0;
}

void TSelectionSnap::candidates(std::vector<TSnapCandidate>& out, bool forSelection) const {
    snapCandidatesOf(view_.renderHelper(), forSelection, out);
}

void TSelectionSnap::draggedParts(bool fromSelection, std::vector<TSnapDraggedPart>& out,
                                  TLDSubFile*& subFile) const {
    out.clear();
    subFile = nullptr;
    TEditManagerSession* session = view_.session();
    // The working part comes from the edit manager, so this case needs no session. It goes out
    // with a default matrix; without a working part the list stays empty and subFile null.
    if (!fromSelection) {
        TEditManager* manager = editManager();
        if (manager && manager->workPart().subFile()) {
            subFile = manager->workPart().subFile();
            out.push_back({subFile, TMatrix()});
        }
        return;
    }
    if (!session)
        return;
    subFile = session->subFile();
    std::vector<const TSelItem*> items;
    session->selection()->collectPaths(items);
    for (const TSelItem* item : items) {
        TLDLineBase* line = item->line();
        TMatrix m;
        // Only references with a resolved subfile and a matrix count as parts. A selection of
        // loose lines gives an empty list, although subFile is set.
        if (line && line->isSubFileRef() && line->getRefSubFile() && item->getMatrix(m, session->subFile()))
            out.push_back({line->getRefSubFile(), m});
    }
}

// ---------------------------------------------------------------- the working part's placement

bool TEditorView::previewWorkPart() {
    TEditManager* manager = editManager();
    if (!session_ || !manager || manager->workPart().isEmpty())
        return false;
    TMatrix placement;
    TPoint3 reference;
    // Cleared before the attempt, so falling through to the plane leaves it false.
    snapped_ = false;
    if (state_.partSnapping()) {
        if (!selSnap_)
            selSnap_ = std::make_unique<TSelectionSnap>(*this);
        if (selSnap_->snapWorkPart(placement, reference)) {
            session_->setSelCenter(&placement, nullptr, &reference, false);
            snapped_ = true;
            return true;
        }
    }
    TPoint3 p;
    if (!screenToPlane(p, false, false, false))
        return false;
    TEditFrame& frame = session_->editFrame();
    if (session_->snapMode() == 1) {
        // The placement keeps its own offset from the grid.
        int a, b, n;
        planeAxes(a, b, n);
        TPoint3 onGrid = session_->insertPos();
        // The snapped copy serves only to measure the offset: an insert position of 13 that snaps
        // to 10 moves p by 3.
        frame.snapToGrid(onGrid, n == 0 ? gpYZ : n == 1 ? gpXZ : gpXY);
        p += session_->insertPos() - onGrid;
    }
    reference = p;
    placement = session_->insertOri();
    // Rotation and position reach world space separately, so the old insert position does not add
    // to the new one. reference keeps p in frame coordinates, while placement takes the same point
    // in world coordinates.
    placement.setPos(TPoint3(0, 0, 0));
    frame.toWorld(placement);
    TPoint3 world = p;
    frame.pointToWorld(world);
    placement.setPos(world);
    session_->setSelCenter(&placement, nullptr, &reference, false);
    return true;
}

void TEditorView::onPointerEnter(TGuiMouseEvent& e) {
    (void)e;  // the event's own dispatch follows and takes its position
    pointerInside_ = true;
    TEnvironmentManager* env = environmentManager();
    const TDragOp* drag = env ? env->dragOperation() : nullptr;
    // The drop tool starts only when no other tool is active and editing is allowed, so entering
    // the view does not interrupt a running tool.
    if (session_ && drag && drag->kind() == dragWorkPart && session_->toolMode() == tmNone &&
        session_->checkEditAllowed(false, false, true))
        session_->enterToolMode(tmDropWorkPart);
    // A selection drag now works with this view.
    if (session_ && drag && drag->kind() == dragSelection)
        session_->onDragTarget(owner_);
}
