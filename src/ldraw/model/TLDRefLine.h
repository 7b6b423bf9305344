// The type 1 reference line: 1, colour, x y z, a b c d e f g h i, file name.
// It places another subfile into its own subfile with a colour and a placement.
// Its file name is a subfile reference (TSubFileRef): the written name is bound to a subfile
// through the library link (TLDServices.h) when one is installed.
#pragma once

#include "foundation/TBoundVolume.h"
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
    void writeSourceRuns(TTextRunWriter& writer) const override {
        writeSourceText(writer, writer.textFormat == 1 ? 1 : 0);
    }
    bool hasBounds() const override { return true; }
    void invalidateBounds() override { boundsDirty = true; }
    // The referenced content's box placed by the matrix, measured again only when the line or
    // what it references changed; true when final.
    bool getBounds(const TBoundBox*& out) override;
    bool boundsPending() const override { return boundsDirty; }
    bool isRefLeaf() const override;
    bool isRefAlias() const override;
    bool isBFCRelevant() const override { return true; }
    bool hasWinding() const override { return true; }
    int getEditCaps() const override { return 2; }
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
    const TMatrix* getMatrix() const override { return &matrix_; }
    void setMatrix(const TMatrix& m) override;
    bool hasColor() const override { return true; }
    TLDrawColor* getColor() const override { return colorObj_; }
    void setColor(TLDrawColor* color, bool quiet) override { setColorObj(color, quiet); }
    bool isTexMapContent() const override { return true; }
    bool isTexMapNextTarget() const override { return true; }
    bool showPropsDialog(TEditManagerSession* session) override;
    bool isInPartSession() const override;

    // Fill a line not yet placed (no hooks told): colour code, matrix and the bound subfile or name.
    void setRefData(int code, const TMatrix& m, TLDSubFile* subFile);
    void setRefDataByName(int code, const TMatrix& m, const TString& name);
    // Writes the colour (null: the current main colour), telling the hooks; quiet: a preview
    // that leaves the line unchanged.
    void setColorObj(TLDrawColor* color, bool quiet);
    // Takes the colour object as it is (null: code 16) and the code that goes with it.
    void setRefColor(TLDrawColor* color);
    void syncColor(bool fromCode);
    void writeSourceText(TTextRunWriter& writer, int mode) const;
    void onRefChanged() override { boundsDirty = true; }

    const TMatrix& matrix() const { return matrix_; }
    int colorCode() const { return colorCode_; }
    TLDrawColor* colorObj() const { return colorObj_; }

protected:
    TMatrix* matrixField() override { return &matrix_; }
    // Type, colour in decimal, the twelve numbers in their shortest form and the written name.
    bool implyText(TString& out) const override;
    bool impliesText(const TPackedString& text) const override;

private:
    void refreshBounds();

    // The measured box, made on the first measure: most lines of a loaded file are never measured.
    struct TMeasured {
        TBoundBox box;
        const TLDSubFile* of = nullptr;  // the subfile measured (compared only, never read)
        uint32_t generation = 0;         // its boundsGeneration() then
    };

    TLDrawColor* colorObj_ = nullptr;  // not owned
    TMatrix matrix_;
    std::unique_ptr<TMeasured> bounds_;
    int colorCode_ = 16;  // beside the flags below: no padding between them

public:
    // Set by the BFC pass of the subfile analysis (derived, not written to the file).
    bool bfcInvert = false;
    bool bfcCCW = true;
    bool boundsDirty = true;
};
