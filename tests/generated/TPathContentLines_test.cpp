// Lines that reach a path part through the subfile: appended copies placed by their kind, the
// settings meta found or replaced, the metas' box, the pieces of the info panel and the
// regeneration of a file's generated parts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PathFixture.h"
#include "foundation/TBoundVolume.h"
#include "generated/spring/TSpringGenerator.h"
#include "ldraw/meta/TContentMetaLine.h"
#include "ldraw/meta/TPathMetas.h"
#include "ldraw/model/TLDLineBase.h"

using pathtest::Fixture;
using pathtest::straightHose;

namespace {

const std::string kSkin = "0 !ZARVO PATH_SKIN [donPart=seg.dat]\n";

// The file texts of the subfile's lines, one a line.
std::string linesOf(const TLDSubFile* s) {
    std::string out;
    TString text;
    for (int i = 0; i < s->lineCount(); ++i) {
        s->lineAt(i)->getFileText(text);
        out += text.toUtf8() + "\n";
    }
    return out;
}

int indexOfText(const TLDSubFile* s, const std::string& start, int nth = 0) {
    TString text;
    for (int i = 0; i < s->lineCount(); ++i) {
        s->lineAt(i)->getFileText(text);
        if (text.toUtf8().rfind(start, 0) == 0 && nth-- == 0)
            return i;
    }
    return -1;
}

TLDLineBase* nthMeta(const TLDSubFile* s, int metaID, int nth) {
    for (int i = 0; i < s->lineCount(); ++i)
        if (s->lineAt(i)->getMetaID() == metaID && nth-- == 0)
            return s->lineAt(i);
    return nullptr;
}

// The hose with three points, an end cap, a start anchor, a length option and its block.
std::string hoseWithBlock() {
    return straightHose(100, kSkin,
                        "0 !ZARVO PATH_POINT [type=bezier] [posOri=0 -200 0 1 0 0 0 1 0 0 0 1]\n"
                        "0 !ZARVO PATH_CAP [group=end] [part=end.dat]\n"
                        "0 !ZARVO PATH_ANCHOR [group=start] [posOri=0 0 0 1 0 0 0 1 0 0 0 1]\n"
                        "0 !ZARVO PATH_LENGTH [lenTarget=200]\n"
                        "\n"
                        "0 !ZARVO GENERATED [generator=Zarvo 1.6d]\n"
                        "1 16 0 0 0 1 0 0 0 1 0 0 0 1 seg.dat\n");
}

}  // namespace

