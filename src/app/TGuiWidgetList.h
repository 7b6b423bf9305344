// A list of widget pointers that owns nothing: removing an entry or destroying the list never
// deletes a widget.
#pragma once

#include <algorithm>
#include <utility>
#include <vector>

class TGuiWidget;

class TGuiWidgetList {
public:
    int count() const { return static_cast<int>(items_.size()); }
    bool isEmpty() const { return items_.empty(); }
    TGuiWidget* at(int i) const { return items_[static_cast<size_t>(i)]; }
    int indexOf(const TGuiWidget* w) const {
        auto it = std::find(items_.begin(), items_.end(), w);
        return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
    }
    bool contains(const TGuiWidget* w) const { return indexOf(w) >= 0; }
    void add(TGuiWidget* w) { items_.push_back(w); }
    void insert(int index, TGuiWidget* w) { items_.insert(items_.begin() + index, w); }
    void removeAt(int index) { items_.erase(items_.begin() + index); }
    // False when the widget is not in the list.
    bool remove(const TGuiWidget* w) {
        const int i = indexOf(w);
        if (i < 0)
            return false;
        removeAt(i);
        return true;
    }
    void clear() { items_.clear(); }
    // Takes the entries over, leaving this list empty.
    std::vector<TGuiWidget*> takeAll() { return std::exchange(items_, {}); }
    std::vector<TGuiWidget*>::const_iterator begin() const { return items_.begin(); }
    std::vector<TGuiWidget*>::const_iterator end() const { return items_.end(); }

private:
    std::vector<TGuiWidget*> items_;
};
