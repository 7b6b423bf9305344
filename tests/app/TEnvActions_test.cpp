// The window manager's commands over a scripted renderer, and the rendering steps.
#include "app/TEnvActions.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/TActionRegistry.h"
#include "app/TAppEnv.h"
#include "app/TEnvironmentManager.h"
#include "support/TestSupport.h"

namespace {

// Keeps the renderer's state in public fields. A test sets them to script what the driver offers,
// and the commands under test change them through the setters, so the same fields also show the
// outcome.
class FakeRenderer : public TEnvRenderControl {
public:
    bool allowHotTracking() const override { return hot; }
    void setAllowHotTracking(bool on) override { hot = on; }
    bool vboAvailable() const override { return vbo; }
    bool useVBO() const override { return useVbo; }
    void setUseVBO(bool on) override { useVbo = on; }
    int frameRenderMethod() const override { return method; }
    bool fboUsable() const override { return fbo; }
    // Takes any value and reports a change even when the method stays the same; picking a usable
    // method is left to the caller.
    bool setFrameRenderMethod(int m) override {
        method = m;
        return true;
    }
    bool msaaSupported() const override { return msaa; }
    int maxSamples() const override { return max; }
    int msaaSampleCnt() const override { return samples; }
    // The exponent becomes a sample count held between 2 and the maximum: 3 gives 8 of 8, while 0
    // would give 1 and is raised to 2. The inner max keeps the upper bound from dropping under 2
    // when max is 0. Returns false if the count stays as it was.
    bool setMsaaSampleExponent(int e) override {
        exponents.push_back(e);
        const int n = std::min(std::max(1 << e, 2), std::max(max, 2));
        if (n == samples)
            return false;
        samples = n;
        return true;
    }
    bool hot = true, vbo = true, useVbo = true, fbo = true, msaa = true;
    int method = 2, max = 8, samples = 4;
    std::vector<int> exponents;
};

// Builds the commands against a real registry. The manager is installed globally and the links are
// filled before the groups are constructed, because the groups receive both at that point.
struct Env {
    Env() {
        setEnvironmentManager(&env);
        links.renderer = &renderer;
        links.reloadColors = [this] {
            ++reloads;
            return true;
        };
        groups = std::make_unique<TEnvActionGroups>(env.actionRegistry(), nullptr, links);
    }
    // The groups go first, while the registry they leave and the global manager still exist. A
    // test may already have reset them; the second reset then does nothing.
    ~Env() {
        groups.reset();
        setEnvironmentManager(nullptr);
    }
    // The id must belong to a registered command: state() uses the result without a null check.
    TAction* action(const char* id) { return env.actionRegistry().findAction(TString(id)); }
    TString state(const char* id) {
        TString out;
        action(id)->getStateText(out);
        return out;
    }

    TEnvironmentManager env;
    FakeRenderer renderer;
    TEnvActionLinks links;
    int reloads = 0;
    std::unique_ptr<TEnvActionGroups> groups;
};

}  // namespace

