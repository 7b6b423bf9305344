// Drag frames over the kept picture: a selected part of the fixture model dragged (with a pin
// and the hot highlight) and an insertion preview moved, each frame equal byte for byte to the
// same state drawn whole, in perspective and orthographic views; and every change of the model,
// the camera, the view size, the render settings or the selection drops the kept picture;
// whole frames in tiles equal the one-piece frame.
#include "render/gl/TKeptPicture.h"

#include "GLDrawFixture.h"
#include "PictureFixture.h"

#include <GL/glew.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/TString.h"
#include "foundation/platform/FileSys.h"
#include "ldraw/library/TLDrawManager.h"
#include "ldraw/model/TLDChangeHook.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDRefLine.h"
#include "ldraw/model/TLDSubFile.h"
#include "render/TManipDrawing.h"
#include "render/TRenderLists.h"
#include "render/TSubFileRenderPrep.h"
#include "render/TViewFit.h"
#include "render/gl/TFrameBuffer.h"
#include "render/gl/TManipDrawingGL.h"
#include "render/gl/TModelPainter.h"
#include "render/gl/TViewTiles.h"
#include "support/TestSupport.h"

using gldraw::GLDrawTest;

namespace {

TString internalPath(const std::string& nativePath) { return TString(zplat::fromNativePath(nativePath), true); }

// An orthographic projection of the fitted view's depth range.
TMatrix orthographic(double halfWidth, double halfHeight, double nearPlane, double farPlane) {
    // Vectors are rows, so the translation sits in row 3. Eye depth -nearPlane maps to -1 and
    // -farPlane to 1: with 100 and 300 the scale is -0.01 and the shift -2, so z -100 gives 1 - 2
    // = -1 and z -300 gives 3 - 2 = 1. The two planes must differ.
    TMatrix m;
    m.m[0][0] = 1 / halfWidth;
    m.m[1][1] = 1 / halfHeight;
    m.m[2][2] = -2 / (farPlane - nearPlane);
    m.m[3][2] = -(farPlane + nearPlane) / (farPlane - nearPlane);
    return m;
}

// Loads the fixture model with one selected part and paints it in two ways: through kept_, which
// may reuse a stored picture, or straight through painter_, which draws everything. The tests
// compare the two byte for byte, so both ways have to start from the same clear, view and options.
class KeptPictureTest : public GLDrawTest {
protected:
    void SetUp() override {
        GLDrawTest::SetUp();
        // A skip in the base SetUp returns from that function only. Without this check the setup
        // would go on without a context.
        if (IsSkipped())
            return;
        std::string reason;
        ASSERT_TRUE(writeFixtureLibrary(dir_.file("lib"), reason)) << reason;
        writeFile(dir_.file("model.ldr"), kModel);
        links_.preparer = &preparer_;
        manager_.setLinks(links_);
        manager_.configuredLocations().add(
            TLDSearchPathEntry(TLDSearchPathEntry::sptOfficial, internalPath(dir_.file("lib") + "/"), TString()));
        manager_.init();
        top_ = manager_.loadFileByPath(internalPath(dir_.file("model.ldr")), true, nullptr);
        ASSERT_NE(top_, nullptr);
        manager_.waitLoadsIdle();
        prepareModelMeshes(manager_, top_);
        TLDSubFileRenderHelper::Flags flags;
        flags.editorView = true;
        lists_ = std::make_unique<TLDSubFileRenderHelper>(top_, flags);
        lists_->setSettings(std::make_shared<TLDrawSettings>(manager_.settings()));
        lists_->setFixedColor(manager_.getCurMainColor());
        // The blue round brick is selected, hot and dragged.
        dragged_ = top_->lineAt(2);
        ASSERT_NE(dragged_, nullptr);
        // A line counts as selected when its stamp equals the session's, so both get the same
        // number. The tests change the selection by changing these stamps and handing the session
        // over again.
        dragged_->selectStamp = 7;
        session_.hasSession = true;
        session_.interactionMode = imNormal;
        session_.selectionStamp = 7;
        session_.hotLine = dragged_;
        lists_->setSessionState(session_);
        // The lists are refreshed before their bounds are taken, because the view is fitted to
        // those bounds.
        ASSERT_TRUE(lists_->refresh());
        TBoundBox box;
        renderListBounds(*lists_, box);
        fit_ = fitView(box, 1.0);
        options_ = passOptionsFrom(manager_.settings(), true, r());
        painter_ = std::make_unique<TModelPainter>(r());
    }
    void TearDown() override {
        // TearDown also runs after a skipped or failed SetUp, so painter_ may be null and kept_
        // may never have drawn. OpenGL objects are released here, while the context still exists.
        kept_.releaseGL();
        if (painter_)
            painter_->releaseGL();
    }

