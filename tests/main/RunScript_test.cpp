// scripts/run.sh in a stand-in checkout (its build and installer stubbed): the program starts
// in the caller's folder with the library and the models as the caller named them.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "support/TestSupport.h"

namespace {

// Runs the script from the folder with the arguments; answers what the started program saw.
std::string runFrom(const zarvo_test::TempDir& dir, const std::string& folder, const std::string& args) {
    const std::string repo = dir.file("repo");
    for (const char* d : {"", "/scripts", "/build-run", "/build-run/bin", "/stubs"})
        mkdir((repo + d).c_str(), 0777);
    zarvo_test::writeBytes(repo + "/scripts/run.sh", zarvo_test::readBytes(ZARVO_RUN_SCRIPT));
    zarvo_test::writeBytes(repo + "/scripts/install_missing.sh", "");
    zarvo_test::writeBytes(repo + "/build-run/CMakeCache.txt", "");
    zarvo_test::writeBytes(repo + "/stubs/cmake", "#!/bin/sh\nexit 0\n");
    zarvo_test::writeBytes(repo + "/build-run/bin/zarvo",
                           "#!/bin/sh\n{ pwd; echo \"env=${ZARVO_LIBRARY-}\"; for a in \"$@\"; do echo \"$a\"; done; }"
                           " > \"$SEEN\"\n");
    chmod((repo + "/stubs/cmake").c_str(), 0755);
    chmod((repo + "/build-run/bin/zarvo").c_str(), 0755);
    const std::string seen = dir.file("seen.txt");
    const std::string cmd = "cd '" + folder + "' && env -u ZARVO_LIBRARY SEEN='" + seen + "' PATH='" + repo +
                            "/stubs':\"$PATH\" bash '" + repo + "/scripts/run.sh' " + args + " > /dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return zarvo_test::readBytes(seen);
}

}  // namespace

TEST(RunScript, TheProgramStartsInTheCallersFolderWithTheLibraryOptionAsGiven) {
    zarvo_test::TempDir dir;
    const std::string caller = dir.file("work");
    mkdir(caller.c_str(), 0777);
    mkdir((caller + "/lib").c_str(), 0777);
    for (const char* form : {"--library lib", "--library=lib"}) {
        SCOPED_TRACE(form);
        EXPECT_EQ(runFrom(dir, caller, std::string(form) + " car.ldr"),
                  caller + "\nenv=\n--library\n" + caller + "/lib\n" + caller + "/car.ldr\n");
    }
}
