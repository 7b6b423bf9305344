// Flexible parts as the program makes, loads, fills and selects them: new path and spring
// subfiles of a model, the load-time flag of a missing generated block, spring caps placed by
// insertion, the generators' box tests of their metas, and their edit captions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "SpringFixture.h"
#include "ldraw/meta/TPathMetas.h"
#include "ldraw/meta/TSpringMetas.h"
#include "ldraw/model/TLDLocationKind.h"
#include "support/TestSupport.h"

using pathtest::Fixture;
using pathtest::straightHose;

namespace {

const std::string kFlexSkin = "0 !ZARVO PATH_SKIN [donPart=seg.dat]\n";

// An axis-aligned box as a selection volume, with the placements pushed onto it.
class FlexBoxVolume : public TLDVolumeTest {
public:
    FlexBoxVolume(const TPoint3& lo, const TPoint3& hi) : lo_(lo), hi_(hi) { stack_.push_back(TMatrix()); }
    void push(const TMatrix& placement) override { stack_.push_back(placement * stack_.back()); }
    void pop() override { stack_.pop_back(); }
    bool pointInside(const TVec3& p, float margin) override {
        TPoint3 q(p);
        q.transform(stack_.back());
        return q.x > lo_.x - margin && q.x < hi_.x + margin && q.y > lo_.y - margin && q.y < hi_.y + margin &&
               q.z > lo_.z - margin && q.z < hi_.z + margin;
    }
    bool anyPointInside(const void* base, int stride, int count) override {
        const auto* bytes = static_cast<const unsigned char*>(base);
        for (int i = 0; i < count; ++i) {
            TVec3 p;
            std::memcpy(&p, bytes + size_t(i) * size_t(stride ? stride : int(sizeof(TVec3))), sizeof p);
            if (pointInside(p, 0))
                return true;
        }
        return false;
    }
    bool boxOutside(const TBoundBox&) override { return false; }

private:
    TPoint3 lo_, hi_;
    std::vector<TMatrix> stack_;
};

bool holds(const std::vector<std::string>& lines, const std::string& text) {
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}

}  // namespace

