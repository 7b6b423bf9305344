/*
 * Checks the lines that store groups in a file: GROUP_DEF defines a group, GROUP_NXT and GROUP_OBJ
 * record membership, and GROUP and MLCAD lines from other editors are kept as text. The first
 * tests read and rewrite single lines. Others bind them: memberships are matched with definitions
 * and linked lines, definitions take their values from a group object, and GROUP_OBJ looks up a
 * special group through an edit session. Loading whole files shows how a membership line affects
 * the end of the header.
 */
#include <gtest/gtest.h>

#include "MetaTestSupport.h"
#include "ldraw/meta/TGroupMetaLine.h"
#include "ldraw/model/FileTestSupport.h"
#include "ldraw/model/TLDLineParser.h"
#include "support/LogCapture.h"

using namespace metatest;

namespace {

// Gives a typed view of the line, or null if it is of another class. The unique_ptr stays the
// owner, so the result is valid only as long as that pointer holds the line.
template <class T>
T* as(const std::unique_ptr<TLDLineBase>& line) {
    return dynamic_cast<T*>(line.get());
}

// Makes a list comparable as text, for example "3,-2"; an empty list gives an empty string.
std::string joined(const TDynArray<int>& v) {
    std::string out;
    for (int x : v)
        out += (out.empty() ? "" : ",") + std::to_string(x);
    return out;
}

// Without topLevel the definition counts as not top level. A top-level line is rebuilt with its
// centre even if none was read, but without an empty name, a missing GID or the default layer.
TEST(TGroupDefMetaLine, ReadsAndRewritesTheDefinition) {
    struct Case {
        const char* line;
        bool topLevel;
        int localId;
        const char* name;
        // Layer n is bit n-1. Layers 3 and 1 give 4 + 1 = 5, and 32 with 2 gives 0x80000002. The
        // mask has no order, so the rebuilt list is ascending, and layer 1 alone is left out.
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
        // Layer numbers that are skipped, like 0, 33 and x, don't cause a message either.
        EXPECT_EQ(log.count(), 0) << log.dump();
        EXPECT_EQ(def->topLevel, c.topLevel);
        EXPECT_EQ(def->localId, c.localId);
        EXPECT_EQ(u8(def->name), c.name);
        EXPECT_EQ(def->layers, c.layers);
        // Only a top-level definition can itself be grouped or duplicated.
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

// "10" reads as 1 * 62 + 0 = 62, and 61 is the last single digit, z. A default TRandomId stands
// for no id, so GID disappears from the text.
TEST(TGroupDefMetaLine, GlobalIdIsBase62AndZeroIsNotWritten) {
    std::unique_ptr<TLDLineBase> line = parse("0 !ZARVO GROUP_DEF [topLevel=false] [LID=1] [GID=10]", nullptr);
    TGroupDefMetaLine* def = as<TGroupDefMetaLine>(line);
    EXPECT_EQ(def->globalId.value, 62u);
    def->globalId = TRandomId(61);
    def->markChanged();
    EXPECT_EQ(written(*def), "0 !ZARVO GROUP_DEF [topLevel=false] [LID=1] [GID=z]");
    def->globalId = TRandomId();
    EXPECT_EQ(rebuilt(*def), "0 !ZARVO GROUP_DEF [topLevel=false] [LID=1]");

    // Returns false if the line already has this id, and true when the id really changes.
    EXPECT_FALSE(def->setLocalId(1, true));
    EXPECT_TRUE(def->setLocalId(2, false));
    EXPECT_EQ(def->localId, 2);
}

// The two lists run in parallel: ids names the groups, and nrs gives the position in each,
// negative for the main member. Lists of different length can't be paired up, so the whole line is
// rejected.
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
    // A mismatch gives two messages: the error naming the cause and the general warning about a
    // malformed meta.
    EXPECT_TRUE(log.hasError("nr and id list must have same number of items, ignoring this line.")) << log.dump();
    EXPECT_TRUE(log.contains("Malformed meta detected")) << log.dump();
    // The text must survive even when marked as changed, as the lists could not be relied on to
    // rebuild it.
    bad->markChanged();
    EXPECT_EQ(written(*bad), "0 !ZARVO GROUP_NXT [ids=1,2] [nrs=1]");

    // Keywords are recognised in any case and rebuilt in uppercase.
    std::unique_ptr<TLDLineBase> obj = parse("0 !zarvo group_obj [ids=4] [nrs=-1] [refName=pathEnd]", nullptr);
    TGroupObjMetaLine* o = as<TGroupObjMetaLine>(obj);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->getMetaID(), 52);
    EXPECT_EQ(u8(o->refName), "pathEnd");
    EXPECT_EQ(rebuilt(*o), "0 !ZARVO GROUP_OBJ [ids=4] [nrs=-1] [refName=pathEnd]");
}

// Adding and removing always touch both lists together, so that ids and nrs keep the same length.
// A group that is listed already keeps its old number and leaves the line unchanged; removing an
// id that is not listed does nothing.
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

