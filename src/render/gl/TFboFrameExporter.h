// Draws a model's render lists, as a view's camera sees them, into an off-screen frame buffer of
// the picture's size and saves it as a PNG file. The picture exports (the current view, the
// frames of an animation) make one per export:
//
//   TFboFrameExporter fbo(style);
//   if (fbo.begin(subFile, settings, mainColor, sessionState)) {   // frame buffers, own lists
//       fbo.renderFrame(painter, camera);                           // per picture
//       fbo.savePng(name);
//   }
//   fbo.end();                                                     // lists, buffers; window's buffer bound
//
// The lists draw without any editing overlay, with the style's edge lines and anti-aliasing;
// the picture shows the middle of the view, cut to the picture's aspect ratio.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/TBoundVolume.h"
#include "foundation/TMatrix.h"
#include "render/TRenderLists.h"
#include "render/TSceneLight.h"
#include "render/gl/TFrameBuffer.h"
#include "render/gl/TModelPainter.h"

class TGLOffscreenContext;
class TGLRenderer;
class TModelPainter;
class TTilePool;

struct TFboExportStyle {
    int width = 1920;
    int height = 1080;
    int renEdges = 2;        // 0 none, 1 nearby only, 2 always
    int aaKind = 1;          // 0 none, 1 multisampling, 2 smoothed edge lines
    int msaaSamples = 0;     // the renderer's sample count for aaKind 1
    int edgeMaxVisDepth = 0; // edge distance limit (negative depth), 0 none
    bool transparent = false;
    uint32_t bgColor = 0;    // 0xRRGGBB
};

// What the picture takes of the view's camera.
struct TFboExportCamera {
    TFrustum frustum{-1, 1, -1, 1, 1, 2};
    TMatrix modelView;
    float light[4] = {0.5f, 0.5f, 1.0f, 0.0f};
    std::vector<TSceneLight> lights;  // a scene's lights in model space (none: the head light)
    bool perspective = true;
    int viewWidth = 1;
    int viewHeight = 1;
};

// The view's frustum cut to the picture: a wider picture keeps the view's width (top =
// right / aspect), else the height (right = aspect * top).
TFrustum fitExportFrustum(const TFrustum& view, int viewWidth, int viewHeight, int width, int height);

class TFboFrameExporter {
public:
    explicit TFboFrameExporter(const TFboExportStyle& style);
    ~TFboFrameExporter();
    TFboFrameExporter(const TFboFrameExporter&) = delete;
    TFboFrameExporter& operator=(const TFboFrameExporter&) = delete;

    // The frame buffers of the picture (a multisampled one and its resolve buffer for aaKind 1)
    // and the lists of the subfile. False, with the reason logged, when the size is above the
    // driver's limit or a frame buffer can not be made.
    bool begin(TLDSubFile* subFile, std::shared_ptr<const TLDrawSettings> settings, const TLDrawColor* mainColor,
               const TRenderSessionState& state);
    // The lists (after a successful begin): the caller may change their session state.
    TLDSubFileRenderHelper* lists() const { return lists_.get(); }
    // The camera's frustum cut to the picture, its matrices and light (the first step of
    // renderFrame).
    void syncView(const TFboExportCamera& camera);
    // Draws one picture with the camera into the frame buffer (and resolves it).
    void renderFrame(TModelPainter& painter, const TFboExportCamera& camera);
    // Big pictures drawn in tiles on parallel contexts sharing context's (current on the thread
    // that renders), the same bytes as in one piece; tiles 0: as many as the frame's size pays.
    void setTiling(TGLOffscreenContext* context, int tiles = 0);
    // The tiles the last frame was drawn in (1: one piece).
    int lastTiles() const { return lastTiles_; }
    // The finished picture as a PNG file; false when it could not be written.
    bool savePng(const TString& fileName) const;
    // The lists go, the frame buffers are released and the window's frame buffer is bound again.
    void end();

    const TFboExportStyle& style() const { return style_; }
    const TFrustum& frustum() const { return frustum_; }

private:
    TFboExportStyle style_;
    TFrustum frustum_{-1, 1, -1, 1, 1, 2};
    TViewMatrices view_;
    std::shared_ptr<const TLDrawSettings> settings_;
    std::unique_ptr<TLDSubFileRenderHelper> lists_;
    TGLOffscreenContext* tileContext_ = nullptr;
    int tilesWanted_ = 0;
    int lastTiles_ = 1;
    std::unique_ptr<TTilePool> pool_;
    std::vector<uint8_t> tiled_;  // the last frame's pixels when it was drawn in tiles
    TRenderOptionsOverride override_;
    TFrameBuffer frameBuffer_;
    TFrameBuffer resolveBuffer_;
};
