/*
 * Draws a view's model into off-screen frame buffers and saves the picture as a PNG. begin() turns
 * the export options and the view's session state into a frame exporter and a painter,
 * renderFrame() passes on the view's current camera, step and lights, and end() releases
 * everything. The GL context must be current throughout, and renderFrame() and savePng() do
 * nothing useful until begin() has succeeded.
 */
#include "export/gl/TViewFboExporter.h"

#include <chrono>

#include "edit/TEditManagerSession.h"
#include "export/TImageExportOptions.h"
#include "foundation/TLogManager.h"
#include "ldraw/library/TLDrawManager.h"
#include "render/TRenderLists.h"
#include "render/gl/TFboFrameExporter.h"
#include "render/gl/TGLRenderer.h"
#include "render/gl/TModelPainter.h"
#include "view/TEditorView.h"

TViewFboExporter::TViewFboExporter(TViewFboExporterLinks links, const TImageExportOptions& options)
    : links_(std::move(links)), options_(options) {}

// Repeats end() for callers that left early; after an explicit end() the pointers are already null
// and their steps are skipped.
TViewFboExporter::~TViewFboExporter() { end(); }

bool TViewFboExporter::begin(TEditorView& view) {
    TGLRenderer* renderer = links_.renderer ? links_.renderer() : nullptr;
    TLDrawManager* manager = links_.library ? links_.library() : nullptr;
    view_ = &view;
    if (!renderer || !manager || !view.getCurSubFile())
        return false;
    TFboExportStyle style;
    style.width = options_.width;
    style.height = options_.height;
    style.renEdges = options_.renEdges;
    style.aaKind = options_.aaKind;
    style.msaaSamples = manager->getMsaaSampleCnt(options_.aaKind);
    style.transparent = options_.transparent;
    // Keeps the low 24 bits and drops the top byte: 0xFF123456 becomes 0x123456.
    style.bgColor = uint32_t(options_.bgColor) & 0xFFFFFFu;
    // Nearby edges only: the limit of a perspective view of the picture's width.
    if (view.camera().perspective() && options_.renEdges != 2)
        style.edgeMaxVisDepth = manager->getEdgeMaxVisDist(options_.width, false);
    // The session's visible lines and step, without its selection and hot objects.
    TRenderSessionState state = view.renderHelper().sessionState();
    // state is a copy, so these changes do not touch the selection shown in the view.
    state.selectionStamp = -2;
    state.hotLine = nullptr;
    state.hotTrackingAllowed = false;
    state.showSnapInfo = false;
    fbo_ = std::make_unique<TFboFrameExporter>(style);
    painter_ = std::make_unique<TModelPainter>(*renderer);
    // A big picture in tiles on threads whose contexts share the window's; without a GLX
    // context to share, in one piece.
    std::string error;
    // Failure is not an error here: the text is dropped and tiling stays off. On success fbo_
    // keeps a pointer to shared_, so shared_ may only be released after fbo_ is gone.
    if (shared_.adoptCurrent(error))
        fbo_->setTiling(&shared_);
    return fbo_->begin(view.getCurSubFile(), std::make_shared<TLDrawSettings>(manager->settings()),
                       manager->getCurMainColor(), state);
}

void TViewFboExporter::renderFrame() {
    if (!fbo_ || !view_)
        return;
    // Comes before the camera and step are read, so the picture uses the view's state after the
    // update.
    view_->updateView();
    // The session's current step: later steps stay out of the picture.
    if (TEditManagerSession* session = view_->session())
        if (TLDSubFileRenderHelper* lists = fbo_->lists()) {
            const int step = session->getCurStep();
            // The lists are invalidated only when the step really changed; doing so for every
            // frame would throw away lists that are still valid.
            if (lists->stepLimit() != step) {
                lists->setStepLimit(step);
                lists->invalidate();
            }
        }
    TViewCamera& camera = view_->camera();
    TFboExportCamera c;
    c.frustum = camera.frustum();
    c.modelView = camera.modelView();
    c.perspective = camera.perspective();
    // This is the size of the view on screen; the picture's own size was fixed in the style by
    // begin().
    c.viewWidth = camera.viewportWidth();
    c.viewHeight = camera.viewportHeight();
    // A script's lights reach the pictures as they reach the view.
    c.lights.clear();
    if (links_.lights)
        links_.lights(*view_, c.lights);
    const auto start = std::chrono::steady_clock::now();
    fbo_->renderFrame(*painter_, c);
    const long ms = long(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                              start).count());
    logIf(defaultLog(), logLevelInfo, "The %ix%i picture was drawn in %i tile(s) in %li ms.", options_.width,
          options_.height, fbo_->lastTiles(), ms);
}

bool TViewFboExporter::savePng(const TString& fileName) { return fbo_ && fbo_->savePng(fileName); }

// The order matters: the frame exporter goes first because it may point to shared_, then the
// painter frees its GL objects, and only then are the shared contexts released.
void TViewFboExporter::end() {
    if (fbo_)
        fbo_->end();
    fbo_.reset();
    if (painter_)
        painter_->releaseGL();
    painter_.reset();
    shared_.release();
    view_ = nullptr;
}
