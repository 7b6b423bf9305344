/*
 * Tests layer masks and the group manager that turns selected lines into groups, stores them as
 * GROUP_ lines in the model text and reads them back. Most tests open a small model, select lines,
 * group them and then compare the saved text before and after undo and redo, so the group objects
 * and the text are checked against each other. Later tests cover how a selection treats grouped
 * lines, what deleting or moving members does, how two sessions on one file affect each other's
 * groups, and what a content generator adds.
 */
#include <gtest/gtest.h>

#include <random>

#include "edit/EditFixture.h"
#include "edit/TChangeItems.h"
#include "edit/TChangeList.h"
#include "edit/TEditClipboard.h"
#include "edit/TGroupLayers.h"
#include "edit/TInsertTarget.h"
#include "edit/THiddenLines.h"
#include "edit/TSelGroupSet.h"
#include "ldraw/meta/TGroupMetaLine.h"
#include "ldraw/model/TGeneratorBase.h"
#include "ldraw/model/TLDChangeHook.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

namespace {

using zarvo_test::EditFixture;
using zarvo_test::savedText;

// Four parts at x = 10, 0, 40 and 80, which the tests use as lines[0] to lines[3]. The text has no
// group metas, so every GROUP_ line found later was written by the code under test.
const char* const kGroupLayersMpd =
    "0 FILE main.ldr\r\n"
    "0 Main\r\n"
    "1 4 10 0 -20 1 0 0 0 1 0 0 0 1 3001.dat\r\n"
    "1 1 0 -24 0 1 0 0 0 1 0 0 0 1 3003.dat\r\n"
    "1 14 40 0 40 1 0 0 0 1 0 0 0 1 3001.dat\r\n"
    "1 2 80 0 0 1 0 0 0 1 0 0 0 1 3004.dat\r\n"
    "0 NOFILE\r\n";

// Makes its own group manager the registered one as long as the fixture lives. Group metas in the
// opened text are not loaded here; a test that needs them starts the loading itself.
struct GroupFixture : EditFixture {
    GroupFixture() { setGroupManager(&groups); }
    ~GroupFixture() {
        // The sessions are held by the base class, which is destroyed after the groups member.
        // Clearing them here lets them go while the manager still exists and is registered.
        sessions.clear();
        setGroupManager(nullptr);
    }
    TEditManagerSession* openBound(const std::string& path, const std::string& text) {
        TEditManagerSession* s = open(path, text);
        s->subFile()->setSession(s, dkModel);
        return s;
    }
    TGroupManager groups;
};

// Layer n is bit n - 1, so a mask holds the layers 1 to 32.
TEST(TLayerMask, TextFormsSetAndAdd) {
    struct Case {
        const char* text;
        uint32_t bits;
        const char* written;
    };
    // In " 3 , 1,x,40" the 3 gives 0b100 and the 1 gives 0b001, while x is no number and 40 is
    // above 32, so both are dropped. Writing goes in rising order, which turns the text into
    // "1,3".
    const Case cases[] = {
        {" 3 , 1,x,40", 0b101u, "1,3"},
        {"1,2,5", 0b10011u, "1,2,5"},
        {"", 0, ""},
        {"32", 0x80000000u, "32"},
        {"0,33,-1", 0, ""},
    };
    for (const Case& c : cases) {
        const TLayerMask m = TLayerMask::fromText(TString(c.text));
        EXPECT_EQ(m.bits, c.bits) << c.text;
        EXPECT_EQ(layersToText(m).toUtf8(), c.written) << c.text;
    }
    TLayerMask m;
    // Numbers just outside the range on both sides are ignored and don't wrap round to another
    // bit.
    for (int n : {0, 33})
        m.add(n);
    EXPECT_EQ(m.bits, 0u);
    m.set(33);
    EXPECT_EQ(m.bits, 0u);
    // -1 is a special value for set: it turns on all 32 layers. In a text, "-1" is dropped like
    // other numbers out of range.
    m.set(-1);
    EXPECT_EQ(m.bits, 0xFFFFFFFFu);
    // set replaces the whole mask, so of the 32 bits only layer 2 (0b10) stays. Adding layer 2
    // again changes nothing, and adding layer 4 gives 0b1010.
    m.set(2);
    m.add(2);
    m.add(4);
    EXPECT_EQ(m.bits, 0b1010u);
    // The property exchange: empty reads as the default, the default or empty is not written.
    EXPECT_EQ(TLayerMask::read(TString("x"), TLayerMask(1)).bits, 1u);
    // The return value tells whether there is something to write. 0b110 has bits 1 and 2 set and
    // so gives the layers "2,3".
    TString out;
    EXPECT_FALSE(TLayerMask::write(TLayerMask(0), TLayerMask(1), out));
    EXPECT_FALSE(TLayerMask::write(TLayerMask(1), TLayerMask(1), out));
    EXPECT_TRUE(TLayerMask::write(TLayerMask(0b110), TLayerMask(1), out));
    EXPECT_EQ(out.toUtf8(), "2,3");
}

TEST(TGroupManager, GroupAndUngroupUndoToTheFileRead) {
    GroupFixture f;
    TEditManagerSession* s = f.openBound("\\m\\g.mpd", kGroupLayersMpd);
    const std::string original = savedText(s->subFile()->file());
    auto lines = EditFixture::placed(s);
    ASSERT_EQ(lines.size(), 4u);
    s->selection()->selectLines({lines[0], lines[1]}, false, 0);
    // An empty name makes the manager choose one by number, here "Group 1".
    TSelGroupSet* g = f.groups.groupSelection(s, TString());
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->name().toUtf8(), "Group 1");
    // Grouping replaces the two selected lines with one item that holds the group.
    EXPECT_EQ(s->selection()->count(), 1);
    EXPECT_EQ(s->selection()->itemAt(0)->nested, g);
    const std::string grouped = savedText(s->subFile()->file());
    EXPECT_NE(grouped.find("GROUP_DEF"), std::string::npos);
    EXPECT_NE(grouped.find("GROUP_NXT"), std::string::npos);
    // Clicking a member finds the whole group.
    EXPECT_EQ(f.groups.groupOf(s, lines[1]), g);
    EXPECT_EQ(f.groups.groupOf(s, lines[2]), nullptr);

