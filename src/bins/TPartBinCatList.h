// The category-list group kind ("catList"): one filter group per part category of an
// inventory, each stored as its own group file under "storeGroupsIn" and selecting every part
// of its category. The catList's rules ("all" and "category" only) decide which categories get
// a group; the sort options and rule lines every generated group receives live in its file.
//
// Threads: GUI thread.
#pragma once

#include <vector>

#include "bins/TPartBinGroupKinds.h"

class TPartBinCatListGroup : public TPartBinBasicGroup {
public:
    using TPartBinBasicGroup::TPartBinBasicGroup;

    bool optionsIO(TPartBinGroupFile& file, bool read, TLogSink* log) override;
    bool itemsIO(TPartBinGroupFile& file, TLogSink* log) override;
    bool sortsAfterLoad() const override { return false; }
    bool isOutdated(int64_t stamp) override;
    void updateContent() override;
    void updateCatGroups();

    TString storeGroupsIn;  // folder form ("...\") or empty
    int sourceInv = 0;
    int basicSortOn = soNone;
    bool basicSortDesc = false;
    bool basicSortCaseInSens = true;
    std::vector<TString> basicCatRules;
    TPartBinRuleList rules;
};
