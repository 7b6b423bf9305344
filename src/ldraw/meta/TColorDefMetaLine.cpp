/*
 * Reads a colour definition into fields, registers it with the library and rebuilds the text or
 * the highlighted runs from those fields. parseLine clears the fields, takes name, CODE and VALUE
 * by position, then either notes a missing EDGE or loops over the optional words until the text
 * ends or one of them claims the rest. Words it does not understand go to materialText, which both
 * writers put last. hasEdge and the default values of alpha, luminance and material decide which
 * parts the writers leave out.
 */
#include "ldraw/meta/TColorDefMetaLine.h"

#include <vector>

#include "foundation/TLogManager.h"
#include "ldraw/meta/TLDKeywordTable.h"
#include "ldraw/meta/TLDTextMetaLine.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineParser.h"
#include "ldraw/model/TLDServices.h"

namespace {

// "#" and six upper-case hexadecimal digits.
TString hexColor(uint32_t rgb) { return TString(static_cast<unsigned long>(rgb & 0xFFFFFF), 3, 6); }

TString decimal(unsigned long v) { return TString(v); }

}  // namespace

void TColorDefMetaLine::reset() {
    name.clear();
    code = 0;
    value = 0;
    edge = 0;
    alpha = 255;
    luminance = 0;
    material = 0;
    materialText.clear();
    hasEdge = false;
}

int TColorDefMetaLine::lineNumber() const {
    const int at = getFileIndex();
    if (at >= 0)
        return at + 1;
    // Being read: the line goes behind those read so far.
    return getFile() ? getFile()->lineCount() + 1 : 0;
}

void TColorDefMetaLine::parseLine(const TString& text, TLogSink* log) {
    reset();
    TLDTokenReader reader(text);
    name = TString(reader.next());
    const TLDKeywordId codeWord = findKeyword(reader.next(), kwNone);
    code = reader.readInt(0);
    const TLDKeywordId valueWord = findKeyword(reader.next(), kwNone);
    value = reader.readUInt(0);
    // The numbers are read before the words are checked, so a malformed line can have name, code
    // and value filled. The early return keeps such a line from being registered, and
    // buildLineText then writes the text as read instead of these fields.
    if (name.isEmpty() || codeWord != kwCode || valueWord != kwValue) {
        textState = tsMalformed;
        logIf(log, logLevelError, "Colour metaline is malformed, it has errors or it is not supported.");
        return;
    }

    // Taken before the next word is read: if that word is not EDGE, the kept text has to begin
    // with it.
    const int sixthAt = reader.pos();
    if (findKeyword(reader.next(), kwNone) != kwEdge) {
        edge = defaultEdge;
        // Not read, but kept: a rebuilt line writes it back.
        materialText = text.mid(sixthAt).trimmed();
        logIf(log, logLevelWarning,
              "Colour meta line is missing its edge information, A calculated edge color will be used instead.");
    } else {
        edge = reader.readUInt(0);
        hasEdge = true;
        for (;;) {
            const int wordAt = reader.pos();
            const std::u16string_view word = reader.next();
            if (word.empty())
                break;
            const TLDKeywordId kw = findKeyword(word, kwNone);
            if (kw == kwAlpha) {
                alpha = static_cast<uint8_t>(reader.readUInt(alpha));
            } else if (kw == kwLuminance) {
                luminance = static_cast<uint8_t>(reader.readUInt(luminance));
            } else if (kw >= kwChrome && kw <= kwMetal) {
                // The material keyword ids directly follow kwLuminance, so the distance from it is
                // the material number: 1 for kwChrome up to 5 for kwMetal. buildLineText turns the
                // number back by adding it to kwLuminance, so the order of the ids must not
                // change.
                material = kw - kwLuminance;
            } else if (kw == kwMaterial) {
                material = 6;
                // The whole rest of the line belongs to MATERIAL, so the loop ends here. An ALPHA
                // or LUMINANCE behind it is kept as text and does not set the fields.
                materialText = text.mid(reader.pos()).trimmed();
                break;
            } else {
                // The unknown token stays in front of the rest, so that a rebuilt line keeps it.
                materialText = text.mid(wordAt).trimmed();
                if (logWanted(log, logLevelWarning))
                    logMessage(log, logLevelWarning, "Colour token \"%s\" on line %i is unknown/unsupported.",
                               TString(word).toUtf8().c_str(), lineNumber());
                break;
            }
        }
    }
    textState = tsParsed;

    // Registration comes last because the library is handed this object and needs its fields
    // filled. The file hears of changed colours only when the colour was reported as registered.
    if (TLDLibraryLink* lib = ldservices::library()) {
        bool registered = false;
        lib->registerMaterial(*this, registered, log);
        if (registered && getFile())
            getFile()->colorsChanged();
    }
}

