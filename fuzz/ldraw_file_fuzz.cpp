// A whole LDraw file read from bytes and written back, the written file read and written
// again: the second write must equal the first. Done twice: with the lines as read (their
// stored text is written) and with every line marked changed (every text is regenerated).
// Without a library, references stay unbound.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"

namespace {

// Reads the file at path and writes all of its content back over it.
std::string loadAndSave(const std::string& path, bool regenerate) {
    TLDFile file(fuzz::internal(path), TString(), lkPlain, dkUnknown, false, false);
    file.load();
    if (regenerate) {
        for (TLDLineBase* line : file.lines())
            line->markChanged();
    }
    file.lineChanged(nullptr);
    if (!file.save(false))
        abort();
    return fuzz::readBytes(path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::scratchFile("model.mpd");
    for (bool regenerate : {false, true}) {
        fuzz::writeBytes(path, data, size);
        const std::string first = loadAndSave(path, regenerate);
        const std::string second = loadAndSave(path, regenerate);
        if (first != second)
            fuzz::unstable(regenerate ? "LDraw file, every line regenerated" : "LDraw file", first, second);
    }
    return 0;
}
