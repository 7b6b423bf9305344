/*
 * Renders a model into an off-screen frame buffer and passes the finished pixels on to the PNG
 * writer. A successful begin provides the buffers and the lists that renderFrame needs; without
 * lists it draws nothing. A frame is drawn either in tiles, whose pixels land in tiled_, or in one
 * piece in frameBuffer_, resolved into resolveBuffer_ when multisampled. savePng picks the source
 * by the same state, so it has to follow the frame it is to save and come before end.
 */
#include "render/gl/TFboFrameExporter.h"

#include <GL/glew.h>

#include "foundation/TLogManager.h"
#include "ldraw/library/TLDrawManager.h"
#include "render/gl/TGLRenderer.h"
#include "render/gl/TModelPainter.h"
#include "render/gl/TTiledPicture.h"

// The view's pixel aspect decides which side is cut, and the opposite plane is mirrored, so the
// frustum is taken to be symmetric. For a view of 1600x800 with right 2 and top 1, a square
// picture gets right = 1 * 1 = 1, while one of 3000x1000 keeps right 2 and gets top = 2 / 3. Near
// and far stay; a height of 0 or less counts as 1.
TFrustum fitExportFrustum(const TFrustum& view, int viewWidth, int viewHeight, int width, int height) {
    TFrustum f = view;
    const double a = double(width) / double(height > 0 ? height : 1);
    const double v = double(viewWidth) / double(viewHeight > 0 ? viewHeight : 1);
    if (a > v) {
        f.top = float(f.right / a);
        f.bottom = -f.top;
    } else {
        f.right = float(a * f.top);
        f.left = -f.right;
    }
    return f;
}

TFboFrameExporter::TFboFrameExporter(const TFboExportStyle& style) : style_(style) {}

// Defined here because the header only declares TTilePool. The frame buffers have no destructor
// that deletes their OpenGL objects, so end has to be called first.
TFboFrameExporter::~TFboFrameExporter() = default;

void TFboFrameExporter::setTiling(TGLOffscreenContext* context, int tiles) {
    // Only the pointer is kept: the context must outlive the frames drawn with it. Null means one
    // piece.
    tileContext_ = context;
    tilesWanted_ = tiles;
}

bool TFboFrameExporter::begin(TLDSubFile* subFile, std::shared_ptr<const TLDrawSettings> settings,
                              const TLDrawColor* mainColor, const TRenderSessionState& state) {
    // Dropped first, so that after a failed begin renderFrame finds no lists and returns.
    lists_.reset();
    if (!subFile)
        return false;
    // A size above the driver's limit fails here, before anything is allocated.
    GLint limit = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &limit);
    // A limit still at 0 after the query refuses nothing.
    if (limit > 0 && (style_.width > limit || style_.height > limit)) {
        logIf(defaultLog(), logLevelError,
              "The picture of %ix%i pixels is larger than the graphics driver's limit of %i pixels per side.",
              style_.width, style_.height, int(limit));
        return false;
    }
    const int samples = style_.aaKind == 1 ? style_.msaaSamples : 0;
    if (!frameBuffer_.init(style_.width, style_.height, samples))
        return false;
    // glReadPixels can not read a multisampled buffer, so a second one with single samples takes
    // the resolved picture.
    if (style_.aaKind == 1 && !resolveBuffer_.init(style_.width, style_.height, 0))
        return false;
    TLDSubFileRenderHelper::Flags flags;
    flags.largeLists = true;
    flags.useSessionState = true;
    lists_ = std::make_unique<TLDSubFileRenderHelper>(subFile, flags);
    // Never null from here on, as renderFrame dereferences it.
    settings_ = settings ? settings : std::make_shared<const TLDrawSettings>();
    lists_->setSettings(settings_);
    lists_->setFixedColor(mainColor);
    lists_->setSessionState(state);
    override_.drawEdges = style_.renEdges == 0 ? 0 : 1;
    override_.aaKind = style_.aaKind;
    lists_->setOptionsOverride(&override_);
    lists_->setEdgeMaxVisDepth(style_.edgeMaxVisDepth);
    lists_->invalidate();
    return true;
}

void TFboFrameExporter::syncView(const TFboExportCamera& camera) {
    frustum_ = fitExportFrustum(camera.frustum, camera.viewWidth, camera.viewHeight, style_.width, style_.height);
    if (camera.perspective)
        frustum_.getPerspectiveMatrix(view_.projection);
    else
        frustum_.getOrthoMatrix(view_.projection);
    view_.modelView = camera.modelView;
    for (int i = 0; i < 4; ++i)
        view_.light[i] = camera.light[i];
}

