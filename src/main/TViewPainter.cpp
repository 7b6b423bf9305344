#include "main/TApp.h"

#include <chrono>
#include <map>

#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "script/TAnimationManager.h"
#include "export/TImageExportOptions.h"
#include "export/TViewImageExport.h"
#include "foundation/TLogManager.h"
#include "ldraw/library/TLDrawManager.h"
#include "render/TManipDrawing.h"
#include "render/TRenderColors.h"
#include "render/TRenderLists.h"
#include "render/gl/TFboFrameExporter.h"
#include "render/gl/TGLOffscreenContext.h"
#include "render/gl/TGLRenderer.h"
#include "render/gl/TGridDrawingGL.h"
#include "render/gl/TManipDrawingGL.h"
#include "render/gl/TKeptPicture.h"
#include "render/gl/TModelPainter.h"
#include "render/gl/TViewTiles.h"
#include "view/TBoxSelectTool.h"
#include "view/TEditingCompass.h"
#include "view/TEditorView.h"
#include "view/TManipulatorBase.h"

namespace {

// The current animation's lights in the view's session (none outside animation mode).
void animationLights(TEditorView& view, std::vector<TSceneLight>& out) {
    out.clear();
    if (TAnimationManager* manager = animationManager())
        manager->sceneLights(view.session(), out);
}

}  // namespace

// Paints an editing view's lists with its camera into its pane, then its grid, box and pin.
class TApp::ViewPainter : public TViewRenderer {
public:
    explicit ViewPainter(TApp& app) : app_(app) {}
    void paintView(TEditorView& view, const TRect& rect) override {
        (void)rect;
        TGLRenderer* renderer = app_.renderer_.renderer.get();
        if (!renderer || !app_.library_.manager)
            return;
        if (!painter_)
            painter_ = std::make_unique<TModelPainter>(*renderer);
        TViewCamera& camera = view.camera();
        TViewMatrices matrices{camera.projectionMatrix(), camera.modelView()};
        std::vector<TSceneLight> lights;
        animationLights(view, lights);
        renderer->setSceneLights(std::move(lights));
        TRenderPassOptions options = passOptionsFrom(app_.library_.manager->settings(), true, *renderer);
        options.showSnapInfo = editManager() && editManager()->settings().showSnapInfo;
        // While a drag or the insertion preview moves, only they are drawn over the kept picture.
        auto kept = kept_.find(&view);
        if (kept == kept_.end()) {
            if (kept_.size() >= 8)
                releaseKept();  // views closed since
            kept = kept_.emplace(&view, std::make_unique<TKeptPicture>()).first;
            kept->second->setWholeFrameDrawer(&tiles_);  // a big whole frame in tiles
        }
        kept->second->paint(*painter_, view.renderHelper(), matrices, options, view.preparePreview());
        renderer->setSceneLights({});
        // The editing grid in the editing plane around the cursor.
        {
            TManipDrawing grid;
            bool xorLines = false;
            if (view.buildGrid(grid, xorLines)) {
                loadWorldMatrix(matrices);
                drawGridDrawing(*renderer, grid, xorLines);
            }
        }
        // The back face of a box selection pulled toward the viewer hides what lies beyond it.
        if (view.dragState() == TEditorView::dsBoxSelect && view.boxTool() && view.boxTool()->evaluated() &&
            view.boxTool()->depth() > 0) {
            TVec3 corners[8];
            view.boxTool()->corners(corners);
            TManipDrawing back;
            back.begin(TManipDrawing::triangles, renderColors().color("editor_BG"));
            for (int i : {4, 5, 6, 4, 6, 7})
                back.add(corners[i]);
            loadWorldMatrix(matrices);
            drawManipDrawing(*renderer, back);
        }
        // The editing pin over the selection (perspective views), in world coordinates.
        if (camera.perspective())
            if (TManipulatorBase* pin = view.shownManipulator()) {
                TManipDrawing drawing;
                pin->render(drawing, nullptr);
                loadWorldMatrix(matrices);
                drawManipDrawing(*renderer, drawing);
            }
    }
    // The compass of the view in its own square, with its own projection and a fresh depth.
    void paintCompass(TEditorView& view, const TRect& rect) override {
        (void)rect;
        TGLRenderer* renderer = app_.renderer_.renderer.get();
        if (!renderer)
            return;
        TEditingCompass& compass = view.compass();
        TManipDrawing drawing;
        compass.render3D(drawing);
        TViewMatrices matrices{compass.projection().projection(), compass.projection().modelView(),
                               {0.0f, 0.5f, 1.0f, 0.0f}};
        loadProjection(*renderer, matrices, true);
        loadWorldMatrix(matrices);
        drawManipDrawing(*renderer, drawing);
    }
    void releaseGL() {
        releaseKept();
        tiles_.releaseGL();
        if (painter_)
            painter_->releaseGL();
        painter_.reset();
    }

private:
    void releaseKept() {
        for (auto& entry : kept_)
            if (entry.second)
                entry.second->releaseGL();
        kept_.clear();
    }

