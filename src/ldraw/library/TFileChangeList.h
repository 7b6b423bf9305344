// What the file monitor keeps about outside changes to the files the program has open:
// reactions to changed files (one subclass per client, such as the library manager's reload
// item), the lists that hold them, and the reference-counted list of watched folders.
// The monitor itself (platform watcher, notifications, reload dialog) is built on top of them.
//
// Threads: used on the GUI thread only; no locks.
#pragma once

#include <vector>

#include "foundation/TString.h"

class TFileChangeList;
class TLDFile;
class TLogSink;

// One scheduled reaction to a changed file.
class TFileChangeReaction {
public:
    explicit TFileChangeReaction(const TString& path, bool wanted = true) : wanted_(wanted), path_(path) {}
    virtual ~TFileChangeReaction();
    TFileChangeReaction(const TFileChangeReaction&) = delete;
    TFileChangeReaction& operator=(const TFileChangeReaction&) = delete;

    // Carries the reaction out; answers whether it succeeded.
    virtual bool execute(TLogSink* log) = 0;
    // Whether the reaction concerns one of these files, which are about to close.
    virtual bool isFor(const std::vector<TLDFile*>& files) const;

    // To be carried out.
    bool wanted() const { return wanted_; }
    void setWanted(bool wanted) { wanted_ = wanted; }
    // Of the changed file.
    const TString& path() const { return path_; }
    // The list that holds it.
    TFileChangeList* list() const { return list_; }
    void setList(TFileChangeList* list) { list_ = list; }
    // Given by the file monitor when it schedules the reaction.
    int id() const { return id_; }
    void setId(int id) { id_ = id; }

private:
    bool wanted_;
    TString path_;
    TFileChangeList* list_ = nullptr;
    int id_ = 0;
};

// An ordered list of reactions it does not own: whoever processes them deletes them.
class TFileChangeList {
public:
    TFileChangeList() = default;
    virtual ~TFileChangeList();
    TFileChangeList(const TFileChangeList&) = delete;
    TFileChangeList& operator=(const TFileChangeList&) = delete;

    int count() const { return static_cast<int>(items_.size()); }
    TFileChangeReaction* at(int index) const { return items_[static_cast<size_t>(index)]; }
    // Appends a reaction, which now records this list as its own.
    void add(TFileChangeReaction* reaction);
    // Takes the reaction out of the list (it is not deleted); false when the list does not hold it.
    bool remove(TFileChangeReaction* reaction);
    // Forgets every reaction (none is deleted).
    void clear() { items_.clear(); }
    // Replaces this list's reactions by all of other's, in their order; other is left empty.
    void takeFrom(TFileChangeList& other);
    // The first reaction whose path equals path ignoring ASCII case, -1 when none.
    int findPath(const TString& path) const;

private:
    std::vector<TFileChangeReaction*> items_;
};

// The folders being watched, each with the number of requests that asked for it.
class TFileWatchList {
public:
    int count() const { return static_cast<int>(items_.size()); }
    const TString& pathAt(int index) const { return items_[static_cast<size_t>(index)].path; }
    int refCountAt(int index) const { return items_[static_cast<size_t>(index)].refs; }

    // The first watched folder whose path equals path ignoring ASCII case, -1 when none.
    int findWatch(const TString& path) const;
    // Counts one more request for a folder already watched (exact comparison): true. False for a
    // folder not watched yet, which the caller starts watching and then adds with addNew.
    bool addRef(const TString& path);
    void addNew(const TString& path);
    // Counts one request less; answers the requests left (0: the entry is gone and the caller
    // stops watching), -1 when the folder is not watched.
    int release(const TString& path);
    void clear() { items_.clear(); }

private:
    struct Item {
        TString path;
        int refs;
    };
    int findExact(const TString& path) const;

    std::vector<Item> items_;
};
