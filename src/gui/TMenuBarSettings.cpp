/*
 * Keeps the menu bar's two lists, its menu groups and its button slots, and reads and writes them
 * with the menu switches in the configuration. Buttons are stored by name, and a slot's action
 * pointer is only a cached lookup that resolvedSlot renews after actions have been removed.
 * Version numbers decide whether a load offers the user changed default lists. Lookups, questions
 * and the removal count go through links_ when set, else through the environment manager.
 */
#include "gui/TMenuBarSettings.h"

#include <algorithm>

#include "app/TAction.h"
#include "app/TEnvironmentManager.h"
#include "foundation/TIniFile.h"
#include "foundation/TLogManager.h"
#include "gui/TMenuGroups.h"

const int TMenuBarSettings::defaultMenus[defaultMenuCount] = {1, 9, 13, 14, 40, 34};

// The id is tried first and the text serves as the slot's name when no action has that id. A
// negative id makes a separator, and the text of such a row is not read.
const TMenuBarSettings::DefaultButton TMenuBarSettings::defaultButtonTable[defaultButtonCount] = {
    {60002, "file_open"},
    {60004, "file_save"},
    {60006, "file_saveAll"},
    {-1, "sep"},
    {61097, "editSes_editUndo"},
    {61098, "editSes_editRedo"},
    {-1, "sep"},
    {61100, "editSes_editCopy"},
    {61099, "editSes_editCut"},
    {61101, "editSes_editPaste"},
    {20004, "edit_copyPasteCfgDlg"},
    {-1, "sep"},
    {61102, "editSes_stepFirst"},
    {61104, "editSes_stepPrev"},
    {61105, "editSes_stepNext"},
    {61103, "editSes_stepLast"},
    {61108, "editSes_stepAppend"},
    {-1, "sep"},
    {61003, "editSes_sesMain"},
    {61007, "editSes_newSubModel"},
    {-1, "sep"},
    {61074, "editSes_grpNewFromSel"},
    {61076, "editSes_grpUseSelCen"},
    {61075, "editSes_grpEndIntoSel"},
    {-1, "sep"},
    {61085, "editSes_hideSel"},
    {61086, "editSes_hideUndo"},
    {61087, "editSes_hideUndoAll"},
    {-1, "sep"},
    {61046, "editSes_selResetCustSelCen"},
    {61041, "editSes_selMoveDlg"},
    {61040, "editSes_selRotateDlg"},
    {61043, "editSes_selCenDlg"},
    {60012, "edit_gridCfgDlg"},
    {-1, "sep"},
    {41001, "colBin_favAdd"},
    {51008, "partBin_favAdd"},
};

namespace {

// Written for a slot with neither name nor action; on load a line must match it exactly after
// trimming.
const TString separatorText("sep");

void logMissingButton(const TString& name) {
    logMessage(defaultLog(), logLevelInfo, "Menu bar button \"%s\" names a macro not loaded yet; it is kept.",
               name.toUtf8().c_str());
}

// A macro's id text is its script's path and run function, "path:function"; the program's own
// commands never hold a colon. Global scripts declare their macros after the settings are read.
bool namesMacro(const TString& idText) { return idText.find(TString(":")) > 0; }

}  // namespace

// Starts from the default lists, so the bar has content even if no configuration is ever loaded.
TMenuBarSettings::TMenuBarSettings() {
    defaultLists(menuBarMenus, menuBarBtns);
}

TAction* TMenuBarSettings::findAction(const TString& idText) const {
    if (links_.findAction)
        return links_.findAction(idText);
    TEnvironmentManager* env = environmentManager();
    return env ? env->actionRegistry().findAction(idText) : nullptr;
}

TAction* TMenuBarSettings::findActionById(int id) const {
    if (links_.findActionById)
        return links_.findActionById(id);
    TEnvironmentManager* env = environmentManager();
    return env ? env->actionRegistry().findActionById(id) : nullptr;
}

// With nobody to ask, the answer is no, so askUseNewDefaults leaves the stored list in use.
TQuestionAnswer TMenuBarSettings::confirm(const TString& caption, const TString& text) const {
    if (links_.confirm)
        return links_.confirm(caption, text);
    TEnvironmentManager* env = environmentManager();
    return env ? env->confirm(caption, text, 0) : qaNo;
}

void TMenuBarSettings::defaultLists(std::vector<int>& menus, std::vector<TMenuBarSlot>& buttons) const {
    menus.assign(defaultMenus, defaultMenus + defaultMenuCount);
    buttons.clear();
    for (const DefaultButton& row : defaultButtonTable) {
        TMenuBarSlot slot;
        if (row.id >= 0) {
            // A found action supplies its own name. If none has id 60002, the slot holds a null
            // action and the name "file_open", which resolvedSlot can look up later.
            slot.action = findActionById(row.id);
            if (slot.action)
                slot.action->getName(slot.name);
            else
                slot.name = TString(row.name);
        }
        buttons.push_back(slot);
    }
}

int TMenuBarSettings::generation() const {
    if (links_.generation)
        return links_.generation();
    TEnvironmentManager* env = environmentManager();
    return env ? env->actionRegistry().removalCount() : 0;
}

// Gives a name to slots that have only an action; existing names stay, and separators have no
// action and remain unnamed.
void TMenuBarSettings::nameSlots() {
    for (TMenuBarSlot& slot : menuBarBtns)
        if (slot.action && slot.name.isEmpty())
            slot.action->getName(slot.name);
}

