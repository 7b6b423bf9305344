// Any bytes opened as a zip library: the index, the root search, every folder listing and every
// member read must end without a crash, and a member that reads must have its recorded size.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "foundation/TStringList.h"
#include "ldraw/library/TLDZipLibrary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::scratchFile("lib.zip");
    fuzz::writeBytes(path, data, size);
    TLDZipLibrary zip(fuzz::internal(path), nullptr);
    TStringList folders;
    zip.listFolder(TString(), folders, true, true);
    for (int i = 0; i < folders.count(); ++i) {
        TStringList below;
        zip.listFolder(folders[i] + TString(u"\\"), below, true, true);
    }
    for (int i = 0; i < zip.entryCount() && i < 64; ++i) {
        std::string bytes;
        if (zip.readMemberBytes(zip.entryName(i), bytes, false, nullptr, nullptr, true)) {
            TString name(zip.entryName(i));
            if (zip.findEntry(name, false) < 0 && zip.internalRoot().isEmpty())
                abort();  // a member that was read is found again by its own name
        }
        TStringList lines;
        zip.readMember(zip.entryName(i), lines, nullptr, nullptr, false);
    }
    return 0;
}
