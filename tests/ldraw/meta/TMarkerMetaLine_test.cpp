#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "MetaTestSupport.h"
#include "ldraw/meta/TLDMetaFactory.h"
#include "ldraw/meta/TMarkerMetaLine.h"
#include "foundation/TStringList.h"
#include "ldraw/model/DocFixture.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDSubFile.h"
#include "support/LogCapture.h"

using namespace metatest;

namespace {

// The line stays owned by the caller's pointer, so the result must not outlive it. It is null for
// a line of another class.
TMarkerMetaLine* asMarker(const std::unique_ptr<TLDLineBase>& line) {
    return dynamic_cast<TMarkerMetaLine*>(line.get());
}

// Joins the lengths with blanks, the form they have in the file, so one string comparison covers
// them all and shows the full set on failure.
std::string lengthsOf(const TMarkerMetaLine& m) {
    std::string out;
    for (int l : m.lengths)
        out += (out.empty() ? "" : " ") + std::to_string(l);
    return out;
}

TEST(TMarkerMetaLine, ReadsAndRewritesItsProperties) {
    // Rebuilding writes posOri, lengths and isTemp first, even when they were not given, then the
    // remaining properties in the order read. Unknown ones such as extra survive, and so does the
    // second name, although only the first is used.
    struct Case {
        const char* line;
        bool isTemp;
        const char* name;
        const char* lengths;
        double x;            // position
        const char* warning;  // "" for none
        const char* rebuilt;
    } cases[] = {
        {"0 !ZARVO MARKER", false, "", "30 30 30 30 30 30", 0, "",
         "0 !ZARVO MARKER [posOri=0 0 0 1 0 0 0 1 0 0 0 1] [lengths=30 30 30 30 30 30] [isTemp=false]"},
        {"0 !ZARVO MARKER [lengths=10 20 30 40 50 60]", false, "", "10 20 30 40 50 60", 0, "",
         "0 !ZARVO MARKER [posOri=0 0 0 1 0 0 0 1 0 0 0 1] [lengths=10 20 30 40 50 60] [isTemp=false]"},
        // Lengths read from a file are taken as they are; missing ones keep 30.
        {"0 !ZARVO MARKER [lengths=5 -2]", false, "", "5 -2 30 30 30 30", 0, "",
         "0 !ZARVO MARKER [posOri=0 0 0 1 0 0 0 1 0 0 0 1] [lengths=5 -2 30 30 30 30] [isTemp=false]"},
        {"0 !ZARVO MARKER [name=Door] [isTemp=true] [posOri=10.5 0 -5 0 0 1 0 1 0 -1 0 0] [extra=1]", true, "Door",
         "30 30 30 30 30 30", 10.5, "",
         "0 !ZARVO MARKER [posOri=10.5 0 -5 0 0 1 0 1 0 -1 0 0] [lengths=30 30 30 30 30 30] [isTemp=true] "
         "[name=Door] [extra=1]"},
        {"0 !ZARVO MARKER [name=a] [name=b]", false, "a", "30 30 30 30 30 30",  0,
         "The property \"name\" is given more than once in the Zarvo meta \"MARKER\", only the first value is used.",
         "0 !ZARVO MARKER [posOri=0 0 0 1 0 0 0 1 0 0 0 1] [lengths=30 30 30 30 30 30] [isTemp=false] [name=a] "
         "[name=b]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // A new capture for each case keeps the warnings of one line out of the count of the next.
        zarvo_test::LogCapture log;
        std::unique_ptr<TLDLineBase> line = parse(c.line, log.sink());
        TMarkerMetaLine* m = asMarker(line);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->getMetaID(), 37);
        EXPECT_EQ(m->getTextState(), tsParsed);
        EXPECT_EQ(m->isTemp, c.isTemp);
        EXPECT_EQ(int(m->getLineKind()), c.isTemp ? 46 : 47);
        EXPECT_EQ(description(*m), c.isTemp ? "Zarvo temporary marker meta." : "Zarvo permanent marker meta.");
        EXPECT_EQ(u8(m->name), c.name);
        EXPECT_EQ(lengthsOf(*m), c.lengths);
        EXPECT_DOUBLE_EQ(m->posOri.pos().x, c.x);
        if (*c.warning) {
            EXPECT_EQ(log.count(), 1) << log.dump();
            EXPECT_TRUE(log.hasWarning(c.warning)) << log.dump();
        } else {
            EXPECT_EQ(log.count(), 0) << log.dump();
        }
        EXPECT_EQ(written(*m), c.line);
        EXPECT_EQ(rebuilt(*m), c.rebuilt);
        // The text of internal copies carries no isTemp: a copy reads back as permanent.
        TString copyText;
        // With false as the second argument isTemp is left out of the text.
        m->buildLineText(copyText, false);
        EXPECT_EQ(u8(copyText).find("isTemp"), std::string::npos);
    }
}

TEST(TMarkerMetaLine, ClassAnswers) {
    std::unique_ptr<TLDLineBase> line = parse("0 !ZARVO MARKER [isTemp=true] [name=x]", nullptr);
    TMarkerMetaLine* m = asMarker(line);
    // It is the temporary kind that keeps this marker out of the saved file.
    EXPECT_FALSE(m->isSavable());
    EXPECT_FALSE(m->continuesHeader(0, 1, gmContinueHeader));
    EXPECT_TRUE(m->isObject());
    EXPECT_TRUE(m->hasMatrix());
    EXPECT_TRUE(m->isSubFileRef());

    TMatrix moved;
    moved.setPos({1, 2, 3});
    // The matrix is applied to the copy's placement, so the origin moves to (1, 2, 3). The copy
    // keeps isTemp, name and lengths.
    std::unique_ptr<TLDLineBase> copy = m->clone(&moved, nullptr, nullptr, nullptr);
    TMarkerMetaLine* c = asMarker(copy);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->isTemp);
    EXPECT_EQ(u8(c->name), "x");
    EXPECT_EQ(c->posOri.pos(), TPoint3(1, 2, 3));
    EXPECT_EQ(written(*c), "0 !ZARVO MARKER [posOri=1 2 3 1 0 0 0 1 0 0 0 1] [lengths=30 30 30 30 30 30] "
                          "[isTemp=true] [name=x]");

