/*
 * Checks the base class for metas that place a part, using a minimal subclass and a fake measuring
 * service. Parsing fills colour code, matrix and part name, but the subfile itself is bound in a
 * separate step. Bounds are computed on request from the part's box and the placement, then cached
 * until boundsStale is set again.
 */
#include <gtest/gtest.h>

#include "MetaTestSupport.h"
#include "ldraw/meta/TLDKeywordTable.h"
#include "ldraw/meta/TPartRefMetaLine.h"
#include "support/LogCapture.h"

using namespace metatest;

namespace {

// The smallest placed part meta: a keyword and the base's properties.
class PlacedPartMeta : public TPlacedPartRefMetaLineBase {
public:
    PlacedPartMeta() : TPlacedPartRefMetaLineBase(nullptr, TString(), nullptr, metaPathCap) {}
    std::unique_ptr<TLDLineBase> newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const override {
        (void)plain; (void)file; (void)subFile;
        // The base requires an override, but no test here asks this class for a default line.
        return nullptr;
    }
    TLDLineKind getLineKind() const override { return lkSubFile; }
    void getDescription(TString& out) const override { out = TString("Placed part meta."); }
    // Supplies the PATH_CAP that the rebuilt lines below start with.
    TString getMetaKeyword() const override { return keywordText(kwPathCap); }
};

TEST(TPlacedPartRefMetaLine, ReadsColourMatrixAndPartName) {
    PlacedPartMeta meta;
    // parseLine gets only the properties, without the leading "0 !ZARVO PATH_CAP". In posOri the
    // first three numbers are the position and the other nine the matrix. The unknown extra key is
    // kept and written back last.
    meta.parseLine(TString("[color=4] [posOri=1 2 3 0 0 1 0 1 0 -1 0 0] [part=3001.dat] [extra=x]"), nullptr);
    EXPECT_EQ(meta.getTextState(), tsParsed);
    EXPECT_EQ(meta.colorCode(), 4);
    EXPECT_TRUE(meta.refersToSubFile());
    TString name;
    meta.getRefName(name);
    EXPECT_EQ(u8(name), "3001.dat");
    EXPECT_EQ(meta.getRefSubFile(), nullptr);  // resolved only when asked
    EXPECT_TRUE(meta.isObject());
    EXPECT_TRUE(meta.hasMatrix());
    EXPECT_EQ(rebuilt(meta), "0 !ZARVO PATH_CAP [color=4] [posOri=1 2 3 0 0 1 0 1 0 -1 0 0] [part=3001.dat] [extra=x]");

    // Missing keys keep what the line holds.
    PlacedPartMeta bare;
    bare.parseLine(TString("[part=a.dat]"), nullptr);
    EXPECT_EQ(bare.colorCode(), 16);
    // A code alone does not bring a colour object: the code reads 16 while getColor is null.
    EXPECT_EQ(bare.getColor(), nullptr);
    EXPECT_EQ(rebuilt(bare), "0 !ZARVO PATH_CAP [color=16] [posOri=0 0 0 1 0 0 0 1 0 0 0 1] [part=a.dat]");
}

TEST(TPlacedPartRefMetaLine, SetMatrixAndColourMarkChanged) {
    PlacedPartMeta meta;
    meta.parseLine(TString("[color=2] [part=a.dat]"), nullptr);
    // Cleared by hand, so that a true value below can only come from setMatrix.
    meta.boundsStale = false;
    TMatrix m;
    m.setIdentity();
    // Without posOri the line already holds the identity, so even an equal matrix marks the line
    // changed.
    meta.setMatrix(m);
    EXPECT_TRUE(meta.boundsStale);
    EXPECT_EQ(meta.getChangeState(), csChanged);

    PlacedPartMeta quiet;
    quiet.parseLine(TString("[color=2] [part=a.dat]"), nullptr);
    // The code goes from 2 to 16, but the true argument keeps the change state as it was.
    quiet.setColor(nullptr, true);  // no colour is code 16
    EXPECT_EQ(quiet.colorCode(), 16);
    EXPECT_EQ(quiet.getChangeState(), csUnchanged);
    quiet.setRefNameQuiet(TString("b.dat"));
    TString name;
    quiet.getRefName(name);
    EXPECT_EQ(u8(name), "b.dat");
}

}  // namespace

