// The background work of the library manager: the four job kinds of the loading pool, the
// kinds of the results that come back to the GUI thread, and what the pool asks of its owner.
#pragma once

class TLDFile;
class TLDSubFile;

// The kind of a result record of the manager's result list.
enum TLDResultKind : int {
    rkFileLoaded = 0,       // a file finished loading (on its main subfile)
    rkPrepRequest = 1,      // a subfile needs (new) render preparation
    rkPrepared = 2,         // a preparation finished; value 1 on success, 0 on failure
    rkColorsChanged = 3,    // the colour table changed
    rkHeaderLoaded = 4,     // one inventory header was read
    rkHeaderBatchDone = 5,  // the last header of a batch was read (or the batch was empty)
    rkGroupSynced = 6,      // one part bin group was synchronised
    rkGroupBatchDone = 7    // the last group of a batch was synchronised (or the batch was empty)
};

// An inventory item whose library file header is read in the background.
class TLDHeaderJob {
public:
    virtual ~TLDHeaderJob() = default;
    // Worker thread: reads the header.
    virtual void loadHeader() = 0;
    // GUI thread, when the result is taken in: the item is up to date.
    virtual void headerDone() = 0;
};

// A part bin group whose content is rebuilt in the background.
class TLDGroupJob {
public:
    virtual ~TLDGroupJob() = default;
    // Worker thread: rebuilds the content from the group's rules.
    virtual void syncContent() = 0;
    // GUI thread, when the result is taken in: the group takes the new content over.
    virtual void finishSync() = 0;
};

// What the loading pool needs of its owner (the library manager; tests fake it). The posting
// operations and the two job bodies run on worker threads; processResults on the thread that
// waits for the pool.
class TLDPoolOwner {
public:
    virtual ~TLDPoolOwner() = default;
    virtual void postResult(TLDSubFile* subFile, TLDResultKind kind, int value) = 0;
    virtual void postInventoryResult(TLDHeaderJob* item, TLDResultKind kind) = 0;
    virtual void postPartBinResult(TLDGroupJob* group, TLDResultKind kind) = 0;
    // Takes the posted results in; true when a load or preparation finished or one was queued.
    virtual bool processResults() = 0;
    // The file load job: reads the file (TLDFile::load).
    virtual void loadFile(TLDFile* file) = 0;
    // The preparation job: builds the render data of the subfile; false when that failed.
    virtual bool prepData(TLDSubFile* subFile) = 0;
    // A worker ran out of jobs and is about to wait: what it kept for its next job may go.
    virtual void workerIdle() {}
};
