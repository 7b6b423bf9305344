// The notification hub: the one channel through which the subsystems announce changes.
// A subscriber derives from TNotifyClient and subscribes to kind codes; a poster hands a
// notification to the hub, which delivers it
//   - at once, before post returns: the caller keeps the notification (usually on its stack)
//     and may read what the subscribers left in it;
//   - queued: at the next idle pass (flush), after the idle tick; the hub owns and deletes it;
//   - cross-thread: from any thread, to the thread that drains the cross-thread queue (the GUI
//     thread), while a receiver has the queue open; the hub owns and deletes it.
// Every kind is posted with the one message class the kind table names (TNotifyKinds.h); a
// notification of another class is logged as a fault and not delivered.
//
// Threads. Everything but postCrossThread, crossThreadOpen and the global pointer runs on the
// GUI thread and takes no lock. The cross-thread queue has its own lock; closing it clears the
// open flag under that lock, so no post reaches a receiver after its close returned.
//
// Delivery is re-entrant: a subscriber may post, subscribe or unsubscribe while it is called.
// Unsubscribing only marks entries dead; dead entries are removed at the end of an idle pass
// that runs outside every delivery, so a nested idle pass (a modal dialog's event loop) never
// shortens a list that an outer delivery is walking.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "app/TAppNotification.h"
#include "foundation/TNotifyKinds.h"
#include "foundation/TDynArray.h"

class TNotifyHub;

class TNotifyClient {
public:
    TNotifyClient() = default;
    // Unsubscribes from every kind when the global hub exists and is enabled.
    virtual ~TNotifyClient();
    TNotifyClient(const TNotifyClient&) = delete;
    TNotifyClient& operator=(const TNotifyClient&) = delete;

    // Called on the GUI thread for every delivered notification of a subscribed kind.
    virtual void onNotify(TAppNotification* msg) { (void)msg; }

    // At the global hub; nothing when there is none.
    void subscribe(TNotifyKind kind);
    // Every kind whose group is the given one, in ascending order.
    void subscribeGroup(int group);
};

// The group of every kind code 0 to 130, from the kind table.
extern const std::array<uint8_t, nkKindCount> kindGroupTable;

class TNotifyHub {
public:
    // Asked on the posting thread whenever a cross-thread notification was queued; it must
    // make the receiving thread call drainCrossThread soon. It runs under the queue's lock and
    // must not post.
    using Wake = std::function<void()>;

    TNotifyHub();
    ~TNotifyHub();  // notifications still waiting are deleted undelivered
    TNotifyHub(const TNotifyHub&) = delete;
    TNotifyHub& operator=(const TNotifyHub&) = delete;

    bool isEnabled() const { return enabled_.load(std::memory_order_acquire); }
    // From here on nothing is posted or subscribed (shutdown, before the managers go).
    void disable();

    void subscribe(TNotifyClient* client, TNotifyKind kind);
    void unsubscribe(TNotifyClient* client);

    // Delivers now; the caller keeps msg and reads it afterwards.
    void post(TAppNotification& msg);
    // For the next idle pass. Deleted at once when the hub is disabled.
    void postQueued(std::unique_ptr<TAppNotification> msg);
    // Any thread. Deleted at once when the queue is closed or the hub disabled.
    void postCrossThread(std::unique_ptr<TAppNotification> msg);

    // Whether msg's class is the one its kind is posted with; a mismatch is logged.
    static bool acceptsClass(const TAppNotification& msg);

    // The idle pass: the idle tick, then the queued notifications, then (outside every
    // delivery) the removal of dead subscriptions.
    void flush();
    void deliverQueue();
    void compact();

    // The receiver of cross-thread notifications opens the queue when it exists and closes it
    // when it goes; closing drops what is still waiting.
    void openCrossThread(Wake wake);
    void closeCrossThread();
    bool crossThreadOpen() const;
    // On the receiving thread: delivers what other threads posted, in posting order (each
    // when still valid), and deletes it. Answers the number taken from the queue.
    int drainCrossThread();

    // Inspection.
    int listLength(int kind) const;     // entries, dead ones included
    int aliveCount(int kind) const;     // live subscriptions
    bool needsCompaction() const { return needsCompaction_; }
    int queuedCount() const { return static_cast<int>(queue_.size()); }
    int deliveryDepth() const { return deliveryDepth_; }

private:
    struct Entry {
        TNotifyClient* client;
        uint8_t alive;
    };

    void deliver(TAppNotification& msg);

    std::atomic<bool> enabled_{true};
    bool needsCompaction_ = false;
    bool queuePending_ = false;
    int deliveryDepth_ = 0;
    TDynArray<Entry> lists_[nkKindCount];
    std::vector<std::unique_ptr<TAppNotification>> queue_;

    mutable std::mutex crossMutex_;
    bool crossOpen_ = false;
    Wake wake_;
    std::vector<std::unique_ptr<TAppNotification>> crossQueue_;
};

// The global hub; null before start-up creates it and after shutdown deletes it.
TNotifyHub* notifyHub();
void setNotifyHub(TNotifyHub* hub);

// Posts a plain notification of kind on the global hub at once, when there is one.
void postOnHub(int kind);
// Posts a Notification of kind carrying payload on the global hub at once, when there is one.
template <class Notification, class Payload>
void postOnHub(int kind, const Payload& payload) {
    TNotifyHub* hub = notifyHub();
    if (!hub)
        return;
    Notification msg(kind, payload);
    hub->post(msg);
}

// A plain kind-40 notification, delivered at once (the session's hidden-line groups changed).
void notifyKind40();
// The animation tick: a kind-122 notification posted cross-thread. Any thread.
void onAniTimer();
