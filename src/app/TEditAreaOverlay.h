// What the window manager draws over the editing area after the editing windows and before
// the windows above them, and asks first about the mouse there: the floating panels of the
// editing area. The editing side installs one; the manager owns it.
#pragma once

#include <vector>

#include "foundation/TRect.h"

class TDrawList;
struct TGuiMouseEvent;

class TEditAreaOverlay {
public:
    virtual ~TEditAreaOverlay() = default;
    // Records what needs drawing. editArea: canvas pixels, origin bottom-left.
    virtual void drawOverlay(TDrawList& list, const TRect& editArea, int canvasWidth, int canvasHeight) = 0;
    // A mouse event over the editing area (over false: the pointer is elsewhere, hover ends).
    // x, y: editing-area pixels, origin top-left. May set the event's answers and handled flag.
    virtual void overlayMouse(TGuiMouseEvent& e, int x, int y, bool over) = 0;
    // A window covering canvasRect (origin bottom-left) is drawn again.
    virtual void invalidateOverlay(const TRect& canvasRect) = 0;
    // Everything under the overlay is drawn again; noRedraw: ask no further redraw.
    virtual void flagOverlay(bool noRedraw) = 0;
    // The GUI colours or fonts were reloaded.
    virtual void refreshOverlay() = 0;
    // The canvas rectangles (origin bottom-left) the shown panels cover.
    virtual void coveredRects(std::vector<TRect>& out) const { (void)out; }
};
