// An editing view's whole frames in tiles on parallel contexts when the frame's size pays: the
// threads of one pool that lives with the views, on contexts sharing the window's. Only into
// the renderer's frame buffer object: the window's own depth is of another kind.
//
//   kept.setWholeFrameDrawer(&tiles);   // whole frames without a preview go through it
#pragma once

#include <string>

#include "render/gl/TGLOffscreenContext.h"
#include "render/gl/TKeptPicture.h"
#include "render/gl/TTiledPicture.h"

class TViewTiles : public TWholeFrameDrawer {
public:
    TViewTiles() = default;
    TViewTiles(const TViewTiles&) = delete;
    TViewTiles& operator=(const TViewTiles&) = delete;

    bool drawWhole(TGLRenderer& renderer, TLDSubFileRenderHelper& lists, const TViewMatrices& view,
                   const TRenderPassOptions& options) override;
    // Tiles of the last whole frame (1: drawn in one piece).
    int lastTiles() const { return lastTiles_; }
    // 0: by the frame's size (viewTilesFor), 1: never, 2 to 8: always that many.
    void setTiles(int tiles) { tilesWanted_ = tiles; }
    // The tile threads may share the current context's objects (tests, off-screen views);
    // otherwise the context current at the first frame is adopted.
    void shareWith(TGLOffscreenContext* context) { external_ = context; }
    // Ends the threads and what they made (the drawing context current).
    void releaseGL();

private:
    TGLOffscreenContext adopted_;  // the window's context, taken as it is
    TGLOffscreenContext* external_ = nullptr;
    TTilePool pool_;
    unsigned failedTarget_ = 0;  // tiles could not be copied into this framebuffer
    bool cannotShare_ = false;
    int tilesWanted_ = 0;
    int lastTiles_ = 1;
    int loggedTiles_ = 1;
};
