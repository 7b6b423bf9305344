/*
 * Turns colour keys into 8-bit draw colours through renderColors() at each call, and builds the
 * pane frame from one-pixel-thick rectangles in those colours.
 */
#include "gui/TGuiDrawHelpers.h"

#include <algorithm>
#include <cmath>

#include "render/TRenderColors.h"

namespace {
// Clamped first, since a value outside 0 to 1 would not fit the byte; 0.5 gives 127.5 and rounds
// to 128.
uint8_t channel(float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
}  // namespace

TDrawColor guiDrawColor(const char* key, bool keepAlpha) {
    const TVec4 c = renderColors().color(key);
    return TDrawColor{channel(c.x), channel(c.y), channel(c.z), keepAlpha ? channel(c.w) : uint8_t(255)};
}

void addBevelFrame(TDrawList& list, int a, int b) {
    // Two one-pixel strokes on each side need at least 4 pixels; smaller panes get no frame.
    if (a < 4 || b < 4)
        return;
    const TDrawColor c0 = guiDrawColor("bevel0"), c1 = guiDrawColor("bevel1");
    const TDrawColor c2 = guiDrawColor("bevel2"), c3 = guiDrawColor("bevel3");
    list.addRect(TRect(0, 0, a, 1), c0);
    list.addRect(TRect(0, 0, 1, b), c0);
    list.addRect(TRect(0, b - 1, a, 1), c1);
    list.addRect(TRect(a - 1, 1, 1, b - 1), c1);
    list.addRect(TRect(1, 1, a - 1, 1), c2);
    list.addRect(TRect(1, 1, 1, b - 2), c2);
    list.addRect(TRect(1, b - 2, a - 2, 1), c3);
    list.addRect(TRect(a - 2, 1, 1, b - 2), c3);
}
