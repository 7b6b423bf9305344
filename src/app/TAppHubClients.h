// The hub's side of the managers that know nothing of it: subscribers that hand the kinds a
// manager listens to over to its own calls, and the file monitor's host, which consults the
// program's subscribers through the hub.
//
// Threads: GUI thread only.
#pragma once

#include <functional>
#include <memory>

#include "app/TNotifyHub.h"
#include "ldraw/library/TFileMonitor.h"
#include "ldraw/model/TLDServices.h"

class TLDrawManager;
class TWinState;

// The library manager hears the idle tick (scheduled reloads), every outside change of a
// watched file (kind 6), which it claims when it adds a reload reaction, and the display
// options that make it release GL data and drop prepared meshes (kinds 16 and 27).
class TLibraryHubClient : public TNotifyClient {
public:
    explicit TLibraryHubClient(TLDrawManager& manager);
    void onNotify(TAppNotification* msg) override;

private:
    TLDrawManager& manager_;
};

// A window state follows its window on every idle tick while the window is bound.
class TWinStateClient : public TNotifyClient {
public:
    explicit TWinStateClient(TWinState& state);
    void onNotify(TAppNotification* msg) override;

private:
    TWinState& state_;
};

// The file monitor's host: an outside change goes to every subscriber of kind 6, which attach
// their reactions; then each reaction taken is announced as a kind-7 notification. The watcher
// is made by the shell (it needs the toolkit's event loop), once the main window exists.
class THubFileMonitorHost : public TFileMonitorHost {
public:
    using WatcherFactory = std::function<std::unique_ptr<TFolderWatcher>(TFolderChangeReceiver*)>;

    THubFileMonitorHost(std::function<bool()> mainWindowExists, WatcherFactory makeWatcher,
                        std::function<void()> processReloads);

    bool mainWindowExists() const override { return mainWindowExists_ && mainWindowExists_(); }
    bool scriptsOrAnimationsActive() const override;
    void consultClients(const TString& path, TFileChangeType type, bool isFolder,
                        TFileChangeList& reactions) override;
    std::unique_ptr<TFolderWatcher> createWatcher(TFolderChangeReceiver* receiver) override;
    void processScheduledReloads() override;

private:
    std::function<bool()> mainWindowExists_;
    WatcherFactory makeWatcher_;
    std::function<void()> processReloads_;
};

// The document's notifications (kind 8: line flags of a subfile changed; kind 26: a subfile
// let go of its render data), delivered at once.
class TDocHubNotifier : public TLDNotifier {
public:
    void post(TAppNotification& msg) override;
};
