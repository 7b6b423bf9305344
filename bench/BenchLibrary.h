// The library of a benchmark: the given folder or zip archive as the official location.
#pragma once

#include <filesystem>
#include <string>

#include "BenchSupport.h"
#include "ldraw/library/TLDrawManager.h"

inline void addOfficialLibrary(TLDrawManager& manager, const std::string& library) {
    std::error_code ec;
    manager.configuredLocations().add(TLDSearchPathEntry(
        TLDSearchPathEntry::sptOfficial, internalPath(library, std::filesystem::is_directory(library, ec)), TString()));
}
