/*
 * Builds the font slots from a constant table and lets a key group override them. The table row,
 * the slot index and the TGuiFont value are the same number, so code can index by enum while the
 * template addresses slots by key. Each slot reads and writes its own entry.
 */
#include "gui/TGuiFontSet.h"

#include "foundation/TIniValueIO.h"

const char* const TGuiFontSet::proportionalFamilies = "DejaVuSans,FreeSans,verdana";
const char* const TGuiFontSet::monospacedFamilies = "DejaVuSansMono,FreeMono,cour,FreeSans";

namespace {

// mono selects which of the two family lists the slot starts with; size is in pixels.
struct SlotDefault {
    const char* key;
    bool mono;
    int size;
};

// Rows must stay in TGuiFont order, as nothing checks the pairing: a swapped row gives two kinds
// of text each other's font. A surplus row fails to compile, but a forgotten one compiles and
// leaves a null key in the last row.
constexpr SlotDefault kSlots[TGuiFontSet::count] = {
    {"startMenu_cap", false, 32},
    {"startMenu_recentCap", false, 20},
    {"startMenu_recentItem", false, 18},
    {"menu_capS1", false, 20},
    {"menu_capS2", false, 16},
    {"menu_itemS1", false, 16},
    {"menu_itemS2", false, 12},
    {"menu_sepCapS1", false, 12},
    {"menu_sepCapS2", false, 10},
    {"menuBar_item", false, 18},
    {"bin_viewNr", false, 18},
    {"bin_viewCap", false, 16},
    {"colorBin_menuItemCap", false, 16},
    {"colorBin_pageInfo", false, 10},
    {"partBin_search", false, 16},
    {"partBin_syncMsg", false, 16},
    {"partBin_partCntS1", false, 16},
    {"partBin_partCntS2", false, 10},
    {"partBin_itemKindS1", false, 16},
    {"partBin_itemKindS2", false, 10},
    {"guiLabel_defCap", false, 18},
    {"guiLabel_insNestSFCap", false, 14},
    {"editSesPanel_tabCap", false, 14},
    {"editSesPanel_opt", false, 14},
    {"editSesPanel_cur", false, 14},
    {"compass_text", false, 18},
    {"angleInfoPanel_text", false, 18},
    {"selInfoPanel_text", false, 18},
    {"partInfoPanel_textS1", true, 18},
    {"partInfoPanel_textS2", true, 14},
    {"partInfoPanel_textS3", true, 10},
    {"docInfoPanel_cap", false, 18},
    {"docInfoPanel_text", false, 14},
    {"animationPanel_pos", false, 18},
    {"sourceWin_text", true, 12},
};

}  // namespace

TGuiFontSet::TGuiFontSet() {
    for (int i = 0; i < count; ++i)
        slots_[i].set(TString(kSlots[i].key), TString(kSlots[i].mono ? monospacedFamilies : proportionalFamilies),
                      kSlots[i].size);
}

void TGuiFontSet::fontsIO(TIniValueIO& group, bool load) {
    for (TFontRef& slot : slots_)
        slot.configIO(group, load);
}

TFontRef* TGuiFontSet::find(const TString& key) {
    // A linear search by exact key. The result points into this set, so it is valid only as long
    // as the set lives.
    for (TFontRef& slot : slots_)
        if (slot.id() == key)
            return &slot;
    return nullptr;
}
