// The capability probe through a fake of the driver's query functions: no display needed.
#include "render/gl/TGLRenderer.h"

#include <gtest/gtest.h>

#include <GL/glew.h>

#include <map>
#include <set>
#include <string>

#include "render/gl/TGLProbeApi.h"
#include "support/LogCapture.h"

namespace {

// Stands in for the driver while probeCapabilities runs: a test fills the public fields, passes
// the object in, then reads the renderer's caps, settings and log. Untouched, it describes a
// double-buffered context with 24 depth bits, 4096 texels, 8 samples, no extensions and every
// entry point present, so a test sets only what it is about. The two ARB flags work the other way
// round and record what the probe asked for.
class FakeProbeApi : public TGLProbeApi {
public:
    std::string version;
    std::string glsl;
    // Queries for names not listed here read as 0 through getInteger, so a value the probe starts
    // to depend on has to be added.
    std::map<unsigned, int> ints{{GL_DEPTH_BITS, 24},
                                 {GL_DRAW_BUFFER, GL_BACK},
                                 {GL_MAX_TEXTURE_SIZE, 4096},
                                 {GL_MAX_SAMPLES, 8}};
    std::set<TGLExtension> extensions;
    // Holds the exceptions: an entry counts as present unless it is in this set, so an empty set
    // means a complete driver.
    std::set<TGLEntry> missing;
    // Both flags are set by the probe's calls and nothing clears them, so each probe needs its own
    // fake.
    bool arbBuffers = false;
    bool arbAttribs = false;

    const char* getString(unsigned name) override {
        switch (name) {
            case GL_VENDOR: return "Test vendor";
            case GL_RENDERER: return "Test renderer";
            // The pointer belongs to the version field and goes stale when that string is
            // reassigned; set the field before probing. An unset version gives "" and not null.
            case GL_VERSION: return version.c_str();
            case GL_SHADING_LANGUAGE_VERSION: return glsl.c_str();
            default: return nullptr;
        }
    }
    int getInteger(unsigned name) override {
        // Uses find and not operator[], so asking for an unknown name does not add it to the map.
        auto it = ints.find(name);
        return it == ints.end() ? 0 : it->second;
    }
    bool hasExtension(TGLExtension e) override { return extensions.count(e) != 0; }
    // Reads only the missing set, so an entry listed there stays absent even after the ARB
    // variants were requested. ContextWarningsAndOldEntryPoints relies on that.
    bool hasEntry(TGLEntry e) override { return missing.count(e) == 0; }
    void useArbBufferEntries() override { arbBuffers = true; }
    void useArbAttribEntries() override { arbAttribs = true; }
};

// One row of CapabilityTable: first what the fake driver and the user's setting say, then what the
// probe must conclude. Rows are filled by position, so a member added or moved here shifts every
// row of the table.
struct ProbeCase {
    const char* name;
    const char* version;
    const char* glsl;
    std::set<TGLExtension> extensions;
    int maxSamples;
    bool shadingEnabled;
    // Expected
    bool ready;
    TVersionNr glVersion;
    bool fbo, blit, vbo;
    int samplesAfter;  // msaaSampleCnt after the probe (4 before)
    int method;        // frameRenderMethod after the probe (2 before)
    TVersionNr glslVersion;
    bool glslUsable, geometry;
    std::vector<std::pair<int, std::string>> logLines;
};

const char* const fboMissing = "Frame Buffer Objects are not supported, related features will not be used.";
const char* const msaaMissing = "MSAA not available trough core functions, related features will not be used.";
const char* const blitMissing = "glBlitFrameBuffer function is not available, related features will not be used.";
const char* const geometryMissing =
    "Geometry shader is not (fully) supported. Note: Zarvo only supports geometry shaders through core functions "
    "and requires 'ARB_geometry_shader4'.";

}  // namespace

