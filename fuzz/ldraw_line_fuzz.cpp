// One LDraw text line after another: picked, parsed, and written back in every form a line
// has (as read, regenerated, for display, described), once without a document and once
// inside a fresh multi-part document.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDLineParser.h"
#include "ldraw/model/TLDSubFile.h"

namespace {

void exercise(TLDFile* file, TLDSubFile* subFile, const TString& text) {
    TString rest;
    std::unique_ptr<TLDLineBase> line(parseLDLine(file, subFile, text, rest));
    line->parseLine(rest, nullptr);
    TString out;
    line->getText(out, true, false);
    line->getText(out, true, true);
    line->buildLineText(out, false);
    line->getDisplayText(out);
    line->getDescription(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    TLDFile file(TString("\\tmp\\fuzz.mpd"), TString(), lkPlain, dkModel, true, false);
    size_t start = 0;
    while (start <= bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        const TString text(bytes.substr(start, end - start), true);
        exercise(nullptr, nullptr, text);
        exercise(&file, file.mainSubFile(), text);
        start = end + 1;
    }
    return 0;
}
