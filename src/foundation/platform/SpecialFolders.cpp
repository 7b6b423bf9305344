/*
 * Finds folders from the environment, the password database and /proc. The helpers work on native
 * "/" paths throughout, with an empty string for "not found", and the public functions convert
 * once, at the end, through internal(). The documents folder builds on the others: it needs the
 * home folder and reads its setting from the XDG config folder.
 */
#include "foundation/platform/SpecialFolders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "foundation/platform/FileSys.h"

namespace zplat {

namespace {

// Strips before converting, so "/srv/data//" loses both slashes while a lone "/" stays.
std::string internal(std::string native) {
    while (native.size() > 1 && native.back() == '/')
        native.pop_back();
    return fromNativePath(native);
}

bool isNativeDir(const std::string& native) {
    struct stat st;
    return ::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string nativeHome() {
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return home;
    // getpwuid returns storage that a later call may overwrite; the return below copies the folder
    // out at once.
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/')
        return pw->pw_dir;
    return std::string();
}

std::string nativeXdg(XdgBase base) {
    // Both tables are indexed by the XdgBase value and must keep the order of its enumerators:
    // data is 1, which gives XDG_DATA_HOME and "/.local/share".
    static const char* const vars[] = {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"};
    static const char* const defaults[] = {"/.config", "/.local/share", "/.local/state", "/.cache"};
    const int i = static_cast<int>(base);
    const char* value = std::getenv(vars[i]);
    if (value && value[0] == '/')
        return value;
    const std::string home = nativeHome();
    return home.empty() ? std::string() : home + defaults[i];
}

// The value of XDG_DOCUMENTS_DIR in a user-dirs file: "$HOME/..." or an absolute path in quotes.
std::string documentsFromUserDirs(const std::string& file, const std::string& home) {
    std::ifstream in(file);
    std::string line;
    const std::string key = "XDG_DOCUMENTS_DIR=";
    // The first line that starts with the key decides, even when its value turns out unusable.
    // Lines that are commented out or indented do not match.
    while (std::getline(in, line)) {
        if (line.compare(0, key.size(), key) != 0)
            continue;
        std::string v = line.substr(key.size());
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"')
            v = v.substr(1, v.size() - 2);
        // With home "/home/u", the line XDG_DOCUMENTS_DIR="$HOME/Papers" has lost its quotes by
        // now and becomes "/home/u/Papers".
        if (v.compare(0, 5, "$HOME") == 0)
            v = home + v.substr(5);
        return !v.empty() && v[0] == '/' ? v : std::string();
    }
    return std::string();
}

}  // namespace

std::string executablePath() {
    std::vector<char> buf(4096);
    const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0)
        return std::string();
    // readlink writes no zero byte, so the length comes from n.
    return internal(std::string(buf.data(), static_cast<size_t>(n)));
}

std::string currentFolder() {
    std::vector<char> buf(4096);
    if (!::getcwd(buf.data(), buf.size()))
        return std::string();
    return internal(buf.data());
}

std::string homeFolder() { return internal(nativeHome()); }

std::string xdgFolder(XdgBase base) { return internal(nativeXdg(base)); }

std::string documentsFolder() {
    const std::string home = nativeHome();
    if (home.empty())
        return std::string();
    const std::string config = nativeXdg(XdgBase::config);
    std::string docs = config.empty() ? std::string() : documentsFromUserDirs(config + "/user-dirs.dirs", home);
    // Only this fallback is checked for existence; a folder named in user-dirs.dirs is taken as it
    // stands.
    if (docs.empty() && isNativeDir(home + "/Documents"))
        docs = home + "/Documents";
    return internal(docs.empty() ? home : docs);
}

std::string systemFontsFolder() { return internal("/usr/share/fonts"); }

}  // namespace zplat
