// The manager's commands: the settings dialogs, clearing the recent files and the switches and
// steps of the "LDraw" options.
#include "ldraw/library/TLDrawManagerActions.h"

#include <functional>

#include "ldraw/library/TLDrawManager.h"
#include "ldraw/library/TLibraryQuestions.h"

namespace {

// Moves value cyclically to the next (direction > 0) or previous allowed one of count values;
// false when no other value is allowed.
bool stepValue(int& value, int count, int direction, const std::function<bool(int)>& allowed) {
    // The search runs on a scratch index, so value stays as it was when every candidate is
    // refused.
    int next = value;
    // At most count - 1 candidates are tried and the current value is not among them. A count of 1
    // therefore answers false at once, without asking allowed.
    for (int tries = 1; tries < count; ++tries) {
        // Going back adds count - 1 instead of subtracting 1, which keeps the sum from turning
        // negative. With count 3, a step back from 0 gives (0 + 2) % 3 = 2, and a step forward
        // from 2 gives (2 + 1) % 3 = 0.
        next = (next + (direction > 0 ? 1 : count - 1)) % count;
        if (allowed(next)) {
            value = next;
            return true;
        }
    }
    return false;
}

// The dialog edits a copy of the list; the list takes it when the dialog is accepted.
bool editListCopy(TLibraryDialogs& dialogs, bool (TLibraryDialogs::*run)(TStringList&), TStringList& list) {
    TStringList copy;
    copy.assignFrom(list);
    if (!(dialogs.*run)(copy))
        return false;
    list.assignFrom(copy);
    return true;
}

}  // namespace

// Follows the same copy and accept pattern as editListCopy, written out here because the locations
// are entries of their own type and not plain text lines. False means either that no dialogs are
// linked or that the dialog was not accepted; locations_ is untouched in both cases.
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

// Edits the lines that readSettings loads and writeSettings stores. An emptied list does not stay
// empty over a reload: readSettings puts a single "auto->" entry back when it finds none.
bool TLDrawManager::editConfigFiles() {
    if (!links_.dialogs)
        return false;
    return editListCopy(*links_.dialogs, &TLibraryDialogs::runConfigFilesDlg, colorDefSpecs_);
}

// The order of these lines does not affect classifyPath, which picks the longest matching one, but
// their exact text does, because it is compared as a prefix of the file path.
bool TLDrawManager::editTemplateLocations() {
    if (!links_.dialogs)
        return false;
    return editListCopy(*links_.dialogs, &TLibraryDialogs::runTemplateLocationsDlg, userTemplateLocations_);
}

// The test for linked dialogs has to come first, as the second operand goes through that pointer.
// No copy is made here, since the manager passes no list of its own to this dialog.
bool TLDrawManager::editCopyPasteDefaults() { return links_.dialogs && links_.dialogs->runCopyPasteDefaultsDlg(); }

