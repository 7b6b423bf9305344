// Invalidation per subfile: a write marks the lines of a helper's subfile whose walk met the
// changed subfile, and refresh() walks only those again; an edited part lets its mesh go, and
// the meshes of the parts that use it, and no others.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDGeometryLines.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDSubFile.h"
#include "render/ListDocs.h"
#include "render/TRenderLists.h"
#include "render/TSubFileRenderPrep.h"

namespace {

using rendertest::ListDocs;
using rendertest::ref;

// The items of the helper that the line of its own subfile placed.
int itemsOf(const TLDSubFileRenderHelper& h, const TLDLineBase* root) {
    int n = 0;
    for (int i = 0; i < h.itemCount(); ++i)
        n += h.item(i).rootLine == root;
    return n;
}

// Every item of every group is one of the helper's items (nothing left pointing at a dropped one).
bool groupsHoldOnlyLiveItems(const TLDSubFileRenderHelper& h) {
    for (TRenderListKind kind : {rlFaces, rlTexturedFaces, rlEdges, rlConEdges})
        for (int g = 0; g < h.groupCount(kind); ++g) {
            const auto& items = h.group(kind, g).items;
            if (items.empty())
                return false;
            for (const TRenderListItem* item : items) {
                bool live = false;
                for (int i = 0; i < h.itemCount() && !live; ++i)
                    live = &h.item(i) == item;
                if (!live || item->mesh != items.front()->mesh)
                    return false;
            }
        }
    return true;
}

TMatrix renderInvalidationAt(double x) {
    TMatrix m;
    m.setPos(TPoint3(x, 0, 0));
    return m;
}

}  // namespace

TEST(RenderInvalidation, MovingOneReferenceRebuildsOnlyTheGroupsHoldingItAndPreparesNoMesh) {
    ListDocs docs;
    TLDSubFile* brick = docs.part("brick.dat", 4);
    TLDSubFile* plate = docs.part("plate.dat", 4);
    TLDSubFile* tile = docs.part("tile.dat", 36);  // transparent faces
    // A model with a submodel placed twice and three parts of its own.
    TLDFile* file = docs.load("\\tmp\\m.mpd", "0 FILE m.ldr\n" + ref(1, 0, "brick.dat") + ref(2, 40, "plate.dat") +
                                                  ref(3, 80, "sub.ldr") + ref(3, 160, "sub.ldr") +
                                                  "0 FILE sub.ldr\n" + ref(16, 0, "tile.dat") +
                                                  ref(16, 20, "brick.dat"));
    TLDSubFile* model = file->mainSubFile();
    TLDSubFile* sub = file->subFiles()[1];
    TLDSubFileRenderHelper h(model, {});
    ASSERT_TRUE(h.refresh());
    ASSERT_EQ(h.itemCount(), 6);
    const int tally = h.rebuildTally();
    const TRenderMesh* brickMesh = renderMeshOf(brick);

    // The brick of the model moves: its two groups (faces, edges), nothing else.
    TLDLineBase* own = model->lineAt(1);
    ASSERT_EQ(own->getRefSubFile(), brick);
    own->setMatrix(renderInvalidationAt(500));
    EXPECT_EQ(h.markedLineCount(), 1);
    ASSERT_TRUE(h.refresh());
    EXPECT_EQ(h.rebuildTally(), tally);
    EXPECT_EQ(h.groupsRebuilt(), 2);
    EXPECT_EQ(h.itemCount(), 6);
    EXPECT_EQ(itemsOf(h, own), 1);
    for (int i = 0; i < h.itemCount(); ++i) {
        if (h.item(i).rootLine == own) {
            EXPECT_EQ(h.item(i).matrix.pos().x, 500);
        }
    }
    EXPECT_TRUE(h.needTransform());
    EXPECT_TRUE(groupsHoldOnlyLiveItems(h));
    for (TLDSubFile* part : {brick, plate, tile})
        EXPECT_EQ(part->loadState(), lsReady) << "no mesh is prepared again";
    EXPECT_EQ(renderMeshOf(brick), brickMesh);

    // A line moved inside the submodel: the two placements of the submodel are walked again
    // (brick and tile groups), the plate's groups stay.
    sub->lineAt(2)->setMatrix(renderInvalidationAt(30));
    EXPECT_EQ(h.markedLineCount(), 2);
    ASSERT_TRUE(h.refresh());
    EXPECT_EQ(h.rebuildTally(), tally);
    EXPECT_EQ(h.groupsRebuilt(), 3);  // brick faces and edges, tile edges (its faces are transparent)
    EXPECT_EQ(h.itemCount(), 6);
    EXPECT_EQ(h.transparentItems().size(), 2u);
    EXPECT_TRUE(groupsHoldOnlyLiveItems(h));

    // A recolour of a reference of the model walks that reference again; a helper of another
    // model, which does not meet the model, hears nothing.
    TLDSubFile* other = docs.load("\\tmp\\o.ldr", ref(1, 0, "plate.dat"))->mainSubFile();
    TLDSubFileRenderHelper o(other, {});
    ASSERT_TRUE(o.refresh());
    TLDLineBase* plateRef = model->lineAt(2);
    plateRef->setColor(docs.getColor(5), false);
    EXPECT_EQ(o.markedLineCount(), 0);
    ASSERT_TRUE(h.refresh());
    EXPECT_EQ(h.rebuildTally(), tally);
    EXPECT_EQ(h.groupsRebuilt(), 2);
    for (int i = 0; i < h.itemCount(); ++i) {
        if (h.item(i).rootLine == plateRef) {
            EXPECT_EQ(h.item(i).color, docs.getColor(5));
        }
    }

    // A line taken out of the model rebuilds everything; no item keeps pointing at it.
    auto gone = file->detachLines(model, 1, 1);
    ASSERT_TRUE(h.refresh());
    EXPECT_EQ(h.rebuildTally(), tally + 1);
    EXPECT_EQ(itemsOf(h, gone[0].get()), 0);
    EXPECT_EQ(h.itemCount(), 5);
    EXPECT_TRUE(groupsHoldOnlyLiveItems(h));
}

