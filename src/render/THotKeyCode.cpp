/*
 * Converts hot-key codes to text such as CTRL+SHIFT+S and back. Both directions share one
 * numbering: a code divided by 8 is the key index, which leaves the remainder for the modifiers.
 * hotKeyToText looks the index up and puts modifier names in front, while textToHotKey splits,
 * trims and upper-cases the text and searches the same name table. The index ranges in keyText and
 * keyIndexOfToken must therefore change together.
 */
#include "render/THotKeyCode.h"

#include <string>
#include <vector>

const char* const hotKeyKeyNames[hotKeyNameCount] = {
    "",     "UP",    "DOWN", "LEFT", "RIGHT", "PGUP", "PGDN", "HOME", "END", "INS",
    "DEL",  "PRTSCR", "SCRLCK", "BREAK", "ENTER", "ESC", "SPACE", "BACK", "F01", "F02",
    "F03",  "F04",   "F05",  "F06",  "F07",   "F08",  "F09",  "F10",  "F11", "F12",
};

namespace {

constexpr int firstNamedKey = 40;
constexpr int lastNamedKey = firstNamedKey + hotKeyNameCount - 2;  // 68

// Indexes 0-25 are letters, 26-35 digits, 36-39 the four signs and 40-68 the name table. Each test
// relies on the ones before it; index 28 gives 2, and index 58 gives entry 19, F02.
std::string keyText(int keyIndex) {
    if (keyIndex < 26)
        return std::string(1, char('A' + keyIndex));
    if (keyIndex < 36)
        return std::string(1, char('0' + keyIndex - 26));
    if (keyIndex < firstNamedKey)
        return std::string(1, "+-*/"[keyIndex - 36]);
    if (keyIndex <= lastNamedKey)
        return hotKeyKeyNames[keyIndex - 39];
    return hotKeyKeyNames[0];
}

bool isTrimmed(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// The keyIndex of an upper-case key token; -1 when it names no key.
int keyIndexOfToken(const std::u16string& t) {
    if (t.size() == 1) {
        const char16_t c = t[0];
        if (c >= u'A' && c <= u'Z')
            return c - u'A';
        if (c >= u'0' && c <= u'9')
            return 26 + (c - u'0');
        switch (c) {
        case u'+': return 36;
        case u'-': return 37;
        case u'*': return 38;
        case u'/': return 39;
        default: break;
        }
    }
    // Entry 0 is the empty text and names no key, so the search starts at 1; UP, entry 1, gives
    // 40.
    for (int entry = 1; entry < hotKeyNameCount; ++entry)
        if (TString(t).equals(TString(hotKeyKeyNames[entry]), true))
            return entry + 39;
    return -1;
}

}  // namespace

TString hotKeyToText(int code, bool brackets, bool lowerCase) {
    if (code < 0 || code == noHotKey)
        return TString();
    std::string text = keyText(code / 8);
    // Each name goes in front of the text so far, so the tests run in reverse of the written
    // order.
    if (hotKeyHasShift(code))
        text = "SHIFT+" + text;
    if (hotKeyHasAlt(code))
        text = "ALT+" + text;
    if (hotKeyHasCtrl(code))
        text = "CTRL+" + text;
    if (lowerCase)
        for (char& c : text)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
    if (brackets)
        text = "[" + text + "]";
    return TString(text);
}

int textToHotKey(const TString& text) {
    if (text.isEmpty())
        return noHotKey;
    std::vector<std::u16string> tokens;
    const std::u16string& s = text.str();
    size_t start = 0;
    while (start <= s.size()) {
        size_t end = s.find(u'+', start);
        if (end == std::u16string::npos)
            end = s.size();
        size_t a = start, b = end;
        while (a < b && isTrimmed(s[a]))
            ++a;
        while (b > a && isTrimmed(s[b - 1]))
            --b;
        if (a < b) {
            std::u16string token = s.substr(a, b - a);
            for (char16_t& c : token)
                if (c >= u'a' && c <= u'z')
                    c = char16_t(c - u'a' + u'A');
            tokens.push_back(std::move(token));
        }
        start = end + 1;
    }
    // The split swallows plus signs, so the plus key is recognised by the text ending in one:
    // CTRL++ leaves only the token CTRL, and this adds the key.
    if (s.back() == u'+')
        tokens.push_back(u"+");
    if (tokens.empty())
        return noHotKey;
    // The key must come last: S+CTRL gives noHotKey, because CTRL is no key name.
    const int keyIndex = keyIndexOfToken(tokens.back());
    if (keyIndex < 0)
        return noHotKey;
    bool ctrl = false, alt = false, shift = false;
    for (const std::u16string& t : tokens) {
        ctrl = ctrl || t == u"CTRL";
        alt = alt || t == u"ALT";
        shift = shift || t == u"SHIFT";
    }
    return setHotKeyModifiers(keyIndex * 8, ctrl, alt, shift);
}
