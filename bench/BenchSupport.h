// Shared pieces of the benchmarks: a temporary folder and number text for generated files.
#pragma once

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/TString.h"
#include "foundation/platform/FileSys.h"

// A temporary folder for benchmark files, removed with its content at exit.
class BenchFolder {
public:
    BenchFolder() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "zarvo-bench-XXXXXX").string();
        if (!::mkdtemp(tmpl.data()))
            std::abort();
        path_ = tmpl;
    }
    ~BenchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

    std::string file(const std::string& name) const { return path_ + "/" + name; }

    // Writes the bytes to a file of the folder and answers its native path; aborts on failure.
    std::string write(const std::string& name, const std::string& bytes) const {
        std::string target = file(name);
        FILE* f = std::fopen(target.c_str(), "wb");
        if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size())
            std::abort();
        std::fclose(f);
        return target;
    }

private:
    std::string path_;
};

// A native path as the program names it internally.
inline TString internalPath(const std::string& nativePath) { return TString(zplat::fromNativePath(nativePath), true); }

// The same of an absolute path; folder: with the trailing separator.
inline TString internalPath(const std::string& native, bool folder) {
    std::error_code ec;
    TString p(zplat::fromNativePath(std::filesystem::absolute(native, ec).string()), true);
    if (folder && p.last() != u'\\')
        p += u'\\';
    return p;
}

// Milliseconds since start.
inline double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The middle value of the samples (the upper one of an even count); 0 without samples.
inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Appends v with at most three decimals, trailing zeros and a bare "-0" dropped.
inline void appendNumber(std::string& out, double v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 3);
    std::string s(buf, r.ptr);
    while (s.find('.') != std::string::npos && (s.back() == '0' || s.back() == '.'))
        s.pop_back();
    out += s == "-0" ? "0" : s;
}

#if defined(ZARVO_LDRAW_DATA) && defined(ZARVO_BUILD_DIR)
// The real library archive, and the library unpacked below the build folder (as the tests
// leave it; unpacked here when absent); empty when that fails.
inline std::string zipPath() { return std::string(ZARVO_LDRAW_DATA) + "/library.zip"; }

inline std::string unpackedLibrary() {
    namespace fs = std::filesystem;
    static std::string dir = [] {
        const fs::path target = fs::path(ZARVO_BUILD_DIR) / "ldraw-data";
        std::error_code ec;
        if (!fs::exists(target / ".unpacked", ec)) {
            if (!fs::exists(zipPath(), ec))
                return std::string();
            const fs::path staging = fs::path(ZARVO_BUILD_DIR) / "ldraw-data.bench";
            fs::remove_all(staging, ec);
            fs::create_directories(staging, ec);
            const std::string cmd = "unzip -q -o '" + zipPath() + "' -d '" + staging.string() + "'";
            if (std::system(cmd.c_str()) != 0)
                return std::string();
            FILE* mark = std::fopen((staging / ".unpacked").c_str(), "wb");
            if (mark)
                std::fclose(mark);
            fs::remove_all(target, ec);
            fs::rename(staging, target, ec);
            if (ec)
                return std::string();
        }
        return (target / "ldraw").string();
    }();
    return dir;
}
#endif
