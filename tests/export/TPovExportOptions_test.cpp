// The POV-Ray export options: defaults, "main.cfg" groups, include lines and validation.
#include <gtest/gtest.h>

#include "edit/TEditManager.h"
#include "export/TPovExportOptions.h"
#include "foundation/TIniFile.h"
#include "ldraw/model/DocFixture.h"
#include "ldraw/model/TLDFile.h"

namespace {

// Copies the lines in stored order, so a comparison also checks the order in which includes are
// written.
std::vector<std::string> includeLines(TIniFile& ini, const char* group) {
    std::vector<std::string> out;
    const TStringList& lines = ini.getTextGroup(TString(group))->lines;
    for (int i = 0; i < lines.count(); ++i)
        out.push_back(lines[i].toUtf8());
    return out;
}

}  // namespace

TEST(PovExportOptions, DefaultsOfAStillAndOfAnAnimationExport) {
    TPovExportOptions still, ani;
    // A newly built record already holds the still's defaults; setDefaults(true) switches it to
    // the animation's, which swap radiosity for an ini file.
    ani.setDefaults(true);
    EXPECT_TRUE(still.doRadiosity);
    EXPECT_FALSE(still.doIni);
    EXPECT_FALSE(ani.doRadiosity);
    EXPECT_TRUE(ani.doIni);
    for (const TPovExportOptions* o : {&still, &ani}) {
        EXPECT_EQ(o->texPreFix.toUtf8(), "ldTex");
        EXPECT_EQ(o->matPreFix.toUtf8(), "ldMat");
        EXPECT_EQ(o->sfPreFix.toUtf8(), "sf_");
        EXPECT_EQ(o->dstDir.toUtf8(), "%fileDir%\\%fileBaseName%-povExport\\");
        EXPECT_EQ(o->baseName.toUtf8(), "%fileBaseName%");
        EXPECT_EQ(o->cfgSubName.toUtf8(), "default");
        EXPECT_EQ(o->fps, 0);
        EXPECT_EQ(o->imgWidth, 1920);
        EXPECT_EQ(o->imgHeight, 1080);
        EXPECT_EQ(o->assumedGamma, 1.0);
        EXPECT_EQ(o->aa, 0.3);
        EXPECT_EQ(o->seamSize, 0.3);
        EXPECT_TRUE(o->doFloor && !o->doSky && !o->doRadiosityHQ && o->doAA && o->doSeams && o->doCorFOV);
        EXPECT_TRUE(o->confirmOverwrite);
        EXPECT_EQ(o->includeFiles.count(), 0);
    }
}

TEST(PovExportOptions, IncludeLinesAreReadByTheirLastColon) {
    TIniFile ini;
    // Asking an empty ini for a text group creates it, and the reference lets the test fill it in
    // place.
    TStringList& lines = ini.getTextGroup(TString("viewPovExportIncl"))->lines;
    // Splitting at the last colon keeps the drive letter of C:\p\my.inc in the path. Four lines
    // are dropped: no colon, no position, no file, and the unknown position "middle". Blanks
    // around either half are trimmed, and TOP matches in upper case.
    for (const char* line : {"a.inc:TOP", "C:\\p\\my.inc:afterSky", "bad", "x:", ":top", "x:middle", " b.inc : bottom "})
        lines.add(TString(line));
    TPovExportOptions o;
    // The include lines are looked up under the given group name with "Incl" appended.
    o.configIO(ini, true, TString("viewPovExport"));
    ASSERT_EQ(o.includeFiles.count(), 3);
    EXPECT_EQ(o.includeFiles[0].toUtf8(), "a.inc");
    EXPECT_EQ(o.includePos(0), top);
    EXPECT_EQ(o.includeFiles[1].toUtf8(), "C:\\p\\my.inc");
    EXPECT_EQ(o.includePos(1), afterSky);
    // Pins the number behind the enumerator, so inserting a position before it is noticed.
    EXPECT_EQ(o.includePos(1), 13);
    EXPECT_EQ(o.includeFiles[2].toUtf8(), "b.inc");
    EXPECT_EQ(o.includePos(2), bottom);

    TIniFile out;
    o.configIO(out, false, TString("viewPovExport"));
    // Writing uses the canonical spelling: TOP returns as top, the blanks are gone and the dropped
    // lines do not reappear.
    EXPECT_EQ(includeLines(out, "viewPovExportIncl"),
              (std::vector<std::string>{"a.inc:top", "C:\\p\\my.inc:afterSky", "b.inc:bottom"}));
    TStringList top0;
    o.getIncludes(top, top0);
    EXPECT_EQ(top0.count(), 1);
}

