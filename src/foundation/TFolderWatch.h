// Watching folders for changes made by other programs: what a platform watcher reports and
// how it is driven. The platform watcher (foundation/wx) implements TFolderWatcher and
// reports to a TFolderChangeReceiver; the file monitor of the library drives it and receives.
#pragma once

#include "foundation/TString.h"

// The kinds of change that are reported; deletions and other events are not.
enum TFileChangeType : int {
    fctCreate = 0,
    fctChange = 1,
    fctRename = 2,  // the file was renamed; its new path is reported
    fctAttrib = 3
};

inline const char* fileChangeTypeName(int type) {
    static const char* const names[4] = {"create", "change", "rename", "attrib"};
    return type >= 0 && type < 4 ? names[type] : "";
}

class TFolderChangeReceiver {
public:
    virtual ~TFolderChangeReceiver() = default;
    // A file in a watched folder changed; path is an internal ("\") path.
    virtual void onFileChange(const TString& path, TFileChangeType type) = 0;
};

class TFolderWatcher {
public:
    virtual ~TFolderWatcher() = default;
    // Starts or stops watching a folder (internal path); false when the platform refused.
    virtual bool addFolder(const TString& folder) = 0;
    virtual bool removeFolder(const TString& folder) = 0;
};
