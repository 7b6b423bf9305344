/*
 * Holds the fixed description of the menu groups and the action that opens a group's menu. A group
 * number is the row index into one constant table, and lookups by number, by key and by the action
 * all read that table. The action stores just its group number: name, caption, hint, category and
 * default hot key come from the row when asked for. Executing it goes through the menu-bar
 * manager, which must exist by then.
 */
#include "gui/TMenuGroups.h"

#include "app/TEnvironmentManager.h"
#include "gui/TGuiMenuBase.h"
#include "gui/TMenuBarManager.h"
#include "render/TGuiInputEvent.h"

namespace {

// These values index menuCategoryCaptions, so both lists must keep the same order and length.
enum : int { catFiles = 0, catGrid, catSession, catEditing, catViews, catColorBin, catPartBin, catConfig,
             catAnimation, catSource, catScripting };

// Expects a capital letter. Codes are eight apart per letter with 2 added: 'A' gives 2, 'E' gives
// 4 * 8 + 2 = 34 and 'S' gives 146.
constexpr int altKey(char letter) { return (letter - 'A') * 8 + 2; }

// Row order must follow TMenuGroup, since nothing in a row states its number. Leaving a row out
// still compiles but shifts the later groups and ends the table with null texts. The first text is
// both the lookup key and the open action's name, so changing it affects stored menu lists. An
// empty short caption means the caption is used; write "" there, not null.
const TMenuGroupInfo groupTable[menuGroupCount] = {
    {"none", "", "", "", catFiles, noHotKey},
    {"file", "File", "", "Open, save, new etc.", catFiles, noHotKey},
    {"fileRecent", "Recent", "", "Reopen a recently used file.", catFiles, noHotKey},
    {"fileExample", "Example", "", "Open one of the example models supplied with Zarvo.", catFiles, noHotKey},
    {"grid", "Grid", "", "Modify the grid behavior for the current session.", catGrid, noHotKey},
    {"modelSettings", "Session settings", "Ses pref", "Manage settings of the current session.", catSession,
     noHotKey},
    {"modelInteraction", "Interaction", "", "Manage the way you interact with the current session content.",
     catSession, noHotKey},
    {"modelScripting", "Scripting", "", "Manage scripting for this session.", catSession, noHotKey},
    {"modelAnimation", "Animation", "", "Manage animation of this session.", catSession, noHotKey},
    {"model", "Session", "", "Manage the current session.", catSession, noHotKey},
    {"editPlane", "Editing plane", "", "Editing plane.", catEditing, noHotKey},
    {"viewSplit", "Split", "", "Add or remove editing views.", catViews, noHotKey},
    {"viewExport", "Export", "", "Export the current view into a 3rd party format.", catViews, altKey('E')},
    {"view", "View", "", "Manage (sub)windows.", catViews, noHotKey},
    {"editSelect", "Select", "", "Add or remove items to / from the current selection.", catEditing, altKey('S')},
    {"editSelection", "Selection", "", "Mutate the selection.", catEditing, noHotKey},
    {"editGrouping", "Grouping", "", "Grouping options.", catEditing, noHotKey},
    {"editGhosting", "Ghosting", "", "Part hiding (ghosting) options.", catEditing, noHotKey},
    {"editNestExcl", "Nesting exclusions", "", "Nesting exclusion (depth) options.", catEditing, noHotKey},
    {"editSelInfo", "Selection info", "", "Selection information display options.", catEditing, noHotKey},
    {"editSelPlacement", "Placement", "", "Selection placement control.", catEditing, noHotKey},
    {"editSelReorg", "Reorganize", "", "Selection reorganizing tools.", catEditing, noHotKey},
    {"editSelCenter", "Selection center", "", "Selection center control.", catEditing, noHotKey},
    {"editViews", "Editing views", "", "Control the layout and options of the editing views.", catEditing,
     altKey('V')},
    {"edit", "Edit", "", "Editing tools.", catEditing, noHotKey},
    {"colorBin", "Color bin", "", "Color bin management and options.", catColorBin, noHotKey},
    {"partBin", "Part bin", "", "Part bin management and options.", catPartBin, noHotKey},
    {"LDraw", "LDraw", "", "LDraw specific options.", catConfig, noHotKey},
    {"OpenGL", "OpenGL", "", "OpenGL related options.", catConfig, noHotKey},
    {"GUI", "GUI", "", "GUI / misc options.", catConfig, noHotKey},
    {"editPrefs", "Editing", "Editing prefs", "Editing related options.", catConfig, noHotKey},
    {"partEditPrefs", "Part editing", "Partedit prefs", "Part editing related options.", catConfig, noHotKey},
    {"sysPrefs", "System", "System pref", "Global options and tools.", catConfig, noHotKey},
    {"aniPrefs", "Animation", "Animation pref", "Animation related options.", catConfig, noHotKey},
    {"prefs", "Preferences", "Prefs", "Preferences.", catConfig, noHotKey},
    {"stepping", "Stepping", "", "Manage building steps.", catEditing, noHotKey},
    {"grpLayers", "Grouping layer", "", "Select the current grouping layer.", catEditing, noHotKey},
    {"viewAngle", "View angle", "", "View angle short cuts.", catViews, noHotKey},
    {"animation", "Select animation", "", "Select the active/current animation.", catAnimation, noHotKey},
    {"srcWin", "Source", "", "Source window management and options.", catSource, noHotKey},
    {"scripts", "Scripts", "", "Currently loaded scripts options and overview.", catScripting, noHotKey},
    {"guiTemplate", "GUI Template", "", "Select GUI template.", catConfig, noHotKey},
};

}  // namespace

