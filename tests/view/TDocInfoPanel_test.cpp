// The document info panel and its rows: visibility following the session through its
// notifications, expanding and collapsing, the placeholder of a missing icon, the two-column
// table (placeholder faces: size 12 is 16 high with advance 14) and the model statistics of a
// headless edit session.
#include "view/TDocInfoPanel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/TAppNotification.h"
#include "edit/EditFixture.h"
#include "edit/TEditActions.h"
#include "edit/TEditManager.h"
#include "gui/PanelFakes.h"
#include "render/TDrawList.h"
#include "render/font/TFontTexture.h"
#include "render/texture/TResourceManager.h"
#include "render/texture/TTexture.h"
#include "view/TDocInfoRows.h"
#include "ldraw/model/TGeneratorBase.h"
#include "ldraw/model/TLDServices.h"
#include "edit/TEditNotifications.h"

using paneltest::FakeHost;

namespace {

// A table of fixed rows; empty values make headings.
class FixedRows : public TInfoPanelBase {
public:
    std::vector<std::pair<std::string, std::string>> rows;
    bool followsSteps = false;
    bool changesWithStep() const override { return followsSteps; }

protected:
    void fillRows(int& h) override {
        for (const auto& [caption, value] : rows)
            h += value.empty() ? addRow(h, TString(caption.c_str()))
                               : addRow2(h, TString(caption.c_str()), TString(value.c_str()));
    }
};

class FakeDocSource : public TDocInfoSource {
public:
    TDocInfoState state;
    TFontTexture* face = nullptr;
    bool followsSteps = false;
    int builds = 0;
    TDocInfoState currentState() override { return state; }
    std::unique_ptr<TInfoPanelBase> buildDocInfo() override {
        ++builds;
        auto rows = std::make_unique<FixedRows>();
        rows->setFonts(face, face);
        rows->rows = {{"Parts", ""}, {"Model", "12 (3)"}};
        rows->followsSteps = followsSteps;
        return rows;
    }
};

class DocInfo : public ::testing::Test {
protected:
    DocInfo() {
        setNotifyHub(&hub);
        face.loadFont(nullptr);
        source.face = &face;
    }
    ~DocInfo() override { setNotifyHub(nullptr); }
    void post(int kind, int code = 0) {
        TSessionNotice notice;
        notice.values[0] = code;
        TSessionNotification msg(kind, notice);
        hub.post(msg);
    }
    static TDocInfoState model() {
        TDocInfoState s;
        s.current = true;
        s.contentKind = dkModel;
        return s;
    }

    TNotifyHub hub;
    FakeHost host;
    TFontTexture face{nullptr, TString(), 12};
    FakeDocSource source;
};

}  // namespace

TEST_F(DocInfo, VisibilityFollowsTheSessionState) {
    struct Row {
        const char* name;
        bool current, loading, wanted;
        TLDDocKind kind;
        int intMode;
        bool shown;
    } rows[] = {
        {"no session", false, false, true, dkModel, 1, false},
        {"plain model", true, false, true, dkModel, 1, true},
        {"loading", true, true, true, dkModel, 1, false},
        {"option off", true, false, false, dkModel, 1, false},
        {"path", true, false, true, dkPath, 2, true},
        {"spring", true, false, true, dkSpring, 1, true},
        {"part", true, false, true, dkPart, 1, false},
        {"kind not known yet", true, false, true, dkUnknown, 1, false},
        {"animation", true, false, true, dkModel, imAnimation, false},
    };
    TDocInfoPanel panel(&source, &host);
    EXPECT_FALSE(panel.visible());
    for (int kind : {nkCurrentSession, nkSessionBusy, nkSessionIdle, nkIntMode}) {
        for (const Row& r : rows) {
            source.state = TDocInfoState{r.current, r.loading, r.wanted, r.kind, r.intMode};
            post(kind);
            EXPECT_EQ(panel.visible(), r.shown) << r.name << " kind " << kind;
        }
    }
}

TEST_F(DocInfo, StepChangesNeverShowTheHiddenPanelAndOnlyItsOwnOptionConcernsIt) {
    TDocInfoPanel panel(&source, &host);
    source.state = model();
    for (int i = 0; i < 3; ++i)
        post(nkCurStep);
    EXPECT_FALSE(panel.visible());
    post(nkCurrentSession);
    ASSERT_TRUE(panel.visible());
    // The option switched off: another option's update leaves the panel, its own hides it.
    source.state.docInfoWanted = false;
    post(nkInfoUpdate, 1);
    EXPECT_TRUE(panel.visible());
    post(nkInfoUpdate, 0);
    EXPECT_FALSE(panel.visible());
    source.state.docInfoWanted = true;
    post(nkInfoUpdate, 0);
    EXPECT_TRUE(panel.visible());
}