TEST(TGLRendererProbe, CapabilityTable) {
    using X = TGLExtension;
    // Rows sit on both sides of the version limits. 2.1 lacks core framebuffer objects and
    // blitting, so method 2 drops to 0; the framebuffer extension restores fbo but not blit, and
    // the method still ends at 0. GLSL 1.50 gives geometry shaders on OpenGL 3.2 but not on 3.1,
    // where the extension row needs X::geometryShader4. A GLSL text of "1.20" is held as {1, 2}.
    const ProbeCase cases[] = {
        {"desktop driver", "4.6.0 NVIDIA 512.15", "4.60 NVIDIA", {}, 32, true,
         true, {4, 6}, true, true, true, 4, 2, {4, 6}, true, true,
         {{logLevelInfo, "OpenGL platform information: vendor \"Test vendor\" renderer \"Test renderer\" version "
                         "\"4.6.0 NVIDIA 512.15\"."},
          {logLevelInfo, "Frame Buffer Objects are supported."},
          {logLevelInfo, "MSAA supported, max sample count: 32"},
          {logLevelInfo, "VBO supported (core)."},
          {logLevelInfo, "Shading supported (core)."},
          {logLevelInfo, "GLSL version: 4.6"},
          {logLevelInfo, "Geometry shader is supported."}}},
        {"old Mesa", "2.1 Mesa 20.0", "1.20", {}, 8, true,
         true, {2, 1}, false, false, true, 4, 0, {1, 2}, true, false,
         {{logLevelWarning, fboMissing}, {logLevelWarning, msaaMissing}, {logLevelWarning, blitMissing},
          {logLevelInfo, "Attribute arrays are supported (core)."}, {logLevelWarning, geometryMissing}}},
        {"old Mesa with the framebuffer extension", "2.1 Mesa 20.0", "1.20", {X::framebufferObject}, 8, true,
         true, {2, 1}, true, false, true, 4, 0, {1, 2}, true, false, {{logLevelWarning, blitMissing}}},
        {"GLSL 1.10 is too old", "2.1 Mesa 20.0", "1.10", {}, 8, true,
         true, {2, 1}, false, false, true, 4, 0, {1, 1}, false, false,
         {{logLevelInfo, "GLSL version: 1.1"},
          {logLevelWarning, "GLSL version is to low to be useful, shading will not be used."}}},
        {"OpenGL 1.0", "1.0 Ancient", "", {}, 0, true,
         false, {1, 0}, false, false, false, 4, 2, {0, 0}, false, false,
         {{logLevelError, "Your OpenGL implementation (v1.0) is too old, this application at least needs version "
                          "1.1, consider upgrading your VGA driver"}}},
        {"version cut at a colon", "4.5: compatibility build", "4.50", {}, 4, true,
         true, {4, 5}, true, true, true, 4, 2, {4, 5}, true, true, {}},
        {"no samples", "3.3 Mesa", "3.30", {}, 0, true,
         true, {3, 3}, true, true, true, 2, 2, {3, 3}, true, true,
         {{logLevelInfo, "MSAA supported, max sample count: 0"}}},
        {"shading off", "4.6.0 NVIDIA 512.15", "4.60", {}, 16, false,
         true, {4, 6}, true, true, true, 4, 2, {0, 0}, false, false,
         {{logLevelWarning, "Shading support has been disabled through the main.cfg file, skipping detection "
                            "altogether."}}},
        {"GLSL 1.50 on OpenGL 3.1", "3.1 Mesa", "1.50", {}, 4, true,
         true, {3, 1}, true, true, true, 4, 2, {1, 5}, true, false, {{logLevelWarning, geometryMissing}}},
        {"GLSL 1.50 on OpenGL 3.2: core geometry shaders", "3.2 Mesa", "1.50", {}, 4, true,
         true, {3, 2}, true, true, true, 4, 2, {1, 5}, true, true, {}},
        {"GLSL 3.30 with the geometry extension", "3.1 Other", "3.30", {X::geometryShader4}, 4, true,
         true, {3, 1}, true, true, true, 4, 2, {3, 3}, true, true, {}},
        {"samples above the limit", "3.0 Mesa", "1.30", {}, 2, true,
         true, {3, 0}, true, true, true, 2, 2, {1, 3}, true, false, {}},
    };
    for (const ProbeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each row keeps the exact line count checked for the failing driver
        // free of earlier rows' output.
        zarvo_test::LogCapture log;
        FakeProbeApi api;
        api.version = c.version;
        api.glsl = c.glsl;
        api.extensions = c.extensions;
        // Replaces the default of 8. With 2 or 0 samples on OpenGL 3.x the setting of 4 falls to
        // 2, while the 2.1 rows keep their 4 because the limit is not applied there.
        api.ints[GL_MAX_SAMPLES] = c.maxSamples;
        TGLRenderer r;
        // Has to be set before the probe, which reads it to decide whether shading is examined at
        // all; with it off, the GLSL version stays 0.0 even though the driver reports 4.60.
        r.editSettings().shadingEnabled = c.shadingEnabled;
        EXPECT_EQ(r.probeCapabilities(api, log.sink()), c.ready);
        // The return value and platformReady must agree, since callers may look at either one.
        EXPECT_EQ(r.caps().platformReady, c.ready);
        EXPECT_EQ(r.caps().glVersion, c.glVersion) << r.caps().glVersion.major << "." << r.caps().glVersion.minor;
        EXPECT_EQ(r.caps().fboSupported, c.fbo);
        EXPECT_EQ(r.caps().blitAvailable, c.blit);
        EXPECT_EQ(r.caps().vboAvailable, c.vbo);
        EXPECT_EQ(r.settings().msaaSampleCnt, c.samplesAfter);
        EXPECT_EQ(r.settings().frameRenderMethod, c.method);
        const TVersionNr glsl = r.caps().glslVersion;
        EXPECT_EQ(glsl, c.glslVersion) << glsl.major << "." << glsl.minor;
        EXPECT_EQ(r.caps().glslUsable, c.glslUsable);
        EXPECT_EQ(r.caps().geometryShaderAvailable, c.geometry);
        if (c.ready) {
            // The driver's sample limit counts only from OpenGL 3.0 on, where key() reaches 30000.
            // The 2.1 rows report 8 samples and must still end with 0.
            EXPECT_EQ(r.caps().maxSamples, r.caps().glVersion.key() >= 30000 ? c.maxSamples : 0);
            EXPECT_TRUE(r.caps().doubleBuffered);
        } else {
            EXPECT_EQ(log.count(), 2) << log.dump();  // the platform line and the error, nothing else
        }
        // Looks for the listed lines only: further log output does not fail a row, and a row with
        // an empty list checks no text.
        for (const auto& [level, text] : c.logLines)
            EXPECT_TRUE(log.has(level, text)) << text << "\n" << log.dump();
    }
}

