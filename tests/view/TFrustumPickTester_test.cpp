// Rectangle selection through the frustum stack: the top-level lines whose content lies under a
// screen rectangle, through submodels, placeholders and plain geometry, with hidden lines left
// out and a mirrored view giving the same answer.
#include "view/TFrustumPickTester.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDPartMeasure.h"
#include "ldraw/model/TLDSubFile.h"
#include "render/ListDocs.h"
#include "render/TGLProjection.h"
#include "render/TSubFileMeasure.h"
#include "view/TFrustumStack.h"

namespace {

using rendertest::ListDocs;
using rendertest::ref;

// Looks along -z: a 100 x 100 viewport shows x, y in -50 .. 50, so pixel = coordinate + 50.
// mirror flips x in the model-view (pixels then show -x).
TGLProjection view(bool mirror) {
    TGLProjection p;
    p.setViewport(0, 0, 100, 100);
    TMatrix modelView, projection;
    if (mirror)
        modelView.setScale(-1, 1, 1);
    modelView.translate(0, 0, -100);
    projection.setScale(0.02, 0.02, 0.001);
    p.setModelView(modelView);
    p.setProjection(projection);
    p.setDepthRange(1, 1000);
    return p;
}

// Line 0: brick at x 20; 1: brick at x -30; 2: submodel placing a brick at x 0, y 30 (the
// submodel line sits at x 0); 3: a missing part at x -30, y -30; 4: a triangle around x 40,
// y -40; 5: brick at x 35 (hidden in the hide case).
const char* const kFrustumPickTesterModel =
    "0 FILE main.ldr\n"
    "1 4 20 0 0 1 0 0 0 1 0 0 0 1 brick.dat\n"
    "1 4 -30 0 0 1 0 0 0 1 0 0 0 1 brick.dat\n"
    "1 4 0 0 0 1 0 0 0 1 0 0 0 1 sub.ldr\n"
    "1 4 -30 -30 0 1 0 0 0 1 0 0 0 1 nowhere.dat\n"
    "3 1 39 -41 0 41 -41 0 40 -39 0\n"
    "1 4 35 0 0 1 0 0 0 1 0 0 0 1 brick.dat\n"
    "0 FILE sub.ldr\n"
    "1 16 0 30 0 1 0 0 0 1 0 0 0 1 brick.dat\n";

TEST(FrustumPickTester, LinesUnderARectangle) {
    for (bool measured : {false, true}) {
        // With the measure of meshes subfiles are rejected by their boxes first; without it by
        // their content alone: the same lines either way.
        TSubFileMeasure measure;
        ldservices::setPartMeasure(measured ? &measure : nullptr);
        ListDocs docs;
        docs.part("brick.dat", 4);
        TLDSubFile* model = docs.load("\\tmp\\rect.mpd", kFrustumPickTesterModel)->mainSubFile();
        ASSERT_EQ(model->lineCount(), 7);  // the FILE line first
        TLDLineBase* l[6];
        for (int i = 0; i < 6; ++i)
            l[i] = model->lineAt(i + 1);
        model->lineAt(6)->hideStamp = 7;

        struct Case {
            const char* name;
            double x0, y0, x1, y1;  // pixels
            std::vector<TLDLineBase*> lines;
        } cases[] = {
            {"one brick", 65, 45, 75, 55, {l[0]}},
            {"corners given the other way round", 75, 55, 65, 45, {l[0]}},
            {"over the brick's right-hand vertices only", 70.5, 45, 80, 55, {l[0]}},
            {"between the bricks", 52, 45, 60, 55, {}},
            {"two bricks", 10, 45, 75, 55, {l[0], l[1]}},
            {"the submodel's brick", 45, 75, 55, 85, {l[2]}},
            {"the missing part's placeholder", 19, 19, 21, 21, {l[3]}},
            {"a point of the triangle", 89, 5, 95, 10, {l[4]}},
            {"near the triangle, no point inside", 80, 0, 88, 20, {}},
            {"hidden brick", 80, 45, 90, 55, {}},
            {"everything", 0, 0, 100, 100, {l[0], l[1], l[2], l[3], l[4]}},
        };
        for (bool mirror : {false, true}) {
            const TGLProjection p = view(mirror);
            for (const Case& c : cases) {
                // In the mirrored view the same content shows at 100 - x.
                const double x0 = mirror ? 100 - c.x0 : c.x0, x1 = mirror ? 100 - c.x1 : c.x1;
                TFrustumStack stack;
                ASSERT_TRUE(screenRectVolume(p, x0, c.y0, x1, c.y1, stack)) << c.name;
                TFrustumPickTester tester(stack, model, 7);
                std::vector<TLDLineBase*> lines;
                linesInVolume(*model, tester, lines);
                EXPECT_EQ(lines, c.lines) << c.name << (mirror ? " (mirrored)" : "") << (measured ? " (measured)" : "");
                EXPECT_EQ(stack.transformCount(), 0) << c.name;
            }
        }
        ldservices::setPartMeasure(nullptr);
    }
}

TEST(FrustumPickTester, RectangleWithoutAreaGivesNoVolume) {
    TFrustumStack stack;
    EXPECT_FALSE(screenRectVolume(view(false), 10, 10, 10, 40, stack));
    EXPECT_FALSE(screenRectVolume(view(false), 10, 10, 40, 10, stack));
    EXPECT_FALSE(stack.hasBase());
    TFrustumPickTester tester(stack, nullptr, -2);
    ListDocs docs;
    docs.part("brick.dat", 4);
    TLDSubFile* model = docs.load("\\tmp\\one.ldr", ref(4, 0, "brick.dat"))->mainSubFile();
    std::vector<TLDLineBase*> lines;
    linesInVolume(*model, tester, lines);
    EXPECT_TRUE(lines.empty());
}

}  // namespace