TEST(PovExportOptions, ValidationNormalisesAndReportsInOrder) {
    TPovExportOptions o;
    TString message;
    o.dstDir = TString(" /out/scenes ");
    // The sub name loses its closing backslash, whereas the folder above gains one.
    o.cfgSubName = TString("hq\\");
    o.fps = -5;
    EXPECT_TRUE(o.validate(&message));
    EXPECT_EQ(o.dstDir.toUtf8(), "\\out\\scenes\\");
    EXPECT_EQ(o.cfgSubName.toUtf8(), "hq");
    EXPECT_EQ(o.fps, 0);

    // With both fields empty only the folder is reported; the basename's message appears once the
    // folder is filled in.
    o.dstDir.clear();
    o.baseName.clear();
    EXPECT_FALSE(o.validate(&message));
    EXPECT_EQ(message.toUtf8(), "A destination folder must be given.");
    o.dstDir = TString("\\out");
    EXPECT_FALSE(o.validate(&message));
    EXPECT_EQ(message.toUtf8(), "Basename is mandatory.");
    // Two blanks count as a given basename, unlike an empty one, and a null message pointer is
    // accepted.
    o.baseName = TString("  ");
    EXPECT_TRUE(o.validate(nullptr));
}

// The editing manager keeps its record under "viewPovExport"; the gamma lives only as long as
// the program runs.
TEST(PovExportOptions, EditingManagerKeepsTheRecordInMainCfg) {
    TIniFile ini;
    {
        TEditManager manager;
        setEditManager(&manager);
        setOpenSessions(&manager);
        installViewPovExportOptions(manager);
        TPovExportOptions* o = viewPovExportOptions(manager);
        ASSERT_TRUE(o);
        o->assumedGamma = 2.2;
        o->doSky = true;
        o->imgWidth = 640;
        o->addInclude(TString("x.inc"), beforeFloor);
        manager.configIO(ini, false, false);
    }
    // The exact count catches a key that is added or dropped. The include is not one of them, as
    // includes go to a text group of their own.
    EXPECT_EQ(ini.getKeyGroup(TString("viewPovExport"))->store.count(), 19);
    TEditManager manager;
    setEditManager(&manager);
    setOpenSessions(&manager);
    // The record exists only after the install call, so installing has to come before the read
    // that fills it.
    EXPECT_EQ(viewPovExportOptions(manager), nullptr);
    installViewPovExportOptions(manager);
    manager.configIO(ini, true, false);
    TPovExportOptions* o = viewPovExportOptions(manager);
    EXPECT_EQ(o->assumedGamma, 1.0);
    EXPECT_TRUE(o->doSky);
    EXPECT_EQ(o->imgWidth, 640);
    ASSERT_EQ(o->includeFiles.count(), 1);
    EXPECT_EQ(o->includePos(0), beforeFloor);
}

TEST(PovExportOptions, FileNameMacrosExpandToTheModelsFolderAndName) {
    zarvo_test::DocFixture docs;
    TLDFile* file = docs.load("\\d\\lego\\car.v2.ldr", "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n");
    // Only the last extension is removed, so car.v2.ldr gives car.v2. The folder macro expands
    // without a closing backslash; the default text supplies the separator.
    EXPECT_EQ(expandFileNameMacros(TPovExportOptions::getDefDstDir(), file->subFiles()[0]).toUtf8(),
              "\\d\\lego\\car.v2-povExport\\");
    EXPECT_EQ(expandFileNameMacros(TString("%fileBaseName%"), file->subFiles()[0]).toUtf8(), "car.v2");
}
