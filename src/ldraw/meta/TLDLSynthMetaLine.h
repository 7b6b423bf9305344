// "0 SYNTH ...": the band and hose generator's meta, recognised and kept as text.
#pragma once

#include "ldraw/meta/TLDTextMetaLine.h"

class TLDLSynthMetaLine : public TLDTextMetaLine {
public:
    TLDLSynthMetaLine(TLDFile* file, const TString& text, TLDSubFile* subFile)
        : TLDTextMetaLine(file, text, subFile, metaLSynth) {}

    // Keeps the text whole, with a warning that the meta is not fully supported.
    void parseLine(const TString& text, TLogSink* log) override;
    std::unique_ptr<TLDLineBase> newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const override;
    bool showPropsDialog(TEditManagerSession* session) override;
    // Trimmed; marks the line changed when it differs.
    void setText(const TString& text) override { setMetaText(text, false, true); }
};
