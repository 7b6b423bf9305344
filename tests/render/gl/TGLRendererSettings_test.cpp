// Rendering settings of "main.cfg", "material.cfg", the frame render method and the sample
// count; no OpenGL context is needed (nothing here creates an OpenGL object).
#include "render/gl/TGLRenderer.h"

#include <gtest/gtest.h>

#include <vector>

#include "foundation/TIniFile.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

namespace {

// Keeps each posted value in order, so a test can check both how many notifications went out and
// what they carried: 2 for the sample count, 1 for the frame render method. Edits made through
// editSettings bypass the setters and post nothing, which lets tests prepare a state without
// disturbing the record.
class RecordingHub : public TRenderNotifyPoster {
public:
    std::vector<int> settings;
    std::vector<int> hotTracking;
    void renderSettingsChanged(int what) override { settings.push_back(what); }
    void hotTrackingChanged(int owner) override { hotTracking.push_back(owner); }
};

// TempDir hands out native paths, while TIniFile and setConfigFolder are given TString paths with
// converted delimiters.
TString internalPath(const std::string& native) {
    TString p(native, true);
    p.setPathDelim(true);
    return p;
}

}  // namespace

// Goes through configIO in both directions: false writes the settings to the ini object, true
// reads them from it. Defaults are written first, then changed values are read back from a real
// file and written once more.
TEST(TGLRendererSettings, RenderingGroupRoundTrip) {
    TGLRenderer r;
    TIniFile out;
    r.configIO(out, false);
    const TIniKeyGroup* g = out.getKeyGroup(TString("rendering"));
    ASSERT_NE(g, nullptr);
    const char* const keys[] = {"shadingEnabled", "useVBO", "frameRenderMethod", "allowHotTracking", "msaaSampleCnt",
                                "reqVersion"};
    // Asserted, not merely expected, because the loop below indexes six keys. Their order is
    // checked too, as it is the order in the saved group.
    ASSERT_EQ(g->store.count(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(g->store.keyAt(i).toUtf8(), keys[i]);
    // Methods are stored by name and not by number; the default is the framebuffer object method.
    EXPECT_EQ(g->store.getValue(TString("frameRenderMethod"), TString()).toUtf8(), "FBO");
    EXPECT_EQ(g->store.getValue(TString("reqVersion"), TString()).toUtf8(), "0.0");

    zarvo_test::TempDir dir;
    TIniFile in;
    // Values are chosen to differ from the defaults, for instance false and 8 where shadingEnabled
    // and msaaSampleCnt start as true and 4, so a key that was not read would show.
    TIniKeyGroup* group = in.getKeyGroup(TString("rendering"));
    group->store.setValue(TString("shadingEnabled"), TString("false"));
    group->store.setValue(TString("useVBO"), TString("false"));
    group->store.setValue(TString("frameRenderMethod"), TString("reUseFront"));
    group->store.setValue(TString("allowHotTracking"), TString("false"));
    group->store.setValue(TString("msaaSampleCnt"), TString("8"));
    group->store.setValue(TString("reqVersion"), TString("3.2"));
    const TString path = internalPath(dir.file("main.cfg"));
    ASSERT_TRUE(in.saveToFile(path));

    TIniFile loaded;
    ASSERT_TRUE(loaded.loadFromFile(path));
    TGLRenderer r2;
    r2.configIO(loaded, true);
    EXPECT_FALSE(r2.settings().shadingEnabled);
    EXPECT_FALSE(r2.settings().useVBO);
    EXPECT_EQ(r2.settings().frameRenderMethod, frameReUseFront);
    EXPECT_FALSE(r2.settings().allowHotTracking);
    // Reading does not limit the count to what the driver offers; no probe has run on this
    // renderer yet.
    EXPECT_EQ(r2.settings().msaaSampleCnt, 8);
    EXPECT_EQ(r2.settings().reqVersion, TVersionNr(3, 2));
    int v[2] = {0, 0};
    EXPECT_TRUE(r2.getRequestedVersion(v));
    EXPECT_EQ(v[0], 3);
    EXPECT_EQ(v[1], 2);
    // Asks the first renderer, which still has the default version.
    EXPECT_FALSE(r.getRequestedVersion(v));  // 0.0 requests nothing

    // Written back as read.
    TIniFile again;
    r2.configIO(again, false);
    EXPECT_EQ(again.getKeyGroup(TString("rendering"))->store.getValue(TString("frameRenderMethod"), TString()).toUtf8(),
              "reUseFront");
}

// Method names are case-sensitive and numbers are not accepted in their place; a negative version
// is refused as well. The odd one out is shadingEnabled, where "yes" does not keep the current
// true but reads as false.
TEST(TGLRendererSettings, BadValuesKeepTheCurrentSetting) {
    const struct {
        const char* key;
        const char* value;
    } cases[] = {{"frameRenderMethod", "fbo"}, {"frameRenderMethod", "3"}, {"reqVersion", "-3.5"},
                 {"shadingEnabled", "yes"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        zarvo_test::LogCapture log;
        TIniFile ini;
        ini.getKeyGroup(TString("rendering"))->store.setValue(TString(c.key), TString(c.value));
        TGLRenderer r;
        // Starts from a method other than the default, so that keeping the current value can be
        // told apart from falling back to the default.
        r.editSettings().frameRenderMethod = frameReUseFront;
        r.configIO(ini, true);
        EXPECT_EQ(r.settings().frameRenderMethod, frameReUseFront);
        EXPECT_EQ(r.settings().reqVersion, TVersionNr(0, 0));
        // Left uninitialised on purpose: when the call returns false, the array is not read.
        int v[2];
        EXPECT_FALSE(r.getRequestedVersion(v));
        // Only the exact word "true" is true.
        EXPECT_EQ(r.settings().shadingEnabled, std::string(c.key) != "shadingEnabled");
    }
}

// Each section tries a different kind of input. The names map to indices of materials: plastic 1,
// chrome 2, rubber 4, matteMetal 5, metal 6.
TEST(TGLRendererSettings, MaterialFile) {
    zarvo_test::TempDir dir;
    const std::string text =
        "[ldrawPlastic]\r\nmatSpec=0.1 0.2 0.3 0.4\r\nmatShine=0.25\r\nmatColMul=0.8\r\n\r\n"
        "[ldrawChrome]\r\nmatShine=2.5\r\n\r\n"
        "[ldrawRubber]\r\nmatShine=-1\r\nmatColMul=abc\r\n\r\n"
        "[ldrawMetal]\r\nmatSpec=bad\r\n\r\n"
        "[ldrawMatteMetal]\r\nmatColMul=1e999\r\n";
    ASSERT_TRUE(zarvo_test::writeBytes(dir.file("material.cfg"), text));
    zarvo_test::LogCapture log;
    TGLRenderer r;
    // The folder must be set first, as materialFileIO takes no path and looks for material.cfg
    // there.
    r.setConfigFolder(internalPath(dir.path()));
    r.materialFileIO();
    const TGLMaterial& plastic = r.settings().materials[1];
    EXPECT_FLOAT_EQ(plastic.specular[0], 0.1f);
    EXPECT_FLOAT_EQ(plastic.specular[3], 0.4f);
    // The file gives shininess as a fraction of 128: 0.25 * 128 = 32. Fractions are limited to
    // 0..1 first, so 2.5 becomes 128 and -1 becomes 0.
    EXPECT_FLOAT_EQ(plastic.shininess, 32);
    EXPECT_FLOAT_EQ(plastic.colorMul, 0.8f);
    EXPECT_FLOAT_EQ(r.settings().materials[2].shininess, 128);  // above 1
    EXPECT_FLOAT_EQ(r.settings().materials[2].colorMul, 0.5f);  // missing: default kept
    EXPECT_FLOAT_EQ(r.settings().materials[4].shininess, 0);    // below 0
    EXPECT_FLOAT_EQ(r.settings().materials[4].colorMul, 1.0f);  // not a number: kept
    // A text that is no vector leaves the default specular in place.
    EXPECT_FLOAT_EQ(r.settings().materials[6].specular[0], 1.25f);
    EXPECT_FLOAT_EQ(r.settings().materials[5].colorMul, 0.9f);  // beyond the float range: kept
    // Untouched kinds keep their defaults.
    EXPECT_FLOAT_EQ(r.settings().materials[3].shininess, 15.36f);
    EXPECT_FLOAT_EQ(r.settings().materials[3].colorMul, 0.7f);
    EXPECT_FLOAT_EQ(r.settings().materials[0].specular[0], 0);
    EXPECT_NE(log.dump().find("Loading material definition file"), std::string::npos) << log.dump();

    // A folder without the file: silent, nothing changes.
    zarvo_test::TempDir empty;
    TGLRenderer r2;
    // Empties the capture so that the count of 0 below speaks for the second load alone.
    log.clear();
    r2.setConfigFolder(internalPath(empty.path()));
    r2.materialFileIO();
    EXPECT_EQ(log.count(), 0);
    EXPECT_FLOAT_EQ(r2.settings().materials[1].shininess, 64);
}

// The result is the largest power of two that exceeds neither the count nor the maximum, but at
// least 2: 6 with a maximum of 8 gives 4. The floor wins over the limit, so 4 with a maximum of 1
// still gives 2. The last row makes sure a huge count ends at the limit without overflowing.
TEST(TGLRendererSettings, SampleCountNormalisation) {
    const struct {
        int count, maxSamples, expected;
    } cases[] = {{6, 8, 4}, {0, 8, 2}, {16, 8, 8}, {8, 0, 2}, {-5, 8, 2}, {1, 8, 2}, {3, 16, 2}, {4, 1, 2},
                 {2147483647, 64, 64}};
    for (const auto& c : cases)
        EXPECT_EQ(normalisedSampleCount(c.count, c.maxSamples), c.expected) << c.count << " max " << c.maxSamples;
}

TEST(TGLRendererSettings, SampleCountStepping) {
    RecordingHub hub;
    TGLRenderer r;
    TGLRendererLinks links;
    links.hub = &hub;
    r.setLinks(links);
    r.editCaps().fboSupported = true;
    r.editCaps().maxSamples = 8;
    const struct {
        // Steps run round the circle 2, 4, 8 in both directions, so 8 up gives 2 and 2 down gives
        // 8. A count of 0 lies below the circle and enters it at 2.
        int from, direction, to;
        bool changed;
    } cases[] = {{8, 1, 2, true}, {2, -1, 8, true}, {2, 1, 4, true}, {4, -1, 2, true}, {0, 1, 2, true}};
    for (const auto& c : cases) {
        r.editSettings().msaaSampleCnt = c.from;
        EXPECT_EQ(r.stepMsaaSampleCnt(c.direction), c.changed) << c.from << " " << c.direction;
        EXPECT_EQ(r.settings().msaaSampleCnt, c.to) << c.from << " " << c.direction;
    }
    // Five steps, five posts: the direct edits in the loop added none.
    EXPECT_EQ(hub.settings, std::vector<int>(5, 2));

    // With no samples on offer both setters refuse and leave the 4 untouched.
    r.editCaps().maxSamples = 0;
    r.editSettings().msaaSampleCnt = 4;
    EXPECT_FALSE(r.stepMsaaSampleCnt(1));
    EXPECT_FALSE(r.setMsaaSampleExponent(1));
    EXPECT_EQ(r.settings().msaaSampleCnt, 4);
    r.editCaps().maxSamples = 8;
    r.editSettings().msaaSampleCnt = 4;
    // The argument is a power of two, so 2 means 4 samples, which is already set. An exponent of
    // 40 would not fit an int shift and has to be limited to 2^3 = 8.
    EXPECT_FALSE(r.setMsaaSampleExponent(2));  // same count
    EXPECT_TRUE(r.setMsaaSampleExponent(40));  // clamped to the maximum
    EXPECT_EQ(r.settings().msaaSampleCnt, 8);
}

TEST(TGLRendererSettings, FrameRenderMethodStepping) {
    RecordingHub hub;
    TGLRenderer r;
    TGLRendererLinks links;
    links.hub = &hub;
    r.setLinks(links);

    // Without blitting, method 2 is skipped.
    r.editCaps().fboSupported = true;
    r.editCaps().blitAvailable = false;
    r.editSettings().frameRenderMethod = frameReUseFront;
    // From 1 the next method would be 2, which needs blitting, so the step wraps on to 0. Stepping
    // back from 0 skips 2 the same way and lands on 1.
    EXPECT_TRUE(r.stepFrameRenderMethod(1));
    EXPECT_EQ(r.settings().frameRenderMethod, frameBasic);
    EXPECT_TRUE(r.stepFrameRenderMethod(-1));
    EXPECT_EQ(r.settings().frameRenderMethod, frameReUseFront);
    // Choosing a method directly obeys the same limits as stepping, but refuses where a step would
    // move on. 7 is outside the range of methods.
    EXPECT_FALSE(r.setFrameRenderMethod(frameFBO));
    EXPECT_FALSE(r.setFrameRenderMethod(frameReUseFront));  // unchanged
    EXPECT_FALSE(r.setFrameRenderMethod(7));
    EXPECT_EQ(r.settings().frameRenderMethod, frameReUseFront);

    r.editCaps().blitAvailable = true;
    EXPECT_TRUE(r.stepFrameRenderMethod(1));
    EXPECT_EQ(r.settings().frameRenderMethod, frameFBO);
    EXPECT_TRUE(r.stepFrameRenderMethod(1));
    EXPECT_EQ(r.settings().frameRenderMethod, frameBasic);
    // Four successful steps posted once each; the three refused calls in between posted nothing.
    EXPECT_EQ(hub.settings, std::vector<int>(4, 1));

    // Nothing to step to.
    r.editCaps().fboSupported = false;
    r.editSettings().frameRenderMethod = frameBasic;
    hub.settings.clear();
    // Reusing the front buffer does not depend on framebuffer objects, so it can still be reached.
    EXPECT_TRUE(r.stepFrameRenderMethod(1));
    EXPECT_EQ(r.settings().frameRenderMethod, frameReUseFront);
}

TEST(TGLRendererSettings, HotTrackingPostsOnlyChanges) {
    RecordingHub hub;
    TGLRenderer r;
    TGLRendererLinks links;
    links.hub = &hub;
    r.setLinks(links);
    // Already true by default, so this call must stay silent.
    r.setAllowHotTracking(true);
    EXPECT_TRUE(hub.hotTracking.empty());
    r.setAllowHotTracking(false);
    EXPECT_FALSE(r.settings().allowHotTracking);
    EXPECT_EQ(hub.hotTracking, std::vector<int>{5});
}

// A window kind is hot tracked only if the global switch and its own option are both on.
TEST(TGLRendererSettings, EffectiveHotTrackingNeedsTheGlobalAndTheWindowKindsOption) {
    class Options : public TRenderHotTrackOptions {
    public:
        // Indexed by the numeric value of THotTrackWindows, whose order must match the order of
        // the calls in effective below.
        bool on[5] = {true, false, true, false, true};
        bool hotTrackingOption(THotTrackWindows kind) const override { return on[int(kind)]; }
    };
    TGLRenderer r;
    // Captures the renderer by reference, so each call shows its state at that moment.
    auto effective = [&r] {
        return std::vector<bool>{r.hotTrackMenus(), r.hotTrackEditors(), r.hotTrackPartBin(), r.hotTrackColorBin(),
                                 r.hotTrackSourceWindows()};
    };
    // Without linked options each kind follows the global switch.
    EXPECT_EQ(effective(), std::vector<bool>(5, true));
    r.setAllowHotTracking(false);
    EXPECT_EQ(effective(), std::vector<bool>(5, false));

    Options options;
    TGLRendererLinks links;
    links.hotTrack = &options;
    r.setLinks(links);
    EXPECT_EQ(effective(), std::vector<bool>(5, false));
    r.setAllowHotTracking(true);
    EXPECT_EQ(effective(), (std::vector<bool>{true, false, true, false, true}));
    // Changed without linking again: the options are asked on every query and not copied when
    // linked.
    options.on[1] = true;
    options.on[4] = false;
    EXPECT_EQ(effective(), (std::vector<bool>{true, true, true, false, false}));
}

TEST(TGLRendererSettings, MaterialNamesAndAttribFlags) {
    EXPECT_STREQ(materialKindNames[5], "matteMetal");
    TGLRenderer r;
    EXPECT_EQ(r.attribArrayCapacity(), 0);
    r.reserveAttribFlag(3);
    // Reserving flag 3 makes room for 7 flags, 0 to 6, so flag 5 below fits without growing the
    // table.
    EXPECT_EQ(r.attribArrayCapacity(), 7);
    r.setAttribArrayFlag(3, true);
    r.reserveAttribFlag(5);  // inside the table: only that flag is cleared
    EXPECT_EQ(r.attribArrayCapacity(), 7);
    EXPECT_TRUE(r.attribArrayFlag(3));
    r.reserveAttribFlag(3);
    // Reserving a flag again clears it, so a new user does not inherit the enabled state of the
    // previous one.
    EXPECT_FALSE(r.attribArrayFlag(3));
    // An index beyond the table reads as false, and a negative reservation is ignored.
    EXPECT_FALSE(r.attribArrayFlag(100));
    r.reserveAttribFlag(-1);
    EXPECT_EQ(r.attribArrayCapacity(), 7);
}