// Gives one context several shortcomings at once. Each must produce its own warning and cap, and
// none may stop the probe, which still has to return true.
TEST(TGLRendererProbe, ContextWarningsAndOldEntryPoints) {
    zarvo_test::LogCapture log;
    FakeProbeApi api;
    api.version = "1.4 Old";
    api.glsl = "1.10";
    // Below the 24 bits the renderer requests, which is what the depth buffer warning compares
    // against.
    api.ints[GL_DEPTH_BITS] = 16;
    // Drawing to GL_FRONT is how the probe recognises a context without a back buffer;
    // doubleBuffered must come out false.
    api.ints[GL_DRAW_BUFFER] = GL_FRONT;
    // Under the minimum of 256 that the default images need, so the scaling warning is due.
    api.ints[GL_MAX_TEXTURE_SIZE] = 128;
    // Buffer objects became core in OpenGL 1.5, so on this 1.4 context they are reachable only
    // through the extension, and the probe must ask for the ARB entries.
    api.extensions = {TGLExtension::vertexBufferObject};
    api.missing = {TGLEntry::VertexAttribPointer};
    TGLRenderer r;
    ASSERT_TRUE(r.probeCapabilities(api, log.sink()));
    EXPECT_FALSE(r.caps().doubleBuffered);
    // Textures with sizes other than powers of two became core in OpenGL 2.0; this 1.4 context
    // reports no extension for them either.
    EXPECT_TRUE(r.caps().npotWorkaround);
    EXPECT_TRUE(api.arbBuffers);
    EXPECT_TRUE(r.caps().vboAvailable);
    EXPECT_TRUE(api.arbAttribs);
    // The ARB attribute entries were copied over, but the fake still lacks the core one.
    EXPECT_FALSE(r.caps().attribArraysUsable);
    EXPECT_TRUE(log.hasWarning("Context has been given 16 bit depth buffer, though 24 bit was requested. Be aware, "
                               "this different value might 'hurt' performance and/or rendering quality."));
    EXPECT_TRUE(log.hasWarning("Context doesn't seem to be double buffered, even while it was requested. Single "
                               "buffering might cause degraded quality and/or image flickering."));
    EXPECT_TRUE(log.hasWarning("Max texture size of 128 is too small for some of the default images (minimum is "
                               "256), they will be scaled down. This will affect image quality."));
    EXPECT_TRUE(log.hasWarning("VBO supported (ARB). Note: ARB usage might be unstable with 'buggy' drivers and or "
                               "implementations. Upgrading your drivers might fix this."));
    EXPECT_TRUE(log.hasWarning("Invalid (NULL) entry points detected for Attribute array functions. Attribute "
                               "arrays will not be used. Upgrading your drivers might fix this."));
    EXPECT_TRUE(log.hasWarning("Shading supported (ARB). Note: ARB usage might be unstable with 'buggy' drivers "
                               "and or implementations. Upgrading your drivers might fix this."));
}

