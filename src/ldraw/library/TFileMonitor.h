// The file monitor: watches the folders of the files the program has open, asks the interested
// parts of the program ("clients") whether a file changed by another program concerns them,
// collects their reactions in one pending batch and carries them out after the user confirmed
// them in the reload list, when the application is activated.
//
// The platform watcher (made through the host once the main window exists) reports changes to
// onFileChange; tests inject them there. The shell hands in the notifications: application
// activated (onActivated), idle tick (onIdle) and files about to close (onFilesClosing).
//
// Threads: GUI thread only; no locks.
#pragma once

#include <memory>
#include <vector>

#include "foundation/TFolderWatch.h"
#include "ldraw/library/TFileChangeList.h"
#include "ldraw/library/TLDManagerLinks.h"

class TFileReloadList;
class TLibraryQuestions;

// What the monitor needs of the application shell.
class TFileMonitorHost {
public:
    virtual ~TFileMonitorHost() = default;
    // The platform watcher may start only once the main window exists.
    virtual bool mainWindowExists() const = 0;
    // An animation plays or a script runs: processing waits until they are done.
    virtual bool scriptsOrAnimationsActive() const = 0;
    // The synchronous "a watched file changed" notification: every client that cares adds its
    // reactions (new objects, which the monitor takes over).
    virtual void consultClients(const TString& path, TFileChangeType type, bool isFolder,
                                TFileChangeList& reactions) = 0;
    // The platform watcher, reporting to receiver; null when it cannot be made.
    virtual std::unique_ptr<TFolderWatcher> createWatcher(TFolderChangeReceiver* receiver) = 0;
    // After a batch: the library manager carries out the reloads its reactions scheduled.
    virtual void processScheduledReloads() = 0;
};

class TFileMonitor : public TFolderChangeReceiver, public TLDFileWatcher {
public:
    TFileMonitor(TFileMonitorHost* host, TLibraryQuestions* questions);
    ~TFileMonitor() override;
    TFileMonitor(const TFileMonitor&) = delete;
    TFileMonitor& operator=(const TFileMonitor&) = delete;

    // Reference-counted watching of a folder; false for an empty path, a missing folder, a
    // folder the watcher refused, or a removal of a folder not watched. Before the main window
    // exists the folder is kept and watched from the first idle tick after it does.
    bool setWatched(const TString& path, bool add);
    void watchFolder(const TString& folder, bool add) override { setWatched(folder, add); }

    // A file in a watched folder changed.
    void onFileChange(const TString& path, TFileChangeType type) override;

    void onActivated() { processExternalChanges(); }
    // Retries a batch that had to wait for animations or scripts.
    // Also starts the watches asked for before the main window existed.
    void onIdle() {
        startWaitingWatches();
        if (deferred_)
            processExternalChanges();
    }
    // Reactions that concern files about to close are dropped.
    void onFilesClosing(const std::vector<TLDFile*>& files);

    // Asks the user about the pending batch and carries out the wanted reactions.
    void processExternalChanges();

    // Deletes the pending reactions for a path (ignoring case); answers how many are left. The
    // batch being processed is not touched.
    int dropPendingFor(const TString& path) override;
    // The pending reaction with that path ignoring case: its index, -1 when none. While a
    // batch is processed, its wanted reactions follow the pending ones (their reloads are
    // still to come).
    int findPending(const TString& path) const override;
    // The pending reaction with that id, null when it is gone.
    TFileChangeReaction* findPendingById(int id) const;
    // The pending reactions in order (not owned by the caller).
    void copyPending(std::vector<TFileChangeReaction*>& out) const;
    int pendingCount() const { return static_cast<int>(pending_.size()); }

    // Stops watching every folder and deletes every pending reaction; with log, also the
    // watcher, in a logged task.
    void stopAll(bool log);

    const TFileWatchList& watchList() const { return watched_; }
    bool hasWatcher() const { return watcher_ != nullptr; }
    bool deferred() const { return deferred_; }
    // The reload list while it is shown, else null.
    TFileReloadList* openReloadList() const { return reloadList_; }

private:
    bool addWatch(const TString& path);
    bool removeWatch(const TString& path);
    void startWaitingWatches();
    // Deletes the pending reaction at the index; an open reload list loses its row.
    void erasePending(size_t index);
    // The index in the pending list alone, -1 when none.
    int pendingIndex(const TString& path) const;

    TFileMonitorHost* host_;
    TLibraryQuestions* questions_;
    std::unique_ptr<TFolderWatcher> watcher_;
    TFileWatchList watched_;
    std::vector<std::unique_ptr<TFileChangeReaction>> pending_;
    const std::vector<std::unique_ptr<TFileChangeReaction>>* batch_ = nullptr;  // being processed
    int nextId_ = 1;
    bool deferred_ = false;
    bool waiting_ = false;  // watched_ holds folders no watcher has been given yet
    TFileReloadList* reloadList_ = nullptr;
};