// Appended copies go by their kind; a line inserted at a place never goes behind the block.
TEST(PathContentLines, AppendedLinesArePlacedByTheirKind) {
    struct Case {
        const char* what;
        int metaID, nth;     // the source: the nth line of that metaID (metaID 0: the block's reference)
        bool copied;         // passed as the copy's source
        const char* before;  // the line the new one lands in front of (by its text start)
        int beforeNth;
    };
    const Case cases[] = {
        {"a copied first point goes behind it", metaPathPoint, 0, true, "0 !ZARVO PATH_POINT", 2},
        // Open path with an end cap: in front of the last point, which stays the end.
        {"a copied last point goes in front of the last", metaPathPoint, 2, true, "0 !ZARVO PATH_POINT", 3},
        {"a pasted point goes behind the points", metaPathPoint, 1, false, "0 !ZARVO PATH_CAP", 0},
        {"a skin goes behind the skins", metaPathSkin, 0, true, "0 !ZARVO PATH_POINT", 2},
        {"an anchor goes behind the anchors", metaPathAnchor, 0, true, "0 !ZARVO PATH_LENGTH", 0},
        {"a length goes behind the lengths", metaPathLength, 0, true, "", 0},
        {"a reference goes in front of the block", 0, 0, true, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        TLDSubFile* s = f.load(hoseWithBlock());
        TLDLineBase* source = c.metaID ? nthMeta(s, c.metaID, c.nth) : s->lineAt(s->lineCount() - 1);
        ASSERT_NE(source, nullptr);
        TLDInsertPos pos;
        pos.first = 0;
        int step = 0;
        bool colourApplied = false;
        std::vector<TLDLineBase*> added;
        ASSERT_TRUE(s->insertClone(source->duplicate(nullptr, s, nullptr, dmClone), nullptr, pos, true, step, &added,
                                   colourApplied, c.copied ? source : nullptr));
        ASSERT_EQ(added.size(), 1u);
        const int at = added[0]->getIndex();
        const int generated = indexOfText(s, "0 !ZARVO GENERATED");
        EXPECT_LT(at, generated) << linesOf(s);
        if (*c.before)
            EXPECT_EQ(at + 1, indexOfText(s, c.before, c.beforeNth)) << linesOf(s);
        else if (c.metaID == metaPathLength)
            EXPECT_EQ(s->lineAt(at - 1)->getMetaID(), metaPathLength) << linesOf(s);
        else
            EXPECT_EQ(at + 1, generated) << linesOf(s);
    }
    // The copied anchor took the free group; a copy inserted at a place beyond the block stops
    // in front of it.
    Fixture f;
    TLDSubFile* s = f.load(hoseWithBlock());
    TLDLineBase* anchor = nthMeta(s, metaPathAnchor, 0);
    TLDInsertPos pos;
    int step = 0;
    bool colourApplied = false;
    std::vector<TLDLineBase*> added;
    ASSERT_TRUE(s->insertClone(anchor->duplicate(nullptr, s, nullptr, dmClone), nullptr, pos, true, step, &added,
                               colourApplied, anchor));
    EXPECT_EQ(dynamic_cast<TPathAnchorMetaLine*>(added.back())->group, gegEnd);
    pos.first = s->lineCount();
    ASSERT_TRUE(s->insertClone(anchor->duplicate(nullptr, s, nullptr, dmClone), nullptr, pos, false, step, &added,
                               colourApplied, anchor));
    EXPECT_EQ(added.back()->getIndex() + 1, indexOfText(s, "0 !ZARVO GENERATED")) << linesOf(s);
    EXPECT_EQ(pos.first, added.back()->getIndex() + 1);
}

TEST(PathContentLines, SpringPointsAndAnchorsOfAUsedGroupTakeTheOther) {
    Fixture f;
    TLDSubFile* s = f.load("0 !ZARVO CONTENT [type=spring]\n"
                           "0 !ZARVO SPRING_POINT [group=start] [posOri=0 0 0 1 0 0 0 1 0 0 0 1]\n"
                           "0 !ZARVO SPRING_SECTION\n"
                           "\n"
                           "0 !ZARVO GENERATED\n",
                           "\\tmp\\spring.ldr");
    ASSERT_NE(dynamic_cast<TSpringGenerator*>(s->generator()), nullptr);
    TLDLineBase* point = nthMeta(s, metaSpringPoint, 0);
    TLDInsertPos pos;
    int step = 0;
    bool colourApplied = false;
    std::vector<TLDLineBase*> added;
    ASSERT_TRUE(s->insertClone(point->duplicate(nullptr, s, nullptr, dmClone), nullptr, pos, true, step, &added,
                               colourApplied, point));
    auto* copy = dynamic_cast<TSpringPointMetaLine*>(added.back());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->group, gegEnd);
    EXPECT_EQ(copy->getIndex(), point->getIndex() + 1) << linesOf(s);
    TString text;
    copy->getFileText(text);
    EXPECT_NE(text.toUtf8().find("[group=end]"), std::string::npos) << text.toUtf8();
}

