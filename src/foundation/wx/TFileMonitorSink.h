// The platform side of the file monitor: the toolkit's file-system watcher (inotify on Linux),
// which needs a running event loop. It turns the toolkit's events into TFileChangeType changes
// with internal paths and reports them to its receiver.
#pragma once

#include <wx/fswatcher.h>

#include "foundation/TFolderWatch.h"

class TFileMonitorSink : public wxFileSystemWatcher, public TFolderWatcher {
public:
    explicit TFileMonitorSink(TFolderChangeReceiver* receiver);
    ~TFileMonitorSink() override;
    TFileMonitorSink(const TFileMonitorSink&) = delete;
    TFileMonitorSink& operator=(const TFileMonitorSink&) = delete;

    // Watches the folder for creation, renaming and modification of its files.
    bool addFolder(const TString& folder) override;
    bool removeFolder(const TString& folder) override;

    // The change a toolkit event stands for: false for the kinds that are ignored (deletion,
    // access, warnings, combinations). Editors that save by writing a new file and renaming it
    // over the old one give a rename whose new path is the changed file, so a rename reports
    // newPath. Paths are native on the way in and internal on the way out.
    static bool translate(int changeFlags, const wxString& path, const wxString& newPath, TString& outPath,
                          TFileChangeType& outType);

    void onFileSystemEvent(wxFileSystemWatcherEvent& event);

private:
    TFolderChangeReceiver* receiver_;
    bool busy_ = false;  // a change is being handled: a client may run a nested event loop
};