const char* const menuCategoryCaptions[menuCategoryCount] = {
    "Files", "Grid", "Session", "Editing", "Views", "Color bin", "Part bin", "Config", "Animation", "Source", "Scripting",
};

const TMenuGroupInfo& menuGroupInfo(int group) {
    // Row 0 doubles as the fallback, so -1 and 42 both give "none" and callers get a valid row
    // without checking. The row is static, so the reference stays valid.
    return groupTable[group >= 0 && group < menuGroupCount ? group : 0];
}

int menuGroupOfKey(const TString& key) {
    // The search starts at 1 because 0 is already the answer for no match; a caller can't tell
    // "none" from an unknown key. Keys must differ by more than case, as the first match wins.
    for (int g = 1; g < menuGroupCount; ++g)
        if (key.equals(TString(groupTable[g].key), true))
            return g;
    return 0;
}

TString menuGroupShortCaption(int group) {
    const TMenuGroupInfo& info = menuGroupInfo(group);
    // Tests the first character, so the text must not be null. Group 34 gives "Prefs"; group 1 has
    // no short caption and gives "File".
    return TString(*info.shortCaption ? info.shortCaption : info.caption);
}

// ---- TMenuOpenAction

TMenuOpenAction::TMenuOpenAction(int group) : group_(group) { setHotKey(getDefaultHotKey()); }

// Fails without side effects of its own when there is no manager or no entry for the group.
// Without an environment the menu is requested at 0, 0. Success means openMenuAt returned a menu,
// not merely that the entry was found.
bool TMenuOpenAction::execute(int step) {
    (void)step;
    TMenuBarManager* manager = menuBarManager();
    if (!manager)
        return false;
    TGuiMenuBase* entry = manager->findMenuEntry(group_);
    if (!entry)
        return false;
    TEnvironmentManager* env = manager->env();
    const int x = env ? env->lastMouseX() : 0;
    const int y = env ? env->lastMouseY() : 0;
    return manager->openMenuAt(entry, x, y, false) != nullptr;
}

// The id follows from the group number: group 14 gets aidMenuGroups + 14. Renumbering groups
// therefore changes action ids, and the 42 values from aidMenuGroups on have to stay free for
// them.
int TMenuOpenAction::getId() const { return aidMenuGroups + group_; }

void TMenuOpenAction::getName(TString& out) const { out = menuGroupInfo(group_).key; }

// Also called from the constructor, where the call resolves to this class's version. It works
// there because group_ is set in the initializer list, before the constructor body runs.
int TMenuOpenAction::getDefaultHotKey() const { return menuGroupInfo(group_).defaultHotKey; }

// Gives the full caption even when a short one exists, so group 34 reads "Preferences" here.
void TMenuOpenAction::getCaption(TString& out) const { out = menuGroupInfo(group_).caption; }

void TMenuOpenAction::getHint(TString& out, bool detailed) const {
    (void)detailed;
    // Both hint forms give the same text.
    out = menuGroupInfo(group_).hint;
}

// The category is used as an index without a check, so a table row must hold a value from 0 to 10.
void TMenuOpenAction::getCategory(TString& out) const { out = menuCategoryCaptions[menuGroupInfo(group_).category]; }
