// Metas that keep the rest of their line as one text, and the unknown meta: a
// type 0 line whose first word begins with "!" but is no keyword of ours.
#pragma once

#include "ldraw/model/TLDLineBase.h"

// Base of every meta whose content is the text behind its keyword.
class TLDTextMetaLine : public TLDMetaLineBase {
public:
    TLDTextMetaLine(TLDFile* file, const TString& text, TLDSubFile* subFile, TLDMetaID metaID)
        : TLDMetaLineBase(file, text, subFile, metaID) {}

    // The text exactly as handed over (not trimmed).
    void parseLine(const TString& text, TLogSink* log) override;
    // "0", the leading keyword of the meta kind and, when not empty, the text.
    void buildLineText(TString& out, bool forFile) const override;
    void writeSourceRuns(TTextRunWriter& writer) const override;

    virtual void setText(const TString& text);

    // Stores the text (trimmed at both ends when asked) and marks the line changed when
    // it differs. With suppressIfEmpty an empty text suppresses the line and a non-empty
    // one brings a suppressed line back. Line breaks inside become blanks: a text meta
    // is one line of the file.
    void setMetaText(const TString& text, bool suppressIfEmpty, bool trim);

    const TString& getMetaText() const { return metaText; }

    TString metaText;  // the text behind the keyword
};

// A "!" word that selects none of our metas: keyword and text are kept as read.
class TLDUnknownMetaLine : public TLDTextMetaLine {
public:
    TLDUnknownMetaLine(TLDFile* file, const TString& text, TLDSubFile* subFile)
        : TLDTextMetaLine(file, text, subFile, metaUnknown) {}

    void parseLine(const TString& text, TLogSink* log) override;
    void buildLineText(TString& out, bool forFile) const override;
    std::unique_ptr<TLDLineBase> newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const override;
    void writeSourceRuns(TTextRunWriter& writer) const override;
    TLDLineKind getLineKind() const override { return lkNone; }
    void getDescription(TString& out) const override;
    bool showPropsDialog(TEditManagerSession* session) override;
    void setText(const TString& text) override;

    TString keywordText;  // the first word as read, "!" and case kept
};

// The text with every CR and LF turned into a blank (logged as a warning when there
// was one): a meta's text must stay one line of the file.
TString asSingleLine(const TString& text);

// The text a line was read with, without the "0 !: " prefix of a TEXMAP-only line (the line base
// puts it back): what a line kept as read (malformed or not fully supported) rebuilds to.
TString textAsRead(const TLDLineBase& line);

// Runs the main line text dialog with a caption through the shell; false without one.
bool runMainLineMetaDlg(TLDLineBase* line, TEditManagerSession* session, const char* caption);
