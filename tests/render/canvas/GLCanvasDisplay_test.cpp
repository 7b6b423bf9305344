// A real OpenGL context made by the canvas in a plain frame (under xvfb-run with Mesa), frames
// presented with and without the frame buffer object, the shipped conditional-line shaders and
// buffer objects. Skips when no display can be opened.
#include <GL/glew.h>

#include "render/canvas/TGLCanvas.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/utils.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "render/TRenderLists.h"
#include "render/font/TFontManager.h"
#include "render/font/TGuiQuadBuilder.h"
#include "render/font/TestFonts.h"
#include "render/gl/TGLBuffer.h"
#include "render/gl/TGLTextDraw.h"
#include "render/gl/TGlyphDraw.h"
#include "render/gl/TGLContextLock.h"
#include "render/gl/TGLHelpers.h"
#include "render/gl/TGLRenderer.h"
#include "render/gl/TLineBufferLayout.h"
#include "render/texture/TTexture.h"
#include "foundation/image/TImageData.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

namespace {

// The scene's rectangles follow from this size: red from x 10 to 90, green from 110 to 190, both
// from y 10 to 110. The tests read (50, 60) for red, (150, 60) for green and (100, 3) for the blue
// around them.
constexpr int kWidth = 200;
constexpr int kHeight = 120;

// One object stands behind all the links of the canvas and the renderer and records what they ask
// of it. It is shared by all tests of the program, so a test compares counters with their values
// from before, or clears the lists it uses.
class TestHost : public TGLCanvasHost,
                 public TRenderWindowHost,
                 public TRenderLibraryLink,
                 public TRenderFontLink {
public:
    int redrawAll = 0;
    // Raised by each of the three release calls for windows, library and fonts, so a complete
    // release adds 3.
    int releases = 0;
    std::function<void()> draw;
    int samples = 0;
    int frames = 0;
    std::vector<std::string> messages;
    double lastRenderTime = -1;
    TGLCanvas* canvas = nullptr;

    // Canvas host
    int inputs = 0;
    void processInput(TGuiMouseEvent&) override { ++inputs; }
    void statusUpdate(const TGuiMouseEvent&) override {}
    void setCanvas(TGLCanvas* c) override { canvas = c; }
    void resize(int, int) override {}
    // Window -1 stands for all windows; requests for a single window are not counted.
    void requestRedraw(int window) override { redrawAll += window == -1 ? 1 : 0; }
    bool modalOpen() const override { return false; }
    std::vector<TGuiInputEvent> keys;
    void handleKey(TGuiInputEvent& key) override {
        // The copy is taken before the record is marked as handled. The mark goes back to the
        // canvas, which then does not pass the key-up on to wx.
        keys.push_back(key);
        key.handled = true;
    }
    void renderTime(double ms) override { lastRenderTime = ms; }
    // Window host
    void drawWindows() override {
        // Counted even when there is nothing to draw, so that the counter shows whether a frame
        // was made at all.
        ++frames;
        if (draw)
            draw();
    }
    void showMessage(const TString& text) override { messages.push_back(text.toUtf8()); }
    void resetAllDisplayLists() override { ++releases; }
    // Library
    int frameSampleCount() const override { return samples; }
    void dropUnavailableConLineMethod() override {}
    void releaseGL() override { ++releases; }
    // Fonts
    void dropGlyphTextures() override { ++releases; }
};

// One application, frame and canvas for the whole program.
struct CanvasEnv {
    // Declared first and so destroyed last: messages from the renderer's own destruction still
    // find the capture in place.
    std::unique_ptr<zarvo_test::LogCapture> log;
    TGLRenderer renderer;
    TestHost host;
    wxFrame* frame = nullptr;
    TGLCanvas* canvas = nullptr;
    std::string skipReason;
    bool ready = false;

    // The order matters. The log capture comes first, to catch the messages of the start. The
    // renderer gets its links before a canvas can use it, and the X11 backend is chosen before
    // wxEntryStart opens the display. A failure on the way leaves ready false with a reason, and
    // the tests are skipped.
    CanvasEnv() {
        log = std::make_unique<zarvo_test::LogCapture>();
        setGlRenderer(&renderer);
        setResourcesFolder(TString(ZARVO_SOURCE_RESOURCES, true));
        TGLRendererLinks links;
        links.windows = &host;
        links.library = &host;
        links.fonts = &host;
        renderer.setLinks(links);
        TGLCanvas::preferX11Backend();
        // wx takes argc by reference and may go on using the arguments after the call, so they
        // must outlive this constructor.
        static int argc = 1;
        static char name[] = "test_render_canvas";
        static char* argv[] = {name, nullptr};
        wxApp::SetInstance(new wxApp);
        if (!wxEntryStart(argc, argv)) {
            skipReason = "no display could be opened (run under xvfb-run); skipping OpenGL canvas test";
            return;
        }
        // Needed for the PNG files that the screenshot tests save.
        wxImage::AddHandler(new wxPNGHandler);
        frame = new wxFrame(nullptr, wxID_ANY, wxS("Zarvo OpenGL test"));
        // The canvas is a child of the frame, so deleting the frame deletes it too.
        canvas = new TGLCanvas(frame, TGLCanvas::defaultDisplayAttributes(), renderer, &host);
        frame->SetClientSize(kWidth, kHeight);
        frame->Show();
        // The window appears and gets its size through events, so they are handled here until the
        // canvas is on screen with the right width, for about a second at most. Without a shown
        // window the context could not be made current.
        for (int i = 0; i < 200 && !(canvas->IsShownOnScreen() && canvas->GetClientSize().GetWidth() == kWidth); ++i) {
            wxTheApp->Yield(true);
            wxMilliSleep(5);
        }
        if (!canvas->createContext()) {
            skipReason = "the display offers no usable OpenGL context; skipping OpenGL canvas test\n" + log->dump();
            return;
        }
        ready = true;
    }
};

// Kept apart from env() so that the cleanup can ask whether the environment was built without
// building it.
CanvasEnv*& envPointer() {
    static CanvasEnv* e = nullptr;
    return e;
}

// Built on first use. The tests share one context, so settings, messages and OpenGL state that a
// test changes have to be put back by that test.
CanvasEnv& env() {
    if (!envPointer())
        envPointer() = new CanvasEnv;
    return *envPointer();
}

// At the end of the run the canvas goes first (it releases the renderer's OpenGL objects with
// its context current), then wx.
class CanvasEnvCleanup : public ::testing::Environment {
public:
    void TearDown() override {
        CanvasEnv* e = envPointer();
        if (!e)
            return;
        // A null frame means that wxEntryStart failed, and then there is nothing for
        // wxEntryCleanup to end. Otherwise the renderer must still be alive here, because the
        // canvas, deleted with the frame, uses it while it goes; it is deleted with the
        // environment further down.
        if (e->frame) {
            delete e->frame;
            wxEntryCleanup();
        }
        setGlRenderer(nullptr);
        delete e;
        envPointer() = nullptr;
    }
};
// Registered while the program's statics are set up, so before the tests run. GoogleTest takes
// ownership of the object.
const auto* const cleanupRegistered = ::testing::AddGlobalTestEnvironment(new CanvasEnvCleanup);

class GLCanvasTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!env().ready)
            GTEST_SKIP() << env().skipReason;
        // With the context current, the lock is raised by hand for the length of the test;
        // TearDown lowers it again.
        ASSERT_TRUE(env().canvas->makeCurrent());
        TGLContextLock::raise();
        // The drawing function of the last test may refer to that test's object, which is gone by
        // now.
        env().host.draw = nullptr;
        // OpenGL can hold more than one error flag, so they are read until none is left. A test's
        // final check for errors then speaks of its own calls.
        while (glGetError() != GL_NO_ERROR) {
        }
    }
    void TearDown() override {
        // TearDown runs after a skipped SetUp too, and there the lock was not raised.
        if (env().ready)
            TGLContextLock::lower();
    }

    TGLRenderer& r() { return env().renderer; }

    // Pixels of the back buffer, RGB, rows bottom-up.
    std::vector<unsigned char> readBack(int w, int h) {
        // The finish makes sure that all drawing has ended, and framebuffer 0 is bound because a
        // frame buffer object may still be the source for reading. An alignment of 1 packs the
        // rows without padding, as the w * h * 3 bytes of the vector expect.
        glFinish();
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        std::vector<unsigned char> px(size_t(w) * size_t(h) * 3);
        glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, px.data());
        return px;
    }
    static std::vector<int> at(const std::vector<unsigned char>& px, int x, int y, int w = kWidth) {
        // Three bytes per pixel, row by row: (50, 60) at a width of 200 begins at byte (60 * 200 +
        // 50) * 3 = 36150.
        const size_t i = (size_t(y) * size_t(w) + size_t(x)) * 3;
        return {px[i], px[i + 1], px[i + 2]};
    }

    // The scene every frame test draws: blue background, red left half, green right half.
    static void drawScene(int w, int h) {
        glViewport(0, 0, w, h);
        // The scissor limits glClear as well, so it has to cover the whole frame.
        glScissor(0, 0, w, h);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        ortho(w, h);
        glBegin(GL_QUADS);
        glColor3f(1, 0, 0);
        quad(10, 10, w / 2 - 10, h - 10);
        glColor3f(0, 1, 0);
        quad(w / 2 + 10, 10, w - 10, h - 10);
        glEnd();
        // The depth test was switched off past the renderer's state cache, so it is switched on
        // again to agree with what the cache holds.
        glEnable(GL_DEPTH_TEST);
    }
    // One unit is one pixel with the origin at the bottom left, so y 30.5 runs through the middle
    // of pixel row 30.
    static void ortho(int w, int h) {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, w, 0, h, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    static void quad(float x0, float y0, float x1, float y1) {
        glVertex2f(x0, y0);
        glVertex2f(x1, y0);
        glVertex2f(x1, y1);
        glVertex2f(x0, y1);
    }
    // Brightest red channel in a small column around (x, y): a thin line hits one of its rows.
    static int lineAt(const std::vector<unsigned char>& px, int x, int y) {
        int best = 0;
        for (int dy = -1; dy <= 1; ++dy)
            best = std::max(best, at(px, x, y + dy)[0]);
        return best;
    }
};

}  // namespace

