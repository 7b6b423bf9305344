// Plays the editing grid (render/TGridDrawing.h) back through the renderer's state cache.
// GUI thread, context current.
#pragma once

class TGLRenderer;
struct TManipDrawing;

// The model-view matrix is the world's. xorLines: the colours are XORed into the picture.
// Leaves lighting and the colour logic op off, the line width 1 and the matrix as it was.
void drawGridDrawing(TGLRenderer& renderer, const TManipDrawing& grid, bool xorLines);