TEST(TEnvActions, MsaaStepsWrapBetweenTwoAndTheTopAndCountBelowTwoAsOne) {
    struct Case {
        // The first two are sample counts, but the expected result is a power of two. For {4, 8,
        // 1, 3}, 4x is exponent 2 and one step up gives 3, which is still within the top of 8x.
        int current, max, step, exponent;
    };
    const Case cases[] = {
        {0, 8, 1, 1},   // no logarithm of 0: counts as 1x, one up is 2x
        {1, 8, -1, 3},  // one down from 1x wraps to the top
        {8, 8, 1, 1},   // up from the top gives 2x
        {2, 8, -1, 3},  // down from 2x gives the top
        {4, 6, 1, 1},   // the top of 6 samples is 4x (truncated)
        {4, 8, 1, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nextMsaaExponent(c.current, c.max, c.step), c.exponent)
            << c.current << " of " << c.max << " step " << c.step;
}

TEST(TEnvActions, FrameMethodStepsSkipAnUnusableFbo) {
    // Method 2 is the one that needs the FBO. Without it, going up from 1 wraps to 0 and going
    // down from 0 lands on 1; with it, 1 goes on to 2.
    EXPECT_EQ(nextFrameRenderMethod(1, 1, false), 0);
    EXPECT_EQ(nextFrameRenderMethod(0, -1, false), 1);
    EXPECT_EQ(nextFrameRenderMethod(1, 1, true), 2);
    EXPECT_EQ(nextFrameRenderMethod(2, 1, true), 0);

    Env e;
    e.renderer.fbo = false;
    // The fake starts on method 2, so the walk is put on 0 first; two steps then go 0, 1, 0.
    e.renderer.method = 0;
    TAction* frame = e.action("renMan_toggleFrameRenderMethod");
    EXPECT_TRUE(frame->execute(1));
    EXPECT_EQ(e.state("renMan_toggleFrameRenderMethod"), TString("reUseFront"));
    EXPECT_TRUE(frame->execute(1));
    EXPECT_EQ(e.state("renMan_toggleFrameRenderMethod"), TString("basic"));
}

TEST(TEnvActions, RenderingAndWindowSwitches) {
    Env e;
    TAction* msaa = e.action("renMan_toggleMSAASampleCnt");
    EXPECT_EQ(e.state("renMan_toggleMSAASampleCnt"), TString("4x"));
    ASSERT_TRUE(msaa->isEnabled());
    // From 4x the exponent goes from 2 to 3, giving 8x; the next step passes the top and wraps to
    // exponent 1, giving 2x.
    EXPECT_TRUE(msaa->execute(1));
    EXPECT_EQ(e.state("renMan_toggleMSAASampleCnt"), TString("8x"));
    EXPECT_TRUE(msaa->execute(1));
    EXPECT_EQ(e.state("renMan_toggleMSAASampleCnt"), TString("2x"));
    e.renderer.msaa = false;
    // The action was fetched before the flag changed, so this shows that support is asked for at
    // each call and not stored.
    EXPECT_FALSE(msaa->isEnabled());

    TAction* vbo = e.action("renMan_flipUseVBO");
    EXPECT_EQ(e.state("renMan_flipUseVBO"), TString("Yes"));
    e.renderer.vbo = false;  // not offered by the driver: "No" whatever the setting
    EXPECT_EQ(e.state("renMan_flipUseVBO"), TString("No"));
    // The command still flips the stored setting while the text reads "No": the two are
    // independent.
    EXPECT_TRUE(vbo->execute(1));
    EXPECT_FALSE(e.renderer.useVbo);

    // Reloading the colours lets the key go on to other commands.
    EXPECT_FALSE(e.action("envMan_reloadColors")->execute(1));
    // The false result alone could also mean that nothing ran; the count shows that the callback
    // did.
    EXPECT_EQ(e.reloads, 1);

    TAction* lock = e.action("envMan_flipLockDocking");
    // Read instead of assumed, so the checks hold for either default.
    const bool locked = e.env.lockDocking();
    EXPECT_TRUE(lock->execute(1));
    EXPECT_EQ(e.env.lockDocking(), !locked);
    EXPECT_EQ(e.state("envMan_flipLockDocking"), TString(locked ? "No" : "Yes"));

    // Without the links (no program window) the about box and exit are disabled.
    EXPECT_FALSE(e.action("misc_aboutDlg")->isEnabled());
    EXPECT_FALSE(e.action("envMan_exit")->isEnabled());
    EXPECT_EQ(e.env.actionRegistry().findActionById(10001), nullptr);  // there is no kind 1
}

TEST(TEnvActions, TheGroupsTakeTheirChainPlacesAndLeaveThemWhenDeleted) {
    Env e;
    TActionRegistry& r = e.env.actionRegistry();
    for (TGlobalKeySlot slot : {gksEnvironment, gksMacros})
        EXPECT_NE(r.globalChainGroup(slot), nullptr) << slot;
    EXPECT_EQ(r.globalChainGroup(gksScript), nullptr);  // the script manager's own
    EXPECT_EQ(r.globalChainGroup(gksPartBin), nullptr);  // the part bin's own
    EXPECT_EQ(r.globalChainGroup(gksColorBin), nullptr);  // the colour bin's own
    EXPECT_EQ(r.globalChainGroup(gksLDrawManager), nullptr);  // no library manager given
    // Deleted here, ahead of the fixture, so that the registry is still alive to be inspected.
    e.groups.reset();
    for (TGlobalKeySlot slot : {gksEnvironment, gksMacros})
        EXPECT_EQ(r.globalChainGroup(slot), nullptr) << slot;
    // Leaving the chain is not enough: the commands themselves must be unregistered too.
    EXPECT_EQ(r.actionCount(), 0);
}

TEST(TEnvActions, OpeningAFileHandsItsPathAsOneArgumentNeverThroughAShell) {
    zarvo_test::TempDir tmp;
    const std::string dir = tmp.path();
    const std::string launcher = dir + "/launcher.sh";
    // Writes the argument count and the first argument beside the script, without a newline, so
    // one intact path reads as "1|" and the path.
    zarvo_test::writeBytes(launcher, "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"$(dirname \"$0\")/got.txt\"\n");
    chmod(launcher.c_str(), 0755);
    // A shell would split this name at the spaces and the semicolon and run the touch inside it.
    const std::string name = dir + "/a b 'c' $(touch pwned); d.lua";
    zarvo_test::writeBytes(name, "print(1)\n");
    // Turns slashes into backslashes, the separator form handed to the opener; the launcher must
    // still receive the path with slashes.
    auto internal = [](std::string p) {
        for (char& c : p)
            c = c == '/' ? '\\' : c;
        return TString(p, true);
    };
    ASSERT_TRUE(openWithDefaultApp(internal(name), launcher.c_str()));
    std::string got;
    // The launcher runs on its own, so its output is polled for up to 100 times 100 ms, about ten
    // seconds, ending at the first content.
    for (int i = 0; i < 100 && got.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        got = zarvo_test::readBytes(dir + "/got.txt");
    }
    EXPECT_EQ(got, "1|" + name);
    EXPECT_NE(access((dir + "/pwned").c_str(), F_OK), 0) << "the name went through a shell";
    // The touch uses a relative path, so its file could also land in the working directory of the
    // test.
    EXPECT_NE(access("pwned", F_OK), 0) << "the name went through a shell";

    // Folders, missing files and a launcher that cannot start: nothing is started.
    EXPECT_FALSE(openWithDefaultApp(internal(dir), launcher.c_str()));
    EXPECT_FALSE(openWithDefaultApp(internal(dir + "/missing.lua"), launcher.c_str()));
    // Here the file exists and only the launcher is missing, so the failed start itself has to
    // reach the caller.
    EXPECT_FALSE(openWithDefaultApp(internal(name), (dir + "/no-such-launcher").c_str()));
}