    // Ungrouping works on the selected group and puts its members back into the selection as two
    // plain items.
    ASSERT_TRUE(f.groups.ungroupSelection(s));
    EXPECT_EQ(s->selection()->count(), 2);
    EXPECT_EQ(savedText(s->subFile()->file()), original);
    EXPECT_EQ(f.groups.groupOf(s, lines[1]), nullptr);

    ASSERT_TRUE(s->undo());  // the ungroup
    EXPECT_EQ(savedText(s->subFile()->file()), grouped);
    // Undo revives the same group object and doesn't build a new one, so the pointer g stays
    // usable through the whole history.
    EXPECT_EQ(f.groups.groupOf(s, lines[0]), g);
    ASSERT_TRUE(s->undo());  // the group
    EXPECT_EQ(savedText(s->subFile()->file()), original);
    EXPECT_EQ(f.groups.groupOf(s, lines[0]), nullptr);
    // Only the grouping is redone, not the ungrouping after it, so "Group 1" is in use again when
    // the next group gets its name.
    ASSERT_TRUE(s->redo());
    EXPECT_EQ(savedText(s->subFile()->file()), grouped);
    // A second group after an undo reuses nothing stale: names go on, the file gets two groups.
    s->selection()->selectLines({lines[2], lines[3]}, false, 0);
    TSelGroupSet* g2 = f.groups.groupSelection(s, TString());
    ASSERT_NE(g2, nullptr);
    EXPECT_EQ(g2->name().toUtf8(), "Group 2");
    // Two undos, one for each group, lead back to the file read.
    EXPECT_TRUE(s->undo());
    EXPECT_TRUE(s->undo());
    EXPECT_EQ(savedText(s->subFile()->file()), original);
}

// Builds a group inside a group, saves the text and opens it in a second fixture. Order, main item
// and nesting can then only come from the text.
TEST(TGroupManager, SavedGroupReloadsWithMembersMainItemAndNesting) {
    GroupFixture f;
    std::string saved;
    {
        TEditManagerSession* s = f.openBound("\\m\\a.mpd", kGroupLayersMpd);
        auto lines = EditFixture::placed(s);
        s->selection()->selectLines({lines[0], lines[1]}, false, 0);
        s->selection()->setMainByLine(TLDRefChain());
        // The second line is made the main item, so the check after the reload can't pass just
        // because the first member is taken by default.
        TLDRefChain mainPath;
        mainPath.add(lines[1]);
        s->selection()->setMainByLine(mainPath);
        TSelGroupSet* inner = f.groups.groupSelection(s, TString("inner"));
        ASSERT_NE(inner, nullptr);
        // After the grouping the selection holds the inner group as one item. Adding a line to it
        // makes the outer group contain a group and a line.
        s->selection()->addLine(lines[2], true, true);
        TSelGroupSet* outer = f.groups.groupSelection(s, TString("outer"));
        ASSERT_NE(outer, nullptr);
        saved = savedText(s->subFile()->file());
    }
    // This fixture registers its manager in place of the first one's and, being destroyed first,
    // leaves none registered. The first fixture isn't used after this point.
    GroupFixture g;
    TEditManagerSession* s = g.openBound("\\m\\b.mpd", saved);
    const auto made = g.groups.loadGroups(s);
    ASSERT_EQ(made.size(), 2u);
    // The last argument makes the search ignore case, so "INNER" finds "inner".
    TSelGroupSet* inner = g.groups.findByName(s, skUserGroup, TString("INNER"), true);
    TSelGroupSet* outer = g.groups.findByName(s, skUserGroup, TString("outer"), false);
    ASSERT_NE(inner, nullptr);
    ASSERT_NE(outer, nullptr);
    auto lines = EditFixture::placed(s);
    ASSERT_EQ(inner->count(), 2);
    EXPECT_EQ(inner->itemAt(0)->last(), lines[0]);
    EXPECT_EQ(inner->itemAt(1)->last(), lines[1]);
    EXPECT_EQ(inner->mainItem()->line(), lines[1]);
    ASSERT_EQ(outer->count(), 2);
    EXPECT_EQ(outer->itemAt(0)->nested, inner);
    EXPECT_EQ(outer->itemAt(1)->last(), lines[2]);
    // The outer group is the top-level group of every member line.
    EXPECT_EQ(g.groups.groupOf(s, lines[0]), outer);
    EXPECT_EQ(g.groups.groupOf(s, lines[2]), outer);
    EXPECT_EQ(g.groups.groupOf(s, lines[3]), nullptr);
    // Saving again writes the same text.
    EXPECT_EQ(savedText(s->subFile()->file()), saved);
}

TEST(TGroupManager, BrokenGroupMetasLoadWithoutEndlessNesting) {
    // A and B name each other as members; number 2 is defined twice; number 7 has no definition.
    const char* text =
        "0 Main\r\n"
        "0 !ZARVO GROUP_NXT [ids=1] [nrs=1]\r\n"
        "0 !ZARVO GROUP_DEF [topLevel=true] [LID=0] [GID=AAA] [name=A]\r\n"
        "0 !ZARVO GROUP_NXT [ids=0] [nrs=1]\r\n"
        "0 !ZARVO GROUP_DEF [topLevel=true] [LID=1] [GID=BBB] [name=B]\r\n"
        "0 !ZARVO GROUP_DEF [topLevel=true] [LID=2] [GID=CCC] [name=C]\r\n"
        "0 !ZARVO GROUP_DEF [topLevel=true] [LID=2] [GID=DDD] [name=D]\r\n"
        "0 !ZARVO GROUP_NXT [ids=0,2,7] [nrs=-2,1,1]\r\n"
        "1 4 10 0 -20 1 0 0 0 1 0 0 0 1 3001.dat\r\n";
    // A GROUP_NXT line makes the line after it a member, and that line may be another group's
    // definition. Here A's definition is a member of number 1 (B) and B's of number 0 (A), which
    // closes the circle. The part belongs to the numbers 0, 2 and 7.
    GroupFixture f;
    TEditManagerSession* s = f.openBound("\\m\\bad.ldr", text);
    f.groups.loadGroups(s);
    std::vector<TSelGroupSet*> sets;
    f.groups.collectSets(s, sets);
    std::vector<std::string> names;
    for (TSelGroupSet* set : sets) {
        for (int i = 0; i < set->count(); ++i)
            if (auto* nested = dynamic_cast<TSelGroupSet*>(set->itemAt(i)->nested)) {
                // No nested group may lead back to the set that holds it; otherwise collecting
                // lines would never end.
                EXPECT_FALSE(nested->reaches(set)) << set->name().toUtf8();
            }
        names.push_back(set->name().toUtf8());
        std::vector<TLDLineBase*> lines;
        set->collectLines(lines);  // finite: no set contains itself
        EXPECT_GE(set->totalLines(), 1);
    }
    // B lost its only member to the cycle and dissolved; D repeats number 2 and is ignored.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"A", "C"}));
    auto placed = EditFixture::placed(s);
    ASSERT_EQ(placed.size(), 1u);
    // Both A and C hold the part, so the test asks only that some group is found, not which one.
    EXPECT_NE(f.groups.groupOf(s, placed[0]), nullptr);
}

