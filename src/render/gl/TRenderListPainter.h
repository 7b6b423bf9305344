// Draws a view's render lists (TLDSubFileRenderHelper, render/TRenderLists.h) through the
// renderer's state cache: opaque faces, textured faces, placeholders of parts not drawable yet,
// meta items (markers), edge lines, conditional lines in the configured method, snap points (when
// shown), the depth-sorted transparent faces and the selection (edges or boxes). GUI thread with the context current (or an off-screen
// context); the caller sets the viewport, the projection and the light.
#pragma once

#include "foundation/TMatrix.h"
#include "foundation/TVector.h"
#include "ldraw/library/TLDrawColor.h"
#include "render/TMarkerDrawing.h"
#include "render/TPathHandleDrawing.h"
#include "render/TSnapInfoDrawing.h"
#include "render/gl/TGLHelpers.h"

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class TGLRenderer;
class TLDSubFileRenderHelper;
struct TLDrawSettings;
struct TRenderMeshGroup;
struct TRenderListItem;
class TConLineCuller;
struct __GLsync;
class TRenderMesh;

// Which items a painter draws of the faces, edges and transparent faces.
class TRenderItemFilter {
public:
    virtual ~TRenderItemFilter() = default;
    virtual bool accepts(const TRenderListItem& item) const = 0;
};

// The layers of a frame kept for drags (TKeptPicture): still draws the items that do not move,
// without the transparent faces, the preview, the selection boxes and the snap lines; moving
// draws over a copy of it the moved items, the preview, every transparent face and the
// selection boxes. Together they give the whole frame's pixels.
enum class TFrameLayer { whole, still, moving };

// The display options a frame is drawn with.
struct TRenderPassOptions {
    bool useVbo = true;
    int conLineMethod = 0;  // 0 always, 1 vertex shader, 2 geometry shader
    bool drawEdges = true;
    bool drawConEdges = true;
    bool alphaTransparency = true;  // false: stippled in the opaque pass
    bool useLighting = true;
    bool useBFC = true;
    bool doTwoSidedTrans = false;
    bool smoothEdges = false;
    bool msaa = false;  // multisampling on while the lists are drawn
    bool useStaticEdgeCol = false;
    TVec4 staticEdgeCol{0.3f, 0.3f, 0.3f, 1.0f};
    bool showSnapInfo = false;  // the editing option: snap points of the shown parts as lines
};

// The options of the library's "LDraw" settings for a view (editorView: the editing view,
// else the part bin and exports), limited to what the renderer can do.
TRenderPassOptions passOptionsFrom(const TLDrawSettings& settings, bool editorView, const TGLRenderer& renderer);

// TLDrawColor::glApply through the renderer's material cache.
class TGLColorTarget : public TLDColorTarget {
public:
    explicit TGLColorTarget(TGLRenderer& renderer) : renderer_(renderer) {}
    int currentMaterial() const override;
    void applyMaterial(int glMaterial) override;
    float colorMultiplier(int glMaterial) const override;
    void setColor3(float red, float green, float blue) override;
    void setColor4(float red, float green, float blue, float alpha) override;

private:
    TGLRenderer& renderer_;
};

class TRenderListPainter {
public:
    explicit TRenderListPainter(TGLRenderer& renderer);
    ~TRenderListPainter();
    TRenderListPainter(const TRenderListPainter&) = delete;
    TRenderListPainter& operator=(const TRenderListPainter&) = delete;

    // The colour of items that carry none (colour 16 at the top); light grey by default.
    void setDefaultColor(const TLDrawColor& color) { defaultColor_ = color; }
    // Draws a view's render lists: rebuilt when stale, instances and transparent order brought
    // up to date (the owner has set its base matrix and view), then every pass. Answers
    // whether the lists are complete (false while parts load: draw again later).
    // nested (the working-part preview of an editing view) is drawn inside this frame, after the
    // edges: its parts in its own colours, its selection boxes and the box around this helper's
    // content in the hot colour; its transparent faces are sorted in with this helper's.
    bool render(TLDSubFileRenderHelper& helper, const TRenderPassOptions& options,
                TLDSubFileRenderHelper* nested = nullptr);
    // Deletes the placeholder display lists (the context is going).
    void releaseGL();

    // A frame drawn by several painters at once, each on its own context sharing this one's
    // objects: prepareFrame brings the lists up to date and uploads every buffer and texture
    // they draw (this context); then each painter draws with renderPrepared, which changes
    // neither the lists nor the meshes. An item filter leaves out the items it refuses (of the
    // faces, edges and transparent faces); the texture lock guards a shared texture's border
    // colour from its setting to its draw.
    bool prepareFrame(TLDSubFileRenderHelper& helper, const TRenderPassOptions& options);
    void renderPrepared(TLDSubFileRenderHelper& helper, const TRenderPassOptions& options);
    void setItemFilter(const TRenderItemFilter* filter) { filter_ = filter; }
    // Called in a whole or layer frame once its opaque faces are drawn, before its edges: the
    // item filter may leave out more from there on.
    void setAfterFaces(std::function<void()> hook) { afterFaces_ = std::move(hook); }
    void setTextureLock(std::mutex* lock) { textureLock_ = lock; }
    // Throttled, each flush waits for the batch before it: several contexts drawing at once
    // on a software rasterizer would otherwise queue far more than they draw. flushIndices:
    // the indices of a batch (0: the default of 50,000).
    void setThrottled(bool on, int flushIndices = 0) {
        throttled_ = on;
        flushIndices_ = flushIndices > 0 ? flushIndices : 50000;
    }
    // A whole frame with moving items (a dragged selection, a preview) is drawn as the still
    // layer and then the moving one, as a kept picture draws it: ties of depth between a moving
    // and a still item go the same way in every frame of a drag.
    void setFrameLayer(TFrameLayer layer) { layer_ = layer; }
    // Draw calls of the model's geometry (faces, edges, transparent faces) since the last reset.
    int64_t drawCalls() const { return drawCalls_; }
    // Conditional lines submitted since the reset (the vertex method submits only those its
    // shader may show).
    int64_t conLinesDrawn() const { return conLinesDrawn_; }
    void resetDrawCalls() { drawCalls_ = conLinesDrawn_ = 0; }
    TFrameLayer frameLayer() const { return layer_; }

