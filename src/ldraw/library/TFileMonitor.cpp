/*
 * Turns folder change reports into a batch of owned reactions and carries them out once the user
 * has agreed. setWatched counts requests per folder, onFileChange gathers the clients' reactions
 * in pending_, and processExternalChanges offers them in a reload list and runs the wanted ones.
 * While that list is open, reloadList_ must hear of each reaction that is scheduled or erased.
 * While a batch runs, batch_ points to it so that findPending still sees its reactions.
 */
#include "ldraw/library/TFileMonitor.h"

#include <utility>

#include "foundation/TLogManager.h"
#include "ldraw/library/LibraryPaths.h"
#include "ldraw/library/TFileReloadList.h"
#include "ldraw/library/TLibraryQuestions.h"

TFileMonitor::TFileMonitor(TFileMonitorHost* host, TLibraryQuestions* questions)
    : host_(host), questions_(questions) {}

TFileMonitor::~TFileMonitor() { stopAll(true); }

bool TFileMonitor::setWatched(const TString& path, bool add) {
    if (path.isEmpty())
        return false;
    if (add) {
        // Only the first request reaches the watcher; later ones raise the count without checking
        // again that the folder exists.
        if (watched_.addRef(path))
            return true;
        if (!folderExists(path)) {
            logMessage(defaultLog(), logLevelWarning,
                       "\"%s\" does not exists, will not add it to the file change watch list.",
                       ldlib::shownPath(path).c_str());
            return false;
        }
        TLogWriter log(logLevelProgress, TLogWriter::closeWithResult, "Adding \"%s\" to file change watch list.",
                       ldlib::shownPath(path).c_str());
        if (!watcher_ && (!host_ || !host_->mainWindowExists())) {
            // Folders asked for during the start-up are watched from the first idle tick on.
            logMessage(&log, logLevelInfo, "The main window does not exist yet, watching starts once it does.");
            watched_.addNew(path);
            waiting_ = true;
            return true;
        }
        if (!addWatch(path)) {
            logMessage(&log, logLevelError, "Path watch add operation failed.");
            return false;
        }
        // Listed only after the watcher accepted the folder, so a refusal leaves no entry that
        // later requests would merely count up.
        watched_.addNew(path);
        return true;
    }
    const int left = watched_.release(path);
    if (left < 0)
        return false;
    if (left == 0) {
        TLogWriter log(logLevelProgress, TLogWriter::closeDone, "Removing \"%s\" from file change watch list.",
                       ldlib::shownPath(path).c_str());
        removeWatch(path);
    }
    return true;
}

// Creates the watcher for the first folder and keeps it for later ones. Fails when the window does
// not exist, the host makes no watcher or the watcher refuses the folder.
bool TFileMonitor::addWatch(const TString& path) {
    if (!watcher_) {
        TLogWriter log(logLevelProgress, TLogWriter::closeDone, "Creating/starting file monitor");
        if (!host_ || !host_->mainWindowExists()) {
            logMessage(&log, logLevelWarning,
                       "The main dialog is not yet created, Will not start monitoring at this point as it might "
                       "cause problems in some os depended implementations.");
            return false;
        }
        watcher_ = host_->createWatcher(this);
        if (!watcher_)
            return false;
    }
    return watcher_->addFolder(path);
}

void TFileMonitor::startWaitingWatches() {
    if (!waiting_ || !host_ || !host_->mainWindowExists())
        return;
    // Cleared up front, so later idle ticks return at once until setWatched has to postpone a
    // folder again.
    waiting_ = false;
    for (int i = 0; i < watched_.count(); ++i) {
        if (watched_.refCountAt(i) <= 0)
            continue;
        const TString path = watched_.pathAt(i);
        TLogWriter log(logLevelProgress, TLogWriter::closeWithResult, "Adding \"%s\" to file change watch list.",
                       ldlib::shownPath(path).c_str());
        if (!addWatch(path))
            logMessage(&log, logLevelError, "Path watch add operation failed.");
    }
}

bool TFileMonitor::removeWatch(const TString& path) { return watcher_ && watcher_->removeFolder(path); }

void TFileMonitor::onFileChange(const TString& path, TFileChangeType type) {
    TLogWriter log(logLevelProgress, TLogWriter::closeDone, "File change event");
    logMessage(&log, logLevelProgress, "Notify (%s) for \"%s\".", fileChangeTypeName(type),
               ldlib::shownPath(path).c_str());
    // One pending reaction for a path covers further events on it. The batch being processed is
    // not consulted, so a change that arrives meanwhile is scheduled anew.
    if (pendingIndex(path) >= 0) {
        logMessage(&log, logLevelInfo, "A similar event is already scheduled, skipping.");
        return;
    }
    logMessage(&log, logLevelInfo, "Consulting clients...");
    TFileChangeList added;
    if (host_)
        host_->consultClients(path, type, folderExists(path), added);
    if (added.count() == 0) {
        logMessage(&log, logLevelInfo, "Event is not relevant, ignoring.");
        return;
    }
    logMessage(&log, logLevelProgress, "Event is needed by a client, schedule for batch processing.");
    // The list does not own its reactions, so they are collected here first and then handed to
    // pending_, which deletes them.
    std::vector<TFileChangeReaction*> taken;
    for (int i = 0; i < added.count(); ++i)
        taken.push_back(added.at(i));
    added.clear();
    for (TFileChangeReaction* r : taken) {
        // The list that held the reaction is a local of this call, so the back link must not
        // outlive it.
        r->setList(nullptr);
        // The id must be set before reactionScheduled copies it into a row, as the row later finds
        // its reaction by that id.
        r->setId(nextId_++);
        pending_.emplace_back(r);
        if (reloadList_)
            reloadList_->reactionScheduled(*r);
    }
}

