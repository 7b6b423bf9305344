// Editing a path part: which metas it takes, the lines of its end groups, a part placed into it,
// regeneration requests and the script run's regeneration list.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "PathFixture.h"
#include "SpringFixture.h"
#include "foundation/TStringList.h"
#include "ldraw/meta/TPathMetas.h"
#include "foundation/TNotifyKinds.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDLineParser.h"
#include "ldraw/model/TLDNotifications.h"
#include "ldraw/model/TLDServices.h"
#include "render/TGLProjection.h"
#include "render/THitTester.h"
#include "render/TPathHandleDrawing.h"
#include "render/TRenderColors.h"
#include "render/TRenderLists.h"
#include "render/TRenderMesh.h"
#include "support/LogCapture.h"

using pathtest::Fixture;
using pathtest::straightHose;

namespace {

const std::string kPathEditingSkin = "0 !ZARVO PATH_SKIN [donPart=seg.dat]\n";
const std::string kAnchor = "0 !ZARVO PATH_ANCHOR [group=start] [posOri=0 0 0 1 0 0 0 1 0 0 0 1]\n";

TLDLineBase* addLine(TLDSubFile* s, const std::string& text) {
    TLDInsertPos pos;
    pos.first = s->lineCount();
    return s->addNewLine(TString(text.c_str()), pos, false);
}

TEST(PathEditing, PathMetasGoOnlyIntoPathContentAndAnchorsAtMostTwice) {
    Fixture f;
    TLDSubFile* hose = f.load(straightHose(100, kPathEditingSkin));
    TLDSubFile* model = f.load("0 Model\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 seg.dat\n", "\\tmp\\model.ldr");
    TString reason;
    EXPECT_EQ(addLine(model, kAnchor), nullptr);
    EXPECT_EQ(addLine(model, "0 !ZARVO PATH_CAP [group=start] [part=end.dat]"), nullptr);

    ASSERT_NE(addLine(hose, kAnchor), nullptr);
    ASSERT_NE(addLine(hose, "0 !ZARVO PATH_ANCHOR [group=end] [posOri=0 -100 0 1 0 0 0 1 0 0 0 1]"), nullptr);
    const int lines = hose->lineCount();
    EXPECT_EQ(addLine(hose, kAnchor), nullptr);
    EXPECT_EQ(hose->lineCount(), lines);
    TPathAnchorMetaLine third(hose->file(), TString(), hose);
    EXPECT_FALSE(third.isAllowedInSubFile(hose, &reason));
    EXPECT_EQ(reason.toUtf8(), "Maximum number of path anchors present.");
    // Caps are never refused for their number.
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(addLine(hose, "0 !ZARVO PATH_CAP [group=end] [part=end.dat]"), nullptr);
    // A dropped anchor leaves room for another.
    for (int i = 0; i < hose->lineCount(); ++i)
        if (hose->lineAt(i)->getMetaID() == metaPathAnchor) {
            hose->lineAt(i)->setSuppressed(true, false, true);
            break;
        }
    EXPECT_TRUE(third.isAllowedInSubFile(hose, nullptr));
}

// Pasted part metas: a path's into path parts only, a spring's into spring parts only.
TEST(PathEditing, PartMetasArePastedOnlyIntoTheirKindOfPart) {
    const char* kPathCap = "0 !ZARVO PATH_CAP [group=start] [part=end.dat]";
    const char* kPathSkin = "0 !ZARVO PATH_SKIN [donPart=seg.dat]";
    const char* kSpringCap = "0 !ZARVO SPRING_CAP [group=start] [part=end.dat]";
    enum Target { model, hose, spring };
    const struct {
        const char* line;
        Target target;
        bool taken;
    } cases[] = {
        {kPathCap, model, false},   {kPathCap, hose, true},    {kPathCap, spring, false},
        {kPathSkin, model, false},  {kPathSkin, hose, true},   {kPathSkin, spring, false},
        {kSpringCap, model, false}, {kSpringCap, hose, false}, {kSpringCap, spring, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.line) + " into " + std::to_string(int(c.target)));
        Fixture f;
        TLDSubFile* s = c.target == model  ? f.load("0 Model\n", "\\tmp\\model.ldr")
                        : c.target == hose ? f.load(straightHose(100, kPathEditingSkin))
                                           : f.load(springtest::spring(50, "", ""), "\\tmp\\spring.ldr");
        const int lines = s->lineCount();
        zarvo_test::LogCapture log;
        TStringList texts;
        texts.add(TString(c.line));
        TLDInsertPos pos;
        pos.first = lines;
        int step = 0;
        std::vector<TLDLineBase*> added;
        EXPECT_EQ(s->addNewLinesOf(texts, pos, true, step, TMatrix(), added, nullptr, nullptr, nullptr),
                  c.taken ? 1 : 0);
        // An empty line put in front of the first meta of its kind comes along.
        const auto metas = std::count_if(added.begin(), added.end(),
                                         [](const TLDLineBase* l) { return l->getMetaID() != metaUnknown; });
        EXPECT_EQ(int(metas), c.taken ? 1 : 0);
        EXPECT_LE(added.size(), c.taken ? 2u : 0u);
        EXPECT_EQ(log.hasWarning("Part usage not allowed in this kind of subfile."), !c.taken) << log.dump();
    }
}

