/*
 * Checks how a picture is split into tiles of similar work, and the depth tests that decide
 * whether something is hidden. Tile splits are judged by helpers that recount the work per tile
 * and the pixels covered, without relying on the splitter's own sums. The depth grid is compared
 * with a plain scan of random pictures. The line test builds a small mesh for each case and asks
 * whether all of it lies behind one window depth, computed with the same projection as the view.
 */
#include "render/gl/TTiledPicture.h"

#include <gtest/gtest.h>

#include <memory>

#include <algorithm>
#include <random>
#include <vector>

#include "render/TRenderLists.h"
#include "render/TRenderMesh.h"

namespace {

TScreenBox box(double x0, double y0, double x1, double y1, double work) { return TScreenBox{x0, y0, x1, y1, work}; }

// Touching edges count as meeting: a box that ends at x = 800 meets both the tile that ends there
// and the one that starts there.
bool meets(const TScreenBox& b, const TTileRect& t) {
    return b.x1 >= t.x && b.x0 <= t.x + t.width && b.y1 >= t.y && b.y0 <= t.y + t.height;
}

// A box counts with its full work in each tile it meets, so the tiles' sums can exceed the total
// work of the boxes.
std::vector<double> tileWork(const std::vector<TTileRect>& rects, const std::vector<TScreenBox>& boxes) {
    std::vector<double> work(rects.size());
    for (size_t t = 0; t < rects.size(); ++t)
        for (const TScreenBox& b : boxes)
            if (meets(b, rects[t]))
                work[t] += b.work;
    return work;
}

// Every pixel of the picture lies in exactly one tile.
void expectPartition(const std::vector<TTileRect>& rects, int width, int height) {
    std::vector<int> covered(size_t(width) * size_t(height));
    for (const TTileRect& r : rects) {
        // These bounds must hold before the loop below, which would otherwise write outside the
        // counters.
        ASSERT_GE(r.x, 0);
        ASSERT_GE(r.y, 0);
        ASSERT_LE(r.x + r.width, width);
        ASSERT_LE(r.y + r.height, height);
        for (int y = r.y; y < r.y + r.height; ++y)
            for (int x = r.x; x < r.x + r.width; ++x)
                ++covered[size_t(y) * size_t(width) + size_t(x)];
    }
    // Counting the ones catches gaps (0) and overlaps (2 or more) alike.
    EXPECT_EQ(std::count(covered.begin(), covered.end(), 1), long(covered.size()));
}

}  // namespace

TEST(TTiledPicture, WithoutWorkTilesAreEvenColumnsAndRows) {
    const std::vector<TTileRect> two = balancedTiles(1600, 1000, 2, {});
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].x, 0);
    EXPECT_EQ(two[0].width, 800);
    EXPECT_EQ(two[1].x, 800);
    EXPECT_EQ(two[1].height, 1000);
    const std::vector<TTileRect> four = balancedTiles(1600, 1000, 4, {});
    ASSERT_EQ(four.size(), 4u);
    for (const TTileRect& t : four) {
        EXPECT_EQ(t.width, 800);
        EXPECT_EQ(t.height, 500);
    }
    EXPECT_EQ(balancedTiles(1600, 1000, 1, {}).size(), 1u);
}

TEST(TTiledPicture, CutsFollowTheWork) {
    // A model in the left quarter: both halves of the work fall on its sides of one cut.
    std::vector<TScreenBox> boxes;
    // A hundred strips, 2 wide and 4 apart, span x = 0 to 398 with 1000 work each. Fifty of them
    // end by x = 198, so an even cut falls near 200.
    for (int i = 0; i < 100; ++i)
        boxes.push_back(box(i * 4, 100, i * 4 + 2, 900, 1000));
    const std::vector<TTileRect> rects = balancedTiles(1600, 1000, 2, boxes);
    ASSERT_EQ(rects.size(), 2u);
    expectPartition(rects, 1600, 1000);
    EXPECT_GT(rects[0].width, 150);
    EXPECT_LT(rects[0].width, 250);
    const std::vector<double> work = tileWork(rects, boxes);
    // The allowance is two strips, since a strip on the cut counts on both sides. A cut at 200
    // touches the strip from 200 to 202, giving 51 strips against 50.
    EXPECT_LE(std::abs(work[0] - work[1]), 2000.0);
}

