// What assigning a part to a line (a part dropped on it) would change. The line makes it; the
// edit session wraps it in an undoable change group of its kind and commits it.
#pragma once

class TLDLineBase;

class TLDAssignPartChange {
public:
    virtual ~TLDAssignPartChange() = default;
    // Kind code of the change group that carries the change.
    virtual int changeKind() const = 0;
    virtual TLDLineBase* target() const = 0;
    // Gives the line its new state, respectively its old one again.
    virtual void apply() = 0;
    virtual void revert() = 0;
};