    TViewMatrices matrices(bool perspective) const {
        if (perspective)
            return TViewMatrices{fit_.projection, fit_.view};
        // The same eye position and depth range as in perspective, with a fixed half size of 70
        // units on both axes.
        return TViewMatrices{orthographic(70, 70, fit_.nearPlane, fit_.farPlane), fit_.view};
    }

    // One frame into the fixture's frame buffer: kept (over the kept picture) or whole; then the
    // pin at the dragged part. Answers the pixels.
    std::vector<unsigned char> frame(const TViewMatrices& view, bool kept, TLDSubFileRenderHelper* preview,
                                     const TMatrix& pinAt, int size = gldraw::kSize) {
        TFrameBuffer& fbo = target_ ? *target_ : gldraw::glEnv().fbo;
        glBindFramebuffer(GL_FRAMEBUFFER, fbo.framebuffer());
        glViewport(0, 0, size, size);
        // glClear obeys the scissor box. With the test off the whole buffer is cleared, even when
        // the view is smaller than the buffer.
        glDisable(GL_SCISSOR_TEST);
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (kept)
            kept_.paint(*painter_, *lists_, view, options_, preview);
        else
            painter_->paint(*lists_, view, options_, preview);
        // The pin is drawn over the finished model with its own depth, so a kept frame that
        // restored colour but not depth would differ where the two meet. It runs 50 units upwards,
        // Y pointing down, and ends in a triangle.
        TManipDrawing pin;
        pin.matrix = pinAt;
        pin.begin(TManipDrawing::lines, TVec4(1, 0, 0, 1), 2);
        pin.add(TVec3(0, 0, 0));
        pin.add(TVec3(0, -50, 0));
        pin.begin(TManipDrawing::triangles, TVec4(1, 1, 0, 1), 1, true);
        pin.add(TVec3(-6, -50, 0));
        pin.add(TVec3(6, -50, 0));
        pin.add(TVec3(0, -62, 0));
        loadWorldMatrix(view);
        drawManipDrawing(r(), pin);
        glFinish();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        // glReadPixels cannot read a multisampled buffer, so the samples are first blitted into
        // the single-sampled one. Source and target rectangles have the same size, as such a blit
        // requires.
        if (target_) {
            // Resolved into the fixture's buffer.
            glBindFramebuffer(GL_READ_FRAMEBUFFER, target_->framebuffer());
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, gldraw::glEnv().fbo.framebuffer());
            glBlitFramebuffer(0, 0, size, size, 0, 0, size, size, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            glBindFramebuffer(GL_FRAMEBUFFER, gldraw::glEnv().fbo.framebuffer());
        }
        std::vector<unsigned char> rgb(size_t(size) * size_t(size) * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, size, size, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        return rgb;
    }

    // The offset grows in proportion to the step: step 2 gives (12, -10, 8). Different steps are
    // therefore different places.
    TMatrix dragMove(int step) const {
        TMatrix move;
        move.translate(6.0 * step, -5.0 * step, 4.0 * step);
        return move;
    }

    // Destruction runs from the bottom up: the painter and the lists go before the manager that
    // owns the model, the manager before the preparer linked to it, and the folder last.
    zarvo_test::TempDir dir_;
    TRenderPrepLink preparer_;
    TLDManagerLinks links_;
    TLDrawManager manager_;
    TLibraryInstall installed_{manager_};
    TLDSubFile* top_ = nullptr;
    TLDLineBase* dragged_ = nullptr;
    TRenderSessionState session_;
    std::unique_ptr<TLDSubFileRenderHelper> lists_;
    TViewFit fit_;
    TRenderPassOptions options_;
    std::unique_ptr<TModelPainter> painter_;
    TKeptPicture kept_;
    TFrameBuffer* target_ = nullptr;  // null: the fixture's buffer
};

}  // namespace

TEST_F(KeptPictureTest, DragAndPreviewFramesEqualWholeRedraws) {
    // A window's frame buffer is multisampled by default.
    TFrameBuffer multisampled;
    // init is tried only when the driver offers samples. If either fails, the multisampled round
    // is left out instead of failing the test.
    const bool haveSamples = r().caps().maxSamples > 0 && multisampled.init(gldraw::kSize, gldraw::kSize, 4);
    for (const int kind : {0, 1, 2}) {
        const bool perspective = kind != 1;
        if (kind == 2 && !haveSamples)
            continue;
        target_ = kind == 2 ? &multisampled : nullptr;
        SCOPED_TRACE(kind == 0 ? "perspective" : kind == 1 ? "orthographic" : "perspective, multisampled");
        const TViewMatrices view = matrices(perspective);
        const TMatrix partMatrix = *dragged_->getMatrix();
        std::vector<unsigned char> first;
        for (int step = 1; step <= 4; ++step) {
            SCOPED_TRACE(step);
            lists_->setPreviewSelMove(true, dragMove(step));
            // With row vectors the left matrix acts first: the part's own placement, then the
            // drag. The pin so follows the dragged part.
            const TMatrix pinAt = partMatrix * dragMove(step);
            const std::vector<unsigned char> kept = frame(view, true, nullptr, pinAt);
            // The first drag frame has no stored picture and makes one; the following steps must
            // draw over it. The whole frame below goes straight to the painter, so it does not
            // disturb what kept_ holds.
            EXPECT_EQ(kept_.lastFrame(), step == 1 ? TKeptPicture::fkKept : TKeptPicture::fkRestored);
            EXPECT_TRUE(kept == frame(view, false, nullptr, pinAt)) << "differs from the whole frame";
            // Kept and whole frames would also agree if neither moved the part, so later steps are
            // compared with the first.
            if (step == 1)
                first = kept;
            else
                EXPECT_FALSE(kept == first) << "the dragged part did not move";
        }
        // The insertion preview moved over the model, the selection at rest.
        lists_->setPreviewSelMove(false, TMatrix());
        TLDSubFileRenderHelper::Flags flags;
        flags.editorView = true;
        // The preview shows the same file that the dragged line refers to, as a separate set of
        // lists with its own placement.
        TLDSubFile* round = dynamic_cast<TLDRefLine*>(dragged_)->boundSubFile();
        ASSERT_NE(round, nullptr);
        TLDSubFileRenderHelper preview(TRenderWorkPart{round, nullptr}, flags);
        preview.setSettings(std::make_shared<TLDrawSettings>(manager_.settings()));
        preview.setSessionState(session_);
        preview.setFixedColor(manager_.getCurMainColor());
        for (int step = 0; step < 3; ++step) {
            SCOPED_TRACE(step);
            TMatrix place;
            place.translate(-20.0 + 15 * step, -30, 10);
            // The placement acts first and the camera after it. The preview gets its matrix and
            // projection set directly, apart from the view given to the model.
            preview.setBaseMatrix(place * view.modelView);
            preview.setView(view.projection, 0);
            const std::vector<unsigned char> kept = frame(view, true, &preview, place);
            // Going from a drag to a preview changes what stands still, as the selected part is
            // now part of the picture. The first preview frame must therefore store a new one.
            EXPECT_EQ(kept_.lastFrame(), step == 0 ? TKeptPicture::fkKept : TKeptPicture::fkRestored);
            EXPECT_TRUE(kept == frame(view, false, &preview, place)) << "differs from the whole frame";
        }
        // The next round expects its first step to store a picture, so nothing may be left from
        // this one.
        kept_.drop();
    }
    // target_ points to a local buffer and must let go of it before the buffer is released.
    target_ = nullptr;
    multisampled.release();
}

TEST_F(KeptPictureTest, APartDraggedExactlyOntoAnEarlierOneTiesAsInTheKeptFrame) {
    // The red brick, drawn before the blue one, dragged onto it: every face ties in depth, and
    // the still brick wins the ties in kept and whole frames alike.
    dragged_->selectStamp = -1;
    TLDLineBase* red = top_->lineAt(1);
    red->selectStamp = 8;
    session_.selectionStamp = 8;
    session_.hotLine = red;
    lists_->setSessionState(session_);
    TMatrix move;
    move.translate(40, 0, 0);
    lists_->setPreviewSelMove(true, move);
    const TViewMatrices view = matrices(true);
    const TMatrix pinAt = *red->getMatrix() * move;
    const std::vector<unsigned char> kept = frame(view, true, nullptr, pinAt);
    EXPECT_EQ(kept_.lastFrame(), TKeptPicture::fkKept);
    EXPECT_TRUE(kept == frame(view, false, nullptr, pinAt)) << "differs from the whole frame";
    // The second pass through kept_ with an unchanged state: laying the red brick over the stored
    // picture must settle the ties just as storing it did.
    EXPECT_TRUE(kept == frame(view, true, nullptr, pinAt)) << "differs from the restored frame";
}

TEST_F(KeptPictureTest, EachChangeDropsTheKeptPicture) {
    const TMatrix partMatrix = *dragged_->getMatrix();
    // Each entry changes one thing between two drag frames. The camera and the size are passed by
    // reference and start afresh in each round, while changes to the model, the options and the
    // session stay in force for the rounds after it.
    struct Change {
        const char* name;
        std::function<void(TViewMatrices&, int&)> apply;
    };
    TLDLineBase* other = top_->lineAt(1);
    const std::vector<Change> changes = {
        {"model", [&](TViewMatrices&, int&) {
             TMatrix m = *other->getMatrix();
             m.translate(0, 0, 8);
             other->setMatrix(m);
             // Moving the line alone does not tell the lists; the change record does, naming the
             // file, the sub file and the line concerned.
             TLDChange change;
             change.kind = ckMatrix;
             change.file = top_->file();
             change.subFile = top_;
             change.line = other;
             lists_->takeChange(change);
         }},
        {"camera", [&](TViewMatrices& view, int&) { view.modelView.translate(3, 0, 0); }},
        {"view size", [&](TViewMatrices&, int& size) { size = gldraw::kSize - 8; }},
        {"render settings", [&](TViewMatrices&, int&) { options_.drawConEdges = !options_.drawConEdges; }},
        {"selection", [&](TViewMatrices&, int&) {
             // The session and the brick move to stamp 8 together, so the same brick stays
             // selected. The new stamp alone has to drop the picture.
             session_.selectionStamp = 8;
             dragged_->selectStamp = 8;
             lists_->setSessionState(session_);
         }},
        {"hot object", [&](TViewMatrices&, int&) {
             session_.hotLine = other;
             lists_->setSessionState(session_);
         }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        TViewMatrices view = matrices(true);
        int size = gldraw::kSize;
        lists_->setPreviewSelMove(true, dragMove(1));
        // The first frame stores a picture and the second must reuse it. Otherwise the check after
        // the change would pass without there having been anything to drop.
        frame(view, true, nullptr, partMatrix);
        lists_->setPreviewSelMove(true, dragMove(2));
        frame(view, true, nullptr, partMatrix);
        ASSERT_EQ(kept_.lastFrame(), TKeptPicture::fkRestored);
        change.apply(view, size);
        lists_->setPreviewSelMove(true, dragMove(3));
        const std::vector<unsigned char> kept = frame(view, true, nullptr, partMatrix, size);
        // fkKept means that a new picture was stored in this frame, so the old one was not used.
        EXPECT_EQ(kept_.lastFrame(), TKeptPicture::fkKept);
        EXPECT_TRUE(kept == frame(view, false, nullptr, partMatrix, size)) << "differs from the whole frame";
    }
    // The drag ends: a whole frame, nothing kept.
    lists_->setPreviewSelMove(false, TMatrix());
    // With neither a drag nor a preview there is nothing to lay over a still picture, so the frame
    // is drawn whole and the store stays empty.
    frame(matrices(true), true, nullptr, partMatrix);
    EXPECT_EQ(kept_.lastFrame(), TKeptPicture::fkWhole);
    EXPECT_FALSE(kept_.kept());
}

// A whole view frame through the tile threads lands in the view's buffer with the colour and
// depth of the one-piece frame, in a pane off the buffer's corner, single and multisampled; an
// overlay drawn after it meets the same depth.
TEST_F(KeptPictureTest, ViewFramesDrawnByTileThreadsEqualTheOnePieceFrameInColourAndDepth) {
    // The pane covers columns 6 to 119 and rows 10 to 117 and touches no edge of the buffer, so a
    // tile put back without the pane's offset would show.
    const int x = 6, y = 10, width = gldraw::kSize - 14, height = gldraw::kSize - 20;
    TFrameBuffer& target = r().frameBufferObject();
    TFrameBuffer resolved;
    ASSERT_TRUE(resolved.init(gldraw::kSize, gldraw::kSize, 0));
    TViewTiles tiles;
    tiles.shareWith(&gldraw::glEnv().context);
    // From here on kept_ hands its whole frames to the tiles, while painter_ called directly still
    // draws in one piece.
    kept_.setWholeFrameDrawer(&tiles);
    const TViewMatrices view = matrices(true);
    const TMatrix pinAt = *dragged_->getMatrix();
    // The frame (and a lit triangle through the parts, depth tested): colour and depth read back.
    auto draw = [&](bool tiled, bool overlay, std::vector<unsigned char>& rgb, std::vector<unsigned>& depth) {
        glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer());
        glViewport(x, y, width, height);
        // The viewport does not limit glClear, the scissor box does. It keeps the clear inside the
        // pane.
        glEnable(GL_SCISSOR_TEST);
        glScissor(x, y, width, height);
        glClearColor(0.2f, 0.3f, 0.4f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (tiled)
            kept_.paint(*painter_, *lists_, view, options_, nullptr);
        else
            painter_->paint(*lists_, view, options_, nullptr);
        if (overlay) {
            TManipDrawing pin;
            pin.matrix = pinAt;
            pin.begin(TManipDrawing::triangles, TVec4(1, 1, 0, 1), 1, true);
            // The triangle lies flat at y -20 and runs from z -30 to 40, so it passes through the
            // parts. Which of its pixels are hidden depends on the depth that the tiles left
            // behind.
            pin.add(TVec3(-30, -20, -30));
            pin.add(TVec3(30, -20, 30));
            pin.add(TVec3(0, -20, 40));
            loadWorldMatrix(view);
            drawManipDrawing(r(), pin);
        }
        glFinish();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        // The scissor test would also cut the blit, which has to copy the whole buffer.
        glDisable(GL_SCISSOR_TEST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, target.framebuffer());
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved.framebuffer());
        // Depth can be blitted with GL_NEAREST only. The copy goes through the single-sampled
        // buffer in both cases, so both are read back the same way.
        glBlitFramebuffer(0, 0, gldraw::kSize, gldraw::kSize, 0, 0, gldraw::kSize, gldraw::kSize,
                          GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, resolved.framebuffer());
        rgb.assign(size_t(gldraw::kSize) * gldraw::kSize * 3, 0);
        depth.assign(size_t(gldraw::kSize) * gldraw::kSize, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, gldraw::kSize, gldraw::kSize, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        glReadPixels(0, 0, gldraw::kSize, gldraw::kSize, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, depth.data());
        glBindFramebuffer(GL_FRAMEBUFFER, gldraw::glEnv().fbo.framebuffer());
    };
    const bool haveSamples = r().caps().maxSamples > 0;
    for (const int samples : {0, 4}) {
        if (samples > 0 && !haveSamples)
            continue;
        ASSERT_TRUE(target.init(gldraw::kSize, gldraw::kSize, samples));
        // Over a multisampled one-piece frame llvmpipe lights the fixed-function triangle
        // otherwise than over a single-sampled one: the overlay is compared single-sampled.
        const bool overlay = samples == 0;
        std::vector<unsigned char> onePiece, inTiles;
        std::vector<unsigned> onePieceDepth, inTilesDepth;
        // Drawn once for each sample count and used as the reference for the three tile counts.
        draw(false, overlay, onePiece, onePieceDepth);
        for (const int count : {2, 3, 4}) {
            SCOPED_TRACE(std::to_string(count) + " tiles, " + std::to_string(samples) + " samples");
            tiles.setTiles(count);
            draw(true, overlay, inTiles, inTilesDepth);
            // Makes sure that the frame was really split, since a fallback to one piece would also
            // give equal pixels.
            EXPECT_EQ(tiles.lastTiles(), count);
            EXPECT_EQ(kept_.lastFrame(), TKeptPicture::fkWhole);
            EXPECT_TRUE(inTiles == onePiece) << "the colour differs from the one-piece frame";
            EXPECT_TRUE(inTilesDepth == onePieceDepth) << "the depth differs from the one-piece frame";
        }
    }
    // Drawn into another buffer than the view's (a picture's), the frame is one piece.
    tiles.setTiles(2);
    glBindFramebuffer(GL_FRAMEBUFFER, resolved.framebuffer());
    kept_.paint(*painter_, *lists_, view, options_, nullptr);
    EXPECT_EQ(tiles.lastTiles(), 1);
    // tiles is a local object and kept_ lives on until TearDown, so the link is cut before the
    // tiles are released.
    kept_.setWholeFrameDrawer(nullptr);
    tiles.releaseGL();
    target.release();
    resolved.release();
    // The buffer bound until now has just been released, so the fixture's own is bound again.
    glBindFramebuffer(GL_FRAMEBUFFER, gldraw::glEnv().fbo.framebuffer());
}
