// The scripting cases of zarvo_edit_bench: "lua-call" (1,000,000 calls of v:getX() through the
// object framework) and "lua-object" (100,000 calls of v:getTransformed(m), each making a
// vector), printed as "<case> us <t>" with the microseconds per call.
#pragma once

int runLuaCases();

class EditBench;
// "lua-macro-move": a model script's macro moves each top-level reference of the bench's model
// by (0, -8, 0) through refLine:setPosOri, one undo entry; "lua-macro-undo": undoing it. Printed
// as "<case> ms <t>" after "lua-macro-refs <n>".
int runLuaMacroCases(EditBench& bench);
