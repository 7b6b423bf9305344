// A view's picture kept while only what moves changes: a dragged selection, the insertion
// preview, the overlays drawn after the model. The first frame with moving items draws what
// does not move (the dragged parts' own lines left out), keeps its colour and depth, and draws
// the moving items over it; the next frames of the same state copy the kept picture back and
// draw only the moving items. Any change of the model, the camera, the view size, the render
// settings or the session's state (selection, hot object, hidden lines) drops it. The pixels
// are those of a whole frame.
//
//   kept.paint(painter, lists, view, options, preview);  // into the bound framebuffer's viewport
//   ...overlays (pin, compass) as after TModelPainter::paint
#pragma once

#include <cstdint>

#include "foundation/TMatrix.h"
#include "render/gl/TFrameBuffer.h"
#include "render/gl/TModelPainter.h"

class TGLRenderer;
class TLDSubFileRenderHelper;
struct TRenderPassOptions;

// Whether two option sets draw the same.
bool samePassOptions(const TRenderPassOptions& a, const TRenderPassOptions& b);

// Draws a whole frame another way (in tiles on parallel contexts).
class TWholeFrameDrawer {
public:
    virtual ~TWholeFrameDrawer() = default;
    // The refreshed, complete lists into the bound framebuffer's viewport (cleared by the
    // caller), as TModelPainter::paint draws them; false: nothing drawn, the painter draws them.
    virtual bool drawWhole(TGLRenderer& renderer, TLDSubFileRenderHelper& lists, const TViewMatrices& view,
                           const TRenderPassOptions& options) = 0;
};

class TKeptPicture {
public:
    enum TFrameKind {
        fkWhole = 0,     // drawn whole, nothing kept
        fkKept = 1,      // the still items drawn and kept, the moving ones over them
        fkRestored = 2,  // the kept picture copied back, the moving items over it
    };

    TKeptPicture() = default;
    TKeptPicture(const TKeptPicture&) = delete;
    TKeptPicture& operator=(const TKeptPicture&) = delete;

    // TModelPainter::paint into the bound draw framebuffer's viewport (cleared by the caller);
    // the kept picture is that rectangle's colour and depth (multisampled as the framebuffer).
    // A frame without moved items or preview is drawn whole and drops the kept picture, as do
    // snap lines, smoothed edges and lists still loading.
    bool paint(TModelPainter& painter, TLDSubFileRenderHelper& lists, const TViewMatrices& view,
               const TRenderPassOptions& options, TLDSubFileRenderHelper* preview);
    TFrameKind lastFrame() const { return lastFrame_; }
    bool kept() const { return valid_; }
    // The next frame is drawn whole (a change the state does not show: GUI colours, fonts).
    void drop() { valid_ = false; }
    // Deletes the kept picture's buffers (context current).
    void releaseGL();
    // Whole frames without a preview go through drawer first (null: none).
    void setWholeFrameDrawer(TWholeFrameDrawer* drawer) { wholeDrawer_ = drawer; }

private:
    struct TState {
        const TLDSubFileRenderHelper* lists = nullptr;
        int64_t content = 0;
        unsigned framebuffer = 0;
        int x = 0, y = 0, width = 0, height = 0, samples = 0;
        TMatrix projection, modelView;
        float light[4] = {0, 0, 0, 0};
        std::vector<TSceneLight> sceneLights;
        int32_t stepLimit = 0;
        int selection = 0, hidden = 0, mode = 0;
        bool hotTracking = false, collect = false;
        const void* hotLine = nullptr;
        const void* hotGroup = nullptr;
        int32_t hotGroupMark = 0;
        const void* workingColor = nullptr;
        const void* nestedPath = nullptr;
        uintptr_t movedSum = 0;  // which items move
        int movedCount = 0;
        float polygonOffset[2] = {0, 0};
        bool shading = false;
    };
    bool sameState(const TState& a, const TState& b, const TRenderPassOptions& options) const;
    // Copies colour and depth from the rectangle at (x, y) of the framebuffer into the store
    // (back: from the store); false on a GL error (formats differ).
    bool copy(const TState& at, bool back);

    TFrameBuffer store_;
    int storeSamples_ = -1;
    TState state_;
    TRenderPassOptions options_;
    bool valid_ = false;
    bool unusable_ = false;  // the target's depth cannot be copied: frames drawn whole
    unsigned unusableTarget_ = 0;
    TFrameKind lastFrame_ = fkWhole;
    TWholeFrameDrawer* wholeDrawer_ = nullptr;
};
