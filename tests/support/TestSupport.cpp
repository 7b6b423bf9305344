/*
 * Gives tests their surroundings: the location of real library data, an unpacked copy shared by
 * test processes, temporary directories, file and time helpers, and a lock around the clipboard.
 * Sharing between processes rests on flock() on files that stay in place, while call_once covers
 * the threads within one process. Missing library data shows up as an empty path rather than an
 * error, so callers must check for it.
 */
#include "support/TestSupport.h"

#include <cxxabi.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

namespace fs = std::filesystem;

namespace zarvo_test {

namespace {

std::string setting(const char* name, const char* fallback) {
    const char* env = std::getenv(name);
    // A variable that is set but empty counts as unset.
    return env && *env ? env : fallback;
}

}  // namespace

std::string ldrawDataDir() {
    std::string dir = setting("ZARVO_LDRAW_DATA", ZARVO_LDRAW_DATA_DEFAULT);
    std::error_code ec;
    if (dir.empty() || !fs::exists(fs::path(dir) / "library.zip", ec))
        return "";
    return dir;
}

std::string unpackedLibraryDir() {
    static std::once_flag once;
    static std::string result;
    // A failure sticks too: result stays empty for the rest of the process, with no second try.
    std::call_once(once, [] {
        std::string data = ldrawDataDir();
        std::string build = setting("ZARVO_BUILD_DIR", ZARVO_BUILD_DIR_DEFAULT);
        if (data.empty() || build.empty())
            return;
        fs::path target = fs::path(build) / "ldraw-data";
        fs::path marker = target / ".unpacked";
        std::error_code ec;
        // Test processes run in parallel: one unpacks while the others wait on the lock.
        int lock = ::open((fs::path(build) / "ldraw-data.lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
        if (lock < 0 || ::flock(lock, LOCK_EX) != 0) {
            if (lock >= 0)
                ::close(lock);
            return;
        }
        // The marker is written before the rename, so a target that holds it was unpacked
        // completely; anything else is removed and unpacked afresh.
        bool ok = fs::exists(marker, ec);
        if (!ok) {
            fs::path staging = fs::path(build) / "ldraw-data.partial";
            fs::remove_all(staging, ec);
            fs::remove_all(target, ec);
            fs::create_directories(staging, ec);
            std::string cmd = "unzip -q -o '" + data + "/library.zip' -d '" + staging.string() + "'";
            if (std::system(cmd.c_str()) == 0) {
                std::ofstream(staging / ".unpacked") << "ok\n";
                fs::rename(staging, target, ec);
                ok = !ec;
            }
        }
        ::close(lock);
        if (!ok)
            return;
        result = (target / "ldraw").string();
    });
    return result;
}

int realDataStride() {
#ifdef ZARVO_SANITIZED
    return 7;
#else
    return 1;
#endif
}

TempDir::TempDir() : TempDir(std::string()) {}

TempDir::TempDir(const std::string& base) {
    char* made = nullptr;
    std::string tmpl;
    if (!base.empty() && ::access(base.c_str(), W_OK) == 0) {
        tmpl = (fs::path(base) / "zarvo-test-XXXXXX").string();
        // mkdtemp() fills in the name within tmpl itself and returns a pointer into it, so tmpl
        // must outlive made.
        made = mkdtemp(tmpl.data());
    }
    if (!made) {
        tmpl = (fs::temp_directory_path() / "zarvo-test-XXXXXX").string();
        made = mkdtemp(tmpl.data());
    }
    path_ = made ? made : tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    // A test may have taken away rights on the directory, which would stop the removal.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

std::time_t localTime(int year, int month, int day, int hour, int minute, int second) {
    struct tm t = {};
    // struct tm counts years from 1900 and months from 0: March 2024 becomes 124 and 2.
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // Lets mktime() work out whether daylight saving time applies at that moment.
    t.tm_isdst = -1;
    return std::mktime(&t);
}

std::string typeName(const std::type_info& type) {
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    // Falls back to the mangled name when demangling fails; the buffer comes from malloc(), hence
    // the free() below.
    std::string result = status == 0 && name ? name : type.name();
    std::free(name);
    return result;
}

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

ClipboardLock::ClipboardLock() {
    std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    // Gives each display a lock file of its own: ":0.0" becomes "_0_0", and no slash can break the
    // path.
    for (char& c : display)
        if (c == '/' || c == ':' || c == '.')
            c = '_';
    const std::string path = std::filesystem::temp_directory_path().string() + "/zarvo-test-clipboard" + display + ".lock";
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ >= 0)
        while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
        }
}

ClipboardLock::~ClipboardLock() {
    if (fd_ >= 0)
        ::close(fd_);
}

}  // namespace zarvo_test
