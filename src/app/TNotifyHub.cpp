/*
 * Routes notifications to subscribed clients through one entry list per kind code. post delivers
 * in place, postQueued holds a message until the next flush, and postCrossThread parks it under a
 * mutex until drainCrossThread. Both waiting paths end in post, so the enabled and class checks
 * run again at delivery. Unsubscribing only marks entries, and compact removes them once no
 * delivery is running. Clients reach the hub through a global atomic pointer, which has to be set
 * before they subscribe.
 */
#include "app/TNotifyHub.h"

#include <string>
#include <utility>

#include "foundation/TLogManager.h"

namespace {

std::atomic<TNotifyHub*> gHub{nullptr};

bool validKind(int kind) { return kind >= 0 && kind < nkKindCount; }

// Counts a delivery in progress for as long as it lives.
class DepthGuard {
public:
    explicit DepthGuard(int& depth) : depth_(depth) { ++depth_; }
    // Runs on every way out of deliver, an exception included; a count left too high would block
    // compact for good.
    ~DepthGuard() { --depth_; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

private:
    int& depth_;
};

constexpr std::array<uint8_t, nkKindCount> groupsOfKinds() {
    std::array<uint8_t, nkKindCount> groups{};
    for (int kind = 0; kind < nkKindCount; ++kind)
        groups[static_cast<size_t>(kind)] = notifyKinds[kind].group;
    return groups;
}

// The table lists the kinds in order, so a kind's entry is found by its code.
constexpr bool kindsInOrder() {
    for (int kind = 0; kind < nkKindCount; ++kind)
        if (notifyKinds[kind].kind != kind)
            return false;
    return true;
}
// A row out of place stops the build; otherwise groupsOfKinds would silently give a kind the group
// of another.
static_assert(kindsInOrder());

}  // namespace

const std::array<uint8_t, nkKindCount> kindGroupTable = groupsOfKinds();

// The acquire load pairs with the release store below, so a thread that sees the pointer also sees
// the hub's finished construction.
TNotifyHub* notifyHub() { return gHub.load(std::memory_order_acquire); }
void setNotifyHub(TNotifyHub* hub) { gHub.store(hub, std::memory_order_release); }

// ---- TNotifyClient ----

TNotifyClient::~TNotifyClient() {
    // With the hub disabled the entries stay behind, but post then refuses to start a delivery.
    if (TNotifyHub* hub = notifyHub(); hub && hub->isEnabled())
        hub->unsubscribe(this);
}

void TNotifyClient::subscribe(TNotifyKind kind) {
    if (TNotifyHub* hub = notifyHub())
        hub->subscribe(this, kind);
}

void TNotifyClient::subscribeGroup(int group) {
    TNotifyHub* hub = notifyHub();
    if (!hub)
        return;
    for (int kind = 0; kind < nkKindCount; ++kind) {
        const int g = kindGroupTable[static_cast<size_t>(kind)];
        if (g == group)
            hub->subscribe(this, static_cast<TNotifyKind>(kind));
    }
}

// ---- TNotifyHub ----

TNotifyHub::TNotifyHub() = default;

TNotifyHub::~TNotifyHub() {
    closeCrossThread();
}

void TNotifyHub::disable() { enabled_.store(false, std::memory_order_release); }

void TNotifyHub::subscribe(TNotifyClient* client, TNotifyKind kind) {
    if (!isEnabled() || !client)
        return;
    if (!validKind(kind)) {
        logShouldNotHappen("TNotifyHub::subscribe");
        return;
    }
    TDynArray<Entry>& list = lists_[kind];
    // A dead entry of the same client does not count: the client may live again at that address.
    for (const Entry& e : list)
        if (e.client == client && e.alive)
            return;
    // Appending makes clients run in order of subscription. One added while its kind is being
    // delivered is reached by that delivery too, unless the message is handled first.
    list.add(Entry{client, 1});
}

// Removing entries here would upset a running delivery: with A, B, C, if B's handler at index 1
// removed A, C would slide to index 1 and the step to index 2 would miss it.
void TNotifyHub::unsubscribe(TNotifyClient* client) {
    for (TDynArray<Entry>& list : lists_)
        for (Entry& e : list)
            if (e.client == client)
                e.alive = 0;
    needsCompaction_ = true;
}

// Runs when a message is queued as well as when it is delivered, so a mismatch is logged while the
// poster is still on the call stack.
bool TNotifyHub::acceptsClass(const TAppNotification& msg) {
    if (notifyKindTakes(msg.kind(), msg.messageClass()))
        return true;
    const std::string what = "TNotifyHub::post (kind " + std::to_string(msg.kind()) + " posted as " +
                             notifyMessageName(msg.messageClass()) + ", expected " +
                             notifyMessageName(notifyKindMessage(msg.kind())) + ")";
    logShouldNotHappen(what.c_str());
    return false;
}

void TNotifyHub::deliver(TAppNotification& msg) {
    const int kind = msg.kind();
    if (kind < nkIdleTick || kind >= nkKindCount)
        return;
    DepthGuard depth(deliveryDepth_);
    const TDynArray<Entry>& list = lists_[kind];
    // Length and storage are read again after every call: a subscriber may subscribe others.
    for (int i = 0; i < list.count; ++i) {
        // Read just before each call, so a client that an earlier handler unsubscribed is not
        // called.
        if (!list.items[i].alive)
            continue;
        list.items[i].client->onNotify(&msg);
        // A handled message does not reach the clients further down the list.
        if (msg.isHandled())
            break;
    }
}

void TNotifyHub::post(TAppNotification& msg) {
    if (!isEnabled() || !acceptsClass(msg))
        return;
    deliver(msg);
}

void TNotifyHub::postQueued(std::unique_ptr<TAppNotification> msg) {
    if (!msg || !isEnabled() || !acceptsClass(*msg))
        return;
    queue_.push_back(std::move(msg));
    queuePending_ = true;
}

void TNotifyHub::postCrossThread(std::unique_ptr<TAppNotification> msg) {
    if (!msg || !isEnabled() || !acceptsClass(*msg))
        return;
    std::lock_guard<std::mutex> lock(crossMutex_);
    if (!crossOpen_)
        return;  // nobody to receive it: deleted here
    crossQueue_.push_back(std::move(msg));
    // Called with the mutex held, and std::mutex is not recursive: a wake function that drained
    // the queue directly would deadlock, so it can only signal the receiver.
    if (wake_)
        wake_();
}

void TNotifyHub::flush() {
    TAppNotification tick(nkIdleTick);
    post(tick);
    if (queuePending_)
        deliverQueue();
    // In a flush nested inside a handler the depth is above 0; the flag then stays set for a later
    // outer pass.
    if (needsCompaction_ && deliveryDepth_ == 0)
        compact();
}

void TNotifyHub::deliverQueue() {
    std::vector<std::unique_ptr<TAppNotification>> pending;
    // Messages that handlers queue meanwhile land in the emptied queue_ and wait for another pass,
    // so this loop always has a fixed length.
    pending.swap(queue_);
    // Cleared before delivering, because a handler's postQueued sets it again and that must last.
    queuePending_ = false;
    for (std::unique_ptr<TAppNotification>& msg : pending)
        if (msg->isValid())
            post(*msg);
}

void TNotifyHub::compact() {
    if (deliveryDepth_ > 0)
        return;  // an outer delivery walks these lists
    for (TDynArray<Entry>& list : lists_) {
        // Packs the live entries forward in place and in order: live, dead, live becomes two
        // entries, with the third moved to index 1.
        int kept = 0;
        for (int i = 0; i < list.count; ++i)
            if (list.items[i].alive)
                list.items[kept++] = list.items[i];
        list.count = kept;
    }
    needsCompaction_ = false;
}

void TNotifyHub::openCrossThread(Wake wake) {
    std::lock_guard<std::mutex> lock(crossMutex_);
    wake_ = std::move(wake);
    crossOpen_ = true;
}

void TNotifyHub::closeCrossThread() {
    // Declared outside the locked block, so the messages are destroyed after the mutex is
    // released.
    std::vector<std::unique_ptr<TAppNotification>> dropped;
    {
        std::lock_guard<std::mutex> lock(crossMutex_);
        crossOpen_ = false;
        wake_ = nullptr;
        dropped.swap(crossQueue_);
    }
}

bool TNotifyHub::crossThreadOpen() const {
    std::lock_guard<std::mutex> lock(crossMutex_);
    return crossOpen_;
}

int TNotifyHub::drainCrossThread() {
    std::vector<std::unique_ptr<TAppNotification>> pending;
    {
        // The lock covers only the swap, so handlers may post cross-thread during the delivery
        // below.
        std::lock_guard<std::mutex> lock(crossMutex_);
        pending.swap(crossQueue_);
    }
    for (std::unique_ptr<TAppNotification>& msg : pending)
        if (msg->isValid())
            post(*msg);
    // Counts messages skipped as no longer valid too.
    return static_cast<int>(pending.size());
}

int TNotifyHub::listLength(int kind) const { return validKind(kind) ? lists_[kind].count : 0; }

int TNotifyHub::aliveCount(int kind) const {
    if (!validKind(kind))
        return 0;
    int n = 0;
    for (const Entry& e : lists_[kind])
        n += e.alive ? 1 : 0;
    return n;
}

void postOnHub(int kind) {
    if (TNotifyHub* hub = notifyHub()) {
        TAppNotification msg(kind);
        hub->post(msg);
    }
}

void notifyKind40() { postOnHub(nkHiddenLines); }

void onAniTimer() {
    if (TNotifyHub* hub = notifyHub())
        hub->postCrossThread(std::make_unique<TAnimNotification>(nkAnimationTick, TAnimationNotice{}));
}
