/*
 * Walks the chain's entries to combine their matrices and colours. The position is in row 3, so an
 * inner matrix stands left of the outer one: functions going from the top down multiply each new
 * step in from the left, while applyUpTo goes from the inside out and multiplies on the right. An
 * entry may be null or have no matrix; most functions then give up, but toLocal passes over it.
 * firstIn supplies the position of a subfile on the chain.
 */
#include "ldraw/model/TLDRefChain.h"

#include <algorithm>

#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDServices.h"

int TLDRefChain::firstIn(const TLDSubFile* subFile, int from) const {
    for (int i = std::max(from, 0); i < lines.count; ++i)
        if (lines[i] && lines[i]->getSubFile() == subFile)
            return i;
    return -1;
}

bool TLDRefChain::getMatrix(TMatrix& out, const TLDSubFile* fromSubFile) const {
    out.setIdentity();
    const int n = lines.count;
    if (n == 0 || !lines[n - 1] || !lines[n - 1]->hasMatrix())
        return false;
    int a = 0;
    // When entry 0 already lies in fromSubFile the whole chain counts; otherwise the product
    // starts at the first later entry that lies in it.
    if (fromSubFile && (!lines[0] || lines[0]->getSubFile() != fromSubFile)) {
        a = firstIn(fromSubFile, 1);
        if (a < 0)
            return false;
    }
    for (int i = a; i < n; ++i) {
        const TMatrix* m = lines[i] ? lines[i]->getMatrix() : nullptr;
        if (!m) {
            out.setIdentity();
            return false;
        }
        // The first matrix is copied instead of multiplied into the identity, so a chain of one
        // entry gives its matrix exactly.
        if (i == a)
            out = *m;
        else
            out.mul(*m, out);
    }
    return true;
}

bool TLDRefChain::applyUpTo(TMatrix& m, const TLDSubFile* subFile, bool inclusive) const {
    const int n = lines.count;
    int k;
    if (subFile) {
        k = firstIn(subFile, 0);
        if (k >= 0 && !inclusive)
            --k;
    } else {
        k = inclusive ? n - 1 : n - 2;
    }
    // For three entries, no subFile and not inclusive, k is 1: m is multiplied by the matrix of
    // entry 1, then by that of entry 0. A subfile not on the chain gives k = -1, which leaves m as
    // it is and answers true. On false, m may already hold the inner factors.
    for (int i = std::min(k, n - 1); i >= 0; --i) {
        const TMatrix* step = lines[i] ? lines[i]->getMatrix() : nullptr;
        if (!step)
            return false;
        m.mul(m, *step);
    }
    return true;
}

bool TLDRefChain::toLocal(const TMatrix& m, TMatrix& out, const TLDSubFile* stopSubFile) const {
    out = m;
    const int n = lines.count;
    if (n == 0)
        return false;
    const TLDSubFile* stop = stopSubFile ? stopSubFile : (lines[n - 1] ? lines[n - 1]->getSubFile() : nullptr);
    // The stop subfile is the top one, so m is in its space already.
    if (lines[0] && lines[0]->getSubFile() == stop)
        return true;
    TMatrix placed;  // identity for an entry without matrix
    // If no entry lies in stop, the loop takes in the last entry too, and the result is in the
    // space of the subfile that entry references.
    for (int i = 0; i < n; ++i) {
        if (i > 0 && lines[i] && lines[i]->getSubFile() == stop)
            break;
        if (const TMatrix* step = lines[i] ? lines[i]->getMatrix() : nullptr)
            placed.mul(*step, placed);
    }
    // placed leads from the stop subfile to the top, so its inverse leads back: if placed only
    // shifts x by 10, an m at x = 15 comes out at x = 5.
    placed.invert();
    out.mul(m, placed);
    return true;
}

bool TLDRefChain::getParentMatrix(TMatrix& out) const {
    out.setIdentity();
    const int n = lines.count;
    // A single entry lies in the top subfile itself, so identity is its true parent matrix; an
    // empty chain has none.
    if (n <= 1)
        return n == 1;
    for (int i = 0; i < n - 1; ++i) {
        const TMatrix* step = lines[i] ? lines[i]->getMatrix() : nullptr;
        if (!step) {
            out.setIdentity();
            return false;
        }
        if (i == 0)
            out = *step;
        else
            out.mul(*step, out);
    }
    return true;
}

TLDrawColor* TLDRefChain::resolveColor(TLDrawColor* start) const {
    TLDLibraryLink* lib = ldservices::library();
    TLDrawColor* current = start;
    for (const TLDLineBase* line : lines) {
        TLDrawColor* c = line ? line->getColor() : nullptr;
        if (!c)
            continue;  // no colour object: the line inherits (code 16)
        if (!current && lib)
            current = lib->getCurMainColor();
        const int code = lib ? lib->colorCode(c) : 16;
        // Clearing bit 8 turns 24 into 16, so one comparison skips both inheriting codes. Any
        // other code replaces the current colour, and the innermost one wins.
        if ((code & ~8) != 16)
            current = c;
    }
    if (!current && lib)
        current = lib->getCurMainColor();
    return current;
}

void TLDRefChain::copyUpTo(const TLDRefChain& source, const TLDSubFile* subFile, bool inclusive) {
    // Copying from itself needs a second chain, because lines is cleared before the entries are
    // read.
    if (&source == this) {
        TLDRefChain copy(source);
        copyUpTo(copy, subFile, inclusive);
        return;
    }
    const int k = source.firstIn(subFile, 0);
    const int end = k < 0 ? source.lines.count : (inclusive ? k + 1 : k);
    lines.clear();
    for (int i = 0; i < end; ++i)
        lines.add(source.lines[i]);
}

bool TLDRefChain::replace(TLDLineBase* oldLine, TLDLineBase* newLine, bool* conflict) {
    const int at = lines.indexOf(oldLine);
    if (at < 0)
        return false;
    // A line of another subfile would break the link to its neighbours, so the chain is then left
    // as it is; the answer is still true, and only conflict tells the difference.
    if (lines.count == 1 || (oldLine && newLine && oldLine->getSubFile() == newLine->getSubFile()))
        lines[at] = newLine;
    else if (conflict)
        *conflict = true;
    return true;
}

TLDLineBase* TLDRefChain::findInSubFile(const TLDSubFile* subFile) const {
    const int at = firstIn(subFile, 0);
    return at >= 0 ? lines[at] : nullptr;
}

bool TLDRefChain::equals(const TLDRefChain& other) const {
    if (lines.count != other.lines.count)
        return false;
    for (int i = 0; i < lines.count; ++i)
        if (lines[i] != other.lines[i])
            return false;
    return true;
}