    // Position by position these lists mean 8 becomes 1 and 5 becomes 2, so the ids 5,8 turn into
    // 2,1 with their order kept.
    TDynArray<int> oldIds, newIds;
    oldIds.add(8); oldIds.add(5);
    newIds.add(1); newIds.add(2);
    EXPECT_TRUE(nxt->remapIds(oldIds, newIds, true));
    EXPECT_EQ(joined(nxt->ids), "2,1");
    // The ids are now 2 and 1, neither of which is in oldIds, so nothing changes and the result is
    // false.
    EXPECT_FALSE(nxt->remapIds(oldIds, newIds, true));
}

// Binding looks up each id among the definitions. An unknown id is dropped along with its number,
// and a known one raises the count of its definition.
TEST(TGroupRefMetaLine, BindingDropsUnknownIdsAndCountsMembers) {
    std::unique_ptr<TLDLineBase> a = parse("0 !ZARVO GROUP_DEF [topLevel=false] [LID=1]", nullptr);
    std::unique_ptr<TLDLineBase> b = parse("0 !ZARVO GROUP_DEF [topLevel=false] [LID=2]", nullptr);
    TDynArray<TGroupDefMetaLine*> defs;
    defs.add(as<TGroupDefMetaLine>(a));
    defs.add(as<TGroupDefMetaLine>(b));
    // Holds one counter per entry of defs, in the same order and set to zero beforehand. Group 2
    // is the second definition, so one member makes this "0,1".
    TDynArray<int> counts;
    counts.add(0); counts.add(0);

    std::unique_ptr<TLDLineBase> member = parse("1 16 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat", nullptr);
    std::unique_ptr<TLDLineBase> line = parse("0 !ZARVO GROUP_NXT [ids=2,9] [nrs=1,4]", nullptr);
    TGroupNxtMetaLine* nxt = as<TGroupNxtMetaLine>(line);
    // Ties the membership to the line it speaks for, which is what getGroupNxtMeta returns as long
    // as a group remains.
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
    // False means no group is left. One warning reports the unknown id and a second the empty
    // membership, and then the link is undone on both sides.
    EXPECT_FALSE(l->bindToDefinitions(defs, counts, log.sink()));
    EXPECT_EQ(log.count(logLevelWarning), 2) << log.dump();
    EXPECT_TRUE(log.hasWarning("Group meta references zero groups, the reference will be removed.")) << log.dump();
    EXPECT_EQ(member->getGroupNxtMeta(), nullptr);
    EXPECT_EQ(l->getLinkedBy(), nullptr);
}

// The text loses its outer blanks, and the message is mere information rather than a warning. A
// rewrite joins keyword and text with one blank.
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
    // Declared before the file, so the file object is destroyed first and the directory after it.
    zarvo_test::TempDir dir;
    std::unique_ptr<TLDFile> file = filetest::loadBytes(dir, "m.ldr", filetest::joined(lines));
    return file->mainSubFile()->getHeaderEnd();
}

// Counting from zero, the membership line has index 2. Followed by a comment, it is cut off from
// the header, giving 2. As the last line it is counted in, giving 3. With the top-level definition
// behind it both belong to the header, which then ends at the part reference, index 4.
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

#include "ldraw/model/DocFixture.h"
#include "ldraw/model/GroupFakes.h"
#include "ldraw/model/TLDFile.h"

