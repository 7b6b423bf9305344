#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/TAppHubClients.h"
#include "app/TNotifyHub.h"
#include "foundation/TWinState.h"
#include "foundation/platform/FileSys.h"
#include "ldraw/library/ManagerFixture.h"
#include "ldraw/model/TLDNotifications.h"
#include "render/TRenderNotification.h"

namespace {

struct Reaction : TFileChangeReaction {
    explicit Reaction(const TString& path) : TFileChangeReaction(path) {}
    bool execute(TLogSink*) override { return true; }
};

// A subscriber of kind 6 that adds one reaction, claiming it or not; and one of kind 7.
struct Client : TNotifyClient {
    Client(std::vector<std::string>& log, std::string name, bool claim) : log(log), name(std::move(name)), claim(claim) {}
    void onNotify(TAppNotification* msg) override {
        auto* change = notificationCast<TFileChangeNotification>(msg);
        ASSERT_NE(change, nullptr);
        if (msg->kind() == nkFileChanged) {
            log.push_back(name + " sees " + change->path().toUtf8());
            change->addReaction(new Reaction(TString(name.c_str())), claim);
        } else {
            log.push_back(name + " scheduled " + (change->scheduled() ? change->scheduled()->path().toUtf8() : "-"));
        }
    }
    std::vector<std::string>& log;
    std::string name;
    bool claim;
};

class HubClients : public ::testing::Test {
protected:
    void SetUp() override { setNotifyHub(&hub); }
    void TearDown() override { setNotifyHub(nullptr); }
    TNotifyHub hub;
};

// The monitor's host asks the kind-6 subscribers in order until one claims the change; every
// reaction added reaches the monitor and is announced as kind 7 with the reaction riding along.
TEST_F(HubClients, FileMonitorHostConsultsSubscribersAndAnnouncesEachReaction) {
    std::vector<std::string> log;
    Client a(log, "a", false), b(log, "b", true), c(log, "c", false), watcher(log, "w", false);
    for (Client* x : {&a, &b, &c})
        x->subscribe(nkFileChanged);
    watcher.subscribe(nkFileChangeScheduled);

    THubFileMonitorHost host([] { return true; }, nullptr, nullptr);
    TFileChangeList reactions;
    host.consultClients(TString("x.ldr"), fctChange, false, reactions);

    EXPECT_EQ(log, (std::vector<std::string>{"a sees x.ldr", "b sees x.ldr", "w scheduled a", "w scheduled b"}));
    ASSERT_EQ(reactions.count(), 2);
    EXPECT_EQ(reactions.at(0)->list(), &reactions);
    for (int i = 0; i < reactions.count(); ++i)
        delete reactions.at(i);
    EXPECT_EQ(host.createWatcher(nullptr), nullptr);  // no toolkit watcher given
    host.processScheduledReloads();                   // nothing to call: no crash
}

// The library manager claims a change of one of its files that changed on disk: its reload
// reaction reaches the monitor and later subscribers do not see the change; a change of
// anything else passes on.
TEST_F(HubClients, LibraryManagerClaimsChangesOfItsOwnFiles) {
    mantest::ManagedLibrary lib;
    lib.tree.add("m/a.ldr", "0 old\r\n");
    lib.start({}, 1);
    ASSERT_NE(lib.open("m/a.ldr"), nullptr);
    TLibraryHubClient library(*lib.manager);
    std::vector<std::string> log;
    Client later(log, "later", false);
    later.subscribe(nkFileChanged);
    THubFileMonitorHost host([] { return true; }, nullptr, nullptr);

    lib.tree.add("m/a.ldr", "0 new\r\n");
    zplat::setFileTime(lib.tree.native("m/a.ldr"), std::time(nullptr) + 100, 0);
    TFileChangeList reactions;
    host.consultClients(lib.tree.file("m/a.ldr"), fctChange, false, reactions);
    ASSERT_EQ(reactions.count(), 1);
    EXPECT_TRUE(log.empty());
    delete reactions.at(0);
    reactions.clear();

    host.consultClients(lib.tree.file("m/other.ldr"), fctCreate, false, reactions);
    ASSERT_EQ(reactions.count(), 1);  // only the later subscriber's
    EXPECT_EQ(reactions.at(0)->path().toUtf8(), "later");
    delete reactions.at(0);
}

// The display options reach the library manager through the hub: kind 27 with the option
// number, kind 16 without subject (and with buffer objects) or with the renderer named.
TEST_F(HubClients, LibraryManagerHearsDisplayOptionsThroughTheHub) {
    struct CountingGL : TLDGLDataLink {
        bool buffersInUse() const override { return true; }
        int releaseGLData(TLDrawManager&) override { return ++releases; }
        void redrawAll() override {}
        int releases = 0;
    } gl;
    mantest::ManagedLibrary lib;
    lib.start({}, 1);
    TLDManagerLinks links = lib.manager->links();
    links.glData = &gl;
    lib.manager->setLinks(links);
    TLibraryHubClient library(*lib.manager);

    const struct {
        const char* name;
        std::function<std::unique_ptr<TAppNotification>()> make;
        int releases;
    } cases[] = {
        {"option 6", [] {
             auto m = std::make_unique<TLDFileNotification>(nkLDrawOption, TLDFileNotice{});
             m->payload().secondCode = 6;
             return std::unique_ptr<TAppNotification>(std::move(m));
         }, 1},
        {"option 8", [] {
             auto m = std::make_unique<TLDFileNotification>(nkLDrawOption, TLDFileNotice{});
             m->payload().secondCode = 8;
             return std::unique_ptr<TAppNotification>(std::move(m));
         }, 0},
        {"render setting without subject",
         [] {
             return std::unique_ptr<TAppNotification>(
                 std::make_unique<TRenderNotification>(nkRenderSettings, TRenderNotice{rsBufferObjects, nullptr}));
         }, 1},
        {"render setting naming the renderer", [&lib] {
             return std::unique_ptr<TAppNotification>(std::make_unique<TRenderNotification>(
                 nkRenderSettings, TRenderNotice{rsNone, reinterpret_cast<const TGLRenderer*>(&lib)}));
         }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = gl.releases;
        std::unique_ptr<TAppNotification> msg = c.make();
        hub.post(*msg);
        EXPECT_EQ(gl.releases - before, c.releases);
    }
}

// Without a hub nothing is consulted and nothing is added.
TEST_F(HubClients, FileMonitorHostWithoutHubAddsNothing) {
    setNotifyHub(nullptr);
    THubFileMonitorHost host(nullptr, nullptr, nullptr);
    TFileChangeList reactions;
    host.consultClients(TString("x.ldr"), fctCreate, false, reactions);
    EXPECT_EQ(reactions.count(), 0);
    EXPECT_FALSE(host.mainWindowExists());
}

// The window state follows its window on each idle tick while bound.
TEST_F(HubClients, WindowStateFollowsItsWindowOnTheIdleTick) {
    struct Window : TWinStateWindow {
        void getPosition(int& x, int& y) const override { x = 30, y = 40; }
        void getSize(int& w, int& h) const override { w = 640, h = 480; }
        bool isMaximized() const override { return false; }
        void setSize(int, int) override {}
        void setPosition(int, int) override {}
        void centre() override {}
        void maximize() override {}
    } window;
    TWinState state(true, 800, 600);
    TWinStateClient client(state);
    state.window = &window;
    state.apply(true);
    hub.flush();
    EXPECT_EQ(state.w, 640);
    EXPECT_EQ(state.x, 30);
    EXPECT_FALSE(state.isMax);
}

}  // namespace
