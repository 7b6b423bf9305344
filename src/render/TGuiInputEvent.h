// The key input record of the OpenGL-drawn GUI and the hot-key code taken from it.
//
// Plain data, no toolkit types: the canvas (render/canvas) fills it from its key events, and
// the window manager, widgets and hot-key contexts read it. Key codes are the toolkit's
// numbers (guiKey* below; the canvas checks that they match).
//
// Hot-key code: keyIndex * 8 + combo. keyIndex 0-25 letters, 26-35 digits, 36-39 "+", "-",
// "*", "/", 40-68 the named keys (key-name entry + 39); combo 0 none, 1 CTRL, 2 ALT, 3 SHIFT,
// 4 CTRL+SHIFT, 5 CTRL+ALT, 6 ALT+SHIFT, 7 CTRL+ALT+SHIFT. noHotKey means none.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

class TAction;

constexpr int noHotKey = 552;
constexpr int hotKeyNameCount = 30;  // entry 0 is the empty name

// Toolkit key codes the translation needs.
enum TGuiKeyCode : int {
    guiKeyBack = 8,
    guiKeyReturn = 13,
    guiKeyEscape = 27,
    guiKeySpace = 32,
    guiKeyDelete = 127,
    guiKeyPause = 310,
    guiKeyEnd = 312,
    guiKeyHome = 313,
    guiKeyLeft = 314,
    guiKeyUp = 315,
    guiKeyRight = 316,
    guiKeyDown = 317,
    guiKeySnapshot = 321,
    guiKeyInsert = 322,
    guiKeyNumpad0 = 324,
    guiKeyNumpad9 = 333,
    guiKeyF1 = 340,
    guiKeyF12 = 351,
    guiKeyScroll = 365,
    guiKeyPageUp = 366,
    guiKeyPageDown = 367,
    guiKeyNumpadMultiply = 387,
    guiKeyNumpadAdd = 388,
    guiKeyNumpadSubtract = 390,
    guiKeyNumpadDivide = 392,
};

// The code with its combo replaced by that of the three modifiers; the key stays.
int setHotKeyModifiers(int code, bool ctrl, bool alt, bool shift);
bool hotKeyHasCtrl(int code);
bool hotKeyHasAlt(int code);
bool hotKeyHasShift(int code);
// The key-name entry (1-29) of a toolkit key code; 0 for any other code.
int keyNameIndexOfKeyCode(int keyCode);

struct TGuiInputEvent {
    static constexpr int keyInput = 1;

    bool handled = false;  // a receiver consumed it; later ones ignore it
    int kind = 0;          // keyInput for a key
    int x = 0, y = 0;      // mouse position in the canvas when the key came (top-left origin)
    char keyChar = ' ';    // as typed; a space for a named key
    char keyCharUpper = ' ';
    int keyNameIndex = 0;  // key-name entry 1-29; 0 for a character
    bool shift = false, ctrl = false, alt = false;
    // The actions this key already ran: a context asked twice, or an action listed in two
    // contexts, does not run it again when it refused.
    std::vector<const TAction*> ran;

    // The hot-key code of the key; noHotKey when it has none.
    int getHotKey() const;
    bool hasRun(const TAction* action) const { return std::find(ran.begin(), ran.end(), action) != ran.end(); }
};

// One key event as the toolkit reports it, without the toolkit.
struct TGuiKeyEventData {
    int keyCode = 0;
    bool shift = false;  // the event's flag or the live state of the Shift key
    bool ctrl = false;
    bool alt = false;
};

// Fills the key fields of a record from a character event (rawKey false) or a key-release
// event (rawKey true); true when the record now holds a usable key. Raw keys pass only when
// they produce no character event (print screen and scroll lock; with CTRL also "*", the
// digits and the keypad digits and signs); any other raw key returns false and leaves the
// record untouched.
bool translateKeyData(const TGuiKeyEventData& key, bool rawKey, int x, int y, TGuiInputEvent& record);

// GTK delivers character events for keys that other toolkits report only on key-up (CTRL with
// a digit): a key that produced a character event since its key-down does not count again on
// its key-up. Keys held together are tracked each; a character event belongs to the key
// pressed last.
class TGuiKeyAdapter {
public:
    void keyDown(int keyCode);
    void charEvent();
    // True when the key-up may be translated as a raw key; forgets the key.
    bool keyUpPasses(int keyCode);
    // Focus lost: keys released elsewhere are not seen.
    void clear() { down_.clear(); }

private:
    struct Down {
        int keyCode;
        bool producedChar;
    };
    std::vector<Down> down_;  // in pressing order
};
