// Metas of other editors ("LPUB", "MLCAD"): kept as text, written back, never interpreted.
#pragma once

#include "ldraw/meta/TLDTextMetaLine.h"

// Shared behaviour: text kept exactly as read, a warning that the meta is not interpreted,
// setText trimming blanks and line ends.
class TOtherEditorMetaLine : public TLDTextMetaLine {
public:
    TOtherEditorMetaLine(TLDFile* file, const TString& text, TLDSubFile* subFile, TLDMetaID metaID)
        : TLDTextMetaLine(file, text, subFile, metaID) {}

    void parseLine(const TString& text, TLogSink* log) override;
    std::unique_ptr<TLDLineBase> newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const override;
    void setText(const TString& text) override;
};

class TLDLPubMetaLine : public TOtherEditorMetaLine {
public:
    TLDLPubMetaLine(TLDFile* file, const TString& text, TLDSubFile* subFile)
        : TOtherEditorMetaLine(file, text, subFile, metaLPub) {}
    bool showPropsDialog(TEditManagerSession* session) override;
};

class TMLEdMetaLine : public TOtherEditorMetaLine {
public:
    TMLEdMetaLine(TLDFile* file, const TString& text, TLDSubFile* subFile)
        : TOtherEditorMetaLine(file, text, subFile, metaMLCad) {}
    bool showPropsDialog(TEditManagerSession* session) override;
};
