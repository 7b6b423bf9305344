// Change items of the group commands: a group's custom centre, and its name and layers.
#pragma once

#include <cstdint>

#include "edit/TChangeList.h"
#include "foundation/TMatrix.h"
#include "foundation/TString.h"

class TSelGroupSet;

// The centre is kept in the space of the subfile the group lives in.
class TGroupCenterMutation : public TChangeItem {
public:
    // hasNew false: the group loses its custom centre.
    TGroupCenterMutation(TSelGroupSet* set, const TPoint3& newCentre, bool hasNew);
    void apply() override;
    bool revert() override;
    bool refersTo(const TLDSubFile* subFile) const override;
    bool refersToAny(const TLDFileList& files) const override;
    size_t memoryBytes() const override { return sizeof(*this); }

private:
    void put(const TPoint3& centre, bool has);
    TSelGroupSet* set_;  // owned by the group manager
    TPoint3 old_, new_;
    bool hadOld_, hasNew_;
};

class TGroupPropsMutation : public TChangeItem {
public:
    TGroupPropsMutation(TSelGroupSet* set, const TString& name, uint32_t layers);
    void apply() override;
    bool revert() override;
    bool refersTo(const TLDSubFile* subFile) const override;
    bool refersToAny(const TLDFileList& files) const override;
    size_t memoryBytes() const override { return sizeof(*this); }

private:
    TSelGroupSet* set_;
    TString oldName_, newName_;
    uint32_t oldLayers_, newLayers_;
};