TEST_F(GLCanvasTest, ContextIsMadeAndThePlatformIsLogged) {
    EXPECT_TRUE(env().canvas->glReady());
    EXPECT_TRUE(r().caps().platformReady);
    // The vendor's name depends on the driver, so just the beginning of the message is looked for.
    bool platformLine = false;
    for (const std::string& m : env().log->messages(logLevelInfo))
        platformLine = platformLine || m.rfind("OpenGL platform information: vendor \"", 0) == 0;
    EXPECT_TRUE(platformLine) << env().log->dump();
    EXPECT_EQ(env().host.canvas, env().canvas);
    // Mesa's compatibility context: everything the program uses is there.
    EXPECT_TRUE(r().caps().vboAvailable);
    EXPECT_TRUE(r().caps().fboSupported);
    EXPECT_TRUE(r().caps().blitAvailable);
    EXPECT_TRUE(r().caps().glslUsable);
    EXPECT_TRUE(r().caps().attribArraysUsable);
    EXPECT_TRUE(r().capOn(TGLCap::depthTest));
    GLint tex = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &tex);
    EXPECT_EQ(tex, GL_MODULATE);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GLCanvasTest, FramesArePresentedWithAndWithoutTheFrameBufferObject) {
    const struct {
        int method, samples;
    } cases[] = {{frameBasic, 0}, {frameBasic, 4}, {frameFBO, 0}, {frameFBO, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE("method " + std::to_string(c.method) + ", samples " + std::to_string(c.samples));
        // Each case starts without the object, so the FBO cases make it with their own sample
        // count and the basic cases can show that none is made.
        r().frameBufferObject().release();
        r().editSettings().frameRenderMethod = c.method;
        env().host.samples = c.samples;
        env().host.draw = [] { drawScene(kWidth, kHeight); };
        // The back buffer is made white first; red, green and blue found afterwards must come from
        // the presented frame.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        r().presentFrame(kWidth, kHeight);
        // An unchanged method and no notice mean that the frame did not fall back on the way.
        EXPECT_EQ(r().settings().frameRenderMethod, c.method);
        EXPECT_FALSE(r().hasPendingNotice());
        const std::vector<unsigned char> px = readBack(kWidth, kHeight);
        EXPECT_EQ(at(px, 50, 60), (std::vector<int>{255, 0, 0}));
        EXPECT_EQ(at(px, 150, 60), (std::vector<int>{0, 255, 0}));
        EXPECT_EQ(at(px, 100, 3), (std::vector<int>{0, 0, 255}));
        if (c.method == frameFBO) {
            ASSERT_TRUE(r().frameBufferObject().exists());
            GLint samples = -1;
            glBindRenderbuffer(GL_RENDERBUFFER, r().frameBufferObject().colorBuffer());
            glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &samples);
            // A driver with fewer samples than asked for gets an object without multisampling, not
            // one with a lower count.
            EXPECT_EQ(samples, r().caps().maxSamples >= c.samples ? c.samples : 0);
            // The next frame of the same size keeps the object.
            const unsigned name = r().frameBufferObject().framebuffer();
            r().presentFrame(kWidth, kHeight);
            EXPECT_EQ(r().frameBufferObject().framebuffer(), name);
        } else {
            EXPECT_FALSE(r().frameBufferObject().exists());
        }
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }

    // A smaller canvas: the object is made again at the new size.
    r().presentFrame(kWidth / 2, kHeight / 2);
    EXPECT_EQ(r().frameBufferObject().width(), kWidth / 2);
    EXPECT_EQ(r().settings().frameRenderMethod, frameFBO);

    // A frame with no area is skipped: nothing is drawn, nothing fails.
    const int frames = env().host.frames;
    // A width of 0 or a height of -1 must return before the host draws. The method must not change
    // either: such a frame does not count as a failed frame buffer.
    r().presentFrame(0, kHeight);
    r().presentFrame(kWidth, -1);
    EXPECT_EQ(env().host.frames, frames);
    EXPECT_EQ(r().settings().frameRenderMethod, frameFBO);
    EXPECT_FALSE(r().hasPendingNotice());
}

