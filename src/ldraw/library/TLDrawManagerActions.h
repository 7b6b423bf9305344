// The library manager's 21 commands as a table: each row has its id text, caption, hint and
// category, the handler that carries it out and, for the option rows, the query of its state
// text. The action layer binds the rows to actions (numeric id = aidLDrawManager + row).
#pragma once

#include "foundation/TString.h"

class TLDrawManager;

enum TLDrawActionCategory : int {
    ldcConfig = 0,
    ldcFiles = 1,
    ldcMesh = 2,
    ldcColors = 3,
    ldcRendering = 4,
};
inline constexpr int kLDrawActionCategoryCount = 5;
extern const char* const ldrawActionCategories[kLDrawActionCategoryCount];

struct TLDrawActionRow {
    const char* id;
    const char* caption;
    const char* hint;
    TLDrawActionCategory category;
    // A positive direction steps an option forward, any other backward. True when done; the
    // steps of the conditional-edge method and the anti-alias kind answer false when no other
    // value is usable.
    bool (*run)(TLDrawManager& manager, int direction);
    // The current value of the row's setting as text; null for the rows without a state.
    void (*stateText)(const TLDrawManager& manager, TString& out);
};

inline constexpr int kLDrawActionCount = 21;
extern const TLDrawActionRow ldrawActions[kLDrawActionCount];