TEST(PathContentLines, TheSettingsMetaIsFoundMadeOrReplacedInPlace) {
    Fixture f;
    TLDSubFile* s = f.load(straightHose(100, kSkin));
    TLDLineBase* settings = s->getGenMetaLine();
    ASSERT_NE(dynamic_cast<TPathGenMetaLine*>(settings), nullptr);
    EXPECT_EQ(s->getGenMetaLine(), settings);

    // A CONTENT line of the plain class (as a static block's generator makes it) is replaced by
    // the path settings at its place, its values kept.
    const int at = settings->getIndex();
    const int count = s->lineCount();
    s->file()->removeLines(s, at, at);
    auto plain = std::make_unique<TContentMetaLine>(s->file(), TString(), s);
    plain->contentType = 1;
    plain->fallBackMode = 1;
    plain->clearText();
    TContentMetaLine* old = plain.get();
    s->file()->insertLineAt(s, at, std::move(plain));
    ASSERT_EQ(s->lineAt(at), old);
    TLDLineBase* replaced = s->getGenMetaLine();
    auto* path = dynamic_cast<TPathGenMetaLine*>(replaced);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(replaced->getIndex(), at);
    EXPECT_EQ(s->lineCount(), count);
    EXPECT_EQ(path->contentType, 1);
    EXPECT_EQ(path->fallBackMode, 1);

    // None at all: one is made in front of the describing metas.
    TLDSubFile* bare = f.load("0 Bare\n0 !ZARVO CONTENT [type=path]\n"
                              "0 !ZARVO PATH_POINT [type=bezier]\n",
                              "\\tmp\\bare.ldr");
    bare->file()->removeLines(bare, 1, 1);
    ASSERT_NE(bare->generator(), nullptr);
    TLDLineBase* made = bare->getGenMetaLine();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getIndex(), 1);
    EXPECT_EQ(bare->lineAt(2)->getMetaID(), metaPathPoint);
}

TEST(PathContentLines, TheBoxHoldsThePointsAndAnchors) {
    Fixture f;
    TLDSubFile* s = f.load(straightHose(100, kSkin,
                                        "0 !ZARVO PATH_ANCHOR [group=end] [posOri=40 -50 0 1 0 0 0 1 0 0 0 1]\n"
                                        "0 !ZARVO PATH_CAP [group=start] [posOri=0 30 0 1 0 0 0 1 0 0 0 1] "
                                        "[part=end.dat]\n"));
    TBoundBox box;
    box.clear();
    ASSERT_TRUE(s->generator()->getBounds(box));
    ASSERT_TRUE(box.valid);
    // The anchor's cross beyond x 40, the last point's cross below y -100 (the cap's part is
    // measured by the render layer, absent here).
    EXPECT_GT(box.extMax().x, 40);
    EXPECT_LT(box.extMin().y, -100);
    EXPECT_LT(box.extMax().y, 30);
    // Static content has no describing metas.
    TLDSubFile* statik = f.load("0 Static\n0 !ZARVO GENERATED\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 seg.dat\n",
                                "\\tmp\\static.ldr");
    TBoundBox none;
    none.clear();
    ASSERT_NE(statik->generator(), nullptr);
    EXPECT_TRUE(statik->generator()->getBounds(none));
    EXPECT_FALSE(none.valid);
}

TEST(PathContentLines, PiecesCountEachCapAndEachSegmentsSkin) {
    Fixture f;
    TLDSubFile* s = f.load(straightHose(100, kSkin,
                                        "0 !ZARVO PATH_CAP [group=start] [part=end.dat]\n"
                                        "0 !ZARVO PATH_CAP [group=end] [part=end.dat]\n"
                                        "0 !ZARVO PATH_CAP [group=end] [part=missing.dat]\n"));
    TPathGenerator* g = Fixture::generator(s);
    ASSERT_TRUE(g->build(nullptr));
    int pieces = 0, parts = 0;
    g->countPieces(pieces, parts);
    // Five segments of seg.dat and two caps of end.dat; the missing part counts not at all.
    EXPECT_EQ(pieces, 7);
    EXPECT_EQ(parts, 2);
}

TEST(PathContentLines, RegenerationReachesTheFilesAModelUses) {
    Fixture f;
    TLDSubFile* hose = f.load(straightHose(100, kSkin), "\\tmp\\hose.ldr");
    TLDSubFile* model = f.load("0 Model\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 hose.ldr\n", "\\tmp\\model.ldr");
    ASSERT_EQ(model->lineAt(1)->getRefSubFile(), hose);
    TPathGenerator* g = Fixture::generator(hose);
    g->contentDirty = false;
    EXPECT_EQ(model->file()->regenerateDynamic(false), 0);
    EXPECT_FALSE(g->contentDirty);
    EXPECT_EQ(model->file()->regenerateDynamic(true), 1);
    EXPECT_TRUE(g->contentDirty);
    // The hose's own file regenerates it without recursion.
    g->contentDirty = false;
    EXPECT_EQ(hose->file()->regenerateDynamic(false), 1);
    EXPECT_TRUE(g->contentDirty);
}
