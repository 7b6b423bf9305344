#include "ldraw/meta/TContentMetaLine.h"

#include "ldraw/meta/TLDKeywordTable.h"
#include "ldraw/meta/TLDVocabulary.h"
#include "ldraw/model/TLDFile.h"

namespace {

const TString typeKey("type");
const TString fallBackKey("addFallBack");

}  // namespace


void TContentMetaLine::parseProperty(TIniValueIO& store, bool reading, TLogSink* log, bool forFile) {
    (void)log;
    (void)forFile;
    ioEnumKept(store, reading, typeKey, contentType, contentTypeKeys, int(std::size(contentTypeKeys)), 0);
    ioEnumKept(store, reading, fallBackKey, fallBackMode, fallBackModeKeys, int(std::size(fallBackModeKeys)), 0);
    if (reading && contentType == 0)
        textState = tsUnsupported;
}

std::unique_ptr<TLDLineBase> TContentMetaLine::newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const {
    (void)plain; (void)file; (void)subFile;
    return nullptr;  // a content line is never made empty
}

bool TContentMetaLine::managesFallBack() const {
    switch (fallBackMode) {
    case 0: {
        const TLDFile* owner = getFile();
        return !owner || !isTemplateLocation(owner->locationKind());
    }
    case 2:
    case 3: return true;
    default: return false;
    }
}
