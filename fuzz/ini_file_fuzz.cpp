// A settings file read from bytes and written, the written file read and written again: the
// second write must equal the first.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "foundation/TIniFile.h"

namespace {

std::string loadAndSave(const std::string& from, const std::string& to) {
    TIniFile ini;
    if (!ini.loadFromFile(fuzz::internal(from)) || !ini.saveToFile(fuzz::internal(to), "\r\n"))
        abort();
    return fuzz::readBytes(to);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input = fuzz::scratchFile("in.cfg");
    const std::string once = fuzz::scratchFile("once.cfg");
    const std::string twice = fuzz::scratchFile("twice.cfg");
    fuzz::writeBytes(input, data, size);
    const std::string first = loadAndSave(input, once);
    const std::string second = loadAndSave(once, twice);
    if (first != second)
        fuzz::unstable("Settings file", first, second);
    return 0;
}
