// The hot-key dialog's working copy: per context kind the actions with their edited codes and
// the rows whose code another row of the same kind uses too. The actions change only on
// apply.
#pragma once

#include <vector>

#include "foundation/TString.h"

class TAction;
class TActionRegistry;

struct THotKeyRow {
    TAction* action = nullptr;  // not owned
    int code = 0;
    bool conflict = false;
};

class THotKeyTable {
public:
    // The kinds shown: every context kind but "none".
    static constexpr int kGroupCount = 18;

    // Copies the hot keys of every action of the registry's registered groups.
    void load(const TActionRegistry& registry);

    const std::vector<THotKeyRow>& rows(int group) const { return groups_[static_cast<size_t>(group)]; }
    int rowCount(int group) const { return static_cast<int>(rows(group).size()); }
    // Column texts: 0 the category, 1 the hint, 2 the key (empty without one).
    TString rowText(int group, int row, int column) const;

    // True when the code changed.
    bool setCode(int group, int row, int code);
    void clearGroup(int group);
    void resetGroup(int group);
    void resetAll();

    // The code the key controls give: key 0 is "None" (no hot key whatever the modifiers),
    // key k the keyIndex k - 1.
    static int codeOf(int key, bool ctrl, bool alt, bool shift);
    // The key control's item for a code (0 for none).
    static int keyOf(int code);
    // "None", then the key texts of every keyIndex.
    static std::vector<TString> keyTexts();

    // Gives every action its edited code.
    void apply() const;
    // apply, then writes the hot-key file at path; false when it could not be written (the
    // actions keep their new codes).
    bool accept(TActionRegistry& registry, const TString& path) const;

private:
    void markConflicts(int group);

    std::vector<THotKeyRow> groups_[kGroupCount];
};
