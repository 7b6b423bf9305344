// Draws a marker (its handles, frame and, highlighted, its outline) from the arrays of
// render/TMarkerDrawing.h, through the renderer's state cache. GUI thread, context current.
#pragma once

class TGLRenderer;
class TMarkerMetaLine;
struct TMarkerDrawing;

// The model-view matrix is the marker's parent space: the marker's own placement is multiplied
// in and taken off again. Lighting is left on and two-sided, the client arrays off. scratch
// holds the arrays between calls.
void drawMarker(TGLRenderer& renderer, TMarkerMetaLine& marker, int highlight, TMarkerDrawing& scratch);
