// The picture export options: defaults, "main.cfg" keys, validation and frame file names.
#include <gtest/gtest.h>

#include <algorithm>

#include "edit/TEditManager.h"
#include "export/TImageExportOptions.h"
#include "export/TPovExportOptions.h"
#include "foundation/TIniFile.h"
#include "ldraw/model/DocFixture.h"
#include "ldraw/model/TLDFile.h"

namespace {

// Feeds the keys through an in-memory ini, so the expectations see values after configIO has
// parsed and normalised them, not the stored text.
TImageExportOptions loaded(bool single, std::initializer_list<std::pair<const char*, const char*>> keys) {
    TIniFile ini;
    TIniValueIO& io = ini.getKeyGroup(TString("g"))->store;
    for (const auto& [k, v] : keys)
        io.setValue(TString(k), TString(v));
    TImageExportOptions o(single);
    // The second argument picks the direction: true reads the group into the record, false writes
    // the record to the group.
    o.configIO(ini, true, TString("g"));
    return o;
}

std::vector<std::string> writtenKeys(const TImageExportOptions& o) {
    TIniFile ini;
    const_cast<TImageExportOptions&>(o).configIO(ini, false, TString("g"));
    const TIniValueIO& io = ini.getKeyGroup(TString("g"))->store;
    std::vector<std::string> keys;
    // Keys come out in stored order, so comparing with a whole list checks order, spelling and the
    // absence of extra keys at once.
    for (int i = 0; i < io.count(); ++i)
        keys.push_back(io.keyAt(i).toUtf8() + "=" + io.valueAt(i).toUtf8());
    return keys;
}

}  // namespace

TEST(ImageExportOptions, DefaultsOfBothRecords) {
    const TImageExportOptions still(true), ani(false);
    for (const TImageExportOptions* o : {&still, &ani}) {
        EXPECT_EQ(o->width, 1920);
        EXPECT_EQ(o->height, 1080);
        EXPECT_EQ(o->bgColor, 0);
        EXPECT_FALSE(o->transparent);
        EXPECT_EQ(o->renEdges, 2);
        EXPECT_EQ(o->aaKind, 1);
        EXPECT_EQ(o->fps, 0);
        EXPECT_EQ(o->baseName.toUtf8(), "%fileBaseName%");
    }
    // The still names a file, the animation a folder with a closing backslash. The macros stay
    // unexpanded in the record until a file name is asked for.
    EXPECT_EQ(still.dst.toUtf8(), "%fileDir%\\%fileBaseName%.png");
    EXPECT_EQ(ani.dst.toUtf8(), "%fileDir%\\%fileBaseName%-glExport\\");
}

TEST(ImageExportOptions, StoredValuesReadAndNormalise) {
    // A width of 10 is raised to the minimum of 64, while text that is no number leaves the
    // default 1920.
    EXPECT_EQ(loaded(true, {{"width", "10"}, {"height", "65"}}).width, 64);
    EXPECT_EQ(loaded(true, {{"width", "abc"}}).width, 1920);
    EXPECT_EQ(loaded(true, {{"bgColor", "#FF0000"}}).bgColor, 0xFF0000);
    EXPECT_EQ(loaded(true, {{"bgColor", "FF0000"}}).bgColor, 0xFF0000);
    EXPECT_EQ(loaded(true, {{"bgColor", "0x00ff00"}}).bgColor, 0x00FF00);
    EXPECT_EQ(loaded(true, {{"renEdges", "ALWAYS"}}).renEdges, 2);
    EXPECT_EQ(loaded(true, {{"renEdges", "true"}, {"aaKind", "edges"}}).renEdges, 1);
    EXPECT_EQ(loaded(true, {{"aaKind", "edges"}}).aaKind, 2);
    EXPECT_EQ(loaded(true, {{"aaKind", "MSAA"}, {"renEdges", "false"}}).aaKind, 1);
    EXPECT_EQ(loaded(true, {{"dstFile", "  \\x\\a.png\t"}}).dst.toUtf8(), "\\x\\a.png");
    // A still does not take the stored frame rate, so 25 leaves fps at 0.
    EXPECT_EQ(loaded(true, {{"fps", "25"}}).fps, 0);
    // Slashes become backslashes and a closing one is added, so C:/out turns into C:\out\, and a
    // negative rate becomes 0.
    const TImageExportOptions ani = loaded(false, {{"dstDir", "C:/out"}, {"fps", "-3"}, {"baseName", "b"}});
    EXPECT_EQ(ani.dst.toUtf8(), "C:\\out\\");
    EXPECT_EQ(ani.fps, 0);
    EXPECT_EQ(ani.baseName.toUtf8(), "b");
    // An empty stored folder replaces the default instead of falling back to it, so validate has
    // something to refuse.
    TImageExportOptions empty = loaded(false, {{"dstDir", ""}});
    TString message;
    EXPECT_FALSE(empty.validate(&message));
    EXPECT_EQ(message.toUtf8(), "A destination folder must be given.");
}

TEST(ImageExportOptions, EachRecordWritesItsOwnKeys) {
    TImageExportOptions still(true), ani(false);
    ani.fps = 30;
    EXPECT_EQ(writtenKeys(still),
              (std::vector<std::string>{"width=1920", "height=1080", "bgColor=#000000", "transparent=false",
                                        "renEdges=always", "aaKind=msaa", "dstFile=%fileDir%\\%fileBaseName%.png"}));
    EXPECT_EQ(writtenKeys(ani),
              (std::vector<std::string>{"width=1920", "height=1080", "bgColor=#000000", "transparent=false",
                                        "renEdges=always", "aaKind=msaa", "fps=30",
                                        "dstDir=%fileDir%\\%fileBaseName%-glExport\\", "baseName=%fileBaseName%"}));
    still.bgColor = 0xA0B1C2;
    EXPECT_EQ(writtenKeys(still)[2], "bgColor=#A0B1C2");
}

