/*
 * Saves repainting the unmoving part of a scene while items move or a preview is shown. paint
 * first brings the lists up to date and collects what the still picture depends on into a TState.
 * If that matches the state of the kept picture, colour and depth are copied back from an
 * off-screen store; otherwise the still layer is painted and copied into the store. The moving
 * layer is then painted on top, with the depth deciding what hides what. Frames that don't qualify
 * are drawn whole and the store is released.
 */
#include "render/gl/TKeptPicture.h"

#include <GL/glew.h>

#include <cstring>

#include "render/TRenderLists.h"
#include "render/gl/TGLRenderer.h"

// A new pass option that affects the still layer has to be compared here too, or a picture made
// with the old setting would be restored.
bool samePassOptions(const TRenderPassOptions& a, const TRenderPassOptions& b) {
    return a.useVbo == b.useVbo && a.conLineMethod == b.conLineMethod && a.drawEdges == b.drawEdges &&
           a.drawConEdges == b.drawConEdges && a.alphaTransparency == b.alphaTransparency &&
           a.useLighting == b.useLighting && a.useBFC == b.useBFC && a.doTwoSidedTrans == b.doTwoSidedTrans &&
           a.smoothEdges == b.smoothEdges && a.msaa == b.msaa && a.useStaticEdgeCol == b.useStaticEdgeCol &&
           a.staticEdgeCol.x == b.staticEdgeCol.x && a.staticEdgeCol.y == b.staticEdgeCol.y &&
           a.staticEdgeCol.z == b.staticEdgeCol.z && a.staticEdgeCol.w == b.staticEdgeCol.w &&
           a.showSnapInfo == b.showSnapInfo;
}

namespace {

// Compares bits, not values: 0.0 and -0.0 count as different, which costs a repaint but never
// restores a wrong picture.
bool sameMatrix(const TMatrix& a, const TMatrix& b) { return std::memcmp(a.m, b.m, sizeof a.m) == 0; }

bool sameLights(const std::vector<TSceneLight>& a, const std::vector<TSceneLight>& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const TSceneLight& x = a[i];
        const TSceneLight& y = b[i];
        if (x.kind != y.kind || x.enabled != y.enabled || x.cutoff != y.cutoff || !(x.position == y.position) ||
            !(x.target == y.target) || std::memcmp(x.color, y.color, sizeof x.color) != 0)
            return false;
    }
    return true;
}

}  // namespace

// The options are checked against options_, which paint stores together with state_, so b is meant
// to be state_.
bool TKeptPicture::sameState(const TState& a, const TState& b, const TRenderPassOptions& options) const {
    return a.lists == b.lists && a.content == b.content && a.framebuffer == b.framebuffer && a.x == b.x && a.y == b.y &&
           a.width == b.width && a.height == b.height && a.samples == b.samples && sameMatrix(a.projection, b.projection) && sameMatrix(a.modelView, b.modelView) &&
           std::memcmp(a.light, b.light, sizeof a.light) == 0 && sameLights(a.sceneLights, b.sceneLights) &&
           a.stepLimit == b.stepLimit &&
           a.selection == b.selection && a.hidden == b.hidden && a.mode == b.mode && a.hotTracking == b.hotTracking &&
           a.collect == b.collect && a.hotLine == b.hotLine && a.hotGroup == b.hotGroup &&
           a.hotGroupMark == b.hotGroupMark && a.workingColor == b.workingColor && a.nestedPath == b.nestedPath &&
           a.movedSum == b.movedSum && a.movedCount == b.movedCount &&
           std::memcmp(a.polygonOffset, b.polygonOffset, sizeof a.polygonOffset) == 0 && a.shading == b.shading &&
           samePassOptions(options, options_);
}

// The store holds the viewport at its origin: a viewport at (100, 50) of 800 x 600 pairs (100,
// 50)..(900, 650) in the target with (0, 0)..(800, 600) in the store. Filtering has to be
// GL_NEAREST, the only one GL accepts when depth is copied.
bool TKeptPicture::copy(const TState& at, bool back) {
    while (glGetError() != GL_NO_ERROR) {
    }
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    // The scissor box clips blits as well and would leave part of the picture uncopied.
    glDisable(GL_SCISSOR_TEST);
    const int x1 = at.x + at.width, y1 = at.y + at.height;
    if (back) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, store_.framebuffer());
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, at.framebuffer);
        glBlitFramebuffer(0, 0, at.width, at.height, at.x, at.y, x1, y1, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT,
                          GL_NEAREST);
    } else {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, at.framebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, store_.framebuffer());
        glBlitFramebuffer(at.x, at.y, x1, y1, 0, 0, at.width, at.height, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT,
                          GL_NEAREST);
    }
    // GL refuses a blit between unlike depth formats, for example, and reports it only here; the
    // errors cleared at the top can't be mistaken for it.
    const bool ok = glGetError() == GL_NO_ERROR;
    glBindFramebuffer(GL_FRAMEBUFFER, at.framebuffer);
    if (scissor)
        glEnable(GL_SCISSOR_TEST);
    return ok;
}

