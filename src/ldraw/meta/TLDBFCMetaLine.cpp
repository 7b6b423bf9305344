/*
 * Turns the words behind "BFC" into a kind, held in metaID, and a value, held in bfcState, and
 * turns that pair back into text and highlighted runs. parseLine decides both; getLineKeywords
 * translates them into keywords for buildLineText and writeSourceRuns, so saved text and display
 * agree. What bfcState means depends on metaID, so the two have to be set together. An
 * unrecognised line bypasses the keywords: it keeps its words in unknownText, and both writers
 * test for metaUnknown first.
 */
#include "ldraw/meta/TLDBFCMetaLine.h"

#include "foundation/TLogManager.h"
#include "ldraw/meta/TLDKeywordTable.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDSubFile.h"

// Starts from a cleared state, so a kind without a value, such as INVERTNEXT, ends with bfcState 0
// and a recognised line holds no leftover words.
void TLDBFCMetaLine::parseLine(const TString& text, TLogSink* log) {
    metaID = metaUnknown;
    bfcState = 0;
    unknownText.clear();
    int next = 0;
    const int first = findKeyword(text.wordAt(0, next), kwNone);
    switch (first) {
    case kwCertify: {
        const TString word = text.wordAt(next, next);
        const int second = findKeyword(word, kwNone);
        if (second == kwInvertNext) {
            metaID = metaBfcInvertNext;
            touch(false);  // rewritten as "0 BFC INVERTNEXT" on the next save
            logIf(log, logLevelWarning, "Malformed BFC INVERTNEXT meta.");
        } else {
            metaID = metaBfcCertify;
            // A bare CERTIFY counts as CCW and is written back as "CERTIFY CCW".
            bfcState = (word.isEmpty() || second == kwCcw) ? bfcCertifyCCW : bfcCertifyCW;
        }
        break;
    }
    case kwNoCertify:
        metaID = metaBfcCertify;
        bfcState = bfcNoCertify;
        break;
    case kwCw:
    case kwCcw:
        // The winding word may also stand in front of CLIP: "CW CLIP" gives the same kind and
        // state as "CLIP CW" and is written in that second order.
        if (findKeyword(text.wordAt(next, next), kwNone) == kwClip) {
            metaID = metaBfcClip;
            bfcState = first == kwCw ? bfcClipCW : bfcClipCCW;
        } else {
            metaID = metaBfcWinding;
            bfcState = first == kwCcw ? 1 : 0;
        }
        break;
    case kwClip: {
        metaID = metaBfcClip;
        const int second = findKeyword(text.wordAt(next, next), kwNone);
        bfcState = second == kwCw ? bfcClipCW : second == kwCcw ? bfcClipCCW : bfcClip;
        break;
    }
    case kwNoClip:
        metaID = metaBfcClip;
        bfcState = bfcNoClip;
        break;
    case kwInvertNext:
        metaID = metaBfcInvertNext;
        break;
    default:
        // The early return keeps tsRefused from being overwritten by the tsParsed at the end.
        unknownText = text;
        textState = tsRefused;
        logIf(log, logLevelError, "Unknown bfc tag, ignored.");
        return;
    }
    textState = tsParsed;
}

// Callers must rule out metaUnknown first. The slots fill from the front, so the first kwNone ends
// the list; writeSourceRuns relies on that.
void TLDBFCMetaLine::getLineKeywords(TLDKeywordId ids[3]) const {
    ids[0] = kwBfc;
    ids[1] = kwNone;
    ids[2] = kwNone;
    switch (metaID) {
    case metaBfcCertify:
        if (bfcState == bfcCertifyCCW || bfcState == bfcCertifyCW) {
            ids[1] = kwCertify;
            ids[2] = bfcState == bfcCertifyCCW ? kwCcw : kwCw;
        } else {
            // bfcCertifyNotSpecified ends here too and is written as NOCERTIFY.
            ids[1] = kwNoCertify;
        }
        break;
    case metaBfcClip:
        switch (bfcState) {
        case bfcNoClip: ids[1] = kwNoClip; break;
        case bfcClipCW: ids[1] = kwClip; ids[2] = kwCw; break;
        case bfcClipCCW: ids[1] = kwClip; ids[2] = kwCcw; break;
        default: ids[1] = kwClip; break;
        }
        break;
    case metaBfcWinding:
        ids[1] = bfcState ? kwCcw : kwCw;
        break;
    case metaBfcInvertNext:
        ids[1] = kwInvertNext;
        break;
    default:
        logShouldNotHappen("TLDBFCMetaLine::getLineKeywords (unknown metaID)");
        break;
    }
}

