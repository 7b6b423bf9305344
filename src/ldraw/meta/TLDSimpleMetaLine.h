// Keyword-only metas ("SAVE", "CLEAR", "PAUSE") and keyword-and-text metas ("FILE",
// "NOFILE", "!HELP", "Name:", "PRINT", "WRITE" and, in their own files, licence,
// category and the other editor's group meta).
#pragma once

#include "ldraw/meta/TLDTextMetaLine.h"

// A meta that is its keyword alone; further words stay only in the stored text.
class TLSimpleMetaLine : public TLDMetaLineBase {
public:
    TLSimpleMetaLine(TLDFile* file, const TString& text, TLDSubFile* subFile, TLDMetaID metaID)
        : TLDMetaLineBase(file, text, subFile, metaID) {}

    void parseLine(const TString& text, TLogSink* log) override;
    void buildLineText(TString& out, bool forFile) const override;
    void writeSourceRuns(TTextRunWriter& writer) const override;
    virtual const char* keywordStyle() const { return "LDrawHL_metaKW"; }
};

class TLDSaveMetaLine : public TLSimpleMetaLine {
public:
    TLDSaveMetaLine(TLDFile* file, const TString& text, TLDSubFile* subFile)
        : TLSimpleMetaLine(file, text, subFile, metaSave) {}
    std::unique_ptr<TLDLineBase> newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const override;
};

class TClearMetaLine : public TLSimpleMetaLine {
public:
    TClearMetaLine(TLDFile* file, const TString& text, TLDSubFile* subFile)
        : TLSimpleMetaLine(file, text, subFile, metaClear) {}
    std::unique_ptr<TLDLineBase> newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const override;
};

class TLDPauseMetaLine : public TLSimpleMetaLine {
public:
    TLDPauseMetaLine(TLDFile* file, const TString& text, TLDSubFile* subFile)
        : TLSimpleMetaLine(file, text, subFile, metaPause) {}
    std::unique_ptr<TLDLineBase> newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const override;
};

// A keyword followed by one text, trimmed at both ends (inner blanks stay).
class TLDSimpleTextMetaLine : public TLDTextMetaLine {
public:
    TLDSimpleTextMetaLine(TLDFile* file, const TString& text, TLDSubFile* subFile, TLDMetaID metaID)
        : TLDTextMetaLine(file, text, subFile, metaID) {}

    void parseLine(const TString& text, TLogSink* log) override;
    void buildLineText(TString& out, bool forFile) const override;
    void writeSourceRuns(TTextRunWriter& writer) const override;
    // Trimmed; marks the line changed when it differs.
    void setText(const TString& text) override;
    virtual const char* keywordStyle() const { return "LDrawHL_metaKW"; }
    virtual const char* textStyle() const { return "LDrawHL_metaValue"; }

protected:
    // Parse for metas this program keeps without acting on them: an information
    // message "Meta ... is not (fully) supported." to the log given.
    void parseUnsupported(const TString& text, TLogSink* log);
};

// "FILE <name>" (metaFile) and "NOFILE" (metaNoFile): made and renamed by the multi-part code.
class TLDMPDMetaLine : public TLDSimpleTextMetaLine {
public:
    TLDMPDMetaLine(TLDFile* file, const TString& text, TLDSubFile* subFile, bool isNoFile)
        : TLDSimpleTextMetaLine(file, text, subFile, isNoFile ? metaNoFile : metaFile) {}

    std::unique_ptr<TLDLineBase> newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const override;
    TLDLineKind getLineKind() const override { return lkNone; }
    void getDescription(TString& out) const override;
    bool allowedInShadowContent() const override { return false; }
    bool isSceneItem() const override { return false; }
    bool canDuplicate() const override { return false; }
    bool canEmbed() const override { return false; }
    bool isAllowedInSubFile(const TLDSubFile* subFile, TString* error) const override {
        (void)subFile; (void)error; return false; }
    bool canDelete() const override { return false; }

    bool isFileLine() const { return metaID == metaFile; }
    // Nothing for a NOFILE line or an equal name; otherwise stores it and, with
    // notify, marks the line changed.
    void setFileName(const TString& name, bool notify);
};

// "!HELP <text>".
class TLDHelpMetaLine : public TLDSimpleTextMetaLine {
public:
    TLDHelpMetaLine(TLDFile* file, const TString& text, TLDSubFile* subFile)
        : TLDSimpleTextMetaLine(file, text, subFile, metaHelp) {}
    std::unique_ptr<TLDLineBase> newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const override;
    bool showPropsDialog(TEditManagerSession* session) override;
    const char* textStyle() const override { return "LDrawHL_metaComment"; }
};

// "Name: <name>", or the old form "NAME <name>".
class TLDNameMetaLine : public TLDSimpleTextMetaLine {
public:
    TLDNameMetaLine(TLDFile* file, const TString& text, TLDSubFile* subFile, bool colonForm)
        : TLDSimpleTextMetaLine(file, text, subFile, metaName), colonForm(colonForm) {}

    void buildLineText(TString& out, bool forFile) const override;
    std::unique_ptr<TLDLineBase> newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const override;
    bool canDelete() const override { return false; }

    // Stores a differing name and marks the line changed; with suppressIfEmpty an empty
    // name suppresses the line and a name brings it back. A subfile that kept its name
    // in step with this line stops doing so when they now differ.
    void setName(const TString& name, bool suppressIfEmpty);
    // Switches an old-form line to "Name:"; answers whether it was the old form.
    bool useColonForm();

    bool colonForm;  // "Name:" rather than "NAME"
};

// "PRINT <text>", kept without acting on it.
class TLDPrintMetaLine : public TLDSimpleTextMetaLine {
public:
    TLDPrintMetaLine(TLDFile* file, const TString& text, TLDSubFile* subFile)
        : TLDSimpleTextMetaLine(file, text, subFile, metaPrint) {}
    void parseLine(const TString& text, TLogSink* log) override { parseUnsupported(text, log); }
    std::unique_ptr<TLDLineBase> newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const override;
    bool showPropsDialog(TEditManagerSession* session) override;
};

// "WRITE <text>", kept without acting on it.
class TLDWriteMetaLine : public TLDSimpleTextMetaLine {
public:
    TLDWriteMetaLine(TLDFile* file, const TString& text, TLDSubFile* subFile)
        : TLDSimpleTextMetaLine(file, text, subFile, metaWrite) {}
    void parseLine(const TString& text, TLogSink* log) override { parseUnsupported(text, log); }
    std::unique_ptr<TLDLineBase> newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const override;
    bool showPropsDialog(TEditManagerSession* session) override;
};
