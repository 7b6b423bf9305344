// The part snapper over a hand-made scene: a brick with one anti-stud dragged along a ray over
// plates with one stud each.
#include "edit/TPartSnapper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ldraw/meta/TSnapInfo.h"
#include "ldraw/model/DocFixture.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDSubFile.h"
#include "support/TestSupport.h"

namespace {

TMatrix moved(double x, double y, double z) {
    TMatrix m;
    m.setPos(TPoint3(x, y, z));
    return m;
}

TPoint3 through(TPoint3 p, const TMatrix& m) {
    p.transform(m);
    return p;
}

void expectNear(const TMatrix& a, const TMatrix& b) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a.m[r][c], b.m[r][c], 1e-6) << r << "," << c;
}

struct FakeView : TSnapViewLink {
    TMatrix view;
    TPoint3 nearView, farView;
    int content = 1, selection = 1;
    std::vector<TSnapCandidate> parts;
    std::vector<bool> selected;
    TLDSubFile* draggedSubFile = nullptr;
    TMatrix draggedMatrix;  // the dragged part's model-space placement
    const TSnapInfoList* draggedPoints = nullptr;
    mutable int candidateCalls = 0;

    bool pointerRay(TPoint3& n, TPoint3& f) const override {
        n = nearView;
        f = farView;
        return true;
    }
    TMatrix viewMatrix() const override { return view; }
    int snapMode() const override { return 1; }
    double slideStep() const override { return 1; }
    int contentCounter() const override { return content; }
    int selectionCounter() const override { return selection; }
    void candidates(std::vector<TSnapCandidate>& out, bool forSelection) const override {
        ++candidateCalls;
        out.clear();
        for (size_t i = 0; i < parts.size(); ++i)
            if (!forSelection || i >= selected.size() || !selected[i])
                out.push_back(parts[i]);
    }
    void draggedParts(bool, std::vector<TSnapDraggedPart>& out, TLDSubFile*& subFile) const override {
        out.clear();
        if (draggedSubFile)
            out.push_back({draggedSubFile, draggedMatrix});
        subFile = draggedSubFile;
    }
    const TSnapInfoList* snapPointsOf(const TLDSubFile* s) const override {
        return s == draggedSubFile ? draggedPoints : nullptr;
    }
    // A ray given in model space.
    void aim(const TPoint3& nearModel, const TPoint3& farModel) {
        nearView = through(nearModel, view);
        farView = through(farModel, view);
    }
};

struct SnapperScene : ::testing::Test {
    zarvo_test::DocFixture docs;
    std::unique_ptr<TSnapInfoList> plate, brick;
    TLDFile* scene = nullptr;
    FakeView view;

    void SetUp() override {
        zarvo_test::DocOptions part;
        part.part = true;
        // A plate stud at (10, 0, 10) rising towards -Y; the brick's anti-stud 24 below its origin.
        TLDFile* p = docs.load("\\lib\\parts\\plate.dat",
                               "0 !ZARVO SNAP_CYL [ID=stud] [gender=M] [secs=R 6 4] [pos=10 0 10]\n", part);
        TLDFile* b = docs.load("\\lib\\parts\\brick.dat", "0 !ZARVO SNAP_CYL [gender=F] [secs=R 6 4] [pos=0 24 0]\n", part);
        plate = collectSnapInfos(p->mainSubFile(), nullptr);
        brick = collectSnapInfos(b->mainSubFile(), nullptr);
        ASSERT_TRUE(plate && brick);
        // Two placements of the plate: their reference lines tell the parts apart.
        scene = docs.load("\\tmp\\scene.ldr", "1 16 0 48 0 1 0 0 0 1 0 0 0 1 plate.dat\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 plate.dat\n");
        // Looking down model +Y: model Y goes to view -Z.
        view.view.setAxes(TPoint3(1, 0, 0), TPoint3(0, 0, -1), TPoint3(0, 1, 0));
        view.view.setPos(TPoint3(0, 0, -500));
        view.draggedSubFile = b->mainSubFile();
        view.draggedPoints = brick.get();
        view.aim(TPoint3(11, -100, 9), TPoint3(11, 100, 9));
    }
    TSnapCandidate platePart(int line, double y) const {
        TSnapCandidate c;
        c.part = scene->mainSubFile()->lineAt(line);
        c.points = plate.get();
        c.model = moved(0, y, 0);
        c.hasSphere = true;
        c.centre = TPoint3(10, y - 2, 10);
        c.radius = 12;
        return c;
    }
};

}  // namespace

