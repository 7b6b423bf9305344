// "0 !ZARVO HINTS [fakeSeam=...] [binOri=...]": per-part hints for the part bin's thumbnails
// and the exporters, held in a TPartHints record that the hints dialog copies.
#pragma once

#include "foundation/TMatrix.h"
#include "ldraw/meta/TZarvoMetaLine.h"

class TLDHintsMetaLine;

struct TPartHints {
    TMatrix binOri;    // thumbnail orientation correction; only the rotation is exchanged
    int fakeSeam = 0;  // 0 "def" (the export setting), 1 "yes", 2 "no"; 3 for a word not in the table

    // From the line, or the defaults without one.
    void assign(const TLDHintsMetaLine* line);
    // "fakeSeam" and "binOri" with the given decimals; values equal to their defaults are left
    // empty when the store omits defaults.
    bool propsIO(TIniValueIO& store, bool reading, int decimals);
};

class TLDHintsMetaLine : public TZarvoMetaLine {
public:
    TLDHintsMetaLine(TLDFile* file, const TString& text, TLDSubFile* subFile)
        : TZarvoMetaLine(file, text, subFile, metaHints, true) {}

    std::unique_ptr<TLDLineBase> newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const override;
    bool showPropsDialog(TEditManagerSession* session) override;
    void parseProperty(TIniValueIO& store, bool reading, TLogSink* log, bool forFile) override;

    // Takes the record when it differs; the line and its subfile are marked changed.
    void setHints(const TPartHints& record);

    TPartHints hints;
};
