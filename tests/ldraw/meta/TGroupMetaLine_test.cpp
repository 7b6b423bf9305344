#include <gtest/gtest.h>

#include "MetaTestSupport.h"
#include "ldraw/meta/TGroupMetaLine.h"
#include "ldraw/model/FileTestSupport.h"
#include "ldraw/model/TLDLineParser.h"
#include "support/LogCapture.h"

using namespace metatest;

namespace {

template <class T>
T* as(const std::unique_ptr<TLDLineBase>& line) {
    return dynamic_cast<T*>(line.get());
}

std::string joined(const TDynArray<int>& v) {
    std::string out;
    for (int x : v)
        out += (out.empty() ? "" : ",") + std::to_string(x);
    return out;
}

TEST(TGroupDefMetaLine, ReadsAndRewritesTheDefinition) {
    struct Case {
        const char* line;
        bool topLevel;
        int localId;
        const char* name;
        uint32_t layers;
        const char* rebuilt;
    } cases[] = {
        // Not top level: name, centre and layers are ignored and not written again.
        {"0 !ZARVO GROUP_DEF [LID=3] [GID=aZ9] [name=door] [center=1 2 3] [layers=2]", false, 3, "", 1,
         "0 !ZARVO GROUP_DEF [topLevel=false] [LID=3] [GID=aZ9]"},
        {"0 !ZARVO GROUP_DEF [topLevel=false] [LID=1]", false, 1, "", 1,
         "0 !ZARVO GROUP_DEF [topLevel=false] [LID=1]"},
        {"0 !ZARVO GROUP_DEF [topLevel=true] [LID=2] [GID=7] [name=Wing left] [center=0.5 -1 0] [layers=1]", true, 2,
         "Wing left", 1, "0 !ZARVO GROUP_DEF [topLevel=true] [LID=2] [GID=7] [name=Wing left] [center=0.5 -1 0]"},
        {"0 !ZARVO GROUP_DEF [topLevel=true] [LID=4] [layers=3,1]", true, 4, "", 5,
         "0 !ZARVO GROUP_DEF [topLevel=true] [LID=4] [center=0 0 0] [layers=1,3]"},
        // Numbers outside 1 to 32 are skipped; nothing left is layer 1.
        {"0 !ZARVO GROUP_DEF [topLevel=true] [LID=5] [layers=0,33,x]", true, 5, "", 1,
         "0 !ZARVO GROUP_DEF [topLevel=true] [LID=5] [center=0 0 0]"},
        {"0 !ZARVO GROUP_DEF [topLevel=true] [LID=6] [layers=32,2]", true, 6, "", 0x80000002u,
         "0 !ZARVO GROUP_DEF [topLevel=true] [LID=6] [center=0 0 0] [layers=2,32]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        zarvo_test::LogCapture log;
        std::unique_ptr<TLDLineBase> line = parse(c.line, log.sink());
        TGroupDefMetaLine* def = as<TGroupDefMetaLine>(line);
        ASSERT_NE(def, nullptr);
        EXPECT_EQ(def->getMetaID(), 50);
        EXPECT_EQ(def->getTextState(), tsParsed);
        EXPECT_EQ(log.count(), 0) << log.dump();
        EXPECT_EQ(def->topLevel, c.topLevel);
        EXPECT_EQ(def->localId, c.localId);
        EXPECT_EQ(u8(def->name), c.name);
        EXPECT_EQ(def->layers, c.layers);
        EXPECT_EQ(def->isGroupable(), c.topLevel);
        EXPECT_EQ(def->canDuplicate(), c.topLevel);
        EXPECT_FALSE(def->isSceneItem());
        EXPECT_EQ(written(*def), c.line);
        EXPECT_EQ(rebuilt(*def), c.rebuilt);
        // The rebuilt text reads back to the same fields.
        std::unique_ptr<TLDLineBase> again = parse(c.rebuilt, nullptr);
        EXPECT_EQ(rebuilt(*again), c.rebuilt);
    }
}

TEST(TGroupDefMetaLine, GlobalIdIsBase62AndZeroIsNotWritten) {
    std::unique_ptr<TLDLineBase> line = parse("0 !ZARVO GROUP_DEF [topLevel=false] [LID=1] [GID=10]", nullptr);
    TGroupDefMetaLine* def = as<TGroupDefMetaLine>(line);
    EXPECT_EQ(def->globalId.value, 62u);
    def->globalId = TRandomId(61);
    def->markChanged();
    EXPECT_EQ(written(*def), "0 !ZARVO GROUP_DEF [topLevel=false] [LID=1] [GID=z]");
    def->globalId = TRandomId();
    EXPECT_EQ(rebuilt(*def), "0 !ZARVO GROUP_DEF [topLevel=false] [LID=1]");

    EXPECT_FALSE(def->setLocalId(1, true));
    EXPECT_TRUE(def->setLocalId(2, false));
    EXPECT_EQ(def->localId, 2);
}

TEST(TGroupRefMetaLine, ReadsMembershipAndRefusesListsOfDifferentLength) {
    zarvo_test::LogCapture log;
    std::unique_ptr<TLDLineBase> line = parse("0 !ZARVO GROUP_NXT [ids=1,2] [nrs=3,-2]", log.sink());
    TGroupNxtMetaLine* nxt = as<TGroupNxtMetaLine>(line);
    ASSERT_NE(nxt, nullptr);
    EXPECT_EQ(nxt->getMetaID(), 51);
    EXPECT_EQ(log.count(), 0) << log.dump();
    EXPECT_EQ(joined(nxt->ids), "1,2");
    EXPECT_EQ(joined(nxt->nrs), "3,-2");  // main member of group 2, at its second position
    EXPECT_EQ(rebuilt(*nxt), "0 !ZARVO GROUP_NXT [ids=1,2] [nrs=3,-2]");
    EXPECT_FALSE(nxt->isGroupable());

    std::unique_ptr<TLDLineBase> bad = parse("0 !ZARVO GROUP_NXT [ids=1,2] [nrs=1]", log.sink());
    EXPECT_EQ(bad->getTextState(), tsMalformed);
    EXPECT_TRUE(log.hasError("nr and id list must have same number of items, ignoring this line.")) << log.dump();
    EXPECT_TRUE(log.contains("Malformed meta detected")) << log.dump();
    bad->markChanged();
    EXPECT_EQ(written(*bad), "0 !ZARVO GROUP_NXT [ids=1,2] [nrs=1]");

    std::unique_ptr<TLDLineBase> obj = parse("0 !zarvo group_obj [ids=4] [nrs=-1] [refName=pathEnd]", nullptr);
    TGroupObjMetaLine* o = as<TGroupObjMetaLine>(obj);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->getMetaID(), 52);
    EXPECT_EQ(u8(o->refName), "pathEnd");
    EXPECT_EQ(rebuilt(*o), "0 !ZARVO GROUP_OBJ [ids=4] [nrs=-1] [refName=pathEnd]");
}

TEST(TGroupRefMetaLine, AddRemoveAndRemap) {
    std::unique_ptr<TLDLineBase> line = parse("0 !ZARVO GROUP_NXT [ids=5] [nrs=1]", nullptr);
    TGroupNxtMetaLine* nxt = as<TGroupNxtMetaLine>(line);
    nxt->addGroup(5, 9);  // listed already
    EXPECT_EQ(nxt->getChangeState(), csUnchanged);
    nxt->addGroup(7, -3);
    nxt->addGroup(8, 2);
    EXPECT_EQ(written(*nxt), "0 !ZARVO GROUP_NXT [ids=5,7,8] [nrs=1,-3,2]");
    nxt->removeGroup(7);
    nxt->removeGroup(99);
    EXPECT_EQ(written(*nxt), "0 !ZARVO GROUP_NXT [ids=5,8] [nrs=1,2]");

    TDynArray<int> oldIds, newIds;
    oldIds.add(8); oldIds.add(5);
    newIds.add(1); newIds.add(2);
    EXPECT_TRUE(nxt->remapIds(oldIds, newIds, true));
    EXPECT_EQ(joined(nxt->ids), "2,1");
    EXPECT_FALSE(nxt->remapIds(oldIds, newIds, true));
}

TEST(TGroupRefMetaLine, BindingDropsUnknownIdsAndCountsMembers) {
    std::unique_ptr<TLDLineBase> a = parse("0 !ZARVO GROUP_DEF [topLevel=false] [LID=1]", nullptr);
    std::unique_ptr<TLDLineBase> b = parse("0 !ZARVO GROUP_DEF [topLevel=false] [LID=2]", nullptr);
    TDynArray<TGroupDefMetaLine*> defs;
    defs.add(as<TGroupDefMetaLine>(a));
    defs.add(as<TGroupDefMetaLine>(b));
    TDynArray<int> counts;
    counts.add(0); counts.add(0);

    std::unique_ptr<TLDLineBase> member = parse("1 16 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat", nullptr);
    std::unique_ptr<TLDLineBase> line = parse("0 !ZARVO GROUP_NXT [ids=2,9] [nrs=1,4]", nullptr);
    TGroupNxtMetaLine* nxt = as<TGroupNxtMetaLine>(line);
    member->setLinked(nxt);
    zarvo_test::LogCapture log;
    EXPECT_TRUE(nxt->bindToDefinitions(defs, counts, log.sink()));
    EXPECT_TRUE(log.hasWarning("Unknown group referenced, the reference will be removed.")) << log.dump();
    EXPECT_EQ(joined(nxt->ids), "2");
    EXPECT_EQ(joined(nxt->nrs), "1");
    EXPECT_EQ(joined(counts), "0,1");
    EXPECT_EQ(member->getGroupNxtMeta(), nxt);

    // Its only group unknown: the meta lets go of its member line.
    log.clear();
    std::unique_ptr<TLDLineBase> lone = parse("0 !ZARVO GROUP_NXT [ids=3] [nrs=1]", nullptr);
    TGroupNxtMetaLine* l = as<TGroupNxtMetaLine>(lone);
    member->setLinked(l);
    EXPECT_FALSE(l->bindToDefinitions(defs, counts, log.sink()));
    EXPECT_EQ(log.count(logLevelWarning), 2) << log.dump();
    EXPECT_TRUE(log.hasWarning("Group meta references zero groups, the reference will be removed.")) << log.dump();
    EXPECT_EQ(member->getGroupNxtMeta(), nullptr);
    EXPECT_EQ(l->getLinkedBy(), nullptr);
}

TEST(TMLEdGroupMetaLine, KeepsTheTextWithAnInformation) {
    zarvo_test::LogCapture log;
    std::unique_ptr<TLDLineBase> line = parse("0 GROUP  2 Wheels  ", log.sink());
    TMLEdGroupMetaLine* g = as<TMLEdGroupMetaLine>(line);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->getMetaID(), 54);
    EXPECT_EQ(int(g->getLineKind()), 29);
    EXPECT_EQ(description(*g), "MLCad group meta.");
    EXPECT_EQ(u8(g->getMetaText()), "2 Wheels");
    EXPECT_TRUE(log.has(logLevelInfo, "Meta \"GROUP\" is not (fully) supported.")) << log.dump();
    g->markChanged();
    EXPECT_EQ(written(*g), "0 GROUP 2 Wheels");
    std::unique_ptr<TLDLineBase> fresh = g->newDefault(false, nullptr, nullptr);
    ASSERT_NE(dynamic_cast<TMLEdGroupMetaLine*>(fresh.get()), nullptr);
}

}  // namespace

