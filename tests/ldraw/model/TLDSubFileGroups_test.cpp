/*
 * Checks how group definitions (GROUP_DEF), line memberships (GROUP_NXT) and special group
 * memberships (GROUP_OBJ) are created, found, moved and removed in a subfile. A definition ties a
 * local id (LID) to a group's global id (GID), and the membership lines name groups by local id,
 * so the three kinds must stay in step. Most tests load a small model, call one operation and
 * compare the full line texts. Line positions matter throughout, because inserting or removing a
 * line shifts the ones behind it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DocFixture.h"
#include "GroupFakes.h"
#include "ldraw/meta/TGroupMetaLine.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDSubFile.h"

namespace {

using zarvo_test::DocFixture;
using zarvo_test::FakeGroup;
using zarvo_test::lineTexts;

// A plain reference in the main colour, unturned at the origin. It is a char pointer, so it has to
// be wrapped in std::string before another literal can be added to it.
const char* const brick = "1 16 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat";

// The lines as read: the analysis would drop definitions behind the header or without members.
zarvo_test::DocOptions unanalysed() {
    zarvo_test::DocOptions options;
    options.analyse = false;
    return options;
}

std::vector<std::string> lines(std::initializer_list<const char*> texts) {
    return std::vector<std::string>(texts.begin(), texts.end());
}

// The texts a save writes: suppressed lines left out.
std::vector<std::string> subFileGroupsSaved(const TLDSubFile* s) {
    std::vector<std::string> out;
    // Suppressed lines are still in the line array and counted by lineCount, so the positions in
    // this result can differ from lineAt indexes.
    for (int i = 0; i < s->lineCount(); ++i)
        if (s->lineAt(i)->getTextState() != tsSuppressed)
            out.push_back(s->lineAt(i)->text().toUtf8());
    return out;
}

TEST(TLDSubFileGroups, DefinitionLinesAreNumberedAndPlacedInTheHeader) {
    DocFixture docs;
    TLDSubFile* s = docs.load("\\tmp\\m.ldr", std::string("0 Model\n0 Name: m.ldr\n") + brick + "\n")->mainSubFile();
    // The id 62 is written as GID=10 below, while 7 stays 7: the global id is written with 62
    // digit values, and 10 means 1 * 62 + 0.
    FakeGroup first(7, s), second(62, s), third(63, s);

    // The first call for a group inserts its definition behind the header lines and in front of
    // the brick; a later call returns the same line.
    TGroupDefMetaLine* a = s->getGroupDefLine(&first);
    ASSERT_NE(a, nullptr);
    TGroupDefMetaLine* b = s->getGroupDefLine(&second);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(s->getGroupDefLine(&first), a);  // found again, nothing inserted
    EXPECT_EQ(a->localId, 0);
    EXPECT_EQ(b->localId, 1);
    EXPECT_EQ(lineTexts(s), lines({"0 Model", "0 Name: m.ldr", "0 !ZARVO GROUP_DEF [topLevel=true] [LID=0] [GID=7] [center=0 0 0]",
                                   "0 !ZARVO GROUP_DEF [topLevel=true] [LID=1] [GID=10] [center=0 0 0]", brick}));

    // The next free id follows the highest in use; the new line goes behind the last definition.
    b->setLocalId(4, true);
    TGroupDefMetaLine* c = s->getGroupDefLine(&third);
    // With 0 and 4 in use the new id is 5; the gap from 1 to 3 is not filled. The line lands at
    // index 4, behind the two header lines and the definitions at 2 and 3.
    EXPECT_EQ(c->localId, 5);
    EXPECT_EQ(c->getIndex(), 4);

    std::vector<int> ids;
    s->collectGroupDefIds(ids, false);
    EXPECT_EQ(ids, (std::vector<int>{0, 4, 5}));
    std::vector<TGroupDefMetaLine*> defs;
    s->collectGroupDefs(defs, false);
    EXPECT_EQ(defs, (std::vector<TGroupDefMetaLine*>{a, b, c}));
    EXPECT_EQ(s->findGroupDef(&third), c);
}

TEST(TLDSubFileGroups, DefinitionQueriesScanTheHeaderOnly) {
    DocFixture docs;
    TLDSubFile* s = docs.load("\\tmp\\m.ldr",
                              "0 Model\n"
                              "0 !ZARVO GROUP_DEF [topLevel=true] [LID=2] [GID=7]\n"
                              "0 !ZARVO GROUP_DEF [topLevel=false] [LID=3] [GID=8]\n" +
                                  std::string(brick) +
                                  "\n"
                                  "0 !ZARVO GROUP_DEF [topLevel=true] [LID=4] [GID=9]\n",
                              unanalysed())
                        ->mainSubFile();
    FakeGroup g7(7, s), g8(8, s), g9(9, s);
    // The null entry shows that the collector empties the list first: a size of 1 after the call
    // leaves no room for it.
    std::vector<TGroupDefMetaLine*> defs{nullptr};
    // The flag true keeps top-level definitions alone, so id 3 is left out here and joins with
    // false below.
    s->collectGroupDefs(defs, true);
    ASSERT_EQ(defs.size(), 1u);
    EXPECT_EQ(defs[0]->localId, 2);
    s->collectGroupDefs(defs, false);
    EXPECT_EQ(defs.size(), 2u);
    EXPECT_EQ(s->findGroupDef(&g8), s->lineAt(2));
    EXPECT_EQ(s->findGroupDef(&g9), nullptr);  // behind the first reference
    std::vector<int> ids;
    // Id 3 is missing because it is not top level, while id 4 is found although it stands behind
    // the brick.
    s->collectGroupDefIds(ids, true);
    EXPECT_EQ(ids, (std::vector<int>{2, 4}));  // the editable range, not only the header
}

TEST(TLDSubFileGroups, RemovingAMembershipRemovesDefinitionsNoOtherMemberNames) {
    DocFixture docs;
    TLDSubFile* s = docs.load("\\tmp\\m.ldr",
                              "0 Model\n"
                              "0 !ZARVO GROUP_DEF [topLevel=true] [LID=3] [GID=1]\n"
                              "0 !ZARVO GROUP_DEF [topLevel=true] [LID=5] [GID=2]\n"
                              "0 !ZARVO GROUP_DEF [topLevel=true] [LID=6] [GID=3]\n"
                              "0 !ZARVO GROUP_OBJ [ids=6] [nrs=1] [refName=pathStart]\n"
                              "0 !ZARVO GROUP_NXT [ids=3,5,6] [nrs=1,1,2]\n" +
                                  std::string(brick) +
                                  "\n"
                                  "0 !ZARVO GROUP_NXT [ids=5] [nrs=2]\n" +
                                  brick + "\n")
                        ->mainSubFile();
    // Ties the membership lines to their member lines, the link that getGroupNxtMeta reads back
    // below.
    zarvo_test::linkMemberships(s);
    s->removeGroupMembership(s->lineAt(5));
    // Group 3 had no other member; 5 keeps a line member, 6 its special group member.
    EXPECT_EQ(lineTexts(s), lines({"0 Model", "0 !ZARVO GROUP_DEF [topLevel=true] [LID=5] [GID=2]",
                                   "0 !ZARVO GROUP_DEF [topLevel=true] [LID=6] [GID=3]",
                                   "0 !ZARVO GROUP_OBJ [ids=6] [nrs=1] [refName=pathStart]", brick,
                                   "0 !ZARVO GROUP_NXT [ids=5] [nrs=2]", brick}));
    EXPECT_EQ(s->lineAt(4)->getGroupNxtMeta(), nullptr);

    s->removeGroupMembership(s->lineAt(5));
    EXPECT_EQ(lineTexts(s), lines({"0 Model", "0 !ZARVO GROUP_DEF [topLevel=true] [LID=6] [GID=3]",
                                   "0 !ZARVO GROUP_OBJ [ids=6] [nrs=1] [refName=pathStart]", brick, brick}));
}

TEST(TLDSubFileGroups, SpecialGroupMembershipGoesThroughOneObjectLine) {
    DocFixture docs;
    TLDSubFile* s = docs.load("\\tmp\\m.ldr",
                              "0 Model\n"
                              "0 !ZARVO GROUP_DEF [topLevel=true] [LID=0] [GID=1]\n"
                              "0 !ZARVO GROUP_DEF [topLevel=true] [LID=1] [GID=2]\n" +
                                  std::string(brick) + "\n")
                        ->mainSubFile();
    auto* g0 = dynamic_cast<TGroupDefMetaLine*>(s->lineAt(1));
    auto* g1 = dynamic_cast<TGroupDefMetaLine*>(s->lineAt(2));
    // The kind sgSpringStart is what appears as refName=springStart in the object line.
    FakeGroup start(50, s, "", sgSpringStart);
    // The first membership creates the GROUP_OBJ line at index 3, and the brick moves to 4. Later
    // ones are added to the same line, with ids and nrs as parallel lists: id 1 belongs to number
    // 3.
    s->setObjectGroupMembership(&start, g0, -1, true);
    s->setObjectGroupMembership(&start, g1, 3, true);
    // Group 1 is in the list, so the stored number stays 3 and the 4 is dropped.
    s->setObjectGroupMembership(&start, g1, 4, true);  // listed already
    EXPECT_EQ(s->lineAt(3)->text().toUtf8(), "0 !ZARVO GROUP_OBJ [ids=0,1] [nrs=-1,3] [refName=springStart]");
    EXPECT_EQ(s->lineCount(), 5);

    // Removal goes by the group: the number passed is 0 while the stored one is -1.
    s->setObjectGroupMembership(&start, g0, 0, false);
    EXPECT_EQ(s->lineAt(3)->text().toUtf8(), "0 !ZARVO GROUP_OBJ [ids=1] [nrs=3] [refName=springStart]");
    s->setObjectGroupMembership(&start, g1, 0, false);  // the last one: the line goes
    // Both definitions stay although nothing names them any more, unlike with
    // removeGroupMembership, which takes unused definitions along.
    EXPECT_EQ(lineTexts(s), lines({"0 Model", "0 !ZARVO GROUP_DEF [topLevel=true] [LID=0] [GID=1]",
                                   "0 !ZARVO GROUP_DEF [topLevel=true] [LID=1] [GID=2]", brick}));
    s->setObjectGroupMembership(&start, g1, 0, false);  // nothing to take out
    EXPECT_EQ(s->lineCount(), 4);
}

TEST(TLDSubFileGroups, LineMembershipMakesAndDeletesTheMembershipLine) {
    DocFixture docs;
    TLDSubFile* s = docs.load("\\tmp\\m.ldr",
                              "0 Model\n"
                              "0 !ZARVO GROUP_DEF [topLevel=true] [LID=0] [GID=1]\n"
                              "0 !ZARVO GROUP_DEF [topLevel=true] [LID=1] [GID=2]\n" +
                                  std::string(brick) + "\n")
                        ->mainSubFile();
    auto* g0 = dynamic_cast<TGroupDefMetaLine*>(s->lineAt(1));
    auto* g1 = dynamic_cast<TGroupDefMetaLine*>(s->lineAt(2));
    TLDLineBase* member = s->lineAt(3);
    member->setGroupMembership(g0, 1, true);
    member->setGroupMembership(g1, -2, true);
    // The new membership line went in front of the member and pushed it from 3 to 4. The member
    // pointer is still good, but its old index now names the membership line.
    ASSERT_EQ(member->getIndex(), 4);
    TLDLineBase* nxt = member->getGroupNxtMeta();
    ASSERT_EQ(nxt, s->lineAt(3));
    // The link must hold in both directions: the member knows its membership line, and that line
    // knows its member.
    EXPECT_EQ(nxt->getLinkedBy(), member);
    EXPECT_EQ(nxt->text().toUtf8(), "0 !ZARVO GROUP_NXT [ids=0,1] [nrs=1,-2]");

    member->setGroupMembership(g0, 0, false);
    EXPECT_EQ(nxt->text().toUtf8(), "0 !ZARVO GROUP_NXT [ids=1] [nrs=-2]");
    // Taking out the last group removes the membership line itself, so nxt must not be used from
    // here on.
    member->setGroupMembership(g1, 0, false);
    EXPECT_EQ(member->getGroupNxtMeta(), nullptr);
    EXPECT_EQ(lineTexts(s).back(), brick);
    EXPECT_EQ(s->lineCount(), 4);
}

TEST(TLDSubFileGroups, MembershipLinesAreAnchoredInFrontOfTheirMembers) {
    DocFixture docs;
    TLDSubFile* s = docs.load("\\tmp\\m.ldr",
                              "0 Model\n"
                              "0 !ZARVO GROUP_DEF [topLevel=true] [LID=0] [GID=1]\n" +
                                  std::string(brick) +
                                  "\n"
                                  "0 !ZARVO GROUP_NXT [ids=0] [nrs=2]\n"  // 3: separated from its member
                                  "\n"
                                  "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3002.dat\n"  // 5
                                  "0 !ZARVO GROUP_NXT [ids=0] [nrs=3]\n"  // 6: no member links to it
                                  "0 a comment\n")
                        ->mainSubFile();
    s->lineAt(5)->setLinked(s->lineAt(3));
    // Fetched before anchoring and still readable afterwards, since the orphan is suppressed and
    // not deleted.
    TLDLineBase* orphan = s->lineAt(6);
    s->anchorGroupLines();
    EXPECT_EQ(subFileGroupsSaved(s), lines({"0 Model", "0 !ZARVO GROUP_DEF [topLevel=true] [LID=0] [GID=1]", brick, "",
                               "0 !ZARVO GROUP_NXT [ids=0] [nrs=2]", "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3002.dat",
                               "0 a comment"}));
    // The membership line moved from 3 to 4, behind the blank line, so the member keeps its index
    // 5.
    EXPECT_EQ(s->lineAt(5)->getGroupNxtMeta(), s->lineAt(4));
    EXPECT_EQ(orphan->getTextState(), tsSuppressed);
}

TEST(TLDSubFileGroups, GroupPathsReachMembersThroughNestedSubfiles) {
    DocFixture docs;
    // Both subfiles define GID 7 under their own local id 0. Local ids count within one subfile,
    // so the global id is what connects the two definitions.
    TLDFile* file = docs.load("\\tmp\\car.mpd",
                              "0 FILE car.ldr\n"
                              "0 !ZARVO GROUP_DEF [topLevel=true] [LID=0] [GID=7]\n"  // 1
                              "0 !ZARVO GROUP_OBJ [ids=0] [nrs=4] [refName=pathEnd]\n"  // 2
                              "0 !ZARVO GROUP_NXT [ids=0] [nrs=1]\n"                   // 3
                              "1 16 0 0 0 1 0 0 0 1 0 0 0 1 wheel.ldr\n"               // 4
                              "1 16 0 0 0 1 0 0 0 1 0 0 0 1 wheel.ldr\n"               // 5: not a member
                              "0 FILE wheel.ldr\n"
                              "0 !ZARVO GROUP_DEF [topLevel=false] [LID=0] [GID=7]\n"  // 1
                              "0 !ZARVO GROUP_NXT [ids=0] [nrs=-2]\n"                  // 2
                              "1 16 0 0 0 1 0 0 0 1 0 0 0 1 3641.dat\n"                // 3
                              "1 16 0 0 0 1 0 0 0 1 0 0 0 1 3641.dat\n");              // 4
    std::vector<TLDSubFile*> subFiles;
    file->getSubFiles(subFiles);
    ASSERT_EQ(subFiles.size(), 2u);
    TLDSubFile* car = subFiles[0];
    TLDSubFile* wheel = subFiles[1];
    // Without this resolved reference no path could lead from the car into the wheel.
    ASSERT_EQ(car->lineAt(4)->getRefSubFile(), wheel);
    zarvo_test::linkMemberships(car);
    zarvo_test::linkMemberships(wheel);
    FakeGroup group(7, car);
    zarvo_test::PathRecorder paths;
    // The leftover entry shows that collecting empties the recorder even when nothing is found.
    paths.paths.push_back("stale");

    car->collectGroupPaths(&group, paths);
    EXPECT_TRUE(paths.paths.empty()) << "nothing without an edit session";

    car->setSession(zarvo_test::fakeSession(), dkModel);
    car->collectGroupPaths(&group, paths);
    EXPECT_EQ(paths.paths, lines({"4: 2", "1: 4"})) << "the submodel has no session: not entered";

    wheel->setSession(zarvo_test::fakeSession(), dkModel);
    car->lineAt(4)->groupMark = 2;
    car->lineAt(4)->groupSet = car;  // any group object
    paths.layer = 2;
    car->collectGroupPaths(&group, paths);
    EXPECT_EQ(paths.paths, lines({"4: 2", "1: 4", "-2: 4 3", "-2: 5 3"}));
    EXPECT_EQ(paths.updated, (std::vector<TLDLineBase*>{car->lineAt(4)}));

    // Another group has no definition here: no member is found.
    FakeGroup other(8, car);
    car->collectGroupPaths(&other, paths);
    EXPECT_TRUE(paths.paths.empty());
}

}  // namespace
