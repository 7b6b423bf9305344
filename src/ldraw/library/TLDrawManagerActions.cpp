// The manager's actions: the settings dialogs, clearing the recent files and the switches and
// steps of the "LDraw" options.
#include "ldraw/library/TLDrawManagerActions.h"

#include <functional>

#include "ldraw/library/TLDrawManager.h"
#include "ldraw/library/TLibraryQuestions.h"

namespace {

// Moves value cyclically to the next (direction > 0) or previous allowed one of count values;
// false when no other value is allowed.
bool stepValue(int& value, int count, int direction, const std::function<bool(int)>& allowed) {
    int next = value;
    for (int tries = 1; tries < count; ++tries) {
        next = (next + (direction > 0 ? 1 : count - 1)) % count;
        if (allowed(next)) {
            value = next;
            return true;
        }
    }
    return false;
}

}  // namespace

bool TLDrawManager::editSearchPaths() {
    if (!links_.dialogs)
        return false;
    TLDSearchPathEntryList copy;
    copy.assign(locations_);
    if (!links_.dialogs->runLDrawPathsDlg(copy))
        return false;
    locations_.assign(copy);
    return true;
}

bool TLDrawManager::editConfigFiles() {
    if (!links_.dialogs)
        return false;
    TStringList copy;
    copy.assignFrom(colorDefSpecs_);
    if (!links_.dialogs->runConfigFilesDlg(copy))
        return false;
    colorDefSpecs_.assignFrom(copy);
    return true;
}

bool TLDrawManager::editTemplateLocations() {
    if (!links_.dialogs)
        return false;
    TStringList copy;
    copy.assignFrom(userTemplateLocations_);
    if (!links_.dialogs->runTemplateLocationsDlg(copy))
        return false;
    userTemplateLocations_.assignFrom(copy);
    return true;
}

bool TLDrawManager::editCopyPasteDefaults() { return links_.dialogs && links_.dialogs->runCopyPasteDefaultsDlg(); }

bool TLDrawManager::runAction(int index, int direction) {
    TLDrawSettings& s = settings_;
    auto any = [](int) { return true; };
    auto flip = [&](bool& value, int option) {
        value = !value;
        notifyOptionChanged(option);
        return true;
    };
    // A step that finds no other value changes and posts nothing.
    auto step = [&](int& value, int count, int option, const std::function<bool(int)>& allowed) {
        if (!stepValue(value, count, direction, allowed))
            return false;
        notifyOptionChanged(option);
        return true;
    };
    switch (index) {
    case 0: editConfigFiles(); return true;
    case 1: editTemplateLocations(); return true;
    case 2: editSearchPaths(); return true;
    case 3: clearRecentFiles(); return true;
    case 4: editCopyPasteDefaults(); return true;
    case 5: step(s.vertexProcessingMode, 3, loVertexProcessing, any); return true;
    case 6: return flip(s.useShadowFiles, loShadowFiles);
    case 7: return flip(s.calcMissingTransMaterial, loCalcTrans);
    case 8: return flip(s.calcMissingDitheredMaterial, loCalcDither);
    case 9: step(s.transparencyMethod, 2, loTransparency, any); return true;
    case 10: step(s.drawEdges, 4, loEdges, any); return true;
    case 11: step(s.drawConEdges, 4, loConEdges, any); return true;
    case 12:
        return step(s.conEdgesRenderMethod, 3, loConEdgeMethod, [&](int m) { return isConLineMethodAvailable(m); });
    case 13: return flip(s.useStaticEdgeCol, loStaticEdgeColor);
    case 14: return step(s.aaKind, 3, loAntiAlias, [&](int k) { return k != 1 || msaaAvailable(); });
    case 15: step(s.selectionIndicationMethod, 2, loSelection, any); return true;
    case 16: return flip(s.useLighting, loLighting);
    case 17: return flip(s.useBFC, loBFC);
    case 18: return flip(s.useTextures, loTextures);
    case 19: return flip(s.reportMissing, loReportMissing);
    case 20: return flip(s.doTwoSidedTrans, loTwoSidedTrans);
    default: return false;
    }
}
