/*
 * Checks how snap metas turn into placed snap points: the sizes derived from their parameters, the
 * cells of a grid, the scale and mirror modes, and the walk through a part with its references,
 * clears and includes. Single lines go through pointsOfLine, which parses the text and collects it
 * under a matrix; whole parts are loaded into a DocFixture and walked by collectSnapInfos. Sizes
 * are integers in hundredths of an LDU, while positions stay in LDU. Where messages matter, a
 * LogCapture exists before the step that logs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "ldraw/meta/TSnapInfo.h"
#include "ldraw/meta/TSnapShapeMetas.h"
#include "ldraw/meta/TSnapText.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDSubFile.h"
#include "ldraw/model/DocFixture.h"
#include "MetaTestSupport.h"
#include "support/LogCapture.h"

namespace {

TLDSubFile* mainOf(TLDFile* f) { return f->mainSubFile(); }

TPoint3 posOf(const TSnapInfoList& list, int i) { return list.at(i)->placement.pos(); }

// The parsed line is gone once this returns, so callers read what the snap infos hold and not the
// line behind them. The list comes back empty when the line's scale or mirror mode refuses the
// matrix.
std::unique_ptr<TSnapInfoList> pointsOfLine(const char* text, const TMatrix& m = TMatrix()) {
    auto line = metatest::parse(text, nullptr);
    auto list = std::make_unique<TSnapInfoList>();
    list->collectFromMeta(line.get(), m);
    return list;
}

}  // namespace

TEST(TSnapInfo, DerivedValuesOfCylindersAndFingers) {
    {
        auto female = pointsOfLine("0 !ZARVO SNAP_CYL [gender=F] [secs=A 6 4]");
        auto* c = dynamic_cast<const TCylSnapInfo*>(female->at(0));
        ASSERT_NE(c, nullptr);
        // Radius 6 is stored as 600. A female axle shape also gets an inner radius, 0.6666 x 600 =
        // 399.96, cut down to 399; the male one below has 600 for both.
        EXPECT_EQ(c->maxRadius, 600);
        EXPECT_EQ(c->minRadius, 399);
        EXPECT_FALSE(c->capA);
        EXPECT_TRUE(c->capB);  // caps "one" closes the far end of a female
        auto male = pointsOfLine("0 !ZARVO SNAP_CYL [gender=M] [secs=A 6 4]");
        auto* m = dynamic_cast<const TCylSnapInfo*>(male->at(0));
        EXPECT_EQ(m->minRadius, 600);
        EXPECT_EQ(m->maxRadius, 600);
        EXPECT_TRUE(m->capA);
    }
    {
        auto centred = pointsOfLine("0 !ZARVO SNAP_CYL [gender=F] [secs=R 8 2 R 6 16] [center=true]");
        auto* c = dynamic_cast<const TAxialSnapInfo*>(centred->at(0));
        EXPECT_EQ(c->getTop(), 900);
        EXPECT_EQ(c->getBottom(), -900);
    }
    // The inner length leaves out the first and last finger: 1600 - 200 - 200 = 1200, and 0 for
    // two fingers, while a lone finger keeps its full length. The unit divides the widths without
    // remainder, as 200 does 400 and 600; a lone 7 gives 1, so it is not simply the greatest
    // common divisor.
    const struct {
        std::vector<int> widths;
        int total, inner, unit;
    } fingers[] = {
        {{400}, 400, 400, 400},
        {{400, 600}, 1000, 0, 200},
        {{150, 100}, 250, 0, 50},
        {{7}, 7, 7, 1},
        {{200, 400, 400, 400, 200}, 1600, 1200, 200},
    };
    for (const auto& f : fingers) {
        TFgrSnapInfo info;
        info.setWidths(f.widths);
        EXPECT_EQ(info.totalLength, f.total);
        EXPECT_EQ(info.innerLength, f.inner);
        EXPECT_EQ(info.unit, f.unit);
    }
}

TEST(TSnapInfo, GridCellsArePlacedInGridOrder) {
    auto list = pointsOfLine("0 !ZARVO SNAP_CYL [secs=R 6 4] [scale=YOnly] [grid=C 2 C 2 20 20]");
    ASSERT_EQ(list->count(), 4);
    // C centres the cells, so two at a distance of 20 lie at -10 and 10. X runs faster than Z:
    // index 1 is the neighbour in X, index 2 starts the next row.
    EXPECT_EQ(posOf(*list, 0), TPoint3(-10, 0, -10));
    EXPECT_EQ(posOf(*list, 1), TPoint3(10, 0, -10));
    EXPECT_EQ(posOf(*list, 2), TPoint3(-10, 0, 10));
    EXPECT_EQ(posOf(*list, 3), TPoint3(10, 0, 10));
}

TEST(TSnapInfo, MirroredAndScaledPlacementsFollowTheModes) {
    TMatrix mirrored;
    mirrored.setScale(-1, 1, 1);
    EXPECT_EQ(pointsOfLine("0 !ZARVO SNAP_CYL [secs=R 6 4] [mirror=none]", mirrored)->count(), 0);
    {
        TMatrix flipY;
        flipY.setScale(1, -1, 1);
        auto list = pointsOfLine("0 !ZARVO SNAP_CYL [secs=R 6 4] [mirror=corY]", flipY);
        ASSERT_EQ(list->count(), 1);
        EXPECT_NEAR(list->at(0)->placement.m[1][1], 1.0, 1e-12);  // the Y axis is flipped back
    }
    TMatrix wide;
    wide.setScale(2, 1, 2);
    {
        // ROnly wants X and Z scaled and Y left alone. The factor 2 moves from the matrix into the
        // radius, 600 to 1200, and the length stays 400. The placement has to end up with axes of
        // length 1, or the factor would count twice.
        auto list = pointsOfLine("0 !ZARVO SNAP_CYL [secs=R 6 4] [scale=ROnly]", wide);
        ASSERT_EQ(list->count(), 1);
        auto* c = dynamic_cast<const TCylSnapInfo*>(list->at(0));
        EXPECT_EQ(c->sections[0].radius, 1200);
        EXPECT_EQ(c->totalLength, 400);
        EXPECT_NEAR(c->placement.row(0).length(), 1.0, 1e-12);
    }
    EXPECT_EQ(pointsOfLine("0 !ZARVO SNAP_CYL [secs=R 6 4] [scale=YOnly]", wide)->count(), 0);
    TMatrix tall;
    tall.setScale(1, 3, 1);
    {
        auto list = pointsOfLine("0 !ZARVO SNAP_CYL [secs=R 6 4] [scale=YOnly]", tall);
        ASSERT_EQ(list->count(), 1);
        EXPECT_EQ(dynamic_cast<const TCylSnapInfo*>(list->at(0))->totalLength, 1200);
    }
    {
        auto list = pointsOfLine("0 !ZARVO SNAP_FGR [seq=4 4] [scale=ROnly]", [] {
            TMatrix m;
            m.setScale(2, 2, 2);
            return m;
        }());
        EXPECT_EQ(list->count(), 0);  // uniform 2 scales Y as well: ROnly refuses
    }
    // Without a scale parameter the matrix must be unscaled within a tolerance: 1.05 still passes,
    // 1.1 does not.
    TMatrix almost;
    almost.setScale(1.05, 1, 1);
    EXPECT_EQ(pointsOfLine("0 !ZARVO SNAP_CYL [secs=R 6 4]", almost)->count(), 1);  // counts as unscaled
    TMatrix scaled;
    scaled.setScale(1.1, 1, 1);
    EXPECT_EQ(pointsOfLine("0 !ZARVO SNAP_CYL [secs=R 6 4]", scaled)->count(), 0);
}

TEST(TSnapInfo, RemoveMatchingByIdOrGroup) {
    TSnapInfoList list;
    for (int i = 0; i < 6; ++i) {
        auto c = std::make_unique<TClipSnapInfo>();
        c->idIndex = i % 3 == 0 ? 3 : -1;
        c->groupIndex = i;
        list.add(std::move(c));
    }
    // An argument of -1 sets no condition on that field; it does not match the points whose id is
    // -1. So (3, -1) drops points 0 and 3 and leaves 1, 2, 4 and 5, (-1, 2) drops one more, and
    // (-1, -1) empties the list.
    list.removeMatching(3, -1);
    ASSERT_EQ(list.count(), 4);
    EXPECT_EQ(list.at(0)->groupIndex, 1);
    list.removeMatching(-1, 2);
    EXPECT_EQ(list.count(), 3);
    list.removeMatching(-1, -1);
    EXPECT_EQ(list.count(), 0);
}

TEST(TSnapInfo, PartWalkFollowsReferencesClearAndInclude) {
    zarvo_test::LogCapture log;
    zarvo_test::DocFixture docs;
    zarvo_test::DocOptions part;
    part.part = true;
    docs.load("\\lib\\p\\stud.dat", "0 Stud\n0 !ZARVO SNAP_CYL [ID=stud] [secs=R 6 4]\n", part);
    docs.load("\\lib\\p\\pin.dat", "0 Pin\n0 !ZARVO SNAP_CLP [ID=Pin]\n", part);
    // Lines take effect in file order. The clear follows the references, so it drops both studs
    // collected before it, STUD matching stud; the pin has another ID and stays, and the generic
    // point comes after the clear.
    TLDFile* plate = docs.load("\\lib\\parts\\plate.dat",
                               "0 Plate\n"
                               "1 16 10 0 0 1 0 0 0 1 0 0 0 1 stud.dat\n"
                               "1 16 -10 0 0 1 0 0 0 1 0 0 0 1 stud.dat\n"
                               "1 16 0 8 0 1 0 0 0 1 0 0 0 1 pin.dat\n"
                               "0 !ZARVO SNAP_CLEAR [ID=STUD]\n"
                               "0 !ZARVO SNAP_GEN [bounding=pnt] [pos=0 4 0]\n",
                               part);
    auto list = collectSnapInfos(mainOf(plate), defaultLog());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 2);  // the studs went with the clear meta
    EXPECT_EQ(list->at(0)->kind, skClip);
    EXPECT_EQ(posOf(*list, 0), TPoint3(0, 8, 0));
    EXPECT_EQ(list->at(1)->kind, skGen);
    const auto infos = log.messages(logLevelInfo);
    EXPECT_NE(std::find(infos.begin(), infos.end(), "Subfile has 2 snap info points."), infos.end());

    TLDFile* plain = docs.load("\\lib\\parts\\plain.dat", "0 Plain\n3 16 0 0 0 1 0 0 0 1 0\n", part);
    // A part without snap points gives a null pointer and not an empty list, so the result has to
    // be tested before use.
    EXPECT_EQ(collectSnapInfos(mainOf(plain), nullptr), nullptr);
}

TEST(TSnapInfo, IncludeRepeatsOnItsGridAndCutsEveryCycle) {
    zarvo_test::LogCapture log;
    zarvo_test::DocFixture docs;
    zarvo_test::DocOptions part;
    part.part = true;
    // The last line of the part references the part itself. It must add nothing, or the count of 6
    // below would not hold.
    docs.load("\\lib\\parts\\two.dat",
              "0 Two\n0 !ZARVO SNAP_CYL [secs=R 6 4]\n0 !ZARVO SNAP_CYL [secs=R 4 4] [pos=0 -4 0]\n"
              "1 16 0 0 0 1 0 0 0 1 0 0 0 1 two.dat\n",
              part);
    TLDFile* user = docs.load("\\lib\\parts\\user.dat",
                              "0 User\n0 !ZARVO SNAP_INCL [ref=TWO.dat] [grid=3 1 20 0]\n", part);
    const auto warnings = log.messages(logLevelWarning);
    EXPECT_NE(std::find(warnings.begin(), warnings.end(), "Case mismatch detected, should be \"two.dat\"."),
              warnings.end());
    EXPECT_EQ(metatest::rebuilt(*mainOf(user)->lineAt(1)), "0 !ZARVO SNAP_INCL [ref=two.dat] [grid=3 1 20 0]");
    auto list = collectSnapInfos(mainOf(user), nullptr);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 6);
    const TPoint3 expected[] = {{0, 0, 0}, {0, -4, 0}, {20, 0, 0}, {20, -4, 0}, {40, 0, 0}, {40, -4, 0}};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(posOf(*list, i), expected[i]) << i;

    // A includes B, B includes C, C includes B again: cut with the message, the rest kept.
    docs.load("\\lib\\parts\\c.dat", "0 C\n0 !ZARVO SNAP_INCL [ref=b.dat]\n0 !ZARVO SNAP_CLP\n", part);
    docs.load("\\lib\\parts\\b.dat", "0 B\n0 !ZARVO SNAP_INCL [ref=c.dat]\n0 !ZARVO SNAP_CLP\n", part);
    TLDFile* a = docs.load("\\lib\\parts\\a.dat", "0 A\n0 !ZARVO SNAP_INCL [ref=b.dat]\n", part);
    docs.resolveAll();
    // c.dat was loaded while b.dat was not there yet, so the includes are resolved again now that
    // both are present. In load order two.dat and user.dat come first, which makes c.dat and b.dat
    // numbers 2 and 3; another load above would shift them.
    for (TLDFile* f : {docs.files[2].get(), docs.files[3].get()})
        for (int i = 0; i < mainOf(f)->lineCount(); ++i)
            mainOf(f)->lineAt(i)->reresolveRef(nullptr);
    zarvo_test::LogCapture cycleLog;
    auto cyc = collectSnapInfos(mainOf(a), defaultLog());
    ASSERT_NE(cyc, nullptr);
    // C takes B's own clip (B's include is the one cut), then C's clip, then B's clip.
    EXPECT_EQ(cyc->count(), 3);
    const auto errors = cycleLog.messages(logLevelError);
    EXPECT_NE(std::find(errors.begin(), errors.end(), "Circular reference detected in SNAP_INCL usage."),
              errors.end());
}

// Fixture: top holds a clip and includes mid on a 64 x 64 grid, mid includes leaf (a part of
// comments only) on a 64 x 64 grid: 16.8 M line visits that add nothing, against a budget of 4 M.
TEST(TSnapInfo, NestedIncludesShareOneWorkBudget) {
    zarvo_test::DocFixture docs;
    zarvo_test::DocOptions part;
    part.part = true;
    docs.load("\\lib\\parts\\leaf.dat", "0 Leaf\n0 nothing\n0 nothing\n", part);
    docs.load("\\lib\\parts\\mid.dat", "0 Mid\n0 !ZARVO SNAP_INCL [ref=leaf.dat] [grid=64 64 20 20]\n", part);
    TLDFile* top = docs.load("\\lib\\parts\\top.dat",
                             "0 Top\n0 !ZARVO SNAP_CLP\n0 !ZARVO SNAP_INCL [ref=mid.dat] [grid=64 64 20 20]\n"
                             "0 !ZARVO SNAP_CLP [pos=0 -8 0]\n",
                             part);
    docs.resolveAll();
    zarvo_test::LogCapture log;
    auto list = collectSnapInfos(mainOf(top), defaultLog());
    ASSERT_NE(list, nullptr);
    // Both clips: the metas after the cut are still read.
    EXPECT_EQ(list->count(), 2);
    EXPECT_TRUE(list->includeWorkSpent());
    EXPECT_LE(list->includeWorkUsed(), TSnapInfoList::includeWorkBudget + 64);
    EXPECT_TRUE(log.hasError("SNAP_INCL usage needs more than 4000000 steps, the rest is skipped."));

    // One level of the same grid stays within the budget.
    zarvo_test::LogCapture quiet;
    TLDFile* single = docs.load("\\lib\\parts\\one.dat",
                                "0 One\n0 !ZARVO SNAP_CLP\n0 !ZARVO SNAP_INCL [ref=leaf.dat] [grid=64 64 20 20]\n", part);
    docs.resolveAll();
    auto one = collectSnapInfos(mainOf(single), defaultLog());
    ASSERT_NE(one, nullptr);
    EXPECT_FALSE(one->includeWorkSpent());
    // A step is one line visited in one cell: 64 x 64 cells times the 3 lines of leaf.dat, its
    // title included, makes 12288.
    EXPECT_EQ(one->includeWorkUsed(), 64 * 64 * 3);
    EXPECT_TRUE(quiet.messages(logLevelError).empty());
}

// Sizes beyond the snap limit are cut (a radius of 30,000,000 LDU wrapped negative); sums of
// 256 sections or fingers of 90,000 LDU each stay positive.
TEST(TSnapInfo, HugeSizesAndTheirSumsCannotWrap) {
    zarvo_test::LogCapture log;
    auto clip = pointsOfLine("0 !ZARVO SNAP_CLP [radius=30000000] [length=-30000000]");
    ASSERT_EQ(clip->count(), 1);
    auto* c = dynamic_cast<const TClipSnapInfo*>(clip->at(0));
    EXPECT_EQ(c->radius, int(maxSnapSize * 100));
    EXPECT_EQ(c->length, -int(maxSnapSize * 100));
    std::string secs, seq;
    // 256 times 90000 LDU is 2,304,000,000 in hundredths, more than the 2,147,483,647 a 32 bit int
    // can hold. The totals stop at 1 << 30, which is 1,073,741,824, and so stay positive.
    for (int i = 0; i < 256; ++i) {
        secs += " R 4 90000";
        seq += " 90000";
    }
    auto cyl = pointsOfLine(("0 !ZARVO SNAP_CYL [secs=" + secs + "]").c_str());
    ASSERT_EQ(cyl->count(), 1);
    EXPECT_EQ(dynamic_cast<const TCylSnapInfo*>(cyl->at(0))->totalLength, 1 << 30);
    auto fgr = pointsOfLine(("0 !ZARVO SNAP_FGR [seq=" + seq + "] [radius=4]").c_str());
    ASSERT_EQ(fgr->count(), 1);
    auto* f = dynamic_cast<const TFgrSnapInfo*>(fgr->at(0));
    EXPECT_EQ(f->totalLength, 1 << 30);
    EXPECT_GT(f->innerLength, 0);
    bool warned = false;
    for (const std::string& m : log.messages(logLevelWarning))
        warned = warned || m.find("Snap size 3e+07 is out of range") != std::string::npos;
    EXPECT_TRUE(warned);
}

TEST(TSnapInfo, ConcurrentInterningGivesOneIndexPerName) {
    // The outer vectors have their final size before the threads start, and a thread appends to
    // its own inner vector, so the test itself needs no lock.
    std::vector<std::vector<int>> ids(6), groups(6);
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&ids, &groups, t] {
            for (int i = 0; i < 400; ++i) {
                // With 5i + t taken modulo 50, a thread repeats ten names 40 times. Threads 0 and
                // 5 both run through the multiples of 5 and so meet on the same names.
                const std::string name = "cc-" + std::to_string((i * 5 + t) % 50);
                std::string mixed = name;
                if ((i + t) % 2)
                    mixed[0] = 'C';
                ids[size_t(t)].push_back(snapIdIndex(TString(mixed)));
                groups[size_t(t)].push_back(snapGroupIndex(TString(mixed)));
            }
        });
    }
    for (std::thread& th : threads)
        th.join();
    for (int t = 0; t < 6; ++t) {
        for (int i = 0; i < 400; ++i) {
            const std::string name = "cc-" + std::to_string((i * 5 + t) % 50);
            // Ids ignore case, so the lower case name must find the index a thread got for a name
            // starting with C. Groups are exact: the text behind the index has to be the spelling
            // passed in.
            EXPECT_EQ(ids[size_t(t)][size_t(i)], snapIdIndex(TString(name)));
            std::string mixed = name;
            if ((i + t) % 2)
                mixed[0] = 'C';
            EXPECT_EQ(snapGroupText(groups[size_t(t)][size_t(i)]).toUtf8(), mixed);
        }
    }
}
