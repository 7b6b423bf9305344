/*
 * Reads, rebuilds and colours metas that are a bare keyword or a keyword with one text. Parsing
 * puts the trimmed text into metaText and sets textState; building and colouring go the other way,
 * from metaID, which gives the keyword, and metaText. The two base classes share
 * simpleMetaLineText for the rebuild, and the concrete metas add their default line, dialog or
 * renaming rules. Only the name line picks its keyword itself, as its one meta kind has two
 * spellings.
 */
#include "ldraw/model/TLDChangeHook.h"
#include "ldraw/meta/TLDSimpleMetaLine.h"

#include "foundation/TLogManager.h"
#include "ldraw/meta/TLDKeywordTable.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDSubFile.h"

namespace {

// The meta's leading keyword and the text; a kind without one keeps the text it was read with.
TString simpleMetaLineText(const TLDLineBase& line, TLDMetaID metaID, const TString& text) {
    const TLDKeywordId kw = leadingKeywordOf(metaID);
    // Without a leading keyword nothing can be rebuilt from the fields, so the line falls back to
    // its raw text and loses only its outer blanks.
    if (kw == kwNone)
        return line.getRawText().trimmed();
    return buildKeywordText(kw, text);
}

}  // namespace

// ---- keyword-only metas ----

void TLSimpleMetaLine::parseLine(const TString& text, TLogSink* log) {
    (void)text; (void)log;
    // An unknown kind is only reported here; the line still counts as parsed, whereas
    // parseUnsupported refuses it.
    if (metaID == metaUnknown)
        logShouldNotHappen("void TLSimpleMetaLine::parseLine");
    textState = tsParsed;
}

void TLSimpleMetaLine::buildLineText(TString& out, bool forFile) const {
    (void)forFile;
    // The empty text means that words read behind the keyword do not come back in a rebuilt line.
    out = simpleMetaLineText(*this, metaID, TString());
}

void TLSimpleMetaLine::writeSourceRuns(TTextRunWriter& writer) const {
    // Each writer call answers whether to go on, so the keyword is written only after the "0" and
    // the gap behind it were accepted.
    if (writer.addRun(TString("0"), "LDrawHL_lineType") && writer.advance(1))
        writer.addRun(keywordText(leadingKeywordOf(metaID)), keywordStyle());
}

std::unique_ptr<TLDLineBase> TLDSaveMetaLine::newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const {
    (void)plain;
    return std::make_unique<TLDSaveMetaLine>(file, TString(), subFile);
}

std::unique_ptr<TLDLineBase> TClearMetaLine::newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const {
    (void)plain;
    return std::make_unique<TClearMetaLine>(file, TString(), subFile);
}

std::unique_ptr<TLDLineBase> TLDPauseMetaLine::newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const {
    (void)plain;
    return std::make_unique<TLDPauseMetaLine>(file, TString(), subFile);
}

// ---- keyword-and-text metas ----

void TLDSimpleTextMetaLine::parseLine(const TString& text, TLogSink* log) {
    (void)log;
    if (metaID == metaUnknown)
        logShouldNotHappen("void TLDSimpleTextMetaLine::parseLine");
    // "  a  b " is stored as "a  b". The text is stored for an unknown kind too.
    metaText = text.trimmed();
    textState = tsParsed;
}

void TLDSimpleTextMetaLine::parseUnsupported(const TString& text, TLogSink* log) {
    // Stored before the kind is checked, so that a refused line keeps its text as well.
    metaText = text.trimmed();
    if (metaID == metaUnknown) {
        logShouldNotHappen("void TLDSimpleTextMetaLine::parseLine");
        textState = tsRefused;
        return;
    }
    // Set before the log is asked, so the result of the parse does not depend on the log or its
    // level.
    textState = tsParsed;
    // The keyword string is built only when the log takes information messages.
    if (logWanted(log, logLevelInfo))
        logMessage(log, logLevelInfo, "Meta \"%s\" is not (fully) supported.",
                   keywordText(leadingKeywordOf(metaID)).toUtf8().c_str());
}

void TLDSimpleTextMetaLine::buildLineText(TString& out, bool forFile) const {
    (void)forFile;
    out = simpleMetaLineText(*this, metaID, metaText);
}

