#include <gtest/gtest.h>

#include "app/TAppEnv.h"
#include "app/TAppNotification.h"
#include "app/TNotifyHub.h"
#include "dialogs/common/DialogDisplay.h"
#include "dialogs/script/TScriptConsoleDlg.h"
#include "foundation/TWinState.h"
#include "foundation/platform/FileSys.h"

namespace {

class ScriptConsoleDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        setNotifyHub(&hub);
        env.folders().resourcesDir = TString(zplat::fromNativePath(std::string(ZARVO_SOURCE_RESOURCES) + "/"), true);
        setAppEnv(&env);
    }
    void TearDown() override {
        setAppEnv(nullptr);
        setNotifyHub(nullptr);
    }

    TNotifyHub hub;
    TAppEnv env{TString("/opt/zarvo/bin/")};
};

// A move alone sends no size event: the idle tick still brings the new place into the state,
// and once the console is closed the ticks leave the state alone.
TEST_F(ScriptConsoleDlgTest, StateFollowsTheWindowOnIdleTicksWhileOpen) {
    ZARVO_NEED_DISPLAY();
    TScriptConsole console;
    TWinState state(false, 400, 200);
    auto* dlg = new TScriptConsoleDlg(nullptr, console, &state);
    dlg->Show();
    dialogtest::pump();
    EXPECT_TRUE(dlg->GetIcon().IsOk()) << "no application icon of its own";
    ASSERT_TRUE(state.tracking);
    EXPECT_EQ(state.w, 400);

    dlg->Move(37, 53);
    dialogtest::pump();
    int x = 0, y = 0;
    dlg->GetPosition(&x, &y);
    ASSERT_EQ(x, 37) << "the display did not move the window";
    hub.flush();
    EXPECT_EQ(state.x, 37);
    EXPECT_EQ(state.y, 53);

    dlg->Close(true);
    dialogtest::pump();
    EXPECT_EQ(state.window, nullptr);
    EXPECT_EQ(hub.aliveCount(nkIdleTick), 0);
}

}  // namespace
