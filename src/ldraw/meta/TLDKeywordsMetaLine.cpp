#include "ldraw/meta/TLDKeywordTable.h"
#include "ldraw/meta/TLDKeywordsMetaLine.h"
#include "ldraw/model/TLDChangeHook.h"
#include "ldraw/model/TLDServices.h"

namespace {

bool runDialog(TLDLineBase* line, TEditManagerSession* session, const char* dialog, const char* caption) {
    TLDDocUi* ui = ldservices::ui();
    return ui && ui->runLineDialog(dialog, line, session, TString(caption));
}

}  // namespace

std::unique_ptr<TLDLineBase> TCategoryMetaLine::newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const {
    (void)plain;
    return std::make_unique<TCategoryMetaLine>(file, TString(), subFile);
}

bool TCategoryMetaLine::showPropsDialog(TEditManagerSession* session) {
    return runDialog(this, session, "runCategoryMetaDlg", "Category line properties");
}

void TLDKeywordsMetaLine::parseLine(const TString& text, TLogSink* log) {
    (void)log;
    textState = tsParsed;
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
    const TLDKeywordId kw = kwKeywords;
    out = buildKeywordText(&kw, 1, joinedKeywords());
}

std::unique_ptr<TLDLineBase> TLDKeywordsMetaLine::newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const {
    (void)plain;
    return std::make_unique<TLDKeywordsMetaLine>(file, TString(), subFile);
}

void TLDKeywordsMetaLine::writeSourceRuns(TTextRunWriter& writer) const {
    if (!writer.addRun(TString("0"), "LDrawHL_lineType") || !writer.advance(1) ||
        !writer.addRun(keywordText(kwKeywords), "LDrawHL_metaKW"))
        return;
    if (keywords.count() > 0 && writer.advance(1))
        writer.addRun(joinedKeywords(), "LDrawHL_metaValue");
}

bool TLDKeywordsMetaLine::showPropsDialog(TEditManagerSession* session) {
    return runDialog(this, session, "runKeywordsMetaDlg", "Keywords line properties");
}

void TLDKeywordsMetaLine::setKeywords(const TString& text) {
    TLDLineWrite write(*this, ckHeader);
    keywords.split(asSingleLine(text), TString(","), true);
    keywordsCopy.assignFrom(keywords);
    markChanged();
}
