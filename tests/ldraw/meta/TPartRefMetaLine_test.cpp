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
        return nullptr;
    }
    TLDLineKind getLineKind() const override { return lkSubFile; }
    void getDescription(TString& out) const override { out = TString("Placed part meta."); }
    TString getMetaKeyword() const override { return keywordText(kwPathCap); }
};

TEST(TPlacedPartRefMetaLine, ReadsColourMatrixAndPartName) {
    PlacedPartMeta meta;
    meta.parseLine(TString("[color=4] [posOri=1 2 3 0 0 1 0 1 0 -1 0 0] [part=3001.dat] [extra=x]"), nullptr);
    EXPECT_EQ(meta.getTextState(), tsParsed);
    EXPECT_EQ(meta.colorCode, 4);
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
    EXPECT_EQ(bare.colorCode, 16);
    EXPECT_EQ(bare.getColor(), nullptr);
    EXPECT_EQ(rebuilt(bare), "0 !ZARVO PATH_CAP [color=16] [posOri=0 0 0 1 0 0 0 1 0 0 0 1] [part=a.dat]");
}

TEST(TPlacedPartRefMetaLine, SetMatrixAndColourMarkChanged) {
    PlacedPartMeta meta;
    meta.parseLine(TString("[color=2] [part=a.dat]"), nullptr);
    meta.boundsStale = false;
    TMatrix m;
    m.setIdentity();
    meta.setMatrix(m);
    EXPECT_TRUE(meta.boundsStale);
    EXPECT_EQ(meta.getChangeState(), csChanged);

    PlacedPartMeta quiet;
    quiet.parseLine(TString("[color=2] [part=a.dat]"), nullptr);
    quiet.setColor(nullptr, true);  // no colour is code 16
    EXPECT_EQ(quiet.colorCode, 16);
    EXPECT_EQ(quiet.getChangeState(), csUnchanged);
    quiet.setRefNameQuiet(TString("b.dat"));
    TString name;
    quiet.getRefName(name);
    EXPECT_EQ(u8(name), "b.dat");
}

}  // namespace
