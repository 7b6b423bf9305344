// What the library manager asks of the subsystems above it: the notification hub, the editing
// manager, the renderer, the bins, the inventories and the file monitor. Each is a small
// interface the upper layer implements and installs (TLDrawManager::setLinks); tests fake them.
// With a link absent the manager does without: nothing is posted, announced, drawn or watched.
#pragma once

#include <vector>

#include "foundation/TString.h"
#include "ldraw/model/TLDNotifications.h"

class TLDFile;
class TLDSubFile;
struct TLDrawSettings;
class TLibraryDialogs;
class TLibraryQuestions;
class TLDImageCache;

// The notification hub: delivers before post returns; the manager keeps the notification.
class TLDNotifyPoster {
public:
    virtual ~TLDNotifyPoster() = default;
    virtual void post(TLDFileNotification& msg) = 0;
};

// The editing manager.
class TLDEditorLink {
public:
    virtual ~TLDEditorLink() = default;
    // A file finished loading (internal files are not announced): sessions waiting for it take it up.
    virtual void fileLoaded(TLDFile* file) = 0;
    // Opens a file again after a reload closed it; it gets a new edit session.
    virtual bool reopenFile(const TString& path) = 0;
    // The default horizontal field of view of the editing views, in degrees.
    virtual double horFOV() const = 0;
    // Every window is to be drawn again.
    virtual void redrawAll() = 0;
    // A subfile an edit changed is evaluated again for the current step of its edit session.
    virtual void refreshSubFile(TLDSubFile* subFile) = 0;
};

// The renderer.
class TLDRenderLink {
public:
    virtual ~TLDRenderLink() = default;
    // Worker thread: builds the render data of a subfile at mesh level; false when that failed.
    virtual bool prepData(TLDSubFile* subFile) = 0;
    // Conditional-edge render methods 1 (vertex shader) and 2 (geometry shader) need the driver.
    virtual bool conEdgeMethodAvailable(int method) const = 0;
    virtual int msaaSampleCnt() const = 0;
};

// The render preparation of subfiles (the render layer): on a loading worker, builds the
// render data of a subfile at mesh level from the settings snapshot taken when the job
// started; false when that failed. Installed, it does the work of the renderer's prepData.
class TLDPrepLink {
public:
    virtual ~TLDPrepLink() = default;
    virtual bool prepData(TLDSubFile* subFile, const TLDrawSettings& settings) = 0;
    // The calling worker has no job left: the scratch it kept for its next preparation may go.
    virtual void workerIdle() {}
    // GUI thread: the subfile's prepared mesh (one made of its whole tree when it has none)
    // written as a JSON mesh dump; false when nothing could be written, with why said in
    // reason (a text for the user; empty when only the file could not be written).
    virtual bool writeMeshJson(TLDSubFile* subFile, const TLDrawSettings& settings, const TString& fileName,
                               TString& reason) {
        (void)subFile;
        (void)settings;
        (void)fileName;
        (void)reason;
        return false;
    }
};

// The colour bin and the part bin.
class TLDBinLink {
public:
    virtual ~TLDBinLink() = default;
    virtual void refreshColorGroups() = 0;
    // A part bin group batch finished: the part bin refreshes.
    virtual void finishGroupSync() = 0;
};

// The part and template inventories.
class TPartInventoryItem;

class TLDInventoryLink {
public:
    virtual ~TLDInventoryLink() = default;
    // A header batch finished: the inventories are brought up to date and saved.
    virtual void saveInventories() = 0;
    // The templates inventory's item of a lower-case name; null when there is none.
    virtual TPartInventoryItem* findTemplate(const TString& nameLower) {
        (void)nameLower;
        return nullptr;
    }
};

// The file monitor: folders watched for outside changes, counted per request.
class TLDFileWatcher {
public:
    virtual ~TLDFileWatcher() = default;
    virtual void watchFolder(const TString& folder, bool add) = 0;
    // Deletes the reactions waiting for a path (ignoring case); answers how many are left.
    virtual int dropPendingFor(const TString& path) = 0;
    // Whether a reaction is scheduled for a path (ignoring case), also one of the batch being
    // processed: a value >= 0 when so, -1 when none.
    virtual int findPending(const TString& path) const = 0;
};

class TLDrawManager;

// The OpenGL data the renderer made for the library's files (the buffers of their meshes and
// the textures), let go of when a display option changes how they are drawn.
class TLDGLDataLink {
public:
    virtual ~TLDGLDataLink() = default;
    // The renderer draws from buffer objects.
    virtual bool buffersInUse() const = 0;
    // Under the GUI's OpenGL context: the GL data of the meshes of every registered file and
    // of the textures; answers the number of meshes that had some.
    virtual int releaseGLData(TLDrawManager& manager) = 0;
    // Every window is drawn again.
    virtual void redrawAll() = 0;
};

struct TLDManagerLinks {
    TLDNotifyPoster* hub = nullptr;
    TLDEditorLink* editor = nullptr;
    TLDRenderLink* renderer = nullptr;
    TLDPrepLink* preparer = nullptr;
    TLDBinLink* bins = nullptr;
    TLDInventoryLink* inventories = nullptr;
    TLDFileWatcher* watcher = nullptr;
    TLibraryQuestions* questions = nullptr;  // TLibraryQuestions.h
    TLibraryDialogs* dialogs = nullptr;      // TLibraryQuestions.h
    TLDGLDataLink* glData = nullptr;
    TLDImageCache* images = nullptr;  // TLDImageCache.h: TEXMAP pictures
};