// A version that promises a feature is not enough: one absent function turns the whole feature
// off, while the probe itself still succeeds.
TEST(TGLRendererProbe, MissingEntryPointsSwitchFeaturesOff) {
    zarvo_test::LogCapture log;
    FakeProbeApi api;
    api.version = "3.3 Mesa";
    api.glsl = "3.30";
    // One entry from each group: BufferData takes down VBO, GetAttribLocation takes down shading.
    api.missing = {TGLEntry::BufferData, TGLEntry::GetAttribLocation};
    TGLRenderer r;
    ASSERT_TRUE(r.probeCapabilities(api, log.sink()));
    EXPECT_FALSE(r.caps().vboAvailable);
    EXPECT_FALSE(r.caps().glslUsable);
    // The driver reported 3.30, but unusable shading resets the version to 0.0, so code that looks
    // only at the version does not take shaders for available.
    EXPECT_EQ(r.caps().glslVersion, TVersionNr(0, 0));
    EXPECT_TRUE(log.hasWarning("Invalid (NULL) entry points detected for VBO functions. VBO will not be used. LDraw "
                               "rendering will be relatively slow. Upgrading your drivers might fix this."));
    EXPECT_TRUE(log.hasWarning("Invalid (NULL) entry points detected for shading functions. shading will not be "
                               "used. Upgrading your drivers might fix this."));

    // Here nothing is in the missing set. The features are off because 1.3 is too old and no
    // extension offers them, which has to give different warnings from those above.
    FakeProbeApi old;
    old.version = "1.3 Old";
    TGLRenderer r2;
    // Without this, warnings of the first probe could satisfy the checks on the second.
    log.clear();
    ASSERT_TRUE(r2.probeCapabilities(old, log.sink()));
    EXPECT_FALSE(r2.caps().vboAvailable);
    EXPECT_TRUE(log.hasWarning("VBO not supported, LDraw rendering will be relatively slow. Upgrading your drivers "
                               "might fix this."));
    EXPECT_TRUE(log.hasWarning("Attribute arrays are not supported. Upgrading your drivers might fix this."));
}