TMenuBarSlot TMenuBarSettings::resolvedSlot(int index) {
    const int now = generation();
    // A changed removal count means that any cached action may be gone, so all named slots are
    // looked up again, not just the requested one. If the count goes from 3 to 4, the next call
    // refreshes the list once and later calls skip this until it changes again.
    if (now != resolvedGeneration_) {
        resolvedGeneration_ = now;
        for (TMenuBarSlot& slot : menuBarBtns)
            if (!slot.name.isEmpty())
                slot.action = findAction(slot.name);
    }
    // The index must be below the number of buttons; it is not checked. A named slot still without
    // an action is looked up on each call, so a macro's button starts to work once its script has
    // declared it.
    TMenuBarSlot& slot = menuBarBtns[size_t(index)];
    if (!slot.action && !slot.name.isEmpty())
        slot.action = findAction(slot.name);
    return slot;
}

bool TMenuBarSettings::askUseNewDefaults(bool buttons) {
    // A reference, so accepting the defaults below raises the version of the list that was asked
    // about and leaves the other alone.
    int& version = buttons ? defBarBtnsVersion : menuBarMenusVersion;
    if (version >= currentListVersion)
        return false;
    const TString text(buttons
                           ? "The default button items of the menubar have been changed, would you like to use them?"
                           : "The default menu items of the menubar have been changed, would you like to use them?");
    // Any answer but yes leaves the version as it is, so another load would ask again until a save
    // raises it.
    if (confirm(TString("Confirm"), text) != qaYes)
        return false;
    version = currentListVersion;
    return true;
}

void TMenuBarSettings::configIO(TIniFile& ini, bool load, bool& useSmallFont, bool& useHotTracking) {
    TIniValueIO& menu = ini.getKeyGroup(TString("menu"))->store;
    menu.ioBool(load, TString("useSmallFont"), useSmallFont, useSmallFont);
    menu.ioBool(load, TString("showMenuBar"), showMenuBar, showMenuBar);
    menu.ioBool(load, TString("useHotTracking"), useHotTracking, useHotTracking);
    if (!load) {
        // Once written with this version the question is not asked again.
        menuBarMenusVersion = std::max(menuBarMenusVersion, currentListVersion);
        // The maximum keeps a higher number already read: with a current version of 2, a stored 1
        // becomes 2 and a stored 3 stays 3.
        defBarBtnsVersion = std::max(defBarBtnsVersion, currentListVersion);
    }
    // The versions must be read before the lists, because askUseNewDefaults compares them while
    // the lists are loaded.
    menu.ioInt(load, TString("menuBarMenusVersion"), menuBarMenusVersion, menuBarMenusVersion);
    menu.ioInt(load, TString("defBarBtnsVersion"), defBarBtnsVersion, defBarBtnsVersion);

    TStringList& menuLines = ini.getTextGroup(TString("menuBarMenus"))->lines;
    if (!load) {
        menuLines.clear();
        for (int group : menuBarMenus)
            menuLines.add(TString(menuGroupInfo(group).key));
    } else if (menuLines.isEmpty() || askUseNewDefaults(false)) {
        // Reached without a question when the group has no lines, so a menu list saved empty comes
        // back as the defaults.
        menuBarMenus.assign(defaultMenus, defaultMenus + defaultMenuCount);
    } else {
        menuBarMenus.clear();
        for (int i = 0; i < menuLines.count(); ++i) {
            // A key that matches no group gives 0 and is dropped; the others keep their order in
            // the file.
            const int group = menuGroupOfKey(menuLines.at(i).trimmed());
            if (group != 0)
                menuBarMenus.push_back(group);
        }
    }

    TStringList& buttonLines = ini.getTextGroup(TString("menuBarBtns"))->lines;
    if (!load) {
        buttonLines.clear();
        for (const TMenuBarSlot& slot : menuBarBtns) {
            // The name is written even when the action is not found at the moment, so a macro's
            // button survives a load and save without its script.
            TString line = slot.name;
            if (line.isEmpty() && slot.action)
                slot.action->getName(line);
            if (line.isEmpty())
                line = separatorText;
            buttonLines.add(line);
        }
    } else if (buttonLines.isEmpty() || askUseNewDefaults(true)) {
        // defaultLists fills both lists, but the menus have been settled above, so its menu list
        // goes into a throwaway vector.
        std::vector<int> menus;
        defaultLists(menus, menuBarBtns);
    } else {
        menuBarBtns.clear();
        for (int i = 0; i < buttonLines.count(); ++i) {
            const TString line = buttonLines.at(i).trimmed();
            TMenuBarSlot slot;
            if (line.equals(separatorText)) {
                menuBarBtns.push_back(slot);
                continue;
            }
            if (line.isEmpty())
                continue;
            // Three outcomes: a known command gets its action, an unknown "tools/a:run" stays with
            // a null action and is logged, and an unknown "oldCommand" is dropped. A colon in
            // first place does not count as a macro.
            slot.action = findAction(line);
            // A removed command (or any other word, "SEP" too) is dropped; a macro is kept.
            if (!slot.action && !namesMacro(line))
                continue;
            // The name is kept beside the action because resolvedSlot and the next save both work
            // from it.
            slot.name = line;
            if (!slot.action)
                logMissingButton(line);
            menuBarBtns.push_back(slot);
        }
    }
}
