// The six box lengths of a marker as one undoable change (its handle drags).
#pragma once

#include <algorithm>

#include "edit/TChangeItems.h"

class TMarkerMetaLine;

class TMarkerLengthsMutation : public TLineItem {
public:
    // Made before the first write, so that an undo puts the line's unchanged state back too.
    TMarkerLengthsMutation(TMarkerMetaLine* marker, const int oldLengths[6], const int newLengths[6]);
    void setNewLengths(const int lengths[6]) { std::copy(lengths, lengths + 6, new_); }
    bool changesAnything() const { return !std::equal(old_, old_ + 6, new_); }
    void apply() override;
    bool revert() override;
    TLDLineBase* getTarget() const override { return line_; }
    size_t memoryBytes() const override { return sizeof(*this) + textBytes(); }

private:
    bool set(const int lengths[6]);

    int old_[6];
    int new_[6];
};
