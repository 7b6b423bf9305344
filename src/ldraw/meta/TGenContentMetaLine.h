// The base of every describing meta of a flexible part (points, skins, caps, anchors, lengths,
// sections): the ordinal its generator gives it among the metas of its kind.
#pragma once

#include <memory>

#include "ldraw/meta/TZarvoMetaLine.h"

class TGenContentMetaLine : public TZarvoMetaLine {
public:
    TGenContentMetaLine(TLDFile* file, const TString& text, TLDSubFile* subFile, TLDMetaID metaID)
        : TZarvoMetaLine(file, text, subFile, metaID, false) {}

    bool allowedInShadowContent() const override { return false; }
    // Header lines when the caller asks so (the describing metas of generated content).
    bool continuesHeader(int index, int limit, TLDGeneratorMetas generatorMetas) const override {
        (void)index;
        (void)limit;
        return bool(generatorMetas);
    }
    // 1, 2, ... in content order; the last one negated.
    virtual void setIndex(int position, bool isLast) { genIndex = isLast ? -(position + 1) : position + 1; }

    int genIndex = 0;

protected:
    // A new line of the kind with no text, parsed as it is (for newDefault).
    template <class Line>
    static std::unique_ptr<TLDLineBase> parsedLine(TLDFile* file, TLDSubFile* subFile) {
        auto line = std::make_unique<Line>(file, TString(), subFile);
        line->textState = tsParsed;
        return line;
    }
    // An unknown end group: warned, and the line is left unsupported.
    void refuseUnknownGroup(int group, TLogSink* log);
};