TEST_F(DocInfo, AHiddenPanelExpandsWhenShownAndCollapsingRebuildsOnTheNextExpansion) {
    TDocInfoPanel panel(&source, &host);
    panel.setDirty(false);
    panel.expand();  // hidden: only flagged
    EXPECT_TRUE(panel.dirty());
    EXPECT_EQ(source.builds, 0);
    EXPECT_TRUE(host.redraws.empty());
    source.state = model();
    post(nkCurrentSession);
    ASSERT_TRUE(panel.visible());
    ASSERT_NE(panel.content(), nullptr);
    EXPECT_EQ(source.builds, 1);
    // "Model" 5 x 14 + 20 + "12 (3)" 6 x 14 wide, two rows 16 high; plus 10 each way, at the
    // bottom-right corner of the 800 x 600 area.
    const int w = 5 * 14 + 20 + 6 * 14 + 10, h = 2 * 16 + 10;
    EXPECT_EQ(panel.localRect(), TRect(800 - w - 10, 600 - h - 10, w, h));
    const TRect expandedRect = panel.screenRect();

    host.redraws.clear();
    panel.collapse();
    EXPECT_EQ(panel.content(), nullptr);
    EXPECT_EQ(panel.localRect().w, TDocInfoPanel::placeholderSize);
    // The smaller icon and the box it leaves are drawn again.
    EXPECT_NE(std::find(host.redraws.begin(), host.redraws.end(), expandedRect), host.redraws.end());
    panel.expand();
    EXPECT_EQ(source.builds, 2);

    // A step change lays out again only a table that follows steps.
    post(nkCurStep);
    EXPECT_EQ(source.builds, 2);
    source.followsSteps = true;
    panel.collapse();
    panel.expand();
    EXPECT_EQ(source.builds, 3);
    post(nkCurStep);
    EXPECT_EQ(source.builds, 4);
    // Hidden, the table is dropped; shown again, it is built anew.
    source.state.intMode = imAnimation;
    post(nkIntMode);
    EXPECT_EQ(panel.content(), nullptr);
    post(nkCurStep);
    EXPECT_EQ(source.builds, 4);
    source.state.intMode = imNormal;
    post(nkIntMode);
    EXPECT_TRUE(panel.visible());
    EXPECT_EQ(source.builds, 5);
}

TEST_F(DocInfo, AMissingIconShowsAWhiteCrossOnATransparentSquare) {
    TDocInfoPanel panel(&source, &host);
    TTexture* icon = panel.iconTexture();
    ASSERT_NE(icon, nullptr);
    const TImageData* image = icon->image();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width(), TDocInfoPanel::placeholderSize);
    EXPECT_EQ(image->height(), TDocInfoPanel::placeholderSize);
    EXPECT_TRUE(image->hasAlpha());
    EXPECT_EQ(image->pixelAt(0, 0)[0], 255);  // on the diagonal: opaque white
    EXPECT_EQ(image->pixelAt(0, 0)[3], 255);
    EXPECT_EQ(image->pixelAt(5, 0)[3], 0);    // off it: transparent

    // With the program's resource manager the placeholder is its shared blank picture.
    TResourceManager resources;
    setResourceManager(&resources);
    TDocInfoPanel other(&source, &host);
    EXPECT_EQ(other.iconTexture()->image()->name().toUtf8(), "32:32:1:2");
    setResourceManager(nullptr);

    // Collapsed, the panel is the icon as one textured quad.
    source.state = model();
    post(nkCurrentSession);
    TDrawList list;
    panel.draw(list);
    ASSERT_EQ(list.commands().size(), 1u);
    EXPECT_EQ(list.commands()[0].texture.picture, icon);
}

