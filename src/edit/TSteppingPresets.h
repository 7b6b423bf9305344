// Grid stepping presets: the move presets (steps along X, Y and Z with grid-line frequencies
// and a slide step) and the rotation presets (an angle with a frequency), with their stored
// text lines "Normal->10,8,10, 4,6,4, 10" and "22.5,4". Numbers are written and read
// independently of the locale.
#pragma once

#include <vector>

#include "foundation/TString.h"

class TPosStepPreset {
public:
    TPosStepPreset() = default;
    // Reads a stored line; values missing count as 0, and are then repaired.
    explicit TPosStepPreset(const TString& line);

    TString caption;
    double stepX = 1, stepY = 1, stepZ = 1;
    int freqX = 5, freqY = 5, freqZ = 5;
    double slide = 1;

    // Steps and slide below 0.1 become 1, frequencies below 1 become 5.
    void normalise();
    TString toText() const;
    // "x;y;z;slide", two decimals at most.
    TString valueText() const;
    TString axisStepText(int axis) const;
    TString stepText() const;
    double step(int axis) const { return axis == 0 ? stepX : axis == 1 ? stepY : stepZ; }
    int freq(int axis) const { return axis == 0 ? freqX : axis == 1 ? freqY : freqZ; }
};

class TRotStepPreset {
public:
    TRotStepPreset() = default;
    explicit TRotStepPreset(const TString& line);

    double step = 1;  // degrees
    int freq = 1;

    // The step must be a multiple of 0.5 of at least 0.5 that divides 360, else it becomes 1;
    // a frequency of 0 or less becomes 1.
    void normalise();
    TString toText() const;
    TString stepText() const;
};

// The preset list both steppings share.
template <typename Preset>
class TStepPresetList {
public:
    std::vector<Preset> presets;
    int count() const { return int(presets.size()); }
    void clear() { presets.clear(); }
    void resize(int n) { presets.resize(size_t(n < 0 ? 0 : n)); }
    void normalise() {
        for (auto& p : presets)
            p.normalise();
    }
    void addFromText(const TString& line) { presets.emplace_back(line); }
};

class TGridStepping : public TStepPresetList<TPosStepPreset> {
public:
    TString caption(int index) const;
    TString hint(int index) const;
    // The first preset captioned so, letter case ignored; -1 when none.
    int indexOfCaption(const TString& caption) const;
    // The preset with the least |dx| + |dy| + |dz| (the earlier on ties); -1 for an empty list.
    int nearestIndex(double x, double y, double z) const;
};

class TRotationStepping : public TStepPresetList<TRotStepPreset> {
public:
    TString caption(int index) const;
    TString hint(int index) const;
};

// Two decimals at most, trailing zeros and a bare point removed ("20", "0.5", "2.25").
TString stepValueText(double value);
