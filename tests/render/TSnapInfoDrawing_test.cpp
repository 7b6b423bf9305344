// The snap points drawn as coloured lines: the shapes of each kind, and the placed parts of a
// render helper's lists under the "showSnapInfo" option (each part's lines once, placed per item).
#include "render/TSnapInfoDrawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ldraw/model/TLDLineBase.h"
#include "ListDocs.h"
#include "ldraw/meta/TSnapInfo.h"
#include "ldraw/meta/TSnapRefMetas.h"
#include "ldraw/model/TLDFile.h"
#include "render/TRenderLists.h"
#include "support/LogCapture.h"

namespace {

using rendertest::ListDocs;

struct Line {
    TVec3 a, b, color;
};

std::vector<Line> snapInfoDrawingLinesOf(const TSnapInfoDrawing& d) {
    std::vector<Line> out;
    for (int i = 0; i < d.lineCount(); ++i)
        out.push_back({d.positions[size_t(2 * i)], d.positions[size_t(2 * i + 1)], d.colors[size_t(2 * i)]});
    return out;
}

void expectVec(const TVec3& v, float x, float y, float z) {
    EXPECT_NEAR(v.x, x, 1e-5);
    EXPECT_NEAR(v.y, y, 1e-5);
    EXPECT_NEAR(v.z, z, 1e-5);
}

std::unique_ptr<TSnapInfoList> pointsOf(ListDocs& docs, const std::string& meta) {
    TLDFile* f = docs.load("\\lib\\parts\\p" + std::to_string(docs.files.size()) + ".dat", meta + "\n", {1, true});
    return collectSnapInfos(f->mainSubFile(), nullptr);
}

}  // namespace

