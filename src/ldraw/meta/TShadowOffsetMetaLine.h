// The internal line that separates a file's own lines from the shadow content appended
// behind them: its index in the file's line array is the split point. It never comes
// from a file and is never written to one.
#pragma once

#include "ldraw/model/TLDLineBase.h"

class TShadowOffsetMetaLine : public TLDMetaLineBase {
public:
    // No text, no subfile, in use.
    explicit TShadowOffsetMetaLine(TLDFile* file) : TLDMetaLineBase(file, TString(), nullptr, metaShadowOffset) {
        textState = tsParsed;
    }

    void parseLine(const TString& text, TLogSink* log) override { (void)text; (void)log; }
    // Not even an empty line is written in its place.
    bool isSavable() const override { return false; }
    void buildLineText(TString& out, bool forFile) const override { (void)forFile; out.clear(); }
    std::unique_ptr<TLDLineBase> newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const override {
        (void)plain; (void)file; (void)subFile; return nullptr; }
    // The source window's divider naming the shadow file.
    void writeSourceRuns(TTextRunWriter& writer) const override;
    bool isSceneItem() const override { return false; }
    bool canDuplicate() const override { return false; }
    bool canEmbed() const override { return false; }
    void getDescription(TString& out) const override {
        out = TString("Internal shadow content offset tracking meta."); }
};