// The failure shows in three steps: the method is set to basic and the object is gone at once, a
// notice is left pending, and the message appears when showPendingNotice is called after the
// frame.
TEST_F(GLCanvasTest, FailedFrameBufferFallsBackAndLeavesTheNoticeForLater) {
    r().frameBufferObject().release();
    r().editSettings().frameRenderMethod = frameFBO;
    env().host.samples = 0;
    env().host.draw = [] { drawScene(kWidth, kHeight); };
    // Larger than any render buffer the driver allows: the storage fails.
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
    zarvo_test::LogCapture log;
    // One pixel more than GL_MAX_RENDERBUFFER_SIZE makes glRenderbufferStorage fail with a real
    // OpenGL error on any driver.
    r().presentFrame(maxSize + 1, 8);
    EXPECT_EQ(r().settings().frameRenderMethod, frameBasic);
    EXPECT_FALSE(r().frameBufferObject().exists());
    EXPECT_TRUE(env().host.messages.empty());  // not inside the frame
    ASSERT_TRUE(r().hasPendingNotice());
    r().showPendingNotice();
    ASSERT_EQ(env().host.messages.size(), 1u);
    EXPECT_EQ(env().host.messages[0],
              "FBO initialization failed, option disabled. If you want to try it again re-enable the option in the "
              "OpenGL preferences menu.");
    EXPECT_TRUE(log.contains("while setting up the depth buffer component.")) << log.dump();
    // The host and the renderer are shared, so the message, the error flags and the method are put
    // back for the tests that follow.
    env().host.messages.clear();
    while (glGetError() != GL_NO_ERROR) {
    }
    r().editSettings().frameRenderMethod = frameFBO;
}

TEST_F(GLCanvasTest, PaintingSwapsAndReportsTheRenderTime) {
    r().editSettings().frameRenderMethod = frameFBO;
    env().host.draw = [] { drawScene(kWidth, kHeight); };
    env().host.lastRenderTime = -1;
    const int frames = env().host.frames;
    env().canvas->Refresh(false);
    env().canvas->Update();
    // The paint may come from Update or from a later event, so events are handled until a frame
    // has been counted, for about half a second at most. The time started at -1, so a value of 0
    // or more was reported by this paint.
    for (int i = 0; i < 100 && env().host.frames == frames; ++i) {
        wxTheApp->Yield(true);
        wxMilliSleep(5);
    }
    EXPECT_GT(env().host.frames, frames);
    EXPECT_GE(env().host.lastRenderTime, 0);
}

TEST_F(GLCanvasTest, TheFailureNoticeComesAfterThePaint) {
    zarvo_test::LogCapture log;
    r().frameBufferObject().release();
    r().editSettings().frameRenderMethod = frameFBO;
    // The capability is switched off in the renderer's record alone; the driver still has it. That
    // makes the next frame fail without an OpenGL error, and it is set back below before anything
    // is checked.
    r().editCaps().fboSupported = false;  // the next frame cannot make its frame buffer object
    env().host.draw = [] { drawScene(kWidth, kHeight); };
    env().host.messages.clear();
    env().canvas->Refresh(false);
    env().canvas->Update();
    // The wait is for the message and not for the frame, because the notice comes after the paint
    // that caused it.
    for (int i = 0; i < 100 && env().host.messages.empty(); ++i) {
        wxTheApp->Yield(true);
        wxMilliSleep(5);
    }
    r().editCaps().fboSupported = true;
    EXPECT_EQ(r().settings().frameRenderMethod, frameBasic);
    ASSERT_EQ(env().host.messages.size(), 1u) << log.dump();
    EXPECT_FALSE(r().hasPendingNotice());
    EXPECT_TRUE(log.hasError("Frame Buffer Objects are not supported, related features will not be used."));
    env().host.messages.clear();
    ASSERT_TRUE(env().canvas->makeCurrent());
    r().editSettings().frameRenderMethod = frameFBO;
}

// A conditional line is drawn when its two control points lie on the same side of it. Both shader
// methods get the same three lines and must agree, and the hidden one in the middle shows that the
// shader really decides.
TEST_F(GLCanvasTest, ShippedShadersDrawConditionalLinesWhereTheyAreVisible) {
    ASSERT_NE(r().vertexConLineShader(), nullptr) << env().log->dump();
    ASSERT_NE(r().geometryConLineShader(), nullptr) << env().log->dump();
    EXPECT_TRUE(r().conLineMethodAvailable(1));
    EXPECT_TRUE(r().conLineMethodAvailable(2));
    // OpenGL answers -1 for an attribute that the linked program does not use.
    for (int loc : r().vertexConLineShader()->attribLocations())
        EXPECT_GE(loc, 0);

    // Ends (20, y) and (180, y); controls both above (visible) or one above, one below (hidden).
    struct Line {
        float y;
        float c2y;  // control 1 is always above
        bool visible;
    };
    // Control 1 lies 15 above each line. The line at 30.5 has controls at 45.5 and 50, both above;
    // the one at 60.5 has 75.5 and 40, one on each side; the one at 90.5 has 105.5 and 110.
    const Line lines[] = {{30.5f, 50, true}, {60.5f, 40, false}, {90.5f, 110, true}};
    auto drawScene2 = [] {
        glViewport(0, 0, kWidth, kHeight);
        glScissor(0, 0, kWidth, kHeight);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_DEPTH_TEST);
        ortho(kWidth, kHeight);
        glColor3f(1, 1, 1);
    };

    // Geometry method: lines with adjacency, control 1, end 1, end 2, control 2.
    drawScene2();
    r().geometryConLineShader()->use();
    glBegin(GL_LINES_ADJACENCY);
    for (const Line& l : lines) {
        // The order is fixed by GL_LINES_ADJACENCY: the line itself is the second and third
        // vertex, and the outer two reach the geometry shader as its neighbours.
        glVertex2f(60, l.y + 15);
        glVertex2f(20, l.y);
        glVertex2f(180, l.y);
        glVertex2f(120, l.c2y);
    }
    glEnd();
    r().geometryConLineShader()->unuse();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    std::vector<unsigned char> px = readBack(kWidth, kHeight);
    for (const Line& l : lines)
        EXPECT_EQ(lineAt(px, 100, int(l.y)) > 128, l.visible) << "geometry method, line at " << l.y;

    // Vertex method: the mesh's line data laid out for it (four points per line, the attributes
    // read from the point before the drawn one to the third after it).
    std::vector<float> positions;
    std::vector<int32_t> stored;
    for (const Line& l : lines) {
        // Three floats make a point and four points a line, so the bases are 0, 4 and 8.
        const int base = int(positions.size() / 3);
        positions.insert(positions.end(), {60, l.y + 15, 0, 20, l.y, 0, 180, l.y, 0, 120, l.c2y, 0});
        stored.insert(stored.end(), {base, base + 1, base + 2, base + 3});
    }
    std::vector<TLineGroupLayout> groups(1);
    // One group describes all three lines: 12 indices in count and indexCount, but 3 primitives.
    groups[0].kind = 3;
    groups[0].count = groups[0].indexCount = int(stored.size());
    groups[0].primitiveCount = 3;
    const TLineSource source{positions.data(), int(positions.size() / 3), stored.data(), 0, 3};
    TLineBufferLayout layout;
    ASSERT_TRUE(layoutLines(conLineVertexShader, source, groups, layout, nullptr));
    const std::vector<float>& v = layout.vertexCopy;
    const std::vector<int32_t>& idx = layout.indexCopy;
    drawScene2();
    TConLineShaderVer& ver = *r().vertexConLineShader();
    glEnableClientState(GL_VERTEX_ARRAY);
    // The arrays are read straight from the vectors, so layout must live until the draw is done
    // and no array buffer may be bound; with one bound, OpenGL would take these addresses as
    // offsets.
    const GLsizei stride = GLsizei(conPointFloats * sizeof(float));
    glVertexPointer(3, GL_FLOAT, stride, v.data() + layout.conFirst);
    // The attributes read the same data, each shifted by one point: i = 0 begins one point before
    // the drawn vertex, i = 1 at the vertex itself, i = 2 one after it. So a shader that handles
    // one vertex sees its neighbours too. Attribute 1 is the one with four components.
    for (int i = 0; i < conLineAttributes; ++i)
        glVertexAttribPointer(GLuint(ver.attribLocations()[size_t(i)]), i == 1 ? 4 : 3, GL_FLOAT, GL_FALSE, stride,
                              v.data() + layout.conFirst + (i - 1) * conPointFloats);
    // The second begin must change nothing: a single end below has to switch all the arrays off
    // again, in the renderer's flags as well.
    ver.begin();
    ver.begin();  // enabled once
    for (int loc : ver.attribLocations())
        EXPECT_TRUE(r().attribArrayFlag(loc));
    glDrawElements(GL_LINES, GLsizei(groups[0].bufferCount), GL_UNSIGNED_INT, idx.data() + groups[0].bufferFirst);
    ver.end();
    glDisableClientState(GL_VERTEX_ARRAY);
    for (int loc : ver.attribLocations())
        EXPECT_FALSE(r().attribArrayFlag(loc));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    px = readBack(kWidth, kHeight);
    for (const Line& l : lines)
        EXPECT_EQ(lineAt(px, 100, int(l.y)) > 128, l.visible) << "vertex method, line at " << l.y;
    glEnable(GL_DEPTH_TEST);
}