TEST(TTiledPicture, BalancedTilesCoverThePictureAndNeverWeighMoreThanEvenOnes) {
    // The fixed seed repeats the same sequence on each run, so a failure can be reproduced.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0, 1);
    struct Case {
        int width, height, tiles;
    };
    for (const Case c : {Case{400, 250, 2}, Case{400, 250, 3}, Case{400, 250, 4}, Case{250, 400, 4}, Case{400, 250, 6},
                         Case{400, 250, 8}, Case{20, 10, 4}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " in " + std::to_string(c.tiles));
        // Dense in one corner, thin elsewhere; some boxes reach past the picture.
        std::vector<TScreenBox> boxes;
        for (int i = 0; i < 300; ++i) {
            // The product of two numbers in 0..1 leans towards 0, which crowds the centres into
            // the corner at the origin. With a radius of up to 40, boxes there reach negative
            // coordinates.
            const double cx = c.width * unit(random) * unit(random), cy = c.height * unit(random) * unit(random);
            const double r = 40 * unit(random) * unit(random);
            boxes.push_back(box(cx - r, cy - r, cx + r, cy + r, 1 + 1000 * unit(random)));
        }
        const std::vector<TTileRect> rects = balancedTiles(c.width, c.height, c.tiles, boxes);
        ASSERT_EQ(int(rects.size()), c.tiles);
        expectPartition(rects, c.width, c.height);
        const std::vector<TTileRect> even = balancedTiles(c.width, c.height, c.tiles, {});
        const std::vector<double> balanced = tileWork(rects, boxes), plain = tileWork(even, boxes);
        // Only the heaviest tile is compared, as single tiles may well gain work. The small margin
        // absorbs rounding in the sums.
        EXPECT_LE(*std::max_element(balanced.begin(), balanced.end()),
                  *std::max_element(plain.begin(), plain.end()) + 1e-6);
    }
}

// The largest depth over a rectangle is never below the true one and is the true one for
// rectangles of up to 8 pixels a side; pictures of odd sizes and a single pixel included.
TEST(TDepthMaxGrid, AnswersAtLeastTheLargestDepthOfTheRectangle) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> depth(0.0f, 1.0f);
    for (const auto& [width, height] : std::vector<std::pair<int, int>>{{1, 1}, {37, 23}, {200, 9}, {64, 64}}) {
        SCOPED_TRACE(testing::Message() << width << "x" << height);
        std::vector<float> picture(size_t(width) * size_t(height));
        for (float& d : picture)
            d = depth(random);
        TDepthMaxGrid grid;
        grid.build(picture.data(), width, height);
        for (int n = 0; n < 300; ++n) {
            std::uniform_int_distribution<int> xs(0, width - 1), ys(0, height - 1);
            int x0 = xs(random), x1 = xs(random), y0 = ys(random), y1 = ys(random);
            if (x0 > x1)
                std::swap(x0, x1);
            if (y0 > y1)
                std::swap(y0, y1);
            // Depths are drawn from 0 to 1, so 0 is a valid start for the maximum.
            float truth = 0;
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x)
                    truth = std::max(truth, picture[size_t(y) * size_t(width) + size_t(x)]);
            const float answer = grid.maxIn(x0, y0, x1, y1);
            EXPECT_GE(answer, truth);
            // Both corners are inclusive: x0 = 3 and x1 = 10 differ by 7 and span 8 pixels. Larger
            // rectangles may get an answer above the true one.
            if (x1 - x0 < 8 && y1 - y0 < 8) {
                EXPECT_EQ(answer, truth);
            }
        }
    }
}

