// The header lines "0 !CATEGORY <text>" and "0 !KEYWORDS <keyword>, <keyword>, ...".
#pragma once

#include "foundation/TStringList.h"
#include "ldraw/meta/TLDSimpleMetaLine.h"

class TCategoryMetaLine : public TLDSimpleTextMetaLine {
public:
    TCategoryMetaLine(TLDFile* file, const TString& text, TLDSubFile* subFile)
        : TLDSimpleTextMetaLine(file, text, subFile, metaCategory) {}

    std::unique_ptr<TLDLineBase> newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const override;
    bool showPropsDialog(TEditManagerSession* session) override;
};

class TLDKeywordsMetaLine : public TLDMetaLineBase {
public:
    TLDKeywordsMetaLine(TLDFile* file, const TString& text, TLDSubFile* subFile)
        : TLDMetaLineBase(file, text, subFile, metaKeywords) {}

    // The text split at ",", every item trimmed, empty items dropped.
    void parseLine(const TString& text, TLogSink* log) override;
    // The keywords joined with ", ".
    void buildLineText(TString& out, bool forFile) const override;
    std::unique_ptr<TLDLineBase> newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const override;
    void writeSourceRuns(TTextRunWriter& writer) const override;
    bool showPropsDialog(TEditManagerSession* session) override;

    // Splits the text as reading does and marks the line changed.
    void setKeywords(const TString& text);
    TString joinedKeywords() const;

    TStringList keywords;      // in line order
    TStringList keywordsCopy;  // equal to keywords after every parse and every set
};
