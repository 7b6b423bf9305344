// The path of reference lines from a top subfile down to a nested line: entry 0 is a
// line of the top subfile, each further entry lies in the subfile the entry before it
// references, the last one is the nested line (or the innermost reference). It gives
// that line's absolute matrix and effective colour. The lines are not owned.
#pragma once

#include "foundation/TDynArray.h"
#include "foundation/TMatrix.h"

class TLDLineBase;
class TLDSubFile;
class TLDrawColor;

class TLDRefChain {
public:
    TLDRefChain() = default;
    virtual ~TLDRefChain() = default;
    TLDRefChain(const TLDRefChain& other) = default;
    TLDRefChain& operator=(const TLDRefChain& other) = default;

    int count() const { return lines.count; }
    TLDLineBase* at(int i) const { return i >= 0 && i < lines.count ? lines[i] : nullptr; }
    TLDLineBase* last() const { return at(lines.count - 1); }
    void add(TLDLineBase* line) { lines.add(line); }
    void clear() { lines.clear(); }

    // Matrix of the last entry relative to fromSubFile (null: the top subfile). Identity and
    // false for an empty chain, a last entry without matrix or a subfile not on the chain.
    bool getMatrix(TMatrix& out, const TLDSubFile* fromSubFile = nullptr) const;
    // m becomes m times the matrices of the outer part of the chain: the entries before the
    // first one lying in subFile (that one too when inclusive); without subFile all but the
    // last (all when inclusive). False when an entry on the way has no matrix.
    bool applyUpTo(TMatrix& m, const TLDSubFile* subFile, bool inclusive) const;
    // A matrix of the top subfile's space expressed in the space of stopSubFile (null: the
    // subfile of the last entry).
    bool toLocal(const TMatrix& m, TMatrix& out, const TLDSubFile* stopSubFile = nullptr) const;
    // The last entry's own matrix (relative to the subfile it lies in) that places it at
    // absolute, a matrix of the top subfile's space; with subFile, absolute expressed in that
    // subfile's space instead (a subfile on the chain, or the one its last entry references).
    bool getMatrixUpTo(const TMatrix& absolute, TMatrix& out, const TLDSubFile* subFile = nullptr) const {
        return toLocal(absolute, out, subFile);
    }
    // Product of every entry but the last.
    bool getParentMatrix(TMatrix& out) const;
    // The innermost explicit colour along the chain, else start, else the main colour.
    TLDrawColor* resolveColor(TLDrawColor* start) const;
    // This chain becomes the entries of source in front of the first one lying in subFile
    // (that one too when inclusive); all of them when none does.
    void copyUpTo(const TLDRefChain& source, const TLDSubFile* subFile, bool inclusive);
    // Puts newLine in place of oldLine when oldLine is the only entry or both lie in the same
    // subfile, else sets conflict. Answers whether oldLine is on the chain.
    bool replace(TLDLineBase* oldLine, TLDLineBase* newLine, bool* conflict = nullptr);
    TLDLineBase* findInSubFile(const TLDSubFile* subFile) const;
    bool equals(const TLDRefChain& other) const;

    TDynList<TLDLineBase*> lines;

private:
    int firstIn(const TLDSubFile* subFile, int from) const;
};