// One paste of three lines of a kind a subfile takes a limited number of: each line is checked
// with the ones pasted before it in, so only as many go in as there is room for; the lines
// between them keep their order.
TEST(PathEditing, OnePasteOfSeveralLimitedMetasStopsAtTheLimit) {
    enum Target { model, hose, spring };
    const struct {
        const char* line;
        Target target;
        int taken;
        const char* refusal;
    } cases[] = {
        {"0 !ZARVO CONTENT [type=path]", model, 1, "The subfile has a content meta already."},
        {"0 !ZARVO PATH_ANCHOR [group=start] [posOri=0 0 0 1 0 0 0 1 0 0 0 1]", hose, 2,
         "Maximum number of path anchors present."},
        {"0 !ZARVO SPRING_ANCHOR [group=start] [posOri=0 0 0 1 0 0 0 1 0 0 0 1]", spring, 2,
         "Maximum number of spring anchors present."},
        {"0 !ZARVO SPRING_POINT [group=start] [posOri=0 0 0 1 0 0 0 1 0 0 0 1]", spring, 0,
         "Maximum number of spring points present."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Fixture f;
        TLDSubFile* s = c.target == model  ? f.load("0 Model\n", "\\tmp\\model.ldr")
                        : c.target == hose ? f.load(straightHose(100, kPathEditingSkin))
                                           : f.load(springtest::spring(50, "", ""), "\\tmp\\spring.ldr");
        const int id = [&] {
            TString rest;
            return parseLDLine(s->file(), s, TString(c.line), rest)->getMetaID();
        }();
        auto count = [&] {
            int n = 0;
            for (int i = 0; i < s->lineCount(); ++i)
                n += s->lineAt(i)->getTextState() == tsParsed && s->lineAt(i)->getMetaID() == id;
            return n;
        };
        const auto before = count();
        zarvo_test::LogCapture log;
        TStringList texts;
        texts.add(TString("0 // a"));
        for (int i = 0; i < 3; ++i)
            texts.add(TString(c.line));
        texts.add(TString("0 // b"));
        TLDInsertPos pos;
        pos.first = s->getEditableCount();
        int step = 0;
        std::vector<TLDLineBase*> added;
        s->addNewLinesOf(texts, pos, false, step, TMatrix(), added, nullptr, nullptr, nullptr);
        EXPECT_EQ(count(), before + c.taken);
        EXPECT_TRUE(log.hasWarning(c.refusal)) << log.dump();
        // The comments are in, in their order around the metas.
        std::vector<std::string> comments;
        TString text;
        for (TLDLineBase* l : added)
            if (l->getMetaID() != id && (l->getFileText(text), text.startsWith(TString("0 //"))))
                comments.push_back(text.toUtf8());
        EXPECT_EQ(comments, (std::vector<std::string>{"0 // a", "0 // b"}));
    }
}

TEST(PathEditing, EndGroupsHoldAnchorCapsAndTheEndPoint) {
    Fixture f;
    TLDSubFile* s = f.load(straightHose(
        100, kPathEditingSkin,
        "0 !ZARVO PATH_CAP [group=end] [part=end.dat]\n"
        "0 !ZARVO PATH_ANCHOR [group=end] [posOri=0 -100 0 1 0 0 0 1 0 0 0 1]\n"
        "0 !ZARVO PATH_CAP [group=start] [part=end.dat]\n"
        "0 !ZARVO PATH_CAP [group=start] [color=4] [part=end.dat]\n"));
    TPathGenerator* g = Fixture::generator(s);
    int kinds[2] = {-1, -1};
    std::vector<TLDLineBase*> lines[2];
    ASSERT_TRUE(g->collectEndGroupLines(kinds, lines));
    g->recollect();
    EXPECT_EQ(kinds[0], gakPathStart);
    EXPECT_EQ(kinds[1], gakPathEnd);
    // Start: no anchor, the two start caps in order, the first point.
    ASSERT_EQ(lines[0].size(), 3u);
    EXPECT_EQ(lines[0][0], g->caps[1]);
    EXPECT_EQ(lines[0][1], g->caps[2]);
    EXPECT_EQ(lines[0][2], g->points.front());
    // End: the anchor first, then the end cap, the last point.
    ASSERT_EQ(lines[1].size(), 3u);
    EXPECT_EQ(lines[1][0], g->anchors[0]);
    EXPECT_EQ(lines[1][1], g->caps[0]);
    EXPECT_EQ(lines[1][2], g->points.back());

    // Fewer than two points: both groups empty (which dissolves them).
    TLDSubFile* one = f.load("0 !ZARVO CONTENT [type=path]\n0 !ZARVO PATH_POINT [type=bezier]\n" + kAnchor,
                             "\\tmp\\one.ldr");
    ASSERT_TRUE(Fixture::generator(one)->collectEndGroupLines(kinds, lines));
    EXPECT_TRUE(lines[0].empty());
    EXPECT_TRUE(lines[1].empty());
}

TEST(PathEditing, APartPlacedIntoAPathBecomesAStartCap) {
    Fixture f;
    TLDSubFile* s = f.load(straightHose(100, kPathEditingSkin, "0 !ZARVO PATH_CAP [group=end] [part=end.dat]\n"));
    TLDSubFile* part = f.docs.load("\\lib\\parts\\knob.dat", "0 Knob\n3 16 0 0 0 1 0 0 0 0 1\n",
                                   {2, true, nullptr, "knob.dat"})->mainSubFile();
    TMatrix at;
    at.setPos(TPoint3{0, -50, 0});
    TLDInsertPos pos;
    std::vector<TLDLineBase*> added;
    int step = 0;
    bool cancelled = false, refMade = true;
    // Appended: behind the last cap, never as a type 1 line.
    ASSERT_TRUE(s->addSubFileUse(part, &at, nullptr, pos, true, step, added, cancelled, refMade));
    EXPECT_FALSE(refMade);
    ASSERT_EQ(added.size(), 1u);
    auto* cap = dynamic_cast<TPathCapMetaLine*>(added[0]);
    ASSERT_NE(cap, nullptr);
    EXPECT_EQ(cap->group, gegStart);
    EXPECT_EQ(cap->getRefSubFile(), part);
    EXPECT_EQ(cap->colorCode(), 16);
    EXPECT_EQ(cap->getMatrix()->pos().y, -50);
    EXPECT_EQ(s->lineAt(cap->getIndex() - 1)->getMetaID(), metaPathCap);
    TString text;
    cap->getFileText(text);
    EXPECT_EQ(text.toUtf8(),
              "0 !ZARVO PATH_CAP [group=start] [color=16] [posOri=0 -50 0 1 0 0 0 1 0 0 0 1] [part=knob.dat] "
              "[extraLen=0mm] [inlineRef=false]");
}

TEST(PathEditing, QueryGeneratedActsOnlyWhileEdited) {
    Fixture f;
    TLDSubFile* s = f.load(straightHose(100, kPathEditingSkin));
    TPathGenerator* g = Fixture::generator(s);
    ASSERT_TRUE(Fixture::prep(s));
    g->contentDirty = false;
    // Not edited: a part-like subfile is left alone.
    s->queryGenerated(true, false);
    EXPECT_FALSE(g->contentDirty);
    EXPECT_NE(renderMeshOf(s), nullptr);
}

TEST(PathEditing, ScriptChangesQueueTheGeneratorOnce) {
    Fixture f;
    TLDSubFile* s = f.load(straightHose(100, kPathEditingSkin));
    TPathGenerator* g = Fixture::generator(s);
    struct Pending : TPendingGenerators {
        std::vector<TGeneratorBase*> list;
        void addPendingGenerator(TGeneratorBase* generator) override { list.push_back(generator); }
    } waiting;
    g->recollect();
    TLDLineBase* point = g->points.back();
    TMatrix moved = *point->getMatrix();
    moved.setPos(TPoint3{10, -100, 0});
    EXPECT_TRUE(point->trackMatrix(moved, &waiting));
    moved.setPos(TPoint3{20, -100, 0});
    EXPECT_TRUE(point->trackMatrix(moved, &waiting));
    ASSERT_EQ(waiting.list.size(), 1u);
    EXPECT_EQ(waiting.list[0], g);
    EXPECT_TRUE(g->flagged());
    g->regenerateIfFlagged();
    EXPECT_FALSE(g->flagged());
    point->endTracking(false, true);
}

// The end point of a straight hose behind a cap that faces the eye: in the editing view the
// point's handle wins over the nearer cap; without handles the cap is hit.
TEST(PathEditing, PointHandlesArePickedBeforeNearerCapsInTheEditingView) {
    Fixture f;
    TLDSubFile* s = f.load(straightHose(
        100, kPathEditingSkin, "0 !ZARVO PATH_CAP [group=end] [posOri=0 -100 20 1 0 0 0 0 1 0 1 0] [part=end.dat]\n"));
    TLDSubFile* part = s->lineAt(s->lineCount() - 1)->getRefSubFile();
    ASSERT_NE(part, nullptr);
    ASSERT_TRUE(Fixture::prep(part));
    part->setPrepResult(true);
    ASSERT_TRUE(Fixture::prep(s));
    s->setPrepResult(true);
    TLDLineBase* point = s->lineAt(5);
    TLDLineBase* cap = s->lineAt(s->lineCount() - 1);
    ASSERT_EQ(point->getMetaID(), metaPathPoint);
    // Looking along -z at (0, -100): 100 x 100 pixels show 20 x 20 LDU.
    TGLProjection view;
    view.setViewport(0, 0, 100, 100);
    TMatrix modelView, projection;
    modelView.translate(0, 100, -100);
    projection.setScale(0.1, 0.1, 0.001);
    view.setModelView(modelView);
    view.setProjection(projection);
    view.setDepthRange(1, 1000);
    for (bool editor : {true, false}) {
        TLDSubFileRenderHelper::Flags flags;
        flags.editorView = editor;
        TLDSubFileRenderHelper helper(s, flags);
        THitTester tester(50, 50, view);
        std::vector<TLDLineBase*> path;
        ASSERT_TRUE(helper.pick(tester, path)) << editor;
        ASSERT_EQ(path.size(), 1u) << editor;
        EXPECT_EQ(path[0], editor ? point : cap) << editor;
        EXPECT_EQ(tester.hitObject(), editor ? point : cap) << editor;
        EXPECT_FALSE(tester.hasSavedHit());
    }
    // Off the cap, beside the point's cross: its arm is picked within a few pixels.
    TLDSubFileRenderHelper helper(s, {true});
    THitTester beside(50 + 40, 50 + 1, view);
    std::vector<TLDLineBase*> path;
    ASSERT_TRUE(helper.pick(beside, path));
    EXPECT_EQ(beside.hitObject(), point);
}

}  // namespace

