// The pattern functions the scripts get, against Lua's own string library: the same results
// and the same errors for a table of patterns, subjects and replacements.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>

#include "script/TLuaPattern.h"

namespace {

// Runs chunk in a state whose string table holds Lua's functions (as "lua") and ours; the
// chunk returns one text.
std::string patternRun(const std::string& chunk) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    // Lua's functions are saved before ours are installed. In the other order the lua table would
    // hold ours too, and the comparison would pass whatever they did. The table is a global so
    // that the chunk can reach it.
    luaL_dostring(L, "lua = {find = string.find, match = string.match, gmatch = string.gmatch, gsub = string.gsub}");
    installLuaPatterns(L, nullptr);
    std::string out;
    // Index -1 is the last value the chunk returned, or the error message if it failed. The prefix
    // keeps a broken chunk from passing as a result.
    if (luaL_dostring(L, chunk.c_str()) != LUA_OK)
        out = std::string("chunk failed: ") + lua_tostring(L, -1);
    else
        out = lua_tostring(L, -1) ? lua_tostring(L, -1) : "(no text)";
    // lua_tostring points into memory the state owns, so the text has to be in out before the
    // state closes.
    lua_close(L);
    return out;
}

// show flattens a pcall result into text with each value's type, so the number 4 and the string
// '4' differ, and select('#') keeps nils in the count. For {'hello', 'l', 4}, find gives
// true|number:4|number:4 and match gives true|string:l, while gmatch gets only the first two
// arguments and lists both l's. Errors are compared the same way, as false and a message. The raw
// string hands '\0' to Lua unchanged, and the Lua text must not contain a parenthesis followed
// directly by a double quote, which would end it.
const char* kCompare = R"(
local function show(ok, ...)
  local t = {tostring(ok)}
  for i = 1, select('#', ...) do
    local v = select(i, ...)
    -- the function's name in an argument error is where it was found: ours in string, Lua's not
    t[#t + 1] = type(v) .. ':' .. lua.gsub(tostring(v), "to '[^']*'", "to '?'")
  end
  return table.concat(t, '|')
end
local function all(fns, ...)
  local args = table.pack(...)
  return show(pcall(fns.find, table.unpack(args, 1, args.n))) .. ' / ' ..
         show(pcall(fns.match, table.unpack(args, 1, args.n))) .. ' / ' ..
         show(pcall(function(s, p)
           local r = {}
           for a, b in fns.gmatch(s, p) do r[#r + 1] = tostring(a) .. ',' .. tostring(b) end
           return table.concat(r, ';')
         end, table.unpack(args, 1, 2)))
end
local cases = {
  {'hello world', 'o'}, {'hello world', 'l+'}, {'hello world', '(h)(e)'}, {'hello world', '()ll()'},
  {'hello world', '^hello'}, {'hello world', '^world'}, {'hello world', 'world$'}, {'a$b', 'a$b'},
  {'hello', ''}, {'', ''}, {'', 'a*'}, {'abc', 'a-b'}, {'aaab', 'a-b'}, {'aaa', 'a?a?a?a'},
  {' key = value ', '(%w+)%s*=%s*(%w+)'}, {'THE (quick) fox', '%((%a+)%)'}, {'f(a(b)c)d', '%b()'},
  {'THE (quick) fox', '%f[%a]%a+'}, {'abc123', '[%a]+'}, {'abc123', '[^%d]+'}, {'x-y', '[a-z%-]+'},
  {'a]b', '[]]'}, {'a^b', '[%^]'}, {'a^b', '[b^]'}, {'abab', '(ab)%1'}, {'aXa', '(a)X%1'},
  {'hello', 'l', 4}, {'hello', 'l', -2}, {'hello', 'l', 10}, {'hello', 'l', -10}, {'he.lo', '.', 1, true},
  {'hello', '%'}, {'hello', '[a'}, {'hello', '(h'}, {'hello', 'h)'}, {'hello', '%1'}, {'hello', '%b'},
  {'hello', '%fa'}, {'hello', '(()'}, {'\0a\0b', '%z'}, {'\0a\0b', 'a%z'}, {'a.b', '%.'},
  {'abc', '%Ab'}, {'a1 b2', '%w%d'}, {'  x', '%S'}, {'\t\n', '%c+'}, {'x1F', '%x+'}, {'Ab', '%u%l'},
  {'a,b;c', '%p'}, {'word word', '%g+'}, {string.rep('(', 40) .. string.rep(')', 40), string.rep('%(', 33)},
  {'aaa', string.rep('(a?)', 33)},
}
local out = {}
for i, c in ipairs(cases) do
  local mine, theirs = all(string, table.unpack(c)), all(lua, table.unpack(c))
  if mine ~= theirs then out[#out + 1] = i .. ': ' .. mine .. '  <>  ' .. theirs end
end
local subs = {
  {'hello world', 'o', '0'}, {'hello world', '(o)', '[%1]'}, {'hello world', 'l', '%%'}, {'hello', 'l', '%0%0'},
  {'hello world', '%w+', '<%0>', 1}, {'abc', '', '-'}, {'abc', '%w*', '-'}, {'hello world', '(%w+)', {hello = 'HI'}},
  {'hello world', '%w+', function(w) return w:upper() end}, {'hello', 'l', function() return false end},
  {'hello', 'l', function() return {} end}, {'hello', 'l', '%2'}, {'hello', 'l', '%x'}, {'hello', 'l', '%'},
  {'hello', '^h', 'H'}, {'hello', '^l', 'L'}, {'hello', 'l', 5}, {'hello', 'l', true}, {'abc', '()', '%1'},
  {'hello world', '(o)(r)', '%2%1'}, {'x = 1, y = 2', '(%w+) = (%w+)', '%2 = %1'}, {'abc', '.', {a = 1, b = true}},
}
for i, c in ipairs(subs) do
  local mine = show(pcall(string.gsub, table.unpack(c)))
  local theirs = show(pcall(lua.gsub, table.unpack(c)))
  if mine ~= theirs then out[#out + 1] = 'gsub ' .. i .. ': ' .. mine .. '  <>  ' .. theirs end
end
return #out == 0 and 'same' or table.concat(out, '\n')
)";

// On failure the actual value lists one line per differing case: its position in the table, our
// result, then Lua's. The gsub cases are numbered from 1 again, after the word gsub.
TEST(TLuaPattern, ResultsAndErrorsAreLuasOwn) { EXPECT_EQ(patternRun(kCompare), "same"); }

// The check runs while one call matches: it can stop a pattern that would backtrack for hours.
TEST(TLuaPattern, TheCheckRunsWhileOneCallMatches) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    // luaL_error does not return: it leaves the running match and lands in luaL_dostring's
    // protected call, so the first check ends the search.
    installLuaPatterns(L, [](lua_State* state) { luaL_error(state, "checked"); });
    // The subject has no b, so every way of sharing it among the four '.-' fails: about 5000^4 /
    // 24, or 2.6e13, from the first start alone. Without the check this would hang, not fail.
    ASSERT_NE(luaL_dostring(L, "return string.find(string.rep('a', 5000), '.-.-.-.-b')"), LUA_OK);
    EXPECT_NE(std::string(lua_tostring(L, -1)).find("checked"), std::string::npos);
    // A short match ends before the first check.
    ASSERT_EQ(luaL_dostring(L, "return (string.gsub('hello', 'l', 'L'))"), LUA_OK);
    // The extra parentheses in the chunk drop gsub's second result, the count 2, which would
    // otherwise be on top of the stack here.
    EXPECT_EQ(std::string(lua_tostring(L, -1)), "heLLo");
    lua_close(L);
}

}  // namespace
