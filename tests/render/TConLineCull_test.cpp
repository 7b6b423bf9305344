/*
 * Checks the culling of conditional lines on the CPU against a single-precision copy of the vertex
 * shader's test. A line is hidden when its two control points lie on opposite sides of it on
 * screen; the culling may keep a hidden line, but must not drop one the shader shows. Hand-made
 * cases and random lines go straight to keepShownConLines, the random ones also through a point
 * cache. TConLineCuller is then taken through begin, add, run, kept and finish over several
 * frames, and its index lists must equal those of direct calls with the same clips.
 */
#include "render/TConLineCull.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "render/TRenderLists.h"
#include "render/TRenderMesh.h"

namespace {

// A perspective projection (column-major) with the frustum's centre shifted, as a tile's is.
void conCullProjection(double* p, double shiftX) {
    // Near and far distance, then half the width and half the height of the near plane.
    const double n = 10, f = 5000, r = 6, t = 4;
    for (int i = 0; i < 16; ++i)
        p[i] = 0;
    p[0] = n / r;
    p[5] = n / t;
    // This entry multiplies the eye-space z. As w is -z, the division turns it into a constant
    // sideways move of -shiftX on screen, whatever the depth.
    p[8] = shiftX;
    p[10] = -(f + n) / (f - n);
    p[11] = -1;
    p[14] = -2 * f * n / (f - n);
}

// A model-view (column-major): a turn about y by angle, then pushed away from the eye.
void conCullModelView(double* m, double angle, double distance) {
    for (int i = 0; i < 16; ++i)
        m[i] = 0;
    // Entry column * 4 + row. At angle 0 the turn is the identity and only the push along z
    // remains: with a distance of 100, a point at z = 200 ends at z = 100, behind the eye, where w
    // is negative.
    m[0] = std::cos(angle);
    m[2] = -std::sin(angle);
    m[5] = 1;
    m[8] = std::sin(angle);
    m[10] = std::cos(angle);
    m[14] = -distance;
    m[15] = 1;
}

// The vertex shader's test in single precision, with the matrix the fixed-function pipeline
// combines in single precision: true when it shows the line.
bool conCullShaderShows(const double* modelView, const double* projection, const float* pts /* e1 e2 c1 c2 */) {
    // Both matrices are rounded to float before they are multiplied, so that the rounding errors
    // of the single-precision path are part of the answer.
    float mv[16], pr[16], m[16];
    for (int i = 0; i < 16; ++i) {
        mv[i] = float(modelView[i]);
        pr[i] = float(projection[i]);
    }
    // Projection times model-view, so a point goes through the model-view first.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            float s = 0;
            for (int k = 0; k < 4; ++k)
                s += pr[k * 4 + r] * mv[c * 4 + k];
            m[c * 4 + r] = s;
        }
    float sx[4], sy[4];
    for (int i = 0; i < 4; ++i) {
        const float* p = pts + i * 3;
        // Depth is not computed: the test needs only the place on screen, x and y over w.
        const float x = m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12];
        const float y = m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13];
        const float w = m[3] * p[0] + m[7] * p[1] + m[11] * p[2] + m[15];
        sx[i] = x / w;
        sy[i] = y / w;
    }
    // Each side value is the cross product of the line's direction with the way from end 1 to a
    // control point, and its sign tells the side. For ends (0,0) and (10,0), controls (5,5) and
    // (5,-5) give 50 and -50: the product is negative and the line is hidden.
    const float dx = sx[1] - sx[0], dy = sy[1] - sy[0];
    const float side1 = dx * (sy[2] - sy[0]) - dy * (sx[2] - sx[0]);
    const float side2 = dx * (sy[3] - sy[0]) - dy * (sx[3] - sx[0]);
    // Written as "not less than" so that a zero product, and a NaN from a division by a zero w,
    // both show the line.
    return !(side1 * side2 < 0.0f);
}

}  // namespace

