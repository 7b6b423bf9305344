// Render lists of a subfile: the content walk filing mesh instances into groups, transparency,
// placeholders while content arrives, the walk path, stale lists after line deletion, the
// frame preparation and the notification reactions.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "foundation/TBoundVolume.h"
#include "ldraw/library/TLDrawColor.h"
#include "ldraw/library/TLDrawManager.h"
#include "ldraw/model/DocFixture.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDSubFile.h"
#include "render/TRenderLists.h"
#include "render/TSubFileDrawWalk.h"
#include "render/TSubFileRenderPrep.h"
#include "render/ListDocs.h"
#include "support/LogCapture.h"

namespace {

using rendertest::ListDocs;
using rendertest::ref;

// Only editorView is switched on and the other flags keep their defaults; tests pass {} instead
// where they want a view that is not an editing one.
TLDSubFileRenderHelper::Flags editor() {
    TLDSubFileRenderHelper::Flags f;
    f.editorView = true;
    return f;
}

// Each call makes a settings object of its own, so two helpers over one model can differ in
// method. In the filing test, 1 sends see-through placements to transparentItems() and 0 leaves
// them among the faces.
std::shared_ptr<const TLDrawSettings> transparency(int method) {
    auto s = std::make_shared<TLDrawSettings>();
    s->transparencyMethod = method;
    return s;
}


// Adds up the items of the groups of one kind, so the result counts placements however they are
// split: two bricks and a plate give 3 from 2 groups.
int itemsIn(const TLDSubFileRenderHelper& h, TRenderListKind kind) {
    int n = 0;
    for (int g = 0; g < h.groupCount(kind); ++g)
        n += int(h.group(kind, g).items.size());
    return n;
}

TEST(RenderLists, PlacementsOfOnePartShareOneGroupPerKindAcrossHelpers) {
    ListDocs docs;
    TLDSubFile* brick = docs.part("brick.dat", 4);
    TLDSubFile* plate = docs.part("plate.dat", 4);
    // ref() takes the colour, the x position and the file name. The plate stands between the two
    // bricks, so grouping has to gather items that are not neighbours in the file.
    TLDSubFile* model =
        docs.load("\\tmp\\m.ldr", ref(1, 0, "brick.dat") + ref(2, 40, "plate.dat") + ref(3, 80, "brick.dat"))
            ->mainSubFile();
    TLDSubFileRenderHelper a(model, editor());
    TLDSubFileRenderHelper b(model, {});
    ASSERT_TRUE(a.refresh());
    // Another helper's rebuild moves the list generation: the slots the meshes cached for a are
    // ignored when a builds again.
    ASSERT_TRUE(b.refresh());
    // The model is unchanged, so without this call the next refresh could keep a's lists and the
    // grouping would not run a second time.
    a.invalidate();
    ASSERT_TRUE(a.refresh());
    for (TLDSubFileRenderHelper* h : {&a, &b}) {
        for (TRenderListKind kind : {rlFaces, rlEdges}) {
            // Groups stand in the order their mesh is first met, brick then plate, and items
            // inside a group keep file order, which is why items[1] is the placement at x 80.
            ASSERT_EQ(h->groupCount(kind), 2) << kind;
            const TRenderListGroup& first = h->group(kind, 0);
            ASSERT_EQ(first.items.size(), 2u);
            EXPECT_EQ(first.items[0]->mesh, renderMeshOf(brick));
            EXPECT_EQ(first.items[1]->mesh, renderMeshOf(brick));
            EXPECT_EQ(first.items[1]->matrix.pos().x, 80);
            ASSERT_EQ(h->group(kind, 1).items.size(), 1u);
            EXPECT_EQ(h->group(kind, 1).items[0]->mesh, renderMeshOf(plate));
        }
        EXPECT_EQ(h->groupCount(rlTexturedFaces), 0);
        EXPECT_EQ(h->groupCount(rlConEdges), 0);
        // A placement is one item even though it is filed under both faces and edges: 3 items, not
        // 6.
        EXPECT_EQ(h->itemCount(), 3);
    }
}

TEST(RenderLists, TransparencyFilingByInstanceColourAndMethod) {
    ListDocs docs;
    // plain.dat is made in colour 16 and takes the colour of its reference; glass.dat is fixed to
    // 36 and stays transparent although its reference says 4.
    docs.part("plain.dat", 16);
    docs.part("glass.dat", 36);
    TLDSubFile* model = docs.load("\\tmp\\m.ldr", ref(4, 0, "plain.dat") + ref(36, 40, "plain.dat") +
                                                       ref(4, 80, "glass.dat"))
                            ->mainSubFile();
    const TLDrawColor* red = docs.getColor(4);
    const TLDrawColor* clear = docs.getColor(36);

    TLDSubFileRenderHelper alpha(model, {});
    alpha.setSettings(transparency(1));
    ASSERT_TRUE(alpha.refresh());
    ASSERT_EQ(alpha.itemCount(), 3);
    // The groups hold pointers to the helper's items, so the checks below compare addresses.
    // Nothing may refresh alpha between taking these references and using them.
    const TRenderListItem& opaque16 = alpha.item(0);
    const TRenderListItem& trans16 = alpha.item(1);
    const TRenderListItem& glass = alpha.item(2);
    EXPECT_EQ(opaque16.color, red);
    EXPECT_EQ(trans16.color, clear);
    // Faces: only the opaque placement of the colour-16 part; the glass part has no opaque faces.
    ASSERT_EQ(alpha.groupCount(rlFaces), 1);
    ASSERT_EQ(alpha.group(rlFaces, 0).items.size(), 1u);
    EXPECT_EQ(alpha.group(rlFaces, 0).items[0], &opaque16);
    ASSERT_EQ(alpha.transparentItems().size(), 2u);
    EXPECT_EQ(alpha.transparentItems()[0], &trans16);
    EXPECT_EQ(alpha.transparentItems()[1], &glass);
    // Edges are drawn for every placement.
    EXPECT_EQ(itemsIn(alpha, rlEdges), 3);

    TLDSubFileRenderHelper stipple(model, {});
    stipple.setSettings(transparency(0));
    ASSERT_TRUE(stipple.refresh());
    // With method 0 nothing is set apart for sorted drawing, so all three placements are filed as
    // faces, glass included.
    EXPECT_TRUE(stipple.transparentItems().empty());
    EXPECT_EQ(itemsIn(stipple, rlFaces), 3);
}

TEST(RenderLists, RebuildsEveryRefreshWhileContentArrivesThenOnce) {
    ListDocs docs;
    TLDFile* partFile = docs.load("\\lib\\parts\\late.dat", "3 16 0 0 0 1 0 0 0 1 0\n", {1, true});
    TLDSubFile* late = partFile->mainSubFile();
    late->setLevel(2, true);
    late->settleLoadState();
    ASSERT_EQ(late->loadState(), lsNeedsPrep);
    TLDSubFile* model = docs.load("\\tmp\\m.ldr", ref(4, 0, "late.dat"))->mainSubFile();

    TLDSubFileRenderHelper h(model, {});
    // False means the lists are incomplete: the part still waits for its mesh. Its placement is an
    // item all the same and carries the preparing placeholder meanwhile.
    EXPECT_FALSE(h.refresh());
    ASSERT_EQ(h.placeholderItems().size(), 1u);
    EXPECT_EQ(h.placeholderItems()[0]->placeholder, renderPlaceholder(phPreparing));
    EXPECT_EQ(h.itemCount(), 1);
    // Later checks use differences from this tally, so the test does not depend on how many builds
    // the first refresh took.
    const int afterFirst = h.rebuildTally();
    EXPECT_FALSE(h.refresh());
    EXPECT_FALSE(h.refresh());
    // Incomplete lists are built again by each refresh without any notification: two calls, two
    // rebuilds.
    EXPECT_EQ(h.rebuildTally(), afterFirst + 2);

    TRenderMeshSettings settings;
    auto mesh = std::make_unique<TRenderMesh>(late, true, true, settings);
    mesh->beginDirect(3, 0, 1, 0, 0, 0, false, nullptr);
    mesh->addTriangleIdx(mesh->addVertex(TVec3(0, 0, 0), TVec3(0, 1, 0)),
                         mesh->addVertex(TVec3(1, 0, 0), TVec3(0, 1, 0)),
                         mesh->addVertex(TVec3(0, 0, 1), TVec3(0, 1, 0)), TLDrawColorRef(16));
    ASSERT_TRUE(mesh->finishDirect());
    ListDocs::arrive(late, std::move(mesh));

    EXPECT_TRUE(h.refresh());
    // One more build picks up the mesh. That build is complete, so the two refreshes after it
    // leave the tally at afterFirst + 3.
    EXPECT_EQ(h.rebuildTally(), afterFirst + 3);
    EXPECT_TRUE(h.placeholderItems().empty());
    EXPECT_EQ(itemsIn(h, rlFaces), 1);
    EXPECT_TRUE(h.refresh());
    EXPECT_TRUE(h.refresh());
    EXPECT_EQ(h.rebuildTally(), afterFirst + 3);
    EXPECT_FALSE(h.stale());
}

TEST(RenderLists, MissingAndFailedContentShowsPlaceholdersAndIsComplete) {
    ListDocs docs;
    TLDSubFile* model = docs.load("\\tmp\\m.ldr", ref(4, 0, "nowhere.dat"))->mainSubFile();
    TLDSubFileRenderHelper h(model, {});
    // A file that cannot be found counts as settled, unlike one still being prepared: refresh()
    // reports complete lists instead of asking for another try.
    EXPECT_TRUE(h.refresh());
    ASSERT_EQ(h.placeholderItems().size(), 1u);
    EXPECT_EQ(h.placeholderItems()[0]->placeholder, renderPlaceholder(phMissing));

    // Its box is the placeholder's box placed by the reference.
    TBoundBox box;
    // A null matrix leaves the box in the model's own coordinates, step 0 sets no limit and -1
    // excludes no line here.
    EXPECT_TRUE(calcSubFileBounds(*model, box, nullptr, 0, -1, nullptr));
    ASSERT_TRUE(box.valid);
    EXPECT_FLOAT_EQ(box.extMin().x, renderPlaceholder(phMissing)->box.extMin().x);
}

// main -> sub1 -> sub2 -> part: the mesh is three references deep.
const char* const kNested =
    "0 FILE main.ldr\n1 1 10 0 0 1 0 0 0 1 0 0 0 1 sub1.ldr\n"
    "0 FILE sub1.ldr\n1 2 0 20 0 1 0 0 0 1 0 0 0 1 sub2.ldr\n"
    "0 FILE sub2.ldr\n1 16 0 0 30 1 0 0 0 1 0 0 0 1 deep.dat\n";

TEST(RenderLists, ItemsKnowTheirSelectableReferenceByMode) {
    ListDocs docs;
    docs.part("deep.dat", 16);
    TLDFile* f = docs.load("\\tmp\\nest.mpd", kNested);
    TLDSubFile* top = f->mainSubFile();
    TLDLineBase* topRef = top->lineAt(1);
    TLDLineBase* innermost = f->subFiles()[2]->lineAt(1);
    ASSERT_TRUE(topRef && topRef->isSubFileRef());
    ASSERT_TRUE(innermost && innermost->isSubFileRef());

    struct Case {
        int interactionMode;
        TLDLineBase* topLine;
    } cases[] = {{1, topRef}, {2, innermost}};
    // One mesh is reached through three references, and the mode decides which of them a selection
    // refers to: mode 1 gives the reference in the root, mode 2 the one nearest the part.
    // item.line is the innermost one in both.
    for (const Case& c : cases) {
        TLDSubFileRenderHelper h(top, editor());
        TRenderSessionState session;
        session.hasSession = true;
        session.interactionMode = c.interactionMode;
        h.setSessionState(session);
        ASSERT_TRUE(h.refresh());
        ASSERT_EQ(h.itemCount(), 1);
        const TRenderListItem& item = h.item(0);
        EXPECT_EQ(item.topLine, c.topLine) << "mode " << c.interactionMode;
        EXPECT_EQ(item.line, innermost);
        // The matrix is the whole chain; colour 16 inherits the colour of sub1's reference.
        EXPECT_EQ(item.matrix.pos().x, 10);
        EXPECT_EQ(item.matrix.pos().y, 20);
        EXPECT_EQ(item.matrix.pos().z, 30);
        EXPECT_EQ(item.color, docs.getColor(2));
        // The path describes a walk in progress, so it has to be unwound once the lists are built.
        EXPECT_TRUE(h.walkPath().empty());
    }
}

TEST(RenderLists, DeletedLineNeverReachedThroughOldLists) {
    ListDocs docs;
    docs.part("brick.dat", 4);
    TLDSubFile* model =
        docs.load("\\tmp\\m.ldr", ref(1, 0, "brick.dat") + ref(2, 40, "brick.dat"))->mainSubFile();
    TLDSubFileRenderHelper h(model, editor());
    TRenderSessionState session;
    session.hasSession = true;
    session.selectionStamp = 5;
    h.setSessionState(session);
    ASSERT_TRUE(h.refresh());
    ASSERT_EQ(h.itemCount(), 2);
    TLDLineBase* kept = model->lineAt(1);
    // A line counts as selected when its stamp equals the session's selectionStamp, 5 here.
    kept->selectStamp = 5;
    const int tally = h.rebuildTally();

    model->delLine(0, false);  // the line of item 0 is deleted now

    // The next frame rebuilds before anything reads the items (ASan would see the freed line).
    ASSERT_TRUE(h.refresh());
    // The deletion alone must lead to a rebuild: the test calls neither invalidate() nor
    // onNotify().
    EXPECT_GT(h.rebuildTally(), tally);
    ASSERT_EQ(h.itemCount(), 1);
    EXPECT_EQ(h.item(0).topLine, kept);
    h.updateInstances();
    EXPECT_TRUE(h.isSelected(h.item(0)));
}

TEST(RenderLists, StepLimitAndVisibilityBitsChooseTheLines) {
    ListDocs docs;
    docs.part("brick.dat", 4);
    TLDFile* f = docs.load("\\tmp\\steps.mpd",
                           "0 FILE main.ldr\n" + ref(1, 0, "sub.ldr") + "0 STEP\n" + ref(1, 100, "brick.dat") +
                               "0 STEP\n" + ref(1, 200, "brick.dat") +
                               "0 FILE sub.ldr\n" + ref(1, 0, "brick.dat") + "0 STEP\n" + ref(1, 5, "brick.dat"));
    TLDSubFile* top = f->mainSubFile();
    TLDSubFile* sub = f->subFiles()[1];
    auto countWith = [&](int stepLimit, bool editorView) {
        // A new helper for each count, so no result leans on lists built for an earlier step limit
        // or visibility.
        TLDSubFileRenderHelper h(top, editorView ? editor() : TLDSubFileRenderHelper::Flags{});
        h.setStepLimit(stepLimit);
        EXPECT_TRUE(h.refresh());
        return h.itemCount();
    };
    // The submodel gives two bricks and the root two more; limit 0 means no limit.
    EXPECT_EQ(countWith(0, false), 4);
    // Step 1 of the root only; the submodel is drawn whole.
    EXPECT_EQ(countWith(1, false), 2);
    // Step 2 adds the root's brick at x 100 to the submodel's two; the one at x 200 belongs to
    // step 3.
    EXPECT_EQ(countWith(2, false), 3);

    // Bit 1 (drawn as a reference) clear on a line of the submodel; bit 2 (drawn while its
    // subfile is edited) clear on a root line: an editing view honours bit 2 for root lines.
    sub->lineAt(3)->visibility = 2;
    top->lineAt(5)->visibility = 1;
    // A view that is not editing loses only the submodel's second brick, 4 - 1; an editing one
    // loses the root's last brick too, 4 - 2.
    EXPECT_EQ(countWith(0, false), 3);
    EXPECT_EQ(countWith(0, true), 2);
}

TEST(RenderLists, BoundsOfAModelComeFromItsReferencesUpToTheStep) {
    ListDocs docs;
    docs.part("brick.dat", 4);
    TLDSubFile* model =
        docs.load("\\tmp\\m.ldr", ref(1, 0, "brick.dat") + ref(1, 40, "brick.dat") + "0 STEP\n" + ref(1, 90, "brick.dat"))
            ->mainSubFile();
    TBoundBox box;
    TMatrix up;
    up.translate(0, 100, 0);
    // Step limit 1 takes the references at x 0 and 40. The brick reaches from -1 to 1, so x runs
    // from -1 to 41, and the matrix moves the largest y from 1 to 101.
    EXPECT_TRUE(calcSubFileBounds(*model, box, &up, 1, -1, nullptr));
    ASSERT_TRUE(box.valid);
    EXPECT_FLOAT_EQ(box.extMin().x, -1);
    EXPECT_FLOAT_EQ(box.extMax().x, 41);
    EXPECT_FLOAT_EQ(box.extMax().y, 101);
    EXPECT_TRUE(calcSubFileBounds(*model, box, nullptr, 0, -1, nullptr));
    EXPECT_FLOAT_EQ(box.extMax().x, 91);
    // A line carrying the excluded tag is left out.
    model->lineAt(3)->excludeTag = 7;
    // The same box is passed again and its maximum shrinks from 91 to 41, so the call starts the
    // box afresh instead of adding to what it holds.
    EXPECT_TRUE(calcSubFileBounds(*model, box, nullptr, 0, 7, nullptr));
    EXPECT_FLOAT_EQ(box.extMax().x, 41);
}

TEST(RenderLists, SelectionBoundsGiveTheScreenRectangle) {
    ListDocs docs;
    docs.part("brick.dat", 4);
    TLDSubFile* model = docs.load("\\tmp\\m.ldr", ref(1, 0, "brick.dat"))->mainSubFile();
    TLDSubFileRenderHelper h(model, editor());
    TRenderSessionState session;
    session.hasSession = true;
    session.selectionStamp = 9;
    h.setSessionState(session);
    h.setTrackSelBounds(true);
    h.setView(TMatrix(), 0);
    ASSERT_TRUE(h.refresh());
    // Stamped after the lists were built: selecting a line needs no rebuild, as updateInstances()
    // picks up the stamp and collects the selection's bounds.
    model->lineAt(0)->selectStamp = 9;
    h.updateInstances();
    EXPECT_FALSE(h.needTransform());
    EXPECT_EQ(h.selBoundsCount(), 1);
    int rect[4];
    // The brick spans -1 to 1 in x under an identity view, and its rectangle covers the whole 200
    // by 100 screen.
    h.getScreenRect(200, 100, rect);
    EXPECT_EQ(rect[0], 0);
    EXPECT_EQ(rect[1], 0);
    EXPECT_EQ(rect[2], 200);
    EXPECT_EQ(rect[3], 100);
}

TEST(RenderLists, InstancesNearerThanTheClipPlaneAreHiddenAndSortedFarthestFirst) {
    ListDocs docs;
    docs.part("glass.dat", 36);
    TLDSubFile* model =
        docs.load("\\tmp\\m.ldr", "1 36 0 0 -100 1 0 0 0 1 0 0 0 1 glass.dat\n"
                                  "1 36 0 0 -300 1 0 0 0 1 0 0 0 1 glass.dat\n"
                                  "1 36 0 0 -0.5 1 0 0 0 1 0 0 0 1 glass.dat\n")
            ->mainSubFile();
    TLDSubFileRenderHelper h(model, editor());
    // The view is the identity and looks along -z with the clip distance at 10: z -100 and -300
    // lie beyond it, z -0.5 is nearer and gets hidden.
    h.setView(TMatrix(), 10);
    ASSERT_TRUE(h.refresh());
    h.updateInstances();
    ASSERT_EQ(h.itemCount(), 3);
    EXPECT_TRUE(h.item(0).visible);
    EXPECT_TRUE(h.item(1).visible);
    EXPECT_FALSE(h.item(2).visible);
    h.sortTransparent(nullptr);
    ASSERT_EQ(h.sortedCount(), 3);
    // The order by depth is -300, -100, -0.5, so blending lays nearer glass over farther glass.
    // The hidden item keeps its place in the sorted list; its visible flag is what tells it apart.
    EXPECT_EQ(h.sortedItem(0), &h.item(1));
    EXPECT_EQ(h.sortedItem(1), &h.item(0));
    EXPECT_EQ(h.sortedItem(2), &h.item(2));
    EXPECT_FALSE(h.needSort());
}

TEST(RenderLists, NotificationsMakeTheListsStaleAsTabled) {
    ListDocs docs;
    // Neither document holds references, so the first refresh completes with empty lists and each
    // case starts from lists that are not stale.
    TLDSubFile* model = docs.load("\\tmp\\m.ldr", "0 empty\n")->mainSubFile();
    TLDSubFile* other = docs.load("\\tmp\\o.ldr", "0 other\n")->mainSubFile();
    struct Case {
        int kind, value;
        const TLDSubFile* subFile;
        int step;
        bool ownSession;
        bool stale, redraw;
    } cases[] = {
        {16, 0, nullptr, 0, false, true, false},  {66, 0, nullptr, 0, false, true, true},
        {26, 0, other, 0, false, false, false},   {26, 0, model, 0, false, true, true},
        {57, 9, nullptr, 0, false, false, false}, {57, 10, nullptr, 0, false, true, true},
        {64, 0, nullptr, 0, false, false, false},  // step unchanged
        {64, 0, nullptr, 3, false, true, false},  {38, 22, nullptr, 0, true, true, false},
        {38, 22, nullptr, 0, false, false, false}, {99, 0, nullptr, 0, false, false, false},
    };
    for (const Case& c : cases) {
        TLDSubFileRenderHelper h(model, editor());
        h.refresh();
        ASSERT_FALSE(h.stale());
        // The return value asks for a redraw and is separate from staleness: kind 16 makes the
        // lists stale without one. The other arguments matter too: kind 57 reacts to 10 but not to
        // 9, kind 26 to this model but not to the other, and kind 38 with 22 only when ownSession
        // is set.
        EXPECT_EQ(h.onNotify(c.kind, c.value, c.subFile, c.step, c.ownSession), c.redraw) << c.kind;
        EXPECT_EQ(h.stale(), c.stale) << c.kind << " value " << c.value;
    }
}

}  // namespace

