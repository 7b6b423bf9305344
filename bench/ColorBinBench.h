// The colour bin case of zarvo_edit_bench: the hit test of a mouse position over a colour wheel
// of 64 segments, as every mouse move over a wheel does it.
#pragma once

int runColorBinCases();
