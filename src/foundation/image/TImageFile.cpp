#include "foundation/image/TImageFile.h"

#include <cstdio>

#include "foundation/TLogManager.h"
#include "foundation/image/TPngDecoder.h"
#include "foundation/platform/FileSys.h"

namespace {

// Files beyond this size are not read as pictures.
constexpr size_t maxPngFileBytes = size_t(256) << 20;

bool readWholeFile(const TString& path, std::string& bytes) {
    FILE* f = zplat::fileOpen(path.toUtf8(), "rb");
    if (!f)
        return false;
    bytes.clear();
    char buffer[65536];
    size_t got;
    bool ok = true;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        if (bytes.size() + got > maxPngFileBytes) {
            ok = false;
            break;
        }
        bytes.append(buffer, got);
    }
    if (std::ferror(f))
        ok = false;
    std::fclose(f);
    return ok;
}

}  // namespace

bool TImageFile::load(TLogSink* log) {
    clear();
    std::string bytes;
    if (!readWholeFile(name(), bytes)) {
        failure_ = "the file could not be read";
        return false;
    }
    return loadFromBuffer(bytes.data(), bytes.size(), log);
}

bool TImageFile::loadFromBuffer(const void* data, size_t size, TLogSink* log) {
    failure_.clear();
    if (decodePng(data, size, *this, failure_))
        return true;
    // A picture that could not be decoded has no size, unless its header was read and the
    // rest was not.
    const bool noSize = failure_ == "not PNG data" || failure_ == "the picture has no size";
    logMessage(log, logLevelError, "%s",
               noSize ? "Picture's width and/or height is/are zero." : "The resource is of a non supported format.");
    return false;
}
