// The text forms of hot-key codes and their parser.
#include "render/THotKeyCode.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks hot-key codes in both directions: hotKeyToText prints a code, textToHotKey reads the text
// back, and getHotKey of an input event must agree with the parser. A code is keyIndex * 8 +
// combo, so key 18 (S) with combo 4 is 148. The combo is a numbered choice and not a bit mask: 1
// is Ctrl, 2 is Alt, 4 is Ctrl+Shift, 5 is Ctrl+Alt, 6 is Alt+Shift and 7 is all three.
std::string text(int code, bool brackets, bool lowerCase) { return hotKeyToText(code, brackets, lowerCase).toUtf8(); }

}  // namespace

TEST(THotKeyCode, EveryKeyAndComboRoundTripsThroughFileAndLowerCaseForms) {
    // 69 keys with 8 combos each cover the codes 0 to 551; the last, 68 * 8 + 7, is F12 with all
    // three modifiers.
    for (int keyIndex = 0; keyIndex <= 68; ++keyIndex)
        for (int combo = 0; combo < 8; ++combo) {
            const int code = keyIndex * 8 + combo;
            const TString file = hotKeyToText(code, false, false);
            const TString lower = hotKeyToText(code, false, true);
            const TString display = hotKeyToText(code, true, true);
            SCOPED_TRACE(file.toUtf8());
            EXPECT_FALSE(file.isEmpty());
            // Reading back the same code also proves that no two codes share a text.
            EXPECT_EQ(textToHotKey(file), code);
            EXPECT_EQ(textToHotKey(lower), code);
            EXPECT_EQ(textToHotKey(display), noHotKey);  // the display form is not read
            EXPECT_EQ(display.toUtf8(), "[" + lower.toUtf8() + "]");
        }
}

TEST(THotKeyCode, PrintedForms) {
    struct Case {
        int code;
        bool brackets, lowerCase;
        const char* text;
    };
    // CTRL+ALT+7 is 33 * 8 + 5 = 269. Code 553 is 69 * 8 + 1, one key past the end; its text
    // "CTRL+" would read back as Ctrl with the plus key, 289.
    const Case cases[] = {
        {44 * 8 + 7, false, false, "CTRL+ALT+SHIFT+PGUP"},
        {44 * 8 + 7, true, true, "[ctrl+alt+shift+pgup]"},
        {18 * 8 + 4, true, true, "[ctrl+shift+s]"},
        {18 * 8 + 4, false, false, "CTRL+SHIFT+S"},
        {18 * 8 + 6, false, false, "ALT+SHIFT+S"},
        {57 * 8, false, false, "F01"},
        {55 * 8 + 1, false, false, "CTRL+SPACE"},
        {36 * 8 + 1, false, false, "CTRL++"},
        {39 * 8, false, true, "/"},
        {33 * 8 + 5, true, false, "[CTRL+ALT+7]"},
        {noHotKey, false, false, ""},
        {noHotKey, true, true, ""},
        {553, false, false, "CTRL+"},  // keyIndex 69: the prefixes alone
        {559, true, true, "[ctrl+alt+shift+]"},
        {-3, true, true, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(c.code, c.brackets, c.lowerCase), c.text) << c.code;
}

TEST(THotKeyCode, ParsedTexts) {
    struct Case {
        const char* text;
        int code;
    };
    // Case and blanks around a token are ignored, but a blank inside a name spoils it. An empty
    // last token after a plus sign means the plus key, so "CTRL+" and "CTRL++" are equal.
    const Case cases[] = {
        {"shift+ctrl+f05", 61 * 8 + 4},
        {"CTRL+SHIFT+F05", 61 * 8 + 4},
        {"SHIFT+CTRL+A", 4},  // order does not matter
        {"CTRL+CTRL+A", 1},   // nor repetition
        {"a", 0},
        {" \tctrl + alt +\r\n x ", 23 * 8 + 5},
        {"CTRL++", 36 * 8 + 1},
        {"CTRL+", 36 * 8 + 1},
        {"ctrl + +", 36 * 8 + 1},
        {"+", 36 * 8},
        {"A+", 36 * 8},  // the last token is the key; A is no modifier
        {"-", 37 * 8},
        {"ALT+*", 38 * 8 + 2},
        {"pgdn", 45 * 8},
        {"Back", 56 * 8},
        // malformed: no key
        {"", noHotKey},
        {"F5", noHotKey},  // function keys have two digits
        {"F13", noHotKey},
        {"CTRL", noHotKey},
        {"CTRL+SHIFT", noHotKey},
        {"CTRL+AB", noHotKey},
        {"[CTRL+A]", noHotKey},
        {"[a]", noHotKey},
        {"[+]", noHotKey},
        {"[", noHotKey},
        {"   ", noHotKey},
        {"CTRL+\xc3\xa9", noHotKey},  // a non-ASCII letter
        {"PG UP", noHotKey},
        {"ctrl+=", noHotKey},
        {"ctrl+a+", 36 * 8 + 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(textToHotKey(TString(c.text, true)), c.code) << "'" << c.text << "'";
}

TEST(THotKeyCode, KeyNamesAreTheTableOfTheFileFormat) {
    // Entry 0 is the empty name, which is why the loop below starts at 1.
    EXPECT_STREQ(hotKeyKeyNames[0], "");
    EXPECT_STREQ(hotKeyKeyNames[1], "UP");
    EXPECT_STREQ(hotKeyKeyNames[5], "PGUP");
    EXPECT_STREQ(hotKeyKeyNames[17], "BACK");
    EXPECT_STREQ(hotKeyKeyNames[18], "F01");
    EXPECT_STREQ(hotKeyKeyNames[29], "F12");
    // A pressed named key and the parsed name give the same code.
    for (int entry = 1; entry < hotKeyNameCount; ++entry) {
        // Entry n is key 39 + n: PGUP is entry 5 and key 44, so with Ctrl both sides give 44 * 8 +
        // 1 = 353.
        TGuiInputEvent key;
        key.keyNameIndex = entry;
        key.ctrl = true;
        EXPECT_EQ(key.getHotKey(), textToHotKey(TString("ctrl+") + TString(hotKeyKeyNames[entry])))
            << hotKeyKeyNames[entry];
    }
}
