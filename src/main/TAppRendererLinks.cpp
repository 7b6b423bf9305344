// What the subsystems ask of the renderer and the main window: the window manager's OpenGL
// context and canvas, the menus' fonts and pictures, the document info icon, the views' painter,
// the picture export, the part bin's thumbnails and the animation player's renderer link.
#include "main/TApp.h"

#include "app/TEnvWindowLinks.h"
#include "app/TEnvironmentManager.h"
#include "app/shell/TMainFrame.h"
#include "export/gl/TViewFboExporter.h"
#include "gui/TGuiFontSet.h"
#include "gui/TGuiTemplateManager.h"
#include "ldraw/library/TLDrawManager.h"
#include "render/font/TFontManager.h"
#include "render/gl/TGLRenderer.h"
#include "render/gl/TLinePreviewGL.h"
#include "render/gl/TModelPainter.h"
#include "render/texture/TResourceManager.h"
#include "script/TAnimationManager.h"
#include "view/TDocInfoPanel.h"
#include "view/gl/TEditorViewPainter.h"

namespace {

// A template picture through the renderer; a cross of side x side pixels when it is missing
// (without a path nothing is read, the cross comes at once).
TTexture* pictureOrCross(TGLRenderer* renderer, const TString& path, int side) {
    // The renderer is used without a test here, so callers must have checked it, as imageOrCross
    // and docInfoIcon do.
    if (!path.isEmpty())
        return renderer->getTexture(path, true, true, side, side);
    // Without a resource manager there is no image to make the cross from, and the result is null.
    TResourceManager* resources = resourceManager();
    TString key;
    return resources ? renderer->textureFor(resources->getBlankImage(side, side, true, TImageData::fillCross, key))
                     : nullptr;
}

// The current animation's lights in the view's session (none outside animation mode).
void appAnimationLights(TEditorView& view, std::vector<TSceneLight>& out) {
    // Cleared first, so that lights left in the caller's list by an earlier view do not stay when
    // there is no animation manager.
    out.clear();
    if (TAnimationManager* manager = animationManager())
        manager->sceneLights(view.session(), out);
}

// The renderer's view of the animation player.
class TAppPlaybackLink : public TRenderAnimationLink {
public:
    // An empty function counts as not playing, which covers the time before joinRenderer has
    // filled it in.
    bool isPlaying() const override { return playing && playing(); }
    void checkPlaybackSpeed() override {
        if (checkSpeed)
            checkSpeed();
    }
    std::function<bool()> playing;
    std::function<void()> checkSpeed;
};

// The renderer is given the address of this object in its links, so it has static storage and does
// not depend on the life of a TAnimationLinks bundle.
TAppPlaybackLink appPlaybackLink;

}  // namespace

TEnvWindowLinks TApp::windowLinks() {
    TEnvWindowLinks links;
    links.frameRenderMethod = [this] {
        // The fallback is the method for which drawWindows clears the background itself.
        return renderer_.renderer ? renderer_.renderer->settings().frameRenderMethod : frameMethodBasic;
    };
    links.makeGLCurrent = [] {
        TMainFrame* frame = mainFrame();
        // False when the frame or its canvas is missing, so the caller learns that no context was
        // made current.
        return frame && frame->canvas() && frame->canvas()->makeCurrent();
    };
    links.forgetWidget = [](const TGuiWidget* widget) {
        if (TMainFrame* frame = mainFrame(); frame && frame->canvas())
            frame->canvas()->forgetWidget(widget);
    };
    return links;
}

TMenuLinks TApp::menuLinks() {
    TMenuLinks links;
    links.face = [this](int slot) -> TFontTexture* {
        TGuiTemplateManager* templates = guiTemplateManager();
        // The slot is checked before at() is reached: valid ones run from 0 to count - 1, and
        // others give null, as does a missing manager.
        if (!templates || !fonts_.manager || slot < 0 || slot >= TGuiFontSet::count)
            return nullptr;
        return templates->fonts().at(slot).prepFace(*fonts_.manager);
    };
    links.image = [this](int image) -> TTexture* {
        TGuiTemplateManager* templates = guiTemplateManager();
        // The range is checked before the number is cast to TGuiImage, so only 0 to giImageCount -
        // 1 reach the template manager.
        if (!templates || !renderer_.renderer || image < 0 || image >= giImageCount)
            return nullptr;
        const TString path = templates->imagePath(TGuiImage(image));
        // An empty path gives null here, where imageOrCross gives a cross; a caller of this link
        // must be ready to draw without a picture.
        return path.isEmpty() ? nullptr : renderer_.renderer->getTexture(path, true, false, 0, 0);
    };
    links.imageOrCross = [this](int image, int side) -> TTexture* {
        TGuiTemplateManager* templates = guiTemplateManager();
        TGLRenderer* renderer = renderer_.renderer.get();
        if (!templates || !renderer || image < 0 || image >= giImageCount)
            return nullptr;
        // The side is used twice: as the size handed to the renderer with the path, and as the
        // size of the cross when the path is empty. With side 16 the cross is 16 x 16 pixels.
        return pictureOrCross(renderer, templates->imagePath(TGuiImage(image)), side);
    };
    links.allowHotTracking = [this] { return !renderer_.renderer || renderer_.renderer->settings().allowHotTracking; };
    // Stays false until a renderer exists and its capabilities report the platform as ready; the
    // existence of the renderer alone is not enough.
    links.glReady = [this] { return renderer_.renderer && renderer_.renderer->caps().platformReady; };
    return links;
}

