/*
 * Checks the rules by which a dragged snap point finds its partner and takes its place there. The
 * early tests call single rules on a TSnapMatchContext: axis angle, allowed offsets, section
 * shapes, finger rows and turning steps. The later ones run the whole path through Search, which
 * turns a ray into a probe, tests the candidates against it, keeps the best context and computes
 * the placement from that. Matrices multiply from left to right, local frame first, and lengths
 * and offsets are integers in hundredths of an LDU.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ldraw/meta/TSnapMatch.h"
#include "ldraw/meta/TSnapShapeMetas.h"
#include "MetaTestSupport.h"

namespace {

const double degree = 3.14159265358979323846 / 180;

std::unique_ptr<TSnapInfoList> pointsOf(const char* text) {
    auto line = metatest::parse(text, nullptr);
    auto list = std::make_unique<TSnapInfoList>();
    list->collectFromMeta(line.get(), TMatrix());
    return list;
}

// Turning about Z tips the Y axis, along which a cylinder runs, by the given angle; a turn about Y
// would leave that axis in place.
TMatrix turnedAboutZ(double degrees) {
    TMatrix m;
    m.setRotation(degrees, 0, 0, 1, true);
    return m;
}

TMatrix moved(double x, double y, double z) {
    TMatrix m;
    m.setPos(TPoint3(x, y, z));
    return m;
}

// The intervals are a flat list in which two successive numbers are the start and end of one
// allowed range.
std::vector<int> intervalsAfterCut(std::vector<int> start, int a, int b) {
    TSnapMatchContext ctx;
    ctx.intervals = std::move(start);
    ctx.cutInterval(a, b);
    return ctx.intervals;
}

}  // namespace

TEST(TSnapMatch, AxisAngleLimits) {
    // The two limits are not mirror images. From the upright axis 59.3 is accepted and 59.5
    // refused, while 120, which is 60 away from the reversed axis, is accepted as flipped.
    const struct {
        double degrees;
        bool accepted, flipped;
    } cases[] = {
        {0, true, false},     {59.3, true, false},   {59.5, false, false}, {100, false, false},
        {118.7, false, false}, {120, true, true},    {180, true, true},
    };
    TCylSnapInfo a, b;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.degrees);
        TSnapMatchContext ctx;
        ctx.dragged = &a;
        ctx.draggedSnapMatrix = turnedAboutZ(c.degrees);
        ctx.load(&b, nullptr, TMatrix(), TMatrix());
        EXPECT_EQ(ctx.checkAxisAngle(true), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(ctx.flipped, c.flipped);
        }
        if (c.degrees == 180) {
            // After a flip the angle counts from the reversed axis, so a half turn leaves 0.
            EXPECT_EQ(ctx.angle, 0);
        }
    }
    TSnapMatchContext noFlip;
    noFlip.dragged = &a;
    noFlip.draggedSnapMatrix = turnedAboutZ(120);
    noFlip.load(&b, nullptr, TMatrix(), TMatrix());
    EXPECT_FALSE(noFlip.checkAxisAngle(false));
}

TEST(TSnapMatch, IntervalCuttingAndClamping) {
    using V = std::vector<int>;
    EXPECT_EQ(intervalsAfterCut({0, 100}, 20, 40), (V{0, 20, 40, 100}));   // split, the rest appended
    EXPECT_EQ(intervalsAfterCut({0, 30}, 20, 40), (V{0, 20}));
    EXPECT_EQ(intervalsAfterCut({30, 100}, 20, 40), (V{40, 100}));
    EXPECT_EQ(intervalsAfterCut({25, 35}, 20, 40), V{});                   // strictly inside: gone
    // The ends of the cut stay allowed. An interval sharing one end with it shrinks to a single
    // position, such as 40 to 40, which remains in the list, while one strictly inside vanishes.
    EXPECT_EQ(intervalsAfterCut({25, 40}, 20, 40), (V{40, 40}));
    EXPECT_EQ(intervalsAfterCut({20, 35}, 20, 40), (V{20, 20}));
    EXPECT_EQ(intervalsAfterCut({20, 40}, 20, 40), (V{20, 20, 40, 40}));
    EXPECT_EQ(intervalsAfterCut({50, 60, 0, 100}, 20, 40), (V{50, 60, 0, 20, 40, 100}));
    EXPECT_EQ(intervalsAfterCut({9, 3}, 0, 10), (V{9, 3}));                  // empty ones stay alone
    TSnapMatchContext ctx;
    ctx.intervals = {0, 10, 20, 30, 40, 50};
    // The first range now starts at 5, the second ends at 25, and 40 to 50 is dropped. The next
    // call reports false because nothing is left between 12 and 18: the ranges end at 10 and begin
    // again at 20.
    EXPECT_TRUE(ctx.clampIntervals(5, 25));
    EXPECT_EQ(ctx.intervals, (V{5, 10, 20, 25}));
    EXPECT_FALSE(ctx.clampIntervals(12, 18));
}

TEST(TSnapMatch, SlideStepsAndEnds) {
    TSnapMatchContext ctx;
    ctx.snapMode = 1;
    ctx.slideStep = 0.5;
    // A step of 0.5 LDU is 50 in stored units: 1260 / 50 = 25.2, rounded to 25, gives 1250. In the
    // second list that value falls into the gap, 250 away from both 1000 and 1500, and the lower
    // end is taken. The slide field keeps its 1260, as the call in mode 0 shows.
    ctx.slide = 1260;
    ctx.intervals = {0, 2000};
    EXPECT_EQ(ctx.snapSlide(true, 0, 0, 400, 2400), 1250);
    ctx.intervals = {0, 1000, 1500, 1600};
    EXPECT_EQ(ctx.snapSlide(true, 0, 0, 400, 2400), 1000);  // moved to the nearest allowed end
    ctx.snapMode = 0;
    ctx.intervals = {0, 2000};
    EXPECT_EQ(ctx.snapSlide(true, 0, 0, 400, 2400), 1260);
    // Without sliding the dragged point sits at one end; a tie goes to the far end.
    ctx.slide = 900;
    EXPECT_EQ(ctx.snapSlide(false, 0, 0, 400, 2400), 0);
    ctx.slide = 1000;
    EXPECT_EQ(ctx.snapSlide(false, 0, 0, 400, 2400), 2000);
    // With no interval left the slide plays no part and the extra offset alone is returned.
    ctx.intervals.clear();
    ctx.extraOffset = 7;
    EXPECT_EQ(ctx.snapSlide(true, 0, 0, 400, 2400), 7);
}

TEST(TSnapMatch, SectionRatiosAndClips) {
    EXPECT_TRUE(sectionsMatch(ssRound, ssAxle, 400, 600, true));   // 0.6666 x 600 = 399
    EXPECT_FALSE(sectionsMatch(ssRound, ssRound, 400, 402, true));
    EXPECT_FALSE(sectionsMatch(ssSquare, ssRound, 400, 400, true));
    EXPECT_TRUE(sectionsFit(ssAxle, ssAxle, 600, 600, true, true));
    EXPECT_FALSE(sectionsFit(ssRound, ssAxle, 500, 600, true, true));
    EXPECT_TRUE(sectionsFit(ssRound, ssAxle, 300, 600, true, false));

    auto clip = pointsOf("0 !ZARVO SNAP_CLP [radius=6] [length=4]");
    auto onSquare = pointsOf("0 !ZARVO SNAP_CYL [gender=M] [caps=none] [secs=S 6 20]");
    auto onAxle = pointsOf("0 !ZARVO SNAP_CYL [gender=M] [caps=none] [secs=A 6 20]");
    const auto& c = static_cast<const TAxialSnapInfo&>(*clip->at(0));
    TSnapMatchContext ctx;
    EXPECT_FALSE(clipRule(ctx, c, static_cast<const TAxialSnapInfo&>(*onSquare->at(0))));
    EXPECT_TRUE(clipRule(ctx, c, static_cast<const TAxialSnapInfo&>(*onAxle->at(0))));
    // The clip is 400 long and the bar 2000. At -400 the clip lies just beyond one end of the bar,
    // at 2000 just beyond the other.
    EXPECT_EQ(ctx.intervals, (std::vector<int>{-400, 2000}));  // open ends let the clip hang over

    // Both caps of a short dragged cylinder against a longer one: no offset is allowed.
    auto shortBoth = pointsOf("0 !ZARVO SNAP_CYL [gender=M] [caps=two] [secs=R 6 4]");
    auto longHole = pointsOf("0 !ZARVO SNAP_CYL [gender=F] [caps=none] [secs=R 6 20]");
    EXPECT_FALSE(singleSectionRule(ctx, static_cast<const TCylSnapInfo&>(*shortBoth->at(0)),
                                   static_cast<const TCylSnapInfo&>(*longHole->at(0))));
}

TEST(TSnapMatch, FingerRowsAndTheirDirection) {
    auto row = [](std::vector<int> w, bool male) {
        TFgrSnapInfo f;
        f.male = male;
        f.radius = 600;
        f.setWidths(std::move(w));
        return f;
    };
    // 9 is none of the expected results, so the first check proves that the call writes the
    // direction.
    int direction = 9;
    TSnapMatchContext ctx;
    const TFgrSnapInfo m3 = row({400, 400, 400}, true), f3 = row({400, 400, 400}, false);
    ASSERT_TRUE(fingersCompatible(m3, f3, direction));
    EXPECT_EQ(direction, 0);
    EXPECT_TRUE(fingersRule(ctx, m3, f3, direction));
    EXPECT_EQ(ctx.extraOffset, 0);
    EXPECT_FALSE(fingersCompatible(m3, row({400, 400, 400}, true), direction));

    // Between the outer fingers of 200 lie three of 400 that begin with the opposite gender, which
    // is why two rows both given as male fit together. The offset is the width of the skipped
    // outer finger: -200 when the longer row is passed first, 200 when the shorter one is.
    const TFgrSnapInfo m5 = row({200, 400, 400, 400, 200}, true);
    ASSERT_TRUE(fingersCompatible(m5, m3, direction));
    EXPECT_EQ(direction, 1);
    EXPECT_TRUE(fingersRule(ctx, m5, m3, direction));
    EXPECT_EQ(ctx.extraOffset, -200);
    ASSERT_TRUE(fingersCompatible(m3, m5, direction));
    EXPECT_EQ(direction, -1);
    EXPECT_TRUE(fingersRule(ctx, m3, m5, direction));
    EXPECT_EQ(ctx.extraOffset, 200);
}

TEST(TSnapMatch, RotationStepFollowsTheSeatedSections) {
    auto axle = pointsOf("0 !ZARVO SNAP_CYL [gender=M] [caps=none] [secs=A 6 20]");
    auto axleHole = pointsOf("0 !ZARVO SNAP_CYL [gender=F] [caps=none] [secs=A 6 20]");
    auto pin = pointsOf("0 !ZARVO SNAP_CYL [gender=M] [caps=none] [secs=R 6 20]");
    auto pinHole = pointsOf("0 !ZARVO SNAP_CYL [gender=F] [caps=none] [secs=R 6 20]");
    TSnapMatchContext ctx;
    double step = 0;
    ctx.dragged = axle->at(0);
    ctx.candidate = axleHole->at(0);
    // The return value says whether the pair has a turning step at all, so step is read after a
    // true result and ignored after the false one below.
    EXPECT_TRUE(snapRotationStep(ctx, 0, step));
    EXPECT_EQ(step, 90);
    ctx.dragged = pin->at(0);
    ctx.candidate = pinHole->at(0);
    EXPECT_FALSE(snapRotationStep(ctx, 0, step));
}

namespace {

// One dragged snap point against candidate parts, the way the part snapper searches.
struct Search {
    const TSnapInfo* dragged = nullptr;
    TMatrix draggedSnap;  // the dragged snap point in the dragged frame
    TMatrix view;
    std::vector<std::pair<const TSnapInfoList*, TMatrix>> parts;

    // Goes through the points in the order of the parts and keeps the context that snapMatches
    // prefers to the best so far. Without a match it returns false and leaves placed and winner as
    // they were. Since load is given a null reference line, tests judge a match by its placement
    // and not by the winner.
    bool run(const TPoint3& nearModel, const TPoint3& farModel, TMatrix& placed, const TLDLineBase** winner) {
        const TSnapProbe probe = buildSnapProbe(*dragged, draggedSnap, nearModel, farModel, view);
        TSnapMatchContext current, best;
        current.dragged = dragged;
        current.draggedEntry = 0;
        current.draggedSnapMatrix = draggedSnap;
        current.viewMatrix = view;
        for (const auto& part : parts) {
            for (int i = 0; i < part.first->count(); ++i) {
                // No reference lines here: the parts are told apart by their list and matrix.
                current.load(part.first->at(i), nullptr, part.second, part.second * view);
                if (snapMatches(probe, current, best)) {
                    // The whole context is copied, with whatever the test stored in it, and this
                    // would overwrite a flag set earlier, so hasMatch is set after the copy.
                    best = current;
                    best.hasMatch = true;
                }
            }
        }
        if (!best.hasMatch)
            return false;
        placed = snapPlacement(best);
        *winner = best.candidatePart;
        return true;
    }
};

void expectNear(const TMatrix& a, const TMatrix& b) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a.m[r][c], b.m[r][c], 1e-6) << r << "," << c;
}

}  // namespace

TEST(TSnapMatch, BrickAntiStudSeatsOnPlateStudAlongTheRayNearerPartWins) {
    // A plate stud at (10, 0, 10) rising towards -Y; the brick's anti-stud 24 below its origin.
    auto plate = pointsOf("0 !ZARVO SNAP_CYL [ID=stud] [gender=M] [secs=R 6 4] [pos=10 0 10]");
    auto brick = pointsOf("0 !ZARVO SNAP_CYL [gender=F] [secs=R 6 4] [pos=0 24 0]");
    Search search;
    search.dragged = brick->at(0);
    search.draggedSnap = brick->at(0)->placement;
    // Looking down model +Y: model Y goes to view -Z.
    search.view.setAxes(TPoint3(1, 0, 0), TPoint3(0, 0, -1), TPoint3(0, 1, 0));
    search.view.setPos(TPoint3(0, 0, -500));
    // Y points down, so this plate lies 48 below the other. It comes first in the list, so the
    // upper plate has to win by its distance along the ray and not by list order.
    const TMatrix lowerPlate = moved(0, 48, 0);
    search.parts = {{plate.get(), lowerPlate}, {plate.get(), TMatrix()}};
    TMatrix placed;
    const TLDLineBase* winner = nullptr;
    // Parts are told apart by their list and matrix: run the lower one alone first.
    Search lowerOnly = search;
    lowerOnly.parts = {{plate.get(), lowerPlate}};
    ASSERT_TRUE(lowerOnly.run(TPoint3(11, -100, 9), TPoint3(11, 100, 9), placed, &winner));
    // The stud is at height 48 and the anti-stud 24 below the brick's origin, so the origin lands
    // at 48 - 24 = 24; on the upper plate it is 0 - 24 = -24. The ray passes 1 beside the stud's
    // axis in X and Z, yet the brick ends up centred on 10, 10.
    expectNear(placed, moved(10, 24, 10));

    ASSERT_TRUE(search.run(TPoint3(11, -100, 9), TPoint3(11, 100, 9), placed, &winner));
    // The brick's bottom sits on the plate top, on the stud's axis.
    expectNear(placed, moved(10, -24, 10));

    // A ray far from the stud finds nothing.
    EXPECT_FALSE(search.run(TPoint3(60, -100, 60), TPoint3(60, 100, 60), placed, &winner));

}

TEST(TSnapMatch, AxlesTurnInQuarterStepsRoundPinsKeepTheirTurn) {
    auto hole = pointsOf("0 !ZARVO SNAP_CYL [gender=F] [caps=none] [secs=A 6 20]");
    auto axle = pointsOf("0 !ZARVO SNAP_CYL [gender=M] [caps=none] [secs=A 6 20]");
    auto roundHole = pointsOf("0 !ZARVO SNAP_CYL [gender=F] [caps=none] [secs=R 6 20]");
    auto pin = pointsOf("0 !ZARVO SNAP_CYL [gender=M] [caps=none] [secs=R 6 20]");
    // An axle goes to the nearest quarter turn: 30 is closer to 0, and 60 is closer to 90. A round
    // pin has no step and keeps its 45.
    const struct {
        const TSnapInfoList* hole;
        const TSnapInfoList* dragged;
        double dragTurn, expectedTurn;
    } cases[] = {{hole.get(), axle.get(), 30, 0}, {hole.get(), axle.get(), 60, 90}, {roundHole.get(), pin.get(), 45, 45}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dragTurn);
        Search search;
        search.dragged = c.dragged->at(0);
        search.view.setAxes(TPoint3(1, 0, 0), TPoint3(0, 0, -1), TPoint3(0, 1, 0));
        search.parts = {{c.hole, TMatrix()}};
        TMatrix placed;
        const TLDLineBase* winner = nullptr;
        TMatrix turn;
        turn.setRotation(c.dragTurn, 0, 1, 0, true);
        // The turn is the drag matrix's: fold it into the dragged frame for this search.
        search.draggedSnap = c.dragged->at(0)->placement * turn;
        ASSERT_TRUE(search.run(TPoint3(0, -100, 0), TPoint3(0, 100, 0), placed, &winner));
        TMatrix expected;
        expected.setRotation(c.expectedTurn, 0, 1, 0, true);
        // The dragged turn followed by the placement gives the final orientation in the model. The
        // position row is left out of the comparison, so the seat along the axis is not checked
        // here.
        const TMatrix seated = search.draggedSnap * placed;
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(seated.m[r][k], expected.m[r][k], 1e-6) << r << "," << k;
    }
}

TEST(TSnapMatch, GenericPointsMatchOppositeGenderAndTakeTheCandidateFrame) {
    auto ball = pointsOf("0 !ZARVO SNAP_GEN [gender=M] [bounding=sph 4] [match=size] [pos=0 -2 0]");
    auto cup = pointsOf("0 !ZARVO SNAP_GEN [gender=F] [bounding=sph 4] [match=size] [pos=5 0 5]");
    // This one has radius 5 against the ball's 4 and does not ask for match=size itself; the pair
    // is refused all the same.
    auto otherSize = pointsOf("0 !ZARVO SNAP_GEN [gender=F] [bounding=sph 5] [pos=5 0 5]");
    Search search;
    search.dragged = ball->at(0);
    search.draggedSnap = ball->at(0)->placement;
    search.view.setAxes(TPoint3(1, 0, 0), TPoint3(0, 0, -1), TPoint3(0, 1, 0));
    search.parts = {{cup.get(), moved(0, 10, 0)}};
    TMatrix placed;
    const TLDLineBase* winner = nullptr;
    ASSERT_TRUE(search.run(TPoint3(5, -100, 5), TPoint3(5, 100, 5), placed, &winner));
    // "abs": the dragged point's frame coincides with the candidate's.
    expectNear(search.draggedSnap * placed, moved(5, 10, 5));
    search.parts = {{otherSize.get(), moved(0, 10, 0)}};
    EXPECT_FALSE(search.run(TPoint3(5, -100, 5), TPoint3(5, 100, 5), placed, &winner));
}

TEST(TSnapMatch, PinSeatsInsideASteppedHole) {
    // A hole with wide collars at both ends and the pin's bore between them.
    auto hole = pointsOf("0 !ZARVO SNAP_CYL [gender=F] [caps=none] [secs=R 8 2   R 6 16   R 8 2]");
    auto pin = pointsOf("0 !ZARVO SNAP_CYL [gender=M] [caps=none] [secs=R 6 8]");
    Search search;
    search.dragged = pin->at(0);
    search.draggedSnap = pin->at(0)->placement;
    search.view.setAxes(TPoint3(1, 0, 0), TPoint3(0, 0, -1), TPoint3(0, 1, 0));
    search.parts = {{hole.get(), TMatrix()}};
    TMatrix placed;
    const TLDLineBase* winner = nullptr;
    ASSERT_TRUE(search.run(TPoint3(0, -100, 0), TPoint3(0, 100, 0), placed, &winner));
    const TPoint3 top = placed.pos();
    EXPECT_NEAR(top.x, 0, 1e-9);
    EXPECT_NEAR(top.z, 0, 1e-9);
    // The pin (8 long, running towards -Y from its top) lies within the hole (0 to -20).
    EXPECT_LE(top.y, 0 + 1e-9);
    // With the far end held at -20 the top cannot go past -12. The test does not fix the slide: a
    // seat anywhere from 0 to -12 passes.
    EXPECT_GE(top.y - 8, -20 - 1e-9);
}
