// The program's single OpenGL window: creates and owns the context, initialises GLEW and the
// renderer, paints every frame through the renderer and turns wx mouse and key events into
// the GUI's input records. It draws nothing itself. GUI thread only.
#pragma once

#include <wx/glcanvas.h>

#include <memory>

#include "render/TGuiInputEvent.h"
#include "render/canvas/TCanvasMouse.h"

class TGLRenderer;

// The window manager and main window side of the canvas; the shell implements it.
class TGLCanvasHost : public TCanvasInputSink {
public:
    // The canvas is ready (registered) or about to go (null).
    virtual void setCanvas(class TGLCanvas* canvas) = 0;
    virtual void resize(int width, int height) = 0;
    virtual void requestRedraw(int window) = 0;
    // A modal dialog is open: mouse input stops.
    virtual bool modalOpen() const = 0;
    // A key; the record holds the mouse position relative to the canvas's top-left corner.
    // A receiver that consumes it sets handled; otherwise wx goes on with the event.
    virtual void handleKey(TGuiInputEvent& key) = 0;
    // Milliseconds the last paint took.
    virtual void renderTime(double ms) = 0;
};

extern const wxEventType notifyBridgeEventType;

class TGLCanvas : public wxGLCanvas {
public:
    TGLCanvas(wxWindow* parent, const wxGLAttributes& displayAttributes, TGLRenderer& renderer, TGLCanvasHost* host);
    ~TGLCanvas() override;

    // Creates the context and initialises OpenGL; the result is glReady.
    bool createContext();
    bool glReady() const { return glReady_; }
    void processQueuedMove();
    // A modal dialog opened: buttons count as up and a queued move is dropped.
    void dropInput() {
        mouse_.dropInput();
        keys_.clear();
    }
    // Asks the host to redraw a window (-1: every window) and repaints the canvas.
    void requestRedraw(int window);
    void setActive(bool active);
    void forgetWidget(const TGuiWidget* widget);
    void updateSize();
    // Makes the context current (for TGLContextLock); false without a context.
    bool makeCurrent();
    wxGLContext* context() const { return context_.get(); }
    const TCanvasMouse& mouse() const { return mouse_; }
    // Paint events handled so far (with or without OpenGL).
    int paintCount() const { return paints_; }

    // Display attributes of the main window: RGBA, double buffered, 24-bit depth; with alpha
    // when the display offers such a visual, otherwise without (virtual X servers often lack it).
    static wxGLAttributes defaultDisplayAttributes();
    // GTK's X11 backend unless the user chose one: GLEW loads through GLX, which a native
    // Wayland surface does not offer. Call before GTK starts.
    static void preferX11Backend();

    void onPaint(wxPaintEvent& event);
    void onEraseBackground(wxEraseEvent& event);
    void onSize(wxSizeEvent& event);
    void onMouse(wxMouseEvent& event);
    // The pointer left the canvas: the windows under it see a move to nowhere, so hover
    // states and hints go.
    void onLeave(wxMouseEvent& event);
    void onKeyDown(wxKeyEvent& event);
    void onChar(wxKeyEvent& event);
    void onKeyUp(wxKeyEvent& event);
    void handleKey(wxKeyEvent& event, bool keyUp);

private:
    TGLRenderer& renderer_;
    TGLCanvasHost* host_;
    bool glReady_ = false;
    bool inactive_ = false;
    bool painting_ = false;
    int paints_ = 0;
    TCanvasMouse mouse_;
    TGuiKeyAdapter keys_;
    std::unique_ptr<wxGLContext> context_;
    int width_ = 0;
    int height_ = 0;

    wxDECLARE_EVENT_TABLE();
};

// Whether the X display offers OpenGL (the GLX extension); the toolkit's OpenGL canvas cannot
// even be asked for its visuals without it.
bool displayHasOpenGL();
