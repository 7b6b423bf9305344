// Picking in a spring part's editing view: the coil gives the section under the pointer, a
// spring that draws no coil gives its first point through the line between its points, and a
// spring placed in a model is picked through that line too.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SpringFixture.h"
#include "ldraw/model/TLDLineBase.h"
#include "render/TGLProjection.h"
#include "render/TPathHandleDrawing.h"
#include "render/TRenderColors.h"
#include "render/THitTester.h"
#include "render/TRenderLists.h"

namespace {

using pathtest::Fixture;

// Looking along -z at (0, -50): 100 x 100 pixels show 200 x 200 LDU.
TGLProjection sideView() {
    TGLProjection view;
    view.setViewport(0, 0, 100, 100);
    TMatrix modelView, projection;
    modelView.translate(0, 50, -100);
    projection.setScale(0.01, 0.01, 0.001);
    view.setModelView(modelView);
    view.setProjection(projection);
    view.setDepthRange(1, 1000);
    return view;
}

// The window row of a model height in that view.
double row(double y) { return 50 + (y + 50) * 0.5; }

TLDLineBase* pickAt(TLDSubFile* s, double x, double y, bool editor) {
    const TGLProjection view = sideView();
    TLDSubFileRenderHelper::Flags flags;
    flags.editorView = editor;
    TLDSubFileRenderHelper helper(s, flags);
    THitTester tester(x, y, view);
    std::vector<TLDLineBase*> path;
    if (!helper.pick(tester, path) || path.empty())
        return nullptr;
    EXPECT_EQ(path.back(), tester.hitObject());
    return path.back();
}

TEST(SpringPicking, TheCoilPicksTheSectionUnderThePointer) {
    Fixture f;
    // Tight ends of 20 LDU (10 windings of 2 LDU wire) around a loose middle.
    TLDSubFile* s = f.load(springtest::spring(100, "",
                                              "0 !ZARVO SPRING_SECTION [windingCnt=10] [proportion=0]\n"
                                              "0 !ZARVO SPRING_SECTION [windingCnt=3] [proportion=1]\n"
                                              "0 !ZARVO SPRING_SECTION [windingCnt=10] [proportion=0]\n"
                                              // A triangle facing the eye above the start.
                                              "0 !ZARVO SPRING_CAP [group=start] [posOri=0 20 0 1 0 0 0 0 -1 0 1 0] "
                                              "[part=end.dat]\n"),
                           "\\tmp\\spring.ldr");
    TLDSubFile* part = s->lineAt(9)->getRefSubFile();
    ASSERT_NE(part, nullptr);
    ASSERT_TRUE(Fixture::prep(part));
    part->setPrepResult(true);
    ASSERT_TRUE(Fixture::prep(s));
    s->setPrepResult(true);
    TLDLineBase* first = s->lineAt(6);
    TLDLineBase* last = s->lineAt(8);
    ASSERT_EQ(first->getMetaID(), metaSpringSection);
    EXPECT_EQ(pickAt(s, 50, row(-10), true), first);
    EXPECT_EQ(pickAt(s, 50, row(-90), true), last);
    // Beyond the reach of the start point's cross (10 LDU and 6 pixels).
    EXPECT_EQ(pickAt(s, 50, row(23), true), s->lineAt(9)) << "the cap";
    EXPECT_EQ(pickAt(s, 90, row(-10), true), nullptr) << "beside the coil";
}

TEST(SpringPicking, AnAnchorInFrontOfThePointsIsNoEndOfTheCoil) {
    Fixture f;
    std::string text = springtest::spring(100, "", "0 !ZARVO SPRING_SECTION [windingCnt=5] [proportion=1]\n");
    // A start anchor far beside the coil, in front of the points.
    text.insert(text.find("0 !ZARVO SPRING_POINT"),
                "0 !ZARVO SPRING_ANCHOR [group=start] [posOri=500 0 0 1 0 0 0 1 0 0 0 1]\n");
    TLDSubFile* s = f.load(text, "\\tmp\\spring.ldr");
    ASSERT_TRUE(Fixture::prep(s));
    s->setPrepResult(true);
    TSpringGenerator* g = springtest::generator(s);
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(g->spring.valid);
    TLDLineBase* section = s->lineAt(7);
    ASSERT_EQ(section->getMetaID(), metaSpringSection);
    // Halfway up the wire of the coil the points span.
    TPoint3 onWire{g->spring.settings.cDiaLdu() / 2 + g->spring.wireRadius, 50, 0};
    onWire.transform(g->spring.matrix);
    EXPECT_EQ(g->contentMetaAt(onWire), section);
}

TEST(SpringPicking, TheLineOfASpringWithoutCoilPicksItsFirstPointOrTheSpring) {
    Fixture f;
    // No section: the spring can not be built and shows the line between its points.
    TLDSubFile* s = f.load(springtest::spring(100, "", ""), "\\tmp\\spring.ldr");
    ASSERT_TRUE(Fixture::prep(s));
    s->setPrepResult(true);
    EXPECT_EQ(pickAt(s, 50, row(-40), true), s->lineAt(4));
    EXPECT_EQ(s->lineAt(4)->getMetaID(), metaSpringPoint);

    TLDSubFile* model = f.load("0 Model\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 spring.ldr\n", "\\tmp\\model.ldr");
    ASSERT_EQ(model->lineAt(1)->getRefSubFile(), s);
    EXPECT_EQ(pickAt(model, 50, row(-40), true), model->lineAt(1));
}

}  // namespace

