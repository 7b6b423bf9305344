/*
 * Handles the line that declares a subfile's content as generated: its type and fallback words,
 * and whether the fallback is to be managed. The checks for deleting and inserting such a line
 * rest on the same search for the first parsed one, which keeps a subfile to a single line in
 * effect.
 */
#include "ldraw/meta/TContentMetaLine.h"

#include "ldraw/meta/TLDKeywordTable.h"
#include "ldraw/meta/TLDVocabulary.h"
#include "ldraw/model/TGeneratorBase.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDSubFile.h"

namespace {

const TString typeKey("type");
const TString fallBackKey("addFallBack");

// The first parsed content line of the subfile (the one its generator reads); null without one.
const TLDLineBase* firstContentLine(const TLDSubFile* subFile) {
    for (int i = 0; subFile && i < subFile->lineCount(); ++i) {
        const TLDLineBase* line = subFile->lineAt(i);
        // A line without a type is left unsupported by parseProperty, so it does not count here
        // and does not block the insertion of another one.
        if (line && line->getTextState() == tsParsed && line->getMetaID() == metaContent)
            return line;
    }
    return nullptr;
}

}  // namespace

bool TContentMetaLine::canDelete() const {
    const TLDSubFile* owner = getSubFile();
    const TGeneratorBase* generator = owner ? owner->generator() : nullptr;
    // The line is held only if a generator with a real content kind exists and this is the line
    // found first; a surplus second line can be deleted.
    return !generator || generator->getContentType() == ckNone || firstContentLine(owner) != this;
}

bool TContentMetaLine::isAllowedInSubFile(const TLDSubFile* subFile, TString* error) const {
    if (!firstContentLine(subFile))
        return true;
    if (error)
        *error = TString("The subfile has a content meta already.");
    return false;
}


void TContentMetaLine::parseProperty(TIniValueIO& store, bool reading, TLogSink* log, bool forFile) {
    (void)log;
    (void)forFile;
    ioEnumKept(store, reading, typeKey, contentType, contentTypeKeys, int(std::size(contentTypeKeys)), 0);
    ioEnumKept(store, reading, fallBackKey, fallBackMode, fallBackModeKeys, int(std::size(fallBackModeKeys)), 0);
    // Zero is what a line without "type" gives. An unknown word gets another index, so that line
    // stays parsed and keeps its word.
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
        // A line outside any file counts as managed, because there is no location to rule it out.
        return !owner || !isTemplateLocation(owner->locationKind());
    }
    case 2:
    case 3: return true;
    default: return false;
    }
}