TEST(ImageExportOptions, ValidationMessagesAndTheTransparencyQuestion) {
    struct Case {
        bool single;
        const char* dst;
        const char* base;
        bool transparent;
        int edges, aa;
        bool warn;
        bool ok;
        const char* message;
    };
    const char* question = "A transparent background combined with AA on edges might look ugly, use it anyway?";
    // The first three rows fail on a missing name; blanks alone count as no file. The question
    // needs transparency, edges, antialiasing and the warn flag together: the last three rows each
    // switch one of the latter three off and get no message. It comes with a true result, so the
    // caller decides whether to go on. A still passes with an empty basename.
    const Case cases[] = {
        {true, "  ", "b", false, 2, 1, true, false, "A destination file must be given."},
        {false, "", "b", false, 2, 1, true, false, "A destination folder must be given."},
        {false, "\\o", "", false, 2, 1, true, false, "Basename is mandatory."},
        {false, "\\o", "b", true, 1, 2, true, true, question},
        {true, "a.png", "", true, 2, 1, true, true, question},
        {true, "a.png", "", true, 0, 1, true, true, ""},
        {true, "a.png", "", true, 2, 0, true, true, ""},
        {true, "a.png", "", true, 2, 1, false, true, ""},
    };
    for (const Case& c : cases) {
        TImageExportOptions o(c.single);
        o.dst = TString(c.dst);
        o.baseName = TString(c.base);
        o.transparent = c.transparent;
        o.renEdges = c.edges;
        o.aaKind = c.aa;
        // Both values are out of range in every row, including the failing ones, to show that
        // validate normalises even when it returns false: 3 becomes 64, and the colour loses its
        // top byte.
        o.width = 3;
        o.bgColor = int32_t(0xFF123456);
        TString message;
        EXPECT_EQ(o.validate(&message, c.warn), c.ok) << c.dst;
        EXPECT_EQ(message.toUtf8(), c.message) << c.dst;
        EXPECT_EQ(o.width, 64);
        EXPECT_EQ(o.bgColor, 0x123456);
    }
}

TEST(ImageExportOptions, FileNamesNumberFramesByTheirCount) {
    zarvo_test::DocFixture docs;
    TLDFile* file = docs.load("\\m\\car.ldr", "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n");
    const TLDSubFile* sf = file->mainSubFile();
    TImageExportOptions still(true), ani(false);
    ASSERT_TRUE(ani.validate());
    EXPECT_EQ(still.getFileName(sf, -1, 1).toUtf8(), "\\m\\car.png");
    // The number is padded to the width of the last index, not of the count: 10 frames end at 9
    // and need one digit, 11 end at 10 and need two, 120 end at 119 and need three.
    EXPECT_EQ(ani.getFileName(sf, 0, 1).toUtf8(), "\\m\\car-glExport\\car-0.png");
    EXPECT_EQ(ani.getFileName(sf, 9, 10).toUtf8(), "\\m\\car-glExport\\car-9.png");
    EXPECT_EQ(ani.getFileName(sf, 0, 11).toUtf8(), "\\m\\car-glExport\\car-00.png");
    EXPECT_EQ(ani.getFileName(sf, 10, 11).toUtf8(), "\\m\\car-glExport\\car-10.png");
    EXPECT_EQ(ani.getFileName(sf, 7, 120).toUtf8(), "\\m\\car-glExport\\car-007.png");
    EXPECT_EQ(ani.getFileName(sf, 119, 120).toUtf8(), "\\m\\car-glExport\\car-119.png");
    EXPECT_EQ(ani.getDstFolder(sf).toUtf8(), "\\m\\car-glExport\\");
    EXPECT_EQ(still.getDstFolder(sf).toUtf8(), "\\m\\");
}

TEST(ImageExportOptions, EditingManagerKeepsTheRecordInMainCfg) {
    TIniFile ini;
    {
        TEditManager manager;
        setEditManager(&manager);
        setOpenSessions(&manager);
        installViewImageExportOptions(manager);
        installViewPovExportOptions(manager);
        TImageExportOptions* o = viewImageExportOptions(manager);
        ASSERT_TRUE(o);
        o->width = 640;
        manager.configIO(ini, false, false);
        // The global pointer must be cleared before the scope ends, since the manager it points to
        // is destroyed there.
        setEditManager(nullptr);
    }
    std::vector<std::string> groups;
    for (int i = 0; i < ini.groupCount(); ++i)
        groups.push_back(ini.groupAt(i)->name.toUtf8());
    // A name that is not found gives the list's size, so a missing group on the left of a
    // comparison makes that comparison fail.
    auto at = [&](const char* g) { return std::find(groups.begin(), groups.end(), g) - groups.begin(); };
    EXPECT_LT(at("editingSessionLastState"), at("viewOpenGLExport"));
    EXPECT_LT(at("viewOpenGLExport"), at("viewPovExport"));
    // A second manager starts from the default width of 1920, so the 640 expected below can only
    // have come through the ini.
    TEditManager manager;
    setEditManager(&manager);
    setOpenSessions(&manager);
    installViewImageExportOptions(manager);
    manager.configIO(ini, true, false);
    EXPECT_EQ(viewImageExportOptions(manager)->width, 640);
    setEditManager(nullptr);
}