TEST(TGroupManager, CapGroupsNeedTwoLinesAndNoUserGroup) {
    GroupFixture f;
    TEditManagerSession* s = f.openBound("\\m\\c.mpd", kGroupLayersMpd);
    auto lines = EditFixture::placed(s);
    // One line is too few for a cap group. The call returns false because nothing changes.
    EXPECT_FALSE(f.groups.updateGroupSet(s, {lines[0]}, sgPathStart));
    EXPECT_TRUE(f.groups.updateGroupSet(s, {lines[0], lines[1]}, sgPathStart));
    // The name is matched without regard to case but must be complete: "PATHSTART" finds the
    // group, while "start" gives -1 further down.
    const int at = f.groups.findCapGroupByName(s, TString("PATHSTART"));
    ASSERT_GE(at, 0);
    EXPECT_EQ(f.groups.setAt(at)->count(), 2);
    EXPECT_EQ(f.groups.specialGroup(s, sgPathStart), f.groups.setAt(at));
    EXPECT_EQ(f.groups.findCapGroupByName(s, TString("start")), -1);
    // Down to one line: the cap group dissolves.
    EXPECT_TRUE(f.groups.updateGroupSet(s, {lines[1]}, sgPathStart));
    EXPECT_EQ(f.groups.findGroupSet(s, sgPathStart), -1);
    // A line of a user group in the active layer keeps the cap group from forming.
    s->selection()->selectLines({lines[2], lines[3]}, false, 0);
    ASSERT_NE(f.groups.groupSelection(s, TString()), nullptr);
    // One line inside the user group is enough to prevent the cap group, even though lines[0] is
    // free.
    EXPECT_FALSE(f.groups.updateGroupSet(s, {lines[0], lines[2]}, sgPathEnd));
    EXPECT_EQ(f.groups.findGroupSet(s, sgPathEnd), -1);
    // Another layer: the group does not group, the cap group forms.
    s->setGroupLayer(2);
    EXPECT_EQ(f.groups.groupOf(s, lines[2]), nullptr);
    EXPECT_TRUE(f.groups.updateGroupSet(s, {lines[0], lines[2]}, sgPathEnd));
}

// Makes one group on layer 1 and one on layer 2, then ends them in two steps and compares the text
// with the states saved on the way.
TEST(TGroupManager, EndAllRemovesTheMetasOfTheActiveLayerOnly) {
    GroupFixture f;
    TEditManagerSession* s = f.openBound("\\m\\e.mpd", kGroupLayersMpd);
    const std::string original = savedText(s->subFile()->file());
    auto lines = EditFixture::placed(s);
    s->selection()->selectLines({lines[0], lines[1]}, false, 0);
    ASSERT_NE(f.groups.groupSelection(s, TString("one")), nullptr);
    const std::string firstOnly = savedText(s->subFile()->file());
    s->setGroupLayer(2);
    s->selection()->selectLines({lines[2], lines[3]}, false, 0);
    ASSERT_NE(f.groups.groupSelection(s, TString("two")), nullptr);
    const std::string both = savedText(s->subFile()->file());
    // With false only the groups of the active layer 2 end, so the text goes back to the state
    // with just the group "one".
    ASSERT_TRUE(f.groups.dissolveSessionGroups(s, false));
    // Unlike ungrouping, which selects the former members, ending the groups leaves nothing
    // selected.
    EXPECT_EQ(s->selection()->count(), 0);
    EXPECT_EQ(savedText(s->subFile()->file()), firstOnly);
    EXPECT_EQ(f.groups.findByName(s, skUserGroup, TString("two"), false), nullptr);
    // With true the layer doesn't matter: "one" lies on layer 1 and ends although layer 2 is
    // active. A third call finds no group left and returns false.
    ASSERT_TRUE(f.groups.dissolveSessionGroups(s, true));
    EXPECT_EQ(savedText(s->subFile()->file()), original);
    EXPECT_FALSE(f.groups.dissolveSessionGroups(s, true));
    // Each of the two successful calls is one entry, so two undos bring both groups back.
    ASSERT_TRUE(s->undo());
    ASSERT_TRUE(s->undo());
    EXPECT_EQ(savedText(s->subFile()->file()), both);
    EXPECT_NE(f.groups.findByName(s, skUserGroup, TString("two"), false), nullptr);
}

TEST(TGroupManager, CentreQuestionOnlyBeyondTheTolerance) {
    GroupFixture f;
    TEditManagerSession* s = f.openBound("\\m\\q.mpd", kGroupLayersMpd);
    auto lines = EditFixture::placed(s);
    int asked = 0;
    auto ask = [&] {
        ++asked;
        return true;
    };
    // The distance at which the question starts is 0.0001: a centre exactly that far away is
    // dropped without asking, and 0.00011 is just enough to ask.
    for (double offset : {0.0001, 0.00011}) {
        s->selection()->selectLines({lines[0], lines[1]}, false, 0);
        TPoint3 main;
        ASSERT_TRUE(s->selection()->getMainPosition(main));
        // Only x is moved, so the distance from the main position is the offset itself.
        s->selection()->updateCustomCenter(TPoint3{main.x + offset, main.y, main.z});
        TSelGroupSet* g = f.groups.groupSelection(s, TString(), ask);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->hasCustomCenter(), offset > 0.0001);
        // The group is undone so that the second round also starts with free lines.
        s->undo();
    }
    EXPECT_EQ(asked, 1);
}