namespace {

// A circle point between two bezier points draws and picks its entry and exit control lines and
// balls; the first bezier point has no entry side line. A pick on a control line names its handle.
TEST(PathEditing, ControlLinesAndBallsComeWithTheirNeighboursAndPickAsTheirHandles) {
    Fixture f;
    TLDSubFile* s = f.load("0 Hose\n0 Name: hose.ldr\n0 Author: Tester\n"
                           "0 !ZARVO CONTENT [type=path] [addFallBack=always]\n"
                           "0 !ZARVO PATH_POINT [type=bezier] [posOri=0 0 0 1 0 0 0 1 0 0 0 1] [prevCPDist=40] "
                           "[nextCPDist=40]\n"
                           "0 !ZARVO PATH_POINT [type=circle] [posOri=0 -100 0 1 0 0 0 1 0 0 0 1] [cirR=20] "
                           "[cirDir=xyCW]\n"
                           "0 !ZARVO PATH_POINT [type=bezier] [posOri=0 -200 0 1 0 0 0 1 0 0 0 1]\n" +
                           kPathEditingSkin);
    ASSERT_TRUE(Fixture::prep(s));
    s->setPrepResult(true);
    TLDLineBase* first = s->lineAt(4);
    TLDLineBase* circle = s->lineAt(5);
    ASSERT_EQ(circle->getMetaID(), metaPathPoint);
    TPathHandleDrawing drawing;
    // The first point's lines by pick id: only its exit line leads to a control point.
    buildPathHandleDrawing(*first, 0, renderColors(), drawing);
    EXPECT_EQ(std::count(drawing.linePickIds.begin(), drawing.linePickIds.end(), phPrevControl), 0);
    EXPECT_EQ(std::count(drawing.linePickIds.begin(), drawing.linePickIds.end(), phNextControl), 1);
    // The circle's control lines run from its rim towards each neighbour, 25 long, each with its ball.
    buildPathHandleDrawing(*circle, 0, renderColors(), drawing);
    TVec3 mid[2], ctrl[2];
    for (int side = 0; side < 2; ++side) {
        const int id = side == 0 ? phPrevControl : phNextControl;
        const auto it = std::find(drawing.linePickIds.begin(), drawing.linePickIds.end(), id);
        ASSERT_NE(it, drawing.linePickIds.end()) << id;
        const size_t k = size_t(it - drawing.linePickIds.begin());
        const TVec3 a = drawing.linePositions[2 * k], b = drawing.linePositions[2 * k + 1];
        EXPECT_NEAR(a.length(), 20, 1e-3) << id;
        EXPECT_NEAR((b - a).length(), 25, 1e-3) << id;
        EXPECT_GT(side == 0 ? b.y - a.y : a.y - b.y, 20) << id;  // towards (0, 100) or (0, -100)
        EXPECT_EQ(std::count(drawing.balls.pickIds.begin(), drawing.balls.pickIds.end(), id), 112) << id;
        mid[side] = (a + b) * 0.5f;
        ctrl[side] = b;
    }
    // Area selection and the depth range take the two control balls before the circle handles.
    TVec3 centres[6];
    ASSERT_EQ(pathHandleCentres(*static_cast<TPathPointMetaLine*>(circle), centres), 6);
    EXPECT_NEAR((centres[0] - ctrl[0]).length(), 0, 1e-3);
    EXPECT_NEAR((centres[1] - ctrl[1]).length(), 0, 1e-3);
    // Looking along -z at each line's middle, and beyond the first point's missing entry line.
    struct Case {
        TVec3 at;
        TLDLineBase* object;
        int sub;
    } cases[] = {{mid[0] + TVec3(0, -100, 0), circle, phPrevControl},
                 {mid[1] + TVec3(0, -100, 0), circle, phNextControl},
                 {TVec3(0, -30, 0), first, phNextControl},
                 {TVec3(0, 30, 0), nullptr, 0}};
    for (const Case& c : cases) {
        TGLProjection view;
        view.setViewport(0, 0, 100, 100);
        TMatrix modelView, projection;
        modelView.translate(-c.at.x, -c.at.y, -100);
        projection.setScale(0.1, 0.1, 0.001);
        view.setModelView(modelView);
        view.setProjection(projection);
        view.setDepthRange(1, 1000);
        TLDSubFileRenderHelper helper(s, {true});
        THitTester tester(50, 50, view);
        std::vector<TLDLineBase*> path;
        helper.pick(tester, path);
        EXPECT_EQ(tester.hitObject(), c.object) << c.at.y;
        if (c.object) {
            EXPECT_EQ(tester.hitKind(), c.sub) << c.at.y;
        }
    }
}

// Halfway along a straight hose, away from the point handles, the editing view picks the skin
// the segment there shows; beside the hose nothing.
TEST(PathEditing, TheHoseBetweenItsPointsPicksItsSkin) {
    Fixture f;
    // A donor with depth: two crossing faces.
    f.docs.load("\\lib\\parts\\cross.dat",
                "0 Crossed segment\n"
                "4 16 -4 -10 0 4 -10 0 4 10 0 -4 10 0\n"
                "4 16 0 -10 -4 0 -10 4 0 10 4 0 10 -4\n",
                {2, true, nullptr, "cross.dat"});
    TLDSubFile* s = f.load(straightHose(100, "0 !ZARVO PATH_SKIN [donPart=cross.dat]\n"));
    ASSERT_TRUE(Fixture::prep(s));
    s->setPrepResult(true);
    TLDLineBase* skin = nullptr;
    for (int i = 0; i < s->lineCount() && !skin; ++i)
        if (s->lineAt(i)->getMetaID() == metaPathSkin)
            skin = s->lineAt(i);
    ASSERT_NE(skin, nullptr);
    // Looking along +z (at the donor's front faces) at (0, -50): 100 x 100 pixels show 200 x 200 LDU.
    TGLProjection view;
    view.setViewport(0, 0, 100, 100);
    TMatrix modelView, projection;
    modelView.setRotation(180, 0, 1, 0, true);
    modelView.translate(0, 50, -100);
    projection.setScale(0.01, 0.01, 0.001);
    view.setModelView(modelView);
    view.setProjection(projection);
    view.setDepthRange(1, 1000);
    TLDSubFileRenderHelper helper(s, {true});
    for (double y : {-30.0, -50.0, -70.0}) {
        THitTester tester(50, 50 + (y + 50) * 0.5, view);
        std::vector<TLDLineBase*> path;
        ASSERT_TRUE(helper.pick(tester, path)) << y;
        ASSERT_EQ(path.size(), 1u);
        EXPECT_EQ(path[0], skin) << y;
        EXPECT_FALSE(tester.hasSavedHit());
    }
    THitTester beside(80, 50, view);
    std::vector<TLDLineBase*> path;
    EXPECT_FALSE(helper.pick(beside, path));
}

}  // namespace

