/*
 * Works out, without any window, what the path and spring dialogs show and accept. Questions about
 * a line's neighbours or number go through one scan of the subfile, genDialogSourceLines, which
 * ends at the generated block, so lines after it do not count. TLengthRows keeps the records of
 * the length page together with the current index, and its changes keep that index valid.
 */
#include "dialogs/generated/TGenDialogLogic.h"

#include <cmath>
#include <cstdint>

#include "ldraw/meta/TPathMetas.h"
#include "ldraw/model/TGeneratorBase.h"
#include "ldraw/model/TLDSubFile.h"

TPathPointEnabling pathPointEnabling(bool circle, const TPathPointPlace& place) {
    TPathPointEnabling e;
    e.radius = e.direction = circle;
    const bool prev = place.looped || place.hasPrev;
    // An open end gives a point that is no circle a next distance without a follower. With circle
    // false, hasPrev and openEnd true, only prevDist and nextDist are enabled, as the rolls need a
    // circle.
    const bool next = place.looped || place.hasNext || (!circle && place.openEnd);
    e.prevDist = prev;
    e.prevRoll = prev && circle;
    e.nextDist = next;
    e.nextRoll = next && circle;
    return e;
}

namespace {

// The parsed lines of the generator's own part of the file, those before its generated lines.
std::vector<const TLDLineBase*> genDialogSourceLines(const TLDSubFile* s) {
    std::vector<const TLDLineBase*> lines;
    for (int i = 0; s && i < s->lineCount(); ++i) {
        // The text state is tested before the meta kind, so only a parsed marker line ends the
        // scan. A null subfile gives an empty list.
        const TLDLineBase* l = s->lineAt(i);
        if (!l || l->getTextState() != tsParsed)
            continue;
        if (l->getMetaID() == metaGenerated)
            break;
        lines.push_back(l);
    }
    return lines;
}

}  // namespace

TPathPointPlace pathPointPlace(const TPathPointMetaLine& line) {
    TPathPointPlace place;
    const TLDSubFile* s = line.getSubFile();
    if (!s || !s->generator())
        return place;
    std::vector<const TLDLineBase*> points;
    for (const TLDLineBase* l : genDialogSourceLines(s)) {
        if (l->getMetaID() == metaContent)
            if (auto* settings = dynamic_cast<const TPathGenMetaLine*>(l))
                place.looped = settings->looped;
        if (l->getMetaID() == metaPathPoint)
            points.push_back(l);
    }
    // The point is found by address, not by content, so equal points stay apart. The last of three
    // has i = 2: hasPrev is true and hasNext, 3 < 3, is false.
    for (size_t i = 0; i < points.size(); ++i)
        if (points[i] == &line) {
            place.hasPrev = i > 0;
            place.hasNext = i + 1 < points.size();
        }
    return place;
}

TString colorText(unsigned code, bool hex) {
    return hex ? TString(static_cast<unsigned long>(code), 1, 8) : TString(static_cast<unsigned long>(code));
}

unsigned parseColorText(const TString& textIn, bool hex) {
    std::string t = textIn.trimmed().toUtf8();
    bool negative = false;
    // The sign is taken off before the prefix, so "-#10" is read as minus 16 and comes back as
    // 0xFFFFFFF0.
    if (!t.empty() && t[0] == '-') {
        negative = true;
        t.erase(0, 1);
    }
    if (!t.empty() && t[0] == '#') {
        hex = true;
        t.erase(0, 1);
    } else if (t.size() >= 2 && t[0] == '0' && t[1] == 'x') {
        hex = true;
        t.erase(0, 2);
    }
    if (t.empty())
        return 0;
    uint32_t value = 0;
    for (char c : t) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return 0;
        // Unsigned arithmetic wraps at 32 bits: hexadecimal "100000001" gives 1.
        value = value * (hex ? 16u : 10u) + uint32_t(digit);
    }
    return negative ? uint32_t(0u - value) : value;
}

TUnitValue readLengthText(const TString& text, const TUnitValue& start) {
    TUnitValue v = start;
    v.fromText(text, TUnitValue(0, unitLdu));
    // An infinite or NaN result becomes 0 but keeps the unit that was read.
    if (!std::isfinite(v.value))
        v.value = 0;
    return v;
}

TString rotationWarning(const TMatrix& m) {
    const double d = m.m[0][0] * (m.m[1][1] * m.m[2][2] - m.m[1][2] * m.m[2][1]) -
                     m.m[0][1] * (m.m[1][0] * m.m[2][2] - m.m[1][2] * m.m[2][0]) +
                     m.m[0][2] * (m.m[1][0] * m.m[2][1] - m.m[1][1] * m.m[2][0]);
    // A pure rotation has determinant 1, and 0.1 either way allows for rounded entries. Mirroring
    // one axis gives -1 and the second text, doubling all axes gives 8 and the last one, and both
    // together give -8 and the third.
    if (d > 0.9 && d < 1.1)
        return TString();
    if (d > -1.1 && d < -0.9)
        return TString("Determinant is negative");
    if (d < 0)
        return TString("Negative and non orthogonal");
    return TString("Matrix is non orthogonal");
}

void TLengthRows::load(std::vector<TPathLengthProps> records) {
    records_ = std::move(records);
    current_ = -1;
}

int TLengthRows::addNew() {
    // The current index stays as it was. Growing the vector can move the records, so pointers from
    // currentRecord() or at() must not be kept across this call.
    records_.emplace_back();
    return count() - 1;
}

void TLengthRows::deleteCurrent() {
    if (current_ < 0 || current_ >= count())
        return;
    records_.erase(records_.begin() + current_);
    // After the erase the same index already means the following record. Deleting index 2 of three
    // leaves 1, and deleting the sole record leaves -1.
    if (current_ >= count())
        current_ = count() - 1;
}

int countMetaLines(const TLDSubFile* s, int metaID) {
    int n = 0;
    for (const TLDLineBase* l : genDialogSourceLines(s))
        if (l->getMetaID() == metaID)
            ++n;
    return n;
}

TString swapQuestion(int metaID) {
    switch (metaID) {
    case metaPathAnchor:
    case metaSpringAnchor: return TString("There are two anchors, and groups may only be used once. Swap groups?");
    case metaSpringPoint: return TString("There are two points, and groups may only be used once. Swap groups?");
    default: return TString();
    }
}
