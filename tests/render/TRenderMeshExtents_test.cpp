// Mesh extents and frustum tests, and the camera fitted around a model's box.
#include <gtest/gtest.h>

#include <memory>

#include "ldraw/library/TLDrawColor.h"
#include "render/TRenderFrustum.h"
#include "render/TRenderMesh.h"
#include "render/TViewFit.h"

namespace {

TRenderMeshSettings plain() {
    TRenderMeshSettings s;
    s.vertexProcessingMode = vpmMin;
    s.useTextures = false;
    return s;
}

// A unit square at z 0 in colour 16 (or the given code), with an edge line far off at x 100
// when lines is set; lineOnly: the edge line alone.
std::unique_ptr<TRenderMesh> square(bool lines, bool lineOnly = false, TLDrawColor* color = nullptr) {
    auto mesh = std::make_unique<TRenderMesh>(nullptr, true, true, plain());
    EXPECT_TRUE(mesh->beginPrep(0, lineOnly ? 0 : 1, lines ? 1 : 0, 0, true, nullptr));
    TLDrawColorRef ref(color ? int32_t(color->code()) : 16);
    ref.color = color;
    if (!lineOnly)
        mesh->addQuad({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, ref, nullptr);
    if (lines)
        mesh->addLine({100, 0, 0}, {100, 5, 0}, TLDrawColorRef(24), true);
    EXPECT_TRUE(mesh->finishPrep());
    return mesh;
}

TMatrix renderMeshExtentsAt(double x, double y, double z) {
    TMatrix m;
    m.setPos(TPoint3(x, y, z));
    return m;
}

}  // namespace

TEST(TRenderMeshExtents, BoundsComeFromPolygonsOrElseFromEdgeLines) {
    auto both = square(true);
    TBoundBox box;
    TMatrix shift = renderMeshExtentsAt(10, 0, 0);
    both->addToBounds(box, &shift);
    ASSERT_TRUE(box.valid);
    EXPECT_FLOAT_EQ(box.min.x, 10);
    EXPECT_FLOAT_EQ(box.max.x, 11);  // the line at x 100 does not count

    auto linesOnly = square(true, true);
    linesOnly->addToBounds(box, nullptr);
    ASSERT_TRUE(box.valid);
    EXPECT_FLOAT_EQ(box.min.x, 100);
    EXPECT_FLOAT_EQ(box.max.y, 5);
}

TEST(TRenderMeshExtents, VisibilityAgainstTheFrustumOfAClipMatrix) {
    auto mesh = square(false);
    TMatrix view;
    view.setScale(0.1, 0.1, 0.1);  // clip space [-1, 1]: x and y from -10 to 10
    const struct {
        const char* name;
        TMatrix placement;
        bool visible;
    } cases[] = {
        {"inside", renderMeshExtentsAt(0, 0, 0), true},
        {"left of the frustum", renderMeshExtentsAt(-12, 0, 0), false},
        {"crossing the right side", renderMeshExtentsAt(9.5, 0, 0), true},
        {"beyond the far plane", renderMeshExtentsAt(0, 0, 20), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TRenderFrustum f = TRenderFrustum::fromClipMatrix(c.placement * view);
        EXPECT_EQ(mesh->isVisible(f), c.visible);
    }
    // A box around the frustum whose corners all lie outside still counts as visible.
    TRenderFrustum f = TRenderFrustum::fromClipMatrix(view);
    EXPECT_TRUE(f.boxMayBeInside(TVec3(-50, -50, -5), TVec3(50, 50, 5)));
    EXPECT_FALSE(f.pointInside(TVec3(-50, -50, -5)));
}

TEST(TViewFit, TheWholeBoxIsInsideTheFittedFrustum) {
    TBoundBox box;
    box.addPoint(TVec3(-200, -30, -80));
    box.addPoint(TVec3(300, 10, 120));
    for (double aspect : {0.5, 4.0 / 3.0, 3.0}) {
        const TViewFit fit = fitView(box, aspect);
        const TRenderFrustum f = TRenderFrustum::fromClipMatrix(fit.view * fit.projection);
        for (int c = 0; c < 8; ++c)
            EXPECT_TRUE(f.pointInside(TVec3((c & 1) ? 300 : -200, (c & 2) ? 10 : -30, (c & 4) ? 120 : -80)))
                << "aspect " << aspect << " corner " << c;
        // The top of the model (LDraw -Y) is up on the screen.
        TVec3 top(50, -30, 20), bottom(50, 10, 20);
        top.transform(fit.view);
        bottom.transform(fit.view);
        EXPECT_GT(top.y, bottom.y);
    }
}