// Group, ungroup and hide over a real model, undone completely, give the file read.
TEST(TGroupManager, RandomGroupingOnARealModelUndoesToTheFileRead) {
    ZARVO_REQUIRE_LDRAW_DATA();
    const std::string bytes = zarvo_test::readBytes(zarvo_test::ldrawDataDir() + "/models/40448 - Vintage Car.mpd");
    ASSERT_FALSE(bytes.empty());
    GroupFixture f;
    TEditManagerSession* s = f.openBound("\\m\\car.mpd", bytes);
    const std::string original = savedText(s->subFile()->file());
    // The fixed seed repeats the same steps on each run with the same standard library, so a
    // failure can be reproduced.
    std::mt19937 rng(33);
    int committed = 0;
    for (int step = 0; step < 60; ++step) {
        auto lines = EditFixture::placed(s);
        std::shuffle(lines.begin(), lines.end(), rng);
        // Keeps between 1 and 5 of the shuffled lines. With 3 lines placed, the modulus is 3 and
        // the result is 1 to 3. At least one placed line is needed, or the modulus would be zero.
        lines.resize(1 + rng() % std::min<size_t>(lines.size(), 5));
        const int before = s->historyCount();
        switch (rng() % 3) {
        case 0:
            s->selection()->selectLines(lines, false, 0);
            f.groups.groupSelection(s, TString());
            break;
        case 1:
            // This works on whatever the step before left selected, so it may well find no group
            // and commit nothing.
            f.groups.ungroupSelection(s);
            break;
        default:
            s->selection()->selectLines(lines, false, 0);
            s->hideList()->hideSelection();
            break;
        }
        // Steps that change nothing add no entry, so the entries are counted and not the steps.
        committed += s->historyCount() - before;
    }
    // Guards against an empty run: if hardly any step had committed something, the comparison
    // after the undos would prove nothing.
    EXPECT_GT(committed, 10);
    // undo returns false once the history is used up, which ends the loop.
    while (s->undo()) {
    }
    EXPECT_EQ(savedText(s->subFile()->file()), original);
}

}  // namespace

