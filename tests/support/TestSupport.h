// Shared helpers for the test suites: real-data location, temporary folders.
#pragma once

#include <ctime>
#include <string>
#include <typeinfo>

namespace zarvo_test {

// Folder holding library.zip and models/, or "" when the real data is absent.
std::string ldrawDataDir();

// The library unpacked once into the build folder ("<build>/ldraw-data/ldraw"), or "" when unavailable.
std::string unpackedLibraryDir();

// Tests over the whole real library visit every file normally and every Nth file in the
// sanitizer build, where each file costs many times more.
int realDataStride();

// A fresh, empty temporary folder (native "/" path, no trailing slash), removed with its content on destruction.
class TempDir {
public:
    TempDir();
    // A folder below base when it is a writable folder (e.g. "/dev/shm" for many small
    // files saved with fsync), else below the system's temporary folder.
    explicit TempDir(const std::string& base);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// The readable (demangled) name of a type, e.g. of the dynamic type of a line object.
std::string typeName(const std::type_info& type);

// Tests running in parallel share one X display and so one clipboard: a test that puts text
// there and reads it back holds this lock (a file lock per display) for as long as it uses it.
class ClipboardLock {
public:
    ClipboardLock();
    ~ClipboardLock();
    ClipboardLock(const ClipboardLock&) = delete;
    ClipboardLock& operator=(const ClipboardLock&) = delete;

private:
    int fd_ = -1;
};

// A local calendar time as seconds since 1970.
std::time_t localTime(int year, int month, int day, int hour, int minute, int second);

// Whole file as bytes ("" when it cannot be read), and writing bytes to a file.
std::string readBytes(const std::string& path);
bool writeBytes(const std::string& path, const std::string& bytes);

}  // namespace zarvo_test

// Skips the current test with a clear message when the real LDraw data is absent.
#define ZARVO_REQUIRE_LDRAW_DATA()                                                          \
    do {                                                                                  \
        if (zarvo_test::ldrawDataDir().empty())                                           \
            GTEST_SKIP() << "real LDraw data not found (set ZARVO_LDRAW_DATA); skipping"; \
    } while (0)
