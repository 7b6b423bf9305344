/*
 * Handles metas whose content is one free text behind a keyword, and metas with an unknown
 * keyword. Parsing stores the text, the writing methods put it back behind the keyword, and edits
 * pass through setMetaText, which marks the line changed and can suppress or restore it. The
 * unknown meta writes the keyword it has read instead of deriving one from metaID.
 */
#include "ldraw/model/TLDChangeHook.h"
#include "ldraw/meta/TLDTextMetaLine.h"

#include "foundation/TLogManager.h"
#include "ldraw/meta/TLDKeywordTable.h"
#include "ldraw/model/TLDServices.h"

TString asSingleLine(const TString& text) {
    if (text.findFirstOf(u"\r\n") < 0)
        return text;
    logMessage(defaultLog(), logLevelWarning, "Line breaks in the text of a meta line were replaced by blanks.");
    // CR and LF are replaced one by one, so a CR LF pair leaves two blanks.
    return text.withCharsReplaced(u"\r\n", u' ');
}

void TLDTextMetaLine::parseLine(const TString& text, TLogSink* log) {
    (void)log;
    metaText = text;
    textState = tsParsed;
}

void TLDTextMetaLine::buildLineText(TString& out, bool forFile) const {
    (void)forFile;
    out = buildKeywordText(leadingKeywordOf(metaID), metaText);
}

void TLDTextMetaLine::writeSourceRuns(TTextRunWriter& writer) const {
    if (!writer.addRun(TString("0"), "LDrawHL_lineType"))
        return;
    const TLDKeywordId kw = leadingKeywordOf(metaID);
    // A meta kind without a leading keyword goes straight from the "0" to its text.
    if (kw != kwNone && !(writer.advance(1) && writer.addRun(keywordText(kw), "LDrawHL_metaKW")))
        return;
    if (!metaText.isEmpty() && writer.advance(1))
        writer.addRun(metaText, "LDrawHL_metaParam");
}

void TLDTextMetaLine::setText(const TString& text) { setMetaText(text, false, false); }

void TLDTextMetaLine::setMetaText(const TString& text, bool suppressIfEmpty, bool trim) {
    // Lives until the method ends, so the change of text and the change of suppression both fall
    // within it.
    TLDLineWrite write(*this, ckHeader);
    TString candidate = trim ? text.trimmed() : text;
    // Done before the comparison: with "a b" stored, a new text of "a", line break, "b" counts as
    // unchanged.
    candidate = asSingleLine(candidate);
    if (candidate != metaText) {
        metaText = candidate;
        markChanged();
    }
    if (!suppressIfEmpty)
        return;
    // Reached even when the text did not change, so a line that was already empty still gets
    // suppressed.
    if (!metaText.isEmpty() && textState == tsSuppressed)
        setSuppressed(false, true, false);
    else if (metaText.isEmpty() && textState != tsSuppressed)
        setSuppressed(true, true, false);
}

// ---- unknown meta ----

void TLDUnknownMetaLine::parseLine(const TString& text, TLogSink* log) {
    (void)log;
    keywordText = text.trimmed(true, false);
    const int sep = keywordText.findFirstOf(u" \t\n\r");
    if (sep < 0) {
        metaText.clear();
    } else {
        // Has to run before keywordText is cut. Only one separator is dropped, so further blanks
        // stay in the text, and buildLineText puts one blank back.
        metaText = keywordText.mid(sep + 1);
        keywordText = keywordText.mid(0, sep);
    }
    textState = tsParsed;
}

void TLDUnknownMetaLine::buildLineText(TString& out, bool forFile) const {
    (void)forFile;
    // The blank behind the keyword is written even when no text follows.
    out = TString("0 ");
    out += keywordText;
    out += u' ';
    out += metaText;
}

std::unique_ptr<TLDLineBase> TLDUnknownMetaLine::newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const {
    (void)plain; (void)file; (void)subFile;
    return nullptr;
}

void TLDUnknownMetaLine::writeSourceRuns(TTextRunWriter& writer) const {
    if (!writer.addRun(TString("0"), "LDrawHL_lineType") || !writer.advance(1) ||
        !writer.addRun(keywordText, "LDrawHL_metaKW"))
        return;
    if (!metaText.isEmpty() && writer.advance(1))
        writer.addRun(metaText, "LDrawHL_metaParam");
}

void TLDUnknownMetaLine::getDescription(TString& out) const { out = TString("Unknown meta."); }

bool TLDUnknownMetaLine::showPropsDialog(TEditManagerSession* session) {
    return runMainLineMetaDlg(this, session, "Meta properties");
}

void TLDUnknownMetaLine::setText(const TString& text) { setMetaText(text, false, true); }

TString textAsRead(const TLDLineBase& line) {
    const TString& raw = line.getRawText();
    if (!line.isTexMapOnly())
        return raw;
    int next = 0;
    raw.wordAt(0, next);
    // A line flagged as TEXMAP-only but read without the "!:" word is answered whole.
    if (raw.wordAt(next, next) != TString("!:"))
        return raw;
    return raw.mid(next);
}

bool runMainLineMetaDlg(TLDLineBase* line, TEditManagerSession* session, const char* caption) {
    return ldservices::runLineDialog("runMainLineMetaDlg", line, session, TString(caption));
}
