/*
 * Serves shadow content from loose files or from one zip archive; the constructor settles which,
 * and readShadowFile follows that choice on each call.
 */
#include "ldraw/library/TLDShadowLibrary.h"

#include "foundation/TLogManager.h"
#include "foundation/TStringList.h"
#include "foundation/platform/FileSys.h"
#include "ldraw/library/LibraryPaths.h"

TLDShadowLibrary::TLDShadowLibrary(int index, const TString& key, const TString& folder, const TString& archiveName,
                                   TLogSink* log)
    : index_(index), key_(key), folder_(folder), archiveName_(archiveName) {
    if (folder_.isEmpty())
        return;
    // folder_ stays set when the folder is missing; archive_ then stays null, which readShadowFile
    // checks before using it.
    if (!folderExists(folder_)) {
        logIf(log, logLevelError, "Could not locate shadow \"%s\".", ldlib::shownPath(folder_).c_str());
        return;
    }
    if (!archiveName_.isEmpty())
        archive_ = std::make_unique<TLDZipLibrary>(folder_ + archiveName_, log);
}

TLDShadowLibrary::~TLDShadowLibrary() = default;

bool TLDShadowLibrary::readShadowFile(const TString& relativeName, TStringList& lines, TString& fullPath,
                                      TLogSink* log) const {
    if (folder_.isEmpty())
        return false;
    const TString name = relativeName.withBackslashes();
    // A configured archive excludes loose files: if it was not opened, the read fails without
    // trying the folder.
    if (!archiveName_.isEmpty())
        return archive_ && archive_->readMember(name, lines, &fullPath, log, false);
    fullPath = folder_ + name;
    // A missing file returns false unlogged, but fullPath already holds the path tried.
    if (!zplat::fileInfo(fullPath.toUtf8()).isFile)
        return false;
    if (lines.loadFromFile(fullPath))
        return true;
    logIf(log, logLevelError, "Could not read shadow file \"%s\".", ldlib::shownPath(fullPath).c_str());
    return false;
}