TEST_F(DocInfo, TheTableCentresHeadingsAndRightAlignsValues) {
    TFontTexture big{nullptr, TString(), 20};
    big.loadFont(nullptr);
    FixedRows rows;
    rows.setFonts(&big, &face);
    rows.rows = {{"Parts", ""}, {"Step", "3 (1)"}, {"Model", "12 (10)"}};
    int w = 0, h = 0;
    rows.layout(w, h);
    ASSERT_EQ(rows.rowCount(), 3);
    EXPECT_EQ(h, big.lineHeight() + 2 * 16);
    EXPECT_EQ(rows.rowTop(1), big.lineHeight());
    EXPECT_EQ(w, 5 * 14 + 20 + 7 * 14);
    // Values end at the same x; the heading is centred.
    EXPECT_EQ(rows.valueLeft(1) + rows.valueWidth(1), w);
    EXPECT_EQ(rows.valueLeft(2) + rows.valueWidth(2), w);
    EXPECT_EQ(rows.captionLeft(1), 0);
    EXPECT_EQ(rows.captionLeft(0), (w - rows.captionWidth(0)) / 2);
    EXPECT_FALSE(rows.hasValue(0));

    // Headings alone: as wide as the widest, each centred.
    FixedRows headings;
    headings.setFonts(&big, &face);
    headings.rows = {{"Colors", ""}, {"Size (XxYxZ)", ""}};
    headings.layout(w, h);
    EXPECT_EQ(w, headings.captionWidth(1));
    EXPECT_EQ(headings.captionLeft(1), 0);
    EXPECT_EQ(headings.captionLeft(0), (w - headings.captionWidth(0)) / 2);
    // A second layout starts again.
    headings.layout(w, h);
    EXPECT_EQ(headings.rowCount(), 2);
}

namespace {

std::string docInfoRef(int color, double x, const std::string& name) {
    return "1 " + std::to_string(color) + " " + std::to_string(x) + " 0 0 1 0 0 0 1 0 0 0 1 " + name + "\n";
}

// Two steps: two 3001 in red, then a 3002 in blue.
std::string twoStepModel() { return docInfoRef(4, 0, "3001.dat") + docInfoRef(4, 40, "3001.dat") + "0 STEP\n" + docInfoRef(1, 80, "3002.dat"); }

std::vector<std::string> rowsOf(const TInfoPanelBase& t) {
    std::vector<std::string> out;
    for (int i = 0; i < t.rowCount(); ++i)
        out.push_back(t.caption(i).toUtf8() + (t.hasValue(i) ? "=" + t.value(i).toUtf8() : ""));
    return out;
}

}  // namespace

TEST(DocInfoSession, TheModelTableCountsTheSessionsStepAndSelection) {
    zarvo_test::EditFixture f;
    TFontTexture face{nullptr, TString(), 12};
    face.loadFont(nullptr);
    f.docs.load("\\lib\\3001.dat", "0 Brick 2 x 4\n3 16 0 0 0 80 24 0 0 0 40\n", {2, true});
    f.docs.load("\\lib\\3002.dat", "0 Brick 2 x 3\n3 16 0 0 0 60 24 0 0 0 40\n", {2, true});
    TLDFile* file = f.docs.load("\\m\\two.ldr", twoStepModel());
    TEditManager manager;
    setEditManager(&manager);
    setOpenSessions(&manager);
    TEditManagerSession* s = manager.addSession(file->mainSubFile(), false);
    manager.setCurrentSession(s, false);
    s->setCurStep(1, true);

    TModelInfoPanel table(s);
    table.setFonts(&face, &face);
    int w = 0, h = 0;
    table.layout(w, h);
    const std::vector<std::string> noSelection = {
        "Parts",  "Step=2 (1)",   "Model=3 (2)", "Sub models", "Step=0 (0)",          "Model=0 (0)",
        "Colors", "Step=1",       "Model=2",     "Size (XxYxZ)", "in bricks=7x1x2", "in mm=56x10x16"};
    EXPECT_EQ(rowsOf(table), noSelection);
    // Each heading after the first has a heading line of space before it.
    EXPECT_EQ(h, (12 + 3) * 16);

    // A selected line adds the three "Selection" rows.
    ASSERT_TRUE(s->selection()->addLine(file->mainSubFile()->lineAt(3), true, true));
    table.layout(w, h);
    EXPECT_EQ(table.rowCount(), 15);
    EXPECT_EQ(rowsOf(table)[1], "Selection=1 (1)");
    EXPECT_EQ(rowsOf(table)[13], "in bricks=7x1x2");
}