// A path or spring subfile added to a model gets its CONTENT meta and generator as a new path
// or spring document does; its points then give a generated block at the save.
TEST(FlexParts, NewMpdSubfilesOfTheFlexKindsAreGenerated) {
    struct Case {
        TLDDocKind kind;
        const char* content;
        const char* pointLine;
        const char* lastLine;
        const char* blockHead;
    } cases[] = {
        {dkPath, "0 !ZARVO CONTENT [type=path] [addFallBack=default]",
         "0 !ZARVO PATH_POINT [type=bezier] [posOri=0 %d 0 1 0 0 0 1 0 0 0 1]", "0 !ZARVO PATH_SKIN [donPart=seg.dat]",
         "0 //This is the fallback LDraw content for above PATH configuration."},
        {dkSpring, "0 !ZARVO CONTENT [type=spring] [addFallBack=default]",
         "0 !ZARVO SPRING_POINT [group=%s] [posOri=0 %d 0 1 0 0 0 1 0 0 0 1]",
         "0 !ZARVO SPRING_SECTION [windingCnt=3] [proportion=1]",
         "0 //This is the fallback LDraw content for above SPRING configuration."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        Fixture f;
        TLDFile* file = f.docs.load("\\tmp\\model.ldr", "0 Model\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 end.dat\n");
        TLDSubFile* s = file->addNewMPDSubFileCore(c.kind, TString("subModel"), true, nullptr, false);
        ASSERT_NE(s, nullptr);
        ASSERT_NE(s->generator(), nullptr);
        EXPECT_EQ(s->generator()->getDocKind(), c.kind);
        const std::vector<std::string> fresh = zarvo_test::lineTexts(s);
        ASSERT_EQ(fresh.size(), 2u);
        EXPECT_EQ(fresh[0], "0 FILE subModel.ldr");
        EXPECT_EQ(fresh[1], c.content);
        for (int k = 0; k < 2; ++k) {
            char text[160];
            if (c.kind == dkPath)
                std::snprintf(text, sizeof text, c.pointLine, -40 * k);
            else
                std::snprintf(text, sizeof text, c.pointLine, k == 0 ? "start" : "end", -40 * k);
            s->addLine(makeLine(s, TString(text)), 0, true);
        }
        s->addLine(makeLine(s, TString(c.lastLine)), 0, true);
        file->regenerateContent(nullptr);
        const std::vector<std::string> saved = zarvo_test::lineTexts(s);
        EXPECT_TRUE(holds(saved, "0 !ZARVO GENERATED [generator=Zarvo 1.6d]"));
        EXPECT_TRUE(holds(saved, c.blockHead));
    }
}

// Loading a flexible part whose block the save must write flags the file changed at once (no
// edit, no history); a part with a current block, "never", or "default" in a template location
// is not flagged.
TEST(FlexParts, AMissingGeneratedBlockFlagsTheLoadedFileChanged) {
    struct Case {
        const char* name;
        std::string text;
        int location;
        bool changed;
    };
    const std::string block = "\n0 !ZARVO GENERATED\n0 // block\n";
    auto hose = [](const char* mode) {
        std::string t = straightHose(100, kFlexSkin);
        const std::string from = "[addFallBack=always]";
        t.replace(t.find(from), from.size(), std::string("[addFallBack=") + mode + "]");
        return t;
    };
    const Case cases[] = {
        {"always without block", hose("always"), 0, true},
        {"remove without block", hose("remove"), 0, true},
        {"default without block", hose("default"), 0, true},
        {"default in a template folder", hose("default"), lkDefTemplate, false},
        {"never without block", hose("never"), 0, false},
        {"always with its block", hose("always") + block, 0, false},
        {"spring without block", springtest::spring(50, "", "0 !ZARVO SPRING_SECTION\n"), 0, true},
        {"plain model", "0 Model\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 end.dat\n", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        zarvo_test::DocOptions options;
        options.locationKind = c.location;
        TLDFile* file = f.docs.load("\\tmp\\flex.ldr", c.text, options);
        EXPECT_EQ(file->mainChanged(), c.changed);
    }
}

// A part inserted into a spring part becomes a SPRING_CAP behind the caps; a template part is
// refused with the spring's reason, as the working part check and the insertion both ask.
TEST(FlexParts, APartInsertedIntoASpringBecomesACap) {
    Fixture f;
    TLDSubFile* s = f.load(springtest::spring(60, "",
                                              "0 !ZARVO SPRING_SECTION\n"
                                              "0 !ZARVO SPRING_CAP [group=end] [part=end.dat]\n"
                                              "0 !ZARVO SPRING_ANCHOR [group=start]\n"));
    TSpringGenerator* g = springtest::generator(s);
    ASSERT_NE(g, nullptr);
    TLDSubFile* brick =
        f.docs.load("\\lib\\parts\\brick.dat", "0 Brick\n3 16 0 0 0 1 0 0 0 0 1\n", {2, true, nullptr, "brick.dat"})
            ->mainSubFile();
    TMatrix at;
    at.setPos(TPoint3{0, -30, 0});
    TLDInsertPos pos;
    std::vector<TLDLineBase*> added;
    int step = 0;
    bool cancelled = false, refMade = true;
    ASSERT_TRUE(s->addSubFileUse(brick, &at, nullptr, pos, true, step, added, cancelled, refMade));
    EXPECT_FALSE(refMade);
    ASSERT_EQ(added.size(), 1u);
    auto* cap = dynamic_cast<TSpringCapMetaLine*>(added[0]);
    ASSERT_NE(cap, nullptr);
    EXPECT_EQ(s->lineAt(cap->getIndex() - 1)->getMetaID(), metaSpringCap);
    TString text;
    cap->getFileText(text);
    EXPECT_EQ(text.toUtf8(),
              "0 !ZARVO SPRING_CAP [group=start] [color=16] [posOri=0 -30 0 1 0 0 0 1 0 0 0 1] [part=brick.dat] "
              "[inlineRef=false]");
    int caps = 0, parts = 0;
    g->getCapCounts(caps, parts);
    EXPECT_EQ(caps, 2);
    EXPECT_EQ(parts, 2);
    EXPECT_EQ(g->findPointByGroup(gegEnd), 1);
    EXPECT_EQ(g->findAnchorByGroup(gegEnd), -1);

    zarvo_test::DocOptions inTemplates;
    inTemplates.locationKind = lkDefTemplate;
    inTemplates.sourceName = "tmpl.ldr";
    TLDSubFile* tmpl =
        f.docs.load("\\templates\\tmpl.ldr", "0 Template\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 end.dat\n", inTemplates)
            ->mainSubFile();
    TString reason;
    EXPECT_FALSE(s->canReference(tmpl, true, &reason));
    EXPECT_EQ(reason.toUtf8(), "Template usage is not supported inside a spring part.");
    EXPECT_TRUE(s->canReference(brick, true, nullptr));
    const int before = s->lineCount();
    EXPECT_FALSE(s->addSubFileUse(tmpl, nullptr, nullptr, pos, true, step, added, cancelled, refMade));
    EXPECT_EQ(s->lineCount(), before);
}

// The generators' box tests: points by their cross ends and handle balls, not their position
// alone; skins by their prepared meshes; sections by their own stretch of coil.
TEST(FlexParts, BoxTestsOfTheDescribingMetas) {
    Fixture f;
    // The second point's previous control point lies 30 above it.
    TLDSubFile* s = f.load(
        "0 !ZARVO CONTENT [type=path] [addFallBack=always]\n"
        "0 !ZARVO PATH_POINT [type=bezier] [posOri=0 0 0 1 0 0 0 1 0 0 0 1] [prevCPDist=10] [nextCPDist=10]\n"
        "0 !ZARVO PATH_POINT [type=bezier] [posOri=0 -100 0 1 0 0 0 1 0 0 0 1] [prevCPDist=30] [nextCPDist=10]\n"
        "0 !ZARVO PATH_POINT [type=circle] [posOri=0 -200 0 1 0 0 0 1 0 0 0 1] [cirR=20]\n"
        "0 !ZARVO PATH_ANCHOR [group=start] [posOri=0 0 0 1 0 0 0 1 0 0 0 1]\n" +
        kFlexSkin);
    // Prepared as the library does it: the skins' meshes are read only from a ready part.
    ASSERT_TRUE(s->startPrep());
    ASSERT_TRUE(Fixture::prep(s));
    s->setPrepResult(true);
    TPathGenerator* g = Fixture::generator(s);
    TLDLineBase* p1 = s->lineAt(1);
    TLDLineBase* p2 = s->lineAt(2);
    TLDLineBase* circle = s->lineAt(3);
    TLDLineBase* anchor = s->lineAt(4);
    TLDLineBase* skin = s->lineAt(5);
    struct Case {
        const char* name;
        TPoint3 lo, hi;
        bool handles;
        std::vector<TLDLineBase*> inside;
    } cases[] = {
        {"the whole part", {-100, -300, -100}, {100, 100, 100}, true, {p1, p2, circle, anchor, skin}},
        {"without handles only the skin", {-100, -300, -100}, {100, 100, 100}, false, {skin}},
        {"the second point's control ball alone", {-1, -71, -1}, {1, -69, 1}, true, {p2}},
        {"a circle handle alone", {34, -201, -1}, {36, -199, 1}, true, {circle}},
        {"a stretch of the hose between the points", {-6, -60, -6}, {6, -40, 6}, true, {skin}},
        {"far away", {500, 500, 500}, {600, 600, 600}, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TLDLineBase*> inside;
        for (TLDLineBase* line : {p1, p2, circle, anchor, skin}) {
            FlexBoxVolume box(c.lo, c.hi);
            bool handled = false;
            if (g->metaInVolume(*line, box, c.handles, handled))
                inside.push_back(line);
            EXPECT_TRUE(handled);
        }
        EXPECT_EQ(inside, c.inside);
    }

    // A spring of two equal sections along -Y: a box around the lower half holds the second.
    TLDSubFile* sp =
        f.load(springtest::spring(100, "", "0 !ZARVO SPRING_SECTION\n0 !ZARVO SPRING_SECTION\n"), "\\tmp\\spring.ldr");
    TSpringGenerator* sg = springtest::generator(sp);
    TLDLineBase* first = sp->lineAt(6);
    TLDLineBase* second = sp->lineAt(7);
    ASSERT_EQ(first->getMetaID(), metaSpringSection);
    bool handled = false;
    FlexBoxVolume lower({-20, -110, -20}, {20, -60, 20});
    EXPECT_FALSE(sg->metaInVolume(*first, lower, true, handled));
    EXPECT_TRUE(handled);
    FlexBoxVolume lowerAgain({-20, -110, -20}, {20, -60, 20});
    EXPECT_TRUE(sg->metaInVolume(*second, lowerAgain, true, handled));
    FlexBoxVolume startEnd({-11, -1, -1}, {-9, 1, 1});
    EXPECT_TRUE(sg->metaInVolume(*sp->lineAt(4), startEnd, true, handled)) << "a spring point's cross end";
    EXPECT_FALSE(sg->metaInVolume(*sp->lineAt(4), startEnd, false, handled)) << "no handles, no point";
}

TEST(FlexParts, EditCaptionsOfPathAndSpringParts) {
    Fixture f;
    EXPECT_EQ(f.load(straightHose(100, kFlexSkin))->getEditCaption().toUtf8(), "Edit this path part");
    EXPECT_EQ(f.load(springtest::spring(50, "", ""), "\\tmp\\spring.ldr")->getEditCaption().toUtf8(),
              "Edit this spring part");
}