namespace {
PFNGLBUFFERDATAPROC realBufferData = nullptr;
// The driver's own function with a target it refuses: a real GL error.
void GLAPIENTRY refusingBufferData(GLenum, GLsizeiptr size, const void* data, GLenum usage) {
    // GL_TEXTURE_2D is no buffer target, so the driver raises GL_INVALID_ENUM and stores nothing.
    realBufferData(GL_TEXTURE_2D, size, data, usage);
}
}  // namespace

TEST_F(GLCanvasTest, BufferObjectsAreDrawnAndAFailedUploadFallsBackToClientArrays) {
    const float quadXY[8] = {40, 20, 160, 20, 160, 100, 40, 100};
    // Drawing is the same for a filled and for a failed buffer: source() supplies an offset into
    // the buffer object or the address of the client array, whichever applies. The array buffer is
    // unbound afterwards, so that later client arrays are read as addresses.
    auto drawFrom = [&](const TGLBuffer& buffer, float red, float green) {
        glViewport(0, 0, kWidth, kHeight);
        glScissor(0, 0, kWidth, kHeight);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_DEPTH_TEST);
        ortho(kWidth, kHeight);
        glColor3f(red, green, 0);
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(2, GL_FLOAT, 0, buffer.source(false, quadXY));
        glDrawArrays(GL_QUADS, 0, 4);
        glDisableClientState(GL_VERTEX_ARRAY);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glEnable(GL_DEPTH_TEST);
    };

    TGLBuffer uploaded;
    ASSERT_TRUE(uploaded.upload(false, quadXY, std::size(quadXY), true));
    EXPECT_NE(uploaded.name(), 0u);
    EXPECT_EQ(uploaded.target(), unsigned(GL_ARRAY_BUFFER));
    GLint bound = -1;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);  // unbound after the upload
    drawFrom(uploaded, 1, 0);
    std::vector<unsigned char> px = readBack(kWidth, kHeight);
    EXPECT_EQ(at(px, 100, 60), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(at(px, 20, 60), (std::vector<int>{0, 0, 0}));
    uploaded.release();
    EXPECT_EQ(uploaded.name(), 0u);

    TGLBuffer elements;
    const GLuint indices[4] = {0, 1, 2, 3};
    ASSERT_TRUE(elements.upload(true, indices, std::size(indices), false));
    EXPECT_EQ(elements.target(), unsigned(GL_ELEMENT_ARRAY_BUFFER));
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &bound);
    EXPECT_EQ(GLuint(bound), elements.name());  // left bound
    // Unlike the vertex buffer, the index buffer stays bound after its upload, so it is unbound by
    // hand; otherwise a later draw with client indices would take their address as an offset.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    elements.release();

    // glBufferData is a GLEW macro for this function pointer, so changing it redirects the
    // upload's call. It is put back straight after the upload and before the checks.
    realBufferData = __glewBufferData;
    __glewBufferData = refusingBufferData;
    TGLBuffer refused;
    const bool ok = refused.upload(false, quadXY, std::size(quadXY), true);
    __glewBufferData = realBufferData;
    EXPECT_FALSE(ok);
    EXPECT_EQ(refused.name(), 0u);
    // Green and not red this time, so a picture left from the first draw cannot pass for this one.
    // The buffer's name is 0, and the quad comes from the client array.
    drawFrom(refused, 0, 1);
    px = readBack(kWidth, kHeight);
    EXPECT_EQ(at(px, 100, 60), (std::vector<int>{0, 255, 0}));
    // The error raised by the refused upload was read during the upload and does not stay behind.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GLCanvasTest, ScreenshotOfTheTestFrame) {
    r().frameBufferObject().release();
    r().editSettings().frameRenderMethod = frameFBO;
    env().host.samples = 4;
    env().host.draw = [this] {
        drawScene(kWidth, kHeight);
        // A white conditional line across both halves, drawn through the geometry shader.
        if (r().geometryConLineShader()) {
            glDisable(GL_DEPTH_TEST);
            glColor3f(1, 1, 1);
            r().geometryConLineShader()->use();
            glBegin(GL_LINES_ADJACENCY);
            // The controls at y 100 and 90 both lie above the line at 60.5, so it is visible.
            glVertex2f(60, 100);
            glVertex2f(20, 60.5f);
            glVertex2f(180, 60.5f);
            glVertex2f(120, 90);
            glEnd();
            r().geometryConLineShader()->unuse();
            glEnable(GL_DEPTH_TEST);
        }
    };
    r().presentFrame(kWidth, kHeight);
    const std::vector<unsigned char> px = readBack(kWidth, kHeight);
    wxImage image(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // wxImage counts rows from the top and OpenGL from the bottom, so image row 0 is taken
            // from pixel row 119.
            const std::vector<int> c = at(px, x, kHeight - 1 - y);
            image.SetRGB(x, y, (unsigned char)c[0], (unsigned char)c[1], (unsigned char)c[2]);
        }
    const std::string path = std::string(ZARVO_TEST_OUTPUT_DIR) + "/render_canvas_frame.png";
    EXPECT_TRUE(image.SaveFile(wxString::FromUTF8(path.c_str()), wxBITMAP_TYPE_PNG));
    // Column 100 lies in the blue gap between the rectangles, so red can only come from the white
    // line.
    EXPECT_GT(lineAt(px, 100, 60), 200);
}

