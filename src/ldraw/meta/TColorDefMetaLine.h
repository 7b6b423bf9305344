// The colour definition line "0 !COLOUR <name> CODE <n> VALUE <#RRGGBB> EDGE <#RRGGBB> ...".
// Parsing registers the colour with the library's colour table through the library link
// (TLDServices.h); with no link installed the line is only read.
#pragma once

#include <cstdint>

#include "ldraw/model/TLDLineBase.h"

class TColorDefMetaLine : public TLDMetaLineBase {
public:
    TColorDefMetaLine(TLDFile* file, const TString& text, TLDSubFile* subFile)
        : TLDMetaLineBase(file, text, subFile, metaColourDef) {}

    // Given the text behind "!COLOUR". A line without name, or without CODE and VALUE in
    // their places, is malformed and defines nothing; every other line registers its colour.
    void parseLine(const TString& text, TLogSink* log) override;
    void buildLineText(TString& out, bool forFile) const override;
    std::unique_ptr<TLDLineBase> newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const override;
    void writeSourceRuns(TTextRunWriter& writer) const override;

    static constexpr uint32_t defaultEdge = 0x333333;

    TString name;          // as written: the first word behind "!COLOUR"
    int32_t code = 0;
    uint32_t value = 0;    // 0xRRGGBB
    uint32_t edge = 0;     // 0xRRGGBB; defaultEdge when the line gives none
    uint8_t alpha = 255;
    uint8_t luminance = 0;
    int32_t material = 0;  // 0 none, 1 CHROME, 2 PEARLESCENT, 3 RUBBER, 4 MATTEMETALLIC, 5 METAL, 6 MATERIAL
    // What follows MATERIAL; from an unsupported token on, that token and the rest; on a line
    // without EDGE, the words behind VALUE (not read, kept to be written back).
    TString materialText;
    bool hasEdge = false;

private:
    void reset();
    // The number of the line in its file, for messages; 0 outside a file.
    int lineNumber() const;
};
