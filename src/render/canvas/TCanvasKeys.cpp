/*
 * Copies a wx key event's code and modifiers into a TGuiKeyEventData and leaves the decision
 * whether the key is usable to translateKeyData, whose answer it returns. The code is passed on
 * without a mapping table, which is sound only while the guiKey constants equal wx's; the static
 * assertions stop the build when one of those listed differs.
 */
#include "render/canvas/TCanvasKeys.h"

#include <wx/utils.h>

namespace {
// The record's key codes are wx's.
constexpr bool same(int ours, int wx) { return ours == wx; }
}  // namespace

static_assert(same(guiKeyBack, WXK_BACK) && same(guiKeyReturn, WXK_RETURN) && same(guiKeyEscape, WXK_ESCAPE) &&
              same(guiKeySpace, WXK_SPACE) && same(guiKeyDelete, WXK_DELETE));
static_assert(same(guiKeyPause, WXK_PAUSE) && same(guiKeyEnd, WXK_END) && same(guiKeyHome, WXK_HOME) &&
              same(guiKeyLeft, WXK_LEFT) && same(guiKeyUp, WXK_UP) && same(guiKeyRight, WXK_RIGHT) &&
              same(guiKeyDown, WXK_DOWN));
// For the numpad digits and the function keys only the two ends of each run are compared here.
static_assert(same(guiKeySnapshot, WXK_SNAPSHOT) && same(guiKeyInsert, WXK_INSERT) &&
              same(guiKeyNumpad0, WXK_NUMPAD0) && same(guiKeyNumpad9, WXK_NUMPAD9) && same(guiKeyF1, WXK_F1) &&
              same(guiKeyF12, WXK_F12));
static_assert(same(guiKeyScroll, WXK_SCROLL) && same(guiKeyPageUp, WXK_PAGEUP) && same(guiKeyPageDown, WXK_PAGEDOWN));
static_assert(same(guiKeyNumpadMultiply, WXK_NUMPAD_MULTIPLY) && same(guiKeyNumpadAdd, WXK_NUMPAD_ADD) &&
              same(guiKeyNumpadSubtract, WXK_NUMPAD_SUBTRACT) && same(guiKeyNumpadDivide, WXK_NUMPAD_DIVIDE));

bool translateKeyEvent(const wxKeyEvent& event, bool rawKey, int x, int y, TGuiInputEvent& record) {
    TGuiKeyEventData key;
    key.keyCode = event.GetKeyCode();
    key.shift = event.ShiftDown() || wxGetKeyState(WXK_SHIFT);
    key.ctrl = event.ControlDown();
    key.alt = event.AltDown();
    return translateKeyData(key, rawKey, x, y, record);
}