TEST(ConLineCullTest, DropsOnlyLinesWhoseControlPointsAreSurelyOnOppositeSides) {
    double projection[16], modelView[16];
    conCullProjection(projection, 0);
    conCullModelView(modelView, 0, 100);
    const TConLineClip clip = TConLineClip::of(modelView, projection);
    struct Case {
        const char* what;
        float points[12];  // end 1, end 2, control 1, control 2
        bool kept;
    };
    // Only the first case is a sure drop. For a control on the line, for coinciding ends and for
    // controls apart in depth only, at least one side value is zero, so no side can be told and
    // the line has to stay.
    const Case cases[] = {
        {"opposite sides", {0, 0, 0, 10, 0, 0, 5, 5, 0, 5, -5, 0}, false},
        {"same side", {0, 0, 0, 10, 0, 0, 5, 5, 0, 7, 3, 0}, true},
        {"a control point on the line", {0, 0, 0, 10, 0, 0, 5, 0, 0, 5, -5, 0}, true},
        {"both ends at one place", {3, 3, 0, 3, 3, 0, 5, 5, 0, 5, -5, 0}, true},
        {"behind the eye", {0, 0, 200, 10, 0, 200, 5, 5, 200, 5, -5, 200}, true},
        {"controls apart in depth only", {0, 0, 0, 10, 0, 0, 5, 0, 5, 5, 0, -5}, true},
    };
    for (const Case& c : cases) {
        // Line vertices and the mesh's order: control 1, end 1, end 2, control 2.
        const int32_t indices[4] = {2, 0, 1, 3};
        // Filled with 99 so that an entry left unwritten cannot pass for the expected 40 or 41.
        uint32_t out[2] = {99, 99};
        const int kept = keepShownConLines(clip, c.points, indices, 1, 40, out);
        EXPECT_EQ(kept, c.kept ? 1 : 0) << c.what;
        // Kept whenever the shader shows it (behind the eye the shader's answer is left to it).
        if (conCullShaderShows(modelView, projection, c.points)) {
            EXPECT_TRUE(c.kept) << c.what;
        }
        if (c.kept) {
            EXPECT_EQ(out[0], 40u) << c.what;
            EXPECT_EQ(out[1], 41u) << c.what;
        }
    }
}

TEST(ConLineCullTest, KeepsEveryLineTheShaderShowsAndDropsMostItHides) {
    // A fixed seed repeats the same lines on every run.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coord(-40, 40);
    std::uniform_real_distribution<float> tiny(-0.01f, 0.01f);
    const int lines = 20000;
    std::vector<float> positions;
    std::vector<int32_t> indices;
    for (int k = 0; k < lines; ++k) {
        float p[12];
        for (float& v : p)
            v = coord(random);
        if (k % 3 == 0)  // near-collinear controls: where rounding decides
            for (int i = 0; i < 3; ++i) {
                const float t = 0.3f + 0.4f * float(i % 2);
                p[6 + i] = p[i] + t * (p[3 + i] - p[i]) + tiny(random);
                p[9 + i] = p[i] + (1 - t) * (p[3 + i] - p[i]) + tiny(random);
            }
        // Each line gets four vertices of its own, so line k starts at vertex 4k and at float 12k.
        // The indices then follow the mesh's order, with the ends in the middle.
        const int32_t base = int32_t(positions.size() / 3);
        positions.insert(positions.end(), p, p + 12);
        indices.insert(indices.end(), {base + 2, base, base + 1, base + 3});
    }
    // One cache serves all nine views on purpose: points left over from an earlier projection
    // would change the results compared below.
    TConLinePointCache cache;
    for (const double shift : {0.0, 0.7, -1.3}) {
        for (const double angle : {0.0, 0.8, 2.5}) {
            double projection[16], modelView[16];
            conCullProjection(projection, shift);
            // Coordinates reach about 40, so no turn brings a point nearer than some 93 units to
            // the eye's plane; no line of this test is behind the eye.
            conCullModelView(modelView, angle, 150);
            std::vector<uint32_t> out(size_t(lines) * 2);
            const int kept = keepShownConLines(TConLineClip::of(modelView, projection), positions.data(),
                                               indices.data(), lines, 0, out.data());
            std::vector<bool> isKept(size_t(lines), false);
            for (int i = 0; i < kept; ++i)
                isKept[out[size_t(i) * 2] / 4] = true;
            // Once every shown line is proved kept, kept - shown is the number of hidden lines
            // kept needlessly; fewer than 400 of the 20000 are allowed.
            int shown = 0;
            for (int k = 0; k < lines; ++k) {
                const float* e = positions.data() + size_t(k) * 12;
                const bool shows = conCullShaderShows(modelView, projection, e);
                shown += shows ? 1 : 0;
                if (shows) {
                    ASSERT_TRUE(isKept[size_t(k)]) << "line " << k << " shift " << shift << " angle " << angle;
                }
            }
            // The sure cases are nearly all of them.
            EXPECT_LT(kept - shown, lines / 50) << "shift " << shift << " angle " << angle;

            // Points projected once per call give the same lines, also where lines share
            // vertices (line k ends where line k + 1 starts) and the cache served other calls.
            std::vector<uint32_t> cachedOut(out.size());
            EXPECT_EQ(keepShownConLines(TConLineClip::of(modelView, projection), positions.data(), indices.data(),
                                        lines, 0, cachedOut.data(), &cache),
                      kept);
            EXPECT_TRUE(std::equal(out.begin(), out.begin() + kept * 2, cachedOut.begin()));
            std::vector<int32_t> sharing(indices);
            for (int k = 0; k + 1 < lines; ++k)
                sharing[size_t(k) * 4 + 2] = sharing[size_t(k + 1) * 4 + 1];
            // Shared ends change the geometry, so the uncached result is computed anew as the
            // reference, overwriting out.
            const int plain = keepShownConLines(TConLineClip::of(modelView, projection), positions.data(),
                                                sharing.data(), lines, 0, out.data());
            EXPECT_EQ(keepShownConLines(TConLineClip::of(modelView, projection), positions.data(), sharing.data(),
                                        lines, 0, cachedOut.data(), &cache),
                      plain);
            EXPECT_TRUE(std::equal(out.begin(), out.begin() + plain * 2, cachedOut.begin()));
        }
    }
}

