// Loading a model with every file it references through a library manager, timed: shared by
// the zarvo_load_bench program and the benchmark cases.
#pragma once

#include <string>

struct TModelLoad {
    bool ok = false;
    std::string error;   // why nothing was loaded
    int files = 0;       // files read, the model included
    int unresolved = 0;  // references that no file answers
    double ms = 0;       // wall time from the manager's start to the last file taken in
};

// The library is a folder holding "parts" and "p", or a zip archive of one; workers 0 takes
// the count from the hardware. Paths are native.
TModelLoad loadModel(const std::string& library, const std::string& model, int workers);

// The last line zarvo_load_bench prints: "files <n> unresolved <n> ms <t>".
std::string summaryLine(const TModelLoad& load);
