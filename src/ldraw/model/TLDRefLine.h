// The type 1 reference line: 1, colour, x y z, a b c d e f g h i, file name.
// It places another subfile into its own subfile with a colour and a placement.
// Its file name is a subfile reference (TSubFileRef): the written name is bound to a subfile
// through the library link (TLDServices.h) when one is installed.
#pragma once

#include "foundation/TMatrix.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TSubFileRef.h"

class TLDRefLine : public TLDLineBase, public TSubFileRef {
public:
    TLDRefLine(TLDFile* file, const TString& text, TLDSubFile* subFile);

    void parseLine(const TString& text, TLogSink* log) override;
    // A corrected line whose matrix, rounded as a save writes it, is singular: the rounded
    // matrix is repaired as reading would repair it, or the line keeps its text as read.
    void settleCorrections(TLogSink* log) override;
    void buildLineText(TString& out, bool forFile) const override;
    void onNotify(const TLDDocNotice& notice) override { TSubFileRef::onNotify(notice); }
    std::unique_ptr<TLDLineBase> clone(const TMatrix* matrix, TLDrawColor* color, TLDFile* file,
                                       TLDSubFile* subFile) const override;
    std::unique_ptr<TLDLineBase> newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const override;
    void writeSourceRuns(TTextRunWriter& writer) const override { writeSourceText(writer, 0); }
    bool hasBounds() const override { return true; }
    void invalidateBounds() override { boundsDirty = true; }
    TLDLineKind getLineKind() const override { return lkSubFile; }
    bool isObject() const override { return true; }
    void getDescription(TString& out) const override { out = TString("LDraw file reference line."); }
    bool isAllowedInSubFile(const TLDSubFile* subFile, TString* error) const override;
    bool passesFilter(const TLDLineFilter& filter, TLDFilterCase filterCase) const override {
        (void)filter; (void)filterCase; return true; }
    bool isSubFileRef() const override { return true; }
    bool refersToSubFile() const override { return true; }
    TLDSubFile* getRefSubFile() const override { return boundSubFile(); }
    // Binds to a subfile; the written name follows it.
    void setRefSubFile(TLDSubFile* subFile) override;
    // Unbinds and sets the written name, without a lookup.
    void setRefNameQuiet(const TString& name) override;
    void getRefName(TString& out) const override { out = writtenName(); }
    // Resolves the written name again, logging problems to the given sink.
    void reresolveRef(TLogSink* log) override;
    // Sets a new name and resolves it.
    void setRefName(const TString& name) override;
    void refreshRef() override;
    bool hasMatrix() const override { return true; }
    TMatrix* getMatrix() override { return &matrix; }
    void setMatrix(const TMatrix& m) override;
    bool hasColor() const override { return true; }
    TLDrawColor* getColor() const override { return colorObj; }
    void setColor(TLDrawColor* color, bool quiet) override { setColorObj(color, quiet); }
    bool isTexMapContent() const override { return true; }
    bool isTexMapNextTarget() const override { return true; }
    bool showPropsDialog(TEditManagerSession* session) override;

    void setRefData(int code, const TMatrix& m, TLDSubFile* subFile);
    void setRefDataByName(int code, const TMatrix& m, const TString& name);
    void setColorObj(TLDrawColor* color, bool quiet);
    void syncColor(bool fromCode);
    void writeSourceText(TTextRunWriter& writer, int mode) const;
    void onRefChanged() override { boundsDirty = true; }

    int colorCode = 16;
    TLDrawColor* colorObj = nullptr;  // not owned
    TMatrix matrix;
    bool bfcInvert = false;
    bool bfcCCW = true;
    bool boundsDirty = true;
};
