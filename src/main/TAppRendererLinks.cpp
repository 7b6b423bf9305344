// What the subsystems ask of the renderer and the main window: the window manager's OpenGL
// context and canvas, the menus' fonts and pictures, the document info icon.
#include "main/TApp.h"

#include "app/TEnvWindowLinks.h"
#include "app/TEnvironmentManager.h"
#include "app/shell/TMainFrame.h"
#include "gui/TGuiFontSet.h"
#include "gui/TGuiTemplateManager.h"
#include "render/font/TFontManager.h"
#include "render/gl/TGLRenderer.h"
#include "render/texture/TResourceManager.h"
#include "view/TDocInfoPanel.h"

TEnvWindowLinks TApp::windowLinks() {
    TEnvWindowLinks links;
    links.frameRenderMethod = [this] {
        return renderer_.renderer ? renderer_.renderer->settings().frameRenderMethod : frameMethodBasic;
    };
    links.makeGLCurrent = [] {
        TMainFrame* frame = mainFrame();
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
        if (!templates || !fonts_.manager || slot < 0 || slot >= TGuiFontSet::count)
            return nullptr;
        return templates->fonts().at(slot).prepFace(*fonts_.manager);
    };
    links.image = [this](int image) -> TTexture* {
        TGuiTemplateManager* templates = guiTemplateManager();
        if (!templates || !renderer_.renderer || image < 0 || image >= giImageCount)
            return nullptr;
        const TString path = templates->imagePath(TGuiImage(image));
        return path.isEmpty() ? nullptr : renderer_.renderer->getTexture(path, true, false, 0, 0);
    };
    links.allowHotTracking = [this] { return !renderer_.renderer || renderer_.renderer->settings().allowHotTracking; };
    links.glReady = [this] { return renderer_.renderer && renderer_.renderer->caps().platformReady; };
    return links;
}

// The document info icon through the renderer, a cross in its place when missing.
TTexture* TApp::docInfoIcon() {
    TGLRenderer* renderer = renderer_.renderer.get();
    TGuiTemplateManager* templates = guiTemplateManager();
    if (!renderer || !templates)
        return nullptr;
    const int side = TDocInfoPanel::placeholderSize;
    const TString path = templates->imagePath(giEditorDocInfo);
    if (!path.isEmpty())
        return renderer->getTexture(path, true, true, side, side);
    // No template has the picture: nothing to read, the cross at once.
    TResourceManager* resources = resourceManager();
    TString key;
    return resources ? renderer->textureFor(resources->getBlankImage(side, side, true, TImageData::fillCross, key))
                     : nullptr;
}
