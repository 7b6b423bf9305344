/*
 * Keeps metas of other editors as plain text. Reading stores the line untouched and counts it as
 * parsed, editing goes through setText, and the dialogs of both kinds share one runner and differ
 * in their title.
 */
#include "ldraw/model/TLDChangeHook.h"
#include "ldraw/meta/TOtherEditorMetaLine.h"

#include "foundation/TLogManager.h"
#include "ldraw/meta/TLDKeywordTable.h"

void TOtherEditorMetaLine::parseLine(const TString& text, TLogSink* log) {
    metaText = text;
    textState = tsParsed;
    if (logWanted(log, logLevelWarning))
        logMessage(log, logLevelWarning, "%s meta recognized but not yet fully supported.",
                   keywordText(leadingKeywordOf(metaID)).toUtf8().c_str());
}

std::unique_ptr<TLDLineBase> TOtherEditorMetaLine::newDefault(bool plain, TLDFile* file,
                                                              TLDSubFile* subFile) const {
    (void)plain; (void)file; (void)subFile;
    // No default line exists for these metas, so callers have to expect null.
    return nullptr;
}

void TOtherEditorMetaLine::setText(const TString& text) {
    TLDLineWrite write(*this, ckContent);
    // Cleaned before the comparison, so blanks added around an already trimmed text do not mark
    // the line changed.
    const TString candidate = asSingleLine(text.trimmed());
    if (candidate != metaText) {
        metaText = candidate;
        markChanged();
    }
}

bool TLDLPubMetaLine::showPropsDialog(TEditManagerSession* session) {
    return runMainLineMetaDlg(this, session, "LPub meta properties");
}

bool TMLEdMetaLine::showPropsDialog(TEditManagerSession* session) {
    return runMainLineMetaDlg(this, session, "MLCad meta properties");
}
