// The lists the editing manager answers many times per frame: which subfiles, and which
// {subfile, colour} pairs, its sessions use. Each list is rebuilt only when its dirty flag is
// set (the editing manager sets them whenever sessions, steps or content change) and answered
// unchanged otherwise. Each list keeps one answer per set of arguments, so callers asking with
// different arguments never see each other's answer. The sessions come through TEditUsageSource,
// which the editing manager implements.
//
// Threads: GUI thread.
#pragma once

#include <memory>
#include <vector>

#include "ldraw/library/TPartUsageList.h"

class TLDSubFile;

// The open edit sessions as the usage lists see them.
class TEditUsageSource {
public:
    virtual ~TEditUsageSource() = default;
    virtual int sessionCount() const = 0;
    virtual TLDSubFile* sessionSubFile(int index) const = 0;
    // The current session's index, -1 when there is none.
    virtual int currentSession() const = 0;
    // The number of STEP lines of the session's subfile plus 1, 0 while it loads.
    virtual int sessionStepCount(int index) const = 0;
};

class TEditUsageLists {
public:
    enum TList : int { ulUsed, ulFile, ulSessionToStep, ulSessionUsageToStep, ulSession, ulSessionUsage, ulCount };

    explicit TEditUsageLists(const TEditUsageSource* source) : source_(source) {}

    void markDirty(TList list) {
        dirty_[list] = true;
        stale_[list] = allVariants;
        ++version_;
    }
    void markAllDirty();
    // Moves whenever a list may have changed (a list is marked dirty).
    int version() const { return version_; }
    // Marked dirty and not answered since.
    bool isDirty(TList list) const { return dirty_[list]; }

    // Every open session's subfile (once) followed by every subfile it reaches.
    const std::vector<TLDSubFile*>& getUsedSubFiles(bool includeParts);
    // The subfiles of the current session's file; withUsed adds what each of them reaches.
    const std::vector<TLDSubFile*>& getFileSubFiles(bool withUsed, bool includeParts);
    // What the current session's subfile reaches up to its step count, respectively without limit.
    const std::vector<TLDSubFile*>& getSessionSubFilesToStep(bool recursive, bool includeParts);
    const std::vector<TLDSubFile*>& getSessionSubFiles(bool recursive, bool includeParts);
    // The usage of the current session's subfile, up to its step count, respectively without limit.
    const TPartUsageList& getSessionUsageToStep(bool recursive, bool includeParts, bool checkVisibility);
    const TPartUsageList& getSessionUsage(bool recursive, bool includeParts, bool checkVisibility);

private:
    // The arguments of a question, up to three flags, as the index of its answer.
    static constexpr int variantCount = 8;
    static constexpr unsigned allVariants = (1u << variantCount) - 1;
    static int variant(bool a, bool b = false, bool c = false) { return (a ? 1 : 0) | (b ? 2 : 0) | (c ? 4 : 0); }
    // The list of a kind and arguments, made on first use; true when it must be filled.
    std::vector<TLDSubFile*>& subFiles(TList list, int which, bool& fill);
    TPartUsageList& usage(TList list, int which, bool& fill);
    // Appends subFile unless held, then what it reaches.
    void addReached(std::vector<TLDSubFile*>& out, TLDSubFile* subFile, bool includeParts) const;
    TLDSubFile* currentSubFile(int& stepCount) const;
    // What the current session's subfile reaches, up to its step count when toStep.
    const std::vector<TLDSubFile*>& sessionSubFiles(TList list, bool toStep, bool recursive, bool includeParts);
    const TPartUsageList& sessionUsage(TList list, bool toStep, bool recursive, bool includeParts,
                                       bool checkVisibility);

    const TEditUsageSource* source_;
    std::unique_ptr<std::vector<TLDSubFile*>> lists_[ulCount][variantCount];
    std::unique_ptr<TPartUsageList> usages_[ulCount][variantCount];
    bool dirty_[ulCount] = {true, true, true, true, true, true};
    // Per list, one bit per arguments' answer still to be refilled.
    unsigned stale_[ulCount] = {allVariants, allVariants, allVariants, allVariants, allVariants, allVariants};
    int version_ = 0;
};
