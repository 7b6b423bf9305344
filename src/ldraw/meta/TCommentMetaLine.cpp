/*
 * Reads, writes and shows comments of both styles, with metaText holding the text without its "//"
 * and isNewStyle telling whether there was one. parseLine and buildLineText are a pair and must
 * change together, because a line that can be rebuilt as it was read keeps no copy of its text.
 * The lookup of the description line and the licence line, which starts from the shared defaults,
 * are here too.
 */
#include "ldraw/meta/TCommentMetaLine.h"
#include "ldraw/meta/TLDKeywordTable.h"
#include "ldraw/model/TLDChangeHook.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDSubFile.h"

void TCommentMetaLine::parseLine(const TString& text, TLogSink* log) {
    (void)log;
    metaText = text.trimmed(false, true);
    const int first = metaText.findFirstNotOf(u" \t\n\r");
    isNewStyle = first >= 0 && metaText.at(first) == u'/' && metaText.at(first + 1) == u'/';
    // Only the two slashes go; blanks before and behind them stay in the text. "  // a" becomes
    // three blanks and "a", and is rebuilt with all three behind "//".
    if (isNewStyle)
        metaText.erase(first, 2);
    textState = tsParsed;
}

void TCommentMetaLine::buildLineText(TString& out, bool forFile) const {
    (void)forFile;
    if (isNewStyle && !metaText.isEmpty() && metaText.findFirstNotOf(u" \t") < 0) {
        // Only the blanks that stood before "//": behind it reading would drop them.
        out = TString("0 ");
        out += metaText;
        out += TString("//");
        return;
    }
    out = TString(isNewStyle ? "0 //" : "0 ");
    out += metaText;
}

std::unique_ptr<TLDLineBase> TCommentMetaLine::newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const {
    (void)plain;
    auto line = std::make_unique<TCommentMetaLine>(file, TString(), subFile);
    line->isNewStyle = true;
    line->metaText = TString("New comment.");
    return line;
}

void TCommentMetaLine::writeSourceRuns(TTextRunWriter& writer) const {
    if (isNewStyle) {
        // No gap is added here, since a blank behind "//" is part of metaText. The old style needs
        // the advance below because its separator was taken off before parsing.
        if (writer.addRun(TString("0 //"), "LDrawHL_lineType") && !metaText.isEmpty())
            writer.addRun(metaText, "LDrawHL_metaComment");
        return;
    }
    if (writer.addRun(TString("0"), "LDrawHL_lineType") && !metaText.isEmpty() && writer.advance(1))
        writer.addRun(metaText, "LDrawHL_metaComment");
}

void TCommentMetaLine::getDescription(TString& out) const {
    out = TString(isNewStyle ? "Comment." : "Old style comment or unknown meta.");
}

bool TCommentMetaLine::canDelete() const {
    return getSubFile() && findDescriptionLine(getSubFile()) != this;
}

bool TCommentMetaLine::showPropsDialog(TEditManagerSession* session) {
    return ldservices::runLineDialog("runCommentMetaDlg", this, session, TString("Comment line properties"));
}

bool TCommentMetaLine::setText(const TString& text, bool newStyle) {
    // Created before the first field changes and alive until the function returns, so it spans
    // both assignments and markChanged.
    TLDLineWrite write(*this, ckHeader);
    if (newStyle == isNewStyle && text == metaText)
        return false;
    isNewStyle = newStyle;
    metaText = asSingleLine(text).trimmed(false, true);
    markChanged();
    return true;
}

const TLDLineBase* findDescriptionLine(const TLDSubFile* subFile) {
    return subFile ? subFile->headerInfo().getLine(hsDescription) : nullptr;
}

TLDMetaDefaults& metaDefaults() {
    // Built at the first call and shared by all callers, who can change it through the reference.
    // A later change affects only lines made after it, since newDefault copies the licence text.
    static TLDMetaDefaults defaults;
    return defaults;
}

std::unique_ptr<TLDLineBase> TLDLicenseMetaLine::newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const {
    (void)plain;
    auto line = std::make_unique<TLDLicenseMetaLine>(file, TString(), subFile);
    line->metaText = metaDefaults().defLicense;
    return line;
}

bool TLDLicenseMetaLine::showPropsDialog(TEditManagerSession* session) {
    return ldservices::runLineDialog("runLicenseMetaDlg", this, session, TString("License line properties"));
}
