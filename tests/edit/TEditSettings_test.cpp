/*
 * Tests how editing settings travel through a TIniFile, mostly in memory. One call, configIO,
 * works both ways: its second argument is true to load and false to save, and its third marks a
 * first start. The first four tests fill an ini by saving or by setting entries directly, load it
 * into settings that began with setDefaults, and check what came back or was repaired. The last
 * one goes through TEditManager with a real file and a notify hub.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/TNotifyHub.h"
#include "edit/TEditManager.h"
#include "edit/TEditSettings.h"
#include "ldraw/model/DocFixture.h"
#include "foundation/TIniFile.h"
#include "foundation/TIniValueIO.h"
#include "support/MatrixNear.h"

namespace {

// Gives a canned answer and counts the calls, so a test can tell a question that was never put
// from one answered with no.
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
    // Checking the stored text as well as the reloaded value catches a mistake that saving and
    // loading might share and so cancel out.
    EXPECT_EQ(ini.getKeyGroup(TString("editing"))->store.getValue(TString("horFOV"), TString()).toUtf8(), "67.5");
    EXPECT_EQ(ini.getTextGroup(TString("moveStepping"))->lines[0].toUtf8(), "Normal->10,8,10, 4,6,4, 10");

    // The second object starts from the defaults, so the changed values can reach it only through
    // the ini.
    TEditSettings b;
    b.setDefaults();
    b.configIO(ini, true, false);
    EXPECT_EQ(b.horFov, 67.5);
    EXPECT_EQ(b.defAuthor.toUtf8(), "Some One");
    EXPECT_FALSE(b.defUserIsLDraw);
    EXPECT_EQ(b.zoomMode, 3);
    EXPECT_EQ(b.partInfoFontSize, 0);
    EXPECT_EQ(b.lastUsedColor, 71);
    // The matrix is compared with a tolerance because the sines and cosines of a rotation may be
    // rounded in storage; 67.5 and 22.5 are exact in binary and can be compared directly.
    EXPECT_TRUE(zarvo_test::matrixNear(b.defStepRotOri, a.defStepRotOri, 1e-8));
    // One stored licence comes back as one: the three standard licences fill in only for an empty
    // group.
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
    // Each row pairs a stored field of view with the loaded one: 0.5 is raised to 1, 200 is
    // lowered to 120, and text that is no number gives 45.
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
    // Saving into the same ini settles the matter: the next load asks nothing, so the count stays
    // at 1.
    s.configIO(ini, false, false);
    s.configIO(ini, true, false, true, &no);
    EXPECT_EQ(no.asked, 1);
    // A fresh ini is needed here, since the first one has been saved to and no longer raises the
    // question.
    TIniFile old;
    old.getTextGroup(TString("moveStepping"))->lines.add(TString("Mine->3,3,3, 1,1,1, 3"));
    Answer yes;
    yes.yes = true;
    s.configIO(old, true, false, true, &yes);
    EXPECT_EQ(yes.asked, 1);
    // A yes replaces the stored presets instead of adding to them: the one custom preset goes and
    // the seven defaults remain, not eight.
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
    // The ini stores no background, so the default one decides, and the stored true is dropped on
    // load.
    EXPECT_FALSE(s.useXorGridLines);
    // The default licence is already among the three standard ones, so the count is 3 and not 4.
    EXPECT_EQ(s.licenses.count(), 3);
}

// The export option groups the editing manager keeps for others go through a load and a save
// unchanged, in their place; the stored working colour comes back without being announced.
TEST(TEditSettings, ManagerCarriesTheExportGroupsAndTheColourQuietly) {
    struct Recorder : TNotifyClient {
        Recorder() { subscribe(nkWorkColor); }
        void onNotify(TAppNotification*) override { ++posted; }
        int posted = 0;
    };
    TNotifyHub hub;
    // The hub must be in place before the recorder subscribes, and is taken out only after the
    // inner block has destroyed the recorder and the manager.
    setNotifyHub(&hub);
    {
        zarvo_test::DocFixture docs;
        const std::string path = ::testing::TempDir() + "zarvo_main_cfg_test.cfg";
        const std::string text =
            "[editing]\r\nlastUsedColor=4\r\n\r\n\r\n"
            "[viewOpenGLExport]\r\nwidth=1024\r\nname=%fileBaseName% shot\r\n\r\n\r\n"
            "[viewPovExport]\r\nquality=9\r\n  odd key = spaced \r\n";
        // Binary mode keeps the CRLF line ends exactly as they are in the string.
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fwrite(text.data(), 1, text.size(), f);
            std::fclose(f);
        }
        TIniFile in;
        ASSERT_TRUE(in.loadFromFile(TString(path, true)));
        Recorder rec;
        TEditManager manager;
        manager.configIO(in, true, false);
        EXPECT_EQ(manager.workColor(), docs.getColor(4));
        // The colour has changed by now, yet no client heard of it: loading sets it without a
        // post.
        EXPECT_EQ(rec.posted, 0);
        TIniFile out;
        manager.configIO(out, false, false);
        std::vector<std::string> order;
        for (int i = 0; i < out.groupCount(); ++i)
            order.push_back(out.groupAt(i)->name.toUtf8());
        for (const char* name : {"viewOpenGLExport", "viewPovExport"}) {
            SCOPED_TRACE(name);
            TIniGroup* a = in.findGroup(TString(name), iniAnyGroup);
            TIniGroup* b = out.findGroup(TString(name), iniAnyGroup);
            ASSERT_NE(b, nullptr);
            TStringList wa, wb;
            // Both groups are written out as lines and compared one by one, so the odd spacing
            // around the last key must also match.
            a->writeTo(wa);
            b->writeTo(wb);
            ASSERT_EQ(wa.count(), wb.count());
            for (int i = 0; i < wa.count(); ++i)
                EXPECT_EQ(wa.at(i).toUtf8(), wb.at(i).toUtf8());
        }
        // Their place: after the session records, before the move dialog's options.
        auto at = [&](const char* name) { return std::find(order.begin(), order.end(), name) - order.begin(); };
        EXPECT_LT(at("editingSessionLastState"), at("viewOpenGLExport"));
        EXPECT_LT(at("viewOpenGLExport"), at("viewPovExport"));
        EXPECT_LT(at("viewPovExport"), at("moveSel2NewSfOptionsDlg"));
        std::remove(path.c_str());
    }
    setNotifyHub(nullptr);
}

}  // namespace