TEST_F(GLCanvasTest, FrontBufferReuseIsCheckedOnce) {
    // Method 1 draws only over the last frame: the front buffer must still hold it after a
    // swap. Under a compositor it may not; then the basic method takes over, with a log line.
    zarvo_test::LogCapture log;
    r().frameBufferObject().release();
    r().editSettings().frameRenderMethod = frameReUseFront;
    env().host.draw = [] { drawScene(kWidth, kHeight); };
    const int frames = env().host.frames;
    env().canvas->Refresh(false);
    env().canvas->Update();
    // The check needs a frame that has been swapped, so it is done while painting; events are
    // handled until it has its result.
    for (int i = 0; i < 100 && !r().frontBufferReuseChecked(); ++i) {
        wxTheApp->Yield(true);
        wxMilliSleep(5);
    }
    EXPECT_GT(env().host.frames, frames);
    ASSERT_TRUE(r().frontBufferReuseChecked());
    // Either result is right, since it depends on whether a compositor is at work. What must hold
    // is that the method and the log line fit together.
    if (r().settings().frameRenderMethod == frameReUseFront)
        EXPECT_TRUE(log.has(logLevelInfo, "The front buffer keeps the last frame, it will be re-used.")) << log.dump();
    else
        EXPECT_TRUE(log.hasWarning("The front buffer does not keep the last frame here (compositing), the basic "
                                   "frame render method will be used."))
            << log.dump();
    ASSERT_TRUE(env().canvas->makeCurrent());

    // A window restored from the front buffer: the state cache is switched off on the way, and
    // where the check passed the last frame shows again.
    const bool frontKept = r().settings().frameRenderMethod == frameReUseFront;
    r().editSettings().frameRenderMethod = frameReUseFront;
    // The back buffer is made black first, so the scene found in it later must have come from the
    // front buffer. Lighting is switched on so that its switching off can be seen, both in the
    // cache and in the driver.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDrawBuffer(GL_BACK);
    glClearColor(0, 0, 0, 1);
    glScissor(0, 0, kWidth, kHeight);
    glClear(GL_COLOR_BUFFER_BIT);
    r().setCap(TGLCap::lighting, true);
    r().copyFromFrontBuffer(TRect(0, 0, kWidth, kHeight));
    EXPECT_FALSE(r().capOn(TGLCap::lighting));
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(r().capOn(TGLCap::depthTest));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    if (frontKept) {
        const std::vector<unsigned char> px = readBack(kWidth, kHeight);
        EXPECT_EQ(at(px, 50, 60), (std::vector<int>{255, 0, 0}));
        EXPECT_EQ(at(px, 150, 60), (std::vector<int>{0, 255, 0}));
    }
    // The copy may leave another read buffer set and has switched the depth test off; both are put
    // back, the latter through the cache.
    glReadBuffer(GL_BACK);
    r().setCap(TGLCap::depthTest, true);
    r().editSettings().frameRenderMethod = frameFBO;
}

