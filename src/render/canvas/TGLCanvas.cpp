/*
 * Creates the wx window's OpenGL context, hands each paint to the renderer and passes input on to
 * the host. Nothing is drawn or forwarded until createContext has succeeded, because the paint,
 * size, mouse and key handlers test glReady_ first. GL work follows a fixed order: make the
 * context current, raise TGLContextLock, call the renderer, lower the lock. Mouse events are
 * copied into plain records for mouse_, while keys_ follows the down, character and up events and
 * decides which key-ups reach the host. The host pointer may be null, so it is tested before use.
 */
#include <GL/glew.h>
#include <X11/Xlib.h>

#include "render/canvas/TGLCanvas.h"


#include <wx/dcclient.h>

#include <cstdlib>

#include "foundation/TLogManager.h"
#include "foundation/TTimeUtils.h"
#include "render/canvas/TCanvasKeys.h"
#include "render/gl/TGLContextLock.h"
#include "render/gl/TGLProbeApi.h"
#include "render/gl/TGLRenderer.h"

// The extern declaration in the header gives this constant external linkage; a namespace-scope
// const would otherwise be private to this file.
const wxEventType notifyBridgeEventType = wxNewEventType();

namespace {
// The canvas whose context TGLContextLock makes current.
TGLCanvas* lockCanvas = nullptr;

// The front-buffer check through the canvas's own buffers (context current).
class CanvasFrontProbe : public TFrontBufferProbe {
public:
    explicit CanvasFrontProbe(TGLCanvas& canvas, bool fbo) : canvas_(canvas), fbo_(fbo) {}
    void fillBack(unsigned char red, unsigned char green, unsigned char blue) override {
        // GL_BACK names a buffer of the window's own framebuffer, so framebuffer 0 has to be bound
        // before glDrawBuffer. Without framebuffer support the GLEW entry point may be null and
        // must not be called.
        if (fbo_)
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDrawBuffer(GL_BACK);
        // glClear honours the scissor rectangle, so the test is off while the whole buffer is
        // filled. It is switched on afterwards whatever its state was before.
        glDisable(GL_SCISSOR_TEST);
        glClearColor(red / 255.0f, green / 255.0f, blue / 255.0f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
    }
    void swapBuffers() override { canvas_.SwapBuffers(); }
    // Reads rows counted from the bottom edge, as OpenGL does, into tightly packed RGBA: 100
    // pixels by 2 rows give 800 bytes. On failure the result is false and the contents of out must
    // not be relied on.
    bool readFront(int y, int width, int rows, std::vector<unsigned char>& out) override {
        out.assign(size_t(width) * size_t(rows) * 4, 0);
        // Errors left by earlier calls are drained first, so that the check at the end speaks only
        // for this read.
        while (glGetError() != GL_NO_ERROR) {
        }
        GLint oldRead = 0;
        glGetIntegerv(GL_READ_BUFFER, &oldRead);
        glReadBuffer(GL_FRONT);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, y, width, rows, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
        glReadBuffer(GLenum(oldRead));
        return glGetError() == GL_NO_ERROR;
    }

private:
    TGLCanvas& canvas_;
    bool fbo_;
};
}

wxBEGIN_EVENT_TABLE(TGLCanvas, wxGLCanvas)
    EVT_PAINT(TGLCanvas::onPaint)
    EVT_ERASE_BACKGROUND(TGLCanvas::onEraseBackground)
    EVT_SIZE(TGLCanvas::onSize)
    EVT_LEFT_DOWN(TGLCanvas::onMouse)
    EVT_LEFT_UP(TGLCanvas::onMouse)
    EVT_MIDDLE_DOWN(TGLCanvas::onMouse)
    EVT_MIDDLE_UP(TGLCanvas::onMouse)
    EVT_RIGHT_DOWN(TGLCanvas::onMouse)
    EVT_RIGHT_UP(TGLCanvas::onMouse)
    EVT_MOTION(TGLCanvas::onMouse)
    EVT_LEFT_DCLICK(TGLCanvas::onMouse)
    EVT_MOUSEWHEEL(TGLCanvas::onMouse)
    EVT_LEAVE_WINDOW(TGLCanvas::onLeave)
    EVT_KEY_DOWN(TGLCanvas::onKeyDown)
    EVT_CHAR(TGLCanvas::onChar)
    EVT_KEY_UP(TGLCanvas::onKeyUp)
wxEND_EVENT_TABLE()

TGLCanvas::TGLCanvas(wxWindow* parent, const wxGLAttributes& displayAttributes, TGLRenderer& renderer,
                     TGLCanvasHost* host)
    : wxGLCanvas(parent, displayAttributes, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS,
                 wxS("GLCanvas")),
      renderer_(renderer),
      host_(host) {}

// The order matters: the renderer needs the context current to release its GL objects, so the
// context goes last. If it cannot be made current, the renderer's clean-up is left out.
TGLCanvas::~TGLCanvas() {
    if (glReady_ && context_ && SetCurrent(*context_)) {
        TGLContextLock::raise();
        renderer_.deinitPlatform();
        TGLContextLock::lower();
    }
    // The registered callback captures this pointer and must not outlive the canvas. Another
    // canvas may have registered since, and its callback then stays in place.
    if (lockCanvas == this) {
        TGLContextLock::setMakeCurrent(nullptr);
        lockCanvas = nullptr;
    }
    if (host_)
        host_->setCanvas(nullptr);
    context_.reset();
}

wxGLAttributes TGLCanvas::defaultDisplayAttributes() {
    wxGLAttributes withAlpha;
    withAlpha.PlatformDefaults().RGBA().MinRGBA(8, 8, 8, 8).DoubleBuffer().Depth(24).EndList();
    // The display is asked first, since creating a canvas with attributes it does not support
    // would fail. The second list is returned without such a test.
    if (wxGLCanvas::IsDisplaySupported(withAlpha))
        return withAlpha;
    wxGLAttributes noAlpha;
    noAlpha.PlatformDefaults().RGBA().DoubleBuffer().Depth(24).EndList();
    return noAlpha;
}

void TGLCanvas::preferX11Backend() {
    // Keeps a backend the user set.
    setenv("GDK_BACKEND", "x11", 0);
}

bool TGLCanvas::makeCurrent() { return context_ && SetCurrent(*context_); }

// Runs in stages: create the context, make it current, load the entry points, start the renderer,
// then register with the lock and the host. Each stage needs the one before it, and a failure
// returns false with glReady_ still unset on a first call, which keeps the handlers idle.
bool TGLCanvas::createContext() {
    TLogSink* log = defaultLog();
    int requested[2] = {0, 0};
    const bool forced = renderer_.getRequestedVersion(requested);
    if (forced) {
        logIf(log, logLevelInfo, "Main.cfg requests to use OpenGL version %i.%i, will try to force it.", requested[0],
              requested[1]);
        // Immediate mode and display lists are used: always a compatibility profile.
        wxGLContextAttrs attrs;
        attrs.CompatibilityProfile().OGLVersion(requested[0], requested[1]).EndList();
        context_ = std::make_unique<wxGLContext>(this, nullptr, &attrs);
    } else {
        context_ = std::make_unique<wxGLContext>(this);
    }
    // A context object exists even when its creation failed, so it is dropped here; makeCurrent
    // then returns false instead of using it.
    if (!context_->IsOK()) {
        logIf(log, logLevelError, "Could not create OpenGL context.");
        context_.reset();
        return false;
    }
    // A frame whose showing the toolkit still defers gives the canvas no X window yet, and no
    // context can be made current without one: raising the frame shows it now.
    auto windowReady = [this] {
        if (!GetXWindow())
            if (wxWindow* parent = GetParent()) {
                parent->Show(true);
                parent->Raise();
            }
        return GetXWindow() != 0;
    };
    if (!windowReady() || !SetCurrent(*context_)) {
        logIf(log, logLevelWarning,
              "Could not make the newly created OpenGL context current, will try alternative method.");
        if (wxWindow* parent = GetParent()) {
            parent->Show(true);
            parent->Raise();
        }
        // windowReady is asked again because showing the parent may only now have produced the X
        // window. The short circuit keeps SetCurrent from running without one.
        if (!windowReady() || !SetCurrent(*context_)) {
            logIf(log, logLevelError, "Fatal: Could not make the newly created OpenGL context current.");
            return false;
        }
    }
    TGLContextLock::raise();
    // The destructor lowers the lock on every return below, the failure paths included.
    struct Lower {
        ~Lower() { TGLContextLock::lower(); }
    } lower;

    // Must be set before glewInit, which needs a current context; it makes GLEW load entry points
    // that the driver does not list as extensions.
    glewExperimental = GL_TRUE;
    const GLenum err = glewInit();
    // GLEW's GLX build may report a missing GLX display on some set-ups although the GL entry
    // points were loaded; only a context without any OpenGL counts as a failure.
    if (err != GLEW_OK && !(err == GLEW_ERROR_NO_GLX_DISPLAY && glGetString(GL_VERSION))) {
        logIf(log, logLevelError, "FATAL: GLEW failed to initialize (%s), no OpenGL interface available.",
              reinterpret_cast<const char*>(glewGetErrorString(err)));
        return false;
    }
    // glewInit can itself leave a GL error behind, which would otherwise be blamed on the
    // renderer's first checked call.
    while (glGetError() != GL_NO_ERROR) {
    }
    glReady_ = renderer_.initPlatform();
    if (!glReady_)
        return false;
    // The key is major * 10000 + minor, so 3.2 becomes 30002. A different version is only logged,
    // and the start-up goes on with what the driver gave.
    if (forced && (long long)requested[0] * 10000 + requested[1] != renderer_.caps().glVersion.key())
        logIf(log, logLevelError, "Could not force OpenGL %i.%i profile.", requested[0], requested[1]);

    // Registered only once the renderer is up. The destructor takes the callback back because it
    // holds this pointer.
    TGLContextLock::setMakeCurrent([this] { return makeCurrent(); });
    lockCanvas = this;
    if (host_)
        host_->setCanvas(this);
    // Size events that came before glReady_ were passed over by onSize, so the host learns the
    // current size here.
    updateSize();
    SetFocus();
    inactive_ = false;
    return true;
}

void TGLCanvas::updateSize() {
    const wxSize size = GetClientSize();
    width_ = size.GetWidth();
    height_ = size.GetHeight();
    if (host_)
        host_->resize(width_, height_);
}

void TGLCanvas::onPaint(wxPaintEvent&) {
    // wx requires a paint DC in every paint handler, even one that draws nothing; on some
    // platforms the region otherwise stays invalid and paint events keep coming.
    wxPaintDC dc(this);
    ++paints_;
    if (!glReady_)
        return;
    // Every way out below has to pop this timer, the failed SetCurrent included, or the timer
    // stack would no longer match.
    pushTimer();
    painting_ = true;
    if (!SetCurrent(*context_)) {
        painting_ = false;
        popTimer();
        return;
    }
    TGLContextLock::raise();
    // The check draws into and swaps the real buffers, so it runs before presentFrame, which then
    // puts the proper picture back.
    if (renderer_.frontBufferCheckDue()) {
        CanvasFrontProbe probe(*this, renderer_.caps().fboSupported);
        renderer_.checkFrontBufferReuse(probe, width_, height_);
    }
    renderer_.presentFrame(width_, height_);
    SwapBuffers();
    painting_ = false;
    const double ms = popTimer();
    if (host_)
        host_->renderTime(ms);
    TGLContextLock::lower();
    // A failure notice is a modal box: shown once the paint handler has returned.
    if (renderer_.hasPendingNotice())
        CallAfter([this] { renderer_.showPendingNotice(); });
}

void TGLCanvas::onEraseBackground(wxEraseEvent& event) {
    // With OpenGL ready the event ends here, so the toolkit does not clear the window before a
    // frame and cause flicker. Before that the default erase fills it.
    if (!glReady_)
        event.Skip();
}

void TGLCanvas::onSize(wxSizeEvent& event) {
    event.Skip();
    if (!glReady_)
        return;
    updateSize();
    if (host_)
        host_->requestRedraw(-1);
}

void TGLCanvas::onMouse(wxMouseEvent& event) {
    if (inactive_ || !glReady_ || !host_) {
        event.Skip();
        return;
    }
    // The modal test comes before the focus test, so a press cannot pull the focus away from an
    // open dialog.
    if (host_->modalOpen()) {
        mouse_.dropInput();
        event.Skip();
        return;
    }
    if (wxWindow::FindFocus() != this) {
        // A press takes the focus back (after a message box it may still be elsewhere) and
        // counts; moves wait for the focus.
        const bool press = event.ButtonDown() || event.ButtonDClick();
        if (!press) {
            mouse_.dropInput();
            event.Skip();
            return;
        }
        SetFocus();
    }
    TCanvasMouseEvent e;
    e.x = event.GetX();
    e.y = event.GetY();
    e.wheelRotation = event.GetWheelRotation();
    e.wheelDelta = event.GetWheelDelta();
    // Two kinds of flags travel together: the state of each button now, and below whether this
    // very event pressed or released it. A drag has leftDown set but leftPressed clear.
    e.leftDown = event.LeftIsDown();
    e.rightDown = event.RightIsDown();
    e.middleDown = event.MiddleIsDown();
    e.shift = event.ShiftDown();
    e.control = event.ControlDown();
    e.alt = event.AltDown();
    e.leftDClick = event.LeftDClick();
    e.leftPressed = event.LeftDown();
    e.rightPressed = event.RightDown();
    e.middlePressed = event.MiddleDown();
    e.leftReleased = event.LeftUp();
    e.rightReleased = event.RightUp();
    e.middleReleased = event.MiddleUp();
    // The client height goes along because wx counts y from the top, while the GUI's record counts
    // it from the bottom.
    mouse_.handle(e, GetClientSize().GetHeight(), *host_);
}

void TGLCanvas::onLeave(wxMouseEvent& event) {
    event.Skip();
    // A held button keeps its capture or drag going outside the canvas.
    if (inactive_ || !glReady_ || !host_ || host_->modalOpen() || event.ButtonIsDown(wxMOUSE_BTN_ANY))
        return;
    TCanvasMouseEvent e;
    // A position outside the client area stands for "nowhere"; the modifier keys are still passed
    // on.
    e.x = -1;
    e.y = -1;
    e.shift = event.ShiftDown();
    e.control = event.ControlDown();
    e.alt = event.AltDown();
    mouse_.handle(e, GetClientSize().GetHeight(), *host_);
}

void TGLCanvas::processQueuedMove() {
    // A move held back here stays queued; only dropInput or a later delivery ends it.
    if (!mouse_.moveQueued() || inactive_ || !host_ || host_->modalOpen())
        return;
    mouse_.deliverQueued(*host_);
}

void TGLCanvas::setActive(bool active) {
    inactive_ = !active;
    if (active)
        SetFocus();
    // Input is forgotten in both directions, so a button or key held during the switch does not
    // count as held afterwards.
    mouse_.dropInput();
    keys_.clear();
}

void TGLCanvas::requestRedraw(int window) {
    if (host_)
        host_->requestRedraw(window);
    Refresh(false);
}

void TGLCanvas::forgetWidget(const TGuiWidget* widget) { mouse_.forgetWidget(widget); }

void TGLCanvas::onKeyDown(wxKeyEvent& event) {
    // Only watched: the character event follows when wx goes on.
    keys_.keyDown(event.GetKeyCode());
    event.Skip();
}

void TGLCanvas::onChar(wxKeyEvent& event) {
    // The adapter is told even when the canvas is inactive, so its view of the key sequence has no
    // gaps when onKeyUp asks it.
    keys_.charEvent();
    if (!inactive_ && glReady_)
        handleKey(event, false);
}

void TGLCanvas::onKeyUp(wxKeyEvent& event) {
    const bool passes = keys_.keyUpPasses(event.GetKeyCode());
    if (inactive_ || !glReady_)
        return;
    if (passes)
        handleKey(event, true);
    else
        event.Skip();
}

void TGLCanvas::handleKey(wxKeyEvent& event, bool keyUp) {
    // The last position the canvas saw (the screen position is not known on every display
    // server), relative to the top-left corner.
    const TGuiMouseEvent& s = mouse_.current();
    TGuiInputEvent key;
    // The record's y counts from the bottom and is turned over here: with a height of 600 and y at
    // 580, the key gets 20.
    if (!host_ || !translateKeyEvent(event, keyUp, s.x, s.canvasHeight - s.y, key)) {
        event.Skip();
        return;
    }
    host_->handleKey(key);
    if (!key.handled)
        event.Skip();
}

// Opens a connection of its own to the default display and closes it again, so it does not depend
// on the toolkit having started. No reachable display counts as no OpenGL.
bool displayHasOpenGL() {
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    int opcode = 0, event = 0, error = 0;
    const bool glx = XQueryExtension(display, "GLX", &opcode, &event, &error);
    XCloseDisplay(display);
    return glx;
}