TEST(SnapInfoDrawing, EachKindDrawsItsShapeInItsColours) {
    ListDocs docs;
    struct Case {
        const char* meta;
        int lines;
        TVec3 startCross;  // colour of the first line
        TVec3 body;        // colour of the last line
    };
    const Case cases[] = {
        // white cross (two lines), then per section its axis and its bottom cross
        {"0 !ZARVO SNAP_CYL [gender=M] [secs=R 6 4]", 5, TVec3(1, 1, 1), TVec3(0.3f, 0.3f, 1)},
        {"0 !ZARVO SNAP_CYL [gender=F] [caps=none] [secs=R 8 2 R 6 16]", 8, TVec3(1, 1, 1), TVec3(1, 0.3f, 0.3f)},
        {"0 !ZARVO SNAP_CLP [radius=4] [length=8]", 5, TVec3(1, 1, 1), TVec3(1, 0.3f, 0.3f)},
        {"0 !ZARVO SNAP_FGR [genderOfs=M] [seq=4 8 4] [radius=6]", 11, TVec3(1, 1, 1), TVec3(0.2f, 0.8f, 1)},
        // the twelve box edges, then the three axis lines
        {"0 !ZARVO SNAP_GEN [gender=F] [bounding=box 2 3 4]", 15, TVec3(1, 0, 0), TVec3(0, 0, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.meta);
        auto list = pointsOf(docs, c.meta);
        ASSERT_TRUE(list);
        TSnapInfoDrawing d;
        appendSnapInfoLines(*list->at(0), TMatrix(), d);
        ASSERT_EQ(d.lineCount(), c.lines);
        const std::vector<Line> lines = snapInfoDrawingLinesOf(d);
        expectVec(lines.front().color, c.startCross.x, c.startCross.y, c.startCross.z);
        expectVec(lines.back().color, c.body.x, c.body.y, c.body.z);
    }

    // The stud exactly: a cross of radius 6 at its base, its axis up to y -4, a cross there.
    auto stud = pointsOf(docs, "0 !ZARVO SNAP_CYL [gender=M] [secs=R 6 4] [pos=10 0 -10]");
    TSnapInfoDrawing d;
    TMatrix up;
    up.setPos(TPoint3(0, -8, 0));
    appendSnapInfoLines(*stud->at(0), up, d);
    const std::vector<Line> lines = snapInfoDrawingLinesOf(d);
    ASSERT_EQ(lines.size(), 5u);
    expectVec(lines[0].a, 4, -8, -10);
    expectVec(lines[0].b, 16, -8, -10);
    expectVec(lines[1].a, 10, -8, -16);
    expectVec(lines[2].a, 10, -8, -10);
    expectVec(lines[2].b, 10, -12, -10);
    expectVec(lines[3].b, 16, -12, -10);
    expectVec(lines[4].b, 10, -12, -4);
}

TEST(SnapInfoDrawing, ShownPlacedPartsWithSnapPointsAreDrawnOnlyWithTheOption) {
    ListDocs docs;
    docs.part("stud.dat", 4, "3 16 -1 -1 -1 1 -1 -1 1 1 1\n0 !ZARVO SNAP_CYL [gender=M] [secs=R 6 4]\n");
    docs.part("plain.dat", 4);
    TLDSubFile* model = docs.load("\\tmp\\m.ldr", rendertest::ref(1, 0, "stud.dat") + rendertest::ref(2, 40, "stud.dat") +
                                                      rendertest::ref(3, 80, "plain.dat"))
                            ->mainSubFile();
    TLDSubFileRenderHelper helper(model, {});
    ASSERT_TRUE(helper.refresh());
    TSnapInfoDrawing d;
    buildSnapInfoDrawing(helper, false, d);
    EXPECT_EQ(d.lineCount(), 0);
    EXPECT_TRUE(d.placed.empty());
    buildSnapInfoDrawing(helper, true, d);
    // The stud part's five lines once, placed twice; nothing for the plain part.
    ASSERT_EQ(d.lineCount(), 5);
    ASSERT_EQ(d.placed.size(), 2u);
    EXPECT_EQ(d.placedLineCount(), 10);
    // Each stud's axis under its item's final matrix.
    std::vector<float> axisX;
    for (const TSnapInfoDrawing::Placed& p : d.placed)
        for (int v = p.firstVertex; v < p.firstVertex + p.vertexCount; v += 2) {
            TPoint3 a(d.positions[size_t(v)]), b(d.positions[size_t(v + 1)]);
            a.transform(p.matrix);
            b.transform(p.matrix);
            if (std::fabs(a.x - b.x) < 1e-9 && std::fabs(a.z - b.z) < 1e-9 && std::fabs(a.y - b.y) > 1e-9)
                axisX.push_back(float(a.x));
        }
    std::vector<float> expected;
    for (int g = 0; g < helper.groupCount(rlEdges); ++g)
        for (const TRenderListItem* item : helper.group(rlEdges, g).items)
            if (item->mesh->owner()->snapInfoList())
                expected.push_back(float(item->finalMatrix.pos().x));
    EXPECT_EQ(axisX, expected);
    EXPECT_EQ(expected.size(), 2u);
}

namespace {

TSnapInclMetaLine* firstInclude(TLDSubFile* s) {
    for (int i = 0; i < s->lineCount(); ++i)
        if (auto* incl = dynamic_cast<TSnapInclMetaLine*>(s->lineAt(i)))
            return incl;
    return nullptr;
}

}  // namespace

TEST(SnapInfoDrawing, AnIncludeMetaDrawsTheIncludedPreviewsOnItsGridAndStopsInACircle) {
    ListDocs docs;
    TLDFile* two = docs.load("\\lib\\parts\\two.dat", "0 Two\n0 !ZARVO SNAP_CLP\n0 !ZARVO SNAP_CLP [pos=0 -4 0]\n",
                             {1, true});
    TLDFile* user = docs.load("\\lib\\parts\\user.dat",
                              "0 User\n0 !ZARVO SNAP_INCL [ref=two.dat] [pos=0 8 0] [grid=3 1 20 0]\n", {1, true});
    TSnapInclMetaLine* incl = firstInclude(user->mainSubFile());
    ASSERT_NE(incl, nullptr);
    incl->setRefSubFile(two->mainSubFile());

    // Two clips (16 + 27 lines each) in each of three cells, the first cell at the meta's place.
    TSnapInfoDrawing d;
    EXPECT_EQ(appendSnapMetaLines(*incl, TMatrix(), d), 3 * 2 * 43);
    const std::vector<Line> lines = snapInfoDrawingLinesOf(d);
    ASSERT_EQ(lines.size(), size_t(3 * 2 * 43));
    for (int cell = 0; cell < 3; ++cell)
        for (int clip = 0; clip < 2; ++clip) {
            // The first line of each clip's top arc (after its two arrow heads).
            const Line& arc = lines[size_t((cell * 2 + clip) * 43 + 4)];
            SCOPED_TRACE(testing::Message() << "cell " << cell << " clip " << clip);
            EXPECT_NEAR(arc.a.y, 8 - 4 * clip, 1e-5);
            EXPECT_NEAR(std::hypot(arc.a.x - 20 * cell, arc.a.z), 6, 1e-4);
        }

    // A part that includes itself draws its own clip a bounded number of times.
    TLDFile* loop = docs.load("\\lib\\parts\\loop.dat", "0 Loop\n0 !ZARVO SNAP_INCL [ref=loop.dat]\n0 !ZARVO SNAP_CLP\n",
                              {1, true});
    TSnapInclMetaLine* self = firstInclude(loop->mainSubFile());
    ASSERT_NE(self, nullptr);
    self->setRefSubFile(loop->mainSubFile());
    TSnapInfoDrawing cut;
    const int n = appendSnapMetaLines(*self, TMatrix(), cut);
    EXPECT_GT(n, 0);
    EXPECT_EQ(n % 43, 0);
    EXPECT_LE(n, 43 * 10);
}

// Fixture: two levels of 16 x 16 include grids over one clip (43 lines): 2.8 M lines uncut.
TEST(SnapInfoDrawing, NestedIncludePreviewsAreCutOnceAndBuiltOnce) {
    zarvo_test::LogCapture log;
    ListDocs docs;
    TLDFile* leaf = docs.load("\\lib\\parts\\leaf.dat", "0 Leaf\n0 !ZARVO SNAP_CLP\n", {1, true});
    TLDFile* mid = docs.load("\\lib\\parts\\mid.dat", "0 Mid\n0 !ZARVO SNAP_INCL [ref=leaf.dat] [grid=16 16 20 20]\n",
                             {1, true});
    TLDFile* top = docs.load("\\lib\\parts\\top.dat", "0 Top\n0 !ZARVO SNAP_INCL [ref=mid.dat] [grid=16 16 320 320]\n",
                             {1, true});
    TSnapInclMetaLine* inner = firstInclude(mid->mainSubFile());
    TSnapInclMetaLine* outer = firstInclude(top->mainSubFile());
    ASSERT_NE(inner, nullptr);
    ASSERT_NE(outer, nullptr);
    inner->setRefSubFile(leaf->mainSubFile());
    outer->setRefSubFile(mid->mainSubFile());
    std::vector<int> counts;
    for (int frame = 0; frame < 3; ++frame) {
        TSnapInfoDrawing d;
        counts.push_back(appendSnapMetaLines(*outer, TMatrix(), d));
    }
    EXPECT_GT(counts[0], maxSnapPreviewLines - 43);
    EXPECT_LE(counts[0], maxSnapPreviewLines);
    EXPECT_EQ(counts[0] % 43, 0);
    EXPECT_EQ(counts[1], counts[0]);
    EXPECT_EQ(counts[2], counts[0]);
    int notes = 0;
    for (const std::string& m : log.messages(logLevelWarning))
        notes += m.find("SNAP_INCL preview") != std::string::npos;
    EXPECT_EQ(notes, 1);
    // One level fits whole.
    TSnapInfoDrawing one;
    EXPECT_EQ(appendSnapMetaLines(*inner, TMatrix(), one), 256 * 43);
}