// Fields at their defaults are not written, so an explicit "ALPHA 255" disappears when the line is
// rebuilt. Name Red, code 4, value 0xC91A09 and a read edge of 0x333333 give "Red CODE 4 VALUE
// #C91A09 EDGE #333333" behind the colour keyword.
void TColorDefMetaLine::buildLineText(TString& out, bool forFile) const {
    (void)forFile;
    if (textState == tsMalformed) {
        out = textAsRead(*this);
        return;
    }
    TString tail(name);
    tail += " CODE ";
    tail += TString(long(code));
    tail += " VALUE ";
    tail += hexColor(value);
    // A line read without EDGE is written without it: read back, its edge is calculated again.
    if (hasEdge) {
        tail += " EDGE ";
        tail += hexColor(edge);
    }
    if (alpha != 255) {
        tail += " ALPHA ";
        tail += decimal(alpha);
    }
    if (luminance != 0) {
        tail += " LUMINANCE ";
        tail += decimal(luminance);
    }
    if (material >= 1 && material <= 6) {
        tail += u' ';
        // Number 6 gives the MATERIAL keyword, so its parameters in materialText must come
        // directly behind it.
        tail += keywordText(TLDKeywordId(kwLuminance + material));
    }
    if (!materialText.isEmpty()) {
        tail += u' ';
        tail += materialText;
    }
    out = buildKeywordText(kwColour, tail);
}

std::unique_ptr<TLDLineBase> TColorDefMetaLine::newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const {
    (void)plain;
    return std::make_unique<TColorDefMetaLine>(file, TString(), subFile);
}

void TColorDefMetaLine::writeSourceRuns(TTextRunWriter& writer) const {
    const char* const kwStyle = "LDrawHL_metaKW";
    const char* const valueStyle = "LDrawHL_metaValue";
    struct Run {
        TString text;
        const char* style;
    };
    // The runs are collected first, so that one loop can put the gaps between them. VALUE and EDGE
    // are shown in decimal here, while buildLineText writes them in hexadecimal: 0x0000FF appears
    // as 255.
    std::vector<Run> runs = {
        {TString("0"), "LDrawHL_lineType"},   {keywordText(kwColour), kwStyle}, {name, valueStyle},
        {keywordText(kwCode), kwStyle},       {TString(long(code)), valueStyle},
        {keywordText(kwValue), kwStyle},      {decimal(value), valueStyle},
    };
    if (hasEdge) {
        runs.push_back({keywordText(kwEdge), kwStyle});
        runs.push_back({decimal(edge), valueStyle});
    }
    if (alpha != 255) {
        runs.push_back({keywordText(kwAlpha), kwStyle});
        runs.push_back({decimal(alpha), valueStyle});
    }
    if (luminance != 0) {
        runs.push_back({keywordText(kwLuminance), kwStyle});
        runs.push_back({decimal(luminance), valueStyle});
    }
    if (material >= 1 && material <= 6)
        runs.push_back({keywordText(TLDKeywordId(kwLuminance + material)), valueStyle});
    if (!materialText.isEmpty())
        runs.push_back({materialText, "LDrawHL_metaText"});
    for (size_t i = 0; i < runs.size(); ++i) {
        // One column separates two runs, with none before the first. The writer answers false to
        // end the output, and the remaining runs are then dropped.
        if (i > 0 && !writer.advance(1))
            return;
        if (!writer.addRun(runs[i].text, runs[i].style))
            return;
    }
}
