// The program is ending (a signal, or the shutdown has begun): long work on any thread, a
// mesh preparation or a script, gives up at its next check instead of holding the end back.
// Setting it is safe from a signal handler.
#pragma once

namespace zstop {

void request();
bool requested();
// Tests only: the flag cleared again.
void clearForTests();

}  // namespace zstop