bool TKeptPicture::paint(TModelPainter& painter, TLDSubFileRenderHelper& lists, const TViewMatrices& view,
                         const TRenderPassOptions& options, TLDSubFileRenderHelper* preview) {
    TGLRenderer& renderer = painter.renderer();
    // The lists as the frame draws them: which items move is known after this.
    lists.setRendererHasVbo(renderer.vboInUse());
    lists.setBaseMatrix(view.modelView);
    lists.setView(view.projection, 0);
    lists.refresh();
    if (lists.needTransform())
        lists.updateInstances();

    TState now;
    now.lists = &lists;
    // Read after the refresh above, so that the stamp belongs to the content about to be painted.
    now.content = lists.contentStamp();
    GLint bound = 0, viewport[4] = {0, 0, 0, 0}, samples = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_SAMPLES, &samples);
    now.framebuffer = unsigned(bound);
    now.x = viewport[0];
    now.y = viewport[1];
    now.width = viewport[2];
    now.height = viewport[3];
    now.samples = samples;
    now.projection = view.projection;
    now.modelView = view.modelView;
    std::memcpy(now.light, view.light, sizeof now.light);
    now.sceneLights = renderer.sceneLights();
    now.stepLimit = lists.stepLimit();
    const TRenderSessionState& session = lists.sessionState();
    now.selection = session.selectionStamp;
    now.hidden = session.hiddenStamp;
    now.mode = session.interactionMode;
    now.hotTracking = session.hotTrackingAllowed;
    now.collect = session.collectMode;
    now.hotLine = session.hotLine;
    now.hotGroup = session.hotGroup;
    now.hotGroupMark = session.hotGroupMark;
    now.workingColor = session.workingColor;
    now.nestedPath = session.nestedPath;
    for (int i = 0; i < lists.itemCount(); ++i) {
        const TRenderListItem& item = lists.item(i);
        // Records which items move, not where they are: a further drag step keeps the picture,
        // while an item that starts or stops moving changes the sum or the count and has the still
        // layer painted anew. Adding makes the order of the items irrelevant.
        if (item.moved) {
            now.movedSum += reinterpret_cast<uintptr_t>(&item) * 2654435761u;
            ++now.movedCount;
        }
    }
    now.polygonOffset[0] = renderer.settings().polygonOffsetFactor;
    now.polygonOffset[1] = renderer.settings().polygonOffsetUnits;
    now.shading = renderer.settings().shadingEnabled;

    // The verdict holds for one framebuffer only; another target gets a new try.
    if (unusable_ && now.framebuffer != unusableTarget_)
        unusable_ = false;
    // The window's own framebuffer has depth of its own kind: only frame buffer objects are kept.
    const bool keepable = (now.movedCount > 0 || preview) && !options.showSnapInfo && !options.smoothEdges &&
                          now.framebuffer != 0 && lists.complete() && !unusable_ && now.width > 0 && now.height > 0;
    if (!keepable) {
        valid_ = false;
        // The store's memory (a view's size, multisampled) only while something moves.
        if (store_.exists())
            store_.release();
        lastFrame_ = fkWhole;
        painter.setFrameLayer(TFrameLayer::whole);
        // The whole drawer gets the first try when there is no preview; if it answers false, the
        // painter draws the frame.
        if (!preview && wholeDrawer_ && lists.complete() && wholeDrawer_->drawWhole(renderer, lists, view, options))
            return true;
        return painter.paint(lists, view, options, preview);
    }

    bool complete = true;
    if (valid_ && sameState(now, state_, options)) {
        copy(now, true);
        lastFrame_ = fkRestored;
    } else {
        valid_ = false;
        painter.setFrameLayer(TFrameLayer::still);
        complete = painter.paint(lists, view, options, preview);
        // The store must match the viewport in size and sample count, because the copy is made
        // without scaling and multisampled blits need equal sample counts.
        if (!store_.exists() || store_.width() != now.width || store_.height() != now.height ||
            storeSamples_ != now.samples) {
            storeSamples_ = now.samples;
            store_.init(now.width, now.height, now.samples);
        }
        // The copy has to happen before the moving layer is painted, or the moving items would be
        // stored at their present place and show up again as ghosts.
        if (store_.exists() && copy(now, false)) {
            valid_ = true;
            state_ = now;
            options_ = options;
        } else {
            // The target's depth is not the store's: no picture is kept for it.
            unusable_ = true;
            unusableTarget_ = now.framebuffer;
            store_.release();
        }
        lastFrame_ = valid_ ? fkKept : fkWhole;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, now.framebuffer);
    painter.setFrameLayer(TFrameLayer::moving);
    // The paint call stands first so that the moving layer is drawn even when the still layer was
    // incomplete.
    complete = painter.paint(lists, view, options, preview) && complete;
    // Back to the whole layer, so that a later use of the painter doesn't leave out the still
    // items.
    painter.setFrameLayer(TFrameLayer::whole);
    return complete;
}

void TKeptPicture::releaseGL() {
    store_.release();
    // The picture went with the store, so the next keepable frame has to paint the still layer
    // again.
    valid_ = false;
}
