// "0 BUFEXCHG <letter> STORE|RETRIEVE": saves the building state into a buffer, or returns to it.
// What the buffers do to the steps is the business of the step and render code.
#pragma once

#include "ldraw/model/TLDLineBase.h"

class TBufExchgMetaLine : public TLDMetaLineBase {
public:
    TBufExchgMetaLine(TLDFile* file, const TString& text, TLDSubFile* subFile)
        : TLDMetaLineBase(file, text, subFile, metaBufExchg) {}

    // Given the text behind "BUFEXCHG". An invalid buffer name is corrected (to its first
    // letter, or "A") with a warning, and the corrected line is saved; an unknown command keeps
    // the line as read (STORE assumed).
    void parseLine(const TString& text, TLogSink* log) override;
    void buildLineText(TString& out, bool forFile) const override;
    // Buffer "A"; plain: STORE, otherwise the operation of this line.
    std::unique_ptr<TLDLineBase> newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const override;
    void writeSourceRuns(TTextRunWriter& writer) const override;
    TLDLineKind getLineKind() const override { return isStore ? lkBufExChgSave : lkBufExChgLoad; }
    void getDescription(TString& out) const override;
    // Refused in part level subfiles, missing placeholders, generated subfiles and template files.
    bool isAllowedInSubFile(const TLDSubFile* subFile, TString* error) const override;
    bool showPropsDialog(TEditManagerSession* session) override;

    // A new line of the kind lkBufExChgSave or lkBufExChgLoad; null for other kinds.
    static std::unique_ptr<TBufExchgMetaLine> newOfKind(TLDLineKind lineKind, TLDFile* file, TLDSubFile* subFile);

    bool isStore = true;     // STORE rather than RETRIEVE
    char bufferName = 'A';   // always "A" to "Z"
};
