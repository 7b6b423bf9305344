// The part bin in the running program, over library.zip: the first start computes the shipped
// filter group in the background and writes it and the group cache at shutdown; a second start
// finds every group current and syncs none.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <ctime>
#include <cstdlib>
#include <string>
#include <thread>

#include "main/ProgramSession.h"
#include "support/TestSupport.h"

namespace {

using namespace std::chrono_literals;

// The newest log file of the run's state folder.
std::string newestLog(const std::string& root) {
    const std::string dir = root + "/state/zarvo/logs";
    std::string found;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name.rfind("logFile-", 0) == 0 && (found.empty() || dir + "/" + name > found))
                found = dir + "/" + name;
        }
        closedir(d);
    }
    return found;
}

// Starts the program with private user folders, waits until its log shows the text (or the
// limit passes), ends it with SIGTERM and answers the run's log.
std::string runUntil(const std::string& root, const std::string& library, const std::string& text,
                     const std::string& before) {
    const pid_t pid = fork();
    if (pid == 0) {
        zarvo_program_test::useUserFoldersIn(root);
        setenv("ZARVO_LIBRARY", library.c_str(), 1);
        if (std::freopen((root + "/stderr.txt").c_str(), "w", stderr)) {
        }
        execl(ZARVO_EXE, ZARVO_EXE, static_cast<char*>(nullptr));
        _exit(127);
    }
    std::string log;
    const auto end = std::chrono::steady_clock::now() + 180s;
    while (std::chrono::steady_clock::now() < end) {
        const std::string path = newestLog(root);
        log = path != before && !path.empty() ? zarvo_test::readBytes(path) : std::string();
        if (log.find(text) != std::string::npos)
            break;
        std::this_thread::sleep_for(200ms);
    }
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << zarvo_test::readBytes(root + "/stderr.txt");
    return zarvo_test::readBytes(newestLog(root));
}

TEST(PartBinProgram, FirstStartComputesTheFilterGroupSecondStartSyncsNothing) {
    ZARVO_REQUIRE_LDRAW_DATA();
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy)
        GTEST_SKIP() << "no display (run under xvfb-run); skipping the program start";
    XCloseDisplay(dpy);
    zarvo_test::TempDir tmp;
    const std::string root = tmp.path();
    const std::string library = zarvo_test::ldrawDataDir() + "/library.zip";

    const std::string first = runUntil(root, library, "Partbin background syncing is done.", "");
    EXPECT_NE(first.find("Syncing part bin group \"bricks\" content."), std::string::npos) << first;
    EXPECT_NE(first.find("Partbin background syncing is done."), std::string::npos);
    const std::string info = zarvo_test::readBytes(root + "/config/zarvo/config/partBinGroups.inf");
    EXPECT_NE(info.find("basic\\bricks="), std::string::npos) << info;
    const std::string bricks = zarvo_test::readBytes(root + "/data/zarvo/partBin/basic/bricks.pbg");
    EXPECT_NE(bricks.find("<items>\r\n"), std::string::npos);
    EXPECT_NE(bricks.find("\r\n3001.dat\r\n"), std::string::npos) << bricks.substr(0, 400);

    const std::string firstLog = newestLog(root);
    // A log file of its own (named by the second): the clock is past the first run's second.
    const std::time_t ended = std::time(nullptr);
    while (std::time(nullptr) == ended)
        std::this_thread::sleep_for(50ms);
    const std::string second = runUntil(root, library, "Syncing partbin content | done.", firstLog);
    EXPECT_NE(second.find("Syncing partbin content | done."), std::string::npos) << second.substr(0, 2000);
    const size_t resync = second.find("Syncing part bin group");
    EXPECT_EQ(resync, std::string::npos) << second.substr(resync == std::string::npos ? 0 : resync, 600);
    EXPECT_EQ(zarvo_test::readBytes(root + "/data/zarvo/partBin/basic/bricks.pbg"), bricks);
}

}  // namespace