    // Both kinds are made by the same class; the requested kind only decides isTemp.
    std::unique_ptr<TLDLineBase> temp = newMetaLineOfKind(lkMarkerTemp, nullptr, nullptr);
    std::unique_ptr<TLDLineBase> stat = newMetaLineOfKind(lkMarkerStat, nullptr, nullptr);
    EXPECT_TRUE(asMarker(temp)->isTemp);
    EXPECT_FALSE(asMarker(stat)->isTemp);
    EXPECT_EQ(lengthsOf(*asMarker(stat)), "30 30 30 30 30 30");

    FakeUi ui;
    EXPECT_TRUE(m->showPropsDialog(nullptr));
    EXPECT_EQ(ui.dialogs, std::vector<std::string>{"runMarkerPropsDlg Marker/ selection properties"});
}

TEST(TMarkerMetaLine, BoundsAndLengths) {
    std::unique_ptr<TLDLineBase> line = parse("0 !ZARVO MARKER [lengths=10 20 30 40 50 60]", nullptr);
    TMarkerMetaLine* m = asMarker(line);
    const TBoundBox* box = nullptr;
    ASSERT_TRUE(m->getBounds(box));
    // The lengths of the negative directions give the lower corner with their sign turned: -10,
    // -30, -50. The others, 20, 40 and 60, give the upper one.
    EXPECT_EQ(box->extMin(), TVec3(-10, -30, -50));
    EXPECT_EQ(box->extMax(), TVec3(20, 40, 60));

    // Moved by (100, 0, 0) and turned a quarter about Y: +X goes to -Z.
    TMatrix placed;
    // This maps a local point to x = 100 + z, y = y, z = -x. The local Z range -50 to 60 becomes X
    // 50 to 160, and the local X range -10 to 20 becomes Z -20 to 10.
    placed.set(100, 0, 0, 0, 0, 1, 0, 1, 0, -1, 0, 0);
    m->setMatrix(placed);
    EXPECT_EQ(m->getChangeState(), csChanged);
    // The bounds have to be fetched again, as they depend on the placement just set.
    m->getBounds(box);
    EXPECT_TRUE(box->extMin().sameAs(TVec3(50, -30, -20), 1e-4)) << box->extMin().toText().toUtf8();
    EXPECT_TRUE(box->extMax().sameAs(TVec3(160, 40, 10), 1e-4)) << box->extMax().toText().toUtf8();
    TBoundBox faces;
    TMatrix shift;
    shift.setPos({0, 1, 0});
    // The shift is applied on top of the marker's own placement: Y -30 to 40 becomes -29 to 41.
    m->getTransformedBounds(faces, &shift);
    EXPECT_TRUE(faces.extMin().sameAs(TVec3(50, -29, -20), 1e-4)) << faces.extMin().toText().toUtf8();
    EXPECT_TRUE(faces.extMax().sameAs(TVec3(160, 41, 10), 1e-4)) << faces.extMax().toText().toUtf8();

    // Lengths set by dragging are at least 18.
    EXPECT_TRUE(m->setLength(0, 5));
    EXPECT_EQ(m->lengths[0], 18);
    EXPECT_FALSE(m->setLength(0, 18));
    EXPECT_FALSE(m->setLength(6, 40));
    EXPECT_TRUE(m->setLength(5, 61));
    EXPECT_EQ(written(*m), "0 !ZARVO MARKER [posOri=100 0 0 0 0 1 0 1 0 -1 0 0] [lengths=18 20 30 40 50 61] "
                          "[isTemp=false]");
}

