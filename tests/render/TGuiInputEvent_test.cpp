// Key input records from key codes and modifiers, their hot-key codes, and the GTK key adapter.
#include "render/TGuiInputEvent.h"

#include <gtest/gtest.h>

#include <vector>

// Checks how a key code with its modifiers becomes an input record, how that record yields a
// hot-key code, and when a key-up still counts after its key-down. translateKeyData fills a
// TGuiInputEvent from a raw or a translated key, and getHotKey then derives the code from the
// record alone. The modifier helpers are tested on bare codes. TGuiKeyAdapter keeps state between
// calls, so its cases are replayed as ordered sequences.
TEST(TGuiInputEvent, TranslatedKeys) {
    struct Case {
        const char* name;
        int keyCode;
        bool rawKey, ctrl, alt, shift;
        bool usable;
        char keyChar;
        int keyNameIndex;
        int hotKey;
    };
    // A hot-key code is a key index times 8 plus a modifier combination from 0 to 7. Letters start
    // at index 0 and digits at 26, so ALT+7 is 33 * 8 + 2. A named key sits at 39 plus its
    // keyNameIndex, so Enter with 14 gives 53 * 8. With CTRL, the control characters 1, 8 and 13
    // turn back into A, H and M.
    const std::vector<Case> cases = {
        {"a letter", 'a', false, false, false, false, true, 'a', 0, 0},
        {"a shifted letter keeps SHIFT", 'A', false, false, false, true, true, 'A', 0, 3},
        {"CTRL+A arrives as 1", 1, false, true, false, false, true, 'A', 0, 1},
        {"CTRL+Enter becomes CTRL+M", 13, false, true, false, false, true, 'M', 0, 12 * 8 + 1},
        {"CTRL+ALT+Backspace becomes CTRL+ALT+H", 8, false, true, true, false, true, 'H', 0, 7 * 8 + 5},
        {"Enter is a named key", 13, false, false, false, false, true, ' ', 14, 53 * 8},
        {"F5 with CTRL+SHIFT", guiKeyF1 + 4, false, true, false, true, true, ' ', 22, 61 * 8 + 4},
        {"F12", guiKeyF12, false, false, false, false, true, ' ', 29, 68 * 8},
        {"Shift+8 typed as asterisk", '*', false, false, false, true, true, '*', 0, 38 * 8 + 3},
        {"a digit", '7', false, false, true, false, true, '7', 0, 33 * 8 + 2},
        {"character 128 is kept but no hot key", 128, false, false, false, false, true, char(128), 0, noHotKey},
        {"beyond 128 is no key", 200, false, false, false, false, false, ' ', 0, noHotKey},
        {"keypad Enter is no named key", 370, false, false, false, false, false, ' ', 0, noHotKey},
        {"raw print screen", guiKeySnapshot, true, false, false, false, true, ' ', 11, 50 * 8},
        {"raw scroll lock with ALT", guiKeyScroll, true, false, true, false, true, ' ', 12, 51 * 8 + 2},
        {"raw CTRL+digit", '3', true, true, false, false, true, '3', 0, 29 * 8 + 1},
        {"raw CTRL+keypad digit", guiKeyNumpad0 + 5, true, true, false, false, true, '5', 0, 31 * 8 + 1},
        {"raw CTRL+keypad plus", guiKeyNumpadAdd, true, true, false, false, true, '+', 0, 36 * 8 + 1},
        {"raw CTRL+keypad divide", guiKeyNumpadDivide, true, true, false, true, true, '/', 0, 39 * 8 + 4},
        {"raw CTRL+asterisk", '*', true, true, false, false, true, '*', 0, 38 * 8 + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TGuiInputEvent r;
        // Set beforehand so that the check below proves the call clears it.
        r.handled = true;
        TGuiKeyEventData key;
        key.keyCode = c.keyCode;
        key.ctrl = c.ctrl;
        key.alt = c.alt;
        key.shift = c.shift;
        EXPECT_EQ(translateKeyData(key, c.rawKey, 12, 34, r), c.usable);
        // These hold for the unusable rows too: a refused translated key still resets the record
        // and sets its kind and position.
        EXPECT_FALSE(r.handled);
        EXPECT_EQ(r.kind, TGuiInputEvent::keyInput);
        EXPECT_EQ(r.x, 12);
        EXPECT_EQ(r.y, 34);
        EXPECT_EQ(r.keyChar, c.keyChar);
        EXPECT_EQ(r.keyNameIndex, c.keyNameIndex);
        EXPECT_EQ(r.getHotKey(), c.hotKey);
    }
}

TEST(TGuiInputEvent, RawKeysThatProduceCharactersLeaveTheRecordAlone) {
    const int codes[] = {'A', '5', guiKeyNumpad0 + 5, guiKeyF1, guiKeyReturn, 370};
    for (int code : codes) {
        for (bool ctrl : {false, true}) {
            // The exception covers digits only: CTRL+A stays refused as a raw key and is accepted
            // as the translated character 1.
            if (ctrl && (code == '5' || code == guiKeyNumpad0 + 5))
                continue;  // these pass with CTRL
            TGuiInputEvent r;
            // Sentinel values: a refused raw key must return before it writes anything to the
            // record.
            r.keyChar = 'q';
            r.x = 99;
            TGuiKeyEventData key;
            key.keyCode = code;
            key.ctrl = ctrl;
            EXPECT_FALSE(translateKeyData(key, true, 1, 2, r)) << code << " ctrl " << ctrl;
            EXPECT_EQ(r.keyChar, 'q');
            EXPECT_EQ(r.x, 99);
            EXPECT_EQ(r.kind, 0);
        }
    }
}

TEST(TGuiInputEvent, ModifierCombos) {
    // combo: none, CTRL, ALT, SHIFT, CTRL+SHIFT, CTRL+ALT, ALT+SHIFT, CTRL+ALT+SHIFT
    for (int combo = 0; combo < 8; ++combo) {
        // The combination is a number in a list, not a bit mask: 3 is SHIFT alone, not CTRL plus
        // ALT.
        const int code = 40 * 8 + combo;
        const bool ctrl = hotKeyHasCtrl(code), alt = hotKeyHasAlt(code), shift = hotKeyHasShift(code);
        // Starting from 7 - combo forces old modifiers to be replaced, not merged: for combo 0 the
        // code 327 must become 320.
        EXPECT_EQ(setHotKeyModifiers(40 * 8 + 7 - combo, ctrl, alt, shift), code) << combo;
    }
    EXPECT_EQ(keyNameIndexOfKeyCode(guiKeyUp), 1);
    EXPECT_EQ(keyNameIndexOfKeyCode(guiKeyBack), 17);
    // Index 0 means that the key has no name.
    EXPECT_EQ(keyNameIndexOfKeyCode(guiKeyF12 + 1), 0);
    TGuiInputEvent r;
    r.keyNameIndex = hotKeyNameCount;  // beyond the table
    EXPECT_EQ(r.getHotKey(), noHotKey);
}

TEST(TGuiInputEvent, KeyAdapterSequences) {
    struct Step {
        char what;  // d: key down, c: character event, u: key up (expected to pass or not)
        int key;
        // Read for 'u' steps only.
        bool passes;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const std::vector<Case> cases = {
        {"down, char, up: the key-up does not count", {{'d', '1', false}, {'c', 0, false}, {'u', '1', false}}},
        {"down, up without a character", {{'d', guiKeySnapshot, false}, {'u', guiKeySnapshot, true}}},
        {"auto-repeat", {{'d', '1', false}, {'c', 0, false}, {'d', '1', false}, {'c', 0, false}, {'u', '1', false}}},
        {"the character belongs to the key pressed last",
         {{'d', 306, false}, {'d', '1', false}, {'c', 0, false}, {'u', '1', false}, {'u', 306, true}}},
        {"a key-up without its key-down passes", {{'u', '1', true}}},
        {"the next press starts afresh",
         {{'d', '1', false}, {'c', 0, false}, {'u', '1', false}, {'d', '1', false}, {'u', '1', true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TGuiKeyAdapter a;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            if (s.what == 'd')
                a.keyDown(s.key);
            else if (s.what == 'c')
                a.charEvent();
            else
                EXPECT_EQ(a.keyUpPasses(s.key), s.passes) << "step " << i;
        }
    }
    TGuiKeyAdapter lost;
    lost.keyDown('1');
    lost.charEvent();
    // clear() drops the remembered character, so the key-up passes as it would on a new adapter.
    lost.clear();
    EXPECT_TRUE(lost.keyUpPasses('1'));
}
