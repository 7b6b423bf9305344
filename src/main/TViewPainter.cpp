#include <GL/gl.h>

#include "main/TApp.h"

#include "edit/TEditManager.h"
#include "ldraw/library/TLDrawManager.h"
#include "render/TManipDrawing.h"
#include "render/TRenderColors.h"
#include "render/TRenderLists.h"
#include "render/gl/TGLRenderer.h"
#include "render/gl/TGridDrawingGL.h"
#include "render/gl/TManipDrawingGL.h"
#include "render/gl/TRenderListPainter.h"
#include "view/TBoxSelectTool.h"
#include "view/TEditingCompass.h"
#include "view/TEditorView.h"
#include "view/TManipulatorBase.h"

// Paints an editing view's lists with its camera into its pane.
class TApp::ViewPainter : public TViewRenderer {
public:
    explicit ViewPainter(TApp& app) : app_(app) {}
    void paintView(TEditorView& view, const TRect& rect) override {
        (void)rect;
        TGLRenderer* renderer = app_.renderer_.renderer.get();
        if (!renderer || !app_.library_.manager)
            return;
        if (!painter_)
            painter_ = std::make_unique<TRenderListPainter>(*renderer);
        TViewCamera& camera = view.camera();
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixd(&camera.projectionMatrix().m[0][0]);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // The head light: fixed to the eye.
        const GLfloat light[4] = {0.5f, 0.5f, 1.0f, 0.0f};
        glLightfv(GL_LIGHT0, GL_POSITION, light);
        renderer->setCap(TGLCap::depthTest, true);
        TLDSubFileRenderHelper& lists = view.renderHelper();
        lists.setRendererHasVbo(renderer->vboInUse());
        lists.setBaseMatrix(camera.modelView());
        lists.setView(camera.projectionMatrix(), 0);
        TRenderPassOptions options = passOptionsFrom(app_.library_.manager->settings(), true, *renderer);
        options.showSnapInfo = editManager() && editManager()->settings().showSnapInfo;
        TLDSubFileRenderHelper* preview = view.preparePreview();
        if (preview)
            preview->setRendererHasVbo(renderer->vboInUse());
        painter_->render(lists, options, preview);
        // The editing grid in the editing plane around the cursor.
        {
            TManipDrawing grid;
            bool xorLines = false;
            if (view.buildGrid(grid, xorLines)) {
                glMatrixMode(GL_MODELVIEW);
                glLoadMatrixd(&camera.modelView().m[0][0]);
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
            glMatrixMode(GL_MODELVIEW);
            glLoadMatrixd(&camera.modelView().m[0][0]);
            drawManipDrawing(*renderer, back);
        }
        // The editing pin over the selection (perspective views), in world coordinates.
        if (camera.perspective())
            if (TManipulatorBase* pin = view.shownManipulator()) {
                TManipDrawing drawing;
                pin->render(drawing, nullptr);
                glMatrixMode(GL_MODELVIEW);
                glLoadMatrixd(&camera.modelView().m[0][0]);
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
        glClear(GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixd(&compass.projection().projection().m[0][0]);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        const GLfloat light[4] = {0.0f, 0.5f, 1.0f, 0.0f};
        glLightfv(GL_LIGHT0, GL_POSITION, light);
        glLoadMatrixd(&compass.projection().modelView().m[0][0]);
        renderer->setCap(TGLCap::depthTest, true);
        drawManipDrawing(*renderer, drawing);
    }
    void releaseGL() {
        if (painter_)
            painter_->releaseGL();
        painter_.reset();
    }

private:
    TApp& app_;
    std::unique_ptr<TRenderListPainter> painter_;
};

std::unique_ptr<TViewRenderer> TApp::makeViewPainter() { return std::make_unique<ViewPainter>(*this); }