TEST(TMarkerMetaLine, OnlyModelsTakeMarkers) {
    zarvo_test::DocFixture docs;
    struct Case {
        const char* path;
        zarvo_test::DocOptions options;
        bool allowed;
    } cases[] = {
        {"\\tmp\\m.ldr", {}, true},
        {"\\lib\\parts\\p.dat", {2, true}, false},
        {"\\tpl\\t.ldr", {6, false}, false},
        {"\\tpl\\u.ldr", {7, false}, false},
    };
    std::unique_ptr<TLDLineBase> line = parse("0 !ZARVO MARKER", nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        TLDSubFile* s = docs.load(c.path, "0 x\n", c.options)->mainSubFile();
        // The text is made anew for each case, since an allowed marker must leave it empty.
        TString error;
        EXPECT_EQ(line->isAllowedInSubFile(s, &error), c.allowed);
        EXPECT_EQ(u8(error), c.allowed ? "" : "This kind of item is only allowed in models.");
    }
    TLDFile missing(TString("gone.ldr"), dkModel);
    // The error pointer is optional, so a caller that needs only the answer can pass null.
    EXPECT_FALSE(line->isAllowedInSubFile(missing.mainSubFile(), nullptr));
}

TEST(TMarkerMetaLine, TemporaryMarkersAreNotSaved) {
    zarvo_test::DocFixture docs;
    TLDFile* file = docs.load("\\tmp\\m.ldr",
                              "0 Model\n"
                              "0 !ZARVO MARKER [isTemp=true] [name=t]\n"
                              "0 !ZARVO MARKER [name=s]\n");
    TStringList list;
    file->getLines(list, false);
    // The subfile holds the temporary marker as well; it is only left out while the lines are
    // collected for saving. That is why lineAt(1) below still finds it although list[1] is the
    // other marker.
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(u8(list[1]), "0 !ZARVO MARKER [name=s]");

    // Made permanent by its dialog, it is written with isTemp=false.
    auto* temp = dynamic_cast<TMarkerMetaLine*>(file->mainSubFile()->lineAt(1));
    ASSERT_NE(temp, nullptr);
    temp->isTemp = false;
    // Setting the field alone does not mark the line, and an unchanged line is written from its
    // source text, which still says isTemp=true.
    temp->markChanged();
    file->getLines(list, false);
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(u8(list[1]), "0 !ZARVO MARKER [posOri=0 0 0 1 0 0 0 1 0 0 0 1] [lengths=30 30 30 30 30 30] "
                           "[isTemp=false] [name=t]");
}

// ---- geometry ----

