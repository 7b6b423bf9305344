// The scripting cases of zarvo_edit_bench: "lua-call" (1,000,000 calls of v:getX() through the
// object framework) and "lua-object" (100,000 calls of v:getTransformed(m), each making a
// vector), printed as "<case> us <t>" with the microseconds per call.
#pragma once

int runLuaCases();
