// The canvas side of the environment manager's modal bracket, on the program's OpenGL canvas:
// input dropped while a dialog is up, focus and redraws afterwards.
#pragma once

#include "app/TEnvDialogLinks.h"

class TGLCanvas;

class TCanvasModalLink : public TModalCanvas {
public:
    // canvas: not owned; null until the main window has made it (every call then does nothing).
    explicit TCanvasModalLink(TGLCanvas* canvas = nullptr) : canvas_(canvas) {}
    void setCanvas(TGLCanvas* canvas) { canvas_ = canvas; }
    TGLCanvas* canvas() const { return canvas_; }

    void dropInput() override;
    void takeFocus() override;
    void requestRedraw(int window) override;

private:
    TGLCanvas* canvas_;
};