TEST(TMarkerMesh, CountsAndPlaces) {
    // Each length is different, so a mix-up of two directions shows in the coordinates.
    const int lengths[6] = {20, 30, 40, 50, 60, 70};
    TMarkerMesh mesh;
    mesh.build(lengths);
    // Every outline point lies in one of the three planes and within the box.
    for (int i = 0; i < TMarkerMesh::outlineCount; ++i) {
        const TVec3& p = mesh.outline[i];
        const float inPlane[3] = {p.x, p.y, p.z};
        // The outline is stored as one loop after another, for the planes X = 0, Y = 0 and Z = 0.
        // Dividing the index by the loop size therefore gives the coordinate that has to be zero.
        EXPECT_EQ(inPlane[i / TMarkerMesh::loopPoints], 0.f) << i;
        EXPECT_TRUE(p.x >= -20 && p.x <= 30 && p.y >= -40 && p.y <= 50 && p.z >= -60 && p.z <= 70) << i;
    }
    // The arrow tips touch the faces: (30, 0, 0) in the loops of the planes Y = 0 and Z = 0.
    int tips = 0;
    for (const TVec3& p : mesh.outline)
        tips += p == TVec3(30, 0, 0);
    EXPECT_EQ(tips, 2);
    // Each face handle's tip is its face centre; the frame's normals follow its planes.
    for (int d = 0; d < 6; ++d)
        EXPECT_EQ(TPoint3(mesh.faceHandles[d][0].p[0]), markerAxisDirection(d) * lengths[d]) << d;
    // Triangles 0, 10 and 29 are samples from the three planes, one for each axis of the normal.
    EXPECT_EQ(mesh.frame[0].normal, TVec3(-1, 0, 0));
    EXPECT_EQ(mesh.frame[10].normal, TVec3(0, 1, 0));
    EXPECT_EQ(mesh.frame[29].normal, TVec3(0, 0, -1));
    // Face handles have the id 6000 plus the direction. Edge handles come in pairs from 6100 on,
    // so 6111 gives 11 / 2 = 5. Ids beyond either range, such as 6006 and 6112, give -1.
    EXPECT_EQ(markerHandleDirection(6005), 5);
    EXPECT_EQ(markerHandleDirection(6100), 0);
    EXPECT_EQ(markerHandleDirection(6111), 5);
    EXPECT_EQ(markerHandleDirection(6112), -1);
    EXPECT_EQ(markerHandleDirection(6006), -1);
}

// Shoots one ray in world space at the triangles it is given.
struct RayTester : TMarkerHitTester {
    RayTester(TPoint3 origin, TPoint3 dir) : origin(origin), dir(dir) {}
    bool passesBounds(const TBoundBox&) override { return boundsPass; }
    // Each entry already contains the ones below it, so the top of the stack alone takes a point
    // to world space.
    void pushMatrix(const TMatrix& m) override { stack.push_back(stack.empty() ? m : m * stack.back()); }
    void popMatrix() override { stack.pop_back(); }
    // Solves for the barycentric coordinates u and v of the point where the ray meets the
    // triangle's plane. The corners are first moved to world space, so a matrix must have been
    // pushed before.
    bool testTriangle(const TVec3& a, const TVec3& b, const TVec3& c, int pickId) override {
        TPoint3 p[3] = {TPoint3(a), TPoint3(b), TPoint3(c)};
        for (TPoint3& q : p)
            q.transform(stack.back());
        const TPoint3 e1 = p[1] - p[0], e2 = p[2] - p[0];
        const TPoint3 h = dir.cross(e2);
        const double det = e1.dot(h);
        // The ray runs parallel to the triangle or the triangle has no area; dividing by det would
        // give no usable result.
        if (std::fabs(det) < 1e-9)
            return false;
        const TPoint3 s = origin - p[0];
        const double u = s.dot(h) / det;
        const TPoint3 q = s.cross(e1);
        const double v = dir.dot(q) / det;
        // Points on an edge count as hits. The distance along the ray is not looked at, so it acts
        // as a line without ends.
        if (u < 0 || v < 0 || u + v > 1)
            return false;
        // Ids go into a set, so several triangles of one handle appear once, and the order of the
        // hits does not matter.
        ids.insert(pickId);
        return true;
    }
    // Tells the marker whether it was picked directly. If not, its handles report 0 like the
    // frame.
    bool isTopObject(const TLDLineBase*) const override { return top; }

    TPoint3 origin, dir;
    bool boundsPass = true;
    bool top = true;
    std::vector<TMatrix> stack;
    std::set<int> ids;
};

