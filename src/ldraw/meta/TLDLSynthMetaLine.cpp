/*
 * Keeps the text of a SYNTH line without interpreting it, so reading one gives a warning and not a
 * failure; newDefault returns null, which callers have to expect.
 */
#include "ldraw/meta/TLDLSynthMetaLine.h"

#include "foundation/TLogManager.h"

void TLDLSynthMetaLine::parseLine(const TString& text, TLogSink* log) {
    metaText = text;
    textState = tsParsed;
    logIf(log, logLevelWarning, "LSYNTH meta recognized but not yet fully supported.");
}

std::unique_ptr<TLDLineBase> TLDLSynthMetaLine::newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const {
    (void)plain; (void)file; (void)subFile;
    return nullptr;  // no new LSynth lines are made
}

bool TLDLSynthMetaLine::showPropsDialog(TEditManagerSession* session) {
    return runMainLineMetaDlg(this, session, "LSynth meta properties");
}
