// The animation case of zarvo_edit_bench, "ani-falcon-frame": a script animation whose frame
// event turns every top-level reference of the model about its centre by 2 degrees a frame and
// moves the output camera, played in animation mode; each frame is timed from the seek (the
// frame event and its flush) to the end of the render-list refresh and the draw submission into
// the counting stand-in of frame-after-move.
#pragma once

#include <string>

// Prints "ani-falcon-frame ms <mean> median <m> max <x>" over 125 frames and a detail line;
// 1 with a message when the model or the script cannot be run.
int runAniCases(const std::string& library, const std::string& model);
