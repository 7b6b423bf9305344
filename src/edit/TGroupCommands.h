// Change items of the group commands: a group's custom centre, and its name and layers.
#pragma once

#include <cstdint>

#include "edit/TChangeList.h"
#include "foundation/TMatrix.h"
#include "foundation/TString.h"

class TSelGroupSet;

// A change to one group set; it refers to the subfile the group lives in and that one's file.
class TGroupSetItem : public TChangeItem {
public:
    explicit TGroupSetItem(TSelGroupSet* set) : set_(set) {}
    bool refersTo(const TLDSubFile* subFile) const override;
    bool refersToAny(const TLDFileList& files) const override;

protected:
    TSelGroupSet* set_;  // owned by the group manager
};

// The centre is kept in the space of the subfile the group lives in.
class TGroupCenterMutation : public TGroupSetItem {
public:
    // hasNew false: the group loses its custom centre.
    TGroupCenterMutation(TSelGroupSet* set, const TPoint3& newCentre, bool hasNew);
    void apply() override;
    bool revert() override;
    size_t memoryBytes() const override { return sizeof(*this); }

private:
    void put(const TPoint3& centre, bool has);
    TPoint3 old_, new_;
    bool hadOld_, hasNew_;
};

class TGroupPropsMutation : public TGroupSetItem {
public:
    TGroupPropsMutation(TSelGroupSet* set, const TString& name, uint32_t layers);
    void apply() override;
    bool revert() override;
    size_t memoryBytes() const override { return sizeof(*this); }

private:
    TString oldName_, newName_;
    uint32_t oldLayers_, newLayers_;
};