TEST_F(SnapperScene, TheNearerOfTwoPlatesAlongTheRayReceivesTheBrick) {
    TPartSnapper snapper(view);
    TMatrix frame;
    // The lower plate alone: the brick's bottom on its top, on the stud's axis.
    view.parts = {platePart(0, 48)};
    ASSERT_TRUE(snapper.findSnap(TMatrix(), frame, false));
    expectNear(frame, moved(10, 24, 10));
    EXPECT_EQ(snapper.lastCandidatePart(), scene->mainSubFile()->lineAt(0));

    // Both plates, in either order: the upper one, which the ray meets first, wins (the ray
    // runs along the stud axes here).
    for (bool upperFirst : {false, true}) {
        view.parts = upperFirst ? std::vector<TSnapCandidate>{platePart(1, 0), platePart(0, 48)}
                                : std::vector<TSnapCandidate>{platePart(0, 48), platePart(1, 0)};
        ++view.content;
        ASSERT_TRUE(snapper.findSnap(TMatrix(), frame, false)) << upperFirst;
        expectNear(frame, moved(10, -24, 10));
        EXPECT_EQ(snapper.lastCandidatePart(), scene->mainSubFile()->lineAt(1)) << upperFirst;
        EXPECT_EQ(snapper.candidateCount(), 2);
        EXPECT_EQ(snapper.draggedCount(), 1);
    }

    // A ray far from the stud finds nothing and leaves the frame alone.
    view.aim(TPoint3(60, -100, 60), TPoint3(60, 100, 60));
    const TMatrix before = moved(1, 2, 3);
    frame = before;
    EXPECT_FALSE(snapper.findSnap(TMatrix(), frame, false));
    expectNear(frame, before);
    EXPECT_EQ(snapper.lastCandidate(), nullptr);
}

TEST_F(SnapperScene, ListsAreRebuiltOnlyWhenTheirSourcesChange) {
    view.parts = {platePart(0, 48), platePart(1, 0)};
    TPartSnapper snapper(view);
    TMatrix frame;
    ASSERT_TRUE(snapper.findSnap(TMatrix(), frame, false));
    EXPECT_EQ(snapper.listBuilds(), 2);
    ASSERT_TRUE(snapper.findSnap(TMatrix(), frame, false));
    EXPECT_EQ(snapper.listBuilds(), 2);  // reused
    EXPECT_EQ(view.candidateCalls, 1);

    ++view.content;  // the placed parts changed: both lists
    ASSERT_TRUE(snapper.findSnap(TMatrix(), frame, false));
    EXPECT_EQ(snapper.listBuilds(), 4);

    ++view.selection;  // the selection changed while the working part is placed: nothing to rebuild
    ASSERT_TRUE(snapper.findSnap(TMatrix(), frame, false));
    EXPECT_EQ(snapper.listBuilds(), 4);

    snapper.onNotify(nullptr);  // a reference change or a session switch: both lists again
    ASSERT_TRUE(snapper.findSnap(TMatrix(), frame, false));
    EXPECT_EQ(snapper.listBuilds(), 6);

    // Switching to a selection drag rebuilds both lists; the selected plate is no candidate.
    view.selected = {false, true};
    frame = TMatrix();  // the dragged brick stands at the origin: its frame is the identity
    ASSERT_TRUE(snapper.findSnap(TMatrix(), frame, true));
    EXPECT_EQ(snapper.listBuilds(), 8);
    EXPECT_EQ(snapper.candidateCount(), 1);
    expectNear(frame, moved(10, 24, 10));
}

// A selection drag places the dragged parts in the frame the caller gives: with the inverse of
// the dragged brick's own placement the brick's frame is placed, wherever the brick stands.
TEST_F(SnapperScene, ASelectionDragPlacesTheDraggedPartsInTheGivenFrame) {
    view.parts = {platePart(0, 48)};
    view.draggedMatrix = moved(130.5, -57.25, 71.75);
    TPartSnapper snapper(view);
    TMatrix frame = view.draggedMatrix;
    frame.invert();
    ASSERT_TRUE(snapper.findSnap(TMatrix(), frame, true));
    expectNear(frame, moved(10, 24, 10));

    // A new frame is followed; a frame that leaves the brick away from the ray finds nothing.
    frame = TMatrix();
    EXPECT_FALSE(snapper.findSnap(TMatrix(), frame, true));
    expectNear(frame, TMatrix());
}