namespace {

// A path of a single line, enough for a line that sits directly in the session's own subfile.
TLDRefChain chainOf(TLDLineBase* line) {
    TLDRefChain c;
    c.add(line);
    return c;
}

int countOf(const std::string& text, const char* what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Records the selection notices of kinds 32, 33 and 35 (sender and text).
struct SetNotices : TNotifyClient {
    // Subscribing happens on construction, so notices posted while a test is still building its
    // groups aren't recorded if the object is made afterwards.
    SetNotices() {
        for (TNotifyKind k : {nkSelectionDissolved, nkSelectionMerged, nkSelectionRenamed})
            subscribe(k);
    }
    void onNotify(TAppNotification* msg) override {
        // A message of another type gives null here and is skipped.
        if (auto* n = notificationCast<TSelectionNotification>(msg))
            seen.push_back({msg->kind(), n->payload().selection, n->payload().text.toUtf8()});
    }
    struct Seen {
        int kind;
        TEditSelection* set;
        std::string text;
    };
    std::vector<Seen> seen;
};

}  // namespace

// A click, a box (line paths), a removal and the main item all take a grouped line as its group
// in the group's layer; on another layer the line is itself again.
TEST(TGroupManager, AGroupedLineIsSelectedAsItsGroup) {
    GroupFixture f;
    TEditManagerSession* s = f.openBound("\\m\\sel.mpd", kGroupLayersMpd);
    auto lines = EditFixture::placed(s);
    TEditSelection* sel = s->selection();
    sel->selectLines({lines[0], lines[1], lines[2]}, false, 0);
    TSelGroupSet* g = f.groups.groupSelection(s, TString());
    ASSERT_NE(g, nullptr);
    sel->clear(0);

    const TLDRefChain member = chainOf(lines[1]);
    // The clicked line is a member, so the item added is its whole group with three lines.
    ASSERT_TRUE(sel->addItem(&member, nullptr, false, 0, false));
    ASSERT_EQ(sel->count(), 1);
    EXPECT_EQ(sel->itemAt(0)->nested, g);
    EXPECT_EQ(sel->itemAt(0)->count(), 0) << "the group lives in the session subfile";
    EXPECT_EQ(sel->totalLines(), 3);
    // With true a path is also looked for inside groups, so a member that wasn't clicked leads to
    // the same item.
    EXPECT_EQ(sel->indexOfPathItem(chainOf(lines[2]), true), 0);
    const TLDRefChain free = chainOf(lines[3]);
    // This time the third argument keeps the group selected, and the free line joins it and
    // becomes the main item.
    ASSERT_TRUE(sel->addItem(&free, nullptr, true, 0, true));
    ASSERT_EQ(sel->count(), 2);
    EXPECT_EQ(sel->itemAt(1)->nested, nullptr);
    EXPECT_EQ(sel->mainItem(), sel->itemAt(1));

    // A member's line makes the group item the main item, without a notice.
    zarvo_test::ChangeRecorder rec;
    sel->setMainByLine(chainOf(lines[0]));
    EXPECT_EQ(sel->mainItem(), sel->itemAt(0));
    EXPECT_TRUE(rec.reasons.empty());
    // Without the flag only items that are the line itself count, and a grouped line isn't one.
    // With it the group item at 0 is found.
    EXPECT_EQ(sel->indexOfLine(lines[0]), -1);
    EXPECT_EQ(sel->indexOfLine(lines[0], true), 0);

    // Removing a member's path removes the group item.
    ASSERT_TRUE(sel->removeItem(chainOf(lines[2]), 0));
    ASSERT_EQ(sel->count(), 1);
    EXPECT_EQ(sel->itemAt(0)->last(), lines[3]);

    // Paths of two members and a free line: the group once, the line once.
    sel->clear(0);
    // Three paths give two items, because lines[0] and lines[1] belong to the same group.
    ASSERT_TRUE(sel->addLinePaths({chainOf(lines[0]), chainOf(lines[3]), chainOf(lines[1])}));
    ASSERT_EQ(sel->count(), 2);
    EXPECT_EQ(sel->itemAt(0)->nested, g);
    EXPECT_EQ(sel->itemAt(1)->last(), lines[3]);

    // On layer 2 the group (layer 1 only) does not group its lines.
    s->setGroupLayer(2);
    sel->clear(0);
    // The same path that selected the group on layer 1 now selects just the line.
    ASSERT_TRUE(sel->addItem(&member, nullptr, false, 0, false));
    ASSERT_EQ(sel->count(), 1);
    EXPECT_EQ(sel->itemAt(0)->nested, nullptr);
    EXPECT_EQ(sel->itemAt(0)->last(), lines[1]);
}

// Deleting members takes their GROUP_NXT lines; deleting the last one (or the whole group)
// leaves no group metas and dissolves the group; undo and redo give the bytes back each way.
TEST(TGroupManager, DeletedMembersLeaveNoMetasAndAnEmptiedGroupDissolves) {
    GroupFixture f;
    TEditManagerSession* s = f.openBound("\\m\\del.mpd", kGroupLayersMpd);
    const std::string original = savedText(s->subFile()->file());
    auto lines = EditFixture::placed(s);
    TEditSelection* sel = s->selection();
    sel->selectLines({lines[0], lines[1], lines[2]}, false, 0);
    TSelGroupSet* g = f.groups.groupSelection(s, TString());
    ASSERT_NE(g, nullptr);
    const std::string grouped = savedText(s->subFile()->file());
    // Each of the three members has its own GROUP_NXT line in front of it.
    ASSERT_EQ(countOf(grouped, "GROUP_NXT"), 3);

    // One member deleted as a plain line: its GROUP_NXT goes, the group keeps two.
    sel->selectLines({lines[1]}, false, 0);
    ASSERT_TRUE(s->deleteSelection());
    const std::string oneGone = savedText(s->subFile()->file());
    EXPECT_EQ(countOf(oneGone, "GROUP_NXT"), 2);
    EXPECT_EQ(countOf(oneGone, "GROUP_DEF"), 1);
    EXPECT_EQ(g->count(), 2);
    EXPECT_TRUE(g->isActive());
    ASSERT_TRUE(s->undo());
    EXPECT_EQ(savedText(s->subFile()->file()), grouped);
    EXPECT_EQ(g->count(), 3);

    // The group deleted through a click on a member: no group metas are left.
    SetNotices notices;
    const TLDRefChain member = chainOf(lines[2]);
    // In contrast to selectLines, addItem resolves the member to its group, so the deletion takes
    // all three lines.
    ASSERT_TRUE(sel->addItem(&member, nullptr, false, 0, false));
    ASSERT_TRUE(s->deleteSelection());
    const std::string deleted = savedText(s->subFile()->file());
    EXPECT_EQ(deleted.find("GROUP_"), std::string::npos) << deleted;
    // The dissolved group object stays alive but inactive, which lets undo put the same object
    // back to work.
    EXPECT_FALSE(g->isActive());
    EXPECT_EQ(sel->count(), 0);
    ASSERT_EQ(notices.seen.size(), 1u);
    EXPECT_EQ(notices.seen[0].kind, nkSelectionDissolved);
    EXPECT_EQ(notices.seen[0].set, g);
    ASSERT_TRUE(s->undo());
    EXPECT_EQ(savedText(s->subFile()->file()), grouped);
    EXPECT_TRUE(g->isActive());
    EXPECT_EQ(g->count(), 3);
    EXPECT_EQ(f.groups.groupOf(s, lines[0]), g);
    ASSERT_TRUE(s->redo());
    EXPECT_EQ(savedText(s->subFile()->file()), deleted);
    // The first undo takes back the deletion and the second the grouping. The earlier deletion of
    // one member was undone before and no longer counts.
    ASSERT_TRUE(s->undo());
    ASSERT_TRUE(s->undo());
    EXPECT_EQ(savedText(s->subFile()->file()), original);
}

// A nested group emptied by a delete dissolves (kind 32); its parent drops it with its
// membership and keeps its other member.
TEST(TGroupManager, ADissolvedNestedGroupLeavesItsParent) {
    GroupFixture f;
    TEditManagerSession* s = f.openBound("\\m\\nest.mpd", kGroupLayersMpd);
    auto lines = EditFixture::placed(s);
    TEditSelection* sel = s->selection();
    sel->selectLines({lines[0], lines[1]}, false, 0);
    TSelGroupSet* inner = f.groups.groupSelection(s, TString("inner"));
    ASSERT_NE(inner, nullptr);
    // The selection holds the inner group at this point, so the outer group gets that group and
    // lines[2] as its members.
    sel->addLine(lines[2], true, true);
    TSelGroupSet* outer = f.groups.groupSelection(s, TString("outer"));
    ASSERT_NE(outer, nullptr);
    const std::string nested = savedText(s->subFile()->file());
    ASSERT_EQ(countOf(nested, "GROUP_DEF"), 2);

    // Both members are selected as plain lines, so the deletion doesn't name the inner group; it
    // has to dissolve because it becomes empty.
    sel->selectLines({lines[0], lines[1]}, false, 0);
    ASSERT_TRUE(s->deleteSelection());
    const std::string after = savedText(s->subFile()->file());
    EXPECT_FALSE(inner->isActive());
    EXPECT_TRUE(outer->isActive());
    ASSERT_EQ(outer->count(), 1);
    EXPECT_EQ(outer->itemAt(0)->last(), lines[2]);
    EXPECT_EQ(countOf(after, "GROUP_DEF"), 1);
    // Only the membership of lines[2] is left. The two in front of the deleted lines and the one
    // in front of the inner group's definition are gone.
    EXPECT_EQ(countOf(after, "GROUP_NXT"), 1) << after;
    EXPECT_EQ(after.find("name=inner"), std::string::npos);
    ASSERT_TRUE(s->undo());
    EXPECT_EQ(savedText(s->subFile()->file()), nested);
    EXPECT_TRUE(inner->isActive());
    ASSERT_EQ(outer->count(), 2);
    // The inner group returns to its old place as the first member, not to the end.
    EXPECT_EQ(outer->itemAt(0)->nested, inner);
}

// Lines one session added and another session then grouped: undoing the addition dissolves the
// emptied group (its parent lets it go), and redo brings lines, group and parent back, each way.
TEST(TGroupManager, AGroupEmptiedByAnUndoneAdditionOfAnotherSessionDissolvesAndComesBackOnRedo) {
    GroupFixture f;
    TEditManagerSession* top = f.openBound("\\m\\two.mpd",
                                           "0 FILE main.ldr\r\n0 Main\r\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 sub.ldr\r\n"
                                           "0 NOFILE\r\n0 FILE sub.ldr\r\n0 Sub\r\n"
                                           "1 1 0 -24 0 1 0 0 0 1 0 0 0 1 3003.dat\r\n0 NOFILE\r\n");
    TLDFile* file = top->subFile()->file();
    // Lines count from 0: the FILE line, the title, then the reference. The part in the submodel
    // is at index 2 for the same reason.
    TLDSubFile* sub = top->subFile()->lineAt(2)->getRefSubFile();
    ASSERT_NE(sub, nullptr);
    const std::string original = savedText(file);
    // The top session adds two lines to the submodel.
    TLDLineBase* kept = sub->lineAt(2);
    // The addition is put together by hand and committed to the top session, so undoing it later
    // doesn't go through the session that made the groups.
    auto addition = std::make_unique<TChangeList>(top, nkChangeLinesAdded);
    std::vector<TLDLineBase*> added;
    {
        TLDChangeApplyScope quiet(*file);
        for (int k = 0; k < 2; ++k) {
            std::unique_ptr<TLDLineBase> copy = kept->duplicate(nullptr, sub, nullptr, dmClone);
            // The plain pointer is taken before the ownership moves into the file, because copy is
            // empty after that.
            TLDLineBase* raw = copy.get();
            file->insertLineAt(sub, sub->lineCount(), std::move(copy));
            raw->setSuppressed(true, true, true);
            // Each copy goes in suppressed and gets its own presence change in the entry. Undo can
            // then hide the line without destroying it, and the pointers in added stay valid for
            // the redo.
            addition->addItem(std::make_unique<TLinePresenceMutation>(raw, false));
            added.push_back(raw);
        }
    }
    top->commitChange(std::move(addition));
    const std::string withLines = savedText(file);
    // The submodel's own session groups them, and nests that group with the old line.
    f.sessions.push_back(std::make_unique<TEditManagerSession>(sub));
    TEditManagerSession* own = f.sessions.back().get();
    own->selection()->selectLines(added, false, 0);
    TSelGroupSet* inner = f.groups.groupSelection(own, TString("inner"));
    ASSERT_NE(inner, nullptr);
    own->selection()->addLine(kept, true, true);
    TSelGroupSet* outer = f.groups.groupSelection(own, TString("outer"));
    ASSERT_NE(outer, nullptr);
    const std::string grouped = savedText(file);
    ASSERT_EQ(countOf(grouped, "GROUP_DEF"), 2) << grouped;
    // Two are for the added lines, one is for the definition of the inner group and one for the
    // old line.
    ASSERT_EQ(countOf(grouped, "GROUP_NXT"), 4) << grouped;

    // The second round shows that the redo restores enough for the same undo to work again.
    for (int round = 0; round < 2; ++round) {
        // The top session undoes its own entry, yet the groups were made in the other session's
        // history. They have to react to the lines vanishing.
        ASSERT_TRUE(top->undo());
        const std::string undone = savedText(file);
        EXPECT_FALSE(inner->isActive()) << round;
        EXPECT_TRUE(outer->isActive()) << round;
        ASSERT_EQ(outer->count(), 1) << round;
        EXPECT_EQ(outer->itemAt(0)->last(), kept);
        EXPECT_EQ(undone.find("name=inner"), std::string::npos) << undone;
        EXPECT_EQ(countOf(undone, "GROUP_DEF"), 1) << undone;
        EXPECT_EQ(countOf(undone, "GROUP_NXT"), 1) << undone;
        ASSERT_TRUE(top->redo());
        EXPECT_EQ(savedText(file), grouped) << round;
        EXPECT_TRUE(inner->isActive());
        EXPECT_EQ(inner->count(), 2);
        ASSERT_EQ(outer->count(), 2);
        // groupOf answers the outermost group, so a line of the inner group gives outer.
        EXPECT_EQ(f.groups.groupOf(own, added[0]), outer);
    }
    // The grouping's own history still takes the groups back, then the addition goes.
    ASSERT_TRUE(own->undo());
    ASSERT_TRUE(own->undo());
    EXPECT_EQ(savedText(file), withLines);
    ASSERT_TRUE(top->undo());
    EXPECT_EQ(savedText(file), original);
}

// A selected group dragged onto another row of its own subfile keeps its group: each member is
// replaced by its copy, its GROUP_NXT line goes along in front of it, and undo gives the bytes back.
TEST(TGroupManager, AGroupDroppedOnARowOfItsOwnSubfileStaysGrouped) {
    GroupFixture f;
    TEditManagerSession* s = f.openBound("\\m\\drag.mpd", kGroupLayersMpd);
    TLDFile* file = s->subFile()->file();
    auto lines = EditFixture::placed(s);
    s->selection()->selectLines({lines[0], lines[1]}, false, 0);
    TSelGroupSet* g = f.groups.groupSelection(s, TString("pair"));
    ASSERT_NE(g, nullptr);
    const std::string grouped = savedText(file);
    const TLDRefChain member = chainOf(lines[0]);
    // A path to one member is enough to select the whole group for the move.
    ASSERT_TRUE(s->selection()->addItem(&member, nullptr, false, 0, false));
    ASSERT_EQ(s->selection()->itemAt(0)->nested, g);

    s->enterToolMode(tmPlaceSelection);
    TInsertTarget below;
    // The row of the last part is the target, and the 1 puts the group below it.
    below.setFromPath(std::make_unique<std::vector<TLDLineBase*>>(std::vector<TLDLineBase*>{lines[3]}), 1);
    ASSERT_TRUE(s->placePasteBuffer(false, &below));
    const std::string moved = savedText(file);
    // The definition stays where it was; the members and their GROUP_NXT lines come below the row.
    const size_t def = moved.find("0 !ZARVO GROUP_DEF [topLevel=true] [LID=0]");
    ASSERT_NE(def, std::string::npos) << moved;
    // The + 1 takes the line break along, so no empty line is left in the comparison.
    const size_t defEnd = moved.find('\n', def) + 1;
    EXPECT_EQ(moved.substr(0, def) + moved.substr(defEnd),
              "0 FILE main.ldr\n0 Main\n"
              "1 14 40 0 40 1 0 0 0 1 0 0 0 1 3001.dat\n"
              "1 2 80 0 0 1 0 0 0 1 0 0 0 1 3004.dat\n"
              "0 !ZARVO GROUP_NXT [ids=0] [nrs=-1]\n"
              "1 4 10 0 -20 1 0 0 0 1 0 0 0 1 3001.dat\n"
              "0 !ZARVO GROUP_NXT [ids=0] [nrs=2]\n"
              "1 1 0 -24 0 1 0 0 0 1 0 0 0 1 3003.dat\n"
              "0 NOFILE\n")
        << moved;
    EXPECT_TRUE(g->isActive());
    ASSERT_EQ(g->count(), 2);
    TLDLineBase* first = g->itemAt(0)->last();
    // The move puts copies in place of the members, so the group now points to new line objects,
    // while the group object itself is still g.
    EXPECT_NE(first, lines[0]);
    EXPECT_EQ(first->getTextState(), tsParsed);
    EXPECT_GT(first->getIndex(), lines[3]->getIndex());
    EXPECT_EQ(f.groups.groupOf(s, first), g);
    // The totals are brought up to date first, since the group's members were exchanged.
    s->selection()->recount();
    EXPECT_EQ(s->selection()->totalLines(), 2);

    ASSERT_TRUE(s->undo());
    EXPECT_EQ(savedText(file), grouped);
    // Undo gives the group its old line objects back, not just the old text.
    EXPECT_EQ(g->itemAt(0)->last(), lines[0]);
    ASSERT_TRUE(s->redo());
    EXPECT_EQ(savedText(file), moved);
    // The moved group is still one: ungrouping it takes both GROUP_NXT lines.
    const TLDRefChain movedMember = chainOf(first);
    ASSERT_TRUE(s->selection()->addItem(&movedMember, nullptr, false, 0, false));
    ASSERT_EQ(s->selection()->itemAt(0)->nested, g);
    ASSERT_TRUE(f.groups.ungroupSelection(s));
    EXPECT_EQ(savedText(file).find("GROUP_"), std::string::npos) << savedText(file);
}

// Renaming posts 35 with the old name; ungrouping posts 33 and ending all groups 32, each once
// per group.
TEST(TGroupManager, RenameMergeAndDissolveAreAnnounced) {
    GroupFixture f;
    TEditManagerSession* s = f.openBound("\\m\\n.mpd", kGroupLayersMpd);
    auto lines = EditFixture::placed(s);
    s->selection()->selectLines({lines[0], lines[1]}, false, 0);
    TSelGroupSet* a = f.groups.groupSelection(s, TString("a"));
    ASSERT_NE(a, nullptr);
    SetNotices notices;
    {
        // The name is set on the group directly and not through a session command. The scope ends
        // before the ungrouping, which records its own change.
        TLDChangeApplyScope quiet(*s->subFile()->file());
        EXPECT_TRUE(a->setName(TString("b")));
        // Setting the same name again returns false and posts nothing, so it doesn't add to the
        // three notices expected below.
        EXPECT_FALSE(a->setName(TString("b")));
    }
    ASSERT_TRUE(f.groups.ungroupSelection(s));
    ASSERT_TRUE(s->undo());
    ASSERT_TRUE(f.groups.dissolveSessionGroups(s, true));
    // One each for the renaming, the ungrouping and the ending. The undo in between brings the
    // group back without a notice of these kinds.
    ASSERT_EQ(notices.seen.size(), 3u);
    EXPECT_EQ(notices.seen[0].kind, nkSelectionRenamed);
    EXPECT_EQ(notices.seen[0].text, "a");
    EXPECT_EQ(notices.seen[1].kind, nkSelectionMerged);
    EXPECT_EQ(notices.seen[2].kind, nkSelectionDissolved);
    for (const auto& n : notices.seen)
        EXPECT_EQ(n.set, a);
}

// A GROUP_OBJ line naming a cap group that does not exist is warned about and removed.
TEST(TGroupManager, AnUnresolvedGroupObjLineIsRemovedWhenLoading) {
    const char* text =
        "0 Main\r\n"
        "0 !ZARVO GROUP_DEF [topLevel=true] [LID=0] [GID=Abc123] [name=G1]\r\n"
        "0 !ZARVO GROUP_OBJ [ids=0] [nrs=1] [refName=pathStart]\r\n"
        "0 !ZARVO GROUP_NXT [ids=0] [nrs=2]\r\n"
        "1 4 10 0 -20 1 0 0 0 1 0 0 0 1 3001.dat\r\n"
        "0 !ZARVO GROUP_NXT [ids=0] [nrs=3]\r\n"
        "1 1 0 -24 0 1 0 0 0 1 0 0 0 1 3003.dat\r\n";
    GroupFixture f;
    TEditManagerSession* s = f.openBound("\\m\\obj.ldr", text);
    // The capture must start before the loading, because the warning is written during loadGroups.
    zarvo_test::LogCapture log;
    f.groups.loadGroups(s);
    EXPECT_TRUE(log.contains("Could not find group \"pathStart\"")) << log.dump();
    const std::string saved = savedText(s->subFile()->file());
    EXPECT_EQ(saved.find("GROUP_OBJ"), std::string::npos) << saved;
    EXPECT_EQ(countOf(saved, "GROUP_NXT"), 2);
    TSelGroupSet* g = f.groups.findByName(s, skUserGroup, TString("G1"), false);
    ASSERT_NE(g, nullptr);
    // The members are numbered 2 and 3 in the text. The number 1 of the removed line leaves no
    // empty place in the group.
    EXPECT_EQ(g->count(), 2);
}

// A line one session added and another session grouped: undoing and redoing the addition
// records nothing into the adding session's entry, and the membership stays in the file.
TEST(TGroupManager, UndoRedoOfAnAdditionAnotherSessionGroupedKeepsItsEntry) {
    GroupFixture f;
    TEditManagerSession* s = f.openBound("\\m\\two.mpd", "0 FILE main.ldr\r\n"
                                                          "1 1 0 -24 0 1 0 0 0 1 0 0 0 1 Wheel.ldr\r\n"
                                                          "0 FILE Wheel.ldr\r\n"
                                                          "0 Wheel\r\n"
                                                          "1 2 80 0 0 1 0 0 0 1 0 0 0 1 3004.dat\r\n");
    // This main.ldr has no title line, so the reference is already at index 1, right after the
    // FILE line.
    TLDSubFile* wheel = s->subFile()->lineAt(1)->getRefSubFile();
    f.sessions.push_back(std::make_unique<TEditManagerSession>(wheel));
    TEditManagerSession* w = f.sessions.back().get();
    wheel->setSession(w, dkModel);
    TPasteTarget target{wheel, wheel->lineCount()};
    // The main session pastes into the submodel, so the entry is in its history although the line
    // belongs to the other session's subfile.
    ASSERT_TRUE(s->pasteText(TString("1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n"), &target));
    const int entry = s->historyPos();
    // The size is noted before the grouping, so anything that undo or redo writes into the entry
    // later shows up as a higher count.
    const int size = s->historyAt(entry)->count();
    // One line is the part that the submodel came with and the other is the pasted one.
    auto lines = EditFixture::placed(w);
    ASSERT_EQ(lines.size(), 2u);
    w->selection()->selectLines(lines, false, 0);
    TSelGroupSet* g = f.groups.groupSelection(w, TString());
    ASSERT_NE(g, nullptr);
    const std::string grouped = savedText(wheel->file());
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(s->undo());
        EXPECT_EQ(s->historyAt(entry)->count(), size) << round;
        ASSERT_TRUE(s->redo());
        EXPECT_EQ(s->historyAt(entry)->count(), size) << round;
        // After each redo the pasted line is back together with its membership, though that was
        // recorded in the other session.
        EXPECT_EQ(savedText(wheel->file()), grouped) << round;
    }
}

