// The pointer cases of zarvo_edit_bench on an editing view of the model: "hover" (the hot
// object under the pointer for each mouse move along a line across the default view) and
// "box-select" (a box over the left half of the view, evaluated and added to the selection).
#pragma once

#include <string>

// Prints the case lines; 1 with a message when the model cannot be loaded or drawn.
int runHoverCases(const std::string& library, const std::string& model);
