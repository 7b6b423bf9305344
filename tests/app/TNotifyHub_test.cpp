/*
 * Exercises the hub that carries notifications from posters to subscribed clients. A post reaches
 * the subscribers at once, a queued post waits for an idle pass run by flush, and a cross-thread
 * post waits until the receiving thread drains its queue. The tests pin down delivery order, what
 * happens when clients come and go during a delivery, and that the hub frees what it was given in
 * each case where it refuses or drops it. Two further tests compare the kind and group tables with
 * ranges written out by hand, so a new or moved kind has to be entered in both places.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "app/TLDHubPoster.h"
#include "app/TNotifyHub.h"
#include "bins/TBinNotifications.h"
#include "support/LogCapture.h"
#include "edit/TEditNotifications.h"
#include "script/TScriptNotifications.h"
#include "view/TViewNotifications.h"

namespace {

// Two kinds posted as plain notifications.
constexpr TNotifyKind kindA = nkEnvSettingChanged;
// The recorded lines contain the numeric kinds: kindA appears as 4 and kindB as 5.
constexpr TNotifyKind kindB = nkGuiTemplateLoaded;

// Installs a fresh global hub for one test.
class HubTest : public ::testing::Test {
protected:
    // Clients subscribe without naming a hub, so this one has to be the global hub before a test
    // body runs.
    void SetUp() override { setNotifyHub(&hub); }
    void TearDown() override {
        // The cross-thread queue is closed while the hub is still the global one; the hub itself
        // is destroyed later, with the fixture.
        hub.closeCrossThread();
        setNotifyHub(nullptr);
    }
    TNotifyHub hub;
};

// Records what reaches it, in order across every recorder of a test.
struct Recorder : TNotifyClient {
    Recorder(std::vector<std::string>& log, std::string name) : log(log), name(std::move(name)) {}
    void onNotify(TAppNotification* msg) override {
        // The line is written before the action runs, so a delivery is on record even when the
        // action deletes clients, posts again or stops the delivery.
        log.push_back(name + ":" + std::to_string(msg->kind()));
        if (action)
            action(msg);
    }
    // Held by reference: several recorders write to one vector, which must outlive them, and their
    // lines show the order between clients.
    std::vector<std::string>& log;
    std::string name;
    std::function<void(TAppNotification*)> action;
};

// Counts deletions, so the tests see that every notification the hub took over is freed once.
// It passes for the class its kind is posted with.
struct Counted : TAppNotification {
    // Atomic because a notification refused after the close is freed on the thread that posted it.
    // The count is shared by all tests, so each one that reads it sets it to zero first.
    static std::atomic<int> deleted;
    Counted(int kind, int value, bool valid = true) : TAppNotification(kind), value(value), valid(valid) {}
    ~Counted() override { deleted.fetch_add(1); }
    // Answers the class that the kind table expects for this kind. Without that the hub would
    // refuse the object as posted with the wrong class.
    TNotifyMessage messageClass() const override { return notifyKindMessage(kind()); }
    bool isValid() override { return valid; }
    int value;
    bool valid;
};
std::atomic<int> Counted::deleted{0};

TEST_F(HubTest, DuplicateSubscriptionDeliversOnceAndANewClientAtAnOldAddressStartsAfresh) {
    std::vector<std::string> log;
    // Raw storage lets the test place two recorders one after the other at exactly the same
    // address, which the heap would not guarantee.
    alignas(Recorder) unsigned char slot[sizeof(Recorder)];
    auto* first = new (slot) Recorder(log, "first");
    first->subscribe(kindA);
    first->subscribe(kindA);
    // A direct post leaves ownership with the caller, so the same object on the stack can be
    // posted again below.
    TAppNotification msg(kindA);
    hub.post(msg);
    EXPECT_EQ(log, std::vector<std::string>{"first:4"});

    first->~Recorder();
    // The list still has the entry of the first recorder. If the hub compared addresses alone, it
    // would take this subscription for a duplicate and the second recorder would get nothing.
    auto* second = new (slot) Recorder(log, "second");  // same address, before any idle pass
    second->subscribe(kindA);
    EXPECT_EQ(hub.listLength(kindA), 2);  // the dead entry stays until compaction
    log.clear();
    hub.post(msg);
    EXPECT_EQ(log, std::vector<std::string>{"second:4"});
    hub.flush();
    EXPECT_EQ(hub.listLength(kindA), 1);
    second->subscribe(kindA);  // still alive: no duplicate behind the compacted entry
    EXPECT_EQ(hub.aliveCount(kindA), 1);
    // Placement new needs an explicit destructor call, here while both the log and the hub still
    // exist.
    second->~Recorder();
}

TEST_F(HubTest, HandledStopsLaterSubscribersAndThePosterSeesIt) {
    std::vector<std::string> log;
    Recorder a(log, "a"), b(log, "b"), c(log, "c");
    a.subscribe(kindA);
    b.subscribe(kindA);
    c.subscribe(kindA);
    // The second of three subscribers handles the message, so c has to stay out of the log, and
    // the mark is read from the poster's own object.
    b.action = [](TAppNotification* m) { m->setHandled(); };
    TAppNotification msg(kindA);
    hub.post(msg);
    EXPECT_TRUE(msg.isHandled());
    EXPECT_EQ(log, (std::vector<std::string>{"a:4", "b:4"}));
}

// Nothing is posted with kinds 0 and 1: such a post is a fault and reaches nobody.
TEST_F(HubTest, KindsBelowTwoReachNobody) {
    zarvo_test::LogCapture capture;
    zarvo_test::ExpectShouldNotHappen expected;
    std::vector<std::string> log;
    Recorder a(log, "a");
    // The recorder subscribes to both kinds, so an empty log shows that the posts were refused and
    // not just that nobody was listening.
    a.subscribe(nkNone);
    a.subscribe(nkNeverPosted);
    TAppNotification zero(0), one(1);
    hub.post(zero);
    hub.post(one);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(capture.contains("kind 0 posted as TAppNotification, expected none")) << capture.dump();
}

TEST_F(HubTest, SubscriberDeletedDuringDeliveryIsNotCalled) {
    std::vector<std::string> log;
    Recorder a(log, "a");
    auto* victim = new Recorder(log, "victim");
    Recorder c(log, "c");
    a.subscribe(kindA);
    victim->subscribe(kindA);
    c.subscribe(kindA);
    // The victim is next in the list when it is deleted. Its entry has to remain in place as a
    // dead one, so that c keeps its position and is still reached.
    a.action = [&](TAppNotification*) {
        delete victim;
        victim = nullptr;
    };
    TAppNotification msg(kindA);
    hub.post(msg);
    EXPECT_EQ(log, (std::vector<std::string>{"a:4", "c:4"}));
    EXPECT_TRUE(hub.needsCompaction());
    hub.flush();
    EXPECT_FALSE(hub.needsCompaction());
    // Three entries were subscribed; the idle pass removes the dead one and leaves those of a and
    // c.
    EXPECT_EQ(hub.listLength(kindA), 2);
}

TEST_F(HubTest, SubscriptionAddedDuringDeliveryBehindThePositionIsDeliveredTo) {
    std::vector<std::string> log;
    Recorder a(log, "a"), late(log, "late");
    a.subscribe(kindA);
    // The new entry goes to the end of the list being walked. The walk therefore has to look at
    // the current length, not at the one it started with.
    a.action = [&](TAppNotification*) { late.subscribe(kindA); };
    TAppNotification msg(kindA);
    hub.post(msg);
    EXPECT_EQ(log, (std::vector<std::string>{"a:4", "late:4"}));
}

// A modal dialog opened inside a delivery runs idle passes; they must not shorten the list
// that the outer delivery walks, or the subscriber behind the current one is skipped.
TEST_F(HubTest, NestedIdlePassDoesNotCompactListsAnOuterDeliveryWalks) {
    std::vector<std::string> log;
    auto* gone = new Recorder(log, "gone");
    Recorder modal(log, "modal"), after(log, "after");
    gone->subscribe(kindA);
    modal.subscribe(kindA);
    after.subscribe(kindA);
    // The dead entry is at index 0, modal at 1 and after at 2. Compacting now would move after to
    // index 1, and a walk going on to index 2 would miss it.
    delete gone;  // dead entry in front of the current position
    modal.action = [&](TAppNotification* m) {
        if (m->kind() == kindA)
            hub.flush();  // the dialog's idle pass
    };
    TAppNotification msg(kindA);
    hub.post(msg);
    EXPECT_EQ(log, (std::vector<std::string>{"modal:4", "after:4"}));
    // The nested pass has to leave the request standing, or the dead entry would stay in the list
    // with nothing to trigger its removal.
    EXPECT_TRUE(hub.needsCompaction());  // left for the next outer idle pass
    hub.flush();
    EXPECT_FALSE(hub.needsCompaction());
    EXPECT_EQ(hub.listLength(kindA), 2);
}

TEST_F(HubTest, UnsubscribeCoversEveryKindKindZeroIncluded) {
    std::vector<std::string> log;
    auto* r = new Recorder(log, "r");
    // Group 0 holds kinds 0 and 1. Kind 0 is the edge case, as code that treats zero as no kind
    // would leave its entry behind.
    r->subscribeGroup(0);
    r->subscribe(nkMacroRemoved);
    EXPECT_EQ(hub.aliveCount(0), 1);
    EXPECT_EQ(hub.aliveCount(1), 1);
    delete r;
    hub.flush();
    // Goes over the whole range of kinds, so an entry left in any list is reported with its kind.
    for (int kind = 0; kind < nkKindCount; ++kind)
        EXPECT_EQ(hub.listLength(kind), 0) << "kind " << kind;
}

TEST_F(HubTest, GroupSubscriptionTakesExactlyTheGroupsKinds) {
    std::vector<std::string> log;
    Recorder r(log, "r");
    r.subscribeGroup(19);
    // Group 19 runs from kind 86 to 108. Its neighbours 85 and 109 belong to groups 17 and 23 and
    // must stay without a subscriber.
    for (int kind = 0; kind < nkKindCount; ++kind)
        EXPECT_EQ(hub.aliveCount(kind), kind >= 86 && kind <= 108 ? 1 : 0) << "kind " << kind;
}

TEST(KindGroupTable, GroupsMatchTheClassOfEachKindsMessage) {
    // Maps each group to its first and last kind, both included. Group numbers do not rise with
    // the kinds: 26 covers 9 to 12, while 5 covers 17 to 27.
    const std::map<int, std::pair<int, int>> groups = {
        {0, {0, 1}},     {1, {2, 5}},     {3, {6, 7}},     {4, {8, 8}},     {26, {9, 12}},   {14, {13, 15}},
        {27, {16, 16}},  {5, {17, 27}},   {6, {28, 28}},   {24, {29, 29}},  {25, {30, 30}},  {7, {31, 37}},
        {8, {38, 39}},   {9, {40, 40}},   {10, {41, 44}},  {11, {45, 49}},  {12, {50, 50}},  {13, {51, 51}},
        {20, {52, 55}},  {15, {56, 57}},  {16, {58, 76}},  {17, {77, 85}},  {19, {86, 108}}, {23, {109, 110}},
        {21, {111, 118}}, {22, {119, 128}}, {28, {129, 130}}};
    int covered = 0;
    for (const auto& [group, range] : groups)
        for (int kind = range.first; kind <= range.second; ++kind, ++covered)
            EXPECT_EQ(kindGroupTable[kind], group) << "kind " << kind;
    // The ranges add up to the 131 kinds from 0 to 130. A kind added at the end without a range
    // here makes this fail.
    EXPECT_EQ(covered, nkKindCount);
}

// One notification of each payload class, for a kind.
std::unique_ptr<TAppNotification> makeOfClass(TNotifyMessage message, int kind) {
    // There is no default branch, so a compiler that checks switches over enumerations can point
    // out a message class missing here.
    switch (message) {
        case TNotifyMessage::plain: return std::make_unique<TAppNotification>(kind);
        case TNotifyMessage::subFile: return std::make_unique<TSubFileNotification>(kind, TSubFileNotice{});
        case TNotifyMessage::fileChange: return std::make_unique<TFileChangeNotification>(kind, nullptr);
        case TNotifyMessage::ldFile: return std::make_unique<TLDFileNotification>(kind, TLDFileNotice{});
        case TNotifyMessage::generator: return std::make_unique<TGeneratorNotification>(kind, TGeneratorNotice{});
        case TNotifyMessage::selection: return std::make_unique<TSelectionNotification>(kind, TSelectionNotice{});
        case TNotifyMessage::selectionChange:
            return std::make_unique<TSelectionChangeNotification>(kind, TSelectionChangeNotice{});
        case TNotifyMessage::colorBin: return std::make_unique<TColorBinNotification>(kind, TColorBinNotice{});
        case TNotifyMessage::partBin: return std::make_unique<TPartBinNotification>(kind, TPartBinNotice{});
        case TNotifyMessage::partBinWindow:
            return std::make_unique<TPartBinWindowNotification>(kind, TPartBinWindowNotice{});
        case TNotifyMessage::partBinGroup: return std::make_unique<TPartBinGroupNotification>(kind, TPartBinGroupNotice{});
        case TNotifyMessage::guiInput: return std::make_unique<TGuiInputNotification>(kind, TGuiInputNotice{});
        case TNotifyMessage::editOption: return std::make_unique<TEditOptionNotification>(kind, TEditOptionNotice{});
        case TNotifyMessage::session: return std::make_unique<TSessionNotification>(kind, TSessionNotice{});
        case TNotifyMessage::view: return std::make_unique<TViewNotification>(kind, TViewNotice{});
        case TNotifyMessage::change: return std::make_unique<TChangeNotification>(kind, TChangeNotice{});
        case TNotifyMessage::workPart: return std::make_unique<TWorkPartNotification>(kind, TWorkPartNotice{});
        case TNotifyMessage::script: return std::make_unique<TScriptNotification>(kind, TScriptNotice{});
        case TNotifyMessage::animation: return std::make_unique<TAnimNotification>(kind, TAnimationNotice{});
        case TNotifyMessage::srcWinSwitch: return std::make_unique<TSrcWinSwitchNotification>(kind, TSrcWinSwitchNotice{});
        case TNotifyMessage::hotTracking: return std::make_unique<THotTrackingNotification>(kind, THotTrackingNotice{});
        case TNotifyMessage::optionToggle: return std::make_unique<TOptionToggleNotification>(kind, TOptionToggleNotice{});
        case TNotifyMessage::env: return std::make_unique<TEnvNotification>(kind, TEnvNotice{});
        case TNotifyMessage::render: return std::make_unique<TRenderNotification>(kind, TRenderNotice{});
        case TNotifyMessage::macro: return std::make_unique<TMacroNotification>(kind, TMacroNotice{});
        case TNotifyMessage::none:
        case TNotifyMessage::count: break;
    }
    // The values none and count name no class that could be built, so the caller gets null and has
    // to check for it.
    return nullptr;
}

// The kind table walked against the message table written out independently: every kind in
// its place with a name of its own, posted with its class, each class answering its id.
TEST(NotifyKindTable, EveryKindIsNamedOnceAndPostedWithItsClass) {
    struct Range {
        int first, last;
        const char* className;
        int classId;
    };
    // Written by hand and not derived from the hub's tables, since a list taken from them would
    // agree with any mistake in them. Neighbouring ranges may share a class and still be listed
    // apart.
    const Range ranges[] = {
        {0, 1, "none", 0},                             {2, 5, "TAppNotification", 2},
        {6, 7, "TFileChangeNotification", 3},          {8, 8, "TSubFileNotification", 2},
        {9, 12, "TEnvNotification", 26},               {13, 15, "TGuiInputNotification", 14},
        {16, 16, "TRenderNotification", 27},           {17, 27, "TLDFileNotification", 5},
        {28, 28, "TGeneratorNotification", 6},         {29, 29, "THotTrackingNotification", 24},
        {30, 30, "TOptionToggleNotification", 25},     {31, 37, "TSelectionNotification", 7},
        {38, 39, "TSelectionChangeNotification", 8},   {40, 40, "TAppNotification", 2},
        {41, 44, "TColorBinNotification", 10},         {45, 49, "TPartBinNotification", 11},
        {50, 50, "TPartBinWindowNotification", 12},    {51, 51, "TPartBinGroupNotification", 13},
        {52, 55, "TWorkPartNotification", 20},         {56, 56, "TAppNotification", 2},
        {57, 57, "TEditOptionNotification", 15},       {58, 76, "TSessionNotification", 16},
        {77, 85, "TViewNotification", 17},             {86, 108, "TChangeNotification", 19},
        {109, 110, "TSrcWinSwitchNotification", 23},   {111, 118, "TScriptNotification", 21},
        {119, 128, "TAnimNotification", 22},      {129, 130, "TMacroNotification", 28}};
    std::set<std::string> names;
    int covered = 0;
    for (const Range& r : ranges)
        for (int kind = r.first; kind <= r.last; ++kind, ++covered) {
            const TNotifyKindInfo& info = notifyKinds[kind];
            // The table is indexed by kind, so an entry inserted in the wrong place shows up as a
            // kind that differs from its index.
            EXPECT_EQ(info.kind, kind);
            ASSERT_NE(info.name, nullptr) << "kind " << kind;
            EXPECT_STRNE(info.name, "") << "kind " << kind;
            // Insertion into the set fails for a name already seen, which catches two kinds with
            // the same name.
            EXPECT_TRUE(names.insert(info.name).second) << "kind " << kind << " repeats the name " << info.name;
            EXPECT_STREQ(notifyMessageName(info.message), r.className) << "kind " << kind;
            if (info.message == TNotifyMessage::none)
                continue;
            const std::unique_ptr<TAppNotification> msg = makeOfClass(info.message, kind);
            ASSERT_NE(msg, nullptr) << "kind " << kind;
            // The message class is compared besides the class id because the id is not unique:
            // TAppNotification and TSubFileNotification both answer 2.
            EXPECT_EQ(msg->messageClass(), info.message) << "kind " << kind;
            EXPECT_EQ(msg->getClassId(), r.classId) << "kind " << kind;
            EXPECT_TRUE(TNotifyHub::acceptsClass(*msg)) << "kind " << kind;
            // For most kinds the group is the class id of the message.
            if (info.message != TNotifyMessage::plain && info.message != TNotifyMessage::subFile) {
                // The two classes left out answer id 2 while their kinds lie in other groups: kind
                // 40 is in group 9, kind 56 in 15 and kind 8 in 4. For the rest the two numbers
                // agree, as with kind 57, where both are 15.
                EXPECT_EQ(kindGroupTable[static_cast<size_t>(kind)], r.classId) << "kind " << kind;
            }
        }
    EXPECT_EQ(covered, nkKindCount);
}

// A kind posted with another class reaches nobody in any mode, is logged as a fault, and what
// the hub was given is freed; a class that shares the class id (kind 8's) is told apart too.
TEST_F(HubTest, KindPostedWithTheWrongClassIsRefusedInEveryMode) {
    zarvo_test::LogCapture capture;
    zarvo_test::ExpectShouldNotHappen expected;
    std::vector<std::string> log;
    Recorder r(log, "r");
    for (TNotifyKind kind : {nkSubFileFlags, nkCurrentSession, nkRenderSettings, nkAnimationTick})
        r.subscribe(kind);
    // The queue is opened so that the cross-thread post below is refused for its class and not
    // because the queue is closed. No wake function is needed, as the test drains by itself.
    hub.openCrossThread(nullptr);

    // Both the posted and the expected class have id 2, so a check by class id would let this one
    // through.
    TAppNotification plainForSubFile(nkSubFileFlags);
    hub.post(plainForSubFile);
    TSubFileNotification subFileForSession(nkCurrentSession, {});
    hub.post(subFileForSession);
    TEnvNotification envForRender(nkRenderSettings, {});
    hub.post(envForRender);
    Counted::deleted = 0;
    // Counts its deletion like its base but calls itself plain, which is wrong for both kinds it
    // is posted with below.
    struct WrongCounted : Counted {
        using Counted::Counted;
        TNotifyMessage messageClass() const override { return TNotifyMessage::plain; }
    };
    hub.postQueued(std::make_unique<WrongCounted>(nkCurrentSession, 1));
    hub.postCrossThread(std::make_unique<WrongCounted>(nkAnimationTick, 2));
    // Both are freed before any flush or drain, so the class is checked when a notification is
    // posted and not when it would be delivered.
    EXPECT_EQ(Counted::deleted.load(), 2);
    EXPECT_EQ(hub.queuedCount(), 0);
    hub.flush();
    EXPECT_EQ(hub.drainCrossThread(), 0);
    EXPECT_TRUE(log.empty());
    // One error for each refused post: three direct, one queued and one across threads.
    EXPECT_EQ(capture.count(logLevelError), 5) << capture.dump();
    EXPECT_TRUE(capture.contains("kind 8 posted as TAppNotification, expected TSubFileNotification")) << capture.dump();

    // The right classes pass.
    TSubFileNotification subFile(nkSubFileFlags, {});
    hub.post(subFile);
    TRenderNotification render(nkRenderSettings, {rsSampleCount, nullptr});
    hub.post(render);
    EXPECT_EQ(log, (std::vector<std::string>{"r:8", "r:16"}));
}

TEST_F(HubTest, QueuedNotificationsArriveInTheIdlePassesTheyBelongTo) {
    std::vector<std::string> log;
    Recorder ticker(log, "tick"), r(log, "r");
    ticker.subscribe(nkIdleTick);
    r.subscribe(kindA);
    r.subscribe(kindB);
    // The flags limit each action to one repost. Without them every idle tick would queue another
    // kindA and the second pass could not be compared exactly.
    bool queuedFromTick = false;
    ticker.action = [&](TAppNotification*) {
        if (!queuedFromTick) {
            queuedFromTick = true;
            hub.postQueued(std::make_unique<TAppNotification>(kindA));
        }
    };
    bool queuedFromQueue = false;
    r.action = [&](TAppNotification* m) {
        if (m->kind() == kindA && !queuedFromQueue) {
            queuedFromQueue = true;
            hub.postQueued(std::make_unique<TAppNotification>(kindB));
        }
    };
    // One pass first delivers the idle tick, kind 2, and then the queue. What the tick handler
    // queues is therefore still delivered in this pass.
    hub.flush();
    EXPECT_EQ(log, (std::vector<std::string>{"tick:2", "r:4"}));  // same pass as the tick
    // The kindB notification was queued while the queue was being delivered and waits for the next
    // pass. This keeps handlers that post again from holding one pass in an endless loop.
    EXPECT_EQ(hub.queuedCount(), 1);
    log.clear();
    hub.flush();
    EXPECT_EQ(log, (std::vector<std::string>{"tick:2", "r:5"}));  // queued while the queue ran
    EXPECT_EQ(hub.queuedCount(), 0);
}

TEST_F(HubTest, InvalidQueuedNotificationIsDroppedAndEveryQueuedOneIsDeleted) {
    std::vector<std::string> log;
    Recorder r(log, "r");
    r.subscribe(kindA);
    Counted::deleted = 0;
    // This one answers false from isValid, so it must not reach the recorder, yet it has to be
    // freed like the valid one behind it.
    hub.postQueued(std::make_unique<Counted>(kindA, 1, false));
    hub.postQueued(std::make_unique<Counted>(kindA, 2, true));
    hub.flush();
    EXPECT_EQ(log, std::vector<std::string>{"r:4"});
    EXPECT_EQ(Counted::deleted.load(), 2);
}

TEST_F(HubTest, DisabledHubPostsAndSubscribesNothingAndFreesWhatItWasGiven) {
    std::vector<std::string> log;
    Recorder r(log, "r");
    r.subscribe(kindA);
    // With the queue open, the cross-thread post below can be dropped only because the hub is
    // disabled.
    hub.openCrossThread(nullptr);
    hub.disable();
    Recorder late(log, "late");
    late.subscribe(kindA);
    // The subscription made before disabling stays in the list; the late one is not added.
    EXPECT_EQ(hub.listLength(kindA), 1);
    Counted::deleted = 0;
    TAppNotification now(kindA);
    hub.post(now);
    hub.postQueued(std::make_unique<Counted>(kindA, 1));
    hub.postCrossThread(std::make_unique<Counted>(kindA, 2));
    // Null posts have to be accepted without a crash and add nothing to the count of deletions.
    hub.postQueued(nullptr);
    hub.postCrossThread(nullptr);
    hub.flush();
    hub.drainCrossThread();
    EXPECT_TRUE(log.empty());
    // Counts the queued and the cross-thread notification. The direct one is on the stack and is
    // not of the counting class.
    EXPECT_EQ(Counted::deleted.load(), 2);
}

TEST_F(HubTest, CrossThreadPostBeforeTheQueueIsOpenIsDeleted) {
    std::vector<std::string> log;
    Recorder r(log, "r");
    r.subscribe(nkAnimationTick);
    Counted::deleted = 0;
    hub.postCrossThread(std::make_unique<Counted>(nkAnimationTick, 0));
    // The deletion happens within the post. Nothing is kept for a later opening, which is why the
    // drain below finds a single notification.
    EXPECT_EQ(Counted::deleted.load(), 1);
    hub.openCrossThread(nullptr);
    // Goes through the global hub and leaves one nkAnimationTick, kind 122, in the cross-thread
    // queue.
    onAniTimer();
    EXPECT_EQ(hub.drainCrossThread(), 1);
    EXPECT_EQ(log, std::vector<std::string>{"r:122"});
}

// Four threads post 1,000 notifications each; the draining thread receives each exactly once,
// in each thread's order, and nothing after the queue is closed.
TEST_F(HubTest, CrossThreadPostsArriveOnceOnTheDrainingThreadAndNoneAfterClose) {
    constexpr int threads = 4;
    constexpr int perThread = 1000;
    const std::thread::id guiThread = std::this_thread::get_id();

    struct Receiver : TNotifyClient {
        void onNotify(TAppNotification* msg) override {
            if (std::this_thread::get_id() != gui)
                ++wrongThread;
            // The cast holds because each nkAnimationTick posted in this test is a Counted. Its
            // value carries thread and position: 2503 is number 503 of thread 2.
            const int v = static_cast<Counted*>(msg)->value;
            ++seen[v];
            const int t = v / perThread, i = v % perThread;
            // Numbers of one thread have to rise, while threads may mix freely. The last number
            // starts at -1 so that the first one, 0, counts as in order.
            if (i <= last[t])
                ++outOfOrder;
            last[t] = i;
            ++received;
        }
        std::thread::id gui;
        std::map<int, int> seen;
        int last[threads] = {-1, -1, -1, -1};
        // Plain integers are enough as long as all deliveries happen on the draining thread, which
        // wrongThread checks at the same time.
        int received = 0, wrongThread = 0, outOfOrder = 0;
    } receiver;
    receiver.gui = guiThread;
    receiver.subscribe(nkAnimationTick);

    std::mutex m;
    std::condition_variable cv;
    int wakes = 0;
    // The wake function takes the mutex because posting threads may run it at the same time, while
    // the main thread reads and resets the counter.
    hub.openCrossThread([&] {
        std::lock_guard<std::mutex> lock(m);
        ++wakes;
        cv.notify_one();
    });
    Counted::deleted = 0;

    std::vector<std::thread> posters;
    for (int t = 0; t < threads; ++t)
        posters.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i)
                notifyHub()->postCrossThread(std::make_unique<Counted>(nkAnimationTick, t * perThread + i));
        });
    // The limit turns a lost notification into a failed count instead of a test that hangs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (receiver.received < threads * perThread && std::chrono::steady_clock::now() < deadline) {
        {
            std::unique_lock<std::mutex> lock(m);
            // The condition on wakes catches a signal that came before the wait began, and the
            // timeout lets the loop look at its deadline even without one.
            cv.wait_for(lock, std::chrono::milliseconds(50), [&] { return wakes > 0; });
            // Reset before draining, so a wake that comes during the drain is kept for the next
            // round. The lock ends with this block, which leaves posters free to signal meanwhile.
            wakes = 0;
        }
        hub.drainCrossThread();
    }
    for (std::thread& p : posters)
        p.join();
    // With the posters joined nothing more can arrive, so this drain picks up whatever the loop
    // had not yet taken.
    hub.drainCrossThread();

    EXPECT_EQ(receiver.received, threads * perThread);
    EXPECT_EQ(static_cast<int>(receiver.seen.size()), threads * perThread);
    for (const auto& [value, n] : receiver.seen)
        EXPECT_EQ(n, 1) << "value " << value;
    EXPECT_EQ(receiver.wrongThread, 0);
    EXPECT_EQ(receiver.outOfOrder, 0);
    EXPECT_EQ(Counted::deleted.load(), threads * perThread);

    // Posts racing the close: whatever was queued before the close is dropped with it, and
    // nothing is delivered afterwards; every notification is freed once.
    std::atomic<bool> go{false};
    std::vector<std::thread> late;
    for (int t = 0; t < threads; ++t)
        late.emplace_back([&, t] {
            // Holds the threads back until all are started, so that their posts overlap with the
            // close below.
            while (!go.load()) {
            }
            for (int i = 0; i < perThread; ++i)
                notifyHub()->postCrossThread(std::make_unique<Counted>(nkAnimationTick, t * perThread + i));
        });
    go = true;
    hub.closeCrossThread();
    // Taken after the close: from here on the number received must not change, although the late
    // threads may still be posting.
    const int before = receiver.received;
    for (std::thread& p : late)
        p.join();
    EXPECT_EQ(hub.drainCrossThread(), 0);
    EXPECT_EQ(receiver.received, before);
    // 4,000 from the first round and 4,000 from the second, where those posted too late for the
    // queue are freed by the post itself.
    EXPECT_EQ(Counted::deleted.load(), 2 * threads * perThread);
}

TEST_F(HubTest, ClaimedFileChangeReachesNoLaterSubscriberButKeepsItsReactions) {
    struct Reaction : TFileChangeReaction {
        using TFileChangeReaction::TFileChangeReaction;
        bool execute(TLogSink*) override { return true; }
    };
    // Declared before the message, which refers to them, so they are destroyed after it. Being on
    // the stack, they must not be deleted by the message either.
    Reaction first(TString("a.ldr")), second(TString("a.ldr"));
    std::vector<std::string> log;
    Recorder watcher(log, "watcher"), claimer(log, "claimer"), late(log, "late");
    watcher.subscribe(nkFileChanged);
    claimer.subscribe(nkFileChanged);
    late.subscribe(nkFileChanged);
    watcher.action = [&](TAppNotification* m) {
        ASSERT_EQ(m->getClassId(), 3);
        notificationCast<TFileChangeNotification>(m)->addReaction(&first, false);
    };
    // The second argument claims the change, which ends the delivery before late is reached. The
    // watcher added its reaction without a claim, so delivery went on from there.
    claimer.action = [&](TAppNotification* m) { notificationCast<TFileChangeNotification>(m)->addReaction(&second, true); };
    TFileChangeNotification msg(nkFileChanged, TFileChangeNotification::fcChange, TString("\\no\\such\\a.ldr"));
    hub.post(msg);
    EXPECT_EQ(log, (std::vector<std::string>{"watcher:6", "claimer:6"}));
    // Claiming adds to the list and does not replace it: the earlier reaction is still there, in
    // first place.
    ASSERT_EQ(msg.reactions().count(), 2);
    EXPECT_EQ(msg.reactions().at(0), &first);
    EXPECT_EQ(first.list(), &msg.reactions());
    EXPECT_FALSE(msg.isFolder());
    EXPECT_STREQ(TFileChangeNotification::changeKindName(msg.changeKind()), "change");
}

TEST_F(HubTest, QueuedSessionNotificationOfAClosedSessionArrivesWithANullSession) {
    struct Sessions : TOpenSessions {
        bool isOpenSession(const TEditManagerSession* s) const override { return s == open; }
        const TEditManagerSession* open = nullptr;
    } sessions;
    // The two addresses serve for comparison alone, so no session has to exist behind them.
    auto* closed = reinterpret_cast<TEditManagerSession*>(0x1000);
    auto* stillOpen = reinterpret_cast<TEditManagerSession*>(0x2000);
    sessions.open = stillOpen;
    setOpenSessions(&sessions);
    // Each variable starts with the opposite of what is expected, so the checks at the end cannot
    // pass without a delivery.
    TEditManagerSession* got = stillOpen;
    TEditManagerSession* gotOther = nullptr;
    std::vector<std::string> log;
    Recorder r(log, "r");
    r.subscribe(nkSessionBusy);
    r.action = [&](TAppNotification* m) {
        ASSERT_EQ(m->getClassId(), 16);
        got = notificationCast<TSessionNotification>(m)->payload().session;
        gotOther = notificationCast<TSessionNotification>(m)->payload().other;
    };
    // The first session is no longer open when the pass delivers this, and the receiver must find
    // null there and not a dangling pointer. The second is open and comes through unchanged.
    hub.postQueued(std::make_unique<TSessionNotification>(nkSessionBusy, TSessionNotice{closed, stillOpen}));
    hub.flush();
    // Cleared before the local object goes out of scope, as the global pointer would otherwise
    // outlive it.
    setOpenSessions(nullptr);
    EXPECT_EQ(log, std::vector<std::string>{"r:58"});
    EXPECT_EQ(got, nullptr);
    EXPECT_EQ(gotOther, stillOpen);
}

TEST_F(HubTest, LibraryManagerNoticesArriveAsLDrawFileNotifications) {
    int firstCode = 0, secondCode = 0, classId = 0;
    const std::vector<TLDFile*>* files = nullptr;
    std::vector<std::string> log;
    Recorder r(log, "r");
    r.subscribe(nkLDrawOption);
    r.subscribe(nkFilesClosing);
    r.action = [&](TAppNotification* m) {
        classId = m->getClassId();
        const TLDFileNotice& f = notificationCast<TLDFileNotification>(m)->payload();
        firstCode = f.firstCode;
        secondCode = f.secondCode;
        files = f.files;
    };
    TLDHubPoster poster;
    TLDFileNotification option(nkLDrawOption, {});
    // The test sets this one code. It has to arrive as given, while the receiver is also expected
    // to find 9 in firstCode.
    option.payload().secondCode = 12;
    poster.post(option);
    EXPECT_EQ(classId, 5);
    EXPECT_EQ(firstCode, 9);
    EXPECT_EQ(secondCode, 12);

    std::vector<TLDFile*> closing;
    // No code is set here, yet 16 is expected as secondCode, so the 12 of the first post must not
    // still be standing. The file list has to arrive as the same vector, compared by address.
    TLDFileNotification close(nkFilesClosing, {nullptr, &closing});
    poster.post(close);
    EXPECT_EQ(files, &closing);
    EXPECT_EQ(secondCode, 16);
    EXPECT_EQ(log, (std::vector<std::string>{"r:27", "r:25"}));
}

}  // namespace