void TLDBFCMetaLine::buildLineText(TString& out, bool forFile) const {
    (void)forFile;
    if (metaID == metaUnknown) {
        // Not recognised: never reduced to a bare "0 BFC".
        out = buildKeywordText(kwBfc, unknownText);
        return;
    }
    TLDKeywordId ids[3];
    getLineKeywords(ids);
    out = buildKeywordText(ids, 3, TString());
}

void TLDBFCMetaLine::setDefaults() {
    switch (metaID) {
    case metaBfcCertify: bfcState = bfcNoCertify; break;
    case metaBfcClip: bfcState = bfcClipCCW; break;
    case metaBfcWinding: bfcState = 1; break;
    default: break;
    }
}

std::unique_ptr<TLDBFCMetaLine> TLDBFCMetaLine::newOfKind(TLDLineKind lineKind, TLDFile* file, TLDSubFile* subFile) {
    TLDMetaID id;
    switch (lineKind) {
    case lkBFCCertify: id = metaBfcCertify; break;
    case lkBFCWinding: id = metaBfcWinding; break;
    case lkBFCClip: id = metaBfcClip; break;
    case lkBFCInvert: id = metaBfcInvertNext; break;
    default: return nullptr;
    }
    auto line = std::make_unique<TLDBFCMetaLine>(file, TString(), subFile);
    // metaID has to be set before setDefaults, which chooses the value by it.
    line->metaID = id;
    line->setDefaults();
    return line;
}

// Takes over the kind but not the value: a CERTIFY CW line yields a NOCERTIFY one.
std::unique_ptr<TLDLineBase> TLDBFCMetaLine::newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const {
    (void)plain;
    return newOfKind(getLineKind(), file, subFile);
}

void TLDBFCMetaLine::writeSourceRuns(TTextRunWriter& writer) const {
    if (!writer.addRun(TString("0"), "LDrawHL_lineType") || !writer.advance(1) ||
        !writer.addRun(keywordText(kwBfc), "LDrawHL_metaKW"))
        return;
    if (metaID == metaUnknown) {
        if (!unknownText.isEmpty() && writer.advance(1))
            writer.addRun(unknownText, "LDrawHL_metaParam");
        return;
    }
    TLDKeywordId ids[3];
    getLineKeywords(ids);
    for (int i = 1; i < 3 && ids[i] != kwNone; ++i) {
        // The last keyword is shown as the value, one before it as a parameter: in "CERTIFY CCW"
        // the value is CCW, while a lone INVERTNEXT is the value itself. Testing i == 2 first
        // keeps ids[3], past the end of the array, from being read.
        const bool last = i == 2 || ids[i + 1] == kwNone;
        if (!writer.advance(1) || !writer.addRun(keywordText(ids[i]), last ? "LDrawHL_metaValue" : "LDrawHL_metaParam"))
            return;
    }
}

TLDLineKind TLDBFCMetaLine::getLineKind() const {
    switch (metaID) {
    case metaBfcCertify: return lkBFCCertify;
    case metaBfcClip: return lkBFCClip;
    case metaBfcWinding: return lkBFCWinding;
    case metaBfcInvertNext: return lkBFCInvert;
    default: return lkNone;
    }
}

void TLDBFCMetaLine::getDescription(TString& out) const {
    switch (metaID) {
    case metaBfcCertify: out = TString("BFC certify meta."); break;
    case metaBfcClip: out = TString("BFC clip state meta."); break;
    case metaBfcWinding: out = TString("BFC winding state meta."); break;
    case metaBfcInvertNext: out = TString("BFC invert next reference meta."); break;
    default: out.clear(); break;
    }
}

bool TLDBFCMetaLine::isAllowedInSubFile(const TLDSubFile* subFile, TString* error) const {
    // A null subFile is refused like one that is not part level.
    if (subFile && subFile->isPartLevel())
        return true;
    if (error)
        *error = TString("This kind of item is only allowed in parts.");
    return false;
}
