#include <gtest/gtest.h>

#include <vector>

#include "app/TEnvironmentManager.h"
#include "app/TLDHubPoster.h"
#include "app/TNotifyHub.h"
#include "app/shell/TRendererLinks.h"
#include "render/gl/TGLRenderer.h"

namespace {

struct Windows : TRenderWindowHost {
    void drawWindows() override {}
    void requestRedraw(int window) override { redraws.push_back(window); }
    void showMessage(const TString&) override {}
    void resetAllDisplayLists() override {}
    std::vector<int> redraws;
};

struct Heard : TNotifyClient {
    void onNotify(TAppNotification* msg) override {
        kinds.push_back(msg->kind());
        if (auto* render = notificationCast<TRenderNotification>(msg))
            values.push_back(render->payload().code);
        if (auto* hot = notificationCast<THotTrackingNotification>(msg))
            values.push_back(hot->payload().owner);
    }
    std::vector<int> kinds, values;
};

class RendererLinks : public ::testing::Test {
protected:
    void SetUp() override { setNotifyHub(&hub); }
    void TearDown() override { setNotifyHub(nullptr); }
    TNotifyHub hub;
};

// A library option reaches the renderer through the hub: only the anti-alias kind (9) drops the
// frame buffer and redraws everything.
TEST_F(RendererLinks, LibraryOptionsReachTheRendererThroughTheHub) {
    TGLRenderer renderer;
    Windows windows;
    TGLRendererLinks links;
    links.windows = &windows;
    renderer.setLinks(links);
    TRendererHubClient client(renderer);
    TLDHubPoster library;
    TLDFileNotification option5(nkLDrawOption, {});
    option5.payload().secondCode = 5;
    library.post(option5);
    EXPECT_TRUE(windows.redraws.empty());
    TLDFileNotification option9(nkLDrawOption, {});
    option9.payload().secondCode = 9;
    library.post(option9);
    EXPECT_EQ(windows.redraws, std::vector<int>{-1});
}

// The renderer's settings and hot-tracking changes arrive as kinds 16 and 29 with their codes.
TEST_F(RendererLinks, RendererNotificationsCarryTheirCodes) {
    Heard heard;
    heard.subscribe(nkRenderSettings);
    heard.subscribe(nkHotTracking);
    TRendererHubPoster poster;
    poster.renderSettingsChanged(2);
    poster.hotTrackingChanged(htRenderer);
    EXPECT_EQ(heard.kinds, (std::vector<int>{16, 29}));
    EXPECT_EQ(heard.values, (std::vector<int>{2, 5}));
}

// The library manager's questions to the renderer: nothing before the probe, the configured
// sample count within the driver's limit after it.
TEST_F(RendererLinks, LibraryAsksTheRendererOnlyWhatItProbed) {
    TGLRenderer renderer;
    TLibraryRendererLink link(renderer);
    EXPECT_EQ(link.msaaSampleCnt(), 0);
    EXPECT_FALSE(link.conEdgeMethodAvailable(0));
    renderer.editCaps().platformReady = true;
    renderer.editCaps().fboSupported = true;
    renderer.editCaps().maxSamples = 4;
    renderer.editSettings().msaaSampleCnt = 16;
    EXPECT_EQ(link.msaaSampleCnt(), 4);
    renderer.editCaps().maxSamples = 0;
    EXPECT_EQ(link.msaaSampleCnt(), 0);
    EXPECT_TRUE(link.conEdgeMethodAvailable(0));
    EXPECT_FALSE(link.conEdgeMethodAvailable(2));
}

}  // namespace

// The source windows' effective hot tracking follows the window manager's option and the
// global switch.
TEST_F(RendererLinks, SourceWindowHotTrackingFollowsTheWindowManagersOption) {
    TGLRenderer renderer;
    TRendererHotTrackOptions options;
    TGLRendererLinks links;
    links.hotTrack = &options;
    renderer.setLinks(links);
    TEnvironmentManager env;
    setEnvironmentManager(&env);
    EXPECT_TRUE(renderer.hotTrackSourceWindows());
    env.setSrcWinHotTracking(false);
    EXPECT_FALSE(renderer.hotTrackSourceWindows());
    EXPECT_TRUE(renderer.hotTrackMenus());
    env.setSrcWinHotTracking(true);
    renderer.editSettings().allowHotTracking = false;
    EXPECT_FALSE(renderer.hotTrackSourceWindows());
    setEnvironmentManager(nullptr);
}
