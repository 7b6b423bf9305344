// Grouping layers and the group manager: the one owner of the user groups and cap groups of
// every session. It loads groups from the group metas of a session's subfile, writes them for
// new groups (one undoable entry per command), and runs the grouping passes that tell each
// member line which top-level group it belongs to.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/TNotifyHub.h"
#include "foundation/TString.h"
#include "ldraw/model/TLDGroupLink.h"

class TEditManagerSession;
class TEditSelection;
class TSelGroupSet;
class TGroupDefMetaLine;
class TChangeList;

// Layers 1 to 32; bit n-1 stands for layer n.
class TLayerMask {
public:
    TLayerMask() = default;
    explicit TLayerMask(uint32_t bits) : bits(bits) {}
    // n < 0: all layers; 0: none; 1..32: that layer alone; anything else: none.
    void set(int n);
    // Adds layer n when 1 <= n <= 32.
    void add(int n);
    bool has(int n) const { return n >= 1 && n <= 32 && (bits & (1u << (n - 1))) != 0; }
    // Pieces between "," (trimmed) naming a layer 1..32 set it; other pieces are ignored.
    static TLayerMask fromText(const TString& text);
    // The property exchange: reading an empty or layer-less text gives the default; writing
    // answers false (the key goes) when the mask is empty or equals the default.
    static TLayerMask read(const TString& text, TLayerMask def);
    static bool write(TLayerMask mask, TLayerMask def, TString& out);

    uint32_t bits = 0;
};

// Layer numbers ascending, joined by "," without blanks; empty for no layer.
TString layersToText(TLayerMask mask);

class TGroupManager : public TNotifyClient, public TLDGroupBook {
public:
    TGroupManager();
    ~TGroupManager() override;

    int setCount() const { return int(sets_.size()); }
    TSelGroupSet* setAt(int i) const { return sets_[size_t(i)].get(); }
    int32_t passCounter() const { return counter_; }
    void bump() { ++counter_; }

    // ---- finding groups
    void collectSets(TEditManagerSession* session, std::vector<TSelGroupSet*>& out) const;
    TSelGroupSet* findByName(TEditManagerSession* session, int kind, const TString& name, bool ignoreCase) const;
    // The session's active user groups in creation order (nested: with the groups nested in
    // other groups; without, only the top-level ones).
    void collectGroups(TEditManagerSession* session, std::vector<TSelGroupSet*>& out, bool nested) const;
    // The first of collectGroups with exactly that name (case-sensitive); null when none.
    TSelGroupSet* findGroupByName(TEditManagerSession* session, const TString& name, bool nested) const;
    bool isGroupNameUnique(const TString& name, TEditManagerSession* session, const TSelGroupSet* except) const;
    // base, then base + " 1", " 2", ... (names compared ignoring case).
    TString uniqueName(const TString& base, TEditManagerSession* session, bool tryPlain) const;
    int findGroupSet(TEditManagerSession* session, int capKind) const;
    int findCapGroupByName(TEditManagerSession* session, const TString& keyName) const;
    TLDGroupSet* specialGroup(TEditManagerSession* session, TLDSpecialGroup key) override;

    // ---- grouping passes
    // The stamp of the current pass for the session: members of its active sets carry it.
    int32_t getPassStamp(TEditManagerSession* session, bool nested, int kindFilter = -1);
    // The top-level group of the line in the current pass of the session, or null.
    TSelGroupSet* groupOf(TEditManagerSession* session, const TLDLineBase* line);

    // ---- commands (one undoable entry each)
    // The selection of the session becomes one group item of a new group on the session's
    // active layer. askCentre answers the centre question (asked only when the selection's
    // custom centre lies more than 0.0001 from its main item; no answer: cancelled, nothing is
    // grouped); null asks through the environment manager (Yes, No and Cancel).
    TSelGroupSet* groupSelection(TEditManagerSession* session, const TString& name,
                                 const std::function<std::optional<bool>()>& askCentre = nullptr);
    // Every selected group item is replaced by the items of its group, which dissolves.
    bool ungroupSelection(TEditManagerSession* session);

    // Dissolves the session's groups (all: on every layer, else those on the active layer) and
    // removes their metas; one entry.
    bool dissolveSessionGroups(TEditManagerSession* session, bool all);
    // Takes out the group metas of the session's subfile tree that no group uses: definition
    // lines no active group owns (with their numbers in the membership lines), unless another
    // definition of their subfile shares the number. One entry; false when nothing was unused.
    bool removeUnusedGroups(TEditManagerSession* session);
    // New random ids for the groups of the session (recursive: and of the sessions below it).
    void renewIds(TEditManagerSession* session, bool recursive);

    // ---- loading
    // Builds the groups of a session from the group metas of its subfile and of the subfiles
    // below it that have sessions. Answers the sets made.
    std::vector<TSelGroupSet*> loadGroups(TEditManagerSession* session);

    // Every active group records its centre placement as the frame that animation placements
    // move its lines from (at the start of playback).
    void refreshTrackedGroups();

    // ---- cap groups
    bool updateGroupSet(TEditManagerSession* session, const std::vector<TLDLineBase*>& lines, int capKind);

    // ---- lifetime: dissolved sets stay (inactive) while undo records may bring them back
    void dropSet(TSelGroupSet* set);
    // An undo or redo brings a set back or takes it away (its selection items go with it).
    void setSetActive(TSelGroupSet* set, bool active);
    void clear(TEditManagerSession* session);

    void onNotify(TAppNotification* msg) override;

private:
    TSelGroupSet* newUserGroup(TEditManagerSession* session, const TString& name);
    TSelGroupSet* setFromDefLine(TGroupDefMetaLine* def, TEditManagerSession* session, bool& made);
    void loadInto(TEditManagerSession* session, std::vector<TSelGroupSet*>& made,
                  std::vector<TEditManagerSession*>& visited);
    void fillFromMetas(TSelGroupSet* set);
    // Takes the group metas of the groups out of the model and the groups out of use.
    void removeGroupMetas(TChangeList& change, const std::vector<TSelGroupSet*>& groups);

    std::vector<std::unique_ptr<TSelGroupSet>> sets_;  // newest first
    int32_t counter_ = 0;
    int32_t lastStamp_ = -1;
    TEditManagerSession* lastSession_ = nullptr;
    bool lastNested_ = false;
};

// The group manager of the program (null until one is installed).
TGroupManager* groupManager();
void setGroupManager(TGroupManager* manager);
