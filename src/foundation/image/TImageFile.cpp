#include "foundation/image/TImageFile.h"

#include "foundation/TLogManager.h"
#include "foundation/image/TPngDecoder.h"
#include "foundation/platform/FileSys.h"

namespace {

// Files beyond this size are not read as pictures.
constexpr size_t maxPngFileBytes = size_t(256) << 20;

}  // namespace

bool TImageFile::load(TLogSink* log) {
    clear();
    std::string bytes;
    if (zplat::readWholeFile(name().toUtf8(), maxPngFileBytes, bytes) != zplat::ReadOutcome::ok) {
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
