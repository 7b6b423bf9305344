/*
 * Links the notification hub with the library manager, window states, the file monitor and the
 * document. The clients subscribe in their constructors and turn messages into plain calls. An
 * outside file change takes a round trip: the monitor's host posts it, subscribers such as the
 * library client attach reactions to the message, and the host then passes these to the monitor
 * and announces them. This relies on the hub delivering a post before it returns.
 */
#include "app/TAppHubClients.h"

#include "app/TScriptActivity.h"
#include "foundation/TWinState.h"
#include "ldraw/library/TLDrawManager.h"
#include "ldraw/model/TLDNotifications.h"
#include "render/TRenderNotification.h"

TLibraryHubClient::TLibraryHubClient(TLDrawManager& manager) : manager_(manager) {
    subscribe(nkRenderSettings);
    subscribe(nkLDrawOption);
    subscribe(nkIdleTick);
    subscribe(nkFileChanged);
}

void TLibraryHubClient::onNotify(TAppNotification* msg) {
    if (msg->kind() == nkIdleTick) {
        manager_.onIdle();
        return;
    }
    // Both the message type and its kind must fit before the payload is read; a message that fits
    // no branch is ignored.
    if (auto* render = notificationCast<TRenderNotification>(msg); render && msg->kind() == nkRenderSettings) {
        manager_.onRenderSettings(render->payload().renderer != nullptr);
        return;
    }
    if (auto* option = notificationCast<TLDFileNotification>(msg); option && msg->kind() == nkLDrawOption) {
        manager_.onOptionChanged(option->payload().secondCode);
        return;
    }
    auto* change = notificationCast<TFileChangeNotification>(msg);
    if (!change || msg->kind() != nkFileChanged)
        return;
    // Comparing the counts shows whether the manager itself added something: with 2 reactions from
    // earlier subscribers and 3 afterwards the change is claimed, with 2 and 2 it stays open to
    // others.
    const int before = change->reactions().count();
    manager_.onFileChanged(change->path(), change->reactions());
    if (change->reactions().count() > before)
        change->setHandled();  // a file of the library: nobody else reloads it
}

TWinStateClient::TWinStateClient(TWinState& state) : state_(state) { subscribe(nkIdleTick); }

void TWinStateClient::onNotify(TAppNotification* msg) { state_.onNotify(msg->kind()); }

THubFileMonitorHost::THubFileMonitorHost(std::function<bool()> mainWindowExists, WatcherFactory makeWatcher,
                                         std::function<void()> processReloads)
    : mainWindowExists_(std::move(mainWindowExists)),
      makeWatcher_(std::move(makeWatcher)),
      processReloads_(std::move(processReloads)) {}

bool THubFileMonitorHost::scriptsOrAnimationsActive() const { return scriptsOrAnimationsRunning(); }

void THubFileMonitorHost::consultClients(const TString& path, TFileChangeType type, bool isFolder,
                                         TFileChangeList& reactions) {
    TNotifyHub* hub = notifyHub();
    // Without a hub nobody is asked, and the monitor's list stays as it was.
    if (!hub)
        return;
    TFileChangeNotification change(nkFileChanged, static_cast<int>(type), path, isFolder);
    hub->post(change);
    // The monitor takes the reactions over; each is announced with the reaction riding along.
    std::vector<TFileChangeReaction*> taken;
    for (int i = 0; i < change.reactions().count(); ++i)
        taken.push_back(change.reactions().at(i));
    // The message's list is emptied before the pointers enter the monitor's list, so no reaction
    // sits in both; the local copy carries them across.
    change.reactions().clear();
    for (TFileChangeReaction* r : taken)
        reactions.add(r);
    // A separate loop, so that the monitor's list is complete before the first subscriber hears of
    // a scheduled reaction.
    for (TFileChangeReaction* r : taken) {
        TFileChangeNotification scheduled(nkFileChangeScheduled, r);
        hub->post(scheduled);
    }
}

std::unique_ptr<TFolderWatcher> THubFileMonitorHost::createWatcher(TFolderChangeReceiver* receiver) {
    // Returns null when no factory was given, so the caller must be ready to go without a watcher.
    return makeWatcher_ ? makeWatcher_(receiver) : nullptr;
}

void THubFileMonitorHost::processScheduledReloads() {
    if (processReloads_)
        processReloads_();
}

void TDocHubNotifier::post(TAppNotification& msg) {
    // With no hub set the message is simply dropped.
    if (TNotifyHub* hub = notifyHub())
        hub->post(msg);
}