    TApp& app_;
    std::unique_ptr<TModelPainter> painter_;
    TViewTiles tiles_;  // the threads drawing big frames in tiles, for all views
    // Each view's kept picture (by the view; a closed view's goes with the next clean-up).
    std::map<const TEditorView*, std::unique_ptr<TKeptPicture>> kept_;
};

std::unique_ptr<TViewRenderer> TApp::makeViewPainter() { return std::make_unique<ViewPainter>(*this); }

bool TApp::paintPartThumb(TLDSubFileRenderHelper& lists, const TMatrix& projection, const TMatrix& modelView) {
    TGLRenderer* renderer = renderer_.renderer.get();
    if (!renderer || !library_.manager)
        return true;
    if (!thumbPainter_)
        thumbPainter_ = std::make_unique<TModelPainter>(*renderer);
    TViewMatrices matrices{projection, modelView, {0.5f, 1.0f, 1.0f, 0.0f}};
    TRenderPassOptions options = passOptionsFrom(library_.manager->settings(), false, *renderer);
    return thumbPainter_->paint(lists, matrices, options);
}

// A current-view picture export over the model painter: the view's lists and camera drawn off
// screen at the options' size.
class TApp::FrameExporter : public TViewFrameExporter {
public:
    FrameExporter(TApp& app, const TImageExportOptions& options) : app_(app), options_(options) {}
    ~FrameExporter() override { end(); }

    bool begin(TEditorView& view) override {
        TGLRenderer* renderer = app_.renderer_.renderer.get();
        TLDrawManager* manager = app_.library_.manager.get();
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
        style.bgColor = uint32_t(options_.bgColor) & 0xFFFFFFu;
        // Nearby edges only: the limit of a perspective view of the picture's width.
        if (view.camera().perspective() && options_.renEdges != 2)
            style.edgeMaxVisDepth = manager->getEdgeMaxVisDist(options_.width, false);
        // The session's visible lines and step, without its selection and hot objects.
        TRenderSessionState state = view.renderHelper().sessionState();
        state.selectionStamp = -2;
        state.hotLine = nullptr;
        state.hotTrackingAllowed = false;
        state.showSnapInfo = false;
        fbo_ = std::make_unique<TFboFrameExporter>(style);
        painter_ = std::make_unique<TModelPainter>(*renderer);
        // A big picture in tiles on threads whose contexts share the window's; without a GLX
        // context to share, in one piece.
        std::string error;
        if (shared_.adoptCurrent(error))
            fbo_->setTiling(&shared_);
        return fbo_->begin(view.getCurSubFile(), std::make_shared<TLDrawSettings>(manager->settings()),
                           manager->getCurMainColor(), state);
    }
    void renderFrame() override {
        if (!fbo_ || !view_)
            return;
        view_->updateView();
        TViewCamera& camera = view_->camera();
        TFboExportCamera c;
        c.frustum = camera.frustum();
        c.modelView = camera.modelView();
        c.perspective = camera.perspective();
        c.viewWidth = camera.viewportWidth();
        c.viewHeight = camera.viewportHeight();
        // A script's lights reach the pictures as they reach the view.
        animationLights(*view_, c.lights);
        const auto start = std::chrono::steady_clock::now();
        fbo_->renderFrame(*painter_, c);
        const long ms = long(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                                  start).count());
        logIf(defaultLog(), logLevelInfo, "The %ix%i picture was drawn in %i tile(s) in %li ms.", options_.width,
              options_.height, fbo_->lastTiles(), ms);
    }
    bool savePng(const TString& fileName) override { return fbo_ && fbo_->savePng(fileName); }
    void end() override {
        if (fbo_)
            fbo_->end();
        fbo_.reset();
        if (painter_)
            painter_->releaseGL();
        painter_.reset();
        shared_.release();
        view_ = nullptr;
    }

private:
    TApp& app_;
    const TImageExportOptions& options_;
    TEditorView* view_ = nullptr;
    std::unique_ptr<TFboFrameExporter> fbo_;
    std::unique_ptr<TModelPainter> painter_;
    TGLOffscreenContext shared_;  // the window's context, adopted for the tiles' threads
};

std::unique_ptr<TViewFrameExporter> TApp::makeFrameExporter(const TImageExportOptions& options) {
    return std::make_unique<FrameExporter>(*this, options);
}
