/*
 * Turns the text form of move and rotation stepping presets into values and back, and supplies the
 * captions and hints for lists of them. Each constructor splits its line, pads missing items with
 * "0" and then calls normalise(), which replaces unusable values with defaults, so short or
 * malformed text still yields a usable preset. The list methods accept an index out of range and
 * answer with a placeholder text instead of reading the presets.
 */
#include "edit/TSteppingPresets.h"

#include <cmath>
#include <string>

#include "foundation/TStringList.h"

TString stepValueText(double value) { return TString(value, 2, true, true); }

namespace {

TString intText(int v) {
    TString t;
    t.appendInt(v);
    return t;
}

// The items of a comma-separated line, trimmed, padded with "0" up to count.
void valueItems(const TString& text, int count, TStringList& items) {
    items.split(text, TString(","), true, 0, true);
    // Lets the constructors index up to count - 1 without a range check. The zeros are no real
    // values: normalise() turns them into the defaults. Surplus items stay in the list and are not
    // read.
    while (items.count() < count)
        items.add(TString("0"));
}

double itemDouble(const TStringList& items, int i) { return items[i].toDouble(0); }
int itemInt(const TStringList& items, int i) { return items[i].toInt(0); }

// Replaces the first "%s" only; a pattern without one comes back unchanged.
TString format(const char* pattern, const TString& value) {
    std::string out(pattern);
    const size_t at = out.find("%s");
    if (at != std::string::npos)
        out.replace(at, 2, value.toUtf8());
    return TString(out.c_str(), true);
}

}  // namespace

// ---------------------------------------------------------------- move presets

TPosStepPreset::TPosStepPreset(const TString& line) {
    // Without "->" the whole text is the name and the values are the defaults.
    const int arrow = line.find(TString("->"));
    TString values;
    if (arrow >= 0) {
        caption = line.mid(0, arrow);
        values = line.mid(arrow + 2);
    } else {
        caption = line;
    }
    // For example, "Fine->0.5,0.5" gives stepX and stepY 0.5; the other five items are padded, so
    // stepZ and slide become 1 and the three frequencies 5.
    TStringList items;
    valueItems(values, 7, items);
    stepX = itemDouble(items, 0);
    stepY = itemDouble(items, 1);
    stepZ = itemDouble(items, 2);
    freqX = itemInt(items, 3);
    freqY = itemInt(items, 4);
    freqZ = itemInt(items, 5);
    slide = itemDouble(items, 6);
    normalise();
}

void TPosStepPreset::normalise() {
    // The negated comparison also catches NaN, which a plain "< 0.1" would let through.
    for (double* v : {&stepX, &stepY, &stepZ, &slide})
        if (!(*v >= 0.1))
            *v = 1;
    for (int* f : {&freqX, &freqY, &freqZ})
        if (*f < 1)
            *f = 5;
}

// Writes the seven values in the order the constructor reads them. The blanks after two of the
// commas do no harm, as items are trimmed on reading.
TString TPosStepPreset::toText() const {
    TString t = caption;
    t += TString("->");
    t += stepValueText(stepX) + TString(",") + stepValueText(stepY) + TString(",") + stepValueText(stepZ);
    t += TString(", ") + intText(freqX) + TString(",") + intText(freqY) + TString(",") +
         intText(freqZ);
    t += TString(", ") + stepValueText(slide);
    return t;
}

TString TPosStepPreset::valueText() const {
    return stepValueText(stepX) + TString(";") + stepValueText(stepY) + TString(";") + stepValueText(stepZ) +
           TString(";") + stepValueText(slide);
}

TString TPosStepPreset::axisStepText(int axis) const { return stepValueText(step(axis)); }
TString TPosStepPreset::stepText() const { return stepValueText(slide); }

// ---------------------------------------------------------------- rotation presets

TRotStepPreset::TRotStepPreset(const TString& line) {
    TStringList items;
    valueItems(line, 2, items);
    step = itemDouble(items, 0);
    freq = itemInt(items, 1);
    normalise();
}

// Accepts only multiples of 0.5 that divide a full turn evenly. 22.5 passes: doubled it is 45, and
// 16 steps make 360. 7 fails, since 51 steps reach only 357, and 0.7 fails because its double is
// 1.4; both become 1.
void TRotStepPreset::normalise() {
    const double halves = step * 2;
    const bool multiple = step >= 0.5 && halves == std::floor(halves);
    // Testing multiple first keeps a zero step out of the division. Halves are exact in binary, so
    // comparing with == is reliable here.
    const bool divides = multiple && std::floor(360 / step) * step == 360;
    if (!divides)
        step = 1;
    if (freq <= 0)
        freq = 1;
}

TString TRotStepPreset::toText() const { return stepValueText(step) + TString(",") + intText(freq); }
TString TRotStepPreset::stepText() const { return stepValueText(step); }

// ---------------------------------------------------------------- lists

TString TGridStepping::caption(int index) const {
    if (index < 0 || index >= count())
        return TString("?");
    return presets[size_t(index)].caption + TString(" (") + presets[size_t(index)].valueText() + TString(")");
}

TString TGridStepping::hint(int index) const {
    // The fallback shows the position counted from 1, so index 4 without a preset reads "#5".
    if (index < 0 || index >= count())
        return format("Change position stepping to #%s.", intText(index + 1));
    return format("Change position stepping to (%s) (x/y/z axis steps).", presets[size_t(index)].valueText());
}

TString TRotationStepping::caption(int index) const {
    if (index < 0 || index >= count())
        return TString("?");
    return format("%s degrees", presets[size_t(index)].stepText());
}

TString TRotationStepping::hint(int index) const {
    if (index < 0 || index >= count())
        return format("Change rotation stepping to #%s.", intText(index + 1));
    return format("Change rotation stepping to %s degrees.", presets[size_t(index)].stepText());
}

// With duplicate captions the first preset wins; -1 means none matches.
int TGridStepping::indexOfCaption(const TString& caption) const {
    for (int i = 0; i < count(); ++i)
        if (presets[size_t(i)].caption.equals(caption, true))
            return i;
    return -1;
}

// Compares the sum of the three axis differences and ignores frequencies and slide. For 3,3,3 the
// presets 1,1,1 and 5,5,5 are both 6 away, and the strict "<" keeps the earlier one. The result is
// -1 only for an empty list.
int TGridStepping::nearestIndex(double x, double y, double z) const {
    int best = -1;
    double bestDistance = 0;
    for (int i = 0; i < count(); ++i) {
        const TPosStepPreset& p = presets[size_t(i)];
        const double d = std::fabs(p.stepX - x) + std::fabs(p.stepY - y) + std::fabs(p.stepZ - z);
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}
