#include <gtest/gtest.h>

#include "DocFixture.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDRefChain.h"
#include "ldraw/model/TLDSubFile.h"

namespace {

using zarvo_test::DocFixture;

// top.ldr places mid.ldr moved and coloured 4; mid.ldr places leaf.dat turned, in the
// inherited colour; leaf.dat places prim.dat moved, coloured 2.
class TLDRefChainTest : public ::testing::Test {
protected:
    TLDRefChainTest() {
        docs.load("\\lib\\p\\prim.dat", "3 16 0 0 0 1 0 0 0 1 0\n", {1, true});
        leaf = docs.load("\\lib\\parts\\leaf.dat", "0 leaf\n1 2 0 0 3 1 0 0 0 1 0 0 0 1 prim.dat\n", {2, true})
                   ->mainSubFile();
        mid = docs.load("\\tmp\\mid.ldr", "1 16 0 5 0 0 0 1 0 1 0 -1 0 0 leaf.dat\n")->mainSubFile();
        top = docs.load("\\tmp\\top.ldr", "0 top\n1 4 10 0 0 1 0 0 0 1 0 0 0 1 mid.ldr\n")->mainSubFile();
        chain.add(top->lineAt(1));
        chain.add(mid->lineAt(0));
        chain.add(leaf->lineAt(1));
    }
    TMatrix m(TLDSubFile* s, int i) { return *s->lineAt(i)->getMatrix(); }

    DocFixture docs;
    TLDSubFile* leaf;
    TLDSubFile* mid;
    TLDSubFile* top;
    TLDRefChain chain;
};

}  // namespace

TEST_F(TLDRefChainTest, Matrices) {
    const TMatrix mTop = m(top, 1), mMid = m(mid, 0), mLeaf = m(leaf, 1);
    TMatrix out;
    ASSERT_TRUE(chain.getMatrix(out));
    EXPECT_TRUE(out.equalsRounded(mLeaf * mMid * mTop, 9));
    TPoint3 p = out.pos();  // prim's origin: 3 along leaf's Z, turned by mid, then moved
    EXPECT_NEAR(p.x, 10 + 3 * mMid.m[2][0], 1e-9);
    ASSERT_TRUE(chain.getMatrix(out, mid));
    EXPECT_TRUE(out.equalsRounded(mLeaf * mMid, 9));
    EXPECT_FALSE(chain.getMatrix(out, docs.files[0]->mainSubFile()));  // prim is not on the chain
    EXPECT_TRUE(out.isIdentity(false));

    TMatrix applied;
    ASSERT_TRUE(chain.applyUpTo(applied, mid, false));
    EXPECT_TRUE(applied.equalsRounded(mTop, 9));
    applied.setIdentity();
    ASSERT_TRUE(chain.applyUpTo(applied, mid, true));
    EXPECT_TRUE(applied.equalsRounded(mMid * mTop, 9));
    applied.setIdentity();
    ASSERT_TRUE(chain.applyUpTo(applied, nullptr, false));
    EXPECT_TRUE(applied.equalsRounded(mMid * mTop, 9));

    ASSERT_TRUE(chain.getParentMatrix(out));
    EXPECT_TRUE(out.equalsRounded(mMid * mTop, 9));

    // A placement in the top space, seen from leaf.dat, placed back gives it again.
    TMatrix world;
    world.setRotation(30, 1, 0, 0, true);
    world.translate(1, 2, 3);
    TMatrix local;
    ASSERT_TRUE(chain.toLocal(world, local));
    EXPECT_TRUE((local * mMid * mTop).equalsRounded(world, 9));
    ASSERT_TRUE(chain.toLocal(world, local, top));
    EXPECT_TRUE(local.equalsRounded(world, 12));
    EXPECT_FALSE(TLDRefChain().toLocal(world, local));

    // The last line's own matrix for its absolute one; the same placement in mid.ldr's space,
    // and in leaf.dat's space through a chain that ends with the reference to it.
    TMatrix own;
    ASSERT_TRUE(chain.getMatrixUpTo(mLeaf * mMid * mTop, own));
    EXPECT_TRUE(own.equalsRounded(mLeaf, 9));
    ASSERT_TRUE(chain.getMatrixUpTo(world, own, mid));
    EXPECT_TRUE((own * mTop).equalsRounded(world, 9));
    TLDRefChain toLeaf;
    toLeaf.add(top->lineAt(1));
    toLeaf.add(mid->lineAt(0));
    ASSERT_TRUE(toLeaf.getMatrixUpTo(world, own, leaf));
    EXPECT_TRUE((own * mMid * mTop).equalsRounded(world, 9));

    // A last entry without matrix has no absolute matrix.
    TLDRefChain toMeta;
    toMeta.add(top->lineAt(1));
    toMeta.add(leaf->lineAt(0));
    EXPECT_FALSE(toMeta.getMatrix(out));
    EXPECT_TRUE(toMeta.getParentMatrix(out));
    EXPECT_TRUE(out.equalsRounded(mTop, 9));
    EXPECT_FALSE(TLDRefChain().getMatrix(out));
}

TEST_F(TLDRefChainTest, ColoursAndEntries) {
    TLDrawColor* green = docs.getColor(2);
    TLDrawColor* red = docs.getColor(4);
    TLDrawColor* start = docs.getColor(14);
    EXPECT_EQ(chain.resolveColor(start), green);  // the innermost explicit colour
    TLDRefChain upper;
    upper.copyUpTo(chain, leaf, false);
    EXPECT_EQ(upper.count(), 2);
    EXPECT_EQ(upper.resolveColor(start), red);  // mid.ldr's own line inherits
    TLDRefChain inherited;
    inherited.add(mid->lineAt(0));
    EXPECT_EQ(inherited.resolveColor(start), start);
    EXPECT_EQ(inherited.resolveColor(nullptr), docs.getCurMainColor());

    EXPECT_EQ(chain.findInSubFile(mid), mid->lineAt(0));
    EXPECT_EQ(chain.findInSubFile(docs.files[0]->mainSubFile()), nullptr);
    upper.copyUpTo(chain, mid, true);
    EXPECT_EQ(upper.count(), 2);
    upper.copyUpTo(upper, nullptr, false);  // nothing lies in no subfile: all of itself
    EXPECT_EQ(upper.count(), 2);
    EXPECT_FALSE(upper.equals(chain));
    upper.add(leaf->lineAt(1));
    EXPECT_TRUE(upper.equals(chain));

    // Replacing by a line of another subfile is a conflict and changes nothing.
    bool conflict = false;
    EXPECT_TRUE(upper.replace(mid->lineAt(0), top->lineAt(0), &conflict));
    EXPECT_TRUE(conflict);
    EXPECT_TRUE(upper.equals(chain));
    conflict = false;
    EXPECT_TRUE(upper.replace(leaf->lineAt(1), leaf->lineAt(0), &conflict));
    EXPECT_FALSE(conflict);
    EXPECT_EQ(upper.last(), leaf->lineAt(0));
    EXPECT_FALSE(upper.replace(top->lineAt(0), leaf->lineAt(1)));
    TLDRefChain single;
    single.add(top->lineAt(1));
    EXPECT_TRUE(single.replace(top->lineAt(1), leaf->lineAt(1)));  // a lone entry may change subfile
    EXPECT_EQ(single.last(), leaf->lineAt(1));
}
