/*
 * Keeps a meta line as two pieces of text and rebuilds it by joining them, so the spacing and
 * letter case that were read survive. parseLine must run before buildLineText, because it fills
 * both pieces; keyword() supplies the leading piece when it can't be cut from the raw line.
 */
#include "ldraw/meta/TLDGenericMetaLine.h"

#include "ldraw/meta/TLDKeywordTable.h"

TString TLDGenericMetaLine::keyword() const {
    if (!ownMeta)
        return keywordText(keywordId);
    TString out = keywordText(kwZarvo);
    out += u' ';
    out += keywordText(keywordId);
    return out;
}

void TLDGenericMetaLine::parseLine(const TString& text, TLogSink* log) {
    (void)log;
    restText = text;
    const TString raw = getRawText();
    // With raw "0 FILE  a.ldr" and text "a.ldr", the lead becomes "0 FILE  " with both blanks. If
    // text is not the tail of raw, the lead is composed from the table spelling instead.
    if (!text.isEmpty() && raw.endsWith(text)) {
        leadText = raw.mid(0, raw.length() - text.length());
    } else if (text.isEmpty() && !raw.isEmpty()) {
        leadText = raw;
    } else {
        leadText = TString("0 ");
        leadText += keyword();
        if (!text.isEmpty())
            leadText += u' ';
    }
    if (texMapOnly) {
        // The "0 !: " prefix is put back by the line base.
        int next = 0;
        leadText.wordAt(0, next);
        if (leadText.wordAt(next, next) == TString("!:"))
            leadText = leadText.mid(next);
    }
    // In use under its meta kind, except BFC, whose kind depends on the words that follow.
    textState = keywordId == kwBfc && !ownMeta ? tsUnsupported : tsParsed;
}

void TLDGenericMetaLine::buildLineText(TString& out, bool forFile) const {
    (void)forFile;
    out = leadText;
    out += restText;
}

std::unique_ptr<TLDLineBase> TLDGenericMetaLine::newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const {
    (void)plain; (void)file; (void)subFile;
    return nullptr;
}

void TLDGenericMetaLine::getDescription(TString& out) const {
    out = keyword();
    out += " meta.";
}
