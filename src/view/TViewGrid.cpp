// The editing grid of a view: when it shows and its lines (render/TGridDrawing).
#include <algorithm>

#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditSettings.h"
#include "edit/TWorkPart.h"
#include "render/TGLProjection.h"
#include "render/TGridDrawing.h"
#include "render/TManipDrawing.h"
#include "render/TRenderColors.h"
#include "view/TEditorView.h"

// Needs an editing mode, one of the two working part tools and a working part that holds a
// sub-file; a working part without one gives false. TViewInfoLabels::currentPosition relies on
// this same answer to choose between the working part's position and the selection's.
bool TEditorView::workPartPreview() const {
    if (!session_)
        return false;
    const TIntMode intMode = session_->intMode();
    const TToolMode tool = session_->toolMode();
    const TEditManager* manager = editManager();
    return (intMode == imNormal || intMode == imNested) && (tool == tmDropWorkPart || tool == tmInsertWorkPart) &&
           manager && manager->workPart().subFile();
}

// The first two tests are vetoes, and after them a single reason to show the grid is enough.
// buildGrid asks here first, so a new reason to show the grid belongs here.
bool TEditorView::gridShown() {
    if (!session_ || snapped_)
        return false;
    const TIntMode intMode = session_->intMode();
    if (intMode != imNormal && intMode != imNested)
        return false;
    const TToolMode tool = session_->toolMode();
    if (session_->selGridWanted() && session_->mainItemHasProps())
        return true;
    if (workPartPreview())
        return true;
    // The selection follows the tool.
    if (session_->canUseMainItemProps())
        return true;
    return tool == tmCentreDrag;
}

bool TEditorView::buildGrid(TManipDrawing& out, bool& xorLines) {
    out.clear();
    xorLines = false;
    if (!gridShown())
        return false;
    int a, b, n;
    planeAxes(a, b, n);
    TGridSpec spec;
    spec.plane = n;
    spec.stepA = session_->getMoveStep(a);
    spec.stepB = session_->getMoveStep(b);
    spec.majorA = session_->getMoveFreq(a);
    spec.majorB = session_->getMoveFreq(b);
    spec.cursor = session_->publishedCentre();
    TEditFrame& frame = session_->editFrame();
    // Orientation and origin of the edit frame together make the matrix that carries grid
    // coordinates into the world; without setPos the grid would miss the frame's origin.
    TMatrix gridToWorld = frame.orientation();
    gridToWorld.setPos(frame.origin());
    TViewCamera& cam = camera();
    if (cam.perspective())
        gridPerspectiveRange(spec);
    else
        gridOrthoRange(spec, cam.projectionMatrix(), cam.modelView(), cam.lookAt(), gridToWorld);
    const TRenderColors& colours = renderColors();
    TGridColours c;
    c.mousePos = colours.color("editor_gridMousePos");
    c.largeStep = colours.color("editor_gridLargeStep");
    c.smallStep = colours.color("editor_gridSmallStep");
    c.axis[0] = colours.color("xAxis");
    c.axis[1] = colours.color("yAxis");
    c.axis[2] = colours.color("zAxis");
    buildGridDrawing(spec, c, gridToWorld, out);
    TEditManager* manager = editManager();
    xorLines = manager && manager->settings().useXorGridLines;
    return true;
}

// A grid-relative step is measured on the edit plane: with an 800 x 600 viewport and dx = 1, the
// pixels (400, 300) and (450, 300) are both put onto the plane, and the difference of the two
// points goes to the camera. If either pixel gives no point, the camera stays as it is.
void TEditorView::panStep(int dx, int dy, bool gridRelative) {
    TViewCamera& cam = camera();
    if (!gridRelative || !session_) {
        cam.panBySteps(dx, dy);
        return;
    }
    // The viewport size is read from the projection just below, so a camera with pending changes
    // has to be prepared first.
    if (cam.dirty())
        cam.prepare(modelBounds_);
    const TGLProjection& p = cam.projection();
    const int cx = p.viewportWidth() / 2, cy = p.viewportHeight() / 2;
    // The pointer stands at each pixel in turn.
    const int keepX = mouseX_, keepY = mouseY_;
    TPoint3 centre, offset;
    mouseX_ = cx;
    mouseY_ = cy;
    bool ok = screenToPlane(centre, false, false, true);
    mouseX_ = cx + 50 * dx;
    mouseY_ = cy + 50 * dy;
    ok = ok && screenToPlane(offset, false, false, true);
    // The pointer goes back whether or not the points were found, and before the camera changes,
    // so nothing later sees the borrowed position.
    mouseX_ = keepX;
    mouseY_ = keepY;
    if (ok)
        cam.setLookAt(centre - offset, true);
}