namespace {

constexpr double kNear = 10, kFar = 5000;

// A frustum 12 x 8 wide at the near plane, on an 800 x 600 picture.
TPictureView lineView() {
    TPictureView view;
    view.width = 800;
    view.height = 600;
    TMatrix& p = view.projection;
    p = TMatrix();
    // The first index is the column: m[2][3] = -1 makes w equal to -z, and m[3][3] has to be 0 for
    // that. Dividing near by the half sizes 6 and 4 gives the 12 x 8 opening.
    p.m[0][0] = kNear / 6;
    p.m[1][1] = kNear / 4;
    p.m[2][2] = -(kFar + kNear) / (kFar - kNear);
    p.m[2][3] = -1;
    p.m[3][2] = -2 * kFar * kNear / (kFar - kNear);
    p.m[3][3] = 0;
    return view;
}

// The window depth of a point at eye z.
double windowDepth(double z) {
    // Uses the same depth terms as lineView(), so the two must change together. Eye z is negative
    // in front of the viewer: -10 gives 0, -5000 gives 1, and -100 already gives about 0.902.
    const double ndc = (-(kFar + kNear) / (kFar - kNear) * z - 2 * kFar * kNear / (kFar - kNear)) / -z;
    return (ndc + 1) * 0.5;
}

}  // namespace

// An item hidden behind a depth must have all its lines behind it at every pixel they draw:
// a line seen end-on draws its pixel with its depth carried on past its near end.
TEST(LinesBehindDepth, ALineSeenEndOnIsNeverBehind) {
    struct Case {
        const char* name;
        bool conditional;
        TVec3 end0, end1;
        double depthAtZ;  // eye z of the depth tested against
        bool behind;
    };
    // The end-on lines have both ends on one ray from the eye: 2/200 = 2.6/260 and 1/200 =
    // 1.3/260. They project to a single point, so the answer is false although both ends are
    // farther than -100.
    const Case cases[] = {
        {"across, behind", false, {-10, 0, -200}, {10, 0, -200}, -100, true},
        {"across, in front", false, {-10, 0, -200}, {10, 0, -200}, -300, false},
        {"across, reaching in front", false, {-10, 0, -200}, {10, 0, -50}, -100, false},
        {"end-on, both ends behind", false, {2, 1, -200}, {2.6f, 1.3f, -260}, -100, false},
        {"conditional across, behind", true, {-10, 0, -200}, {10, 0, -200}, -100, true},
        {"conditional end-on", true, {2, 1, -200}, {2.6f, 1.3f, -260}, -100, false},
    };
    const TPictureView view = lineView();
    // Shared by all cases, so each call after the first receives the buffer as the previous one
    // left it.
    std::vector<double> scratch;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRenderMeshSettings settings;
        TRenderMesh mesh(nullptr, true, true, settings);
        ASSERT_TRUE(mesh.beginDirect(0, 4, 0, 0, c.conditional ? 0 : 1, c.conditional ? 1 : 0, false, nullptr));
        const int e0 = mesh.addLineVertex(c.end0, true), e1 = mesh.addLineVertex(c.end1, true);
        if (c.conditional) {
            // The control points also lie at z = -200, behind the depth tested in both conditional
            // cases, so they give no reason of their own for a false answer.
            const int c0 = mesh.addLineVertex(TVec3(0, 50, -200), true);
            const int c1 = mesh.addLineVertex(TVec3(0, -50, -200), true);
            mesh.addConLineIdx(e0, e1, c0, c1, TLDrawColorRef(16), false);
        } else {
            mesh.addLineIdx(e0, e1, TLDrawColorRef(16), true);
        }
        ASSERT_TRUE(mesh.finishDirect());
        TRenderListItem item;
        // The item only points to the mesh, which therefore has to outlive the check below.
        item.mesh = &mesh;
        EXPECT_EQ(linesBehindDepth(item, view, windowDepth(c.depthAtZ), scratch), c.behind);
    }
}
