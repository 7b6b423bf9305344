// Small drawing pieces the GUI windows share, recorded into the draw list.
#pragma once

#include "render/TDrawList.h"

// The GUI colour of the key (render/TRenderColors) as a draw-list colour; alpha 1 unless
// keepAlpha.
TDrawColor guiDrawColor(const char* key, bool keepAlpha = false);

// The bevelled frame of a width x height pane: four L-shaped strokes in "bevel0" to "bevel3"
// (red, green and blue only), outer top-left, outer bottom-right, inner top-left, inner
// bottom-right, each over the one before.
void addBevelFrame(TDrawList& list, int width, int height);
