// Picking a subfile's content through its render helper: the nearest placement wins whatever
// the line order, placeholders are hit by their boxes, and the path names the selectable
// reference chain of the hit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ldraw/meta/TMarkerMetaLine.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDSubFile.h"
#include "render/ListDocs.h"
#include "render/TGLProjection.h"
#include "render/THitTester.h"
#include "render/TRenderLists.h"

namespace {

using rendertest::ListDocs;
using rendertest::ref;

// Looks along -z at the model: a 100 x 100 viewport shows x, y in -10 .. 10 around (cx, cy);
// eye-space depth is z - 100, accepted from -1000 to -1.
TGLProjection viewAt(double cx, double cy) {
    // With a viewport of 100 and a scale of 0.1, window x stands for x / 5 - 10 in the model,
    // shifted by cx, and y likewise by cy, counted upward. So (52.5, 47.5) under viewAt(0, 0)
    // looks through x 0.5, y -0.5.
    TGLProjection p;
    p.setViewport(0, 0, 100, 100);
    TMatrix modelView, projection;
    // The eye stands back by 100, so a point at model z 20 has depth -80; the greater depth is the
    // nearer one.
    modelView.translate(-cx, -cy, -100);
    projection.setScale(0.1, 0.1, 0.001);
    p.setModelView(modelView);
    p.setProjection(projection);
    p.setDepthRange(1, 1000);
    return p;
}

TLDSubFileRenderHelper::Flags editorFlags() {
    TLDSubFileRenderHelper::Flags f;
    f.editorView = true;
    return f;
}

// The fake part's triangle (-1,-1,-1) (1,-1,-1) (1,1,1) is met by the line x = 0.5, y = -0.5.
constexpr double kPickX = 52.5, kPickY = 47.5;

// Under the pick point the part's triangle has z equal to y, that is -0.5. The placement at z 20
// is met at depth -80.5 and the one at z -30 at -130.5; the first must win whether it is walked
// first or last.
TEST(SubFilePick, NearerPlacementWinsInEitherLineOrder) {
    ListDocs docs;
    docs.part("brick.dat", 4);
    for (bool nearFirst : {true, false}) {
        const std::string nearRef = ref(1, 0, "brick.dat", 20), farRef = ref(2, 0, "brick.dat", -30);
        TLDSubFile* model =
            docs.load("\\tmp\\m" + std::to_string(nearFirst) + ".ldr", nearFirst ? nearRef + farRef : farRef + nearRef)
                ->mainSubFile();
        TLDLineBase* nearLine = model->lineAt(nearFirst ? 0 : 1);
        TLDSubFileRenderHelper helper(model, editorFlags());
        THitTester tester(kPickX, kPickY, viewAt(0, 0));
        std::vector<TLDLineBase*> path;
        ASSERT_TRUE(helper.pick(tester, path));
        ASSERT_EQ(path.size(), 1u);
        EXPECT_EQ(path[0], nearLine);
        EXPECT_EQ(tester.hitObject(), nearLine);
        EXPECT_EQ(tester.hitKind(), 2) << "a placed part is hit with its reference's edit capabilities";
        EXPECT_DOUBLE_EQ(tester.bestDepth(), 20 - 0.5 - 100);
        // The helper's own walk path must be empty again after a pick; the answer is handed over
        // in the caller's vector.
        EXPECT_TRUE(helper.walkPath().empty());
    }
}

// The part does not exist, so all there is to hit is the placeholder box around x 100. The first
// view looks through x 0.5 and misses it; the second looks through (100.5, -10.5) and hits, with
// the reference line as the path.
TEST(SubFilePick, MissingSubFileIsHitByItsPlaceholderBox) {
    ListDocs docs;
    TLDSubFile* model = docs.load("\\tmp\\m.ldr", ref(4, 100, "nowhere.dat"))->mainSubFile();
    TLDSubFileRenderHelper helper(model, {});
    std::vector<TLDLineBase*> path;
    THitTester miss(kPickX, kPickY, viewAt(0, 0));
    EXPECT_FALSE(helper.pick(miss, path));
    EXPECT_TRUE(path.empty());
    THitTester hit(kPickX, kPickY, viewAt(100, -10));
    ASSERT_TRUE(helper.pick(hit, path));
    ASSERT_EQ(path.size(), 1u);
    EXPECT_EQ(path[0], model->lineAt(0));
    EXPECT_EQ(hit.hitKind(), 2);
}

// main -> sub1 -> sub2 -> part, placed at (10, 20, 30) in all.
const char* const kSubFilePickWalkNested =
    "0 FILE main.ldr\n1 1 10 0 0 1 0 0 0 1 0 0 0 1 sub1.ldr\n"
    "0 FILE sub1.ldr\n1 2 0 20 0 1 0 0 0 1 0 0 0 1 sub2.ldr\n"
    "0 FILE sub2.ldr\n1 16 0 0 30 1 0 0 0 1 0 0 0 1 deep.dat\n";

// The hit object is the part's reference in each case; what changes is how far down the path is
// reported. Mode 1 stops at the top reference. Mode 2 goes on into a subfile that is being edited,
// and stops at an excluded reference, which is then the path's last entry.
TEST(SubFilePick, PathIsTheChainDownToTheInnermostEditableLevel) {
    ListDocs docs;
    docs.part("deep.dat", 16);
    TLDFile* f = docs.load("\\tmp\\nest.mpd", kSubFilePickWalkNested);
    TLDSubFile* top = f->mainSubFile();
    TLDSubFile* sub1 = f->subFiles()[1];
    TLDSubFile* sub2 = f->subFiles()[2];
    TLDLineBase* topRef = top->lineAt(1);
    TLDLineBase* midRef = sub1->lineAt(1);
    TLDLineBase* partRef = sub2->lineAt(1);
    // The session pointers are opaque to the model; any address marks a subfile as edited.
    auto* session = reinterpret_cast<TEditManagerSession*>(&docs);

    struct Case {
        const char* name;
        int mode;
        bool sub2Edited;
        std::vector<TLDLineBase*> path;
        std::vector<const TLDLineBase*> excluded;  // from nesting: picked whole
    } cases[] = {
        {"normal", 1, false, {topRef}, {}},
        {"normal, submodels edited", 1, true, {topRef}, {}},
        {"nested, nothing edited below", 2, false, {topRef}, {}},
        {"nested, submodels edited", 2, true, {topRef, midRef, partRef}, {}},
        {"nested, inner reference excluded", 2, true, {topRef, midRef}, {midRef}},
        {"nested, top reference excluded", 2, true, {topRef}, {partRef, topRef}},
        {"normal ignores exclusions", 1, true, {topRef}, {midRef}},
    };
    for (const Case& c : cases) {
        // One flag marks both submodels as edited, or neither. It is set anew in each round, so
        // that no case inherits the state of the one before.
        sub1->setSession(c.sub2Edited ? session : nullptr, dkModel);
        sub2->setSession(c.sub2Edited ? session : nullptr, dkModel);
        TLDSubFileRenderHelper helper(top, editorFlags());
        TRenderSessionState state;
        state.hasSession = true;
        state.interactionMode = c.mode;
        state.nestExcluded = c.excluded;
        helper.setSessionState(state);
        THitTester tester(kPickX, kPickY, viewAt(10, 20));
        std::vector<TLDLineBase*> path;
        ASSERT_TRUE(helper.pick(tester, path)) << c.name;
        EXPECT_EQ(path, c.path) << c.name;
        EXPECT_EQ(tester.hitObject(), partRef) << c.name;
    }
    // The pointer is the address of docs and not a real session, so it is taken off both subfiles
    // before docs goes out of scope.
    sub1->setSession(nullptr);
    sub2->setSession(nullptr);
}

TEST(SubFilePick, HiddenLinesAndStepsAreNotPicked) {
    ListDocs docs;
    docs.part("brick.dat", 4);
    TLDSubFile* model =
        docs.load("\\tmp\\m.ldr", ref(1, 0, "brick.dat", 20) + "0 STEP\n" + ref(2, 0, "brick.dat", -30))->mainSubFile();
    TLDSubFileRenderHelper helper(model, editorFlags());
    TRenderSessionState state;
    state.hasSession = true;
    state.hiddenStamp = 3;
    helper.setSessionState(state);
    model->lineAt(0)->hideStamp = 3;
    std::vector<TLDLineBase*> path;
    THitTester tester(kPickX, kPickY, viewAt(0, 0));
    ASSERT_TRUE(helper.pick(tester, path));
    EXPECT_EQ(path, std::vector<TLDLineBase*>{model->lineAt(2)});
    // A limit of one step cuts off the far brick while the near one is still hidden, so nothing is
    // hit. The path still holds the last pick's line, and a failed pick has to clear it.
    helper.setStepLimit(1);
    THitTester limited(kPickX, kPickY, viewAt(0, 0));
    EXPECT_FALSE(helper.pick(limited, path));
    EXPECT_TRUE(path.empty());
}

}  // namespace

