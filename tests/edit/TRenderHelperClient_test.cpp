// A view's render lists hear the hub: every kind they subscribe reaches them with the value,
// subfile and session its payload carries, and the owner is invalidated where the lists ask.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/TNotifyHub.h"
#include "edit/TRenderHelperClient.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDNotifications.h"
#include "ldraw/model/TLDSubFile.h"
#include "ldraw/model/DocFixture.h"
#include "render/TRenderLists.h"
#include "render/TRenderNotification.h"
#include "edit/TEditNotifications.h"

namespace {

// Gives each test its own hub and two separate subfiles, so a message about one can be told from a
// message about the other. The client's constructor takes no hub, so the global one must be set
// before a client is built. TearDown clears that pointer while the hub member still exists.
class RenderHelperClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        setNotifyHub(&hub);
        own = docs.load("\\tmp\\own.ldr", "0 own\n")->mainSubFile();
        other = docs.load("\\tmp\\other.ldr", "0 other\n")->mainSubFile();
    }
    void TearDown() override { setNotifyHub(nullptr); }

    TNotifyHub hub;
    zarvo_test::DocFixture docs;
    TLDSubFile* own = nullptr;
    TLDSubFile* other = nullptr;
};

// Posts the message and answers whether the lists went stale (their tally moved).
bool staleAfter(TLDSubFileRenderHelper& helper, TNotifyHub& hub, TAppNotification& msg) {
    helper.refresh();  // fresh lists; the tally counts from here
    const int before = helper.rebuildTally();
    hub.post(msg);
    // Any growth counts, so a message that moves the tally more than once also answers true.
    return helper.rebuildTally() > before;
}

}  // namespace

TEST_F(RenderHelperClientTest, EachSubscribedKindReachesTheListsWithItsPayload) {
    TLDSubFileRenderHelper::Flags flags;
    // The last row needs this flag: without it the client does not subscribe to
    // nkChangeLinesDeleted.
    flags.editorView = true;
    flags.largeLists = true;
    TLDSubFileRenderHelper helper(own, flags);
    int invalidated = 0;
    int step = 0;
    TRenderHelperClient client(helper, [&] { ++invalidated; }, [&](const TLDSubFile* s) {
        EXPECT_EQ(s, own);
        return step;
    });
    // This points at an int, so it may only be compared, never dereferenced.
    auto* session = reinterpret_cast<TEditManagerSession*>(&step);  // an opaque address
    // The selection rows depend on this: a notice counts as own when its owner equals the session
    // set here.
    own->setSession(session);

    // The two results are separate because lists can go stale without the owner being invalidated,
    // as with render settings.
    struct Case {
        const char* name;
        std::unique_ptr<TAppNotification> msg;
        bool stale;
        bool invalidates;
    };
    auto fileMsg = [](int kind, TLDSubFile* s) {
        auto m = std::make_unique<TLDFileNotification>(kind, TLDFileNotice{});
        m->payload().subFile = s;
        return m;
    };
    auto optionMsg = [](int option) { return std::make_unique<TEditOptionNotification>(nkEditOption, TEditOptionNotice{option}); };
    auto selectionMsg = [](int reason, TEditManagerSession* owner) {
        TSelectionChangeNotice notice;
        notice.reason = reason;
        notice.owner = owner;
        return std::make_unique<TSelectionChangeNotification>(nkSelectionChangeReason, notice);
    };
    std::vector<Case> cases;
    cases.push_back({"render settings", std::make_unique<TRenderNotification>(nkRenderSettings, TRenderNotice{}), true, false});
    cases.push_back({"LDraw option", fileMsg(nkLDrawOption, nullptr), true, false});
    cases.push_back({"own render data reset", fileMsg(nkRenderDataReset, own), true, true});
    cases.push_back({"another subfile's reset", fileMsg(nkRenderDataReset, other), false, false});
    cases.push_back({"edit option 12", optionMsg(12), true, true});
    cases.push_back({"edit option 3", optionMsg(3), false, false});
    // Both reason and owner must match: 22 with this session makes the lists stale, while 22 with
    // a null owner or 5 with this session does not.
    cases.push_back({"own selection reason 22", selectionMsg(22, session), true, false});
    cases.push_back({"other session's reason 22", selectionMsg(22, nullptr), false, false});
    cases.push_back({"own selection reason 5", selectionMsg(5, session), false, false});
    cases.push_back({"hidden lines", std::make_unique<TAppNotification>(nkHiddenLines), true, false});
    cases.push_back({"subfile flags", std::make_unique<TSubFileNotification>(nkSubFileFlags, TSubFileNotice{own}), true, false});
    cases.push_back({"change line visible", std::make_unique<TChangeNotification>(nkChangeLinesDeleted, TChangeNotice{}), true, true});
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Checked before posting, so a row that expects no effect cannot pass merely because its
        // message class does not fit its kind.
        ASSERT_TRUE(TNotifyHub::acceptsClass(*c.msg));
        // The counter runs on across rows, so each row compares with its own starting value.
        const int before = invalidated;
        EXPECT_EQ(staleAfter(helper, hub, *c.msg), c.stale);
        EXPECT_EQ(invalidated > before, c.invalidates);
    }
    // The subfile outlives the local int behind this address, so the pointer is cleared before the
    // test returns.
    own->setSession(nullptr);
}

TEST_F(RenderHelperClientTest, AStepChangeReachesTheListsOnlyWhenTheStepMoved) {
    TLDSubFileRenderHelper::Flags flags;
    flags.editorView = true;
    TLDSubFileRenderHelper helper(own, flags);
    int step = 0;
    // The lambda captures step by reference, so a later assignment is seen at the next message.
    // The invalidation callback may be null.
    TRenderHelperClient client(helper, nullptr, [&](const TLDSubFile*) { return step; });
    // The notice carries no step, so the same message can be posted three times: 0 against 0
    // changes nothing, 3 against 0 makes the lists stale, and 3 against 3 changes nothing again.
    TSessionNotification msg(nkCurStep, TSessionNotice{});
    EXPECT_FALSE(staleAfter(helper, hub, msg));  // still step 0
    step = 3;
    EXPECT_TRUE(staleAfter(helper, hub, msg));
    EXPECT_EQ(helper.stepLimit(), 3);
    EXPECT_FALSE(staleAfter(helper, hub, msg));
}

TEST_F(RenderHelperClientTest, AListOutsideAnEditingViewHearsOnlyItsOwnKinds) {
    TLDSubFileRenderHelper helper(own, TLDSubFileRenderHelper::Flags());
    {
        // The inner scope ends the client before the helper it refers to, which lets the last
        // check see its subscription gone.
        TRenderHelperClient client(helper, nullptr);
        EXPECT_EQ(hub.aliveCount(nkRenderSettings), 1);
        EXPECT_EQ(hub.aliveCount(nkCurStep), 0);  // editing views only
        EXPECT_EQ(hub.aliveCount(nkChangeLinesDeleted), 0);
        TAppNotification hidden(nkHiddenLines);
        EXPECT_FALSE(staleAfter(helper, hub, hidden));
    }
    EXPECT_EQ(hub.aliveCount(nkRenderSettings), 0);  // gone with the client
}
