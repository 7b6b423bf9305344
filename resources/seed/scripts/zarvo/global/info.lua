-- A global script: loaded once when the program starts, in a Lua state of its own; saving the
-- file reloads it. It prints nothing at start, so the console stays closed.

-- Writes the program's and Lua's versions to the scripting console.
function showVersions()
  print("Program: " .. zrv.getVersion() .. ", scripting API " .. zrv.getApiVersion() .. ", Lua " .. zrv.getLuaVersion())
end
