// Immediate OpenGL drawing of a GUI text (the text itself lives in render/font/TGLText).
#pragma once

#include "render/font/TGLText.h"

// Draws the slots first to last (last < 0: to the end) with the baseline at y (x for vertical
// text); answers the advance. The caller enables texturing and blending.
int drawGLText(TGLText& text, float x, float y, bool setWhite, int first = 0, int last = -1, bool vertical = false);
