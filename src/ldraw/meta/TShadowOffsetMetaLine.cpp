/*
 * Builds the shadow divider as styled runs: opening marker, one-column gap, shadow file path,
 * closing marker. Each part is tried only if the writer accepted the one before.
 */
#include "ldraw/meta/TShadowOffsetMetaLine.h"

#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDServices.h"

void TShadowOffsetMetaLine::writeSourceRuns(TTextRunWriter& writer) const {
    const TLDFile* owner = getFile();
    TString shown = owner ? owner->shadowPath() : TString();
    shown.setPathDelim(false);  // paths are shown in the system's own form
    if (writer.addRun(TString("---===Start of shadowfile:"), "LDrawHL_ZarvoShadow") && writer.advance(1) &&
        writer.addRun(shown, "LDrawHL_ZarvoParams"))
        writer.addRun(TString("===---"), "LDrawHL_ZarvoShadow");
}