// A change of a describing meta, or a line inserted, posts the generator-changed notification
// once until the metas are collected again.
TEST(PathEditing, ChangedMetasPostTheGeneratorChangedNotificationOnce) {
    struct Counter : TLDNotifier {
        Counter() { ldservices::setNotifier(this); }
        ~Counter() override { ldservices::setNotifier(nullptr); }
        void post(TAppNotification& msg) override {
            if (auto* m = notificationCast<TGeneratorNotification>(&msg); m && m->kind() == nkGeneratorChanged)
                generators.push_back(m->payload().generator);
        }
        std::vector<TGeneratorBase*> generators;
    };
    Fixture f;
    TLDSubFile* s = f.load(straightHose(100, kPathEditingSkin));
    TPathGenerator* g = Fixture::generator(s);
    Counter counter;
    g->recollect();
    TMatrix moved = *g->points.back()->getMatrix();
    moved.setPos(TPoint3{10, -100, 0});
    g->points.back()->setMatrix(moved);
    ASSERT_EQ(counter.generators.size(), 1u);
    EXPECT_EQ(counter.generators[0], g);
    g->points.front()->setMatrix(moved);
    EXPECT_EQ(counter.generators.size(), 1u);  // not collected again yet

    g->recollect();
    TLDInsertPos pos;
    ASSERT_TRUE(s->addNewLine(TString("0 !ZARVO PATH_LENGTH [lenTarget=120]"), pos, true));
    EXPECT_EQ(counter.generators.size(), 2u);
}