namespace {

// A spring whose coil is far beside its points: its points and anchors are picked by their
// crosses and boxes in the editing view only, and the crosses are drawn only there.
TEST(SpringPicking, PointsAndAnchorsArePickedAndDrawnWhileTheirHandlesShow) {
    Fixture f;
    std::string text = springtest::spring(100, "", "0 !ZARVO SPRING_SECTION [windingCnt=5] [proportion=1]\n");
    text.insert(text.find("0 !ZARVO SPRING_POINT"),
                "0 !ZARVO SPRING_ANCHOR [group=start] [posOri=60 -50 0 1 0 0 0 1 0 0 0 1]\n");
    TLDSubFile* s = f.load(text, "\\tmp\\spring.ldr");
    ASSERT_TRUE(Fixture::prep(s));
    s->setPrepResult(true);
    TLDLineBase* anchor = s->lineAt(4);
    TLDLineBase* start = s->lineAt(5);
    ASSERT_EQ(anchor->getMetaID(), metaSpringAnchor);
    ASSERT_EQ(start->getMetaID(), metaSpringPoint);
    // The start point's cross reaches 10 LDU (5 pixels) to each side; the anchor's box 5 LDU.
    EXPECT_EQ(pickAt(s, 50 + 4, row(0), true), start);
    EXPECT_EQ(pickAt(s, 50 + 30 + 2, row(-50 + 2), true), anchor) << "inside the box";
    EXPECT_EQ(pickAt(s, 50 + 30 + 4, row(-50), true), nullptr) << "beside the box";
    EXPECT_EQ(pickAt(s, 50 + 30, row(-50), false), nullptr) << "no handles outside the editing view";

    TRenderColors colors;
    TPathHandleDrawing drawing;
    buildFlexHandleDrawing(*start, 0, colors, drawing);
    ASSERT_EQ(drawing.linePositions.size(), 6u);
    EXPECT_FLOAT_EQ(drawing.linePositions[1].x, 10);
    EXPECT_EQ(drawing.balls.triangleCount(), 0u);
    EXPECT_EQ(drawing.lineColors[0].y, colors.color("springPoint_crossNor").y);
    EXPECT_NE(drawing.lineColors[0].x, colors.color("springAnchor_crossNor").x);
    buildFlexHandleDrawing(*anchor, 0, colors, drawing);
    EXPECT_FLOAT_EQ(drawing.linePositions[1].x, 5);
    EXPECT_EQ(drawing.lineColors[0].x, colors.color("springAnchor_crossNor").x);
    EXPECT_TRUE(isPathHandleMeta(*start));
    EXPECT_TRUE(isPathHandleMeta(*anchor));
}

}  // namespace
