/*
 * Checks both paths, then loads the model through a fresh manager and measures the wall time until
 * its loads are idle. A failure returns early with error set and ok still false; ok becomes true
 * only at the end.
 */
#include "LoadBench.h"

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "foundation/TString.h"
#include "foundation/platform/FileSys.h"
#include "ldraw/library/TLDrawManager.h"

namespace {

TString internal(const std::string& nativePath) { return TString(zplat::fromNativePath(nativePath), true); }

}  // namespace

TModelLoad loadModel(const std::string& library, const std::string& model, int workers) {
    TModelLoad result;
    std::error_code ec;
    const bool folder = std::filesystem::is_directory(library, ec);
    if (!folder && !std::filesystem::is_regular_file(library, ec)) {
        result.error = "no library at " + library;
        return result;
    }
    if (!std::filesystem::is_regular_file(model, ec)) {
        result.error = "no model file at " + model;
        return result;
    }
    // A folder location must end in a backslash, so one is added where it is missing; an archive's
    // path stays as it is.
    TString location = internal(std::filesystem::absolute(library, ec).string());
    if (folder && location.last() != u'\\')
        location += u'\\';
    const TString modelPath = internal(std::filesystem::absolute(model, ec).string());

    // Starts before the manager exists, so its setup and init count, while the path checks above
    // do not.
    const auto start = std::chrono::steady_clock::now();
    TLDrawManager manager;
    TLibraryInstall managerInstalled{manager};
    manager.configuredLocations().add(TLDSearchPathEntry(TLDSearchPathEntry::sptOfficial, location, TString()));
    manager.editSettings().defThreadCount = workers;
    manager.init();
    if (!manager.loadFileByPath(modelPath, true, nullptr)) {
        result.error = "the model could not be opened";
        return result;
    }
    manager.waitLoadsIdle();
    // Taken before the files and unresolved references are counted, so the counting is not timed.
    result.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    result.files = int(manager.registeredFiles().size());
    result.unresolved = manager.countUnresolvedRefs();
    result.ok = true;
    return result;
}

// The time is rounded to one decimal: 34.46 prints as "ms 34.5".
std::string summaryLine(const TModelLoad& load) {
    char line[128];
    std::snprintf(line, sizeof line, "files %d unresolved %d ms %.1f", load.files, load.unresolved, load.ms);
    return line;
}
