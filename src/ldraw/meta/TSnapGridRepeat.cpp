/*
 * Reads a grid text into a count, step and centre flag per axis, and turns these into cell
 * offsets. Reading ends in validate, which repairs the values so that the corner and offset
 * methods can use them unchecked. toText writes the shorter of two layouts whenever Y does not
 * repeat, and ioGridKey tells the layouts apart by how many numbers it finds.
 */
#include "ldraw/meta/TSnapGridRepeat.h"

#include <cmath>

#include "ldraw/meta/TSnapText.h"

namespace {

const double defaultSteps[3] = {20, 24, 20};

}  // namespace

void TSnapGridRepeat::ioGridKey(TIniValueIO& store, bool reading, TLogSink* log, const TString& key) {
    if (!reading) {
        const TString text = toText();
        // A grid of a single cell has no text, so its key is removed rather than written empty.
        if (text.isEmpty())
            store.remove(key);
        else
            store.setValue(key, text);
        return;
    }
    const std::vector<TString> tokens = snapTokens(store.getValue(key, TString()));
    double values[6] = {};
    bool centres[3] = {};
    int counted = 0;
    size_t at = 0;
    for (int i = 0; i < 6; ++i) {
        if (at >= tokens.size())
            continue;
        // A lone C belongs to the number after it and is not counted itself. "C 3 2 20 10" gives
        // four numbers: X has 3 centred cells 20 apart, Z has 2 cells 10 apart, and Y stays
        // single.
        if (i < 3 && tokens[at].length() == 1 && (tokens[at] == TString("C") || tokens[at] == TString("c"))) {
            centres[i] = true;
            ++at;
            if (at >= tokens.size())
                continue;
        }
        values[i] = snapNumber(tokens[at++]);
        ++counted;
    }
    // Five numbers also select the three-axis layout; the absent Z step stays 0, and validate
    // replaces it with 20 if Z repeats.
    if (counted > 4) {
        for (int a = 0; a < 3; ++a) {
            count[a] = snapTruncCount(values[a]);
            step[a] = values[a + 3];
            centre[a] = centres[a];
        }
    } else {
        count[0] = snapTruncCount(values[0]);
        count[2] = snapTruncCount(values[1]);
        step[0] = values[2];
        step[2] = values[3];
        centre[0] = centres[0];
        centre[2] = centres[1];
        count[1] = 1;
        step[1] = 0;
        centre[1] = false;
    }
    validate(log);
}

void TSnapGridRepeat::validate(TLogSink* log) {
    bool invalid = false;
    for (int a = 0; a < 3; ++a) {
        if (count[a] <= 0 || count[a] > maxAxisCount) {
            // A count of 0 becomes 1 without a warning.
            invalid = invalid || count[a] != 0;
            count[a] = 1;
        }
        if (count[a] == 1) {
            centre[a] = false;
            step[a] = 0;
        } else if (step[a] == 0 || !std::isfinite(step[a])) {
            step[a] = defaultSteps[a];
        }
    }
    // This has to follow the per-axis limit, which keeps the product within int (256 * 256 * 256
    // at most). 256 x 256 x 1 just passes; 256 x 256 x 2 resets all three axes, not only the
    // largest.
    if (cellCount() > maxCellCount) {
        invalid = true;
        for (int a = 0; a < 3; ++a) {
            count[a] = 1;
            centre[a] = false;
            step[a] = 0;
        }
    }
    if (invalid && logWanted(log, logLevelWarning))
        logMessage(log, logLevelWarning, "Invalid grid parameter(s), will not apply repeat in one or more axis'.");
}

void TSnapGridRepeat::getMinCorner(double& x, double& y, double& z) const {
    double v[3];
    // This is the offset of cell 0, from which cellOffset counts. Three cells 20 apart start at
    // -20 when centred and at 0 otherwise.
    for (int a = 0; a < 3; ++a)
        v[a] = centre[a] ? -(count[a] - 1) * step[a] / 2 : 0.0;
    x = v[0], y = v[1], z = v[2];
}

void TSnapGridRepeat::getMaxCorner(double& x, double& y, double& z) const {
    double v[3];
    for (int a = 0; a < 3; ++a)
        v[a] = centre[a] ? (count[a] - 1) * step[a] / 2 : (count[a] - 1) * step[a];
    x = v[0], y = v[1], z = v[2];
}

TPoint3 TSnapGridRepeat::cellOffset(int ix, int iy, int iz) const {
    TPoint3 p;
    getMinCorner(p.x, p.y, p.z);
    return p + TPoint3(ix * step[0], iy * step[1], iz * step[2]);
}

TString TSnapGridRepeat::toText() const {
    if (!repeats())
        return TString();
    std::string out;
    auto addCount = [&](int a, bool first) {
        if (centre[a])
            out += first ? "C " : " C ";
        else if (!first)
            out += ' ';
        out += std::to_string(count[a]);
    };
    addCount(0, true);
    if (count[1] > 1)
        addCount(1, false);
    addCount(2, false);
    out += ' ' + snapNumberText(step[0]);
    if (count[1] > 1)
        out += ' ' + snapNumberText(step[1]);
    out += ' ' + snapNumberText(step[2]);
    return TString(out);
}

bool TSnapGridRepeat::operator==(const TSnapGridRepeat& o) const {
    for (int a = 0; a < 3; ++a)
        if (count[a] != o.count[a] || step[a] != o.step[a] || centre[a] != o.centre[a])
            return false;
    return true;
}

TMatrix snapCellMatrix(const TPoint3& offset, const TMatrix& m) {
    TMatrix r = m;
    r.preTranslate(offset.x, offset.y, offset.z);
    return r;
}
