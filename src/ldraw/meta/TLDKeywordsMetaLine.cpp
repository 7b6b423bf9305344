/*
 * Reads the comma-separated keyword list of a header line into a string list and writes it back in
 * one normal form, and supplies the category line's dialog and default. Reading and setKeywords
 * split alike and refresh both lists, so the two stay equal whichever path changed them.
 */
#include "ldraw/meta/TLDKeywordTable.h"
#include "ldraw/meta/TLDKeywordsMetaLine.h"
#include "ldraw/model/TLDChangeHook.h"
#include "ldraw/model/TLDServices.h"

std::unique_ptr<TLDLineBase> TCategoryMetaLine::newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const {
    (void)plain;
    return std::make_unique<TCategoryMetaLine>(file, TString(), subFile);
}

bool TCategoryMetaLine::showPropsDialog(TEditManagerSession* session) {
    return ldservices::runLineDialog("runCategoryMetaDlg", this, session, TString("Category line properties"));
}

void TLDKeywordsMetaLine::parseLine(const TString& text, TLogSink* log) {
    (void)log;
    textState = tsParsed;
    // "car, , wheel" becomes the two items "car" and "wheel", and is written back as "0 !KEYWORDS
    // car, wheel".
    keywords.split(text, TString(","), true);
    keywordsCopy.assignFrom(keywords);
}

TString TLDKeywordsMetaLine::joinedKeywords() const {
    TString joined;
    keywords.join(joined, TString(", "));
    return joined;
}

void TLDKeywordsMetaLine::buildLineText(TString& out, bool forFile) const {
    (void)forFile;
    out = buildKeywordText(kwKeywords, joinedKeywords());
}

std::unique_ptr<TLDLineBase> TLDKeywordsMetaLine::newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const {
    (void)plain;
    return std::make_unique<TLDKeywordsMetaLine>(file, TString(), subFile);
}

void TLDKeywordsMetaLine::writeSourceRuns(TTextRunWriter& writer) const {
    // The chain stops at the first run or advance the writer refuses, so nothing is added after a
    // refusal.
    if (!writer.addRun(TString("0"), "LDrawHL_lineType") || !writer.advance(1) ||
        !writer.addRun(keywordText(kwKeywords), "LDrawHL_metaKW"))
        return;
    // With no keywords the separator is left out too, matching buildKeywordText, which adds no
    // blank for an empty tail.
    if (keywords.count() > 0 && writer.advance(1))
        writer.addRun(joinedKeywords(), "LDrawHL_metaValue");
}

bool TLDKeywordsMetaLine::showPropsDialog(TEditManagerSession* session) {
    return ldservices::runLineDialog("runKeywordsMetaDlg", this, session, TString("Keywords line properties"));
}

void TLDKeywordsMetaLine::setKeywords(const TString& text) {
    TLDLineWrite write(*this, ckHeader);
    // Joined to a single line first, since the keywords have to fit on one line of the file.
    keywords.split(asSingleLine(text), TString(","), true);
    keywordsCopy.assignFrom(keywords);
    markChanged();
}