TEST_F(SnapperScene, NothingToDragOrNothingToReceiveAnswersFalse) {
    view.parts = {platePart(0, 48), platePart(1, 0)};
    const TMatrix before = moved(5, 5, 5);
    TMatrix frame = before;
    {
        // Every part with snap points is selected and dragged: no candidates.
        view.selected = {true, true};
        TPartSnapper snapper(view);
        EXPECT_FALSE(snapper.findSnap(TMatrix(), frame, true));
        EXPECT_EQ(snapper.candidateCount(), 0);
    }
    {
        // A dragged subfile without snap points and without references: nothing dragged.
        view.draggedPoints = nullptr;
        TPartSnapper snapper(view);
        EXPECT_FALSE(snapper.findSnap(TMatrix(), frame, false));
        EXPECT_EQ(snapper.draggedCount(), 0);
    }
    expectNear(frame, before);
}

namespace {

// Library parts with the shadow library's snap points, placed by the snapper.
struct RealParts : ::testing::Test {
    zarvo_test::DocFixture docs;
    std::vector<std::unique_ptr<TSnapInfoList>> lists;
    FakeView view;

    void SetUp() override {
        const std::string lib = zarvo_test::unpackedLibraryDir();
        if (lib.empty())
            GTEST_SKIP() << "the LDraw library (library.zip) is not available";
        docs.libraryRoot = lib;
        docs.shadowRoot = std::string(ZARVO_SOURCE_RESOURCES) + "/shadow/offLib";
        view.view.setAxes(TPoint3(1, 0, 0), TPoint3(0, 0, -1), TPoint3(0, 1, 0));
        view.view.setPos(TPoint3(0, 0, -500));
    }
    std::pair<TLDSubFile*, const TSnapInfoList*> part(const char* name) {
        TString found;
        TLDSubFile* s = docs.getSubFile(TString(name), TString(), nullptr, found, false, false);
        lists.push_back(s ? collectSnapInfos(s, nullptr) : nullptr);
        return {s, lists.back().get()};
    }
    TSnapCandidate placed(const TSnapInfoList* points) const {
        TSnapCandidate c;
        c.points = points;
        return c;
    }
};

}  // namespace

TEST_F(RealParts, ABrickDroppedOnAPlateSitsOnItsStudsOnTheGrid) {
    auto [brick, brickPoints] = part("3001.dat");
    auto [plate, platePoints] = part("3020.dat");
    ASSERT_TRUE(brickPoints && platePoints);
    view.draggedSubFile = brick;
    view.draggedPoints = brickPoints;
    view.parts = {placed(platePoints)};
    TPartSnapper snapper(view);
    // Pointer rays straight down at several places over the plate, each near a grid position.
    for (const auto& [x, z] : std::vector<std::pair<double, double>>{{0, 0}, {3, -4}, {-22, 18}, {38, 2}, {-41, -19}}) {
        SCOPED_TRACE(std::to_string(x) + " " + std::to_string(z));
        view.aim(TPoint3(x, -200, z), TPoint3(x, 200, z));
        TMatrix frame;
        ASSERT_TRUE(snapper.findSnap(TMatrix(), frame, false));
        // The brick's bottom (y 24) on the plate's top (y 0), turned as it was, on the 20 LDU grid.
        const TPoint3 p = frame.pos();
        EXPECT_NEAR(p.y, -24, 1e-6);
        EXPECT_NEAR(std::remainder(p.x, 20), 0, 1e-6);
        EXPECT_NEAR(std::remainder(p.z, 20), 0, 1e-6);
        EXPECT_LE(std::fabs(p.x), 40 + 1e-6);
        EXPECT_LE(std::fabs(p.z), 20 + 1e-6);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(frame.m[r][c], r == c ? 1 : 0, 1e-6);
    }
    // Midway between grid positions no anti-stud is near enough to a stud.
    view.aim(TPoint3(-29, -200, -11), TPoint3(-29, 200, -11));
    TMatrix frame;
    EXPECT_FALSE(snapper.findSnap(TMatrix(), frame, false));
}

