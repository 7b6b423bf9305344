// Lines carried between the document and the editing code (paste, duplicate, insert),
// each with a placement matrix and a colour. The set owns its matrix copies, never the
// lines or the colours.
#pragma once

#include <vector>

#include "foundation/TDynArray.h"
#include "foundation/TMatrix.h"
#include "foundation/TPtrArray.h"

class TLDLineBase;
class TLDrawColor;

class TLDLineSet {
public:
    TLDLineSet() = default;
    virtual ~TLDLineSet() = default;
    TLDLineSet(const TLDLineSet&) = delete;
    TLDLineSet& operator=(const TLDLineSet&) = delete;

    int count() const { return lines.count; }
    TLDLineBase* lineAt(int i) const { return i >= 0 && i < lines.count ? lines[i] : nullptr; }
    TMatrix* matrixAt(int i) const { return i >= 0 && i < matrices.count() ? matrices[i] : nullptr; }
    TLDrawColor* colorAt(int i) const { return i >= 0 && i < colors.count ? colors[i] : nullptr; }

    // Appends an entry: the matrix copied (identity for none), the colour the line's own
    // when none is given (none for a null line). Answers the new index.
    int add(TLDLineBase* line, const TMatrix* matrix = nullptr, TLDrawColor* color = nullptr);
    // The same at an index clamped to 0..count.
    int insertAt(int index, TLDLineBase* line, const TMatrix* matrix = nullptr, TLDrawColor* color = nullptr);
    void removeAt(int index);
    // Removes every entry whose line is in the list.
    void removeLines(const std::vector<TLDLineBase*>& list);
    // Moves count entries starting at from so that they start at to; nothing for a block
    // outside the set, from equal to to or count <= 0.
    void moveBlock(int from, int to, int count);
    void clear();
    // Every matrix m becomes m * matrix when after is set (placed in the parent's space),
    // else matrix * m (applied in the line's own space).
    void transformAll(const TMatrix& matrix, bool after);
    // Drops the entries whose line lies in a subfile with a content generator.
    void removeGenerated();
    // Keeps only entries that reference a subfile that may be referenced from a set.
    void keepEligibleRefs();

    TDynList<TLDLineBase*> lines;   // not owned
    TMatrixList matrices;           // owned copies
    TDynList<TLDrawColor*> colors;  // not owned
};
