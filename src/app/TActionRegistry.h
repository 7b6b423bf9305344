// The environment manager's registry of hot-key groups and actions: the registered groups in
// the order they were made, the actions by id text, the main hot-key file and the global chain
// that a key reaches when no window under the mouse has taken it. GUI thread only.
#pragma once

#include <array>
#include <utility>
#include <vector>

#include "app/TAction.h"
#include "foundation/TString.h"

class TAction;
class THotKeyGroup;
struct TGuiInputEvent;

// The places of the global chain, in the order a key visits them.
enum TGlobalKeySlot : int {
    gksEditManager = 0,
    gksPartBin,
    gksColorBin,
    gksLDrawManager,
    gksMenuBar,
    gksMenuOpen,
    gksScript,
    gksEnvironment,
    gksMacros,
    gksCount
};

// The main hot-key file, in the configuration folder.
inline constexpr const char* mainHotKeyFileName = "main.hkc";

class TActionRegistry {
public:
    TActionRegistry() = default;
    // Groups still registered are let go (they keep and later delete their actions).
    ~TActionRegistry();
    TActionRegistry(const TActionRegistry&) = delete;
    TActionRegistry& operator=(const TActionRegistry&) = delete;

    // ---- groups and actions ----
    const std::vector<THotKeyGroup*>& groups() const { return groups_; }
    // With add, lists the action under its id text; without, removes the entry of that action.
    void registerAction(TAction* action, bool add);
    int actionCount() const { return static_cast<int>(byName_.size()); }
    // Counts the actions that left the registry: holders of action pointers look them up
    // again by id text when it moved on.
    int removalCount() const { return removals_; }
    // By id text (exact); null when there is none.
    TAction* findAction(const TString& idText) const;
    // The first action of the registered groups, in their order, with that id; null when none.
    TAction* findActionById(int id) const;
    // Empties out (an unregistered list) and fills it with every action of the registered
    // groups of that kind, by category text, then group order, then order in the group. A
    // registered group is refused (logged).
    void collectActionsOfKind(int kind, THotKeyGroup& out) const;
    // Every action of every registered group gets its default hot key.
    void resetToDefaults();
    // Macro actions take their ids from here: aidFirstMacro, then one more each time.
    int takeMacroId() { return nextMacroId_++; }

    // ---- hot-key files ----
    // Reads or writes one ".hkc" file over every registered group. A file that cannot be read
    // changes nothing; false when reading or writing failed (logged).
    bool hotKeyFileIO(const TString& path, bool load);
    // The main file on the first idle tick: when it cannot be read every action gets its
    // default; a missing file is then written with the defaults, an unreadable one is left
    // alone (false).
    bool loadHotKeys(const TString& path);
    // At shutdown: writes the main file again, always, once the hot keys came from it (or from
    // the defaults of a missing file). Before any load, or after an existing file could not be
    // read, the keys in memory are not the user's: the file is left alone (true).
    bool saveHotKeys(const TString& path);

    // ---- the global chain ----
    // The group asked at a place of the chain (null: none); only a group of this registry is
    // taken. A group leaving the registry leaves the chain too.
    void setGlobalChainGroup(TGlobalKeySlot slot, THotKeyGroup* group);
    THotKeyGroup* globalChainGroup(TGlobalKeySlot slot) const { return chain_[slot]; }
    // Offers the key to the chain in order until one handles it; true when it was handled.
    bool dispatchGlobalKey(TGuiInputEvent& key);

private:
    friend class THotKeyGroup;
    void addGroup(THotKeyGroup* group);
    void removeGroup(THotKeyGroup* group);

    std::vector<THotKeyGroup*> groups_;                 // in registration order
    std::vector<std::pair<TString, TAction*>> byName_;  // sorted by id text
    std::array<THotKeyGroup*, gksCount> chain_{};
    int nextMacroId_ = aidFirstMacro;
    int removals_ = 0;
    bool hotKeysLoaded_ = false;  // the keys in memory stand for the main file
};