TEST_F(RealParts, APinDroppedOnABeamGoesIntoTheHoleUnderThePointer) {
    auto [pin, pinPoints] = part("2780.dat");
    auto [beam, beamPoints] = part("32524.dat");
    ASSERT_TRUE(pinPoints && beamPoints);
    view.draggedSubFile = pin;
    view.draggedPoints = pinPoints;
    view.parts = {placed(beamPoints)};
    TPartSnapper snapper(view);
    // The pin's axis is X; the beam's holes run along Y: the pin is dragged stood up.
    TMatrix upright;
    upright.setAxes(TPoint3(0, 1, 0), TPoint3(-1, 0, 0), TPoint3(0, 0, 1));
    view.aim(TPoint3(1, -200, 21), TPoint3(1, 200, 21));
    TMatrix frame;
    ASSERT_TRUE(snapper.findSnap(upright, frame, false));
    EXPECT_NEAR(frame.pos().x, 0, 1e-6);
    EXPECT_NEAR(frame.pos().z, 20, 1e-6);
    // Its axis (the part's X row) along the hole's Y.
    EXPECT_NEAR(std::fabs(frame.m[0][1]), 1, 1e-6);
}

TEST_F(RealParts, APlateOneByOneFindsEveryStudOfTurnedAndMovedPlates) {
    // The placed plates' point boxes are placed once per search and culled by the probe: a
    // plate turned about Y (a quarter, or 30 degrees) and moved off the origin keeps every stud
    // reachable.
    auto [small, smallPoints] = part("3024.dat");
    auto [plate, platePoints] = part("3020.dat");
    ASSERT_TRUE(smallPoints && platePoints);
    view.draggedSubFile = small;
    view.draggedPoints = smallPoints;
    TMatrix turned;
    turned.setAxes(TPoint3(0, 0, -1), TPoint3(0, 1, 0), TPoint3(1, 0, 0));
    turned.setPos(TPoint3(500, 0, -300));
    // And one turned by 30 degrees about Y, near the origin.
    const double c30 = std::cos(M_PI / 6), s30 = std::sin(M_PI / 6);
    TMatrix slanted;
    slanted.setAxes(TPoint3(c30, 0, -s30), TPoint3(0, 1, 0), TPoint3(s30, 0, c30));
    slanted.setPos(TPoint3(-150, 0, 120));
    TSnapCandidate flat = placed(platePoints), quarter = placed(platePoints), slant = placed(platePoints);
    quarter.model = turned;
    slant.model = slanted;
    view.parts = {flat, quarter, slant};
    TPartSnapper snapper(view);
    for (const TSnapCandidate& target : view.parts)
        for (double x : {-30, -10, 10, 30})
            for (double z : {-10, 10}) {
                const TPoint3 stud = through(TPoint3(x, 0, z), target.model);
                SCOPED_TRACE(std::to_string(stud.x) + " " + std::to_string(stud.z));
                // The pointer 7.8 LDU off the stud's axis.
                view.aim(TPoint3(stud.x + 6, -200, stud.z - 5), TPoint3(stud.x + 6, 200, stud.z - 5));
                TMatrix frame;
                ASSERT_TRUE(snapper.findSnap(TMatrix(), frame, false));
                // The small plate's bottom (y 8) on the top (y 0), its one anti-stud on the stud.
                EXPECT_NEAR(frame.pos().x, stud.x, 1e-6);
                EXPECT_NEAR(frame.pos().y, -8, 1e-6);
                EXPECT_NEAR(frame.pos().z, stud.z, 1e-6);
            }
}

TEST_F(RealParts, ABarGoesIntoTheHoleOfAnOpenStud) {
    auto [bar, barPoints] = part("30374.dat");
    auto [round, roundPoints] = part("3062b.dat");
    ASSERT_TRUE(barPoints && roundPoints);
    view.draggedSubFile = bar;
    view.draggedPoints = barPoints;
    TSnapCandidate target = placed(roundPoints);
    target.model.setPos(TPoint3(40, 0, -20));
    view.parts = {target};
    TPartSnapper snapper(view);
    view.aim(TPoint3(42, -200, -21), TPoint3(42, 200, -21));
    TMatrix frame;
    ASSERT_TRUE(snapper.findSnap(TMatrix(), frame, false));
    // On the stud's axis, upright, its lower end (y 80 of the bar) within the hole's span, from
    // the stud's top (y -4) down to its base (y 0).
    EXPECT_NEAR(frame.pos().x, 40, 1e-6);
    EXPECT_NEAR(frame.pos().z, -20, 1e-6);
    EXPECT_NEAR(std::fabs(frame.m[1][1]), 1, 1e-6);
    const double low = std::max(frame.pos().y, frame.pos().y + 80 * frame.m[1][1]);
    EXPECT_GE(low, -4 - 1e-6);
    EXPECT_LE(low, 1e-6);
}