namespace {

using Flag = bool TLDrawSettings::*;
using Value = int TLDrawSettings::*;

// Each use in the table creates a plain function for one setting, which is what the row's function
// pointer needs. The direction is unnamed because a switch with two states does the same either
// way.
template <Flag F, int Option>
bool flip(TLDrawManager& m, int) {
    // The reference goes straight into the manager's settings, so the new value is already in
    // place when the notification goes out.
    bool& value = m.editSettings().*F;
    value = !value;
    m.notifyOptionChanged(Option);
    return true;
}

// Every value is usable: the step always changes the setting.
template <Value V, int Count, int Option>
bool step(TLDrawManager& m, int direction) {
    // The result of stepValue only decides whether a notification is sent. It would be false for a
    // Count of 1, while the rows use counts from 2 to 4.
    if (stepValue(m.editSettings().*V, Count, direction, [](int) { return true; }))
        m.notifyOptionChanged(Option);
    return true;
}

// Skips the methods the renderer cannot draw; false when no other one is left.
bool stepConEdgeMethod(TLDrawManager& m, int direction) {
    // From method 0 a forward step asks for 1 and then 2. If neither can be drawn, the setting
    // keeps its value and no notification is sent.
    if (!stepValue(m.editSettings().conEdgesRenderMethod, 3, direction,
                   [&](int method) { return m.isConLineMethodAvailable(method); }))
        return false;
    m.notifyOptionChanged(loConEdgeMethod);
    return true;
}

// "MSAA" only with multisampling.
bool stepAntiAlias(TLDrawManager& m, int direction) {
    // Kind 1 is the "MSAA" entry of aaKinds. Without multisampling a forward step from 0 skips it
    // and lands on 2, and the next one returns to 0. Kinds 0 and 2 are both allowed regardless, so
    // one of them can be reached from any kind in the range.
    if (!stepValue(m.editSettings().aaKind, 3, direction, [&](int kind) { return kind != 1 || m.msaaAvailable(); }))
        return false;
    m.notifyOptionChanged(loAntiAlias);
    return true;
}

// These wrappers give the manager's methods the signature of a row handler. They drop the dialog's
// answer, so the command counts as done even when the dialog was cancelled.
bool configFiles(TLDrawManager& m, int) { m.editConfigFiles(); return true; }
bool templateLocations(TLDrawManager& m, int) { m.editTemplateLocations(); return true; }
bool searchPaths(TLDrawManager& m, int) { m.editSearchPaths(); return true; }
bool clearRecent(TLDrawManager& m, int) { m.clearRecentFiles(); return true; }
bool copyPasteDefaults(TLDrawManager& m, int) { m.editCopyPasteDefaults(); return true; }

// A row has to name the same member here as in its flip handler; otherwise the text would describe
// a different setting from the one the command changes.
template <Flag F>
void enabledState(const TLDrawManager& m, TString& out) {
    out = TString(m.settings().*F ? "Enabled" : "Disabled");
}

template <Flag F>
void yesNoState(const TLDrawManager& m, TString& out) {
    out = TString(m.settings().*F ? "Yes" : "No");
}

// A value outside the names reads "?".
template <Value V, const char* const* Names, int Count>
void namedState(const TLDrawManager& m, TString& out) {
    // Names arrives as a bare pointer without a length, so Count is the only bound. It must not
    // exceed the size of the array given with it.
    const int v = m.settings().*V;
    out = TString(v >= 0 && v < Count ? Names[v] : "?");
}

// In these arrays the position is the stored value, so their order has to follow the numbers in
// the settings. They live at namespace scope because a template argument needs an object with
// static storage.
constexpr const char* vertexModes[] = {"None", "Minimal", "Smoothing"};
constexpr const char* transMethods[] = {"Stipple", "Alpha blending"};
// Shared by the normal and the conditional edges. The 0 that readSettings stores in drawConEdges
// when the method is unavailable therefore shows as "Disabled".
constexpr const char* edgeModes[] = {"Disabled", "All views", "Part bin only", "Editors only"};
constexpr const char* conEdgeMethods[] = {"Always visible", "Vertex shader", "Geometry shader"};
// stepAntiAlias tests for index 1 by number, so moving "MSAA" means changing that test as well.
constexpr const char* aaKinds[] = {"None", "MSAA", "Edges only"};
constexpr const char* selectionMethods[] = {"Bounding box", "Edges"};

using S = TLDrawSettings;

}  // namespace

// Indexed by TLDrawActionCategory, so the names must keep the order of the enumerators 0 to 4.
const char* const ldrawActionCategories[kLDrawActionCategoryCount] = {"Config", "Files", "Mesh", "Colors",
                                                                      "Rendering"};

