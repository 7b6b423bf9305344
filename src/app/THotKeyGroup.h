// An ordered list of actions that answer to hot keys in one context. A registered group (made
// with the registry) is listed by the registry, announces its actions to it, owns and deletes
// them and takes part in the hot-key files; an unregistered group is a plain working list that
// owns nothing and may hold null entries.
#pragma once

#include <vector>

#include "foundation/TString.h"

class TAction;
class TActionRegistry;
struct TActionRow;
class TIniFile;
struct TGuiInputEvent;

// The hot-key contexts; the kind names the group of a ".hkc" file.
enum THotKeyContextKind : int {
    hkcGlobal = 0,
    hkcPartBinWin = 1,
    hkcColorBinWin = 2,
    hkcColorBinMenu = 3,
    hkcColorBinWheel = 4,
    hkcEditSession = 5,
    hkcEditWin = 6,
    hkcEditPlacement = 7,
    hkcEditPinRotation = 8,
    hkcEditPinMovement = 9,
    hkcEditPinCenter = 10,
    hkcPathPoint = 11,
    hkcSourceWin = 12,
    hkcMenuWin = 13,
    hkcMenuBarWin = 14,
    hkcMenuOpen = 15,
    hkcAnimation = 16,
    hkcMacros = 17,
    hkcNone = 18,  // no context: neither written nor read
};
inline constexpr int hotKeyContextCount = 19;

// By kind; kind 18 has the empty key and caption.
extern const char* const hotKeyContextKeys[hotKeyContextCount];
extern const char* const hotKeyContextCaptions[hotKeyContextCount];

class THotKeyGroup {
public:
    // An unregistered working list.
    THotKeyGroup();
    // A registered group: listed by the registry until it is destroyed.
    explicit THotKeyGroup(TActionRegistry& registry);
    // A registered group leaves the registry before its actions are deleted.
    virtual ~THotKeyGroup();
    THotKeyGroup(const THotKeyGroup&) = delete;
    THotKeyGroup& operator=(const THotKeyGroup&) = delete;

    // hkcGlobal for a registered group, hkcNone for an unregistered one; the groups of the
    // owners return their own context.
    virtual int getKind() const;

    bool isRegistered() const { return registered_; }
    int count() const { return static_cast<int>(actions_.size()); }
    TAction* at(int i) const { return actions_[static_cast<size_t>(i)]; }
    int indexOf(const TAction* action) const;

    // Appends; a registered group takes the action over and announces it (a null action is
    // not taken).
    void addAction(TAction* action);
    // Appends every action of the other group. A registered group announces actions taken from
    // an unregistered list; it refuses those of another registered group, which owns them.
    void addActions(const THotKeyGroup& other);
    // Appends the row (rows) as actions, in order, owned by the group; an unregistered list
    // refuses them (logged). Any subsystem may add rows to another's context at run time.
    TAction* addRow(TActionRow row);
    void addRows(std::vector<TActionRow> rows);
    // The first action with the id, or null.
    TAction* findById(int id) const;
    // Nothing for an index outside the list; a registered group unannounces and deletes the action.
    void removeAt(int index);
    // Takes the action out of the list and hands it to the caller (a registered group
    // unannounces it); null for an index outside the list.
    TAction* takeAt(int index);
    // Empties the list; a registered group unannounces and deletes every action.
    void clear();

    // The ".hkc" group name of the kind; empty for hkcNone.
    void getContextKey(TString& out) const;
    // Exchanges the hot keys with the group of the context key; nothing for hkcNone. Saving
    // sorts the group's lines by key, case-sensitive.
    virtual void hotKeysIO(TIniFile& ini, bool load);
    // Every action gets its default hot key.
    void resetToDefaults();

    // Nothing for a handled key; else findAndRun.
    void handleKey(TGuiInputEvent& key);
    // Runs the first enabled action with the key's code whose execute succeeds, and marks the
    // key handled then. A disabled or refusing action passes the key on; an action this key
    // already ran is not run again.
    void findAndRun(TGuiInputEvent& key);

private:
    friend class TActionRegistry;
    void release(TAction* action);

    std::vector<TAction*> actions_;  // owned when registered
    TActionRegistry* registry_ = nullptr;
    const bool registered_;
};
