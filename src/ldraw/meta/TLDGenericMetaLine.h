// A meta of a known keyword without a class of its own: it carries the meta kind and line
// kind of its keyword (TLDMetaRole) and keeps its line as read.
#pragma once

#include "ldraw/model/TLDLineBase.h"

class TLDGenericMetaLine : public TLDMetaLineBase {
public:
    TLDGenericMetaLine(TLDFile* file, const TString& text, TLDSubFile* subFile, TLDMetaID metaID,
                       TLDKeywordId keywordId, bool ownMeta, TLDLineKind lineKind)
        : TLDMetaLineBase(file, text, subFile, metaID), keywordId(keywordId), ownMeta(ownMeta), lineKind(lineKind) {}

    // Keeps the rest as handed over and the part of the line before it. The line is in
    // use under the meta kind of its keyword (a BFC line, whose kind depends on its words,
    // is only kept: tsUnsupported); its rebuilt text is always the line as read.
    void parseLine(const TString& text, TLogSink* log) override;
    // The line as read: the leading part followed by the rest.
    void buildLineText(TString& out, bool forFile) const override;
    std::unique_ptr<TLDLineBase> newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const override;
    TLDLineKind getLineKind() const override { return lineKind; }
    void getDescription(TString& out) const override;
    // The metas of path and spring content answer as asked; every other meta continues it.
    bool continuesHeader(int index, int limit, TLDGeneratorMetas generatorMetas) const override {
        (void)index; (void)limit;
        return (metaID >= metaPathPoint && metaID <= metaSpringAnchor) ? bool(generatorMetas) : true;
    }

    TString keyword() const;  // "!ZARVO" and the sub-keyword for our own metas

    TLDKeywordId keywordId;
    bool ownMeta;      // read behind "!ZARVO"
    TLDLineKind lineKind;
    TString leadText;  // "0", the keyword(s) and the separator behind them, as read
    TString restText;  // the rest handed over by the line parser
};