TEST(TMarkerMetaLine, HitTestReportsHandlesAndFrame) {
    std::unique_ptr<TLDLineBase> line = parse("0 !ZARVO MARKER [posOri=100 0 0 1 0 0 0 1 0 0 0 1]", nullptr);
    TMarkerMetaLine* m = asMarker(line);
    // The marker sits at x = 100 with lengths of 30, so a ray at x = 126 passes 26 units out on
    // +X. One at x = 160 passes 60 units out and misses the box.
    struct Case {
        TPoint3 origin, dir;
        bool top;
        bool hit;
        std::set<int> ids;
    } cases[] = {
        // Down the Z axis: the frame's centre square and the two Z face handles.
        {{100, 0, -500}, {0, 0, 1}, true, true, {0, 6004, 6005}},
        // Through the +X arrow head: its face handle only.
        {{126, 0, -500}, {0, 0, 1}, true, true, {6001}},
        // Beside the +X shaft towards +Y: the even edge handle of +X; beside it towards +Z: the odd one.
        {{117.5, 6, -500}, {0, 0, 1}, true, true, {6102}},
        {{117.5, -500, 6}, {0, 1, 0}, true, true, {6103}},
        // Through the shaft: frame only.
        {{110, 0, -500}, {0, 0, 1}, true, true, {0}},
        // Reached through a reference: handles report 0.
        {{126, 0, -500}, {0, 0, 1}, false, true, {0}},
        {{160, 0, -500}, {0, 0, 1}, true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.origin.x);
        RayTester tester(c.origin, c.dir);
        tester.top = c.top;
        EXPECT_EQ(m->hitTest(tester), c.hit);
        EXPECT_EQ(tester.ids, c.ids);
        // Every matrix pushed must be popped again, also when nothing was hit, or later objects
        // would be tested in the wrong place.
        EXPECT_TRUE(tester.stack.empty());
    }
    RayTester outside({100, 0, -500}, {0, 0, 1});
    outside.boundsPass = false;
    EXPECT_FALSE(m->hitTest(outside));
    // A failed bounds test ends the hit test before a triangle is reported.
    EXPECT_TRUE(outside.ids.empty());
}

// A view whose mouse lies at a fixed world point.
struct MouseView : TMarkerDragView {
    int hotPickId() const override { return hot; }
    // Projects the mouse onto the line, so its distance to the side has no effect. For a line
    // along X through (100, 0, 0), the mouse at (125.9, 3, 7) gives (125.9, 0, 0). Normalizing
    // makes the result independent of the length of direction.
    TPoint3 mouseOnLine(const TPoint3& origin, const TPoint3& direction) const override {
        const TPoint3 d = direction.normalized();
        return origin + d * (mouse - origin).dot(d);
    }
    int hot = -1;
    TPoint3 mouse;
};

// Plays mouse events to one marker and keeps view and placement between the steps. The marker is
// not owned, so its line has to outlive the drag.
struct Drag {
    TMarkerMetaLine* marker;
    MouseView view;
    TMatrix absolute;
    bool changed = false;

    bool step(int kind, TPoint3 mouse, bool modifier = false) {
        // dragHandle asks the view for the mouse, not the event, so the position has to be set
        // before the call.
        view.mouse = mouse;
        TMarkerDragEvent event;
        event.kind = kind;
        event.modifier = modifier;
        // Cleared for each step, because dragHandle need not write it when nothing changes.
        changed = false;
        marker->dragHandle(view, event, absolute, changed);
        return event.handled;
    }
};

