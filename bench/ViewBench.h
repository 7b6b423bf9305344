// The view cases of zarvo_edit_bench: the part under the centre pixel of the model's default
// view ("pick") and one committed move of a part up to the end of the render-list update and
// the draw submission into a counting stand-in for OpenGL ("frame-after-move").
#pragma once

#include <string>

// Prints the case lines; 1 with a message when the model cannot be loaded, prepared or hit,
// 0 otherwise.
int runViewCases(const std::string& library, const std::string& model);