// Only the leading major and minor numbers count: "4.6.0 NVIDIA 512.15" gives 4.6, and whatever
// follows, be it a space, a colon or more digits, is ignored. Null, empty and non-numeric texts
// give 0.0.
TEST(TGLRendererProbe, VersionTexts) {
    const struct {
        const char* text;
        TVersionNr v;
    } cases[] = {{"4.6.0 NVIDIA 512.15", {4, 6}}, {"2.1 Mesa 20.0", {2, 1}}, {"4.5: text", {4, 5}},
                 {"3.3 (Core Profile) Mesa 22.3.6", {3, 3}}, {"", {0, 0}}, {nullptr, {0, 0}}, {"garbage", {0, 0}}};
    for (const auto& c : cases)
        EXPECT_EQ(parseGLVersionText(c.text), c.v) << (c.text ? c.text : "null");
}

namespace {

// A canvas whose front buffer after a swap holds what was filled, something else, or nothing
// readable.
class FakeFrontProbe : public TFrontBufferProbe {
public:
    // keeps copies the back colour to the front on a swap, composited leaves black there, and
    // unreadable makes readFront return false.
    enum Mode { keeps, composited, unreadable };
    Mode mode = keeps;
    // Counters run over the life of the object, which lets tests show that a later call did no
    // further probing.
    int fills = 0, swaps = 0, reads = 0;
    int readY = -1, readWidth = 0, readRows = 0;
    unsigned char back[3] = {0, 0, 0};
    unsigned char front[3] = {0, 0, 0};
    void fillBack(unsigned char r, unsigned char g, unsigned char b) override {
        ++fills;
        back[0] = r, back[1] = g, back[2] = b;
    }
    void swapBuffers() override {
        ++swaps;
        // Anything but keeps leaves black, so the renderer's fill colour must not be black, or a
        // composited canvas would look as if it had kept its frame.
        for (int c = 0; c < 3; ++c)
            front[c] = mode == keeps ? back[c] : 0;
    }
    bool readFront(int y, int width, int rows, std::vector<unsigned char>& out) override {
        ++reads;
        readY = y, readWidth = width, readRows = rows;
        // Four bytes per pixel with alpha at 255: a read of 300 by 64 gives 76800 bytes. The loop
        // below overwrites only the three colour bytes.
        out.assign(size_t(width) * size_t(rows) * 4, 255);
        for (size_t i = 0; i < out.size(); i += 4)
            out[i] = front[0], out[i + 1] = front[1], out[i + 2] = front[2];
        // The buffer is filled even in unreadable mode; the return value alone reports the
        // failure.
        return mode != unreadable;
    }
};

// Records which window each redraw was requested for; the other callbacks do nothing because these
// tests do not look at them.
class RedrawHost : public TRenderWindowHost {
public:
    std::vector<int> redraws;
    void drawWindows() override {}
    void requestRedraw(int window) override { redraws.push_back(window); }
    void showMessage(const TString&) override {}
    void resetAllDisplayLists() override {}
};

}  // namespace

