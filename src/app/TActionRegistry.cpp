/*
 * Keeps the registered hot-key groups, a name index over actions and a chain of groups that get
 * global keys. Groups hold the actions; the index stores plain pointers, so an action has to be
 * taken out before it goes away. Id lookup, collecting by kind and hot-key file transfer walk the
 * groups in registration order, while name lookup uses the sorted index. Hot keys are to be loaded
 * before they are saved, since saving does nothing until a load has succeeded or defaults have
 * replaced a missing file.
 */
#include "app/TActionRegistry.h"

#include <algorithm>
#include <tuple>

#include "app/TAction.h"
#include "app/THotKeyGroup.h"
#include "foundation/TIniFile.h"
#include "foundation/TLogManager.h"
#include "foundation/platform/FileSys.h"
#include "render/TGuiInputEvent.h"

namespace {

// Insertion and lookup both search with this order, so byName_ must stay sorted by the same
// compare or the binary searches miss entries.
bool nameLess(const std::pair<TString, TAction*>& entry, const TString& name) {
    return entry.first.compare(name) < 0;
}

}  // namespace

// Groups may outlive the registry, so their back pointers are cleared here.
TActionRegistry::~TActionRegistry() {
    for (THotKeyGroup* g : groups_)
        g->registry_ = nullptr;
}

void TActionRegistry::addGroup(THotKeyGroup* group) { groups_.push_back(group); }

void TActionRegistry::removeGroup(THotKeyGroup* group) {
    groups_.erase(std::remove(groups_.begin(), groups_.end(), group), groups_.end());
    // The slot is emptied rather than erased, because a position in chain_ is the slot number and
    // sets the dispatch order.
    for (THotKeyGroup*& slot : chain_)
        if (slot == group)
            slot = nullptr;
    group->registry_ = nullptr;
    // Its actions go with it: none stays findable by name.
    for (TAction* a : group->actions_)
        if (a)
            registerAction(a, false);
}

void TActionRegistry::registerAction(TAction* action, bool add) {
    if (!action)
        return;
    if (add) {
        const TString name = action->name();
        auto at = std::lower_bound(byName_.begin(), byName_.end(), name, nameLess);
        // Among equal names the newer one goes last, so lookups find the first announced.
        while (at != byName_.end() && at->first.compare(name) == 0)
            ++at;
        byName_.emplace(at, name, action);
        return;
    }
    // Searched by pointer, as different actions can share a name; this also avoids calling the
    // action's virtual getName during removal. An action that is not listed changes nothing, not
    // even removals_.
    auto it = std::find_if(byName_.begin(), byName_.end(), [&](const auto& e) { return e.second == action; });
    if (it != byName_.end()) {
        byName_.erase(it);
        ++removals_;
    }
}

TAction* TActionRegistry::findAction(const TString& idText) const {
    auto at = std::lower_bound(byName_.begin(), byName_.end(), idText, nameLess);
    return at != byName_.end() && at->first.compare(idText) == 0 ? at->second : nullptr;
}

TAction* TActionRegistry::findActionById(int id) const {
    for (const THotKeyGroup* g : groups_)
        for (int i = 0; i < g->count(); ++i)
            if (TAction* a = g->at(i); a && a->getId() == id)
                return a;
    return nullptr;
}

void TActionRegistry::collectActionsOfKind(int kind, THotKeyGroup& out) const {
    // A registered group would take over actions that their own groups own.
    if (out.isRegistered()) {
        logMessage(defaultLog(), logLevelError, "Actions are collected only into an unregistered list.");
        return;
    }
    out.clear();
    struct Row {
        TString category;
        int group, index;
        TAction* action;
    };
    std::vector<Row> rows;
    for (size_t g = 0; g < groups_.size(); ++g) {
        if (groups_[g]->getKind() != kind)
            continue;
        for (int i = 0; i < groups_[g]->count(); ++i)
            if (TAction* a = groups_[g]->at(i)) {
                TString category;
                a->getCategory(category);
                rows.push_back(Row{category, int(g), i, a});
            }
    }
    // std::sort does not keep equal rows in order, so group and index break ties: within one
    // category, group 0 index 5 comes before group 1 index 0.
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        const int c = a.category.compare(b.category);
        return c != 0 ? c < 0 : std::tie(a.group, a.index) < std::tie(b.group, b.index);
    });
    for (const Row& r : rows)
        out.addAction(r.action);
}

void TActionRegistry::resetToDefaults() {
    for (THotKeyGroup* g : groups_)
        g->resetToDefaults();
}

bool TActionRegistry::hotKeyFileIO(const TString& path, bool load) {
    const std::string shown = zplat::toNativePath(path.toUtf8());
    TLogWriter log(logLevelProgress, TLogWriter::closeWithResult,
                   load ? "Loading hot key file \"%s\"." : "Saving hot key file \"%s\".", shown.c_str());
    // Starts empty, so a save holds just what the registered groups write, and a failed load
    // returns before any group is touched.
    TIniFile ini;
    if (load) {
        if (!ini.loadFromFile(path)) {
            logMessage(&log, logLevelError, "Could not open or read from file.");
            return false;
        }
        for (THotKeyGroup* g : groups_)
            g->hotKeysIO(ini, true);
        return true;
    }
    for (THotKeyGroup* g : groups_)
        g->hotKeysIO(ini, false);
    if (!ini.saveToFile(path, "\r\n")) {
        logMessage(&log, logLevelError, "Could not open or write to file.");
        return false;
    }
    return true;
}

bool TActionRegistry::loadHotKeys(const TString& path) {
    const bool existed = path.exists();
    hotKeysLoaded_ = false;
    // A missing file (a first start) is no error: the defaults are written.
    if (existed && hotKeyFileIO(path, true)) {
        hotKeysLoaded_ = true;
        return true;
    }
    // Reached for a missing or an unreadable file. After a failed read the defaults apply in
    // memory but hotKeysLoaded_ stays false, so a later saveHotKeys leaves the existing file
    // alone.
    resetToDefaults();
    if (existed)
        return false;
    hotKeysLoaded_ = true;
    return hotKeyFileIO(path, false);
}

// True can also mean that nothing was written because no load had succeeded.
bool TActionRegistry::saveHotKeys(const TString& path) {
    if (!hotKeysLoaded_)
        return true;
    return hotKeyFileIO(path, false);
}

// A null group empties the slot; a rejected call leaves it as it was.
void TActionRegistry::setGlobalChainGroup(TGlobalKeySlot slot, THotKeyGroup* group) {
    // Only a group of this registry: it leaves the chain when it goes.
    if (slot < 0 || slot >= gksCount || (group && group->registry_ != this))
        return;
    chain_[slot] = group;
}

// Slots are asked in ascending order until one marks the key handled. A key that arrives already
// handled reaches no group and still returns true.
bool TActionRegistry::dispatchGlobalKey(TGuiInputEvent& key) {
    for (THotKeyGroup* g : chain_) {
        if (key.handled)
            break;
        if (g)
            g->handleKey(key);
    }
    return key.handled;
}