TEST(DocInfoSession, ThePanelFollowsTheCurrentSessionAndItsOption) {
    zarvo_test::EditFixture f;
    FakeHost host;
    TEditManager manager;
    setEditManager(&manager);
    setOpenSessions(&manager);
    TDocInfoPanel panel(nullptr, &host);
    TLDFile* file = f.docs.load("\\m\\one.ldr", docInfoRef(4, 0, "3001.dat"));
    TEditManagerSession* s = manager.addSession(file->mainSubFile(), false);
    manager.setCurrentSession(s, false);
    ASSERT_TRUE(panel.visible());
    s->setViewOption(svoDocInfo, 0);
    EXPECT_FALSE(panel.visible());
    s->setViewOption(svoDocInfo, 1);
    EXPECT_TRUE(panel.visible());
    panel.expand();
    ASSERT_NE(panel.content(), nullptr);
    EXPECT_TRUE(panel.content()->changesWithStep());
}

// The expanded table follows every edit, its undo and the selection at once, not only the next
// session switch.
TEST(DocInfoSession, TheExpandedTableFollowsEditsUndoAndTheSelection) {
    zarvo_test::EditFixture f;
    FakeHost host;
    f.docs.load("\\lib\\3001.dat", "0 Brick 2 x 4\n3 16 0 0 0 80 24 0 0 0 40\n", {2, true});
    TEditManager manager;
    setEditManager(&manager);
    setOpenSessions(&manager);
    TDocInfoPanel panel(nullptr, &host);
    TLDFile* file = f.docs.load("\\m\\two.ldr", docInfoRef(4, 0, "3001.dat") + docInfoRef(4, 40, "3001.dat"));
    TEditManagerSession* s = manager.addSession(file->mainSubFile(), false);
    manager.setCurrentSession(s, false);
    panel.expand();
    ASSERT_NE(panel.content(), nullptr);
    // The first "Model" and "Selection" rows are the part counts.
    auto first = [&](const std::string& caption) {
        for (const std::string& row : rowsOf(*panel.content()))
            if (row.rfind(caption + "=", 0) == 0)
                return row;
        return std::string();
    };
    EXPECT_EQ(first("Model"), "Model=2 (1)");
    EXPECT_EQ(first("Selection"), "");
    ASSERT_TRUE(s->selection()->addLine(file->mainSubFile()->lineAt(0), true, true));
    EXPECT_EQ(first("Selection"), "Selection=1 (1)");
    ASSERT_TRUE(s->deleteSelection());
    EXPECT_EQ(first("Model"), "Model=1 (1)");
    ASSERT_TRUE(s->undo());
    EXPECT_EQ(first("Model"), "Model=2 (1)");
    setOpenSessions(nullptr);
    setEditManager(nullptr);
}

// The session builds the table for its content level from the makers the view installs: a model
// gets the model table, a part none, and a level without a maker leaves the caller's pointer.
TEST(DocInfoSession, TheSessionPicksTheTableByItsContentLevel) {
    zarvo_test::EditFixture f;
    installDocInfoTables();
    TFontTexture face{nullptr, TString(), 12};
    face.loadFont(nullptr);
    f.docs.load("\\lib\\3001.dat", "0 Brick 2 x 4\n3 16 0 0 0 80 24 0 0 0 40\n", {2, true});
    TLDFile* model = f.docs.load("\\m\\one.ldr", docInfoRef(4, 0, "3001.dat"));
    TLDFile* part = f.docs.load("\\m\\part.dat", "0 Part\n0 !LDRAW_ORG Unofficial_Part\n3 16 0 0 0 1 0 0 0 0 1\n");
    TEditManager manager;
    setEditManager(&manager);
    setOpenSessions(&manager);
    TEditManagerSession* s = manager.addSession(model->mainSubFile(), false);
    EXPECT_EQ(s->contentLevel(), clModel);
    std::unique_ptr<TSessionInfoSource> made;
    s->createInfoSource(made);
    auto* table = dynamic_cast<TModelInfoPanel*>(made.get());
    ASSERT_NE(table, nullptr);
    table->setFonts(&face, &face);
    int w = 0, h = 0;
    table->layout(w, h);
    const std::vector<std::string> rows = {"Parts",  "Step=1 (1)", "Model=1 (1)", "Sub models",   "Step=0 (0)",
                                           "Model=0 (0)", "Colors", "Step=1", "Model=1", "Size (XxYxZ)",
                                           "in bricks=4x1x2", "in mm=32x10x16"};
    EXPECT_EQ(rowsOf(*table), rows);

    // A part: nothing is made, whatever the caller held stays.
    TEditManagerSession* p = manager.addSession(part->mainSubFile(), true);
    EXPECT_EQ(p->contentLevel(), clPart);
    TSessionInfoSource* held = made.get();
    p->createInfoSource(made);
    EXPECT_EQ(made.get(), held);

    // A path part: the path table; without a maker for its level nothing.
    p->subFile()->setSession(p, dkPath);
    EXPECT_EQ(p->contentLevel(), clPathPart);
    p->createInfoSource(made);
    EXPECT_NE(made.get(), held);
    EXPECT_NE(dynamic_cast<TPathInfoPanel*>(made.get()), nullptr);
    held = made.get();
    setInfoSourceMaker(clPathPart, nullptr);
    p->createInfoSource(made);
    EXPECT_EQ(made.get(), held);
    installDocInfoTables();
    p->subFile()->setSession(p, dkUnknown);
}