namespace {

using zarvo_test::FakeGroup;

// Two absent lists have equal length and are fine, but [nrs=1] alone is one number against no id.
// Group id 0 is valid. GROUP_OBJ properties are rebuilt in a fixed order with refName last, and
// MLCAD text keeps its inner blanks, unlike the keyword "group", which is turned to uppercase.
TEST(TGroupMetaText, MembershipAndOtherEditorFormsRoundTrip) {
    struct Case {
        const char* line;
        int metaID;
        TLDTextState state;
        // The number of messages is compared as well, so an extra message fails the case even if
        // the listed ones are there.
        std::vector<std::pair<int, std::string>> messages;  // level and exact text
        const char* rebuilt;
    } cases[] = {
        {"0 !ZARVO GROUP_NXT [ids=0,2] [nrs=1,-2]", 51, tsParsed, {}, "0 !ZARVO GROUP_NXT [ids=0,2] [nrs=1,-2]"},
        // Without properties the text ends in one blank behind the keyword.
        {"0 !ZARVO GROUP_NXT", 51, tsParsed, {}, "0 !ZARVO GROUP_NXT "},
        {"0 !ZARVO GROUP_NXT [nrs=1]", 51, tsMalformed,
         {{logLevelError, "nr and id list must have same number of items, ignoring this line."},
          {logLevelWarning,
           "Malformed meta detected, it will be ignored. Upgrading to the latest Zarvo version might fix this."}},
         "0 !ZARVO GROUP_NXT [nrs=1]"},
        {"0 !ZARVO GROUP_OBJ [refName=springEnd] [ids=3] [nrs=-1]", 52, tsParsed, {},
         "0 !ZARVO GROUP_OBJ [ids=3] [nrs=-1] [refName=springEnd]"},
        {"0 !ZARVO GROUP_OBJ [ids=3,4] [nrs=1] [refName=pathStart]", 52, tsMalformed,
         {{logLevelError, "nr and id list must have same number of items, ignoring this line."},
          {logLevelWarning,
           "Malformed meta detected, it will be ignored. Upgrading to the latest Zarvo version might fix this."}},
         "0 !ZARVO GROUP_OBJ [ids=3,4] [nrs=1] [refName=pathStart]"},
        {"0 MLCAD BTG Wheels", 53, tsParsed,
         {{logLevelWarning, "MLCAD meta recognized but not yet fully supported."}}, "0 MLCAD BTG Wheels"},
        {"0 MLCAD  BGT  Left door", 53, tsParsed,
         {{logLevelWarning, "MLCAD meta recognized but not yet fully supported."}}, "0 MLCAD  BGT  Left door"},
        {"0 GROUP 3 Left door", 54, tsParsed, {{logLevelInfo, "Meta \"GROUP\" is not (fully) supported."}},
         "0 GROUP 3 Left door"},
        {"0 group", 54, tsParsed, {{logLevelInfo, "Meta \"GROUP\" is not (fully) supported."}}, "0 GROUP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        zarvo_test::LogCapture log;
        std::unique_ptr<TLDLineBase> line = parse(c.line, log.sink());
        EXPECT_EQ(line->getMetaID(), c.metaID);
        EXPECT_EQ(line->getTextState(), c.state);
        EXPECT_EQ(log.count(), int(c.messages.size())) << log.dump();
        for (const auto& m : c.messages)
            EXPECT_TRUE(log.has(m.first, m.second)) << m.second << "\n" << log.dump();
        EXPECT_EQ(written(*line), c.line);
        line->markChanged();
        EXPECT_EQ(written(*line), c.rebuilt);
    }
}

// bindGroupSet copies the group's id, name, centre and layers into the definition. Whether the
// line is top level depends on where the group lives: it is for the subfile the group belongs to,
// and not for another one, where name, centre and layers are left out of the text.
TEST(TGroupDefMetaLine, BindingTakesTheGroupsValues) {
    zarvo_test::DocFixture docs;
    TLDFile* file = docs.load("\\tmp\\car.mpd",
                              "0 FILE car.ldr\n"
                              "0 !ZARVO GROUP_DEF [topLevel=false] [LID=0]\n"
                              "0 FILE wheel.ldr\n"
                              "0 !ZARVO GROUP_DEF [topLevel=true] [LID=0] [name=old] [layers=2]\n");
    std::vector<TLDSubFile*> subFiles;
    file->getSubFiles(subFiles);
    auto* top = dynamic_cast<TGroupDefMetaLine*>(subFiles[0]->lineAt(1));
    auto* nested = dynamic_cast<TGroupDefMetaLine*>(subFiles[1]->lineAt(1));
    ASSERT_NE(top, nullptr);
    ASSERT_NE(nested, nullptr);

    // The id 62 * 62 = 3844 has three digits in base 62 and is written as 100.
    FakeGroup group(62 * 62, subFiles[0], "Front axle");
    group.hasCenter = true;
    group.center = TPoint3(1, -2.5, 0);
    // Bits 0 and 2, written as layers 1 and 3.
    group.layerMask = 5;
    top->bindGroupSet(&group, false);
    // With true the fields are replaced quietly: the name "old" is gone at once, but the written
    // text shows it only after markChanged.
    nested->bindGroupSet(&group, true);
    EXPECT_EQ(top->boundGroup, &group);
    EXPECT_EQ(written(*top),
              "0 !ZARVO GROUP_DEF [topLevel=true] [LID=0] [GID=100] [name=Front axle] [center=1 -2.5 0] [layers=1,3]");
    // The group's session edits another subfile: not top level, and quiet keeps the text as read.
    EXPECT_FALSE(nested->topLevel);
    EXPECT_EQ(nested->getChangeState(), csUnchanged);
    EXPECT_TRUE(nested->name.isEmpty());
    nested->markChanged();
    EXPECT_EQ(written(*nested), "0 !ZARVO GROUP_DEF [topLevel=false] [LID=0] [GID=100]");

    // Without an own centre the centre is the origin; null only forgets the group.
    group.hasCenter = false;
    top->bindGroupSet(&group, true);
    EXPECT_EQ(top->center, TPoint3());
    top->bindGroupSet(nullptr, false);
    EXPECT_EQ(top->boundGroup, nullptr);
    // Letting go of the group does not undo what was copied from it earlier.
    EXPECT_EQ(u8(top->name), "Front axle");
}

// The name is matched without regard to case, so PATHEND finds the path's end group. The lookup
// needs an edit session on the subfile, and a group that was found is kept, so later calls don't
// ask again.
TEST(TGroupObjMetaLine, FindsItsSpecialGroupThroughTheSession) {
    zarvo_test::DocFixture docs;
    // As read: the analysis would drop the memberships of groups the file does not define.
    zarvo_test::DocOptions unanalysed;
    unanalysed.analyse = false;
    TLDSubFile* s = docs.load("\\tmp\\hose.ldr",
                              "0 !ZARVO GROUP_OBJ [ids=0] [nrs=1] [refName=PATHEND]\n"
                              "0 !ZARVO GROUP_OBJ [ids=0] [nrs=2] [refName=middle]\n",
                              unanalysed)
                        ->mainSubFile();
    auto* end = dynamic_cast<TGroupObjMetaLine*>(s->lineAt(0));
    auto* unknown = dynamic_cast<TGroupObjMetaLine*>(s->lineAt(1));
    // Answers the group lookups and notes each one in asked, which shows whether the second call
    // went back to it.
    zarvo_test::FakeGroupBook book;
    FakeGroup pathEnd(9, s, "", sgPathEnd);
    book.groups[sgPathEnd] = &pathEnd;
    const std::string notFound =
        "Could not find group \"middle\" for GROUP_OBJ meta in \"hose.ldr\" session, the reference will be removed.";

    zarvo_test::LogCapture log;
    TLDGroupSet* found = nullptr;
    EXPECT_FALSE(end->getSpecialGroup(found)) << "no edit session";
    s->setSession(zarvo_test::fakeSession(), dkPath);
    EXPECT_TRUE(end->getSpecialGroup(found));
    EXPECT_EQ(found, &pathEnd);
    EXPECT_TRUE(end->getSpecialGroup(found));
    // Two successful calls, but only one lookup.
    EXPECT_EQ(book.asked.size(), 1u) << "kept once found";

    // An unknown name is reported every time it is asked for.
    EXPECT_FALSE(unknown->getSpecialGroup(found));
    EXPECT_FALSE(unknown->getSpecialGroup(found));
    // A failed call sets the result to null, overwriting the group found before.
    EXPECT_EQ(found, nullptr);
    // One warning from the call without a session and two for "middle"; the successful calls add
    // none.
    EXPECT_EQ(log.count(logLevelWarning), 3) << log.dump();
    EXPECT_TRUE(log.hasWarning(notFound)) << log.dump();

    // The written name follows the bound group.
    end->markChanged();
    EXPECT_EQ(written(*end), "0 !ZARVO GROUP_OBJ [ids=0] [nrs=1] [refName=pathEnd]");
}

}  // namespace