void TFboFrameExporter::renderFrame(TModelPainter& painter, const TFboExportCamera& camera) {
    if (!lists_)
        return;
    syncView(camera);
    const TViewMatrices& view = view_;

    TGLRenderer& renderer = painter.renderer();
    // The camera's scene lights for this picture only; the renderer's own go back after it.
    struct LightsBack {
        TGLRenderer& renderer;
        std::vector<TSceneLight> saved;
        // Being a destructor, this also covers the early return after a picture drawn in tiles.
        ~LightsBack() { renderer.setSceneLights(std::move(saved)); }
    } lightsBack{renderer, renderer.sceneLights()};
    renderer.setSceneLights(camera.lights);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, frameBuffer_.framebuffer());
    glViewport(0, 0, style_.width, style_.height);
    glScissor(0, 0, style_.width, style_.height);
    // Each byte divided by 255 is stored as the same byte again in the 8-bit buffer, so untouched
    // pixels equal bgColor exactly, which the transparent PNG depends on.
    glClearColor(float((style_.bgColor >> 16) & 255) / 255.0f, float((style_.bgColor >> 8) & 255) / 255.0f,
                 float(style_.bgColor & 255) / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // The settings give the base; the style then decides on edges and anti-aliasing. Conditional
    // edges need the consent of both.
    TRenderPassOptions options = passOptionsFrom(*settings_, false, renderer);
    options.drawEdges = style_.renEdges != 0;
    options.drawConEdges = options.drawEdges && settings_->drawConEdges != 0;
    options.smoothEdges = style_.aaKind == 2 && options.drawEdges;
    options.msaa = style_.aaKind == 1;
    options.showSnapInfo = false;

    lastTiles_ = 1;
    tiled_.clear();
    if (tileContext_) {
        // The lists are brought up to date for this view before pictureTilesFor judges them.
        lists_->setRendererHasVbo(renderer.vboInUse());
        lists_->setBaseMatrix(view.modelView);
        lists_->setView(view.projection, 0);
        lists_->refresh();
        const int tiles = tilesWanted_ > 0 ? tilesWanted_ : pictureTilesFor(*lists_);
        if (tiles > 1) {
            TPictureView picture;
            picture.width = style_.width;
            picture.height = style_.height;
            picture.projection = view.projection;
            // The shift runs 16, 8, 0: red, green, blue.
            for (int i = 0; i < 3; ++i)
                picture.clearColor[i] = float((style_.bgColor >> (16 - 8 * i)) & 255) / 255.0f;
            picture.clearColor[3] = 1;
            for (int i = 0; i < 4; ++i)
                picture.lightPosition[i] = view.light[i];
            picture.lights = camera.lights;
            picture.modelView = view.modelView;
            picture.samples = style_.aaKind == 1 ? style_.msaaSamples : 0;
            if (!pool_)
                pool_ = std::make_unique<TTilePool>();
            std::string error;
            try {
                // Too little memory is no failure: an empty tiled_ leads to drawing in one piece.
                tiled_.resize(size_t(style_.width) * size_t(style_.height) * 3);
            } catch (const std::bad_alloc&) {
                tiled_.clear();
            }
            renderer.setCap(TGLCap::depthTest, true);
            if (!tiled_.empty() && pool_->draw(*tileContext_, renderer, frameBuffer_, *lists_, options, picture, tiles,
                                               tiled_.data(), error)) {
                lastTiles_ = tiles;
                // The tiles set this context's lights: the next frame loads its own.
                renderer.setSceneLightsUsed(8);
                glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer_.framebuffer());
                return;
            }
            logIf(defaultLog(), logLevelWarning, "The picture is drawn in one piece: %s", error.c_str());
            // A filled tiled_ would make savePng take these pixels instead of the frame buffer's.
            tiled_.clear();
            // The attempt may have moved the binding and the viewport or left parts of a picture,
            // so the target is set and cleared again.
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, frameBuffer_.framebuffer());
            glViewport(0, 0, style_.width, style_.height);
            glScissor(0, 0, style_.width, style_.height);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
    }
    painter.paint(*lists_, view, options);
    glFlush();

    if (style_.aaKind == 1 && resolveBuffer_.exists()) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, frameBuffer_.framebuffer());
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveBuffer_.framebuffer());
        // A blit is cut by the scissor test as well, so the test is off while the whole picture is
        // copied.
        glDisable(GL_SCISSOR_TEST);
        glBlitFramebuffer(0, 0, style_.width, style_.height, 0, 0, style_.width, style_.height, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
        glEnable(GL_SCISSOR_TEST);
    }
}

bool TFboFrameExporter::savePng(const TString& fileName) const {
    // The pixels are passed by value, so the same frame can be saved again.
    if (!tiled_.empty())
        return TFrameBuffer::savePixelsPng(tiled_, style_.width, style_.height, fileName, style_.transparent,
                                           style_.bgColor);
    const TFrameBuffer& finished = style_.aaKind == 1 ? resolveBuffer_ : frameBuffer_;
    return finished.savePng(fileName, style_.transparent, style_.bgColor);
}

void TFboFrameExporter::end() {
    // The pool draws from the lists, so it is stopped before they go.
    if (pool_)
        pool_->stop();
    pool_.reset();
    // Assigning an empty vector gives the memory back, which clear() would keep.
    tiled_ = std::vector<uint8_t>();
    lists_.reset();
    // Asked before the release, which zeroes the names that exists() looks at.
    const bool had = frameBuffer_.exists() || resolveBuffer_.exists();
    frameBuffer_.release();
    resolveBuffer_.release();
    // Drawing goes to the window again.
    if (had && glRenderer())
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
}
