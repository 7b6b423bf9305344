// Reading an LDraw file: text lines to line objects, shadow content behind the shadow
// marker, the multi-part split and reference resolution.
#include <memory>

#include "foundation/TLogManager.h"
#include "foundation/TStringList.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDLineParser.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDSubFile.h"
#include "foundation/TShownPath.h"

namespace {

// A line of the leading header: blank or of type 0.
bool isHeaderText(const TString& line) {
    for (char16_t c : line.str()) {
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r')
            continue;
        return c == u'0';
    }
    return true;
}

// Hands every line to the file as it is read, so that the text of the whole file is never
// held; a header read stops at the first line that is not part of the leading header.
class TLineFeed : public TStringList {
public:
    TLineFeed(TLDFile& file, TLogContext& log, bool headerOnly) : file_(file), log_(log), headerOnly_(headerOnly) {}

    bool addLoadedLine(const TString& line) override {
        TString copy(line);
        return takeLoadedLine(copy);
    }

    bool takeLoadedLine(TString& line) override {
        if (headerOnly_ && !isHeaderText(line))
            return false;
        log_.line = ++count_;
        file_.parseAndAddLine(&log_, std::move(line), false, rest_);
        return true;
    }

private:
    TLDFile& file_;
    TLogContext& log_;
    bool headerOnly_;
    int count_ = 0;
    TString rest_;  // one buffer for the remainders of all lines
};

}  // namespace

bool TLDFile::parseAndAddLine(TLogContext* log, const TString& text, bool shadow) {
    TString rest;
    return parseAndAddLine(log, TString(text), shadow, rest);
}

bool TLDFile::parseAndAddLine(TLogContext* log, TString&& text, bool shadow, TString& rest) {
    std::unique_ptr<TLDLineBase> owned = parseLDLine(this, nullptr, std::move(text), rest);
    TLDLineBase* line = owned.get();
    line->parseLine(rest, log);
    line->dropImpliedText();
    bool accepted = true;
    if (shadow && !line->allowedInShadowContent()) {
        line->textState = tsRefused;
        accepted = false;
    }
    lines_.push_back(std::move(owned));
    // A line that corrected its own text while parsing is written corrected at the next save.
    if (line->changeState == csTouched) {
        if (shadow)
            shadowChanged_ = true;
        else
            mainChanged_ = true;
    }
    return accepted;
}

void TLDFile::settleReadCorrections(TLogContext* log) {
    for (int i = 0; i < lineCount(); ++i) {
        if (lineAt(i)->changeState == csUnchanged)
            continue;
        if (log)
            log->line = i + 1;
        lineAt(i)->settleCorrections(log);
    }
    if (log)
        log->line = 0;
}

bool TLDFile::load() {
    if (lineCount() > 0) {
        logShouldNotHappen("TLDFile::load");
        return false;
    }
    takeDocSettings();
    mainFileTime_ = 0;
    shadowFileTime_ = 0;
    const TString fullPath = path_ + name_;
    TLogContext log(headerOnly_ ? "LDraw file header load" : "LDraw file load", shownPath(fullPath));

    const bool wasChanged = mainChanged_;
    TLineFeed feed(*this, log, headerOnly_);
    TLDLibraryLink* lib = ldservices::library();
    if (location_ && !sourceName_.isEmpty())
        loadOk_ = lib && lib->readFileLines(location_, sourceName_, feed, &log);
    else {
        TTextFileShape shape;
        loadOk_ = feed.loadFromFile(fullPath, shape);
        lfLineEnds_ = shape.lineEnd == TTextFileShape::lf;
        if (loadOk_ && shape.binary) {
            // A program or a picture is no model: nothing of it is kept, so no save writes over it.
            log.line = 0;
            logMessage(&log, logLevelError, "The file holds bytes that no text file holds, it is not an LDraw file.");
            loadOk_ = false;
        }
    }
    log.line = 0;
    shadowMarker_ = nullptr;
    if (!loadOk_) {
        logMessage(&log, logLevelError, "Could not open or read from file.");
        // Nothing of a file that could not be read in full is kept.
        lines_.clear();
        mainChanged_ = wasChanged;
    }

    bool useShadow = false;
    if (!headerOnly_ && location_ && lib) {
        TLDLocationInfo info = lib->locationInfo(location_);
        useShadow = info.hasShadow && lib->useShadowFiles();
    }

    if (useShadow) {
        int refusing = -1;
        for (int i = 0; i < lineCount() && refusing < 0; ++i)
            if (!lineAt(i)->allowedWithShadowContent())
                refusing = i;
        // A file whose own lines can not be combined with shadow content gets no marker: lines
        // added behind it would be saved to the shadow file and never be read back.
        if (refusing < 0)
            appendShadowMarker();
        TString shadowFile;
        TStringList text;
        if (lib->readShadow(location_, sourceName_, text, shadowFile, &log)) {
            log.line = 0;
            if (logWanted(&log, logLevelProgress))
                logMessage(&log, logLevelProgress, "Using shadow file \"%s\".", shownPath(shadowFile).c_str());
            if (refusing >= 0) {
                log.line = refusing + 1;
                logMessage(&log, logLevelError,
                           "Line type not supported when combined with shadow content, shadow content will not be "
                           "used.");
            } else {
                log.subText = "shadow";
                log.hasSubText = true;
                int accepted = 0;
                TString rest;
                for (int i = 0; i < text.count(); ++i) {
                    log.line = i + 1;
                    if (parseAndAddLine(&log, std::move(text[i]), true, rest))
                        ++accepted;
                    else
                        logIf(&log, logLevelWarning, "Line type not supported in shadow content, it will be ignored.");
                }
                log.subText.clear();
                log.hasSubText = false;
                log.line = 0;
                logIf(&log, logLevelInfo, "Appended %i lines from the shadow file to this file.", accepted);
            }
        }
    }

    log.line = 0;
    log.subText.clear();
    log.hasSubText = false;
    lines_.shrink_to_fit();  // the array grew by doubling while the lines came in
    splitMPD(&log);
    for (TLDSubFile* s : subFiles())
        s->analyse(&log, true);
    log.line = 0;
    log.lineOffset = 0;
    // After the analysis: the part flags fix the decimals the lines are saved with.
    settleReadCorrections(&log);

    if (!headerOnly_) {
        for (TLDSubFile* s : subFiles())
            s->resolveRefs(&log, true);
        log.line = 0;
        log.lineOffset = 0;
    }
    // A file read for its header has its header caches now; the others get them when loaded.
    for (TLDSubFile* s : subFiles())
        s->refreshHeader();
    if (loadOk_)
        recordFileTimes();
    return loadOk_;
}