TEST(RenderInvalidation, EditingAPartPreparesItsMeshAndThoseOfItsUsersAgainAndNoOthers) {
    ListDocs docs;
    TLDSubFile* stud = docs.part("stud.dat", 4);
    TLDSubFile* brick = docs.part("brick.dat", 4, ref(16, 0, "stud.dat") + ref(16, 20, "stud.dat"));
    TLDSubFile* plate = docs.part("plate.dat", 1);
    docs.resolveAll();
    ASSERT_EQ(brick->lineAt(1)->getRefSubFile(), stud);
    TLDSubFile* model =
        docs.load("\\tmp\\m.ldr", ref(1, 0, "brick.dat") + ref(2, 40, "plate.dat") + ref(3, 80, "stud.dat"))
            ->mainSubFile();
    TLDSubFileRenderHelper h(model, {});
    ASSERT_TRUE(h.refresh());
    const int tally = h.rebuildTally();
    const TRenderMesh* plateMesh = renderMeshOf(plate);

    // The stud's triangle moves: the stud and the brick that uses it are prepared again.
    auto* triangle = static_cast<TLDPointLine*>(stud->lineAt(1));
    ASSERT_TRUE(triangle->hasPoints());
    const TVec3 points[3] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}};
    triangle->setPoints(16, points);
    EXPECT_EQ(stud->loadState(), lsNeedsPrep);
    EXPECT_EQ(renderMeshOf(stud), nullptr);
    EXPECT_EQ(brick->loadState(), lsNeedsPrep);
    EXPECT_EQ(renderMeshOf(brick), nullptr);
    EXPECT_EQ(plate->loadState(), lsReady);
    EXPECT_EQ(renderMeshOf(plate), plateMesh);

    // The lists dropped every item of the two meshes before they went and show placeholders
    // for them; the plate's groups were not touched.
    EXPECT_EQ(h.markedLineCount(), 2);
    EXPECT_FALSE(h.refresh());  // preparing
    EXPECT_EQ(h.rebuildTally(), tally);
    EXPECT_EQ(h.groupsRebuilt(), 4);  // faces and edges of brick and stud
    EXPECT_EQ(h.placeholderItems().size(), 2u);
    EXPECT_EQ(h.groupCount(rlFaces), 1);
    EXPECT_EQ(h.group(rlFaces, 0).items.front()->mesh, plateMesh);
    EXPECT_TRUE(groupsHoldOnlyLiveItems(h));

    // A second edit of the stud before it is prepared again needs nothing more.
    triangle->setPoints(16, points);
    EXPECT_EQ(stud->loadState(), lsNeedsPrep);
    EXPECT_EQ(plate->loadState(), lsReady);
}