// The array has a fixed size: an extra row does not compile, but a missing one would leave a last
// row of null pointers. For the stepped options, the count given to step has to match the one
// given to namedState, or the command could reach values that read "?".
const TLDrawActionRow ldrawActions[kLDrawActionCount] = {
    {"ldraw_configFilesDlg", "Configuration files ..", "Manage LDraw configuration (color definition) files.",
     ldcConfig, configFiles, nullptr},
    {"ldraw_templateLocsDlg", "User templates ..", "Manage user template locations.", ldcConfig, templateLocations,
     nullptr},
    {"ldraw_searchLocsDlg", "Search (library) paths ..", "Manage LDraw library/search location(s).", ldcConfig,
     searchPaths, nullptr},
    {"file_clearRecent", "Clear list", "Clear the recent file list.", ldcFiles, clearRecent, nullptr},
    {"edit_copyPasteCfgDlg", "Copy paste defaults ..", "Manage the default copy paste behavior.", ldcConfig,
     copyPasteDefaults, nullptr},
    {"ldraw_toggleVertexProcessingMode", "Vertex processing",
     "Toggle vertex processing options, this controls the amount of work done on the raw LDraw file information "
     "before rendering.",
     ldcMesh, step<&S::vertexProcessingMode, 3, loVertexProcessing>,
     namedState<&S::vertexProcessingMode, vertexModes, 3>},
    {"ldraw_flipIseShadowFiles", "Shadow files",
     "Enable/disable loading of library shadow files, only applied on newly loaded files.", ldcMesh,
     flip<&S::useShadowFiles, loShadowFiles>, enabledState<&S::useShadowFiles>},
    {"ldraw_flipCalcTrans", "Calculate missing transparent",
     "Enable/disable calculating missing transparent color number values, based on the solid version of those "
     "numbers (only applied at start up).",
     ldcColors, flip<&S::calcMissingTransMaterial, loCalcTrans>, enabledState<&S::calcMissingTransMaterial>},
    {"ldraw_flipCalcDither", "Calculate missing dithered",
     "Enable/disable calculating missing dithered color number values, based on mixtures of the first 16 colors "
     "(only applied at start up).",
     ldcColors, flip<&S::calcMissingDitheredMaterial, loCalcDither>, enabledState<&S::calcMissingDitheredMaterial>},
    {"ldraw_toggleTransMethod", "Transparency method",
     "Toggle LDraw transparency method. Alpha blending should give the best result but it could be slow on large "
     "models.",
     ldcRendering, step<&S::transparencyMethod, 2, loTransparency>, namedState<&S::transparencyMethod, transMethods, 2>},
    {"ldraw_toggleEdges", "Draw edges", "Enable/disable the drawing of edges.", ldcRendering,
     step<&S::drawEdges, 4, loEdges>, namedState<&S::drawEdges, edgeModes, 4>},
    {"ldraw_toggleConEdges", "Draw conditional edges",
     "Enable/disable the drawing of conditional edges. (normal edges need to be enabled too for it to show).",
     ldcRendering, step<&S::drawConEdges, 4, loConEdges>, namedState<&S::drawConEdges, edgeModes, 4>},
    {"ldraw_toggleConEdgesMethod", "Conditional edges method", "Toggle LDraw edge line rendering method.",
     ldcRendering, stepConEdgeMethod, namedState<&S::conEdgesRenderMethod, conEdgeMethods, 3>},
    {"ldraw_flipUseStaticEdgeCol", "Static edge color", "Enable/disable the use of a static color for all edges.",
     ldcRendering, flip<&S::useStaticEdgeCol, loStaticEdgeColor>, enabledState<&S::useStaticEdgeCol>},
    {"ldraw_toggleAAKind", "Anti-alias", "Enable/disable anti-aliasing of all LDraw renderings.", ldcRendering,
     stepAntiAlias, namedState<&S::aaKind, aaKinds, 3>},
    {"ldraw_toggleSelIndicationMethod", "Selection indication", "Toggle the selected parts indication method..",
     ldcRendering, step<&S::selectionIndicationMethod, 2, loSelection>,
     namedState<&S::selectionIndicationMethod, selectionMethods, 2>},
    {"ldraw_flipLighting", "Lighting", "Enable/disable lighting.", ldcRendering, flip<&S::useLighting, loLighting>,
     enabledState<&S::useLighting>},
    {"ldraw_flipBFC", "Use BFC info if available",
     "Enable/disable the use of 'back face culling' information in LDraw files.", ldcMesh, flip<&S::useBFC, loBFC>,
     enabledState<&S::useBFC>},
    {"ldraw_flipUseTextures", "Textures",
     "Enable/disable the use of TEXMAP meta information in LDraw files (only applied when vertex mode is >none).",
     ldcMesh, flip<&S::useTextures, loTextures>, enabledState<&S::useTextures>},
    {"ldraw_flipReportMissing", "Report missing files",
     "Enable/disable reporting of missing LDraw files (if any) after loading is done.", ldcFiles,
     flip<&S::reportMissing, loReportMissing>, yesNoState<&S::reportMissing>},
    {"ldraw_flipDoTwoSidedTrans", "Two sided transparency",
     "Enable/disable dual sided rendering of transparent polygons.", ldcRendering,
     flip<&S::doTwoSidedTrans, loTwoSidedTrans>, enabledState<&S::doTwoSidedTrans>},
};
