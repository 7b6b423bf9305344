/*
 * Reads and writes the line that stores or retrieves a buffer, held as one letter and the isStore
 * flag. parseLine fills both, and the text, the highlighted runs, the line kind and the
 * description are derived from them. An unknown command sets textState to tsMalformed, which makes
 * buildLineText return the text as read. newOfKind creates lines from a kind, and newDefault goes
 * through it.
 */
#include "ldraw/meta/TBufExchgMetaLine.h"

#include "foundation/TLogManager.h"
#include "ldraw/meta/TLDKeywordTable.h"
#include "ldraw/meta/TLDTextMetaLine.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineParser.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDSubFile.h"

namespace {

bool isAsciiLetter(char16_t u) { return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z'); }

}  // namespace

void TBufExchgMetaLine::parseLine(const TString& text, TLogSink* log) {
    TLDTokenReader reader(text);
    const std::u16string_view name = reader.next();
    const char16_t first = name.empty() ? 0 : name[0];
    // A single lowercase letter is accepted without a warning and held in uppercase: "b" gives
    // 'B'. "Box" warns and gives 'B'; "1" or an empty name, whose first is 0, warns and gives 'A'.
    if (name.size() == 1 && isAsciiLetter(first)) {
        bufferName = char(TString::upperAscii(first));
    } else {
        if (logWanted(log, logLevelWarning))
            logMessage(log, logLevelWarning,
                       "Buffer exchange meta uses an invalid name \"%s\", will truncate it to the uppercase first "
                       "character if possible.",
                       TString(name).toUtf8().c_str());
        bufferName = isAsciiLetter(first) ? char(TString::upperAscii(first)) : 'A';
        touch(false);  // the corrected letter is written at the next save
    }
    textState = tsParsed;
    const std::u16string_view command = reader.next();
    switch (findKeyword(command, kwNone)) {
    case kwStore:
        isStore = true;
        break;
    case kwRetrieve:
        isStore = false;
        break;
    default:
        if (logWanted(log, logLevelError))
            logMessage(log, logLevelError, "Unknown buffer exchange command: \"%s\", ignoring.",
                       TString(command).toUtf8().c_str());
        // isStore still needs a value, as getLineKind and getDescription read it whatever the text
        // state.
        isStore = true;
        textState = tsMalformed;
        break;
    }
}

void TBufExchgMetaLine::buildLineText(TString& out, bool forFile) const {
    (void)forFile;
    if (textState == tsMalformed) {  // an unknown command: kept as read
        out = textAsRead(*this);
        return;
    }
    // A bufferName of 0 is written as "A", so no NUL gets into the line. 'C' with isStore false
    // gives "C RETRIEVE" behind the keyword.
    TString tail(bufferName == 0 ? "A" : std::string(1, bufferName));
    tail += u' ';
    tail += keywordText(isStore ? kwStore : kwRetrieve);
    out = buildKeywordText(kwBufExchg, tail);
}

std::unique_ptr<TBufExchgMetaLine> TBufExchgMetaLine::newOfKind(TLDLineKind lineKind, TLDFile* file,
                                                                TLDSubFile* subFile) {
    if (lineKind != lkBufExChgSave && lineKind != lkBufExChgLoad)
        return nullptr;
    auto line = std::make_unique<TBufExchgMetaLine>(file, TString(), subFile);
    line->isStore = lineKind == lkBufExChgSave;
    return line;
}

std::unique_ptr<TLDLineBase> TBufExchgMetaLine::newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const {
    return newOfKind(plain || isStore ? lkBufExChgSave : lkBufExChgLoad, file, subFile);
}

void TBufExchgMetaLine::writeSourceRuns(TTextRunWriter& writer) const {
    // The runs follow the line from left to right; the || chain stops at the first step that
    // returns false, and then the command is not added.
    if (!writer.addRun(TString("0"), "LDrawHL_lineType") || !writer.advance(1) ||
        !writer.addRun(keywordText(kwBufExchg), "LDrawHL_metaKW") || !writer.advance(1) ||
        !writer.addRun(TString(std::string(1, bufferName)), "LDrawHL_metaValue") || !writer.advance(1))
        return;
    writer.addRun(keywordText(isStore ? kwStore : kwRetrieve), "LDrawHL_metaParam");
}

void TBufExchgMetaLine::getDescription(TString& out) const {
    out = TString(isStore ? "Buffer exchange storage meta." : "Buffer exchange retrieval meta.");
}

bool TBufExchgMetaLine::isAllowedInSubFile(const TLDSubFile* subFile, TString* error) const {
    bool allowed = true;
    if (subFile) {
        const TLDFile* file = subFile->file();
        const bool templateFile = file && isTemplateLocation(file->locationKind());
        const bool shapeLevel = subFile->level() == 2 || subFile->level() == 3;
        // Without a subfile the line is allowed. At level 2 or 3 the last term lets it pass only
        // if the file exists and is headerOnly, so a subfile without a file is refused at these
        // levels.
        allowed = !subFile->isPartLevel() && subFile->loadState() != lsMissing && !subFile->generator() &&
                  !templateFile && !(shapeLevel && !(file && file->headerOnly()));
    }
    if (!allowed && error)
        *error = TString(u"Buffer exchange meta's aren\u2019t allowed in this kind of subfile.");
    return allowed;
}

bool TBufExchgMetaLine::showPropsDialog(TEditManagerSession* session) {
    return ldservices::runLineDialog("runBufExchgMetaDlg", this, session);
}
