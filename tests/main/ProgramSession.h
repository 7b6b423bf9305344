// What the tests that start the real program share.
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <string>

namespace zarvo_program_test {

// Points the user folders of a program about to start (home, settings, data, state, cache)
// into root. Called in the started child before it runs the program.
inline void useUserFoldersIn(const std::string& root) {
    setenv("HOME", (root + "/home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    setenv("XDG_STATE_HOME", (root + "/state").c_str(), 1);
    setenv("XDG_CACHE_HOME", (root + "/cache").c_str(), 1);
    // A hand-over folder of its own: no other running copy takes this start's names.
    const std::string runtime = root + "/run";
    mkdir(runtime.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
}

}  // namespace zarvo_program_test