TEST(TMarkerMetaLine, FaceHandleDragSetsOneLength) {
    std::unique_ptr<TLDLineBase> line = parse("0 !ZARVO MARKER [posOri=100 0 0 1 0 0 0 1 0 0 0 1]", nullptr);
    Drag drag{asMarker(line), {}, {}};
    drag.view.hot = 6001;
    // Grabbed 25.9 units out: truncated to 25, so the handle sits 5 behind the mouse.
    EXPECT_TRUE(drag.step(TMarkerDragEvent::press, {125.9, 3, 7}));
    EXPECT_TRUE(drag.changed);  // the hot handle changed
    EXPECT_EQ(drag.marker->dragHandleId, 6001);
    // The offset is the length of 30 minus the 25 grabbed. It is added on each move, so the handle
    // does not jump to the mouse when the drag begins.
    EXPECT_EQ(drag.marker->dragOffset, 5);
    // 135 lies 35 units from the origin at 100; with the offset of 5 the length becomes 40.
    EXPECT_TRUE(drag.step(TMarkerDragEvent::move, {135, 0, 0}));
    EXPECT_TRUE(drag.changed);
    EXPECT_EQ(lengthsOf(*drag.marker), "30 40 30 30 30 30");
    // Inwards past the origin the length stops at 18.
    drag.step(TMarkerDragEvent::move, {50, 0, 0});
    EXPECT_EQ(lengthsOf(*drag.marker), "30 18 30 30 30 30");
    // The length is already at its limit of 18, so the same move again reports no change.
    drag.step(TMarkerDragEvent::move, {50, 0, 0});
    EXPECT_FALSE(drag.changed);
    EXPECT_TRUE(drag.step(TMarkerDragEvent::release, {0, 0, 0}));
    EXPECT_EQ(drag.marker->dragHandleId, -1);
    // After the release no handle is held, so a move is not handled and the lengths stay.
    EXPECT_FALSE(drag.step(TMarkerDragEvent::move, {150, 0, 0}));
    EXPECT_EQ(lengthsOf(*drag.marker), "30 18 30 30 30 30");
    EXPECT_EQ(drag.marker->getChangeState(), csChanged);

    // No handle under the mouse: a press does nothing.
    drag.view.hot = 0;
    EXPECT_FALSE(drag.step(TMarkerDragEvent::press, {150, 0, 0}));
    EXPECT_EQ(drag.marker->dragHandleId, -1);
}

TEST(TMarkerMetaLine, EdgeHandleDragsScaleAllOrOneAxis) {
    // Handle 6103 belongs to +X with length 30. Grabbed at 20 it has an offset of 10, so a move to
    // 25 gives 35, a growth of 5. With the modifier the new length itself is set instead of the
    // growth being added. An odd handle affects all six lengths, an even one the two of its axis.
    struct Case {
        int handle;
        TPoint3 press, move;
        bool modifier;
        const char* lengths;
    } cases[] = {
        // Odd edge handle of +X: every length grows by the 5 units dragged, or all become 35.
        {6103, {20, 0, 0}, {25, 0, 0}, false, "25 35 45 55 65 75"},
        {6103, {20, 0, 0}, {25, 0, 0}, true, "35 35 35 35 35 35"},
        // Even edge handle of -Y: both Y faces grow by 10, or both become 50.
        {6104, {0, -35, 0}, {0, -45, 0}, false, "20 30 50 60 60 70"},
        {6104, {0, -35, 0}, {0, -45, 0}, true, "20 30 50 50 60 70"},
        // The odd handle of -X dragged 15 units inwards: the short lengths stop at 18.
        {6101, {-20, 0, 0}, {-5, 0, 0}, false, "18 18 25 35 45 55"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lengths);
        std::unique_ptr<TLDLineBase> line = parse("0 !ZARVO MARKER [lengths=20 30 40 50 60 70]", nullptr);
        Drag drag{asMarker(line), {}, {}};
        drag.view.hot = c.handle;
        drag.step(TMarkerDragEvent::press, c.press);
        EXPECT_TRUE(drag.step(TMarkerDragEvent::move, c.move, c.modifier));
        EXPECT_TRUE(drag.changed);
        EXPECT_EQ(lengthsOf(*drag.marker), c.lengths);
    }
}

TEST(TMarkerMetaLine, DragFollowsTheMarkersPlacement) {
    // The marker turned so that its +X points along world -Z, inside a subfile placed at z = 1000.
    std::unique_ptr<TLDLineBase> line =
        parse("0 !ZARVO MARKER [posOri=0 0 0 0 0 1 0 1 0 -1 0 0]", nullptr);
    Drag drag{asMarker(line), {}, {}};
    // The placement of the subfile comes on top of the marker's own, so the drag axis starts at
    // (0, 0, 1000) and runs towards smaller z.
    drag.absolute.setPos({0, 0, 1000});
    drag.view.hot = 6001;
    // The press lies 30 units along the axis, exactly the length of +X, so the offset is 0; the 4
    // units in x and y fall away in the projection. The move to 958 then gives 42.
    drag.step(TMarkerDragEvent::press, {4, 4, 1000 - 30});
    EXPECT_EQ(drag.marker->dragOffset, 0);
    drag.step(TMarkerDragEvent::move, {0, 0, 1000 - 42});
    EXPECT_EQ(lengthsOf(*drag.marker), "30 42 30 30 30 30");
}

