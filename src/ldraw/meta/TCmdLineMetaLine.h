// "0 !CMDLINE <text>": a header line kept as its text.
#pragma once

#include "ldraw/meta/TLDTextMetaLine.h"

// Ties the stored-text handling of its base to the metaCmdLine kind; reading and writing stay with
// the base, and a new line starts with empty text.
class TCmdLineMetaLine : public TLDTextMetaLine {
public:
    TCmdLineMetaLine(TLDFile* file, const TString& text, TLDSubFile* subFile)
        : TLDTextMetaLine(file, text, subFile, metaCmdLine) {}

    std::unique_ptr<TLDLineBase> newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const override {
        (void)plain;
        return std::make_unique<TCmdLineMetaLine>(file, TString(), subFile);
    }
};