namespace {

// A spring generator as far as the info panel asks it.
class FakeSpring : public TGeneratorBase {
public:
    using TGeneratorBase::TGeneratorBase;
    TLDDocKind getDocKind() const override { return dkSpring; }
    bool getInfoFacts(TGenInfoFacts& out) const override {
        out = facts;
        return true;
    }
    static TGenInfoFacts facts;
};
TGenInfoFacts FakeSpring::facts;

class FakeSprings : public TLDGeneratorFactory {
public:
    std::unique_ptr<TGeneratorBase> newGenerator(TLDGeneratorKind kind, TLDSubFile* owner, TLDLineBase*) override {
        return kind == gkSpring ? std::make_unique<FakeSpring>(owner) : nullptr;
    }
};

}  // namespace

// A spring session gets the spring table: lengths in mm without trailing zeros, windings, caps
// and the size with the brick rounding of widths (a half) and heights (a third).
TEST(DocInfoSession, TheSpringTableShowsLengthsWindingsCapsAndSize) {
    zarvo_test::EditFixture f;
    FakeSprings springs;
    ldservices::setGenerators(&springs);
    installDocInfoTables();
    TFontTexture face{nullptr, TString(), 12};
    face.loadFont(nullptr);
    TLDFile* file = f.docs.load("\\m\\spring.ldr", "0 Spring\n0 !ZARVO CONTENT [type=spring]\n");
    TEditManager manager;
    setEditManager(&manager);
    setOpenSessions(&manager);
    TEditManagerSession* s = manager.addSession(file->mainSubFile(), true);
    EXPECT_EQ(s->contentLevel(), clSpringPart);
    struct Case {
        double available, used, windings, width;
        std::vector<std::string> rows;
    } cases[] = {
        {250, 32, 7.5, 30, {"Available=100mm", "Used=12.8mm", "Windings=7.5", "In ldu=30x32x30",
                            "In mm=12x12.8x12", "In bricks=2x2x2"}},
        {251, 28, 4, 29, {"Available=100.4mm", "Used=11.2mm", "Windings=4", "In ldu=29x28x29",
                          "In mm=11.6x11.2x11.6", "In bricks=1x1x1"}},
    };
    for (const Case& c : cases) {
        FakeSpring::facts.pointDistance = c.available;
        FakeSpring::facts.usedLength = c.used;
        FakeSpring::facts.windings = c.windings;
        FakeSpring::facts.width = c.width;
        FakeSpring::facts.sections = 2;
        FakeSpring::facts.caps = 2;
        FakeSpring::facts.capParts = 1;
        std::unique_ptr<TSessionInfoSource> made;
        s->createInfoSource(made);
        auto* table = dynamic_cast<TSpringInfoPanel*>(made.get());
        ASSERT_NE(table, nullptr);
        table->setFonts(&face, &face);
        int w = 0, h = 0;
        table->layout(w, h);
        const std::vector<std::string> rows = rowsOf(*table);
        ASSERT_EQ(rows.size(), 11u);
        EXPECT_EQ(rows[0], "Spring length");
        EXPECT_EQ((std::vector<std::string>{rows[1], rows[2], rows[5], rows[8], rows[9], rows[10]}), c.rows);
        EXPECT_EQ(rows[4], "Sections=2");
        EXPECT_EQ(rows[6], "Sub parts=2 (1)");
        EXPECT_EQ(rows[7], "Spring size (XxYxZ)");
        // A text line below each heading, a heading line before the next heading.
        const int line = face.lineHeight();
        EXPECT_EQ(table->rowTop(1), 2 * line);
        EXPECT_EQ(table->rowTop(3), 5 * line);
        EXPECT_EQ(table->rowTop(7), 11 * line);
    }
    ldservices::setGenerators(nullptr);
}

