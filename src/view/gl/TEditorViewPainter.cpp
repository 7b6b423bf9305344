#include "view/gl/TEditorViewPainter.h"

#include "edit/TEditManager.h"
#include "gui/TGuiTemplateManager.h"
#include "ldraw/library/TLDrawManager.h"
#include "render/TManipDrawing.h"
#include "render/TRenderColors.h"
#include "render/TRenderLists.h"
#include "render/gl/TGLRenderer.h"
#include "render/gl/TGridDrawingGL.h"
#include "render/gl/TKeptPicture.h"
#include "render/gl/TManipDrawingGL.h"
#include "render/gl/TModelPainter.h"
#include "view/TBoxSelectTool.h"
#include "view/TEditingCompass.h"
#include "view/TManipulatorBase.h"

namespace {

// The template's picture as a texture of the renderer (a plain stand-in when the file is
// missing); null when no template names it.
TTexture* templateTexture(TGLRenderer& renderer, const TString& path) {
    return path.isEmpty() ? nullptr : renderer.getTexture(path, true, true, 32, -1);
}

// The pictures of the pin's mode buttons, by keyboard edit mode (rotate, move, centre).
void pinTextures(TGLRenderer& renderer, TTexture* (&out)[3]) {
    static const TGuiImage images[3] = {giEditPinRotate, giEditPinMove, giEditPinCenMove};
    const TGuiTemplateManager* templates = guiTemplateManager();
    for (int i = 0; i < 3; ++i)
        out[i] = templates ? templateTexture(renderer, templates->imagePath(images[i])) : nullptr;
}

// The compass's pictures by its texture index: the six cube faces, then the four move buttons.
void compassTextures(TGLRenderer& renderer, TTexture* (&out)[10]) {
    static const TGuiImage buttons[4] = {giCompassMoveVH, giCompassMoveVH, giCompassMoveV, giCompassMoveH};
    const TGuiTemplateManager* templates = guiTemplateManager();
    for (int i = 0; i < 10; ++i) {
        out[i] = nullptr;
        if (templates)
            out[i] = templateTexture(renderer, i < 6 ? templates->compassCubeImagePath(i)
                                                     : templates->imagePath(buttons[i - 6]));
    }
}

}  // namespace

TEditorViewPainter::TEditorViewPainter(TEditorViewPainterLinks links) : links_(std::move(links)) {
    subscribe(nkGuiTemplateLoaded);
}

TEditorViewPainter::~TEditorViewPainter() = default;

// Paints an editing view's lists with its camera into its pane, then its grid, box and pin.
void TEditorViewPainter::paintView(TEditorView& view, const TRect& rect) {
    (void)rect;
    TGLRenderer* renderer = links_.renderer ? links_.renderer() : nullptr;
    TLDrawManager* library = links_.library ? links_.library() : nullptr;
    if (!renderer || !library)
        return;
    if (!painter_)
        painter_ = std::make_unique<TModelPainter>(*renderer);
    TViewCamera& camera = view.camera();
    TViewMatrices matrices{camera.projectionMatrix(), camera.modelView()};
    std::vector<TSceneLight> lights;
    if (links_.lights)
        links_.lights(view, lights);
    renderer->setSceneLights(std::move(lights));
    TRenderPassOptions options = passOptionsFrom(library->settings(), true, *renderer);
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
            resolveTextures(*renderer);
            drawManipDrawing(*renderer, drawing, pinTextures_, 3);
        }
}

// The compass of the view in its own square, with its own projection and a fresh depth.
void TEditorViewPainter::paintCompass(TEditorView& view, const TRect& rect) {
    (void)rect;
    TGLRenderer* renderer = links_.renderer ? links_.renderer() : nullptr;
    if (!renderer)
        return;
    TEditingCompass& compass = view.compass();
    TManipDrawing drawing;
    compass.render3D(drawing);
    TViewMatrices matrices{compass.projection().projection(), compass.projection().modelView(),
                           {0.0f, 0.5f, 1.0f, 0.0f}};
    loadProjection(*renderer, matrices, true);
    loadWorldMatrix(matrices);
    resolveTextures(*renderer);
    drawManipDrawing(*renderer, drawing, compassTextures_, 10);
}

void TEditorViewPainter::resolveTextures(TGLRenderer& renderer) {
    if (texturesOf_ == &renderer && texturesFreed_ == renderer.texturesFreed())
        return;
    pinTextures(renderer, pinTextures_);
    compassTextures(renderer, compassTextures_);
    texturesOf_ = &renderer;
    texturesFreed_ = renderer.texturesFreed();
}

void TEditorViewPainter::onNotify(TAppNotification* msg) {
    if (msg && msg->kind() == nkGuiTemplateLoaded)
        texturesOf_ = nullptr;
}

void TEditorViewPainter::releaseGL() {
    texturesOf_ = nullptr;
    releaseKept();
    tiles_.releaseGL();
    if (painter_)
        painter_->releaseGL();
    painter_.reset();
}

void TEditorViewPainter::releaseKept() {
    for (auto& entry : kept_)
        if (entry.second)
            entry.second->releaseGL();
    kept_.clear();
}
