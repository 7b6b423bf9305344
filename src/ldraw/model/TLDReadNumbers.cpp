/*
 * Finds the number tokens of a line's stored text again and decides, per number, whether the token
 * can be written back or the value has to be rounded. A token is reused when it reads as the very
 * bits of the current value. The matrix functions build on this: writtenWith predicts what a save
 * followed by a load yields, rotationDecimals raises the decimals until that prediction is not
 * singular, and matrixWritable and lineTakesMatrix refuse a matrix that would not come back.
 */
#include "ldraw/model/TLDReadNumbers.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDLineParser.h"

namespace {

// Bits are compared, not values: -0.0 and 0.0 differ here, so an edit of the sign alone is not
// lost to the old token, and equal NaN patterns match.
bool readNumbersSameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool readNumbersSameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

constexpr int maxMatrixDecimals = 9;

// A token without a digit ("-", ".") reads as a number; its value is written instead of it.
bool hasDigit(std::u16string_view token) {
    for (char16_t u : token)
        if (u >= u'0' && u <= u'9')
            return true;
    return false;
}

// Slot of the LDraw rotation value in row r, column c of the matrix: a b c is column 0.
int rotationSlot(int r, int c) { return 3 + 3 * c + r; }

}  // namespace

TLDReadNumbers::TLDReadNumbers(const TString& text, int lineType, int count) {
    if (count > maxNumbers)
        count = maxNumbers;
    TLDTokenReader reader(text);
    std::u16string_view type = reader.next();
    // Behind a "0 !:" prefix the next token is taken as the line type.
    if (type == u"0" && reader.next() == u"!:")
        type = reader.next();
    if (type.size() != 1 || type[0] != char16_t(u'0' + lineType))
        return;
    colour_ = reader.next();
    for (; count_ < count; ++count_) {
        const std::u16string_view token = reader.next();
        if (token.empty())
            break;
        tokens_[count_] = token;
        // A token that is no number still takes its slot, so the numbers after it keep their
        // places; only its mask bit stays clear, and values_ counts only where that bit is set.
        if (hasDigit(token) && TString::readDecimal(token, values_[count_]))
            numberMask_ |= 1u << count_;
    }
}

bool TLDReadNumbers::keeps(int slot, double value) const {
    return slot >= 0 && slot < count_ && (numberMask_ & (1u << slot)) && readNumbersSameBits(values_[slot], value);
}

void TLDReadNumbers::appendToken(TString& out, std::u16string_view token) const {
    // A "," read as the decimal separator is written as "."; the digits stay as read.
    for (char16_t u : token)
        out += u == u',' ? u'.' : u;
}

void TLDReadNumbers::appendNumber(TString& out, int slot, double value, int decimals) const {
    if (keeps(slot, value))
        appendToken(out, tokens_[slot]);
    else
        out.appendFloat(value, decimals, true, true);
}

bool TLDReadNumbers::appendColour(TString& out, uint32_t code) const {
    // The LDraw forms only: decimal or "0x"; a "#" colour is written in decimal.
    uint32_t read = 0;
    // The tests run in this order because an empty colour token has no digit and is refused before
    // its first character is read.
    if (!hasDigit(colour_) || colour_[0] == u'#' || !TString::readInteger(colour_, false, read) || read != code)
        return false;
    appendToken(out, colour_);
    return true;
}

int TLDReadNumbers::findPoint(const TVec3& p, int preferred) const {
    // An incomplete last triple is dropped: 8 tokens give 2 points.
    const int points = count_ / 3;
    const float coords[3] = {p.x, p.y, p.z};
    auto matches = [&](int index) {
        for (int k = 0; k < 3; ++k) {
            const int slot = 3 * index + k;
            // The token's double is narrowed before the comparison, as the point holds floats:
            // "0.1" read as a double differs from the float 0.1, but matches it once narrowed.
            if (!(numberMask_ & (1u << slot)) || !readNumbersSameBits(float(values_[slot]), coords[k]))
                return false;
        }
        return true;
    };
    if (preferred >= 0 && preferred < points && matches(preferred))
        return preferred;
    for (int i = 0; i < points; ++i)
        if (i != preferred && matches(i))
            return i;
    return -1;
}