namespace {

// A hostile document: subfile i references subfile i + 1, 3,000 levels deep, the last one
// references the first and a part. The cycle check cuts the chain before the walks recurse.
TEST(RenderLists, ChainsFarDeeperThanRealModelsEndTheWalks) {
    ListDocs docs;
    zarvo_test::LogCapture log(logLevelError);
    docs.part("brick.dat", 4);
    TLDFile* file =
        docs.load("\\tmp\\deep.mpd", zarvo_test::nestedMpd(3000, 1, "", ref(1, 0, "s0.ldr") + ref(1, 0, "brick.dat")));
    TLDSubFile* top = file->mainSubFile();
    TLDSubFileRenderHelper h(top, {});
    // A cut chain counts as complete, so the lists do not stay in the state that is rebuilt on
    // each refresh.
    EXPECT_TRUE(h.refresh());
    // The part lies beyond the cut; the cut reference shows the missing placeholder.
    ASSERT_EQ(h.itemCount(), 1);
    ASSERT_EQ(h.placeholderItems().size(), 1u);
    EXPECT_EQ(h.placeholderItems()[0]->placeholder, renderPlaceholder(phMissing));
    TBoundBox box;
    // The bounds walk has to end at the same cut as the list walk, so its box is that of the
    // missing placeholder.
    EXPECT_TRUE(calcSubFileBounds(*top, box, nullptr, 0, -1, nullptr));
    EXPECT_FLOAT_EQ(box.extMax().y, renderPlaceholder(phMissing)->box.extMax().y);
    EXPECT_FALSE(log.messages(logLevelError).empty());
}

}  // namespace