TEST(TGLRendererProbe, FrontBufferReuseIsProbedWithAKnownColourOnceItIsChosen) {
    struct Case {
        FakeFrontProbe::Mode mode;
        bool kept;
    };
    // A failed read must be treated like a changed colour: without proof that the frame survives,
    // the method is given up.
    for (const Case& c : {Case{FakeFrontProbe::keeps, true}, Case{FakeFrontProbe::composited, false},
                          Case{FakeFrontProbe::unreadable, false}}) {
        zarvo_test::LogCapture log;
        // Declared before the renderer, which is given its address through the links, so the host
        // outlives it.
        RedrawHost host;
        TGLRenderer r;
        TGLRendererLinks links;
        links.windows = &host;
        r.setLinks(links);
        // The swap only makes sense with two buffers; the single-buffer path is covered at the end
        // of the next test.
        r.editCaps().doubleBuffered = true;
        r.editSettings().frameRenderMethod = frameReUseFront;
        ASSERT_TRUE(r.frontBufferCheckDue());
        FakeFrontProbe probe;
        probe.mode = c.mode;
        EXPECT_EQ(r.checkFrontBufferReuse(probe, 300, 200), c.kept);
        EXPECT_EQ(probe.fills, 1);
        EXPECT_EQ(probe.swaps, 1);
        // A band of 64 rows in the middle of the canvas is read over its full width: (200 - 64) /
        // 2 = 68.
        EXPECT_EQ((std::vector<int>{probe.readY, probe.readWidth, probe.readRows}), (std::vector<int>{68, 300, 64}));
        EXPECT_TRUE(r.frontBufferReuseChecked());
        EXPECT_FALSE(r.frontBufferCheckDue());
        if (c.kept) {
            EXPECT_EQ(r.settings().frameRenderMethod, frameReUseFront);
            EXPECT_TRUE(log.has(logLevelInfo, "The front buffer keeps the last frame, it will be re-used."));
            EXPECT_EQ(host.redraws, std::vector<int>{-1});  // the probe's colour is on screen
        } else {
            // The method itself is changed, so later frames draw the basic way without asking the
            // probe again.
            EXPECT_EQ(r.settings().frameRenderMethod, frameBasic);
            EXPECT_TRUE(log.hasWarning("The front buffer does not keep the last frame here (compositing), the basic "
                                       "frame render method will be used."))
                << log.dump();
        }
        // Once checked, later frames are not probed.
        EXPECT_EQ(r.checkFrontBufferReuse(probe, 300, 200), c.kept);
        EXPECT_EQ(probe.swaps, 1);
    }
}

// One probe object serves the whole test, so its swap count adds up: 1 after the short canvas, 2
// after the method is chosen again, and still 2 after the single-buffered renderer.
TEST(TGLRendererProbe, FrontBufferProbeRunsOnlyWhereItMeansSomething) {
    TGLRenderer r;
    r.editCaps().doubleBuffered = true;
    FakeFrontProbe probe;
    probe.mode = FakeFrontProbe::composited;
    // Other methods never probe.
    r.editSettings().frameRenderMethod = frameFBO;
    EXPECT_FALSE(r.frontBufferCheckDue());
    EXPECT_FALSE(r.checkFrontBufferReuse(probe, 300, 200));
    // A canvas with no area waits for one.
    r.editSettings().frameRenderMethod = frameReUseFront;
    // With a width of 0 nothing can be read, so reuse is provisionally reported as kept and the
    // check stays due.
    EXPECT_TRUE(r.checkFrontBufferReuse(probe, 0, 200));
    EXPECT_TRUE(r.frontBufferCheckDue());
    // A short canvas is read whole; the mismatch switches to basic.
    EXPECT_FALSE(r.checkFrontBufferReuse(probe, 50, 10));
    // The band is limited to the canvas height: min(64, 10) = 10 rows, starting at (10 - 10) / 2 =
    // 0.
    EXPECT_EQ(probe.readRows, 10);
    EXPECT_EQ(probe.readY, 0);
    EXPECT_EQ(r.settings().frameRenderMethod, frameBasic);
    // Choosing the method again checks again.
    ASSERT_TRUE(r.setFrameRenderMethod(frameReUseFront));
    // setFrameRenderMethod drops the earlier verdict; otherwise a choice made after the fallback
    // to basic would go unchecked.
    EXPECT_TRUE(r.frontBufferCheckDue());
    probe.mode = FakeFrontProbe::keeps;
    EXPECT_TRUE(r.checkFrontBufferReuse(probe, 50, 10));
    EXPECT_EQ(probe.swaps, 2);
    // A single buffer is the front buffer: nothing to swap.
    TGLRenderer single;
    // doubleBuffered is left unset on this renderer, so the check must succeed and be marked done
    // without touching the probe.
    single.editSettings().frameRenderMethod = frameReUseFront;
    EXPECT_TRUE(single.checkFrontBufferReuse(probe, 50, 10));
    EXPECT_EQ(probe.swaps, 2);
    EXPECT_TRUE(single.frontBufferReuseChecked());
}
