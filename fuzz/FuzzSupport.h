// Shared by the fuzz programs: a private scratch folder and whole files as bytes.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "foundation/TString.h"
#include "foundation/platform/FileSys.h"

namespace fuzz {

// A folder of this process, removed when the program ends normally.
inline const std::string& scratchDir() {
    static std::string dir;
    if (dir.empty()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "zarvo-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            abort();
        dir = pattern;
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        });
    }
    return dir;
}

inline std::string scratchFile(const char* name) { return scratchDir() + "/" + name; }

// The internal ("\" separated) form of a native path.
inline TString internal(const std::string& nativePath) { return TString(zplat::fromNativePath(nativePath), true); }

inline void writeBytes(const std::string& path, const uint8_t* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    if (!out)
        abort();
}

inline std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// Bytes as printable text: CR, LF and anything outside ASCII as escapes.
inline std::string shown(const std::string& bytes) {
    std::string out;
    char hex[8];
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += char(c);
        } else {
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

// Two writes of the same content differ: shows where and stops the run as a finding.
[[noreturn]] inline void unstable(const char* what, const std::string& first, const std::string& second) {
    size_t at = 0;
    while (at < first.size() && at < second.size() && first[at] == second[at])
        ++at;
    const size_t from = at > 80 ? at - 80 : 0;
    std::fprintf(stderr, "%s: the second write differs from the first at byte %zu\n  first:  %s\n  second: %s\n",
                 what, at, shown(first.substr(from, 240)).c_str(), shown(second.substr(from, 240)).c_str());
    abort();
}

}  // namespace fuzz
