/*
 * Turns toolkit key events into a plain key record and packs a key with its modifiers into one
 * hot-key number. translateKeyData fills the record, using keyNameIndexOfKeyCode to tell named
 * keys from characters, and getHotKey later derives the number from the stored name index,
 * upper-case character and modifier flags. TGuiKeyAdapter separately remembers the keys held down,
 * so that a key which already arrived as a character is not translated again as a raw key on
 * release.
 */
#include "render/TGuiInputEvent.h"

namespace {

// Columns are the combo values 0-7 that setHotKeyModifiers assigns, so the two must change
// together: CTRL is set in 1, 4, 5 and 7.
constexpr bool comboHas[3][8] = {
    {false, true, false, false, true, true, false, true},  // CTRL
    {false, false, true, false, false, true, true, true},  // ALT
    {false, false, false, true, true, false, true, true},  // SHIFT
};

char asciiUpper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// The key code a raw key passes as; 0 when it does not pass.
int rawKeyCode(int code, bool ctrl) {
    if (code == guiKeySnapshot || code == guiKeyScroll)
        return code;
    if (!ctrl)
        return 0;
    if (code == '*' || (code >= '0' && code <= '9'))
        return code;
    if (code >= guiKeyNumpad0 && code <= guiKeyNumpad9)
        return '0' + (code - guiKeyNumpad0);
    switch (code) {
    case guiKeyNumpadMultiply: return '*';
    case guiKeyNumpadAdd: return '+';
    case guiKeyNumpadSubtract: return '-';
    case guiKeyNumpadDivide: return '/';
    default: return 0;
    }
}

}  // namespace

int setHotKeyModifiers(int code, bool ctrl, bool alt, bool shift) {
    int combo = 0;
    if (ctrl && alt && shift)
        combo = 7;
    else if (ctrl && alt)
        combo = 5;
    else if (ctrl && shift)
        combo = 4;
    else if (alt && shift)
        combo = 6;
    else if (ctrl)
        combo = 1;
    else if (alt)
        combo = 2;
    else if (shift)
        combo = 3;
    // The integer division drops the old combo: code 10 (B with ALT) set to CTRL+SHIFT gives 10 /
    // 8 * 8 + 4 = 12.
    return code / 8 * 8 + combo;
}

// A negative code is refused first, as its remainder could be a negative index; noHotKey (552) has
// combo 0 and so answers false in all three.
bool hotKeyHasCtrl(int code) { return code >= 0 && comboHas[0][code % 8]; }
bool hotKeyHasAlt(int code) { return code >= 0 && comboHas[1][code % 8]; }
bool hotKeyHasShift(int code) { return code >= 0 && comboHas[2][code % 8]; }

int keyNameIndexOfKeyCode(int keyCode) {
    static constexpr int named[17] = {guiKeyUp,       guiKeyDown,   guiKeyLeft,  guiKeyRight,  guiKeyPageUp,
                                      guiKeyPageDown, guiKeyHome,   guiKeyEnd,   guiKeyInsert, guiKeyDelete,
                                      guiKeySnapshot, guiKeyScroll, guiKeyPause, guiKeyReturn, guiKeyEscape,
                                      guiKeySpace,    guiKeyBack};
    for (int i = 0; i < 17; ++i)
        if (named[i] == keyCode)
            return i + 1;
    if (keyCode >= guiKeyF1 && keyCode <= guiKeyF12)
        return 18 + (keyCode - guiKeyF1);
    return 0;
}

int TGuiInputEvent::getHotKey() const {
    int keyIndex = 0;
    if (keyNameIndex >= 1 && keyNameIndex < hotKeyNameCount) {
        // Entry 1 lands on 40, just after "/" at 39. CTRL+F1 (entry 18) becomes 57 * 8 + 1 = 457.
        keyIndex = keyNameIndex + 39;
    } else if (keyNameIndex != 0) {
        return noHotKey;
    } else {
        const char c = keyCharUpper;
        if (c >= 'A' && c <= 'Z')
            keyIndex = c - 'A';
        else if (c >= '0' && c <= '9')
            keyIndex = 26 + (c - '0');
        else if (c == '+')
            keyIndex = 36;
        else if (c == '-')
            keyIndex = 37;
        else if (c == '*')
            keyIndex = 38;
        else if (c == '/')
            keyIndex = 39;
        else
            return noHotKey;
    }
    return setHotKeyModifiers(keyIndex * 8, ctrl, alt, shift);
}

bool translateKeyData(const TGuiKeyEventData& key, bool rawKey, int x, int y, TGuiInputEvent& record) {
    int code = key.keyCode;
    bool mapped = false;
    if (rawKey) {
        code = rawKeyCode(key.keyCode, key.ctrl);
        if (code == 0)
            return false;
        mapped = code != key.keyCode;
    }
    // From here on the record is overwritten, even when the result is false; only the refused raw
    // key above leaves it as it was.
    record.handled = false;
    record.kind = TGuiInputEvent::keyInput;
    record.x = x;
    record.y = y;
    record.shift = key.shift;
    record.ctrl = key.ctrl;
    record.alt = key.alt;
    if (key.ctrl && !mapped && code >= 0 && code <= 26) {
        // A control character: CTRL+A arrives as 1.
        record.keyNameIndex = 0;
        // Adding 64 restores the letter: 1 becomes 65, 'A', and getHotKey then gives 0 * 8 + 1 = 1
        // for CTRL+A.
        code += 64;
    } else {
        record.keyNameIndex = keyNameIndexOfKeyCode(code);
        if (record.keyNameIndex != 0) {
            record.keyChar = record.keyCharUpper = ' ';
            return true;
        }
    }
    if (code >= 32 && code <= 128) {
        record.keyChar = char(code);
        record.keyCharUpper = asciiUpper(char(code));
        return true;
    }
    record.keyChar = record.keyCharUpper = ' ';
    return false;
}

void TGuiKeyAdapter::keyDown(int keyCode) {
    for (auto it = down_.begin(); it != down_.end(); ++it)
        if (it->keyCode == keyCode) {
            down_.erase(it);  // auto-repeat: pressed again
            break;
        }
    // A repeated key moves to the back with its mark cleared, so the next character event is
    // credited to it.
    down_.push_back(Down{keyCode, false});
}

void TGuiKeyAdapter::charEvent() {
    if (!down_.empty())
        down_.back().producedChar = true;
}

bool TGuiKeyAdapter::keyUpPasses(int keyCode) {
    for (auto it = down_.begin(); it != down_.end(); ++it)
        if (it->keyCode == keyCode) {
            const bool passes = !it->producedChar;
            down_.erase(it);
            return passes;
        }
    // A key whose press is not in the list, for example after clear(), has no known character and
    // passes.
    return true;
}