    // ---- state cache (renderer flags; OpenGL only on a change)
    void setLighting(bool on);
    void setTwoSided(bool on);  // culling off and two-sided lighting
    void setStipple(bool on);
    void setBlend(bool on);
    void setTexture2D(bool on);
    void setTexEnv(int mode);
    void setVertexArray(bool on);
    void setNormalArray(bool on);
    void setColorArray(bool on);
    void setTexCoordArray(bool on);

private:
    // The passes, reading the lists through the accessors of namespace drawlists
    // (TRenderListPainter.cpp).
    template <class L>
    void renderLists(L& list, const TRenderPassOptions& options);
    template <class L>
    void drawFaces(L& list, bool textured);
    template <class L>
    void drawPlaceholders(L& list);
    template <class L>
    void drawMetaItems(L& list);
    template <class L>
    void drawLines(L& list, int kind);
    template <class L>
    void drawTransparent(L& list);
    // The snap points of the shown parts (top-level lists outside collect mode).
    void drawSnapInfos(const TLDSubFileRenderHelper& helper);
    // The snap metas of the helper's own subfile (an editing view's), highlighted when hot or
    // selected; drawn before the parts' snap points so that a highlight wins over their copy.
    void drawSnapMetas(const TLDSubFileRenderHelper& helper);
    // Coloured lines, each run under its matrix; line width 2.5, lighting off.
    void drawSnapLines(const TSnapInfoDrawing& lines, float width = 2.5f);
    // Boxes 5 % larger than their parts around the selected references (selection shown by boxes).
    // parent: the helper a nested helper is drawn in; its content gets a box 5 % larger.
    void drawSelectionBoxes(TLDSubFileRenderHelper& helper, const TLDSubFileRenderHelper* parent);
    // The working part that is one meta line (no subfile), at the preview's base matrix.
    void drawObject(TLDSubFileRenderHelper& preview);
    // The nested helper's passes inside its parent's frame.
    void drawNested(TLDSubFileRenderHelper& nested, TLDSubFileRenderHelper& parent);
    // The highlight of an item's edges: a nested helper shows none but the selection by edges.
    template <class L, class I>
    int lineHighlight(L& list, const I& item) const;
    bool preparePolygons(TRenderMesh& mesh);
    bool prepareLines(TRenderMesh& mesh);
    const TLDrawColor* colorOf(const TRenderMeshGroup& group, const TLDrawColor* itemColor) const;
    // Counts the indices just drawn and flushes every flushIndices: a software rasterizer then
    // works on small batches instead of holding the whole frame's binned primitives at once.
    void submitted(int32_t indices, int calls = 1);
    void applyLineColor(const TRenderMeshGroup& group, const TLDrawColor* itemColor, int kind);

    TGLRenderer& renderer_;
    TGLColorTarget colorTarget_;
    TRenderPassOptions options_;
    TLDrawColor defaultColor_;
    std::unique_ptr<TPlaceholderObject> placeholders_[5];
    unsigned currentTexture_ = 0;
    TMarkerDrawing markerScratch_;
    TPathHandleDrawing pathHandleScratch_;
    TSnapInfoDrawing snapScratch_;
    TLDSubFileRenderHelper* nested_ = nullptr;  // of the frame being drawn
    bool drawingNested_ = false;
    int64_t pendingIndices_ = 0;  // drawn since the last flush
    int64_t drawCalls_ = 0;
    int64_t conLinesDrawn_ = 0;
    // The vertex method's conditional lines are tested on the processor first (TConLineCull.h):
    // started with the frame, taken when they are drawn.
    std::unique_ptr<TConLineCuller> conLineCuller_;
    int conLineJob_ = 0;  // where the search for the next item's job starts
    std::vector<uint32_t> conLineScratch_;
    double projection_[16] = {};
    template <class L>
    bool conLineTestsWanted(L& list) const;
    template <class L>
    void startConLineTests(L& list);
    // The item's job in the tests started, or -1.
    int conLineJobOf(const TRenderListItem& item);
    // Draws the lines of the mesh's conditional-line group (index among them) that may show.
    void drawShownConLines(const TRenderListItem& item, const TRenderMesh& mesh, int job, int group);
    const TRenderItemFilter* filter_ = nullptr;
    std::function<void()> afterFaces_;
    std::mutex* textureLock_ = nullptr;
    bool throttled_ = false;
    int64_t flushIndices_ = 50000;
    __GLsync* fence_ = nullptr;  // of the last flush, while throttled
    void dropFence();
    TFrameLayer layer_ = TFrameLayer::whole;
    // Whether a whole frame of these lists is drawn in two layers (see setFrameLayer).
    bool drawsInLayers(const TLDSubFileRenderHelper& helper, const TRenderPassOptions& options, bool preview) const;
    // In the layer being drawn (a preview is drawn whole).
    bool inLayer(const TRenderListItem& item) const;
    bool accepts(const TRenderListItem& item) const { return (!filter_ || filter_->accepts(item)) && inLayer(item); }
};