void TLDReadNumbers::appendPoint(TString& out, const TVec3& p, int preferred, int decimals,
                                 void (*appendCoord)(TString&, float, int)) const {
    // A point is taken over whole or not at all; with one coordinate edited and no other point
    // matching, all three are formatted anew.
    const int found = findPoint(p, preferred);
    const float coords[3] = {p.x, p.y, p.z};
    for (int k = 0; k < 3; ++k) {
        if (k > 0)
            out += u' ';
        if (found >= 0)
            appendToken(out, tokens_[3 * found + k]);
        else
            appendCoord(out, coords[k], decimals);
    }
}

double TLDReadNumbers::writtenValue(int slot, double value, int decimals) const {
    return keeps(slot, value) ? value : TString::writtenValue(value, decimals);
}

namespace {

TMatrix writtenWith(const TMatrix& m, const TLDReadNumbers& read, int positionDecimals, int rotationDecimals) {
    TMatrix out = m;
    // The position takes the plain decimals, the rotation its own count, which may be higher.
    for (int c = 0; c < 3; ++c)
        out.m[3][c] = read.writtenValue(c, m.m[3][c], positionDecimals);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out.m[r][c] = read.writtenValue(rotationSlot(r, c), m.m[r][c], rotationDecimals);
    return out;
}

}  // namespace

int rotationDecimals(const TMatrix& m, const TLDReadNumbers& read, int decimals) {
    if (decimals < 0)
        decimals = 6;  // what a negative count writes
    if (m.rotDeterminant() == 0)
        return decimals;  // no count keeps a singular matrix from being repaired
    // With 3 decimals and a diagonal of 1, 1 and 0.0004 that was not read as such, 3 rounds the
    // last value to 0 and the matrix is singular; 4 keeps 0.0004 and is the answer.
    for (int d = decimals; d < maxMatrixDecimals; ++d)
        if (writtenWith(m, read, decimals, d).rotDeterminant() != 0)
            return d;
    return std::max(decimals, maxMatrixDecimals);
}

TMatrix writtenMatrix(const TMatrix& m, const TLDReadNumbers& read, int decimals) {
    return writtenWith(m, read, decimals, rotationDecimals(m, read, decimals));
}

namespace {

bool placementFinite(const TMatrix& m) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            if (!std::isfinite(m.m[r][c]))
                return false;
    return true;
}

// A written number other readers (and the meshes, in single precision) take as finite: a
// coordinate of 309 digits is none.
bool inLDrawRange(double written) { return std::fabs(written) <= double(FLT_MAX); }

bool placementInRange(const TMatrix& written) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            if (!inLDrawRange(written.m[r][c]))
                return false;
    return true;
}

bool sameRotation(const TMatrix& a, const TMatrix& b) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (a.m[r][c] != b.m[r][c])
                return false;
    return true;
}

}  // namespace

bool matrixWritable(const TMatrix& m, const TLDReadNumbers& read, int decimals) {
    // Finiteness comes first, since a determinant made of infinities or NaN says nothing about the
    // rotation.
    if (!placementFinite(m) || m.rotDeterminant() == 0)
        return false;
    const TMatrix written = writtenMatrix(m, read, decimals);
    return written.rotDeterminant() != 0 && placementInRange(written);
}

bool matrixWritable(const TMatrix& m, int decimals) {
    // A named text, because the reader holds views into it and its constructor from a temporary is
    // deleted.
    const TString none;
    return matrixWritable(m, TLDReadNumbers(none, 1, 12), decimals);
}

bool lineTakesMatrix(const TLDLineBase& line, const TMatrix& m) {
    const TMatrix* held = line.getMatrix();
    const TString raw = line.getRawText();
    const TLDReadNumbers read(raw, 1, 12);
    const int decimals = line.getDecimals(true);
    // With the rotation unchanged only the position is checked. So a line that holds a singular
    // rotation can still be moved, which matrixWritable would refuse.
    if (held && sameRotation(*held, m)) {
        if (!placementFinite(m))
            return false;
        for (int c = 0; c < 3; ++c)
            if (!inLDrawRange(read.writtenValue(c, m.m[3][c], decimals)))
                return false;
        return true;
    }
    return matrixWritable(m, read, decimals);
}