struct BoxFrustum : TMarkerFrustum {
    bool testsLinesSingly() const override { return singly; }
    // Notes the radius, so a test can check both its size and how often it was asked for.
    bool sphereInside(const TPoint3&, double radius) override {
        radii.push_back(radius);
        return sphere;
    }
    bool culls(const TBoundBox&) override { return cull; }
    void pushMatrix(const TMatrix& m) override { stack.push_back(stack.empty() ? m : m * stack.back()); }
    void popMatrix() override { stack.pop_back(); }
    // The marker hands over local points; the top matrix brings them to world space, where they
    // are compared with the box from lo to hi.
    bool pointInside(const TVec3& p) override {
        TPoint3 q(p);
        q.transform(stack.back());
        return q.x >= lo.x && q.x <= hi.x && q.y >= lo.y && q.y <= hi.y && q.z >= lo.z && q.z <= hi.z;
    }
    // By default nothing is refused and the box is practically endless, so a test sets only the
    // condition it is about.
    bool singly = false, sphere = true, cull = false;
    TPoint3 lo{-1e9, -1e9, -1e9}, hi{1e9, 1e9, 1e9};
    std::vector<TMatrix> stack;
    std::vector<double> radii;
};

TEST(TMarkerMetaLine, RectangleSelectionTestsTheOutline) {
    std::unique_ptr<TLDLineBase> line = parse("0 !ZARVO MARKER [posOri=100 0 0 1 0 0 0 1 0 0 0 1]", nullptr);
    TMarkerMetaLine* m = asMarker(line);
    BoxFrustum all;
    EXPECT_TRUE(m->intersectsFrustum(all, nullptr));
    ASSERT_EQ(all.radii.size(), 1u);
    // The sphere has to reach the far corner of the box: with lengths of 30 that is the root of 3
    // * 30 * 30, about 51.96.
    EXPECT_NEAR(all.radii[0], std::sqrt(3.0) * 30, 1e-3);
    EXPECT_TRUE(all.stack.empty());

    BoxFrustum tip;  // only the +X arrow tip (130, 0, 0)
    tip.lo = {129, -1, -1};
    tip.hi = {131, 1, 1};
    EXPECT_TRUE(m->intersectsFrustum(tip, nullptr));
    TMatrix up;
    up.setPos({0, 5, 0});
    // The extra matrix lifts the tip to y = 5, outside the range of -1 to 1, and no other outline
    // point takes its place.
    EXPECT_FALSE(m->intersectsFrustum(tip, &up));

    // Each round sets one reason for refusal and leaves the others passing: lines tested singly,
    // the sphere outside, the box culled. Any of them alone must be enough, and the matrix stack
    // must be balanced on each of these paths.
    for (int k = 0; k < 3; ++k) {
        BoxFrustum refused;
        refused.singly = k == 0;
        refused.sphere = k != 1;
        refused.cull = k == 2;
        EXPECT_FALSE(m->intersectsFrustum(refused, nullptr)) << k;
        EXPECT_TRUE(refused.stack.empty());
    }
}

TEST(TMarkerMetaLine, OutlineStateDecidesRebuilds) {
    std::unique_ptr<TLDLineBase> line = parse("0 !ZARVO MARKER", nullptr);
    TMarkerMetaLine* m = asMarker(line);
    // Each call compares with the state stored by the one before and then stores its own, so the
    // order of these lines matters. True means that the outline has to be built again.
    EXPECT_TRUE(m->takeOutlineState(1, false));  // first drawing
    EXPECT_FALSE(m->takeOutlineState(1, false));
    EXPECT_TRUE(m->takeOutlineState(1, true));
    EXPECT_TRUE(m->takeOutlineState(-1, true));
    m->setLength(0, 40);
    // The arguments are the same as before; the new length alone asks for the rebuild. Dropping
    // the render data below has the same effect, and it lasts for one call.
    EXPECT_TRUE(m->takeOutlineState(-1, true));
    m->resetRenderData();
    EXPECT_TRUE(m->takeOutlineState(-1, true));
    EXPECT_FALSE(m->takeOutlineState(-1, true));
}

}  // namespace
