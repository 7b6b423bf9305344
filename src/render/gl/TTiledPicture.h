// A picture of render lists drawn in tiles at the same time: the calling thread draws one tile on
// its own context, other threads draw the rest, each on an off-screen context sharing the
// caller's buffers, textures and programs. A software rasterizer runs the vertex stage of a
// context on one thread, so a big frame goes that much faster split. Each tile draws exactly
// what the whole frame draws there: the same viewport and matrices, cut by the scissor, and the
// items whose box on the screen meets the tile in the frame's order; the picture is the same
// byte for byte.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/TMatrix.h"
#include "render/TSceneLight.h"

class TFrameBuffer;
class TGLOffscreenContext;
class TGLRenderer;
class TLDSubFileRenderHelper;
class TRenderListPainter;
struct TRenderListItem;
struct TRenderPassOptions;

struct TPictureView {
    int x = 0, y = 0;  // the viewport's corner in the framebuffer (a view's pane)
    int width = 0;     // the viewport's size
    int height = 0;
    TMatrix projection;  // eye to clip space; the lists hold the view
    float clearColor[4] = {1, 1, 1, 1};
    float lightPosition[4] = {0.3f, 0.5f, 1, 0};  // in eye space: a light at the eye
    std::vector<TSceneLight> lights;              // scene lights in model space in place of that light
    TMatrix modelView;                            // carries the scene lights into eye space
    int samples = 0;  // > 0: each tile multisampled, resolved before it is read (the caller's fbo as well)
};

// A rectangle of a picture, in pixels from the viewport's bottom left.
struct TTileRect {
    int x = 0, y = 0, width = 0, height = 0;
};

// An item's rectangle on the screen (widened for its lines) and the work of drawing it.
struct TScreenBox {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    double work = 0;
    double depth = 0;  // the window depth of its nearest corner
};

// The largest depth over rectangles of a tile's depth picture, found through halved levels of
// maxima (a rectangle's answer may take in a few cells around it: never less than the true one).
class TDepthMaxGrid {
public:
    // depth: width x height values, rows from the bottom.
    void build(const float* depth, int width, int height);
    void build(std::vector<float>&& depth, int width, int height);
    // The rectangle's pixels x0..x1, y0..y1 (inclusive, inside the picture).
    float maxIn(int x0, int y0, int x1, int y1) const;

private:
    std::vector<std::vector<float>> levels_;
    std::vector<int> widths_, heights_;
};

// Whether every pixel the item's lines may draw in the view lies behind the window depth. The
// rasterizer carries a line's depth on up to a pixel past its ends, so a line seen nearly
// end-on comes far nearer than its ends there. scratch: reused from call to call.
bool linesBehindDepth(const TRenderListItem& item, const TPictureView& view, double depth,
                      std::vector<double>& scratch);

// The tiles of a width x height picture: cut in two again and again, across the side and at
// the place that splits the work of the boxes meeting each part most evenly (a box meeting both
// parts counts in both), so the slowest tile has least to do; even parts where nothing weighs
// or where they weigh less.
std::vector<TTileRect> balancedTiles(int width, int height, int tiles, const std::vector<TScreenBox>& boxes);

// Binds framebuffer (0: the context's own), sets the viewport to the whole picture, the scissor
// to the rectangle (pixels from the viewport's bottom left), clears it, loads the projection,
// an identity model-view and the light.
void beginPictureFrame(unsigned framebuffer, const TPictureView& view, int x, int y, int width, int height);

// How many tiles pay for the lists' frame: 1 for small frames and for frames of many small
// items, 3 or 4 for big ones (at most half the processors).
int pictureTilesFor(const TLDSubFileRenderHelper& lists);
// The same for frames drawn again and again from kept tiles (views, an orbit): more where the
// processors allow.
int viewTilesFor(const TLDSubFileRenderHelper& lists);

// Draws the lists in tiles (2 to 8) into rgb: width x height pixels of 3 bytes, rows from the
// bottom, no padding. context is current on this thread with renderer set up and fbo of the
// picture's size; the lists have their base matrix and view set. Uploads what the lists draw,
// then draws. False with a reason when a tile's context or renderer could not be set up (the
// caller draws the frame in one piece then).
bool drawPictureInTiles(TGLOffscreenContext& context, TGLRenderer& renderer, TFrameBuffer& fbo,
                        TLDSubFileRenderHelper& lists, const TRenderPassOptions& options, const TPictureView& view,
                        int tiles, unsigned char* rgb, std::string& error);

// Where a view's frame in tiles goes: a frame buffer object of that size and sample count.
struct TTileTarget {
    unsigned framebuffer = 0;
    int width = 0, height = 0, samples = 0;
};

// Threads with off-screen contexts sharing the caller's, kept from frame to frame (a view's
// frames): each draws its tile as drawPictureInTiles does, the calling thread the first. The
// threads and their contexts are made on first use (more when more tiles are asked) and end
// with the pool. One caller context per pool.
class TTilePool {
public:
    TTilePool();
    ~TTilePool();
    TTilePool(const TTilePool&) = delete;
    TTilePool& operator=(const TTilePool&) = delete;

    // drawPictureInTiles with the pool's threads.
    bool draw(TGLOffscreenContext& context, TGLRenderer& renderer, TFrameBuffer& fbo, TLDSubFileRenderHelper& lists,
              const TRenderPassOptions& options, const TPictureView& view, int tiles, unsigned char* rgb,
              std::string& error);
    // A view's frame in tiles straight into target, whose viewport (view.x, view.y, view.width,
    // view.height) the caller cleared with view.clearColor and depth 1: the caller's tile is drawn
    // there, the threads' tiles in buffers of the target's size and kind whose colour and depth
    // are then copied in. The same colour and depth as the lists painted there in one piece.
    // False with a reason (the target's kind is not the buffers': copying failed), the viewport
    // then partly drawn.
    bool drawInto(TGLOffscreenContext& context, TGLRenderer& renderer, TLDSubFileRenderHelper& lists,
                  const TRenderPassOptions& options, const TPictureView& view, const TTileTarget& target, int tiles,
                  std::string& error);
    int threadCount() const { return int(workers_.size()); }
    // Single-sampled tiles leave out the edges, conditional lines and transparent faces of items
    // hidden behind their opaque faces (on by default; the picture is the same).
    void setHideBehindFaces(bool on) { hideBehindFaces_ = on; }
    // The items the last frame's tiles left out as hidden (an item counts in each of its tiles).
    int hiddenItems() const { return hiddenItems_; }
    // Ends the threads (each releases what it made on its context); the caller's context current
    // when drawInto was used.
    void stop();

private:
    struct TWorker;
    bool run(TGLOffscreenContext& context, TGLRenderer& renderer, TFrameBuffer* fbo, TLDSubFileRenderHelper& lists,
             const TRenderPassOptions& options, const TPictureView& view, const TTileTarget* target, int tiles,
             unsigned char* rgb, std::string& error);
    std::vector<std::unique_ptr<TWorker>> workers_;
    unsigned reader_ = 0;                    // on the caller's context: reads a thread's buffers
    std::unique_ptr<TFrameBuffer> resolve_;  // the caller's tile resolved, for multisampled pictures
    // The caller's tile painter, kept from frame to frame (with its conditional-line workers).
    std::unique_ptr<TRenderListPainter> painter_;
    TGLRenderer* painterRenderer_ = nullptr;
    bool hideBehindFaces_ = true;
    int hiddenItems_ = 0;
};