TEST_F(GLCanvasTest, AntiAliasingChangeReleasesTheFrameBuffer) {
    r().editSettings().frameRenderMethod = frameFBO;
    env().host.draw = [] { drawScene(kWidth, kHeight); };
    r().presentFrame(kWidth, kHeight);
    ASSERT_TRUE(r().frameBufferObject().exists());
    const int redraws = env().host.redrawAll;
    // Option 3 leaves the frame buffer object alone. Option 9 releases it, since its sample count
    // is fixed when it is made, and asks for one redraw of all windows.
    r().libraryOptionChanged(3);
    EXPECT_TRUE(r().frameBufferObject().exists());
    r().libraryOptionChanged(9);
    EXPECT_FALSE(r().frameBufferObject().exists());
    EXPECT_EQ(env().host.redrawAll, redraws + 1);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

namespace {
class FixedColors : public TRenderColorSource {
public:
    // An unknown key answers false and leaves the colour as it was, which is how the test reaches
    // the black fallback.
    bool color(const char* key, TVec4& rgba) const override {
        const std::string k = key;
        if (k == "LDraw_altRenObjMissing")
            rgba = TVec4(1, 0, 1, 1);
        else if (k == "editor_partSel")
            rgba = TVec4(0, 1, 1, 1);
        else if (k == "xAxis")
            rgba = TVec4(1, 0, 0, 1);
        else if (k == "yAxis")
            rgba = TVec4(0, 1, 0, 1);
        else if (k == "zAxis")
            rgba = TVec4(0, 0, 1, 1);
        else
            return false;
        return true;
    }
};
}  // namespace

TEST_F(GLCanvasTest, PlaceholdersFramesHighlightsAndTheAxisCross) {
    FixedColors colors;
    setRenderColorSource(&colors);
    TPlaceholderObject missing(phMissing);
    EXPECT_FLOAT_EQ(missing.color()[0], 1);
    EXPECT_FLOAT_EQ(missing.color()[1], 0);
    EXPECT_EQ(missing.bounds().extMax().x, 4);
    // Kind 9 has no colour of its own and ends up as opaque black.
    TPlaceholderObject odd(9);
    EXPECT_FLOAT_EQ(odd.color()[0], 0);
    EXPECT_FLOAT_EQ(odd.color()[3], 1);

    // The list draws the axis lines in the colour applied before it.
    glViewport(0, 0, kWidth, kHeight);
    glScissor(0, 0, kWidth, kHeight);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // 20 units over 200 pixels and 12 over 120 give 10 pixels per unit both ways, with the centre
    // at (100, 60).
    glOrtho(-10, 10, -6, 6, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    EXPECT_TRUE(missing.listDirty());
    missing.draw(0);  // builds the list first
    ASSERT_NE(missing.displayList(), 0u);
    EXPECT_FALSE(missing.listDirty());
    std::vector<unsigned char> px = readBack(kWidth, kHeight);
    EXPECT_EQ(at(px, 100 + 20, 60)[0], 255);  // on the x axis, 2 units right of the centre
    EXPECT_EQ(at(px, 100 + 20, 60)[2], 255);
    missing.releaseList();
    EXPECT_TRUE(missing.listDirty());

    // 0 stands for no highlight: there is no colour, and the answer false tells the caller that
    // none was applied.
    EXPECT_EQ(getHighlightColor(0), nullptr);
    EXPECT_FALSE(applyHighlightColor(0));
    ASSERT_NE(getHighlightColor(1), nullptr);
    EXPECT_FLOAT_EQ(getHighlightColor(1)[1], 1);
    EXPECT_TRUE(applyHighlightColor(-1));  // hot: not in the table, black

    // Arrowheads that start at the tip collapse onto it; the pick rectangles have no width.
    std::vector<TQuad3> quads;
    TMatrix shift;
    shift.translate(1, 2, 3);
    // With a list passed in, the cross gives its pick rectangles, two for each axis and so 6 in
    // all, moved by the matrix: the x axis from -5 to 5 becomes -4 to 6, at y 2.
    drawAxisCross(5, 1, 0.5f, &quads, &shift);
    ASSERT_EQ(quads.size(), 6u);
    EXPECT_FLOAT_EQ(quads[0].corners[0].x, -5 + 1);  // x axis, plane xy: -a..a along x
    EXPECT_FLOAT_EQ(quads[0].corners[0].y, 2);      // zero width across
    EXPECT_FLOAT_EQ(quads[0].corners[1].y, 2);
    EXPECT_FLOAT_EQ(quads[0].corners[2].x, 5 + 1);
    quads.clear();
    // Without a matrix the corners stay in place. Heads that start at half of the length 5 leave
    // 2.5, so the rectangle now has a width, from -2.5 to 2.5.
    drawAxisCross(5, 0.5f, 1, &quads, nullptr);
    EXPECT_FLOAT_EQ(quads[2].corners[0].y, -5);  // y axis, plane yx, across x: -d..d with d = 2.5
    EXPECT_FLOAT_EQ(quads[2].corners[0].x, -2.5f);
    // The source is a local object, so it is taken out before it goes out of scope.
    setRenderColorSource(nullptr);
    glEnable(GL_DEPTH_TEST);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GLCanvasTest, ARequestedVersionStillGivesACompatibilityContext) {
    zarvo_test::LogCapture log;
    TGLRenderer second;
    second.editSettings().reqVersion = TVersionNr(3, 3);
    // The global renderer has to be the one whose context is being made; it is changed back below,
    // once the second window is gone.
    setGlRenderer(&second);
    auto* frame = new wxFrame(nullptr, wxID_ANY, wxS("Zarvo OpenGL version test"));
    auto* canvas = new TGLCanvas(frame, TGLCanvas::defaultDisplayAttributes(), second, nullptr);
    frame->SetClientSize(64, 64);
    frame->Show();
    for (int i = 0; i < 200 && !canvas->IsShownOnScreen(); ++i) {
        wxTheApp->Yield(true);
        wxMilliSleep(5);
    }
    const bool made = canvas->createContext();
    EXPECT_TRUE(made) << log.dump();
    if (made) {
        EXPECT_TRUE(log.has(logLevelInfo, "Main.cfg requests to use OpenGL version 3.3, will try to force it."));
        GLint mask = 0;
        // Immediate mode and display lists are missing from a core profile, so the compatibility
        // bit has to be set and the core bit clear.
        glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &mask);
        EXPECT_NE(mask & GL_CONTEXT_COMPATIBILITY_PROFILE_BIT, 0);
        EXPECT_EQ(mask & GL_CONTEXT_CORE_PROFILE_BIT, 0);
        // Immediate mode and display lists work.
        const GLuint list = glGenLists(1);
        glNewList(list, GL_COMPILE);
        glBegin(GL_LINES);
        glVertex2f(0, 0);
        glVertex2f(1, 1);
        glEnd();
        glEndList();
        glDeleteLists(list, 1);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        // A driver that gives a newer version says so; the context is used all the same.
        if (second.caps().glVersion != TVersionNr(3, 3)) {
            EXPECT_TRUE(log.hasError("Could not force OpenGL 3.3 profile."));
        }
    }
    // Deletes the canvas with it, while the second renderer it refers to is still alive.
    delete frame;
    setGlRenderer(&r());
    ASSERT_TRUE(env().canvas->makeCurrent());
    // The second canvas took its way of making the context current with it; a lock counts
    // only when the context could be made current.
    TGLContextLock::lower();
    {
        TGLContextLock lock;
        EXPECT_FALSE(lock.held());
        EXPECT_EQ(TGLContextLock::nesting(), 0);
    }
    TGLContextLock::setMakeCurrent([] { return env().canvas->makeCurrent(); });
    {
        TGLContextLock lock;
        EXPECT_TRUE(lock.held());
        EXPECT_EQ(TGLContextLock::nesting(), 1);
    }
    TGLContextLock::raise();
}

TEST_F(GLCanvasTest, ShaderFailuresAreLoggedAndLeaveNoProgram) {
    zarvo_test::TempDir dir;
    ASSERT_TRUE(zarvo_test::writeBytes(dir.file("blank.vsl"), "  \r\n\t\r\n\r\n"));
    // The file can be read but does not compile, since nothing is not declared.
    ASSERT_TRUE(zarvo_test::writeBytes(dir.file("bad.vsl"), "#version 120\nvoid main() { gl_Position = nothing; }\n"));
    TString folder(dir.path(), true);
    folder.setPathDelim(true);
    // From here on shaders are looked for in the temporary folder. The shipped folder is set again
    // at the end, because later tests load the real shaders from it.
    setResourcesFolder(folder);
    const std::string shown = dir.path() + "/";
    zarvo_test::LogCapture log;

    TShader blank;
    blank.create(true, shaderVertex);
    ASSERT_NE(blank.shader(), 0u);
    EXPECT_FALSE(blank.loadFile(TString("blank.vsl"), log.sink()));
    EXPECT_TRUE(log.hasError("Shader file\"" + shown + "blank.vsl\" seems to be empty.")) << log.dump();
    EXPECT_FALSE(blank.loadFile(TString("none.vsl"), log.sink()));
    EXPECT_TRUE(log.hasError("Could not open shader file \"" + shown + "none.vsl\".")) << log.dump();

    TShader bad;
    bad.create(true, shaderVertex);
    // Loading does not look at the code, so it succeeds here; the mistake shows when the shader is
    // compiled.
    ASSERT_TRUE(bad.loadFile(TString("bad.vsl"), log.sink()));
    EXPECT_FALSE(bad.compile(log.sink(), "bad"));
    EXPECT_TRUE(log.contains("Compiling of shader \"bad\" failed, driver reports: ")) << log.dump();

    TShader none;
    // 7 is no kind of shader, so no shader object is made, and compiling must answer false for it.
    none.create(true, 7);
    EXPECT_EQ(none.shader(), 0u);
    EXPECT_FALSE(none.compile(log.sink(), "none"));

    // The shipped files are missing here: the program is not usable and says so.
    TConLineShaderVer ver(true);
    // The program object exists although init fails, so a name other than 0 does not mean that the
    // method can be used; the answer of init decides.
    ASSERT_NE(ver.program(), 0u);
    EXPECT_FALSE(ver.init());
    EXPECT_TRUE(log.has(logLevelProgress,
                        "Conditional line rendering using the vertex shader(VS) method, will not be available."));
    TConLineShaderGeo geo(true);
    EXPECT_FALSE(geo.init());
    EXPECT_TRUE(log.has(logLevelProgress,
                        "Conditional line rendering using the geometry shader(GS) method, will not be available."));
    setResourcesFolder(TString(ZARVO_SOURCE_RESOURCES, true));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GLCanvasTest, TextureLimitsArePublishedAndTexturesDeleted) {
    EXPECT_EQ(textureLimits().maxTextureSize, r().caps().maxTextureSize);
    EXPECT_EQ(textureLimits().npotWorkaround, r().caps().npotWorkaround);
    TImageData image;
    ASSERT_TRUE(image.create(4, 4, true));
    TTexture* t = r().textureFor(&image);
    ASSERT_NE(t, nullptr);
    GLuint name = 0;
    glGenTextures(1, &name);
    // A generated name becomes a texture when it is first bound; before that glIsTexture would
    // answer false.
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels());
    glBindTexture(GL_TEXTURE_2D, 0);
    // Handing over the name makes the renderer's texture its owner, so freeTextures has to delete
    // it in the driver as well.
    t->setUploaded(name);
    EXPECT_TRUE(glIsTexture(name));
    r().freeTextures();
    EXPECT_FALSE(glIsTexture(name));
    EXPECT_TRUE(r().namedTextures().empty());
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Text drawn into a frame buffer object through the glyph pages: ink where the glyphs are and
// nowhere else, a slot range starting at the pen, vertical text, and pages uploaded again after
// the context's textures were released.
TEST_F(GLCanvasTest, TextStringsAreDrawnWhereTheirGlyphsAre) {
    if (zarvo_test::dejaVuSansFile().empty())
        GTEST_SKIP() << "DejaVu Sans is not installed (package fonts-dejavu-core); skipping";
    constexpr int w = 240, h = 120;
    TFontManager fonts;
    TStringList noFolders;
    fonts.init(noFolders);
    TFontGLLink link(fonts);
    TFontRef big, small;
    big.set(TString("big"), TString("DejaVuSans"), 20);
    small.set(TString("small"), TString("DejaVuSans"), 12);
    TFontTexture* face = fonts.prepFace(big);
    ASSERT_TRUE(face->hasFace());

    // The text goes into a frame buffer object of its own, so the result does not depend on the
    // size of the window or on what covers it.
    GLuint fbo = 0, color = 0;
    glGenFramebuffers(1, &fbo);
    glGenRenderbuffers(1, &color);
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    // The GUI's pixel space: y down, integer coordinates at pixel centres.
    auto begin = [] {
        glViewport(0, 0, w, h);
        glScissor(0, 0, w, h);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, w, h, 0, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // With this projection whole numbers lie on the edges between pixels; half a unit moves
        // them to the centres, so glyph texels and pixels line up.
        glTranslatef(0.5f, 0.5f, 0);
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    };
    // Red channel, rows top-down.
    auto pixels = [] {
        glFinish();
        std::vector<unsigned char> px(size_t(w) * size_t(h) * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        std::vector<int> red(size_t(w) * size_t(h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                red[size_t(y) * w + size_t(x)] = px[(size_t(h - 1 - y) * w + size_t(x)) * 4];
        return red;
    };
    struct Box {
        // Starts inside out, so that the first bright pixel sets all four sides; a picture without
        // ink keeps right and bottom at -1.
        int left = w, top = h, right = -1, bottom = -1, ink = 0;
    };
    // Bounds of the pixels brighter than half.
    auto inkBox = [](const std::vector<int>& red) {
        Box b;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (red[size_t(y) * w + size_t(x)] > 127) {
                    b.left = std::min(b.left, x);
                    b.right = std::max(b.right, x);
                    b.top = std::min(b.top, y);
                    b.bottom = std::max(b.bottom, y);
                    ++b.ink;
                }
        return b;
    };

    // Whole text: the ink spans the measured size from the pen, capitals reaching up from the
    // baseline and the g below it.
    TGLText text;
    text.updateText(TString("Zarvo Hg"), face);
    text.getSize();
    begin();
    const int penX = 10, penY = 10;
    // The answer is the advance of what was drawn, not the extent of its ink. The pen's y is the
    // top of the line; the baseline lies face->baseline() below it.
    EXPECT_EQ(drawGLText(text, float(penX), float(penY), true), text.width());
    Box all = inkBox(pixels());
    const int baseline = penY + face->baseline();
    EXPECT_GT(all.ink, 100);
    EXPECT_NEAR(all.left, penX + 1, 2);                    // Z's small left bearing
    EXPECT_NEAR(all.right, penX + text.width() - 2, 3);    // g ends just before its advance
    EXPECT_NEAR(all.top, baseline - 14, 2);                // cap height of 20 px DejaVu Sans
    EXPECT_GT(all.bottom, baseline + 2);                   // the g's descender
    EXPECT_LE(all.bottom, penY + face->lineHeight() + 1);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // Slots 2 to 4 ("rvo") start at the pen: the advance of "Za" is not added.
    TGLText rvo;
    rvo.updateText(TString("rvo"), face);
    rvo.getSize();
    begin();
    // The range includes both ends: Z and a are slots 0 and 1, so 2 to 4 are r, v and o. Its
    // advance must equal that of the same three letters as a text of their own.
    EXPECT_EQ(drawGLText(text, float(penX), float(penY), true, 2, 4), rvo.width());
    Box part = inkBox(pixels());
    EXPECT_GT(part.ink, 20);
    EXPECT_NEAR(part.left, penX + 1, 2);
    EXPECT_LE(part.right, penX + rvo.width() + 1);

    // Vertical text goes up from the pen with the baseline to the right of it.
    begin();
    // Range 0 to -1 is the whole text. The measured width now runs upward, from row 110 to about
    // 110 minus the width.
    drawGLText(text, 200, 110, true, 0, -1, true);
    Box up = inkBox(pixels());
    EXPECT_GT(up.bottom - up.top, up.right - up.left);
    EXPECT_NEAR(up.bottom, 110 - 1, 3);
    EXPECT_NEAR(up.top, 110 - text.width() + 2, 3);
    EXPECT_GE(up.left, 200 - 1);

    // The context's textures go: the pages are released and uploaded again on the next draw.
    GLint bound = 0;
    int cell = 0;
    // The page that holds the first glyph stands for all of them; its texture name is kept to see
    // it deleted.
    TGlyphAtlas* page = face->pageOfSlot(text.glyphs()[0], cell);
    ASSERT_NE(page, nullptr);
    const GLuint oldName = page->texture().glName();
    EXPECT_TRUE(glIsTexture(oldName));
    link.dropGlyphTextures();
    EXPECT_FALSE(glIsTexture(oldName));
    EXPECT_EQ(face->pageCount(), 0);
    begin();
    drawGLText(text, float(penX), float(penY), true);
    Box again = inkBox(pixels());
    // The pages were made anew, so the same ink in the same place shows that glyphs and texture
    // coordinates were rebuilt as before.
    EXPECT_EQ(again.ink, all.ink);
    EXPECT_EQ(again.left, all.left);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_NE(bound, 0);

    // The screenshot: three sizes and directions; a failed face draws nothing and answers 0.
    begin();
    TGLText line1, line2, line3, line4;
    line1.updateText(TString("Zarvo Hg 0123"), face);
    drawGLText(line1, 10, 8, true);
    line2.updateText(TString(u"The quick brown fox jumps \u00e9\u00e8 \u2192 [ok]"), fonts.prepFace(small));
    glColor3f(1, 0.8f, 0.2f);
    drawGLText(line2, 10, 40, false);
    line3.updateText(TString("Up"), face);
    drawGLText(line3, 220, 110, true, 0, -1, true);
    // The font file does not exist, so the face has no glyphs, and drawing with it must be
    // harmless.
    TFontTexture failedFace(nullptr, TString("\\nowhere\\none.ttf"), 12);
    failedFace.loadFont(nullptr);
    line4.updateText(TString("nothing"), &failedFace);
    EXPECT_EQ(drawGLText(line4, 10, 70, true), 0);
    // The builder works in two passes over the same text: the first counts the quads,
    // finishCounting ends it, and the second writes them from the pen that was set in between.
    TGuiQuadBuilder builder;
    TGLText batched;
    batched.updateText(TString("Batched quads"), fonts.prepFace(small));
    batched.buildQuads(true, builder);
    builder.finishCounting();
    builder.setPen(10, 80);
    batched.buildQuads(false, builder);
    glColor3f(0.4f, 1, 0.4f);
    drawQuadBatches(builder);
    const std::vector<int> shot = pixels();
    std::vector<unsigned char> rgba(size_t(w) * size_t(h) * 4);
    // Read a second time because pixels() keeps the red channel alone, and the picture needs all
    // the colours.
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    wxImage image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = &rgba[(size_t(h - 1 - y) * w + size_t(x)) * 4];
            image.SetRGB(x, y, p[0], p[1], p[2]);
        }
    const std::string path = std::string(ZARVO_TEST_OUTPUT_DIR) + "/render_text.png";
    EXPECT_TRUE(image.SaveFile(wxString::FromUTF8(path.c_str()), wxBITMAP_TYPE_PNG));
    // The quad batch landed under its pen: ink in rows 80 to 80 + line height.
    int batchInk = 0;
    // The batch is drawn with a red of 0.4, at most 102 of 255, so the limit is 60 here; the 127
    // of inkBox would find nothing.
    for (int y = 80; y < 80 + 16; ++y)
        for (int x = 10; x < 120; ++x)
            batchInk += shot[size_t(y) * w + size_t(x)] > 60;
    EXPECT_GT(batchInk, 30);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, 0);
    // The window's framebuffer is bound again before the object is deleted, and the states
    // switched on by begin are taken back for the tests that follow.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteRenderbuffers(1, &color);
    glDeleteFramebuffers(1, &fbo);
    glEnable(GL_DEPTH_TEST);
    fonts.deinit();  // deletes the page textures while the context is current
}

namespace {
// Sends a key event of that type to the canvas; answers whether wx was told to go on with it.
bool sendKey(TGLCanvas& canvas, wxEventType type, int keyCode, bool ctrl) {
    wxKeyEvent e(type);
    e.m_keyCode = keyCode;
    e.SetControlDown(ctrl);
    e.SetEventObject(&canvas);
    // The event is handled before the call returns, so the skip mark can be read right after it:
    // true means that wx goes on with the key.
    canvas.GetEventHandler()->ProcessEvent(e);
    return e.GetSkipped();
}
}  // namespace

TEST_F(GLCanvasTest, KeysReachTheHostAsRecordsOncePerPress) {
    TGLCanvas& canvas = *env().canvas;
    std::vector<TGuiInputEvent>& keys = env().host.keys;
    keys.clear();
    // CTRL+1 with a character event between (as GTK sends it): one record, from the character.
    sendKey(canvas, wxEVT_KEY_DOWN, '1', true);
    sendKey(canvas, wxEVT_CHAR, '1', true);
    sendKey(canvas, wxEVT_KEY_UP, '1', true);
    ASSERT_EQ(keys.size(), 1u);
    // The key's number times 8 leaves room for the modifiers below it: '1' is 27 and CTRL adds 1,
    // which gives 217. The next digit, '2', is 28 and gives 225.
    EXPECT_EQ(keys[0].getHotKey(), 27 * 8 + 1);
    // Without the character event the key-up brings it.
    sendKey(canvas, wxEVT_KEY_DOWN, '2', true);
    EXPECT_FALSE(sendKey(canvas, wxEVT_KEY_UP, '2', true));  // handled: not skipped
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[1].getHotKey(), 28 * 8 + 1);
    // A letter's key-up is no key; wx goes on with it.
    sendKey(canvas, wxEVT_KEY_DOWN, 'A', false);
    EXPECT_TRUE(sendKey(canvas, wxEVT_KEY_UP, 'A', false));
    EXPECT_EQ(keys.size(), 2u);
}

TEST_F(GLCanvasTest, AnInactiveCanvasIgnoresKeysAndKeepsItsQueuedMove) {
    TGLCanvas& canvas = *env().canvas;
    std::vector<TGuiInputEvent>& keys = env().host.keys;
    keys.clear();
    // The whole press falls into the inactive time and must leave nothing behind; after the switch
    // back a new press gives exactly one record.
    canvas.setActive(false);
    sendKey(canvas, wxEVT_KEY_DOWN, '1', true);
    sendKey(canvas, wxEVT_CHAR, '1', true);
    sendKey(canvas, wxEVT_KEY_UP, '1', true);
    EXPECT_TRUE(keys.empty());
    canvas.setActive(true);
    sendKey(canvas, wxEVT_KEY_DOWN, '1', true);
    sendKey(canvas, wxEVT_CHAR, '1', true);
    EXPECT_EQ(keys.size(), 1u);
}

TEST_F(GLCanvasTest, ZzDeinitReleasesEverythingAndInitWorksAgain) {
    const int releases = env().host.releases;
    // A frame is presented first, so that there is something to release. Releasing must reach all
    // three links, and the shaders must load again afterwards.
    r().presentFrame(kWidth, kHeight);
    r().deinitPlatform();
    EXPECT_FALSE(r().caps().platformReady);
    EXPECT_EQ(r().vertexConLineShader(), nullptr);
    EXPECT_EQ(r().geometryConLineShader(), nullptr);
    EXPECT_FALSE(r().frameBufferObject().exists());
    EXPECT_EQ(env().host.releases, releases + 3);  // fonts, windows, library
    ASSERT_TRUE(r().initPlatform());
    EXPECT_NE(r().vertexConLineShader(), nullptr);
    EXPECT_NE(r().geometryConLineShader(), nullptr);
}
