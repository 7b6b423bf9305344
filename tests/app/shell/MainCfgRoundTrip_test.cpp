// "main.cfg" with every group the program writes today: the environment's own groups, the
// library manager's and the renderer's, read and written through their tables.
#include <gtest/gtest.h>

#include <functional>

#include "app/AppEnvFixture.h"
#include "app/TLDrawEnv.h"
#include "app/shell/TRendererLinks.h"
#include "foundation/TIniFile.h"
#include "render/gl/TGLRenderer.h"

namespace {

using apptest::EnvWorld;

std::string fixture(const char* name) { return std::string(ZARVO_TEST_DATA_DIR) + "/main_cfg/" + name; }

// An environment with the two managers that store groups today.
class MainCfg : public EnvWorld {
protected:
    // The order matters: the library manager takes its defaults from the environment, and each
    // settings party refers to its manager or renderer, so the parties are made after those and
    // registered last.
    void SetUp() override {
        EnvWorld::SetUp();
        env = makeEnv();
        // The configuration folder must exist before a test puts its own main.cfg there.
        env->folders().cfgDir.makeFolders(true);
        env->setConfigFolderOk(true);
        renderer = std::make_unique<TGLRenderer>();
        manager = std::make_unique<TLDrawManager>(ldrawEnvDefaults(*env));
        ldrawParty = std::make_unique<TLDrawSettingsParty>(*manager, [] { return false; });
        rendererParty = std::make_unique<TRendererSettingsParty>(*renderer);
        env->setSettingsParty(ssLDrawManager, ldrawParty.get());
        env->setSettingsParty(ssRenderer, rendererParty.get());
    }
    void TearDown() override {
        // The environment holds plain pointers to the parties. Members are destroyed in reverse
        // order, so the parties go before the environment and must be unregistered first.
        env->setSettingsParty(ssLDrawManager, nullptr);
        env->setSettingsParty(ssRenderer, nullptr);
        EnvWorld::TearDown();
    }
    std::string cfgPath() const { return zplat::toNativePath(env->getMainCfgPath().toUtf8()); }
    // Loads the text as main.cfg and saves it again; answers what was written.
    std::string roundTrip(const std::string& text) {
        // The argument true reads the file into the records and false writes the records over the
        // same file, so the result shows what survived the trip through the settings.
        zarvo_test::writeBytes(cfgPath(), text);
        env->exchangeMainCfg(true);
        env->exchangeMainCfg(false);
        return zarvo_test::readBytes(cfgPath());
    }

public:
    // These are public because the checks in the case table work through a MainCfg reference, and
    // a derived test class may not reach protected members of its base that way.
    std::unique_ptr<TAppEnv> env;
    std::unique_ptr<TGLRenderer> renderer;
    std::unique_ptr<TLDrawManager> manager;
    std::unique_ptr<TLDrawSettingsParty> ldrawParty;
    std::unique_ptr<TRendererSettingsParty> rendererParty;
};

TEST_F(MainCfg, FirstRunWritesEveryDefaultAsBefore) {
    // No main.cfg is put in place here, so the records keep their defaults and the write has to
    // produce every group from them.
    env->exchangeMainCfg(true);
    env->exchangeMainCfg(false);
    EXPECT_EQ(zarvo_test::readBytes(cfgPath()), zarvo_test::readBytes(fixture("main_defaults.cfg")));
}

TEST_F(MainCfg, FilesWrittenBeforeReadAndWriteBackByteIdentical) {
    // Both files pass through the same environment, so the second read must replace what the first
    // one left. The custom file comes last because the value checks after the loop look at its
    // settings.
    for (const char* name : {"main_defaults.cfg", "main_custom.cfg"}) {
        const std::string before = zarvo_test::readBytes(fixture(name));
        // A fixture that could not be read would otherwise be compared as an empty text.
        ASSERT_FALSE(before.empty()) << name;
        EXPECT_EQ(roundTrip(before), before) << name;
    }
    // The custom file's values reached the records.
    EXPECT_EQ(env->settings().logLevel, 1);
    EXPECT_EQ(env->settings().keepCount, 5);
    EXPECT_EQ(env->settings().guiTemplateName, TString("dark"));
    EXPECT_EQ(manager->settings().defThreadCount, 4);
    EXPECT_EQ(manager->settings().vpmPotVCntLimit, 3000);
    EXPECT_EQ(manager->settings().partInvExt.size(), 2u);
    EXPECT_EQ(manager->clipboardOptions().entries[pasteCorPos].choice, ccAlways);
    EXPECT_EQ(manager->clipboardOptions().entries[pasteIgnoreWrkOri].choice, ccYesThisTime);
    EXPECT_FALSE(renderer->settings().shadingEnabled);
    EXPECT_EQ(renderer->settings().frameRenderMethod, frameReUseFront);
    EXPECT_EQ(renderer->settings().reqVersion, TVersionNr(3, 3));
}

TEST_F(MainCfg, ReadingCorrectsWhatTheGroupsCannotHold) {
    struct Case {
        const char* text;
        const char* warning;  // "" when none is expected
        std::function<bool(MainCfg&)> check;
    };
    // Numbers out of range move to the nearest bound: a thread count of 99 becomes 25 and -4
    // becomes 0. Unknown words fall back to a default, with a warning for "glass" but silently for
    // "fast" and "loud". A location listed twice is kept once, and a recent file that does not
    // exist is dropped.
    const Case cases[] = {
        {"[LDraw]\r\ndefThreadCount=99\r\n", "", [](MainCfg& t) { return t.manager->settings().defThreadCount == 25; }},
        {"[LDraw]\r\ndefThreadCount=-4\r\n", "", [](MainCfg& t) { return t.manager->settings().defThreadCount == 0; }},
        {"[LDraw]\r\nvpmPotVCntWarn=10\r\nvpmPotVCntAutoDisable=50\r\nvpmPotVCntLimit=20\r\n", "",
         [](MainCfg& t) {
             // The three limits must rise from warn to disable to limit. With 10, 50 and 20 the
             // middle one exceeds the last, so all three are replaced, even the valid 10. In the
             // next case -10 is first raised to 0, and 0, 5, 20 is in order, so the limit of 20
             // stays.
             const TLDrawSettings& s = t.manager->settings();
             return s.vpmPotVCntWarn == 250000 && s.vpmPotVCntAutoDisable == 2500000 && s.vpmPotVCntLimit == 5000000;
         }},
        {"[LDraw]\r\nvpmPotVCntWarn=-10\r\nvpmPotVCntAutoDisable=5\r\nvpmPotVCntLimit=20\r\n", "",
         [](MainCfg& t) { return t.manager->settings().vpmPotVCntWarn == 0 && t.manager->settings().vpmPotVCntLimit == 20; }},
        {"[LDraw]\r\ntransparencyMethod=glass\r\n", "Invalid value \"glass\" for \"transparencyMethod\", \"alpha\" will be used.",
         [](MainCfg& t) { return t.manager->settings().transparencyMethod == 1; }},
        {"[LDraw]\r\npartInvExt=\r\n", "", [](MainCfg& t) { return t.manager->settings().partInvExt.empty(); }},
        {"<LDrawPaths>\r\noff->\\lib\\->\r\noff->\\lib\\->\r\n", "",
         [](MainCfg& t) { return t.manager->configuredLocations().count() == 1; }},
        {"<recentFiles>\r\n\\no\\such\\file.ldr\r\n", "", [](MainCfg& t) { return t.manager->recentFiles().count() == 0; }},
        {"[rendering]\r\nreqVersion=-1.2\r\n", "The requested OpenGL version -1.2 of the rendering settings is invalid, it will be ignored.",
         [](MainCfg& t) { return t.renderer->settings().reqVersion == TVersionNr(); }},
        {"[rendering]\r\nframeRenderMethod=fast\r\n", "",
         [](MainCfg& t) { return t.renderer->settings().frameRenderMethod == frameFBO; }},
        {"[log]\r\nlevel=loud\r\n", "", [](MainCfg& t) { return t.env->settings().logLevel == 3; }},
        {"<userFontLocations>\r\n\\fonts/extra\r\n", "",
         [](MainCfg& t) { return t.env->settings().userFontLocations.at(0) == TString("\\fonts\\extra\\"); }},
        {"[guiTemplate]\r\nname=light\r\n", "",
         [](MainCfg& t) { return t.env->settings().nextGuiTemplateName == TString("light"); }},
    };
    for (const Case& c : cases) {
        // Each case starts with fresh records, so no value is carried over from the case before.
        // The framework has already called SetUp once and calls TearDown after the last case, so
        // tearing down first keeps the calls paired.
        TearDown();
        SetUp();
        // Messages logged while setting up must not count, since most cases expect no warning at
        // all.
        log.clear();
        zarvo_test::writeBytes(cfgPath(), c.text);
        env->exchangeMainCfg(true);
        EXPECT_TRUE(c.check(*this)) << c.text;
        // A case that names a warning must find that text in the log; the others fail on any
        // message of warning level.
        if (*c.warning)
            EXPECT_TRUE(log.hasWarning(c.warning)) << c.text << log.dump();
        else
            EXPECT_EQ(log.count(logLevelWarning), 0) << c.text << log.dump();
    }
}

}  // namespace
