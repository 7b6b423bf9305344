// The snap metas' preview line buffers: how many lines each kind puts in its two groups, and
// where the lines that matter lie and which colours they take.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>

#include "ldraw/meta/TSnapPropsObj.h"
#include "ldraw/meta/TSnapRefMetas.h"
#include "ldraw/meta/TSnapShapeMetas.h"
#include "MetaTestSupport.h"

namespace {

// Each colour key gets a colour of its own: red = its index among the keys asked for.
class KeyColours : public TSnapPreviewColours {
public:
    TVec3 colour(const char* key) const override {
        auto it = keys.emplace(key, float(keys.size() + 1)).first;
        return TVec3(it->second, 0, 0);
    }
    float of(const char* key) const { return colour(key).x; }
    unsigned stamp() const override { return generation; }
    mutable std::map<std::string, float> keys;
    unsigned generation = 0;
};

TSnapMetaLineBase& placed(TLDLineBase& line) { return dynamic_cast<TSnapMetaLineBase&>(line); }

}  // namespace

TEST(TSnapPreview, LineCountsOfEachKindAndShape) {
    struct Case {
        const char* line;
        int first, second;
    };
    const Case cases[] = {
        // Axes of size 3 (6 + 3), then the bounding's outline.
        {"0 !ZARVO SNAP_GEN [bounding=pnt]", 6, 3},
        {"0 !ZARVO SNAP_GEN [bounding=box 1 2 3]", 6, 3 + 12},
        {"0 !ZARVO SNAP_GEN [bounding=cube 4]", 6, 3 + 12},
        {"0 !ZARVO SNAP_GEN [bounding=cyl 4 8]", 6, 3 + 48},
        {"0 !ZARVO SNAP_GEN [gender=F] [bounding=sph 6]", 6, 3 + 228},
        {"0 !ZARVO SNAP_CLP", 16, 27},
        // Centred: the axes' negative halves; 18 per finger and 16 more per male finger.
        {"0 !ZARVO SNAP_FGR [seq=4 4 4]", 22, 2 + 3 * 18 + 2 * 16},
        {"0 !ZARVO SNAP_FGR [genderOfs=F] [center=false] [seq=4 4 4]", 22, 3 * 18 + 16},
        // Male stud: arrow heads only; top circle and cross, bottom circle with bodies and cross.
        {"0 !ZARVO SNAP_CYL [secs=R 6 4]", 4 + 16 + 2, 2 * 16 + 2},
        // Female, capped at the bottom, centred: no start cross, a ring between the sections.
        {"0 !ZARVO SNAP_CYL [gender=F] [center=true] [secs=R 8 2 R 6 16]", 4 + 16, 2 + 16 + 2 * 16 + 2 * 16 + 2},
        // A lock section takes the circle of the section before it.
        {"0 !ZARVO SNAP_CYL [secs=R 6 4 _L 4 2]", 4 + 16 + 2, 16 + 2 * 16 + 2 * 16 + 2},
        // Axle and square outlines on a 2 x 2 grid: everything per cell, full axes (even grid).
        {"0 !ZARVO SNAP_CYL [secs=A 4 8] [grid=2 2 20 20]", 4 + 4 * (12 + 2), 2 + 4 * (2 * 12 + 2)},
        {"0 !ZARVO SNAP_CYL [caps=none] [secs=S 4 8]", 4 + 4 + 2, 2 * 4 + 2},
        {"0 !ZARVO SNAP_INCL [ref=stud.dat]", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        auto line = metatest::parse(c.line, nullptr);
        ASSERT_EQ(line->getTextState(), tsParsed);
        TSnapMetaLineBase& meta = placed(*line);
        int first = 1, second = 2;  // the counts add to what is there
        meta.countPreviewLines(first, second);
        EXPECT_EQ(first - 1, c.first);
        EXPECT_EQ(second - 2, c.second);
        const TSnapLineBuffer& preview = meta.currentPreview(nullptr);
        EXPECT_EQ(preview.firstCount, c.first);
        EXPECT_EQ(preview.secondCount, c.second);
        EXPECT_EQ(preview.totalCount, c.first + c.second);
        EXPECT_EQ(preview.vertices.size(), size_t(c.first + c.second) * 12);
        // Every line was written: none is left as a point at the origin.
        for (int i = 0; i < preview.totalCount; ++i) {
            const TVec3 a = preview.position(2 * i), b = preview.position(2 * i + 1);
            EXPECT_FALSE(a == TVec3() && b == TVec3()) << "line " << i;
        }
    }
}

TEST(TSnapPreview, LinesLieWhereTheMetaIsAndTakeTheKindsColours) {
    KeyColours colours;
    {
        SCOPED_TRACE("centred clip: top arc at y 4 in the first group, bottom at -4 in the second");
        auto line = metatest::parse("0 !ZARVO SNAP_CLP [center=true]", nullptr);
        const TSnapLineBuffer& p = placed(*line).currentPreview(&colours);
        const int arc = 4;  // after the two arrow heads
        for (int i = arc; i < arc + 12; ++i) {
            EXPECT_FLOAT_EQ(p.position(2 * i).y, 4);
            EXPECT_EQ(p.colour(2 * i).x, colours.of("snap_static"));
            // The opening faces -Z: no arc point lies in front of it.
            EXPECT_FALSE(p.position(2 * i).z < -4.3f && std::fabs(p.position(2 * i).x) < 4.2f);
        }
        const int bottom = p.firstCount + 2;
        EXPECT_FLOAT_EQ(p.position(2 * bottom).y, -4);
        EXPECT_EQ(p.colour(2 * bottom).x, colours.of("snap_clipRing"));
    }
    {
        SCOPED_TRACE("fingers starting female: only the middle of three fingers has body lines");
        auto line = metatest::parse("0 !ZARVO SNAP_FGR [genderOfs=F] [seq=4 4 4]", nullptr);
        const TSnapLineBuffer& p = placed(*line).currentPreview(&colours);
        int bodies = 0;
        for (int i = 0; i < p.totalCount; ++i)
            if (p.colour(2 * i).x == colours.of("snap_fgrBody")) {
                ++bodies;
                EXPECT_GE(i, p.firstCount);
                EXPECT_FLOAT_EQ(std::fmax(p.position(2 * i).y, p.position(2 * i + 1).y), 2);
                EXPECT_FLOAT_EQ(std::fmin(p.position(2 * i).y, p.position(2 * i + 1).y), -2);
            }
        EXPECT_EQ(bodies, 16);
    }
    {
        SCOPED_TRACE("lock section: the circle of the section before, at its own radius 4, lock body colour");
        auto line = metatest::parse("0 !ZARVO SNAP_CYL [secs=R 6 4 _L 4 2]", nullptr);
        const TSnapLineBuffer& p = placed(*line).currentPreview(&colours);
        // The last 34 lines: the lock section's outline at y -6 with bodies up to -4, and the cross.
        int lockBodies = 0;
        for (int i = p.totalCount - 34; i < p.totalCount - 2; ++i) {
            const TVec3 a = p.position(2 * i);
            EXPECT_FLOAT_EQ(a.y, -6);
            EXPECT_NEAR(std::hypot(a.x, a.z), 4, 1e-4);
            if (p.colour(2 * i).x == colours.of("snap_cylLockBody")) {
                ++lockBodies;
                EXPECT_FLOAT_EQ(p.position(2 * i + 1).y, -4);
            }
        }
        EXPECT_EQ(lockBodies, 16);
    }
    {
        SCOPED_TRACE("sphere: every line on the sphere but the pole crosses");
        auto line = metatest::parse("0 !ZARVO SNAP_GEN [gender=F] [bounding=sph 6]", nullptr);
        const TSnapLineBuffer& p = placed(*line).currentPreview(&colours);
        for (int i = p.firstCount + 3; i < p.totalCount - 4; ++i) {
            const TVec3 a = p.position(2 * i);
            EXPECT_NEAR(std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z), 6, 1e-4);
            EXPECT_EQ(p.colour(2 * i).x, colours.of("snap_genFemaleBody"));
        }
    }
}

