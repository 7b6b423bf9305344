// The group kinds over the base: "basic" (a hand-made list, sorted or in file order, and the
// background-sync protocol the computed kinds use), "sysRoot" (the bins of the part bin
// folder), "dirList" (the group files of one folder), "filter" (the entries of an inventory
// that pass its rules, computed on a loading worker) and "search" (every part and template).
#pragma once

#include <atomic>

#include "bins/TPartBinGroup.h"
#include "bins/TPartBinRules.h"
#include "ldraw/library/TLDJobs.h"

class TIniValueIO;
class TLogSink;
class TStringList;

// Tidies a folder key read from a group file: trimmed, '/' turned into '\' and a non-empty one
// ended with '\'. False when it then lies outside the part bin's folder.
bool partBinTidyFolderKey(TString& key);
// Reads or writes a folder option of a group file; a folder read from outside the part bin's
// folder is cleared with the warning (its %s: the folder).
void partBinFolderOptionIO(TIniValueIO& options, bool read, const char* name, TString& folder, TLogSink* log,
                           const char* outsideWarning);

class TPartBinBasicGroup : public TPartBinGroup {
public:
    enum TSortOn : int { soNone = 0, soName = 1, soDescription = 2, soId = 3, soTimeStamp = 4, soCount = 5 };

    TPartBinBasicGroup(TPartBin& bin, const TString& name, TPartBinGroupItem* parentRef, int kind);

    bool isSorted() const override { return sortOn != soNone; }
    int compareItems(const TPartBinItemBase& a, const TPartBinItemBase& b) const override;
    bool optionsIO(TPartBinGroupFile& file, bool read, TLogSink* log) override;
    bool itemsIO(TPartBinGroupFile& file, TLogSink* log) override { return readItemLines(file, log); }
    void loadChildren() override;
    void requestSync() override;

    virtual void needsSync(bool& wanted) { (void)wanted; }
    // Worker thread.
    virtual void syncOnWorker() {}
    // GUI thread, after the worker half.
    virtual void syncDone() {}
    virtual bool hasSortOptions() const { return true; }

    // The loading pool's job of this group.
    TLDGroupJob& job() { return job_; }

    int sortOn = soNone;
    bool sortDesc = false;
    bool sortCaseInSens = true;

private:
    class Job : public TLDGroupJob {
    public:
        explicit Job(TPartBinBasicGroup& group) : group_(group) {}
        void syncContent() override;
        void finishSync() override;

    private:
        TPartBinBasicGroup& group_;
    };
    Job job_;
};

class TPartBinRootGroup : public TPartBinGroup {
public:
    TPartBinRootGroup(TPartBin& bin, const TString& name);

    bool isSorted() const override { return sorted; }
    int compareItems(const TPartBinItemBase& a, const TPartBinItemBase& b) const override;
    bool optionsIO(TPartBinGroupFile& file, bool read, TLogSink* log) override;
    bool itemsIO(TPartBinGroupFile& file, TLogSink* log) override;
    bool sortsAfterLoad() const override { return true; }
    // The bin scan: the sub-folders of the part bin folder holding "root.pbg", not ignored.
    void syncBins();

    std::vector<TString> ignore;
    bool sorted = true;
    bool sortInsens = true;
};

class TPartBinDirListGroup : public TPartBinBasicGroup {
public:
    using TPartBinBasicGroup::TPartBinBasicGroup;

    bool optionsIO(TPartBinGroupFile& file, bool read, TLogSink* log) override;
    bool sortsAfterLoad() const override { return false; }
    bool isOutdated(int64_t stamp) override;
    void updateContent() override;
    // The listed folder with its trailing separator; empty without listGroupsIn.
    TString listFolder() const;
    void updateList();

    TString listGroupsIn;
    std::vector<TString> exclude;
};

class TPartBinFilterGroup : public TPartBinBasicGroup {
public:
    using TPartBinBasicGroup::TPartBinBasicGroup;

    bool optionsIO(TPartBinGroupFile& file, bool read, TLogSink* log) override;
    bool sortsAfterLoad() const override { return false; }
    bool needsResync(int64_t stamp) override;
    void onFileChanged(TLDFile* file, bool wasTemplate, bool isTemplate) override;
    void needsSync(bool& wanted) override { wanted = true; }
    void syncOnWorker() override;
    void syncDone() override;

    // Appends a part entry when the entry passes the rules (to the list given).
    bool testEntry(const TPartInventoryItem* entry, TLDSubFile* subFile, ItemList& into, int generation);
    bool parseRule(const TString& line, TLogSink* log);
    // Worker half and GUI half in one go, on this thread (benchmarks and tests).
    void syncNow();

    int sourceInv = 0;
    TPartBinRuleList rules;

private:
    ItemList pending_;  // the worker's new part entries, taken over by syncDone
    bool pendingReady_ = false;
};

class TPartBinSearchGroup : public TPartBinBasicGroup {
public:
    using TPartBinBasicGroup::TPartBinBasicGroup;

    bool persistsItems() const override { return false; }
    bool itemsIO(TPartBinGroupFile& file, TLogSink* log) override;
    bool keepsStoredOrder() const override { return false; }
    void allowSearch(bool& allowed) override { allowed = false; }
    // A sync after the inventories changed lists them again.
    void syncPhase(bool begin) override;
    // Every part, then every template.
    void listInventories();

private:
    int listed_[2] = {-1, -1};  // the inventories' generations listed
};
