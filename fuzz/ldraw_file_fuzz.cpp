// A whole LDraw file read from bytes and written back, the written file read and written
// again: the second write must equal the first. Without a library, references stay unbound.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "ldraw/model/TLDFile.h"

namespace {

// Reads the file at path and writes all of its content back over it.
std::string loadAndSave(const std::string& path) {
    TLDFile file(fuzz::internal(path), TString(), 0, 4, false, false);
    file.load();
    file.mainChanged = true;
    if (!file.save(false))
        abort();
    return fuzz::readBytes(path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::scratchFile("model.mpd");
    fuzz::writeBytes(path, data, size);
    const std::string first = loadAndSave(path);
    const std::string second = loadAndSave(path);
    if (first != second)
        fuzz::unstable("LDraw file", first, second);
    return 0;
}
