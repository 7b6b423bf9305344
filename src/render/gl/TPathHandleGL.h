// Draws the handles of a path point or anchor (TPathHandleDrawing) under the model-view matrix
// of its part: the line's own placement is multiplied in and taken off again. Lighting is left
// on, the client arrays off.
#pragma once

class TGLRenderer;
class TLDLineBase;
struct TPathHandleDrawing;

void drawPathHandle(TGLRenderer& renderer, const TLDLineBase& line, int highlight, TPathHandleDrawing& scratch);
