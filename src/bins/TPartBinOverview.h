// The overview group kind ("overview"): the parts and submodels the open edit sessions use,
// chosen by rules over usage ("all", "bomItemKind", "sesKind", "current"); with "showColors" or
// "showCounts" the current session's bill of materials instead, one entry per part and colour
// with its count. Never stored: rebuilt from the editing manager's lists when next used after
// a change, and kept up to date item by item while single lines are added on screen.
//
// Threads: GUI thread.
#pragma once

#include <memory>
#include <vector>

#include "app/TNotifyHub.h"
#include "bins/TPartBinGroupKinds.h"

class TLDrawColor;
class TPartBinOverviewGroup;
class TPartUsageList;

// One entry the rules test: a used subfile, its colour (or none) and how often.
struct TPartBinUsageEntry {
    TLDSubFile* subFile = nullptr;
    TLDrawColor* color = nullptr;
    int64_t count = 0;
};

class TPartBinUsageRule {
public:
    virtual ~TPartBinUsageRule() = default;
    virtual void argsIO(const TString& text) { (void)text; }
    virtual bool matches(const TPartBinUsageEntry& entry) = 0;
    void applyStep(const TPartBinUsageEntry& entry, bool& result, bool& goOn);

    int kind = 0;
    int type = 0;
    bool negated = false;
    int64_t foundCount = 0;
    TPartBinOverviewGroup* group = nullptr;
};

// "all": every entry.
class TPartBinUsageAllRule : public TPartBinUsageRule {
public:
    bool matches(const TPartBinUsageEntry&) override { return true; }
};

// "bomItemKind": part-level (generated parts too) or model-level files; 2 (no argument) never.
class TPartBinBomItemKindRule : public TPartBinUsageRule {
public:
    void argsIO(const TString& text) override;
    bool matches(const TPartBinUsageEntry& entry) override;
    int itemKind = 2;
};

// "sesKind": the kind of the session editing the file (0 model, 1 part, 2 path, 3 spring), 4
// (no argument) when none does.
class TPartBinSessionKindRule : public TPartBinUsageRule {
public:
    void argsIO(const TString& text) override;
    bool matches(const TPartBinUsageEntry& entry) override;
    int sessionKind = 4;
};

// "current": in the current file, session or step (scope) at a depth (top, fullTree, bomTree),
// through the editing manager's cached lists; in BOM mode foundCount is the entry's count there.
class TPartBinCurrentRule : public TPartBinUsageRule {
public:
    void argsIO(const TString& text) override;
    bool matches(const TPartBinUsageEntry& entry) override;
    // Takes the lists of the scope and depth again (BOM mode of the group decides which).
    void refreshLists();

    int scope = 0;
    int depth = 0;
    int seenListsVersion = -1;

private:
    const TPartUsageList* usage_ = nullptr;
    const std::vector<TLDSubFile*>* subFiles_ = nullptr;
    const void* seenManager_ = nullptr;
};

class TPartBinOverviewGroup : public TPartBinBasicGroup, public TNotifyClient {
public:
    TPartBinOverviewGroup(TPartBin& bin, const TString& name, TPartBinGroupItem* parentRef);

    void syncContent() override;
    bool readsItems() const override { return false; }
    bool persistsItems() const override { return false; }
    bool hasFile() const override { return false; }
    bool optionsIO(TPartBinGroupFile& file, bool read, TLogSink* log) override;
    bool usesTimeStamps() const override { return false; }
    bool sortsAfterLoad() const override { return false; }
    bool keepsStoredOrder() const override { return false; }
    void syncPhase(bool begin) override;
    bool followsSession() const override { return true; }
    void onNotify(TAppNotification* msg) override;

    bool bomMode() const { return showColors || showCounts; }
    bool testEntry(const TPartBinUsageEntry& entry, bool add);
    void addEntryItem(const TPartBinUsageEntry& entry, int64_t count);
    bool addUsedParts(TLDSubFile* subFile, TLDrawColor* color);
    int findItemOfSubFile(const TLDSubFile* subFile);
    int findItemOfEntry(const TPartBinUsageEntry& entry);
    // Set pendingSync, the versions and the notice: the shown grid rebuilds.
    void refresh();
    // Parses a rule line; null (with a warning) for a kind this group does not take.
    std::unique_ptr<TPartBinUsageRule> parseRule(const TString& line, TLogSink* log);

    bool showColors = false;
    bool showCounts = false;
    bool usesSession = false;
    bool usesStep = false;
    bool usesTree = false;
    bool fullTree = false;
    std::vector<std::unique_ptr<TPartBinUsageRule>> rules;

private:
    void changeGroup(int kind, TAppNotification* msg);
};