void TLDSimpleTextMetaLine::writeSourceRuns(TTextRunWriter& writer) const {
    if (!writer.addRun(TString("0"), "LDrawHL_lineType") || !writer.advance(1) ||
        !writer.addRun(keywordText(leadingKeywordOf(metaID)), keywordStyle()))
        return;
    // An empty text ends the runs at the keyword, with no gap behind it.
    if (!metaText.isEmpty() && writer.advance(1))
        writer.addRun(metaText, textStyle());
}

// The false is the suppressIfEmpty argument, as in setName below: an empty text does not suppress
// the line.
void TLDSimpleTextMetaLine::setText(const TString& text) { setMetaText(text, false, true); }

// FILE and NOFILE

std::unique_ptr<TLDLineBase> TLDMPDMetaLine::newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const {
    (void)plain; (void)file; (void)subFile;
    // Callers that use any line as a pattern for a new one must therefore expect null.
    return nullptr;  // made only by the multi-part code
}

void TLDMPDMetaLine::getDescription(TString& out) const {
    out = TString(metaID == metaFile ? "MPD subfile start meta." : "MPD subfile end meta.");
}

void TLDMPDMetaLine::setFileName(const TString& name, bool notify) {
    // Declared first so that it lives until the return and spans both the new text and
    // markChanged.
    TLDLineWrite write(*this, ckHeader);
    if (metaID != metaFile)
        return;
    // The comparison uses the single-line form because that is what gets stored; setting the same
    // name again then changes nothing.
    const TString single = asSingleLine(name);
    if (single == metaText)
        return;
    metaText = single;
    // Without notify the name changes silently, and telling others is left to the caller.
    if (notify)
        markChanged();
}

// !HELP

std::unique_ptr<TLDLineBase> TLDHelpMetaLine::newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const {
    (void)plain;
    auto line = std::make_unique<TLDHelpMetaLine>(file, TString(), subFile);
    // Assigned directly, since buildLineText reads metaText and the new line has no text to parse.
    line->metaText = TString("New help text.");
    return line;
}

bool TLDHelpMetaLine::showPropsDialog(TEditManagerSession* session) {
    return runMainLineMetaDlg(this, session, "Help line properties");
}

// Name:

void TLDNameMetaLine::buildLineText(TString& out, bool forFile) const {
    (void)forFile;
    // Both spellings share metaName, so a lookup by metaID could not tell them apart; colonForm
    // does.
    out = buildKeywordText(colonForm ? kwName : kwNameOld, metaText);
}

std::unique_ptr<TLDLineBase> TLDNameMetaLine::newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const {
    (void)plain;
    // A new line gets the colon form even when this one has the old form.
    return std::make_unique<TLDNameMetaLine>(file, TString(), subFile, true);
}

void TLDNameMetaLine::setName(const TString& name, bool suppressIfEmpty) {
    setMetaText(name, suppressIfEmpty, false);
    TLDSubFile* s = getSubFile();
    // Compared after setMetaText, so the stored name counts. With a subfile "a.dat" in step,
    // setting "b.dat" ends the link and setting "a.dat" keeps it. To rename both and stay in step,
    // the subfile must have its new name first. Nothing here turns the link back on.
    if (s && s->autoName() && metaText != s->subFileName())
        s->setAutoName(false);
}

bool TLDNameMetaLine::useColonForm() { return switchToCurrentForm(colonForm); }

// PRINT and WRITE

std::unique_ptr<TLDLineBase> TLDPrintMetaLine::newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const {
    (void)plain;
    // Nothing is carried over from this line: the new one starts with an empty text. The same
    // holds for WRITE below.
    return std::make_unique<TLDPrintMetaLine>(file, TString(), subFile);
}

bool TLDPrintMetaLine::showPropsDialog(TEditManagerSession* session) {
    return runMainLineMetaDlg(this, session, "Meta properties");
}

std::unique_ptr<TLDLineBase> TLDWriteMetaLine::newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const {
    (void)plain;
    return std::make_unique<TLDWriteMetaLine>(file, TString(), subFile);
}

bool TLDWriteMetaLine::showPropsDialog(TEditManagerSession* session) {
    return runMainLineMetaDlg(this, session, "Meta properties");
}