// The document info icon through the renderer, a cross in its place when missing.
TTexture* TApp::docInfoIcon() {
    TGLRenderer* renderer = renderer_.renderer.get();
    TGuiTemplateManager* templates = guiTemplateManager();
    // Both are needed: the template manager names the picture and the renderer makes the texture.
    // Without either there is not even a cross.
    if (!renderer || !templates)
        return nullptr;
    return pictureOrCross(renderer, templates->imagePath(giEditorDocInfo), TDocInfoPanel::placeholderSize);
}

void TApp::installPainters(TAppLifecycle& life) {
    // Ties two steps to the edit manager's place in the lifecycle: the first makes the view
    // painter, the second releases it. The painter gets functions instead of pointers for the
    // renderer and the library, so it sees the managers as they are at each call.
    life.addToManager(
        amEditManager,
        [this] {
            TEditorViewPainterLinks links;
            links.renderer = [this] { return renderer_.renderer.get(); };
            links.library = [this] { return library_.manager.get(); };
            links.lights = appAnimationLights;
            viewPainter_ = std::make_unique<TEditorViewPainter>(std::move(links));
        },
        [this] {
            viewPainter_.reset();
            // This painter is not made in the step above but on demand in paintPartThumb; it is
            // released here all the same, so both painters end together.
            thumbPainter_.reset();
        });
}

TExportLinks TApp::exportLinks() {
    TExportLinks links;
    // Each call makes a new exporter, which the caller owns. It takes its lights from the same
    // function as the views' painter, so a picture exported in animation mode is given the lights
    // of the current animation.
    links.makeExporter = [this](const TImageExportOptions& options) -> std::unique_ptr<TViewFrameExporter> {
        TViewFboExporterLinks fbo;
        fbo.renderer = [this] { return renderer_.renderer.get(); };
        fbo.library = [this] { return library_.manager.get(); };
        fbo.lights = appAnimationLights;
        return std::make_unique<TViewFboExporter>(std::move(fbo), options);
    };
    return links;
}

TPartBinShellLinks TApp::partBinLinks() {
    TPartBinShellLinks links;
    links.library = [this] { return library_.manager.get(); };
    links.bin.paintThumb = [this](TLDSubFileRenderHelper& lists, const TMatrix& projection, const TMatrix& modelView) {
        return paintPartThumb(lists, projection, modelView);
    };
    links.bin.paintLine = [this](const TLDLineBase& line, const TLDrawColor* color, const TMatrix& projection,
                                 const TMatrix& modelView) {
        // Without a renderer the line is left out without a word, as the link has no result to
        // report it with.
        if (TGLRenderer* renderer = renderer_.renderer.get())
            drawLinePreview(*renderer, line, color, projection, modelView);
    };
    return links;
}

bool TApp::paintPartThumb(TLDSubFileRenderHelper& lists, const TMatrix& projection, const TMatrix& modelView) {
    TGLRenderer* renderer = renderer_.renderer.get();
    // With no renderer or library nothing is painted, yet the answer is true: false is kept for
    // lists that were not complete.
    if (!renderer || !library_.manager)
        return true;
    // Made at the first thumbnail, because its constructor needs a renderer, and then used again
    // for the later ones.
    if (!thumbPainter_)
        thumbPainter_ = std::make_unique<TModelPainter>(*renderer);
    TViewMatrices matrices{projection, modelView, {0.5f, 1.0f, 1.0f, 0.0f}};
    // Built anew for each thumbnail, so a change in the library's settings shows in the next one
    // painted.
    TRenderPassOptions options = passOptionsFrom(library_.manager->settings(), false, *renderer);
    return thumbPainter_->paint(lists, matrices, options);
}

TAnimationLinks TApp::animationLinks() {
    TAnimationLinks links;
    // Unlike the links below, this is a plain pointer read now: the ticker must exist before this
    // method is called, or the link stays null. Ownership remains with the application.
    links.ticker = animationTicker_.get();
    links.joinRenderer = [this](std::function<bool()> playing, std::function<void()> checkSpeed) {
        // False tells the caller that nothing was joined; its two functions are then not stored.
        if (!renderer_.renderer)
            return false;
        appPlaybackLink.playing = std::move(playing);
        appPlaybackLink.checkSpeed = std::move(checkSpeed);
        // The present links are copied, one field is changed and the whole set is handed back.
        // Starting from an empty set would drop the renderer's other links.
        TGLRendererLinks rendererLinks = renderer_.renderer->links();
        rendererLinks.animation = &appPlaybackLink;
        renderer_.renderer->setLinks(rendererLinks);
        return true;
    };
    links.leaveRenderer = [this] {
        if (!renderer_.renderer)
            return false;
        // Only the renderer's pointer is taken away. The two functions stay in appPlaybackLink
        // until the next join replaces them, so whatever they refer to should not be reached
        // through that object after leaving.
        TGLRendererLinks rendererLinks = renderer_.renderer->links();
        rendererLinks.animation = nullptr;
        renderer_.renderer->setLinks(rendererLinks);
        return true;
    };
    // Null without a renderer; no cross is put in the place of a missing picture here.
    links.texture = [this](const TString& path, int width, int height) -> TTexture* {
        return renderer_.renderer ? renderer_.renderer->getTexture(path, true, false, width, height) : nullptr;
    };
    return links;
}
