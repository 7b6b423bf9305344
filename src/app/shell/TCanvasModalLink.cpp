/*
 * Hands the modal bracket's requests on to the canvas, and ignores them while no canvas is set.
 */
#include "app/shell/TCanvasModalLink.h"

#include "render/canvas/TGLCanvas.h"

void TCanvasModalLink::dropInput() {
    if (canvas_)
        canvas_->dropInput();
}

void TCanvasModalLink::takeFocus() {
    if (canvas_)
        canvas_->SetFocus();
}

void TCanvasModalLink::requestRedraw(int window) {
    if (canvas_)
        canvas_->requestRedraw(window);
}
