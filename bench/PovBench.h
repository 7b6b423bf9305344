// The POV-Ray case of zarvo_edit_bench: the mesh2 declarations of the model's distinct prepared
// part meshes and its materials section written into memory ("pov-mesh2"), with the size of
// the text in megabytes; "pov-export", a still export of the model's default view with the
// default options into a temporary folder (megabytes written, subfiles, objects); "pov-frames",
// 100 frames gathered with one part moved per frame, then the script.
#pragma once

#include <string>

// Prints the case lines; 1 with a message when the model cannot be loaded, 0 otherwise.
// povCfgRoot is the folder of the configuration sets (our resources/povray).
int runPovCases(const std::string& library, const std::string& model, const std::string& povCfgRoot);
