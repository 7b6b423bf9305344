// The text forms of hot-key codes (see TGuiInputEvent.h for the code itself).
//
// File form: modifiers and key joined by "+", always in the order CTRL, ALT, SHIFT, key
// ('CTRL+SHIFT+S'). Display form: the same in lower case inside brackets ('[ctrl+shift+s]').
// The parser reads the file form in any case and any modifier order; it does not read the
// display form.
//
// "PRTSCR" and "SCRLCK" can be bound like any key, but desktops often take these two keys
// before the program sees them.
#pragma once

#include "foundation/TString.h"
#include "render/TGuiInputEvent.h"

// The key names of keyIndex 40-68 at entries 1-29; entry 0 (the empty text) serves every
// keyIndex of 69 and above. Part of the hot-key file format.
extern const char* const hotKeyKeyNames[hotKeyNameCount];

// The text of a code; noHotKey (and any negative code) gives the empty text whatever the flags.
TString hotKeyToText(int code, bool brackets, bool lowerCase);
// The code of a file-form text; noHotKey when it names no key.
int textToHotKey(const TString& text);
