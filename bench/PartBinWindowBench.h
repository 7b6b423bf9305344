// The part bin window cases of zarvo_edit_bench: the shipped "Bricks" filter group shown in a
// docked-size window while its parts load (pbin-fill), then the steady frame (pbin-frame).
#pragma once

#include <string>

int runPartBinWindowCases(const std::string& library);