TEST(TSnapPreview, ChangedPropertiesAndColoursRebuildThePreview) {
    auto line = metatest::parse("0 !ZARVO SNAP_FGR [seq=4 4 4]", nullptr);
    auto& meta = dynamic_cast<TSnapFgrMetaLine&>(*line);
    EXPECT_EQ(meta.currentPreview(nullptr).secondCount, 2 + 3 * 18 + 2 * 16);
    auto props = meta.createPropsObj(true);
    auto& fgr = dynamic_cast<TSnapFgrProps&>(*props);
    fgr.seqText = TString("4");
    applySnapMetaProp(meta, fgr, false);
    EXPECT_EQ(meta.currentPreview(nullptr).secondCount, 2 + 18 + 16);

    // New GUI colours reach a preview that is otherwise up to date.
    KeyColours colours;
    colours.generation = 1;
    EXPECT_EQ(meta.currentPreview(&colours).colour(0).x, colours.of("xAxis"));
    colours.keys["xAxis"] = 99;
    EXPECT_NE(meta.currentPreview(&colours).colour(0).x, 99);
    colours.generation = 2;
    EXPECT_EQ(meta.currentPreview(&colours).colour(0).x, 99);
}

// A large grid stops at the preview limit: the counts, the buffer and the lines agree, the
// cells beyond are not visited, and a small grid is whole.
TEST(TSnapPreview, AGridPreviewStopsAtTheLineLimit) {
    auto big = metatest::parse("0 !ZARVO SNAP_CYL [gender=F] [secs=R 8 2 R 6 16] [grid=256 256 20 20]", nullptr);
    ASSERT_EQ(big->getTextState(), tsParsed);
    TSnapMetaLineBase& meta = placed(*big);
    int first = 0, second = 0;
    EXPECT_TRUE(meta.countPreviewLines(first, second));
    EXPECT_EQ(first + second, TSnapMetaLineBase::maxPreviewLines);
    const TSnapLineBuffer& preview = meta.currentPreview(nullptr);
    EXPECT_EQ(preview.firstCount, first);
    EXPECT_EQ(preview.secondCount, second);
    const TVec3 a = preview.position(2 * (preview.totalCount - 1)), b = preview.position(2 * preview.totalCount - 1);
    EXPECT_FALSE(a == TVec3() && b == TVec3());

    auto small = metatest::parse("0 !ZARVO SNAP_CYL [secs=A 4 8] [grid=2 2 20 20]", nullptr);
    first = second = 0;
    EXPECT_FALSE(placed(*small).countPreviewLines(first, second));
    EXPECT_EQ(first + second, 4 + 4 * (12 + 2) + 2 + 4 * (2 * 12 + 2));
}
