/*
 * Holds two plain containers for the file monitor: reactions as unowned pointers with a back link
 * to their list, and folder paths with request counts. Adding sets the back link and removing or
 * taking over resets it, while clearing leaves it untouched. Watch counts go by the exact path,
 * although findPath and findWatch ignore ASCII case.
 */
#include "ldraw/library/TFileChangeList.h"

#include <algorithm>

TFileChangeReaction::~TFileChangeReaction() = default;

bool TFileChangeReaction::isFor(const std::vector<TLDFile*>& /*files*/) const { return false; }

// ---------------------------------------------------------------------------------------------

TFileChangeList::~TFileChangeList() = default;

void TFileChangeList::add(TFileChangeReaction* reaction) {
    if (!reaction)
        return;
    reaction->setList(this);
    items_.push_back(reaction);
}

bool TFileChangeList::remove(TFileChangeReaction* reaction) {
    auto it = std::find(items_.begin(), items_.end(), reaction);
    if (it == items_.end())
        return false;
    items_.erase(it);
    // The reaction may have been added to another list since, and that newer link must survive
    // this removal.
    if (reaction->list() == this)
        reaction->setList(nullptr);
    return true;
}

void TFileChangeList::takeFrom(TFileChangeList& other) {
    if (&other == this)
        return;
    // The swap hands this vector to other, so the old entries must go first or other would receive
    // them.
    items_.clear();
    items_.swap(other.items_);
    for (TFileChangeReaction* r : items_)
        r->setList(this);
}

int TFileChangeList::findPath(const TString& path) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i]->path().equals(path, true))
            return static_cast<int>(i);
    return -1;
}

// ---------------------------------------------------------------------------------------------

int TFileWatchList::findWatch(const TString& path) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].path.equals(path, true))
            return static_cast<int>(i);
    return -1;
}

int TFileWatchList::findExact(const TString& path) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].path == path)
            return static_cast<int>(i);
    return -1;
}

bool TFileWatchList::addRef(const TString& path) {
    const int i = findExact(path);
    if (i < 0)
        return false;
    ++items_[static_cast<size_t>(i)].refs;
    return true;
}

void TFileWatchList::addNew(const TString& path) {
    // A path already listed gains a request instead of a second entry.
    if (!addRef(path))
        items_.push_back(Item{path, 1});
}

int TFileWatchList::release(const TString& path) {
    const int i = findExact(path);
    if (i < 0)
        return -1;
    // With refs 2 the first release answers 1 and keeps the entry; the second reaches 0 and erases
    // it.
    const int left = --items_[static_cast<size_t>(i)].refs;
    if (left <= 0) {
        items_.erase(items_.begin() + i);
        return 0;
    }
    return left;
}
