/*
 * Keeps an ordered list of actions and runs them for key presses, in list order until one
 * succeeds. Whether the list owns its actions is fixed by the constructor used: with a registry,
 * adding announces an action, and dropping it goes through release, which withdraws and deletes
 * it; without one, the pointers are only held. The same list drives the exchange of hot keys with
 * an ini group, whose name comes from getKind through the table of context keys.
 */
#include "app/THotKeyGroup.h"

#include "app/TAction.h"
#include "app/TActionRow.h"
#include "app/TActionRegistry.h"
#include "foundation/TIniFile.h"
#include "foundation/TLogManager.h"
#include "render/TGuiInputEvent.h"

// Indexed by getKind, so the order must follow THotKeyContextKind. These strings name groups in
// the hot-key files; after a change here, keys saved under the old name are no longer found.
const char* const hotKeyContextKeys[hotKeyContextCount] = {
    "globalHotKeys",
    "partBinWinHotKeys",
    "colBinWinHotKeys",
    "colBinMenuHotKeys",
    "colBinWheelHotKeys",
    "editSesHotKeys",
    "editWinHotKeys",
    "editWinPlacementHotKeys",
    "editWinPinRotModeHotKeys",
    "editWinPinMovModeHotKeys",
    "editWinPinCenModeHotKeys",
    "pathPointKeys",
    "srcWinHotKeys",
    "menuWinHotKeys",
    "menuBarWinHotKeys",
    "menuOpen",
    "animationHotKeys",
    "macroHotKeys",
    "",
};

const char* const hotKeyContextCaptions[hotKeyContextCount] = {
    "global",
    "part bin window",
    "color bin window",
    "color bin menu",
    "color bin wheel",
    "edit session",
    "edit window",
    "edit placement control",
    "editing rotation pin",
    "editing movement pin",
    "editing selection center pin",
    "path point interaction",
    "source window",
    "menu window",
    "menu bar",
    "menus",
    "animation",
    "macros",
    "",
};

THotKeyGroup::THotKeyGroup() : registered_(false) {}

// Runs before a derived class is built, so a getKind call made from addGroup would get the answer
// of this class, not of an override.
THotKeyGroup::THotKeyGroup(TActionRegistry& registry) : registry_(&registry), registered_(true) {
    registry.addGroup(this);
}

THotKeyGroup::~THotKeyGroup() {
    // registry_ stays set after the group has left, so clear still withdraws each action before
    // deleting it. The registry must therefore outlive the group.
    if (registry_)
        registry_->removeGroup(this);
    clear();
}

int THotKeyGroup::getKind() const { return registered_ ? hkcGlobal : hkcNone; }

int THotKeyGroup::indexOf(const TAction* action) const {
    for (int i = 0; i < count(); ++i)
        if (actions_[static_cast<size_t>(i)] == action)
            return i;
    return -1;
}

void THotKeyGroup::addAction(TAction* action) {
    // A working list keeps null entries, which is why the loops that dereference actions test for
    // null.
    if (registered_ && !action)
        return;
    actions_.push_back(action);
    if (registry_)
        registry_->registerAction(action, true);
}

void THotKeyGroup::addActions(const THotKeyGroup& other) {
    // Appending to the vector being walked could reallocate it and leave the loop's iterators
    // dangling.
    if (&other == this)
        return;
    if (registered_ && other.registered_) {
        logMessage(defaultLog(), logLevelError,
                   "A hot key group cannot take over the actions of another registered group.");
        return;
    }
    for (TAction* a : other.actions_)
        addAction(a);
}

TAction* THotKeyGroup::addRow(TActionRow row) {
    // A working list owns nothing: the action would have no owner.
    if (!registered_) {
        logMessage(defaultLog(), logLevelError, "Rows are added only to a registered hot key group.");
        return nullptr;
    }
    auto* action = new TRowAction(std::move(row));
    addAction(action);
    return action;
}

void THotKeyGroup::addRows(std::vector<TActionRow> rows) {
    for (TActionRow& row : rows)
        addRow(std::move(row));
}

TAction* THotKeyGroup::findById(int id) const {
    for (TAction* a : actions_)
        if (a && a->getId() == id)
            return a;
    return nullptr;
}

void THotKeyGroup::release(TAction* action) {
    if (!registered_ || !action)
        return;
    // Withdrawn while the object is still alive, since the registry is handed its pointer.
    if (registry_)
        registry_->registerAction(action, false);
    delete action;
}

void THotKeyGroup::removeAt(int index) {
    if (index < 0 || index >= count())
        return;
    TAction* a = actions_[static_cast<size_t>(index)];
    actions_.erase(actions_.begin() + index);
    release(a);
}

TAction* THotKeyGroup::takeAt(int index) {
    if (index < 0 || index >= count())
        return nullptr;
    TAction* a = actions_[static_cast<size_t>(index)];
    actions_.erase(actions_.begin() + index);
    // No release here: the action must survive, and one from a registered group now belongs to the
    // caller, who has to delete it or hand it on.
    if (registry_ && a)
        registry_->registerAction(a, false);
    return a;
}

void THotKeyGroup::clear() {
    // Taken out of the list first, so an action's destructor never sees itself listed.
    std::vector<TAction*> old;
    old.swap(actions_);
    for (TAction* a : old)
        release(a);
}

void THotKeyGroup::getContextKey(TString& out) const {
    const int kind = getKind();
    // getKind is virtual, so its result is checked before it indexes the table.
    out = TString(kind >= 0 && kind < hotKeyContextCount ? hotKeyContextKeys[kind] : "");
}

void THotKeyGroup::hotKeysIO(TIniFile& ini, bool load) {
    TString key;
    getContextKey(key);
    if (key.isEmpty())
        return;
    TIniKeyGroup* group = ini.getKeyGroup(key);
    if (!group)
        return;
    for (TAction* a : actions_)
        if (a)
            a->hotKeyIO(group->store, load);
    if (!load)
        group->store.sortKeys(0, group->store.count() - 1);
}

void THotKeyGroup::resetToDefaults() {
    for (TAction* a : actions_)
        if (a && a->hotKey() != a->getDefaultHotKey())
            a->setHotKey(a->getDefaultHotKey());
}

void THotKeyGroup::handleKey(TGuiInputEvent& key) {
    if (!key.handled)
        findAndRun(key);
}

void THotKeyGroup::findAndRun(TGuiInputEvent& key) {
    const int code = key.getHotKey();
    if (code == noHotKey)
        return;
    // By index: an action may change the list while it runs.
    for (size_t i = 0; i < actions_.size(); ++i) {
        TAction* a = actions_[i];
        if (!a || a->hotKey() != code || key.hasRun(a) || !a->isEnabled())
            continue;
        // Noted before execute, so an action that refuses is still skipped when the same event is
        // passed to another group.
        key.ran.push_back(a);
        if (a->execute(1)) {
            key.handled = true;
            return;
        }
    }
}
