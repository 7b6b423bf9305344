#include "main/TApp.h"

#include "edit/TEditManager.h"
#include "export/TImageExportOptions.h"
#include "export/TViewImageExport.h"
#include "ldraw/library/TLDrawManager.h"
#include "render/TManipDrawing.h"
#include "render/TRenderColors.h"
#include "render/TRenderLists.h"
#include "render/gl/TFboFrameExporter.h"
#include "render/gl/TGLRenderer.h"
#include "render/gl/TGridDrawingGL.h"
#include "render/gl/TManipDrawingGL.h"
#include "render/gl/TModelPainter.h"
#include "view/TBoxSelectTool.h"
#include "view/TEditingCompass.h"
#include "view/TEditorView.h"
#include "view/TManipulatorBase.h"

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
        TRenderPassOptions options = passOptionsFrom(app_.library_.manager->settings(), true, *renderer);
        options.showSnapInfo = editManager() && editManager()->settings().showSnapInfo;
        painter_->paint(view.renderHelper(), matrices, options, view.preparePreview());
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
        loadViewPass(*renderer, matrices, true);
        loadWorldMatrix(matrices);
        drawManipDrawing(*renderer, drawing);
    }
    void releaseGL() {
        if (painter_)
            painter_->releaseGL();
        painter_.reset();
    }

private:
    TApp& app_;
    std::unique_ptr<TModelPainter> painter_;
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
        return fbo_->begin(view.getCurSubFile(), std::make_shared<TLDrawSettings>(manager->settings()),
                           manager->getCurMainColor(), state);
    }
    void renderFrame() override {
        if (!fbo_ || !view_)
            return;
        TViewCamera& camera = view_->camera();
        TFboExportCamera c;
        c.frustum = camera.frustum();
        c.modelView = camera.modelView();
        c.perspective = camera.perspective();
        c.viewWidth = camera.viewportWidth();
        c.viewHeight = camera.viewportHeight();
        fbo_->renderFrame(*painter_, c);
    }
    bool savePng(const TString& fileName) override { return fbo_ && fbo_->savePng(fileName); }
    void end() override {
        if (fbo_)
            fbo_->end();
        fbo_.reset();
        if (painter_)
            painter_->releaseGL();
        painter_.reset();
        view_ = nullptr;
    }

private:
    TApp& app_;
    const TImageExportOptions& options_;
    TEditorView* view_ = nullptr;
    std::unique_ptr<TFboFrameExporter> fbo_;
    std::unique_ptr<TModelPainter> painter_;
};

std::unique_ptr<TViewFrameExporter> TApp::makeFrameExporter(const TImageExportOptions& options) {
    return std::make_unique<FrameExporter>(*this, options);
}
