/*
 * Keeps lines, matrices and colours as three parallel lists, where one index means one entry.
 * Every insert, removal or move is therefore made in all three at the same index. The filters
 * decide by the line alone and drop entries through removeAt.
 */
#include "ldraw/model/TLDLineSet.h"

#include <algorithm>

#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDSubFile.h"

namespace {

TLDrawColor* entryColor(const TLDLineBase* line, TLDrawColor* color) {
    if (color || !line)
        return color;
    return line->getColor();
}

}  // namespace

int TLDLineSet::add(TLDLineBase* line, const TMatrix* matrix, TLDrawColor* color) {
    return insertAt(lines.count, line, matrix, color);
}

int TLDLineSet::insertAt(int index, TLDLineBase* line, const TMatrix* matrix, TLDrawColor* color) {
    // Clamped once, before the three inserts, so they agree. With 4 entries, 9 becomes 4 and -3
    // becomes 0; callers should use the returned index.
    index = std::clamp(index, 0, lines.count);
    matrices.insert(index, matrix ? *matrix : TMatrix());
    lines.insert(index, line);
    colors.insert(index, entryColor(line, color));
    return index;
}

void TLDLineSet::removeAt(int index) {
    if (index < 0 || index >= lines.count)
        return;
    lines.removeRange(index, 1);
    matrices.removeAt(index);
    colors.removeRange(index, 1);
}

void TLDLineSet::removeLines(const std::vector<TLDLineBase*>& list) {
    // Runs from the end, because a removal shifts only later entries, which have been checked
    // already.
    for (int i = lines.count - 1; i >= 0; --i)
        if (std::find(list.begin(), list.end(), lines[i]) != list.end())
            removeAt(i);
}

void TLDLineSet::moveBlock(int from, int to, int n) {
    if (from == to || n <= 0)
        return;
    lines.moveRange(from, to, n);
    matrices.list.moveRange(from, to, n);
    colors.moveRange(from, to, n);
}

void TLDLineSet::clear() {
    lines.clear();
    matrices.clear();
    colors.clear();
}

void TLDLineSet::transformAll(const TMatrix& matrix, bool after) {
    for (int i = 0; i < matrices.count(); ++i) {
        // Changed in place, so pointers got from matrixAt see the new placement.
        TMatrix& m = *matrices[i];
        if (after)
            m.mul(m, matrix);
        else
            m.mul(matrix, m);
    }
}

void TLDLineSet::removeGenerated() {
    for (int i = lines.count - 1; i >= 0; --i) {
        const TLDLineBase* line = lines[i];
        // Entries with a null line, or a line in no subfile, stay.
        if (line && line->getSubFile() && line->getSubFile()->generator())
            removeAt(i);
    }
}

void TLDLineSet::keepEligibleRefs() {
    for (int i = lines.count - 1; i >= 0; --i) {
        const TLDSubFile* target = lines[i] ? lines[i]->getRefSubFile() : nullptr;
        // Unlike in removeGenerated, an entry with a null line is dropped here, as it has no
        // target.
        if (!target || !target->isEligibleRef())
            removeAt(i);
    }
}