namespace {

// The working-part preview: a helper shows the part's subfile, or its template line as the draw
// object; setting the same part again keeps the lists; a part that goes away (its subfile
// deleted, its template line taken out) is dropped instead of being drawn through a stale pointer.
TEST(RenderLists, WorkingPartPreviewFollowsThePartAndDropsOneThatGoesAway) {
    ListDocs docs;
    TLDSubFile* brick = docs.part("brick.dat", 4);
    TLDSubFile* model = docs.load("\\tmp\\wp.ldr", ref(1, 0, "brick.dat"))->mainSubFile();
    TLDSubFile* templates = docs.load("\\tmp\\tpl.ldr", "3 4 0 0 0 1 0 0 0 1 0\n")->mainSubFile();
    TLDLineBase* triangle = templates->lineAt(0);

    // The pair holds a subfile and a template line; with only the subfile set there is no draw
    // object.
    TLDSubFileRenderHelper h(TRenderWorkPart{brick, nullptr}, {});
    EXPECT_EQ(h.subFile(), brick);
    EXPECT_EQ(h.drawObject(), nullptr);
    ASSERT_NE(h.workPart(), nullptr);
    h.refresh();
    const int tally = h.rebuildTally();
    const bool stale = h.stale();
    h.setWorkPart(TRenderWorkPart{brick, nullptr});
    // Setting an equal part must be free of cost: neither the tally nor the staleness may move.
    EXPECT_EQ(h.rebuildTally(), tally);
    EXPECT_EQ(h.stale(), stale);

    h.setWorkPart(TRenderWorkPart{nullptr, triangle});
    // The tally has already grown inside setWorkPart(), before any refresh.
    EXPECT_GT(h.rebuildTally(), tally);
    EXPECT_EQ(h.subFile(), nullptr);
    EXPECT_EQ(h.drawObject(), triangle);
    // A template line with a subfile is shown by the subfile.
    h.setWorkPart(TRenderWorkPart{brick, triangle});
    EXPECT_EQ(h.subFile(), brick);
    EXPECT_EQ(h.drawObject(), nullptr);
    h.setWorkPart(TRenderWorkPart{nullptr, triangle});

    templates->delLine(0, false);  // the template line is taken out and deleted
    // Nobody calls h between the deletion and this check, so the helper has to notice the lost
    // line by itself; afterwards its accessors return null.
    EXPECT_EQ(h.workPart(), nullptr);
    EXPECT_EQ(h.drawObject(), nullptr);
    EXPECT_EQ(h.subFile(), nullptr);

    h.setWorkPart(TRenderWorkPart{brick, nullptr});
    // The notice is made by hand and brick stays alive, which lets the test set it again further
    // down. takeChange() has to drop the part on the notice alone.
    TLDChange gone;
    gone.kind = ckSubFileGone;
    gone.file = brick->file();
    gone.subFile = brick;
    h.takeChange(gone);
    EXPECT_EQ(h.workPart(), nullptr);
    EXPECT_EQ(h.subFile(), nullptr);

    h.setWorkPart(TRenderWorkPart{brick, nullptr});
    // Handing over a model ends the preview: the working part is dropped, model becomes the shown
    // subfile, and the next refresh lists its single reference.
    h.releaseCache(model);
    EXPECT_EQ(h.workPart(), nullptr);
    EXPECT_EQ(h.subFile(), model);
    ASSERT_TRUE(h.refresh());
    EXPECT_EQ(h.itemCount(), 1);
}

}  // namespace