namespace {

// A skin whose donor is missing shows its segments as lines: the editing view picks the skin
// on them, and nothing beside them.
TEST(PathEditing, ASkinWithoutDonorIsPickedOnItsSegmentLines) {
    Fixture f;
    TLDSubFile* s = f.load(straightHose(100, "0 !ZARVO PATH_SKIN [donPart=nothere.dat] [segSize=10]\n"));
    ASSERT_TRUE(Fixture::prep(s));
    s->setPrepResult(true);
    TPathGenerator* g = Fixture::generator(s);
    ASSERT_FALSE(g->path.segments.empty());
    TLDLineBase* skin = g->skinMetas.at(0);
    // Looking along -z at (0, -50): 100 x 100 pixels show 200 x 200 LDU.
    TGLProjection view;
    view.setViewport(0, 0, 100, 100);
    TMatrix modelView, projection;
    modelView.translate(0, 50, -100);
    projection.setScale(0.01, 0.01, 0.001);
    view.setModelView(modelView);
    view.setProjection(projection);
    view.setDepthRange(1, 1000);
    TLDSubFileRenderHelper helper(s, {true});
    THitTester on(50, 50, view);
    std::vector<TLDLineBase*> path;
    ASSERT_TRUE(helper.pick(on, path));
    EXPECT_EQ(on.hitObject(), skin);
    THitTester beside(80, 50, view);
    path.clear();
    EXPECT_FALSE(helper.pick(beside, path));
}

}  // namespace

