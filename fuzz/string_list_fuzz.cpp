// Text loaded into a string list as a file's lines, written, loaded and written again (the
// second write must equal the first), and cut and joined through the text operations.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "foundation/TStringList.h"

namespace {

std::string save(const TStringList& list, const std::string& to) {
    if (!list.saveToFile(fuzz::internal(to), "\r\n"))
        abort();
    return fuzz::readBytes(to);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    TStringList list;
    list.loadFromBuffer(bytes);
    const std::string first = save(list, fuzz::scratchFile("once.txt"));
    TStringList again;
    again.loadFromBuffer(first);
    const std::string second = save(again, fuzz::scratchFile("twice.txt"));
    // A first line that starts with U+FEFF is written as a byte order mark, which reading skips:
    // the format cannot hold it, so such a list is not expected to come back.
    const bool leadingMark = first.compare(0, 3, "\xEF\xBB\xBF") == 0;
    if (first != second && !leadingMark)
        fuzz::unstable("String list", first, second);

    // The text operations on the same bytes: cut at line breaks and at a separator, joined back.
    const TString text(bytes, true);
    TStringList lines;
    lines.setText(text, size % 2 == 1, 0, size % 3 != 0);
    TString joined;
    lines.getText(joined, true);
    TStringList parts;
    parts.split(text, TString(","), true, 0, true);
    parts.join(joined, TString(";"));
    TString prefix;
    lines.findCommonPrefix(prefix, 2, 1);
    return 0;
}