namespace {

// The marker sits at the origin with the brick 200 behind it. The point (50.2, 50.1) looks through
// (0.04, 0.02), just inside the brick's triangle, which covers y up to x. An editing view stops at
// the marker; a plain view passes it and meets the brick at depth -299.98.
TEST(SubFilePick, MarkersAreHitInEditingViewsWithTheirHandleIds) {
    ListDocs docs;
    docs.part("brick.dat", 4);
    TLDSubFile* model = docs.load("\\tmp\\m.ldr", "0 !ZARVO MARKER [posOri=0 0 0 1 0 0 0 1 0 0 0 1]\n" +
                                                       ref(1, 0, "brick.dat", -200))
                            ->mainSubFile();
    TLDLineBase* marker = model->lineAt(0);
    TLDLineBase* brick = model->lineAt(1);
    struct Case {
        bool editor;
        TLDLineBase* hit;
    } cases[] = {{true, marker}, {false, brick}};
    for (const Case& c : cases) {
        TLDSubFileRenderHelper helper(model, c.editor ? editorFlags() : TLDSubFileRenderHelper::Flags{});
        THitTester tester(50.2, 50.1, viewAt(0, 0));
        std::vector<TLDLineBase*> path;
        ASSERT_TRUE(helper.pick(tester, path)) << c.editor;
        EXPECT_EQ(tester.hitObject(), c.hit) << c.editor;
        EXPECT_EQ(path, std::vector<TLDLineBase*>{c.hit}) << c.editor;
        if (c.editor) {
            EXPECT_EQ(tester.hitKind(), markerFaceHandleId + 5);  // the +Z face handle, nearest the eye
        }
    }
}

}  // namespace
