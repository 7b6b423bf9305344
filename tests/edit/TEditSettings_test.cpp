#include <gtest/gtest.h>

#include "edit/TEditSettings.h"
#include "foundation/TIniFile.h"
#include "foundation/TIniValueIO.h"
#include "support/MatrixNear.h"

namespace {

struct Answer : TEditSettingsQuestions {
    bool yes = false;
    int asked = 0;
    bool takeNewSteppingDefaults() override {
        ++asked;
        return yes;
    }
};

TEST(TEditSettings, RoundTripThroughTheIniFile) {
    TEditSettings a;
    a.setDefaults();
    a.horFov = 67.5;
    a.defAuthor = TString("Some One");
    a.defUserIsLDraw = false;
    a.zoomMode = 3;
    a.partInfoFontSize = 0;
    a.lastUsedColor = 71;
    a.defStepRotOri.setRotation(30, 0, 1, 0, true);
    a.licenses.add(TString("Mine"));
    a.movePresets.addFromText(TString("Normal->10,8,10, 4,6,4, 10"));
    a.movePresets.addFromText(TString("Quarter->2.5,2.5,2.5, 4,4,4, 2.5"));
    a.rotatePresets.addFromText(TString("22.5,4"));
    TIniFile ini;
    a.configIO(ini, false, false);
    EXPECT_EQ(ini.getKeyGroup(TString("editing"))->store.getValue(TString("horFOV"), TString()).toUtf8(), "67.5");
    EXPECT_EQ(ini.getTextGroup(TString("moveStepping"))->lines[0].toUtf8(), "Normal->10,8,10, 4,6,4, 10");

    TEditSettings b;
    b.setDefaults();
    b.configIO(ini, true, false);
    EXPECT_EQ(b.horFov, 67.5);
    EXPECT_EQ(b.defAuthor.toUtf8(), "Some One");
    EXPECT_FALSE(b.defUserIsLDraw);
    EXPECT_EQ(b.zoomMode, 3);
    EXPECT_EQ(b.partInfoFontSize, 0);
    EXPECT_EQ(b.lastUsedColor, 71);
    EXPECT_TRUE(zarvo_test::matrixNear(b.defStepRotOri, a.defStepRotOri, 1e-8));
    ASSERT_EQ(b.licenses.count(), 1);
    ASSERT_EQ(b.movePresets.count(), 2);
    EXPECT_EQ(b.movePresets.presets[1].toText().toUtf8(), "Quarter->2.5,2.5,2.5, 4,4,4, 2.5");
    ASSERT_EQ(b.rotatePresets.count(), 1);
    EXPECT_EQ(b.rotatePresets.presets[0].step, 22.5);
}

TEST(TEditSettings, DefaultsAndRepairsOnLoad) {
    TEditSettings s;
    s.setDefaults();
    EXPECT_TRUE(zarvo_test::matrixNear(s.defStepRotOri, TEditSettings::defaultStepRotOri(), 0));
    EXPECT_EQ(s.defStepRotOri.m[0][2], -0.612);
    struct Row {
        const char* stored;
        double fov;
    } rows[] = {{"0.5", 1}, {"200", 120}, {"abc", 45}};
    for (const Row& r : rows) {
        TIniFile ini;
        ini.getKeyGroup(TString("editing"))->store.setValue(TString("horFOV"), TString(r.stored));
        ini.getKeyGroup(TString("editing"))->store.setValue(TString("zoomMode"), TString("nowhere"));
        TEditSettings t;
        t.setDefaults();
        t.configIO(ini, true, true);
        EXPECT_EQ(t.horFov, r.fov) << r.stored;
        EXPECT_EQ(t.zoomMode, 1);
        // Empty groups give the standard licences and the default presets.
        EXPECT_EQ(t.licenses.count(), 3);
        EXPECT_EQ(t.movePresets.count(), 7);
        EXPECT_EQ(t.rotatePresets.count(), 5);
    }
}

TEST(TEditSettings, NewSteppingDefaultsAreOfferedOnceAndNeverOnAFirstStart) {
    TIniFile ini;
    ini.getTextGroup(TString("moveStepping"))->lines.add(TString("Mine->3,3,3, 1,1,1, 3"));
    Answer no;
    TEditSettings s;
    s.setDefaults();
    s.configIO(ini, true, true, true, &no);
    EXPECT_EQ(no.asked, 0);
    s.configIO(ini, true, false, true, &no);  // an existing file without the version key
    EXPECT_EQ(no.asked, 1);
    EXPECT_EQ(s.movePresets.count(), 1);
    s.configIO(ini, false, false);
    s.configIO(ini, true, false, true, &no);
    EXPECT_EQ(no.asked, 1);
    TIniFile old;
    old.getTextGroup(TString("moveStepping"))->lines.add(TString("Mine->3,3,3, 1,1,1, 3"));
    Answer yes;
    yes.yes = true;
    s.configIO(old, true, false, true, &yes);
    EXPECT_EQ(yes.asked, 1);
    EXPECT_EQ(s.movePresets.count(), 7);
}

TEST(TEditSettings, XorGridLinesNeedABlackBackgroundAndLicenceIsNotAddedTwice) {
    TIniFile ini;
    auto& io = ini.getKeyGroup(TString("editing"))->store;
    io.setValue(TString("useXorGridLines"), TString("true"));
    io.setValue(TString("defLicense"), TString("Free for non-commercial use."));
    TEditSettings s;
    s.setDefaults();
    s.configIO(ini, true, false, false);
    EXPECT_FALSE(s.useXorGridLines);
    EXPECT_EQ(s.licenses.count(), 3);
}

}  // namespace
