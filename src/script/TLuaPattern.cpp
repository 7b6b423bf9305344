/*
 * Replaces find, match, gmatch and gsub in a Lua state's string table with a backtracking matcher
 * that calls a host check at regular intervals, so long matches can be watched. An entry function
 * prepares a PatState, calls restart before each attempt and tries patMatch at successive subject
 * positions. patMatch returns the end of the match or null; it loops over simple items and
 * recurses through the helpers for captures and repeats, which match the rest of the pattern
 * themselves. The captures left in the state are then pushed or put into the replacement text.
 */
#include "script/TLuaPattern.h"

#include <cctype>
#include <cstddef>
#include <cstring>

#include <lua.hpp>

namespace {

constexpr int kPatMaxCaptures = 32;
constexpr int kPatMaxDepth = 200;
// These marks share len with real lengths, so they must stay negative.
constexpr ptrdiff_t kPatCapOpen = -1;
constexpr ptrdiff_t kPatCapPosition = -2;
constexpr unsigned kPatStepsPerCheck = 4096;

// One pointer serves all Lua states; the latest installLuaPatterns call sets it.
TLuaPatternCheck patternCheck = nullptr;

// Bytes from 128 up would be negative where char is signed, and the ctype functions are undefined
// for such values: -23 becomes 233.
inline int uch(char c) { return static_cast<unsigned char>(c); }

// Capture slots below level are in use; restart resets only level and depth, so the slots above
// hold stale data.
struct PatState {
    lua_State* L;
    const char* srcInit;
    const char* srcEnd;
    const char* patEnd;
    int depth;
    int level;
    unsigned steps;
    struct {
        const char* init;
        ptrdiff_t len;
    } capture[kPatMaxCaptures];

