/*
 * Runs a test body in a forked child with a limited address space and turns the child's end into a
 * text, empty for success. The child's failures live in its own copy of the test state, so only
 * its exit status tells the parent about them.
 */
#include "support/MemoryCap.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ZARVO_TEST_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZARVO_TEST_SANITIZED 1
#endif

namespace zarvo_test {

namespace {

// The process's mapped address space in bytes (VmSize), 0 when unknown.
size_t mappedBytes() {
    std::ifstream in("/proc/self/status");
    std::string line;
    // A line such as "VmSize:   204800 kB" gives 204800 * 1024 = 209715200 bytes; strtoull skips
    // the blanks and stops before the unit.
    while (std::getline(in, line))
        if (line.compare(0, 7, "VmSize:") == 0)
            return size_t(std::strtoull(line.c_str() + 7, nullptr, 10)) * 1024;
    return 0;
}

}  // namespace

bool sanitizerBuild() {
#ifdef ZARVO_TEST_SANITIZED
    return true;
#else
    return false;
#endif
}

std::string runUnderMemoryCap(const std::function<void()>& body, size_t capBytes) {
    if (sanitizerBuild()) {
        std::cout << "[ note ] memory cap skipped: the sanitizer reserves huge address ranges\n";
        body();
        return std::string();
    }
    // With 200 MiB mapped and the default cap, the child may map 712 MiB in total.
    const size_t limit = mappedBytes() + capBytes;
    // Output still buffered at the fork would be printed by both processes.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0)
        return std::string("fork failed: ") + std::strerror(errno);
    if (pid == 0) {
        rlimit cap{limit, limit};
        if (::setrlimit(RLIMIT_AS, &cap) != 0)
            ::_exit(3);
        body();
        const bool failed = ::testing::Test::HasFailure();
        // _exit skips the normal exit steps that would flush stdio, so it is done here.
        std::fflush(nullptr);
        ::_exit(failed ? 1 : 0);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) {
        switch (WEXITSTATUS(status)) {
        case 0: return std::string();
        case 1: return "the capped body failed (see its output above)";
        case 3: return "the memory cap could not be set";
        default: return "the capped body ended with status " + std::to_string(WEXITSTATUS(status));
        }
    }
    if (WIFSIGNALED(status))
        return "the capped body died of signal " + std::to_string(WTERMSIG(status)) +
               " (SIGABRT: most likely an allocation beyond the cap)";
    return "the capped body ended abnormally";
}

}  // namespace zarvo_test
