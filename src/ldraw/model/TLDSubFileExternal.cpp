/*
 * Decides whether a subfile lies outside a given file: parts count when not official, other
 * content when in user source or outside the configured locations.
 */
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDSubFile.h"

bool TLDSubFile::isExternalTo(const TLDFile* file, bool unofficialParts, bool modelContent) const {
    if (file_ == file)
        return false;
    const TLDLocationKind location = file_->locationKind();
    const bool official = isOfficialLocation(location);
    const bool libraryOrTemplate = isConfiguredLocation(location) && location != lkUserSource;
    if (isPartType())
        return unofficialParts && !official;
    return modelContent && !libraryOrTemplate;
}