namespace {

// A path generator as far as the info panel asks it.
class FakePath : public TGeneratorBase {
public:
    using TGeneratorBase::TGeneratorBase;
    TLDDocKind getDocKind() const override { return dkPath; }
    bool getInfoFacts(TGenInfoFacts& out) const override {
        out = facts;
        return true;
    }
    static TGenInfoFacts facts;
};
TGenInfoFacts FakePath::facts;

class FakePaths : public TLDGeneratorFactory {
public:
    std::unique_ptr<TGeneratorBase> newGenerator(TLDGeneratorKind kind, TLDSubFile* owner, TLDLineBase*) override {
        return kind == gkPath ? std::make_unique<FakePath>(owner) : nullptr;
    }
};

}  // namespace

// A path session gets the path table: lengths in whole mm (halves up), the display text only
// when the part shows its length other than in mm, the pieces and the size of its content.
TEST(DocInfoSession, ThePathTableShowsLengthsPiecesAndSize) {
    zarvo_test::EditFixture f;
    FakePaths paths;
    ldservices::setGenerators(&paths);
    installDocInfoTables();
    TFontTexture face{nullptr, TString(), 12};
    face.loadFont(nullptr);
    TLDFile* file = f.docs.load("\\m\\hose.ldr", "0 Hose\n0 !ZARVO CONTENT [type=path]\n");
    TEditManager manager;
    setEditManager(&manager);
    setOpenSessions(&manager);
    TEditManagerSession* s = manager.addSession(file->mainSubFile(), true);
    ASSERT_EQ(s->contentLevel(), clPathPart);
    FakePath::facts.pathLength = 100;
    FakePath::facts.drawnLength = 101;
    FakePath::facts.shownLength = 101.25;
    FakePath::facts.segments = 16;
    FakePath::facts.pieces = 18;
    FakePath::facts.pieceParts = 2;
    for (bool display : {false, true}) {
        FakePath::facts.hasLengthText = display;
        FakePath::facts.lengthText = TString("16 segments");
        std::unique_ptr<TSessionInfoSource> made;
        s->createInfoSource(made);
        auto* table = dynamic_cast<TPathInfoPanel*>(made.get());
        ASSERT_NE(table, nullptr);
        table->setFonts(&face, &face);
        int w = 0, h = 0;
        table->layout(w, h);
        std::vector<std::string> rows = {"Length", "Path=40 mm", "Drawn=40 mm", "Part=41 mm"};
        if (display)
            rows.push_back("Display=16 segments");
        for (const char* r : {"Pieces", "Segments=16", "Parts=18 (2)", "Size (XxYxZ)"})
            rows.push_back(r);
        std::vector<std::string> shown = rowsOf(*table);
        ASSERT_EQ(shown.size(), rows.size() + 2);
        shown.resize(rows.size());
        EXPECT_EQ(shown, rows) << display;
        const int line = face.lineHeight(), pieces = display ? 5 : 4;
        EXPECT_EQ(table->rowTop(1), 2 * line);
        EXPECT_EQ(table->rowTop(pieces), (pieces + 2) * line) << display;
    }
    ldservices::setGenerators(nullptr);
}

// The size rows: 20 LDU bricks across (a half counts), 24 LDU high (a third counts), whole mm up.
TEST(DocInfoSession, PathSizesRoundBricksAndMillimetres) {
    struct Row {
        double dx, dy, dz;
        int bx, by, bz;
    } rows[] = {{30, 32, 28, 2, 2, 1}, {29.9, 28, 10, 1, 1, 1}, {0, 0, 0, 0, 0, 0}, {40, 31.9, 50, 2, 1, 3}};
    for (const Row& r : rows) {
        int bx = -1, by = -1, bz = -1;
        TPathInfoPanel::brickCounts(r.dx, r.dy, r.dz, bx, by, bz);
        EXPECT_EQ((std::vector<int>{bx, by, bz}), (std::vector<int>{r.bx, r.by, r.bz})) << r.dx << " " << r.dy;
    }
    EXPECT_EQ(TPathInfoPanel::mmText(100).toUtf8(), "40 mm");
    EXPECT_EQ(TPathInfoPanel::mmText(101).toUtf8(), "40 mm");
    EXPECT_EQ(TPathInfoPanel::mmText(101.25).toUtf8(), "41 mm");
}