#include "ldraw/model/DocFixture.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDPartMeasure.h"

namespace {

// Every part measures as one box; a part stays stale until its dependencies are updated.
struct BoxMeasure : TLDPartMeasure {
    // Registers itself as the measuring service for its lifetime and leaves none behind, so two of
    // these must not overlap.
    BoxMeasure() { ldservices::setPartMeasure(this); }
    ~BoxMeasure() override { ldservices::setPartMeasure(nullptr); }
    bool partBounds(TLDSubFile*, TBoundBox& out) override {
        out.clear();
        out.addPoint(TVec3(-10, -4, -10));
        out.addPoint(TVec3(10, 20, 10));
        // Counts the measurements so that a test can tell a cached box from a new one.
        ++measured;
        return true;
    }
    bool updateDeps(TLDSubFile*) override {
        // The flag is cleared only by an update that succeeds, so a part with depsReady false
        // stays stale after it.
        stale = !depsReady;
        return depsReady;
    }
    bool boundsStale(TLDSubFile*) override { return stale; }
    TLDStandIn standInBounds(const TLDSubFile&, TBoundBox&) override { return siMesh; }
    bool depsReady = true;
    bool stale = true;
    int measured = 0;
};

TEST(TPlacedPartRefMetaLine, BoundsFollowThePartAndThePlacement) {
    zarvo_test::DocFixture docs;
    TLDSubFile* part = docs.load("\\lib\\parts\\cap.dat", "0 cap\n", {2, true})->mainSubFile();
    BoxMeasure measure;
    PlacedPartMeta meta;
    meta.parseLine(TString("[posOri=100 0 0 0 0 1 0 1 0 -1 0 0] [part=cap.dat]"), nullptr);

    // No part bound: empty bounds, not stale any more; the transformed form adds nothing.
    const TBoundBox* box = nullptr;
    EXPECT_FALSE(meta.getBounds(box));
    EXPECT_FALSE(meta.boundsStale);
    TBoundBox out;
    EXPECT_TRUE(meta.getTransformedBounds(out, nullptr));
    EXPECT_FALSE(out.valid);

    // While the part's dependencies can not be updated the bounds are measured but stay stale.
    meta.setRefSubFile(part);
    // The getBounds call without a part left the bounds fresh, so they are invalidated to make the
    // next call measure the part.
    meta.invalidateBounds();
    measure.depsReady = false;
    EXPECT_TRUE(meta.getBounds(box));
    EXPECT_TRUE(meta.boundsStale);
    measure.depsReady = true;
    // The previous call left the bounds stale, so this one measures again and can now clear the
    // flag.
    EXPECT_TRUE(meta.getBounds(box));
    EXPECT_FALSE(meta.boundsStale);
    // x' = z + 100, z' = -x: the corners turned and moved.
    EXPECT_TRUE(box->extMin().sameAs(TVec3(90, -4, -10), 1e-4)) << box->extMin().toText().toUtf8();
    EXPECT_TRUE(box->extMax().sameAs(TVec3(110, 20, 10), 1e-4)) << box->extMax().toText().toUtf8();
    const int measured = measure.measured;
    meta.getBounds(box);
    EXPECT_EQ(measure.measured, measured) << "not measured again while fresh";

    TMatrix up;
    up.setPos({0, 50, 0});
    EXPECT_TRUE(meta.getTransformedBounds(out, &up));
    // The outer matrix acts on top of the placement: the lowest y goes from -4 to 46, while x and
    // z keep their values.
    EXPECT_TRUE(out.extMin().sameAs(TVec3(90, 46, -10), 1e-4)) << out.extMin().toText().toUtf8();

    meta.markGeometryChanged();
    EXPECT_TRUE(meta.boundsStale);
    meta.getBounds(box);
    // The saved count predates both the getTransformedBounds call with up and the getBounds call
    // after the geometry change; together they account for two measurements.
    EXPECT_EQ(measure.measured, measured + 2);
}

}  // namespace