    // steps runs on through restart, so many short attempts in one call still add up to a check.
    void step() {
        if (++steps % kPatStepsPerCheck == 0 && patternCheck)
            patternCheck(L);
    }
    void restart() {
        level = 0;
        depth = kPatMaxDepth;
    }
};

void patPrepare(PatState& ms, lua_State* L, const char* s, size_t ls, const char* p, size_t lp) {
    ms.L = L;
    ms.srcInit = s;
    ms.srcEnd = s + ls;
    ms.patEnd = p + lp;
    ms.steps = 0;
    ms.restart();
}

// The end of the single-character class starting at p.
const char* patClassEnd(PatState& ms, const char* p) {
    // For "%a+" the result points at the '+'. In "[^]x]" the loop takes the first ']' as a member
    // before it tests for the end, and in "[%]]" the '%' skips the ']' after it. Reading the byte
    // at patEnd is fine, since Lua strings end in a 0.
    const char c = *p++;
    if (c == '%') {
        if (p == ms.patEnd)
            luaL_error(ms.L, "malformed pattern (ends with '%%')");
        return p + 1;
    }
    if (c == '[') {
        if (*p == '^')
            ++p;
        do {  // the first character may be a ']'
            if (p == ms.patEnd)
                luaL_error(ms.L, "malformed pattern (missing ']')");
            const char cc = *p++;
            if (cc == '%' && p < ms.patEnd)
                ++p;
        } while (*p != ']');
        return p + 1;
    }
    return p;
}

bool patClassMatches(int c, int cl) {
    bool res = false;
    switch (std::tolower(cl)) {
    case 'a': res = std::isalpha(c); break;
    case 'c': res = std::iscntrl(c); break;
    case 'd': res = std::isdigit(c); break;
    case 'g': res = std::isgraph(c); break;
    case 'l': res = std::islower(c); break;
    case 'p': res = std::ispunct(c); break;
    case 's': res = std::isspace(c); break;
    case 'u': res = std::isupper(c); break;
    case 'w': res = std::isalnum(c); break;
    case 'x': res = std::isxdigit(c); break;
    case 'z': res = c == 0; break;  // still known to Lua 5.3
    default: return cl == c;
    }
    // An upper case letter negates its class: 'D' with '7' finds a digit and returns false.
    return std::isupper(cl) ? !res : res;
}

// p at the '[', last at the closing ']'.
bool patSetMatches(int c, const char* p, const char* last) {
    // in is the answer for a member: for [^0-9] it is false, so '5' returns false from the range
    // test and 'x' falls out of the loop and returns true.
    bool in = true;
    if (*(p + 1) == '^') {
        in = false;
        ++p;
    }
    while (++p < last) {
        if (*p == '%') {
            ++p;
            if (patClassMatches(c, uch(*p)))
                return in;
        } else if (*(p + 1) == '-' && p + 2 < last) {
            // A '-' just before the closing ']' does not get here, so in [a-] both characters
            // stand for themselves.
            p += 2;
            if (uch(*(p - 2)) <= c && c <= uch(*p))
                return in;
        } else if (uch(*p) == c) {
            return in;
        }
    }
    return !in;
}

bool patSingle(const PatState& ms, const char* s, const char* p, const char* ep) {
    if (s >= ms.srcEnd)
        return false;
    const int c = uch(*s);
    switch (*p) {
    case '.': return true;
    case '%': return patClassMatches(c, uch(*(p + 1)));
    case '[': return patSetMatches(c, p, ep - 1);
    default: return uch(*p) == c;
    }
}

const char* patMatch(PatState& ms, const char* s, const char* p);

const char* patBalance(PatState& ms, const char* s, const char* p) {
    if (p >= ms.patEnd - 1)
        luaL_error(ms.L, "malformed pattern (missing arguments to '%%b')");
    if (s >= ms.srcEnd || *s != *p)
        return nullptr;
    // close is tested before open, so equal delimiters end at the second one. For "(a(b)c)" depth
    // goes 1, 2, 1, 0 and the result lies behind the last ')'.
    const char open = *p, close = *(p + 1);
    int depth = 1;
    while (++s < ms.srcEnd) {
        ms.step();
        if (*s == close) {
            if (--depth == 0)
                return s + 1;
        } else if (*s == open) {
            ++depth;
        }
    }
    return nullptr;
}

const char* patMaxExpand(PatState& ms, const char* s, const char* p, const char* ep) {
    // Takes as many characters as fit, then gives them back one by one until the rest matches. For
    // "a*ab" on "aab", i = 2 leaves "b" and fails, then i = 1 leaves "ab" and matches. i is signed
    // so that the loop can end below 0.
    ptrdiff_t i = 0;
    while (patSingle(ms, s + i, p, ep)) {
        ms.step();
        ++i;
    }
    for (; i >= 0; --i)
        if (const char* res = patMatch(ms, s + i, ep + 1))
            return res;
    return nullptr;
}

const char* patMinExpand(PatState& ms, const char* s, const char* p, const char* ep) {
    for (;;) {
        // Tries the rest before taking another character, so "<.->" on "<a><b>" matches only
        // "<a>".
        if (const char* res = patMatch(ms, s, ep + 1))
            return res;
        if (!patSingle(ms, s, p, ep))
            return nullptr;
        ++s;
    }
}

const char* patStartCapture(PatState& ms, const char* s, const char* p, ptrdiff_t what) {
    if (ms.level >= kPatMaxCaptures)
        luaL_error(ms.L, "too many captures");
    ms.capture[ms.level].init = s;
    ms.capture[ms.level].len = what;
    // Raised before the rest is matched, because the rest may close this capture or refer to it,
    // and lowered again on failure so the caller can try another way with the old captures.
    ++ms.level;
    const char* res = patMatch(ms, s, p);
    if (!res)
        --ms.level;
    return res;
}

const char* patEndCapture(PatState& ms, const char* s, const char* p) {
    // Closes the innermost capture still open: in "((a)b)" the first ')' closes the second
    // capture, and the next one skips it and closes the first. A failed rest opens the capture
    // again.
    int l = ms.level - 1;
    while (l >= 0 && ms.capture[l].len != kPatCapOpen)
        --l;
    if (l < 0)
        luaL_error(ms.L, "invalid pattern capture");
    ms.capture[l].len = s - ms.capture[l].init;
    const char* res = patMatch(ms, s, p);
    if (!res)
        ms.capture[l].len = kPatCapOpen;
    return res;
}

const char* patBackRef(PatState& ms, const char* s, int digit) {
    const int l = digit - '1';
    if (l < 0 || l >= ms.level || ms.capture[l].len == kPatCapOpen)
        luaL_error(ms.L, "invalid capture index %%%d", l + 1);
    // A position capture has len -2, which becomes larger than any subject as size_t, so a
    // reference to it fails to match.
    const size_t len = size_t(ms.capture[l].len);
    if (size_t(ms.srcEnd - s) >= len && std::memcmp(ms.capture[l].init, s, len) == 0)
        return s + len;
    return nullptr;
}

// The end of the match of p at s, or null.
const char* patMatch(PatState& ms, const char* s, const char* p) {
    // Counts down per nested call, and each return below adds one back; the 201st nested call
    // raises the error. A path that returned without the increment would use up depth for later
    // alternatives.
    if (ms.depth-- == 0)
        luaL_error(ms.L, "pattern too complex");
    ms.step();
    while (p != ms.patEnd) {
        bool single = false;
        switch (*p) {
        case '(':
            s = *(p + 1) == ')' ? patStartCapture(ms, s, p + 2, kPatCapPosition)
                                : patStartCapture(ms, s, p + 1, kPatCapOpen);
            ++ms.depth;
            return s;
        case ')':
            s = patEndCapture(ms, s, p + 1);
            ++ms.depth;
            return s;
        case '$':
            if (p + 1 != ms.patEnd) {
                single = true;
                break;
            }
            ++ms.depth;
            return s == ms.srcEnd ? s : nullptr;
        case '%':
            switch (*(p + 1)) {
            case 'b':
                s = patBalance(ms, s, p + 2);
                if (!s) {
                    ++ms.depth;
                    return nullptr;
                }
                // An item such as %b() is four characters long, and matching goes on behind the
                // closing delimiter.
                p += 4;
                continue;
            case 'f': {
                p += 2;
                if (*p != '[')
                    luaL_error(ms.L, "missing '[' after '%%f' in pattern");
                const char* ep = patClassEnd(ms, p);
                // Both ends of the subject count as a 0 byte, so %f[%w] matches before the first
                // letter of "cat". s does not move: a frontier takes no characters.
                const char before = s == ms.srcInit ? '\0' : *(s - 1);
                const char at = s < ms.srcEnd ? *s : '\0';
                if (!patSetMatches(uch(before), p, ep - 1) && patSetMatches(uch(at), p, ep - 1)) {
                    p = ep;
                    continue;
                }
                ++ms.depth;
                return nullptr;
            }
            case '0': case '1': case '2': case '3': case '4':
            case '5': case '6': case '7': case '8': case '9':
                s = patBackRef(ms, s, uch(*(p + 1)));
                if (!s) {
                    ++ms.depth;
                    return nullptr;
                }
                p += 2;
                continue;
            default: single = true; break;
            }
            break;
        default: single = true; break;
        }
        if (!single)
            continue;
        const char* ep = patClassEnd(ms, p);
        if (!patSingle(ms, s, p, ep)) {
            if (*ep == '*' || *ep == '?' || *ep == '-') {  // zero repetitions are fine
                p = ep + 1;
                continue;
            }
            s = nullptr;
        } else {
            switch (*ep) {
            case '?': {
                // First tries with the character taken; if the rest fails, the loop goes on
                // without it.
                if (const char* res = patMatch(ms, s + 1, ep + 1)) {
                    s = res;
                    break;
                }
                p = ep + 1;
                continue;
            }
            // The first repetition has just been matched by patSingle, so the expansion starts one
            // further.
            case '+': s = patMaxExpand(ms, s + 1, p, ep); break;
            case '*': s = patMaxExpand(ms, s, p, ep); break;
            case '-': s = patMinExpand(ms, s, p, ep); break;
            default:
                ++s;
                p = ep;
                continue;
            }
        }
        ++ms.depth;
        return s;
    }
    ++ms.depth;
    return s;
}

void patPushOne(PatState& ms, int i, const char* s, const char* e) {
    // Without captures, index 0 stands for the whole match, so %1 in a replacement text works for
    // a pattern with no parentheses.
    if (i >= ms.level) {
        if (i != 0)
            luaL_error(ms.L, "invalid capture index %%%d", i + 1);
        lua_pushlstring(ms.L, s, size_t(e - s));
        return;
    }
    const ptrdiff_t l = ms.capture[i].len;
    if (l == kPatCapOpen)
        luaL_error(ms.L, "unfinished capture");
    if (l == kPatCapPosition)
        lua_pushinteger(ms.L, lua_Integer(ms.capture[i].init - ms.srcInit) + 1);
    else
        lua_pushlstring(ms.L, ms.capture[i].init, size_t(l));
}

// The captures (the whole match when there are none and s is given).
int patPushAll(PatState& ms, const char* s, const char* e) {
    // patFind passes a null s for find, which has already pushed the positions and must not add
    // the whole match.
    const int n = ms.level == 0 && s ? 1 : ms.level;
    luaL_checkstack(ms.L, n, "too many captures");
    for (int i = 0; i < n; ++i)
        patPushOne(ms, i, s, e);
    return n;
}

lua_Integer patRelative(lua_Integer pos, size_t len) {
    if (pos >= 0)
        return pos;
    // Negating as unsigned avoids overflow for the smallest integer. With len 5, -2 becomes 4, -5
    // becomes 1 and -6 becomes 0.
    if (0u - size_t(pos) > len)
        return 0;
    return lua_Integer(len) + pos + 1;
}

bool patNoSpecials(const char* p, size_t l) {
    // strchr would also find the 0 that ends its list, so zero bytes in the pattern are passed
    // over first.
    for (size_t i = 0; i < l; ++i)
        if (p[i] != '\0' && std::strchr("^$*+?.([%-", p[i]))
            return false;
    return true;
}

int patFind(lua_State* L, bool find) {
    size_t ls = 0, lp = 0;
    const char* s = luaL_checklstring(L, 1, &ls);
    const char* p = luaL_checklstring(L, 2, &lp);
    lua_Integer init = patRelative(luaL_optinteger(L, 3, 1), ls);
    if (init < 1)
        init = 1;
    // One past the end is still a valid start, where an empty pattern can match.
    if (init > lua_Integer(ls) + 1) {
        lua_pushnil(L);
        return 1;
    }
    if (find && (lua_toboolean(L, 4) || patNoSpecials(p, lp))) {
        // memmem stays linear on long subjects.
        const void* hit = lp == 0 ? static_cast<const void*>(s + init - 1)
                                  : memmem(s + init - 1, ls - size_t(init) + 1, p, lp);
        if (hit) {
            const char* at = static_cast<const char*>(hit);
            lua_pushinteger(L, lua_Integer(at - s) + 1);
            // The end is inclusive and counted from 1: two bytes found at offset 3 give 4 and 5,
            // and an empty pattern at the start gives 1 and 0.
            lua_pushinteger(L, lua_Integer(at - s) + lua_Integer(lp));
            return 2;
        }
    } else {
        PatState ms;
        patPrepare(ms, L, s, ls, p, lp);
        const char* s1 = s + init - 1;
        const bool anchor = *p == '^';
        if (anchor)
            ++p;
        // The position at srcEnd is tried too, so a pattern that can be empty matches an empty
        // subject.
        do {
            ms.restart();
            if (const char* e = patMatch(ms, s1, p)) {
                if (find) {
                    lua_pushinteger(L, lua_Integer(s1 - s) + 1);
                    lua_pushinteger(L, lua_Integer(e - s));
                    return patPushAll(ms, nullptr, nullptr) + 2;
                }
                return patPushAll(ms, s1, e);
            }
        } while (s1++ < ms.srcEnd && !anchor);
    }
    lua_pushnil(L);
    return 1;
}

int patStrFind(lua_State* L) { return patFind(L, true); }
int patStrMatch(lua_State* L) { return patFind(L, false); }

struct PatGMatch {
    const char* src;
    const char* p;
    const char* lastMatch;
    PatState ms;
};

int patGMatchNext(lua_State* L) {
    auto* gm = static_cast<PatGMatch*>(lua_touserdata(L, lua_upvalueindex(3)));
    // The iterator may be called from another coroutine than the one that made it, and errors and
    // results belong to the caller.
    gm->ms.L = L;
    for (const char* src = gm->src; src <= gm->ms.srcEnd; ++src) {
        gm->ms.restart();
        const char* e = patMatch(gm->ms, src, gm->p);
        // Refuses an empty match right where the last one ended: "%a*" on "abc" gives "abc" once
        // and then stops. After an empty match this test also moves the search on by one
        // character.
        if (e && e != gm->lastMatch) {
            gm->src = gm->lastMatch = e;
            return patPushAll(gm->ms, src, e);
        }
    }
    return 0;
}

int patStrGMatch(lua_State* L) {
    size_t ls = 0, lp = 0;
    const char* s = luaL_checklstring(L, 1, &ls);
    const char* p = luaL_checklstring(L, 2, &lp);
    lua_settop(L, 2);  // the subject and the pattern stay alive as upvalues
    // Becomes upvalue 3 behind the two strings, whose bytes the stored pointers refer to.
    auto* gm = static_cast<PatGMatch*>(lua_newuserdata(L, sizeof(PatGMatch)));
    patPrepare(gm->ms, L, s, ls, p, lp);
    gm->src = s;
    gm->p = p;
    gm->lastMatch = nullptr;
    lua_pushcclosure(L, patGMatchNext, 3);
    return 1;
}

void patAddString(PatState& ms, luaL_Buffer* b, const char* s, const char* e) {
    lua_State* L = ms.L;
    size_t l = 0;
    const char* text = lua_tolstring(L, 3, &l);
    for (size_t i = 0; i < l; ++i) {
        if (text[i] != '%') {
            luaL_addchar(b, text[i]);
            continue;
        }
        ++i;  // the text ends in a 0, so this reads within it
        if (!std::isdigit(uch(text[i]))) {
            if (text[i] != '%')
                luaL_error(L, "invalid use of '%c' in replacement string", '%');
            luaL_addchar(b, text[i]);
        } else if (text[i] == '0') {
            luaL_addlstring(b, s, size_t(e - s));
        } else {
            patPushOne(ms, text[i] - '1', s, e);
            // A position capture is a number, while luaL_addvalue needs the string on top, so the
            // text replaces the captured value.
            luaL_tolstring(L, -1, nullptr);
            lua_remove(L, -2);
            luaL_addvalue(b);
        }
    }
}

void patAddValue(PatState& ms, luaL_Buffer* b, const char* s, const char* e, int kind) {
    lua_State* L = ms.L;
    // A function gets all captures, a table is looked up by the first one, and a text is expanded
    // straight into the buffer.
    switch (kind) {
    case LUA_TFUNCTION: {
        lua_pushvalue(L, 3);
        const int n = patPushAll(ms, s, e);
        lua_call(L, n, 1);
        break;
    }
    case LUA_TTABLE:
        patPushOne(ms, 0, s, e);
        lua_gettable(L, 3);
        break;
    default: patAddString(ms, b, s, e); return;
    }
    if (!lua_toboolean(L, -1)) {  // nil or false: the match stays
        lua_pop(L, 1);
        lua_pushlstring(L, s, size_t(e - s));
    } else if (!lua_isstring(L, -1)) {
        luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
    }
    luaL_addvalue(b);
}

int patStrGSub(lua_State* L) {
    size_t ls = 0, lp = 0;
    const char* src = luaL_checklstring(L, 1, &ls);
    const char* p = luaL_checklstring(L, 2, &lp);
    const int kind = lua_type(L, 3);
    // By default as many as can occur: an empty pattern matches "abc" four times, before each
    // letter and at the end.
    const lua_Integer most = luaL_optinteger(L, 4, lua_Integer(ls) + 1);
    luaL_argcheck(L, kind == LUA_TNUMBER || kind == LUA_TSTRING || kind == LUA_TFUNCTION || kind == LUA_TTABLE, 3,
                  "string/function/table expected");
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    const bool anchor = *p == '^';
    if (anchor) {
        // Both change together so that p + lp still marks the end of the pattern.
        ++p;
        --lp;
    }
    PatState ms;
    patPrepare(ms, L, src, ls, p, lp);
    const char* lastMatch = nullptr;
    lua_Integer n = 0;
    while (n < most) {
        ms.restart();
        const char* e = patMatch(ms, src, p);
        // For "%w*" on "abc" the first match is replaced; the empty one at the same end is
        // refused, and with no characters left the loop breaks with n = 1. Elsewhere a position
        // without a match copies one character.
        if (e && e != lastMatch) {
            ++n;
            patAddValue(ms, &b, src, e, kind);
            src = lastMatch = e;
        } else if (src < ms.srcEnd) {
            luaL_addchar(&b, *src++);
        } else {
            break;
        }
        if (anchor)
            break;
    }
    // Copies what lies behind the last match, also when the limit or an anchor ended the loop
    // early.
    luaL_addlstring(&b, src, size_t(ms.srcEnd - src));
    luaL_pushresult(&b);
    lua_pushinteger(L, n);
    return 2;
}

}  // namespace

// The string library must be loaded first, otherwise no function is replaced. Only the four
// entries named here change; the rest of the string table stays.
void installLuaPatterns(lua_State* L, TLuaPatternCheck check) {
    patternCheck = check;
    lua_getglobal(L, "string");
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    const luaL_Reg fns[] = {{"find", patStrFind},
                            {"match", patStrMatch},
                            {"gmatch", patStrGMatch},
                            {"gsub", patStrGSub},
                            {nullptr, nullptr}};
    luaL_setfuncs(L, fns, 0);
    lua_pop(L, 1);
}
