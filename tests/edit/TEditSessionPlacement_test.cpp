/*
 * Checks the placement side of an edit session: the grid frame that positions and angles snap to,
 * the hot object under the pointer, the published selection centre, and the commands that move,
 * snap or redirect selected parts. Each test opens a small model from text, issues session calls
 * and compares matrices, history counts and posted notifications. Hot objects come from a fake
 * factory that registers itself for its lifetime and counts what it makes and what dies, so
 * ownership can be followed step by step. Several tests depend on the order of calls, since a
 * recorder sees only what is posted after it is created.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "edit/EditFixture.h"
#include "edit/TEditFrame.h"
#include "edit/THotIntObj.h"
#include "support/MatrixNear.h"
#include "support/ShouldNotHappenWatch.h"

namespace {

using zarvo_test::EditFixture;
using zarvo_test::matrixNear;

// The tests take the placed parts without the comment line: lines[0] is unturned at (10, 0, -20)
// and lines[1] has a quarter turn about y at (0, -24, 0).
const char* const kEditSessionPlacementModel =
    "0 Model\r\n"
    "1 4 10 0 -20 1 0 0 0 1 0 0 0 1 3001.dat\r\n"
    "1 1 0 -24 0 0 0 1 0 1 0 -1 0 0 3003.dat\r\n";

// Keeps the kind of each notification it receives from construction on. The list is not cleared,
// so the counts in the tests are running totals: 67 follows the selection centre, 68 the edit
// frame and 73 the hot object.
struct EditSessionPlacementSessionKinds : TNotifyClient {
    EditSessionPlacementSessionKinds() {
        for (TNotifyKind k : {nkSelCenter, nkEditFrameChanged, nkViewMatrix, nkHotObject})
            subscribe(k);
    }
    void onNotify(TAppNotification* msg) override { seen.push_back(msg->kind()); }
    int count(int kind) const { return int(std::count(seen.begin(), seen.end(), kind)); }
    std::vector<int> seen;
};

TPosStepPreset steps(double x, double y, double z) {
    TPosStepPreset p;
    p.stepX = x;
    p.stepY = y;
    p.stepZ = z;
    return p;
}

TEST(TEditFrame, GridArithmeticTable) {
    EditFixture fx;
    TEditManagerSession* s = fx.open("\\m\\a.ldr", kEditSessionPlacementModel);
    s->setMovePreset(steps(10, 8, 20));
    s->setRotateStep(15);
    TEditFrame& f = s->editFrame();

    // Each coordinate in the plane goes to the nearest multiple of its own step: 14 with step 10
    // gives 10, and -15 with step 20 gives -20. The y value 3 is outside gpXZ and stays; under
    // gpAll it goes to 0, being less than half of 8.
    TPoint3 p(14, 3, -15);
    f.snapToGrid(p, gpXZ);
    EXPECT_EQ(p, TPoint3(10, 3, -20));
    p = TPoint3(14, 3, -15);
    f.snapToGrid(p, gpAll);
    EXPECT_EQ(p, TPoint3(10, 0, -20));
    p = TPoint3(14, 5, 31);
    f.snapToGrid(p, gpYZ);
    EXPECT_EQ(p, TPoint3(14, 8, 40));

    // Angles go to the nearest multiple of 15 and end up above -180 and up to 180, so -180 becomes
    // 180 and -190 becomes 165. Halfway values round away from zero: 7.5 gives 15 and -7.5 gives
    // -15. 352 is the same as -8, which is nearer to -15 than to 0.
    struct { double in, out; } angles[] = {{97, 90}, {181, 180}, {-190, 165}, {180, 180}, {-180, 180},
                                           {725, 0}, {-7.4, 0}, {352, -15}, {7.5, 15}, {-7.5, -15}};
    for (const auto& a : angles)
        EXPECT_DOUBLE_EQ(f.snapAngle(a.in), a.out) << a.in;
    // A value that is not a number must come out as 0 instead of spreading into later placements.
    EXPECT_DOUBLE_EQ(normaliseAngle(std::nan("")), 0);

    TPoint3 v;
    // The first argument picks the axis and the second the number of steps: axis 1 and -1 step of
    // 8 give y = -8.
    f.gridStep(1, -1, v, false);
    EXPECT_EQ(v, TPoint3(0, -8, 0));
    // The two counts run along the plane and the last argument counts steps across it. For gpYZ
    // the first count goes to z and the second to y: 3 steps of 10, 2 of 8 and 1 of 20 give (30,
    // 16, 20). For gpXZ the counts go to x and z, and for gpXY to x and y.
    f.gridPoint(gpYZ, 1, 2, v, false, 3);
    EXPECT_EQ(v, TPoint3(30, 16, 20));
    f.gridPoint(gpXZ, 1, 2, v, false, 3);
    EXPECT_EQ(v, TPoint3(10, 24, 40));
    f.gridPoint(gpXY, 1, 2, v, false, 3);
    EXPECT_EQ(v, TPoint3(10, 16, 60));
}

TEST(TEditFrame, LocalAndWorldAreInversesAndTheWorldTestIsExact) {
    EditFixture fx;
    TEditManagerSession* s = fx.open("\\m\\a.ldr", kEditSessionPlacementModel);
    TEditFrame& f = s->editFrame();
    EXPECT_TRUE(f.isWorld());
    TMatrix ori;
    ori.setRotation(90, 0, 1, 0, true);
    f.set(TPoint3(5, 6, 7), ori);
    EXPECT_FALSE(f.isWorld());
    TPoint3 p(1, 2, 3);
    f.pointToLocal(p);
    f.pointToWorld(p);
    EXPECT_TRUE(p.sameAs(TPoint3(1, 2, 3), 1e-12));
    // A round trip alone would also pass if both conversions did nothing, so the frame's own
    // origin must map to zero.
    TPoint3 o(5, 6, 7);
    f.pointToLocal(o);
    EXPECT_TRUE(o.sameAs(TPoint3(0, 0, 0), 1e-12));

    // The same round trip for a full matrix, with a turn about another axis and a position
    // different from the frame's.
    TMatrix m;
    m.setRotation(30, 1, 0, 0, true);
    m.setPos(TPoint3(9, 8, 7));
    TMatrix back = m;
    f.matrixToLocal(back);
    f.matrixToWorld(back);
    EXPECT_TRUE(matrixNear(back, m, 1e-12));

    // The step along X turns with the frame.
    s->setMovePreset(steps(10, 8, 20));
    TPoint3 v;
    // With the last argument true the step is turned by the frame's orientation. The origin (5, 6,
    // 7) does not enter, because a step is a direction and not a point.
    f.gridStep(0, 1, v, true);
    TPoint3 expected(10, 0, 0);
    expected.rotateBy(ori);
    EXPECT_TRUE(v.sameAs(expected, 1e-12));

    // Plane matrices are proper rotations in the frame.
    for (int plane : {gpYZ, gpXZ, gpXY})
        for (bool flip : {false, true}) {
            TMatrix pm;
            f.planeMatrix(plane, pm, flip);
            // A determinant of 1 rules out mirroring: flipping a plane has to be done by a turn,
            // not by negating a single axis.
            EXPECT_NEAR(pm.rotDeterminant(), 1, 1e-12) << plane << flip;
        }
    TMatrix xz;
    f.planeMatrix(gpXZ, xz, false);
    // The unflipped XZ plane is the reference plane: its matrix is the frame's orientation itself.
    EXPECT_TRUE(matrixNear(xz, ori, 1e-12));

    f.reset();
    EXPECT_TRUE(f.isWorld());
}

// A hot object of the test factory: counts what the session asks of it.
struct FakeHot : THotIntObj {
    FakeHot(TEditManagerSession* s, int k, int* deaths) : THotIntObj(s), kind_(k), deaths_(deaths) {}
    ~FakeHot() override { ++*deaths_; }
    int kind() const override { return kind_; }
    void retarget(const THotTarget& t, std::unique_ptr<THotPath> p, TEditManagerSession*, TEditorView*) override {
        // The target is the last line of the path, or the owner when there is no path. The object
        // is marked as changed only if that address differs from the one held before.
        void* next = p && !p->empty() ? static_cast<void*>(p->back()) : static_cast<void*>(t.owner);
        dirty = next != target;
        target = next;
        owner = t.owner;
        path = std::move(p);
    }
    // Answers once per change: reading the mark clears it. The mark starts set, so a new object
    // counts as changed the first time it is asked.
    bool changed() override {
        const bool c = dirty;
        dirty = false;
        return c;
    }
    // Counts the call made on leaving apart from ordinary refreshes, so that a test can tell which
    // one the session made.
    void refresh(bool, bool leaving) override { leaving ? ++leaves : ++refreshes; }
    const THotPath* targetPath() const override { return path.get(); }
    THotOwner* targetOwner() const override { return owner; }
    int pointerImage() const override { return 7; }
    int kind_;
    int* deaths_;
    void* target = nullptr;
    THotOwner* owner = nullptr;
    std::unique_ptr<THotPath> path;
    bool dirty = true;
    int refreshes = 0, leaves = 0;
};

// Installs itself on construction and removes itself on destruction, so it serves the session
// calls made within its scope. The death count lives here because it has to be read after the hot
// objects are gone.
struct FakeFactory : THotObjFactory {
    FakeFactory() { setHotObjFactory(this); }
    ~FakeFactory() override { setHotObjFactory(nullptr); }
    std::unique_ptr<THotIntObj> create(int kind, TEditManagerSession* s, const THotTarget& target, TEditorView*,
                                       std::unique_ptr<THotPath>& path) override {
        ++made;
        auto h = std::make_unique<FakeHot>(s, kind, &deaths);
        // Has to read the path before it is moved into the object below; afterwards the local
        // pointer is null and the owner would be taken instead.
        h->target = path && !path->empty() ? static_cast<void*>(path->back()) : static_cast<void*>(target.owner);
        h->owner = target.owner;
        h->path = std::move(path);
        return h;
    }
    int made = 0;
    int deaths = 0;
};

TEST(TEditManagerSessionHot, SameKindRetargetsAndPostsOnlyWhenItChanged) {
    EditFixture fx;
    FakeFactory factory;
    TEditManagerSession* s = fx.open("\\m\\a.ldr", kEditSessionPlacementModel);
    const auto lines = EditFixture::placed(s);
    EditSessionPlacementSessionKinds kinds;

    THotIntObj* first = s->setHotFromPath({lines[0]});
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->kind(), hkRefLine);
    EXPECT_EQ(first->targetLine(), lines[0]);
    EXPECT_EQ(kinds.count(73), 1);
    // The same kind with the same line returns the existing object and posts nothing. Another line
    // reuses the object as well, but posts, because its target changed; the factory is still
    // called once in all.
    EXPECT_EQ(s->setHotFromPath({lines[0]}), first);
    EXPECT_EQ(kinds.count(73), 1) << "the identical target changes nothing";
    EXPECT_EQ(s->setHotFromPath({lines[1]}), first);
    EXPECT_EQ(first->targetLine(), lines[1]);
    EXPECT_EQ(kinds.count(73), 2);
    EXPECT_EQ(factory.made, 1);
    EXPECT_EQ(s->getPointerImage(), 7);

    // Another kind replaces it; kinds 1 and 8 make nothing; kind 0 clears.
    THotOwner handleTarget;
    // A different kind cannot reuse the object, so the old one is deleted at once, without waiting
    // for a purge.
    THotIntObj* handle = s->setHotIntObj(THotTarget{nullptr, &handleTarget, 0}, hkPinHandle, nullptr, nullptr);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(factory.deaths, 1);
    EXPECT_EQ(s->setHotIntObj(THotTarget{nullptr, &handleTarget, 0}, hkNone8, nullptr, nullptr), nullptr);
    EXPECT_EQ(factory.deaths, 2);
    EXPECT_EQ(s->activeHotObject(), nullptr);
    {
        // Limited to this block so that the expected report covers the unknown kind 19 and no
        // other call.
        zarvo_test::ExpectShouldNotHappen expected;
        EXPECT_EQ(s->setHotIntObj(THotTarget{nullptr, &handleTarget, 0}, 19, nullptr, nullptr), nullptr);
    }
    // Two creations, the line and the handle: neither the empty kind nor the unknown one reached
    // the factory.
    EXPECT_EQ(factory.made, 2);
    EXPECT_EQ(s->getPointerImage(), 0) << "nothing hot and nothing selected";
}

TEST(TEditManagerSessionHot, RetiredObjectsLiveUntilThePurge) {
    EditFixture fx;
    FakeFactory factory;
    TEditManagerSession* s = fx.open("\\m\\a.ldr", kEditSessionPlacementModel);
    const auto lines = EditFixture::placed(s);
    // The cast is valid because the installed factory makes nothing but FakeHot objects.
    auto* hot = static_cast<FakeHot*>(s->setHotFromPath({lines[0]}));
    // Makes the object current as well as active, so that retiring has to clear both links.
    s->setCurrentHotObject(hot);
    s->retireCurrentHotObject();
    EXPECT_EQ(hot->leaves, 1) << "current and active: refreshed as leaving";
    EXPECT_EQ(s->activeHotObject(), nullptr);
    EXPECT_EQ(s->currentHotObject(), nullptr);
    // Retiring unlinks the object but keeps it alive, which is why its counters can still be read
    // above. The pointer must not be used after the purge.
    EXPECT_EQ(factory.deaths, 0);
    EXPECT_EQ(s->retiredHotCount(), 1);
    s->purgeRetiredHotObjects();
    EXPECT_EQ(factory.deaths, 1);

    // A forgotten target lets go of its objects; they are deleted by the purge, never leaked.
    THotOwner gui;
    THotIntObj* handle = s->setHotIntObj(THotTarget{nullptr, &gui, 0}, hkOverlayItem, nullptr, nullptr);
    s->setCurrentHotObject(handle);
    // Matches by the owner's address. Both links are cleared, but the death count stays at 1 until
    // the purge.
    s->forgetHotTarget(&gui);
    EXPECT_EQ(s->activeHotObject(), nullptr);
    EXPECT_EQ(s->currentHotObject(), nullptr);
    EXPECT_EQ(factory.deaths, 1);
    s->purgeRetiredHotObjects();
    EXPECT_EQ(factory.deaths, 2);

    // The session deletes what is still hot when it goes.
    s->setHotFromPath({lines[1]});
    // Destroys the session, so neither s nor its lines may be used from here on.
    fx.sessions.clear();
    EXPECT_EQ(factory.deaths, 3);
}

TEST(TEditManagerSessionHot, DeletingLinesDropsTheActiveObject) {
    EditFixture fx;
    FakeFactory factory;
    TEditManagerSession* s = fx.open("\\m\\a.ldr", kEditSessionPlacementModel);
    const auto lines = EditFixture::placed(s);
    ASSERT_NE(s->setHotFromPath({lines[0]}), nullptr);
    s->selection()->selectLine(lines[0], false, 0);
    // The hot object points at the line being deleted, so it has to go too. It is deleted
    // directly, as the count of 1 without a purge shows.
    ASSERT_TRUE(s->deleteSelection());
    EXPECT_EQ(s->activeHotObject(), nullptr);
    EXPECT_EQ(factory.deaths, 1);
}

// Dragging in or inserting the working part starts from no hot object and no selection
// (reason 5); the other tool modes keep both.
TEST(TEditManagerSessionHot, PlacingTheWorkingPartClearsTheHotObjectAndTheSelection) {
    const struct Case {
        TToolMode mode;
        bool clears;
    } cases[] = {{tmDropWorkPart, true}, {tmInsertWorkPart, true}, {tmPickDuplicatePoint, false}};
    for (const Case& c : cases) {
        // A new fixture for each case, so that a hot object or selection kept by one mode does not
        // carry over into the next.
        EditFixture fx;
        FakeFactory factory;
        TEditManagerSession* s = fx.open("\\m\\a.ldr", kEditSessionPlacementModel);
        const auto lines = EditFixture::placed(s);
        ASSERT_NE(s->setHotFromPath({lines[0]}), nullptr);
        // Selects another line than the hot one, so that clearing either does not clear the other
        // as a side effect.
        ASSERT_TRUE(s->selection()->selectLine(lines[1], false, 0));
        // Created after the selection is made, so that it records only what entering the mode
        // causes: one srToolMode entry or nothing.
        zarvo_test::ChangeRecorder recorder;
        s->enterToolMode(c.mode);
        EXPECT_EQ(s->toolMode(), c.mode);
        EXPECT_EQ(s->activeHotObject() == nullptr, c.clears) << c.mode;
        EXPECT_EQ(s->selection()->count() == 0, c.clears) << c.mode;
        EXPECT_EQ(recorder.reasons, c.clears ? std::vector<int>{srToolMode} : std::vector<int>()) << c.mode;
    }
}

TEST(TEditManagerSessionCentre, PublishedCentrePostsOnlyOnChange) {
    EditFixture fx;
    TEditManagerSession* s = fx.open("\\m\\a.ldr", kEditSessionPlacementModel);
    EditSessionPlacementSessionKinds kinds;
    const TMatrix identity;
    const TPoint3 c(1, 2, 3), offset(4, 5, 6);
    s->setSelCenter(&identity, nullptr, &c, false);
    EXPECT_EQ(kinds.count(67), 1);
    s->setSelCenter(&identity, &offset, &c, false);
    EXPECT_EQ(kinds.count(67), 1) << "a new offset alone posts nothing";
    EXPECT_EQ(s->centreOffset(), offset);
    const TPoint3 d(1, 2, 4);
    // The centre does change here, from z = 3 to z = 4, but the last argument suppresses the
    // notification, so the total stays at 1.
    s->setSelCenter(nullptr, nullptr, &d, true);
    EXPECT_EQ(s->publishedCentre(), d);
    EXPECT_EQ(kinds.count(67), 1) << "silent";

    // Without a selection the published centre stays.
    s->refreshSelCenter(false);
    EXPECT_EQ(s->publishedCentre(), d);
    TPoint3 pos;
    EXPECT_FALSE(s->getSelectionPos(pos, false));
    EXPECT_EQ(pos, TPoint3(0, 0, 0));
}

TEST(TEditManagerSessionCentre, MovingTheCentreIsOneEntryAndSteppingMovesByTheGrid) {
    EditFixture fx;
    TEditManagerSession* s = fx.open("\\m\\a.ldr", kEditSessionPlacementModel);
    s->setMovePreset(steps(10, 8, 20));
    const auto lines = EditFixture::placed(s);
    s->selection()->selectLine(lines[0], false, 0);
    s->selection()->recount();
    TPoint3 c;
    ASSERT_TRUE(s->getSelectionCenter(c, false));
    EXPECT_EQ(c, TPoint3(10, 0, -20));

    const int before = s->historyCount();
    // Axis 1 and -1 step of 8 move the centre from y = 0 to y = -8. The whole move is one history
    // entry, so a single undo brings it back.
    ASSERT_TRUE(s->stepSelectionCenter(1, -1));
    EXPECT_EQ(s->historyCount(), before + 1);
    ASSERT_TRUE(s->getSelectionCenter(c, false));
    EXPECT_TRUE(c.sameAs(TPoint3(10, -8, -20), 1e-9));
    s->undo();
    ASSERT_TRUE(s->getSelectionCenter(c, false));
    EXPECT_TRUE(c.sameAs(TPoint3(10, 0, -20), 1e-9));

    // A step of the selection moves the part by the grid step along the frame's axis.
    ASSERT_TRUE(s->stepSelection(0, 1));
    EXPECT_EQ(lines[0]->getMatrix()->pos(), TPoint3(20, 0, -20));
}

TEST(TEditManagerSessionCentre, GridToggleAdoptsTheMainItemAndReturnsToTheWorld) {
    EditFixture fx;
    TEditManagerSession* s = fx.open("\\m\\a.ldr", kEditSessionPlacementModel);
    const auto lines = EditFixture::placed(s);
    s->selection()->selectLine(lines[1], false, 0);
    s->selection()->recount();
    EditSessionPlacementSessionKinds kinds;
    // The same call works as a toggle: in the world frame it takes over the main item's position
    // and turn, and from any other frame it goes back to the world. Each switch posts one frame
    // change.
    ASSERT_TRUE(s->gridFrameCommand(false, true));
    EXPECT_FALSE(s->editFrame().isWorld());
    EXPECT_EQ(s->editFrame().origin(), TPoint3(0, -24, 0));
    TMatrix ori;
    lines[1]->getMatrix()->rotationOnly(ori);
    EXPECT_TRUE(matrixNear(s->editFrame().orientation(), ori, 1e-12));
    EXPECT_EQ(kinds.count(68), 1);
    EXPECT_EQ(kinds.count(70), 1) << "the insertion placement is reset";
    ASSERT_TRUE(s->gridFrameCommand(false, true));
    EXPECT_TRUE(s->editFrame().isWorld());
    EXPECT_EQ(kinds.count(68), 2);

    // The insertion placement follows the main item, in frame coordinates.
    ASSERT_TRUE(s->insertFromSelection());
    TMatrix placement;
    s->getInsertPlacement(placement);
    EXPECT_EQ(placement.pos(), TPoint3(0, -24, 0));
    s->resetInsertPlacement();
    s->getInsertPlacement(placement);
    EXPECT_TRUE(placement.isIdentity(false));

    // Outside the editing modes the frame is refused with the message.
    s->setIntMode(imView);
    // The frame command refuses with a false result and must also leave a message that tells the
    // user why.
    EXPECT_FALSE(s->gridFrameCommand(false, true));
    EXPECT_FALSE(s->lastMessage().isEmpty());
}

}  // namespace

namespace {

// "old.dat" stands for "new.dat", moved down by 8 and coloured 2.
const char* const kRedirected =
    "0 FILE main.ldr\r\n"
    "1 4 10 0 0 1 0 0 0 1 0 0 0 1 old.dat\r\n"
    "1 1 0 0 0 1 0 0 0 1 0 0 0 1 new.dat\r\n"
    "0 FILE old.dat\r\n"
    "0 ~Moved to new.dat\r\n"
    "1 2 0 -8 0 1 0 0 0 1 0 0 0 1 new.dat\r\n"
    "0 FILE new.dat\r\n"
    "0 Brick\r\n"
    "4 16 -1 0 -1 1 0 -1 1 0 1 -1 0 1\r\n";

TEST(TEditManagerSessionOps, RemovingRedirectionsIsOneCompoundThatUndoesExactly) {
    EditFixture fx;
    TEditManagerSession* s = fx.open("\\m\\main.ldr", kRedirected);
    const auto lines = EditFixture::placed(s);
    ASSERT_EQ(lines.size(), 2u);
    TLDSubFile* old = lines[0]->getRefSubFile();
    TLDSubFile* target = lines[1]->getRefSubFile();
    ASSERT_TRUE(old && target);
    // Marks the subfile as a redirection explicitly, as the command looks for such marked subfiles
    // among the selected parts.
    old->setRedirection(true, false);
    // The whole saved file is compared after the undo, so a difference in any line shows up, not
    // just in the one that was redirected.
    const std::string before = zarvo_test::savedText(s->subFile()->file());

    // Ordinary parts: the message, no entry.
    s->selection()->selectLine(lines[1], false, 0);
    // A refused command adds no history entry, which lets the later check expect exactly 1.
    EXPECT_FALSE(s->removeRedirections());
    EXPECT_EQ(s->lastMessage().toUtf8(), "No redirection in selection.");
    EXPECT_EQ(s->historyCount(), 0);

    zarvo_test::ChangeRecorder rec;
    s->selection()->selectLines({lines[0], lines[1]}, false, 0);
    ASSERT_TRUE(s->removeRedirections());
    EXPECT_EQ(s->historyCount(), 1);
    EXPECT_EQ(lines[0]->getRefSubFile(), target);
    // The line's (10, 0, 0) and the redirection's (0, -8, 0) combine to (10, -8, 0).
    EXPECT_EQ(lines[0]->getMatrix()->pos(), TPoint3(10, -8, 0)) << "the correction is applied once";
    // The colour 2 set inside the redirection replaces the line's own 4.
    EXPECT_EQ(fx.docs.colorCode(lines[0]->getColor()), 2);
    EXPECT_EQ(rec.changes, (std::vector<std::pair<int, int>>{{89, 1}, {90, 1}, {91, 1}}));

    rec.changes.clear();
    ASSERT_TRUE(s->undo());
    // The undo reports the same three changes in reverse order, with 0 in place of 1.
    EXPECT_EQ(rec.changes, (std::vector<std::pair<int, int>>{{91, 0}, {90, 0}, {89, 0}}));
    EXPECT_EQ(lines[0]->getRefSubFile(), old);
    EXPECT_EQ(zarvo_test::savedText(s->subFile()->file()), before);
}

TEST(TEditManagerSessionOps, SnapAndResetRotationWorkInTheGridFrame) {
    EditFixture fx;
    TEditManagerSession* s = fx.open("\\m\\a.ldr", kEditSessionPlacementModel);
    s->setMovePreset(steps(10, 8, 20));
    const auto lines = EditFixture::placed(s);
    s->selection()->selectLines({lines[0], lines[1]}, false, 0);
    s->selection()->recount();

    // Each item: 10 0 -20 stays, 0 -24 0 stays on the grid of 8; move both off first.
    TMatrix shift;
    shift.translate(3, 3, 3);
    s->transformSelection(shift, false);
    // After the shift the parts stand at (13, 3, -17) and (3, -21, 3). Each is snapped by itself:
    // 13 goes to 10, 3 to 0 and -17 to -20, while -21 is 2.625 steps of 8 and goes to -24.
    EXPECT_TRUE(s->snapSelectionToGrid(gpAll, true));
    EXPECT_EQ(lines[0]->getMatrix()->pos(), TPoint3(10, 0, -20));
    EXPECT_EQ(lines[1]->getMatrix()->pos(), TPoint3(0, -24, 0));

    // The whole selection moves by the snap of its centre (the main item's, the last selected).
    s->transformSelection(shift, false);
    // Both parts are again 3 off on each axis, so the common move is (-3, 0, -3), and y keeps its
    // 3 because gpXZ leaves it alone. The parts are moved although the result is false.
    EXPECT_FALSE(s->snapSelectionToGrid(gpXZ, false));
    EXPECT_EQ(lines[0]->getMatrix()->pos(), TPoint3(10, 3, -20));

    // The main item (the first) takes the frame's orientation; the other turns along.
    s->selection()->selectLine(lines[1], false, 0);
    s->selection()->recount();
    ASSERT_TRUE(s->resetSelectionRotation());
    TMatrix rot;
    lines[1]->getMatrix()->rotationOnly(rot);
    EXPECT_TRUE(rot.isIdentity(true));
    // The part turns about its own position, which therefore stays. Its y is -24 plus the 3 that
    // the XZ snap left in place.
    EXPECT_EQ(lines[1]->getMatrix()->pos(), TPoint3(0, -21, 0));
}

TEST(TEditSelection, TargetsPathsFilesAndItemTests) {
    EditFixture fx;
    TEditManagerSession* s = fx.open("\\m\\a.ldr", kEditSessionPlacementModel);
    const auto lines = EditFixture::placed(s);
    TEditSelection* sel = s->selection();
    sel->selectLines({lines[0], lines[1]}, false, 0);
    EXPECT_EQ(sel->getSubFile(), s->subFile());
    // The position in the selection is returned, and -1 when nothing matches, which includes a
    // null target.
    EXPECT_EQ(sel->indexOfTarget(lines[1]), 1);
    EXPECT_EQ(sel->indexOfTarget(nullptr), -1);
    // Equality goes by the chain and not by the object's address, so a separate item of the same
    // line is found.
    TSelItem same(lines[1]);
    EXPECT_EQ(sel->indexOfEqual(same), 1);
    // This chain ends in the same line but starts with another one; the whole chain has to match,
    // so it is not found.
    TSelItem other(lines[0]);
    other.add(lines[1]);
    EXPECT_EQ(sel->indexOfEqual(other), -1);
    EXPECT_TRUE(sel->usesAnyFile({s->subFile()->file()}, false));
    // With no files to look for, nothing can match, so the answer is false even though lines are
    // selected.
    EXPECT_FALSE(sel->usesAnyFile({}, true));
    EXPECT_TRUE(sel->anyItemTest([&](const TSelItem& i) { return i.line() == lines[1]; }));
    EXPECT_FALSE(sel->anyItemTest([](const TSelItem& i) { return i.line() == nullptr; }));
}

}  // namespace