namespace {

// Where the header of a model's main subfile ends.
int headerEndOf(const std::vector<std::string>& lines) {
    zarvo_test::TempDir dir;
    std::unique_ptr<TLDFile> file = filetest::loadBytes(dir, "m.ldr", filetest::joined(lines));
    return file->mainSubFile()->getHeaderEnd();
}

TEST(TGroupNxtMetaLine, BelongsToTheHeaderOnlyWithAGroupableLine) {
    // In front of a line that is not groupable the header ends at the membership line.
    EXPECT_EQ(headerEndOf({"0 Model", "0 Name: m.ldr", "0 !ZARVO GROUP_NXT [ids=1] [nrs=1]", "0 a comment",
                           "0 !ZARVO GROUP_DEF [topLevel=false] [LID=1]"}),
              2);
    // With nothing parsed behind it, it stays in the header.
    EXPECT_EQ(headerEndOf({"0 Model", "0 Name: m.ldr", "0 !ZARVO GROUP_NXT [ids=1] [nrs=1]"}), 3);
    // A top-level definition is groupable and continues the header.
    EXPECT_EQ(headerEndOf({"0 Model", "0 Name: m.ldr", "0 !ZARVO GROUP_NXT [ids=1] [nrs=1]",
                           "0 !ZARVO GROUP_DEF [topLevel=true] [LID=2]", "1 16 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat"}),
              4);
}

}  // namespace
