/*
 * Keeps the rows of a menu-bar configuration as plain data, one vector per list number, so the
 * rules for moving and sorting need no widget. load deals the candidates out to the lists, the
 * moves, separators and filter then edit the rows, and barGroups and barActions read the result
 * back. Tools the filter rejects wait in hidden_, so the tools not on the bar are the visible list
 * and hidden_ together. load appends to what is there, so a refill needs clear first.
 */
#include "app/TMenuBarCfgLists.h"

#include <algorithm>
#include <utility>

#include "app/TAction.h"

namespace {

// ASCII lower case.
TString lowered(const TString& text) {
    // Bytes of multi-byte UTF-8 characters lie outside A to Z, so they pass through unchanged.
    std::string s = text.toUtf8();
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return TString(s, true);
}

}  // namespace

TString TMenuBarCfgLists::separatorText() { return TString("---===SEP===---"); }

// The result is also the text that sorting and filtering work on. The action is dereferenced, so
// load and applyFilter rule out null before calling.
TString TMenuBarCfgLists::actionText(const TAction* action) {
    TString text;
    action->getHintWithHotKey(text, true, true);
    return text;
}

void TMenuBarCfgLists::clear() {
    for (std::vector<TMenuBarCfgItem>& l : lists_)
        l.clear();
    // Left in place, the hidden actions would return to the available tools at the next
    // applyFilter.
    hidden_.clear();
    filter_.clear();
}

void TMenuBarCfgLists::insertSorted(int list, TMenuBarCfgItem item) {
    std::vector<TMenuBarCfgItem>& l = lists_[list];
    // The binary search relies on the list being sorted by this same comparison. It lands behind
    // equal texts, so these keep their order of insertion.
    auto at = std::upper_bound(l.begin(), l.end(), item, [](const TMenuBarCfgItem& a, const TMenuBarCfgItem& b) {
        return a.text.compare(b.text, true) < 0;
    });
    l.insert(at, std::move(item));
}

void TMenuBarCfgLists::load(const std::vector<TMenuBarCfgItem>& groups, const std::vector<int>& barGroups,
                            const std::vector<TAction*>& actions, const std::vector<TAction*>& barActions) {
    for (const TMenuBarCfgItem& g : groups)
        if (std::find(barGroups.begin(), barGroups.end(), g.group) == barGroups.end())
            insertSorted(availMenus, {g.text, g.group, nullptr, false});
    // Walks the bar's groups, not the candidates, because the order on the bar must survive.
    for (int group : barGroups) {
        auto found = std::find_if(groups.begin(), groups.end(), [&](const TMenuBarCfgItem& g) { return g.group == group; });
        if (found != groups.end())
            lists_[barMenus].push_back({found->text, group, nullptr, false});
    }
    for (TAction* a : actions)
        if (a && a->isAvailable() && std::find(barActions.begin(), barActions.end(), a) == barActions.end())
            insertSorted(availTools, {actionText(a), 0, a, false});
    for (TAction* a : barActions) {
        if (!a)
            lists_[barTools].push_back({separatorText(), 0, nullptr, false});
        else if (a->isAvailable())
            lists_[barTools].push_back({actionText(a), 0, a, false});
    }
}

void TMenuBarCfgLists::setSelected(int list, int index, bool on) {
    if (index >= 0 && index < static_cast<int>(lists_[list].size()))
        lists_[list][static_cast<size_t>(index)].selected = on;
}

int TMenuBarCfgLists::selectedCount(int list) const {
    return static_cast<int>(std::count_if(lists_[list].begin(), lists_[list].end(),
                                          [](const TMenuBarCfgItem& i) { return i.selected; }));
}

// from and to must differ, since one list is walked while the other grows.
void TMenuBarCfgLists::moveItems(int from, int to, bool selectMoved, bool all) {
    for (TMenuBarCfgItem& i : lists_[to])
        i.selected = false;
    std::vector<TMenuBarCfgItem> kept;
    for (TMenuBarCfgItem& item : lists_[from]) {
        if (!all && !item.selected) {
            kept.push_back(item);
            continue;
        }
        // Such a row enters neither kept nor the target list, so it disappears.
        if (to == availTools && item.isSeparator())
            continue;  // separators are dropped, never moved back
        TMenuBarCfgItem moved = item;
        moved.selected = selectMoved;
        if (to == availMenus || to == availTools)
            insertSorted(to, moved);
        else
            lists_[to].push_back(moved);
    }
    lists_[from] = std::move(kept);
}

void TMenuBarCfgLists::moveSelection(int list, bool up) {
    std::vector<TMenuBarCfgItem>& l = lists_[list];
    const int n = static_cast<int>(l.size());
    if (up) {
        // A selected row already at the edge stops the whole move, which keeps the spacing between
        // selected rows.
        if (n > 0 && l[0].selected)
            return;
        // Going downwards keeps a block together: with B and C selected, A B C becomes B A C, then
        // B C A.
        for (int i = 1; i < n; ++i)
            if (l[static_cast<size_t>(i)].selected)
                std::swap(l[static_cast<size_t>(i)], l[static_cast<size_t>(i - 1)]);
    } else {
        if (n > 0 && l[static_cast<size_t>(n - 1)].selected)
            return;
        // Mirrored, from the bottom: with A and B selected, A B C becomes A C B, then C A B.
        for (int i = n - 2; i >= 0; --i)
            if (l[static_cast<size_t>(i)].selected)
                std::swap(l[static_cast<size_t>(i)], l[static_cast<size_t>(i + 1)]);
    }
}

void TMenuBarCfgLists::addSeparator() {
    for (TMenuBarCfgItem& i : lists_[barTools])
        i.selected = false;
    lists_[barTools].push_back({separatorText(), 0, nullptr, true});
}

void TMenuBarCfgLists::applyFilter(const TString& text) {
    filter_ = text.trimmed();
    const TString wanted = lowered(filter_);
    std::vector<TAction*> candidates;
    // Starts from visible and hidden tools alike, so a wider filter brings back what a narrower
    // one removed. The rows are rebuilt, which drops their selection.
    for (const TMenuBarCfgItem& i : lists_[availTools])
        candidates.push_back(i.action);
    candidates.insert(candidates.end(), hidden_.begin(), hidden_.end());
    hidden_.clear();
    lists_[availTools].clear();
    for (TAction* a : candidates) {
        if (!a)
            continue;
        if (lowered(actionText(a)).find(wanted) < 0)
            hidden_.push_back(a);
        else if (a->isAvailable())
            insertSorted(availTools, {actionText(a), 0, a, false});
    }
}

bool TMenuBarCfgLists::canMoveUp(int list) const {
    const std::vector<TMenuBarCfgItem>& l = lists_[list];
    // The count is tested first because front() needs a non-empty list.
    return selectedCount(list) > 0 && !l.front().selected;
}

bool TMenuBarCfgLists::canMoveDown(int list) const {
    const std::vector<TMenuBarCfgItem>& l = lists_[list];
    return selectedCount(list) > 0 && !l.back().selected;
}

std::vector<int> TMenuBarCfgLists::barGroups() const {
    std::vector<int> out;
    for (const TMenuBarCfgItem& i : lists_[barMenus])
        out.push_back(i.group);
    return out;
}

std::vector<TAction*> TMenuBarCfgLists::barActions() const {
    std::vector<TAction*> out;
    // Null actions are kept, so separators hold their places and the result can go back into load
    // as barActions.
    for (const TMenuBarCfgItem& i : lists_[barTools])
        out.push_back(i.action);
    return out;
}
