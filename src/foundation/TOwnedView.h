// A read-only view of a list of owning pointers that hands out observing raw pointers, so
// that an owner can let others walk what it owns without giving the ownership away:
//
//     for (TLDSubFile* s : file.subFiles()) ...
//
// The view is valid while the list lives and keeps its size; it never changes the list.
#pragma once

#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

template <class T>
class TOwnedView {
public:
    using Owners = std::vector<std::unique_ptr<T>>;

    class iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = T*;
        using difference_type = std::ptrdiff_t;
        using pointer = T* const*;
        using reference = T*;

        iterator() = default;
        explicit iterator(typename Owners::const_iterator at) : at_(at) {}
        T* operator*() const { return at_->get(); }
        T* operator[](difference_type n) const { return at_[n].get(); }
        iterator& operator++() { ++at_; return *this; }
        iterator operator++(int) { iterator old = *this; ++at_; return old; }
        iterator& operator--() { --at_; return *this; }
        iterator operator--(int) { iterator old = *this; --at_; return old; }
        iterator& operator+=(difference_type n) { at_ += n; return *this; }
        iterator& operator-=(difference_type n) { at_ -= n; return *this; }
        friend iterator operator+(iterator it, difference_type n) { return it += n; }
        friend iterator operator+(difference_type n, iterator it) { return it += n; }
        friend iterator operator-(iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const iterator& a, const iterator& b) { return a.at_ - b.at_; }
        friend bool operator==(const iterator& a, const iterator& b) { return a.at_ == b.at_; }
        friend bool operator!=(const iterator& a, const iterator& b) { return a.at_ != b.at_; }
        friend bool operator<(const iterator& a, const iterator& b) { return a.at_ < b.at_; }
        friend bool operator>(const iterator& a, const iterator& b) { return a.at_ > b.at_; }
        friend bool operator<=(const iterator& a, const iterator& b) { return a.at_ <= b.at_; }
        friend bool operator>=(const iterator& a, const iterator& b) { return a.at_ >= b.at_; }

    private:
        typename Owners::const_iterator at_;
    };

    explicit TOwnedView(const Owners& owners) : owners_(&owners) {}

    iterator begin() const { return iterator(owners_->begin()); }
    iterator end() const { return iterator(owners_->end()); }
    int count() const { return int(owners_->size()); }
    bool isEmpty() const { return owners_->empty(); }
    // The item at i; null outside 0 .. count-1.
    T* operator[](int i) const { return i >= 0 && i < count() ? (*owners_)[size_t(i)].get() : nullptr; }

private:
    const Owners* owners_;
};