namespace {

// Names two fixed lines as the start group of the content.
struct EndGroupGenerator : TGeneratorBase {
    EndGroupGenerator(TLDSubFile* owner, std::vector<TLDLineBase*> start) : TGeneratorBase(owner), start(std::move(start)) {}
    // Names both kinds but fills only the lines of the first, so no lines are supplied for the
    // second kind.
    bool collectEndGroupLines(int kinds[2], std::vector<TLDLineBase*> lines[2]) override {
        kinds[0] = sgPathStart;
        kinds[1] = sgPathEnd;
        lines[0] = start;
        return true;
    }
    std::vector<TLDLineBase*> start;
};

}  // namespace

// Loading generated content: a GROUP_OBJ line naming one of its end groups stays and the
// group holds that end group.
TEST(TGroupManager, AGroupObjLineOfGeneratedContentResolvesWhenLoading) {
    const char* text =
        "0 Main\r\n"
        "0 !ZARVO GROUP_DEF [topLevel=true] [LID=0] [GID=Abc123] [name=G1]\r\n"
        "0 !ZARVO GROUP_OBJ [ids=0] [nrs=1] [refName=pathStart]\r\n"
        "0 !ZARVO GROUP_NXT [ids=0] [nrs=2]\r\n"
        "1 4 10 0 -20 1 0 0 0 1 0 0 0 1 3001.dat\r\n"
        "1 1 0 -24 0 1 0 0 0 1 0 0 0 1 3003.dat\r\n"
        "1 14 40 0 40 1 0 0 0 1 0 0 0 1 3001.dat\r\n";
    GroupFixture f;
    TEditManagerSession* s = f.openBound("\\m\\gen.ldr", text);
    const std::string original = savedText(s->subFile()->file());
    auto lines = EditFixture::placed(s);
    ASSERT_EQ(lines.size(), 3u);
    // The generator has to be in place before the groups are loaded; without it there would be no
    // start group for the GROUP_OBJ line to find. The two lines named are the ones outside G1.
    s->subFile()->setGenerator(std::make_unique<EndGroupGenerator>(s->subFile(), std::vector<TLDLineBase*>{lines[1], lines[2]}));
    zarvo_test::LogCapture log;
    TSessionNotice notice;
    notice.session = s;
    TSessionNotification idle(nkSessionIdle, notice);
    // The idle notice is handed to the manager directly and starts the loading, so the test
    // doesn't call loadGroups.
    f.groups.onNotify(&idle);
    EXPECT_FALSE(log.contains("Could not find group")) << log.dump();
    EXPECT_EQ(savedText(s->subFile()->file()), original);
    TSelGroupSet* g = f.groups.findByName(s, skUserGroup, TString("G1"), false);
    ASSERT_NE(g, nullptr);
    // The members are the start group, numbered 1, and the first part, numbered 2.
    ASSERT_EQ(g->count(), 2);
    EXPECT_EQ(static_cast<TLDGroupSet*>(dynamic_cast<TSelGroupSet*>(g->itemAt(0)->nested)), f.groups.specialGroup(s, sgPathStart));
    // The comparison above would also hold for two null pointers, so the nested group is checked
    // for itself.
    EXPECT_NE(g->itemAt(0)->nested, nullptr);
    // The generator keeps plain pointers to lines, so it is removed while those lines still exist.
    s->subFile()->setGenerator(nullptr);
}

