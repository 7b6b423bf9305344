// What the header dialog's "Spring" page writes.
#include "generated/spring/TSpringGenerator.h"
#include "ldraw/model/TLDSubFile.h"

// A changed fall-back mode is written and marked on its own and asks for no regeneration. Without
// a settings line nothing is written, and the answer is still true.
bool TSpringGenerator::applySettings(int fallBackMode, const TSpringSettings& settings) {
    auto* meta = dynamic_cast<TSpringGenMetaLine*>(getSettingsMeta());
    if (!meta)
        return true;
    meta->fallBackMode = fallBackMode;
    meta->markChanged();
    if (meta->settings.assignIfChanged(settings)) {
        meta->markChanged();
        markForRegeneration();
        postCollectPendingChanges(owner);
    }
    return true;
}
