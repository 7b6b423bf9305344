// The menu-bar configuration dialog's four lists: the submenus and the tool buttons that are
// available and those on the bar, with their selections, the moves between and within them,
// separators and the filter of the available tools. The available lists stay sorted by text;
// the bar lists keep the order given.
#pragma once

#include <vector>

#include "foundation/TString.h"

class TAction;

struct TMenuBarCfgItem {
    TString text;
    int group = 0;               // a submenu: its menu group
    TAction* action = nullptr;   // a tool button; null with group 0 for a separator
    bool selected = false;
    bool isSeparator() const { return group == 0 && !action; }
};

class TMenuBarCfgLists {
public:
    enum TList : int { availMenus, barMenus, availTools, barTools, listCount };

    // The candidates not on the bar go to the available lists; the bar lists take the bar rows
    // in order (null actions are separators). groups are the candidate submenus with their
    // texts; a bar group that is no candidate is left out, as are actions that are not available.
    void load(const std::vector<TMenuBarCfgItem>& groups, const std::vector<int>& barGroups,
              const std::vector<TAction*>& actions, const std::vector<TAction*>& barActions);
    // Every list, the hidden actions and the filter emptied.
    void clear();

    const std::vector<TMenuBarCfgItem>& items(int list) const { return lists_[list]; }
    void setSelected(int list, int index, bool on);
    int selectedCount(int list) const;

    // Moves the selected (or all) items of from to the end of to (or their sorted place in an
    // available list); separators going back to the available tools are dropped. With
    // selectMoved only the moved items are selected in to.
    void moveItems(int from, int to, bool selectMoved, bool all);
    // Moves the selected items of a bar list one place up or down, a block as a whole.
    void moveSelection(int list, bool up);
    // Appends a separator to the bar tools, selected alone.
    void addSeparator();

    // Shows only the available tools whose text holds the filter (ASCII case ignored, blanks
    // around it dropped); the others wait in the hidden list.
    void applyFilter(const TString& text);
    const TString& filter() const { return filter_; }

    bool canMoveUp(int list) const;
    bool canMoveDown(int list) const;

    std::vector<int> barGroups() const;
    std::vector<TAction*> barActions() const;  // null for a separator

    static TString separatorText();
    static TString actionText(const TAction* action);

private:
    void insertSorted(int list, TMenuBarCfgItem item);

    std::vector<TMenuBarCfgItem> lists_[listCount];
    std::vector<TAction*> hidden_;
    TString filter_;
};

// What the configuration dialog edits: the menu-bar manager fills the lists (its current bar,
// or the defaults) and takes the accepted bar lists back.
class TMenuBarCfgSource {
public:
    virtual ~TMenuBarCfgSource() = default;
    virtual void fillCfgLists(TMenuBarCfgLists& lists, bool defaults) = 0;
    virtual void applyCfgLists(const TMenuBarCfgLists& lists) = 0;
};