void TFileMonitor::onFilesClosing(const std::vector<TLDFile*>& files) {
    // Runs backwards so that an erasure shifts only entries already visited: with 3 entries i
    // takes 2, 1, 0, and with none the loop ends at once.
    for (size_t i = pending_.size(); i-- > 0;)
        if (pending_[i]->isFor(files))
            erasePending(i);
}

void TFileMonitor::processExternalChanges() {
    const bool busy = host_ && host_->scriptsOrAnimationsActive();
    // A deferred batch is retried on each idle tick; returning here keeps those retries out of the
    // log while the scripts or animations go on.
    if (busy && deferred_)
        return;
    TLogWriter log(logLevelProgress, TLogWriter::closeDone, "Process external changes");
    if (!watcher_ || pending_.empty()) {
        logMessage(&log, logLevelInfo, "Nothing to do.");
        return;
    }
    if (busy) {
        logMessage(&log, logLevelInfo,
                   "Animation and or scripts are active, processing will start after those are done.");
        deferred_ = true;
        return;
    }
    deferred_ = false;
    // A list already shown (activation inside its modal loop) keeps the batch for later.
    if (reloadList_ || !questions_)
        return;
    logMessage(&log, logLevelProgress, "Consulting user.");
    bool shown = false;
    {
        TFileReloadList list(*this, questions_);
        // Set only while the dialog runs, so that changes arriving in its modal loop update the
        // rows. It must be reset before the local list is destroyed.
        reloadList_ = &list;
        shown = questions_->runFileReloadDlg(list);
        reloadList_ = nullptr;
    }
    // The batch stays in pending_, so a later activation asks about it again.
    if (!shown)
        return;
    logMessage(&log, logLevelProgress, "Processing wanted events.");
    std::vector<std::unique_ptr<TFileChangeReaction>> work;
    // The batch moves to a local, so whatever is scheduled or dropped while its reactions run
    // alters pending_ and not the vector being walked.
    work.swap(pending_);
    logMessage(&log, logLevelInfo, "%i files pending", static_cast<int>(work.size()));
    // A reaction may open a question whose loop runs a batch of its own.
    const std::vector<std::unique_ptr<TFileChangeReaction>>* const outer = std::exchange(batch_, &work);
    for (const auto& r : work) {
        if (r->wanted()) {
            logMessage(&log, logLevelInfo, "Processing \"%s\".", ldlib::shownPath(r->path()).c_str());
            r->execute(&log);
        } else {
            logMessage(&log, logLevelInfo, "Ignoring \"%s\" per client's request.", ldlib::shownPath(r->path()).c_str());
        }
    }
    // Restores the enclosing batch, or null at the outermost level, before the reactions are
    // deleted; findPending would otherwise read a batch that is gone.
    batch_ = outer;
    work.clear();
    // Called even when no reaction was wanted.
    if (host_)
        host_->processScheduledReloads();
}

void TFileMonitor::erasePending(size_t index) {
    // Read first, because the erase deletes the reaction and the reload list still needs the id to
    // find the row.
    const int id = pending_[index]->id();
    pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(index));
    if (reloadList_)
        reloadList_->reactionDropped(id);
}

int TFileMonitor::dropPendingFor(const TString& path) {
    for (size_t i = pending_.size(); i-- > 0;)
        if (pending_[i]->path().equals(path, true))
            erasePending(i);
    return pendingCount();
}

int TFileMonitor::pendingIndex(const TString& path) const {
    for (size_t i = 0; i < pending_.size(); ++i)
        if (pending_[i]->path().equals(path, true))
            return static_cast<int>(i);
    return -1;
}

int TFileMonitor::findPending(const TString& path) const {
    const int i = pendingIndex(path);
    if (i >= 0 || !batch_)
        return i;
    // Batch entries are numbered after the pending ones: with 2 pending, a match at batch position
    // 1 answers 3. The result is therefore not always an index into pending_.
    for (size_t k = 0; k < batch_->size(); ++k)
        if ((*batch_)[k]->wanted() && (*batch_)[k]->path().equals(path, true))
            return pendingCount() + static_cast<int>(k);
    return -1;
}

TFileChangeReaction* TFileMonitor::findPendingById(int id) const {
    for (const auto& r : pending_)
        if (r->id() == id)
            return r.get();
    return nullptr;
}

void TFileMonitor::copyPending(std::vector<TFileChangeReaction*>& out) const {
    out.clear();
    for (const auto& r : pending_)
        out.push_back(r.get());
}

void TFileMonitor::stopAll(bool log) {
    // The folders are handed back while watched_ still holds their paths.
    if (watcher_)
        for (int i = 0; i < watched_.count(); ++i)
            if (watched_.refCountAt(i) > 0)
                watcher_->removeFolder(watched_.pathAt(i));
    watched_.clear();
    waiting_ = false;
    // Goes through erasePending so that an open reload list loses its rows too.
    while (!pending_.empty())
        erasePending(pending_.size() - 1);
    // Without log the watcher stays, and a later setWatched uses it again.
    if (log) {
        TLogWriter task(logLevelProgress, TLogWriter::closeDone, "Stopping/disposing file monitor");
        watcher_.reset();
    }
}
