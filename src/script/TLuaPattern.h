// string.find, string.match, string.gmatch and string.gsub over Lua 5.3's patterns, matched
// here with a step count: every few thousand matching steps the check runs, which may raise
// the script's time-limit error. A pattern that backtracks for minutes inside one library call
// stops like any other long script.
#pragma once

struct lua_State;

using TLuaPatternCheck = void (*)(lua_State* L);

// Replaces the four functions in the string table (the string library must be open). The
// check is shared by every state; null checks nothing.
void installLuaPatterns(lua_State* L, TLuaPatternCheck check);
