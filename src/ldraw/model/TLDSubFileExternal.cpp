#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDSubFile.h"

bool TLDSubFile::isExternalTo(const TLDFile* file, bool unofficialParts, bool modelContent) const {
    if (file_ == file)
        return false;
    const int kind = file_->locationKind();
    const bool official = kind == 1 || kind == 2;
    const bool libraryOrTemplate = kind >= 1 && kind <= 8 && kind != 5;
    if (isPartType())
        return unofficialParts && !official;
    return modelContent && !libraryOrTemplate;
}