namespace {

// A mesh of n conditional lines in two colour groups, the i-th line's controls on opposite
// sides when i % 3 == 0.
std::unique_ptr<TRenderMesh> conCullMesh(int n) {
    TRenderMeshSettings settings;
    auto mesh = std::make_unique<TRenderMesh>(nullptr, true, true, settings);
    // Announces 4n line vertices and n conditional lines, just what the loop adds before
    // finishDirect.
    EXPECT_TRUE(mesh->beginDirect(0, n * 4, 0, 0, 0, n, false, nullptr));
    for (int i = 0; i < n; ++i) {
        const float y = float(i);
        const int e0 = mesh->addLineVertex(TVec3(0, y, 0), true), e1 = mesh->addLineVertex(TVec3(10, y, 0), true);
        const int c0 = mesh->addLineVertex(TVec3(5, y + 0.5f, 0), true);
        const int c1 = mesh->addLineVertex(TVec3(5, i % 3 == 0 ? y - 0.5f : y + 0.7f, 0), true);
        mesh->addConLineIdx(e0, e1, c0, c1, TLDrawColorRef(i % 2 ? 4 : 16), false);
    }
    EXPECT_TRUE(mesh->finishDirect());
    return mesh;
}

}  // namespace

TEST(ConLineCullTest, WorkersGiveWhatTheDrawingThreadWouldFrameAfterFrame) {
    double projection[16];
    conCullProjection(projection, 0.2);
    std::vector<std::unique_ptr<TRenderMesh>> meshes;
    for (int n : {1, 30, 301, 7})
        meshes.push_back(conCullMesh(n));
    // Gives each job an item with an address of its own that stays the same through all frames.
    const std::vector<TRenderListItem> items(40);
    for (const int workers : {0, 2}) {
        // The culler lives through all four frames, so the job count of 40 also proves that begin
        // does not carry over the jobs of the frame before.
        TConLineCuller culler(workers);
        for (int frame = 0; frame < 4; ++frame) {
            culler.begin();
            std::vector<TConLineClip> clips;
            for (int item = 0; item < 40; ++item) {
                double modelView[16];
                // Angle and distance differ from job to job, and the angle from frame to frame, so
                // a result taken from the wrong job or frame has a different view behind it.
                conCullModelView(modelView, 0.1 * item + frame, 60 + item);
                clips.push_back(TConLineClip::of(modelView, projection));
                culler.add(&items[size_t(item)], *meshes[size_t(item) % meshes.size()], clips.back());
            }
            culler.run();
            ASSERT_EQ(culler.jobCount(), 40);
            // Frame 3 takes only half the jobs: finish drops the rest.
            const int taken = frame == 3 ? 20 : 40;
            for (int item = 0; item < taken; ++item) {
                const TRenderMesh& mesh = *meshes[size_t(item) % meshes.size()];
                // Point numbers run on through the groups of a mesh, four per line. The mesh of 30
                // lines has two groups of 15, so its second group starts at 60.
                uint32_t pointBase = 0;
                for (int g = 0; g < mesh.conLineGroups(); ++g) {
                    const TRenderMeshGroup& group = *mesh.groups()[size_t(mesh.conLineStart() + g)];
                    std::vector<uint32_t> expected(size_t(group.primitiveCount) * 2);
                    const int n = keepShownConLines(clips[size_t(item)], mesh.linePositions().data(),
                                                    mesh.lineIndices().data() + group.first, group.primitiveCount,
                                                    pointBase, expected.data());
                    const TConLineCuller::TKept kept = culler.kept(item, g);
                    ASSERT_EQ(kept.lines, n) << "workers " << workers << " frame " << frame << " item " << item;
                    EXPECT_TRUE(std::equal(expected.begin(), expected.begin() + n * 2, kept.indices));
                    EXPECT_LT(n, group.primitiveCount);  // a third of the lines hide in every view
                    pointBase += uint32_t(group.primitiveCount) * 4;
                }
            }
            culler.finish();
        }
    }
}