namespace {

// The uncovered rest of a path's curve is hit as the dead space (no line) in the part's own
// editing view only; the covered part gives its skin.
TEST(PathEditing, TheUncoveredRestOfTheCurveIsHitAsDeadSpace) {
    Fixture f;
    // One segment of about 30 LDU: the rest of the curve up to 100 is dead space.
    TLDSubFile* s = f.load(straightHose(100, "0 !ZARVO PATH_SKIN [donPart=seg.dat] [segSize=30] [segsCnt=1]\n"));
    ASSERT_TRUE(Fixture::prep(s));
    s->setPrepResult(true);
    TPathGenerator* g = Fixture::generator(s);
    ASSERT_LT(g->path.coveredLength, 40);
    EXPECT_TRUE(g->deadSpaceAt(TPoint3{0, -60, 0}));
    EXPECT_FALSE(g->deadSpaceAt(TPoint3{0, -20, 0}));
    EXPECT_FALSE(g->deadSpaceAt(TPoint3{5, -60, 0}));
    // Looking along -z at (0, -50): 100 x 100 pixels show 200 x 200 LDU.
    TGLProjection view;
    view.setViewport(0, 0, 100, 100);
    TMatrix modelView, projection;
    modelView.translate(0, 50, -100);
    projection.setScale(0.01, 0.01, 0.001);
    view.setModelView(modelView);
    view.setProjection(projection);
    view.setDepthRange(1, 1000);
    for (bool editor : {true, false}) {
        TLDSubFileRenderHelper helper(s, {editor});
        THitTester dead(50, 50 + (-60 + 50) * 0.5, view);
        std::vector<TLDLineBase*> path;
        EXPECT_EQ(helper.pick(dead, path), editor) << editor;
        EXPECT_TRUE(path.empty()) << editor;
        EXPECT_EQ(dead.hitObject(), nullptr) << editor;
        EXPECT_EQ(dead.hitKind() == kDeadSpaceHitKind, editor) << editor;
    }
    TLDSubFileRenderHelper helper(s, {true});
    THitTester covered(50, 50 + (-29 + 50) * 0.5, view);  // beyond the start point's cross
    std::vector<TLDLineBase*> path;
    ASSERT_TRUE(helper.pick(covered, path));
    EXPECT_EQ(covered.hitObject(), g->skinMetas.at(0));
}

}  // namespace