namespace {

// Names a fixed line for every group.
struct NamingGenerator : TGeneratorBase {
    NamingGenerator(TLDSubFile* owner, TLDLineBase* named) : TGeneratorBase(owner), named(named) {}
    TLDLineBase* groupMainLine(const TLDGroupSet&) const override { return named; }
    TLDLineBase* named;
};

}  // namespace

// One selected group: the line the content generator names sets the insertion context; when
// none is named (no generator) the context stays as it was.
TEST(TGroupManager, OneSelectedGroupTakesTheGeneratorsLineOrKeepsTheContext) {
    // Both rounds must end with the same context but start from different ones, so one shows a
    // change and the other that nothing changes.
    for (const bool named : {false, true}) {
        GroupFixture f;
        TEditManagerSession* s = f.openBound("\\m\\ctx.mpd", kGroupLayersMpd);
        auto lines = EditFixture::placed(s);
        TEditSelection* sel = s->selection();
        sel->selectLines({lines[0], lines[1]}, false, 0);
        TSelGroupSet* g = f.groups.groupSelection(s, TString());
        ASSERT_NE(g, nullptr);
        if (named)
            s->subFile()->setGenerator(std::make_unique<NamingGenerator>(s->subFile(), lines[1]));
        // Before: one line gives its subfile, two lines none.
        if (named)
            sel->selectLines({lines[2], lines[3]}, false, 0);
        else
            sel->selectLines({lines[2]}, false, 0);
        s->refreshAfterChange(false);
        // With the generator two selected lines leave the context null, so the subfile can come
        // only from the line it names. Without it the context is already the subfile and must
        // stay.
        ASSERT_EQ(s->mainLineSubFile(), named ? nullptr : s->subFile());
        const TLDRefChain member = chainOf(lines[0]);
        // Replaces the lines selected before with the whole group, which leaves exactly one item
        // and so the case being tested.
        ASSERT_TRUE(sel->addItem(&member, nullptr, false, 0, false));
        ASSERT_EQ(sel->itemAt(0)->nested, g);
        s->refreshAfterChange(false);
        EXPECT_EQ(s->mainLineSubFile(), s->subFile()) << named;
        if (named)
            s->subFile()->setGenerator(nullptr);
    }
}
