// The program's own metas: "0 !ZARVO <keyword> [key=value] [key=value] ...".
#pragma once

#include "foundation/TIniValueIO.h"
#include "ldraw/model/TLDLineBase.h"

class TZarvoMetaLine : public TLDMetaLineBase {
public:
    TZarvoMetaLine(TLDFile* file, const TString& text, TLDSubFile* subFile, TLDMetaID metaID, bool omitDefaults)
        : TLDMetaLineBase(file, text, subFile, metaID), props(omitDefaults) {}

    // Reads the properties behind the keyword and hands them to parseProperty; warns about
    // metas that parseProperty finds malformed (tsMalformed) or not fully supported (tsUnsupported),
    // and about a key given more than once.
    void parseLine(const TString& text, TLogSink* log) override;
    // "0 !ZARVO", the keyword and the properties: those the class writes first, then the
    // ones it does not know, in the order read. Metas in tsMalformed or tsUnsupported keep the
    // properties as read.
    // A key given more than once: the first occurrence wins, in reading and in writing. A
    // later one is written behind it while it has a value, and dropped when it has none
    // (left out, it would let the later one be read in its place).
    void buildLineText(TString& out, bool forFile) const override;
    void writeSourceRuns(TTextRunWriter& writer) const override;

    // The kind's keyword behind "!ZARVO" (metaKindFacts); the unknown meta keeps the one read.
    virtual TString getMetaKeyword() const;
    // Reading moves the store's values into the fields (and may set tsMalformed or tsUnsupported),
    // writing puts the fields into the store.
    virtual void parseProperty(TIniValueIO& store, bool reading, TLogSink* log, bool forFile) {
        (void)store; (void)reading; (void)log; (void)forFile; }
    virtual void copyExtra(const TZarvoMetaLine& other) { (void)other; }
    virtual const char* keywordStyle() const { return "LDrawHL_Zarvo"; }

    // Makes this meta a copy of another of the same class.
    void assignFrom(const TZarvoMetaLine& other);

    TString keyword;    // as read; only the meta with an unknown keyword keeps one
    TIniValueIO props;  // every property of the line, known or not

protected:
    // The store with the current fields written over the properties read.
    TIniValueIO currentProps(bool forFile) const;
    // A new placement of a placed meta: posOri takes matrix under a matrix write, the line is
    // marked changed and its bounds flag set, then the change is notified.
    void writePlacement(TMatrix& posOri, const TMatrix& matrix, bool& boundsFlag, bool countGlobally);
};

// An enumerated property of a meta: reading gives its index in names (def for an empty or
// missing value) or, for a word not in the table, count and false; writing writes the name,
// or for an index outside the table leaves the value as read, so an unknown word is kept.
bool ioEnumKept(TIniValueIO& store, bool reading, const TString& key, int& index, const char* const* names,
                int count, int def);
// The same for a table of names.
template <int N>
void ioEnumKept(TIniValueIO& store, bool reading, const char* key, int& index, const char* const (&names)[N], int def) {
    ioEnumKept(store, reading, TString(key), index, names, N, def);
}
// The decimals a meta writes its numbers with: the line's setting, else 6.
int metaPrecision(const TLDLineBase& line, bool forFile);

// A "!ZARVO" meta whose keyword this version does not know: keyword and properties
// are kept as read and written back.
class TUnknownZarvoMetaLine : public TZarvoMetaLine {
public:
    TUnknownZarvoMetaLine(TLDFile* file, const TString& text, TLDSubFile* subFile)
        : TZarvoMetaLine(file, text, subFile, metaUnknownZarvo, false) {}

    std::unique_ptr<TLDLineBase> newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const override;
};
