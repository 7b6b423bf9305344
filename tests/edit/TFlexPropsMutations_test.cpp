// The path and spring meta dialogs' changes: the kinds each posts, only the placement for
// unchanged values, the other end taking the other group, the held point change of a drag,
// and undo back to the file's bytes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "edit/EditFixture.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditSelection.h"
#include "edit/TFlexChangeItems.h"
#include "edit/TEditNotifications.h"
#include "foundation/TNotifyKinds.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDSubFile.h"
#include "ldraw/model/TLDServices.h"
#include "support/LogCapture.h"
#include "support/ShouldNotHappenWatch.h"

namespace {

using zarvo_test::EditFixture;

// There is no FILE header, so the title is index 0 and the content meta index 1. The points are 2
// and 3, the skin 4, the cap 5 and the anchors 6 and 7. The tests cast lines by these positions,
// so the order must stay.
const char* const kPath =
    "0 Hose\n"
    "0 !ZARVO CONTENT [type=path]\n"
    "0 !ZARVO PATH_POINT [type=bezier] [posOri=0 0 0 1 0 0 0 1 0 0 0 1]\n"
    "0 !ZARVO PATH_POINT [type=bezier] [posOri=0 -60 0 1 0 0 0 1 0 0 0 1]\n"
    "0 !ZARVO PATH_SKIN [donPart=seg.dat]\n"
    "0 !ZARVO PATH_CAP [group=start] [part=end.dat]\n"
    "0 !ZARVO PATH_ANCHOR [group=start] [posOri=0 0 0 1 0 0 0 1 0 0 0 1]\n"
    "0 !ZARVO PATH_ANCHOR [group=end] [posOri=0 -60 0 1 0 0 0 1 0 0 0 1]\n";

// Laid out so that the cap and the anchors have the same indexes as in kPath, 5 to 7; the points
// are again 2 and 3, and index 4 holds the section.
const char* const kSpring =
    "0 Spring\n"
    "0 !ZARVO CONTENT [type=spring]\n"
    "0 !ZARVO SPRING_POINT [group=start] [posOri=0 0 0 1 0 0 0 1 0 0 0 1]\n"
    "0 !ZARVO SPRING_POINT [group=end] [posOri=0 -60 0 1 0 0 0 1 0 0 0 1]\n"
    "0 !ZARVO SPRING_SECTION [windingCnt=5] [proportion=1]\n"
    "0 !ZARVO SPRING_CAP [group=start] [part=end.dat]\n"
    "0 !ZARVO SPRING_ANCHOR [group=start] [posOri=0 0 0 1 0 0 0 1 0 0 0 1]\n"
    "0 !ZARVO SPRING_ANCHOR [group=end] [posOri=0 -60 0 1 0 0 0 1 0 0 0 1]\n";

// An entry can hold other items besides references to nested groups; the cast gives null for those
// and they are passed over. The kinds come out in the order of the entry, so comparing the vectors
// also checks that order.
std::vector<int> nestedKinds(TChangeList* entry) {
    std::vector<int> out;
    for (int i = 0; i < entry->count(); ++i)
        if (auto* ref = dynamic_cast<TChangeGroupRef*>(entry->itemAt(i)))
            out.push_back(ref->group()->kind());
    return out;
}

std::string fileText(const TLDLineBase* line) {
    TString t;
    line->getFileText(t);
    return t.toUtf8();
}

// One row per dialog. The line is an index into kSpring or kPath, depending on the flag, and the
// two vectors give the nested kinds expected in the entry with and without a changed value.
struct Op {
    const char* name;
    bool spring;
    int line;
    // Changes something, then keeps everything.
    std::function<void(TEditManagerSession*, TLDLineBase*, bool change)> run;
    std::vector<int> changed, unchanged;
};

TEST(FlexPropsMutations, KindsUnchangedValuesAndUndo) {
    // The callbacks capture this point by reference and pass its address on, which works because
    // the table lives no longer than the test body.
    const TPoint3 o{0, 0, 0};
    const std::vector<Op> ops = {
        {"path cap", false, 5,
         [&](TEditManagerSession* s, TLDLineBase* l, bool change) {
             // Each callback starts from the line's current values and changes one of them at
             // most. The line's own matrix is passed back, so the placement group appears in the
             // entry although nothing moves.
             TPathCapProps p(*static_cast<TPathCapMetaLine*>(l));
             if (change)
                 p.inlineRef = true;
             s->applyPathCapPropsMutation(TString("end.dat"), *l->getMatrix(), 16, &o, p);
         },
         {nkChangePathCap, nkChangeTransform},
         {nkChangeTransform}},
        {"path skin", false, 4,
         [&](TEditManagerSession* s, TLDLineBase* l, bool change) {
             // The skin has no placement to pass, so its entry holds just the skin kind, and that
             // kind is posted for unchanged values as well.
             TPathSkinProps p(*static_cast<TZRVPathSkinMetaLine*>(l));
             if (change)
                 p.segsCnt = 7;
             s->applyPathSkinPropsMutation(TString("seg.dat"), 16, p);
         },
         {nkChangePathSkin},
         {nkChangePathSkin}},
        {"path point", false, 2,
         [&](TEditManagerSession* s, TLDLineBase* l, bool change) {
             TPathPointProps p = pathPointPropsOf(*static_cast<TPathPointMetaLine*>(l));
             if (change)
                 p.nextCPDist = 40;
             s->applyPathPointPropsMutation(p, *l->getMatrix(), &o);
         },
         {nkChangePathPoint, nkChangeTransform},
         {nkChangeTransform}},
        {"spring cap", true, 5,
         [&](TEditManagerSession* s, TLDLineBase* l, bool change) {
             TSpringCapProps p(*static_cast<TSpringCapMetaLine*>(l));
             if (change)
                 p.group = gegEnd;
             s->applySpringCapPropsMutation(TString("end.dat"), *l->getMatrix(), 16, &o, p);
         },
         {nkChangeSpringCap, nkChangeTransform},
         {nkChangeTransform}},
        {"path anchor", false, 6,
         [&](TEditManagerSession* s, TLDLineBase* l, bool change) {
             // The lines chosen for points and anchors are in the start group, so passing gegStart
             // repeats the present value and gegEnd is the change.
             s->applyPathAnchorPropsMutation(*l->getMatrix(), &o, change ? gegEnd : gegStart);
         },
         {nkChangePathAnchor, nkChangeTransform},
         {nkChangeTransform}},
        {"spring point", true, 2,
         [&](TEditManagerSession* s, TLDLineBase* l, bool change) {
             s->applySpringPointPropsMutation(*l->getMatrix(), &o, change ? gegEnd : gegStart);
         },
         {nkChangeSpringPoint, nkChangeTransform},
         {nkChangeTransform}},
        {"spring anchor", true, 6,
         [&](TEditManagerSession* s, TLDLineBase* l, bool change) {
             s->applySpringAnchorPropsMutation(*l->getMatrix(), &o, change ? gegEnd : gegStart);
         },
         {nkChangeSpringAnchor, nkChangeTransform},
         {nkChangeTransform}},
    };
    for (const Op& op : ops) {
        EditFixture f;
        TEditManagerSession* s = f.open(op.spring ? "\\m\\spring.ldr" : "\\m\\hose.ldr", op.spring ? kSpring : kPath);
        TLDLineBase* line = s->subFile()->lineAt(op.line);
        ASSERT_TRUE(s->selection()->selectLines({line}, false, 0)) << op.name;
        const std::string before = zarvo_test::savedText(s->subFile()->file());
        // The unchanged run has to come first. After the other one an anchor would already be in
        // the end group, and passing gegStart would count as a change.
        op.run(s, line, false);
        // Even unchanged values make an entry, which is why two undo steps are needed below to get
        // back to the text.
        ASSERT_EQ(s->historyCount(), 1) << op.name;
        EXPECT_EQ(nestedKinds(s->historyAt(0)), op.unchanged) << op.name;
        op.run(s, line, true);
        ASSERT_EQ(s->historyCount(), 2) << op.name;
        EXPECT_EQ(nestedKinds(s->historyAt(1)), op.changed) << op.name;
        EXPECT_NE(zarvo_test::savedText(s->subFile()->file()), before) << op.name;
        ASSERT_TRUE(s->undo());
        ASSERT_TRUE(s->undo());
        EXPECT_EQ(zarvo_test::savedText(s->subFile()->file()), before) << op.name;
    }
}

// A generator's page wrote the part's lines: through the editing manager's hook the session of
// the part posts kind 86 as a change notification about its subfile; a part nobody edits posts
// nothing.
TEST(FlexPropsMutations, WrittenSettingsReachTheSessionOfThePart) {
    // The same text is loaded twice, but only the first subfile is given a session. The second
    // stands for a part that nobody edits.
    EditFixture f;
    zarvo_test::ChangeRecorder changes;
    TEditManager manager;
    TEditManagerSession* s = f.open("\\m\\hose.ldr", kPath);
    TLDSubFile* other = f.docs.load("\\m\\other.ldr", kPath)->mainSubFile();
    s->subFile()->setSession(s, dkModel);
    struct Listener : TNotifyClient {
        Listener() { subscribe(nkCollectPendingChanges); }
        void onNotify(TAppNotification* msg) override {
            // The assertion leaves only this handler, not the test. It is needed because the lines
            // after it use the pointer, and it keeps the two vectors equal in length.
            auto* change = notificationCast<TChangeNotification>(msg);
            ASSERT_NE(change, nullptr) << "kind 86 is a change notification";
            sessions.push_back(change->getSession());
            aboutPart.push_back(change->refersTo(part));
        }
        TLDSubFile* part = nullptr;
        std::vector<TEditManagerSession*> sessions;
        std::vector<bool> aboutPart;
    } listener;
    // Set before anything is posted, since the handler compares each notification with it.
    listener.part = s->subFile();
    ldservices::collectPendingChanges(s->subFile());
    ldservices::collectPendingChanges(other);
    // Two calls were made and one notification arrived, so the call for the subfile without a
    // session was silent.
    EXPECT_EQ(listener.sessions, std::vector<TEditManagerSession*>{s});
    EXPECT_EQ(listener.aboutPart, std::vector<bool>{true});
    EXPECT_EQ(s->historyCount(), 0) << "nothing is recorded";
    // The subfile is detached from the session while both still exist, before the fixture is torn
    // down.
    s->subFile()->setSession(nullptr);
}

TEST(FlexPropsMutations, TheOtherEndTakesTheOtherGroupInTheSameEntry) {
    EditFixture f;
    TEditManagerSession* s = f.open("\\m\\spring.ldr", kSpring);
    TLDLineBase* first = s->subFile()->lineAt(6);
    TLDLineBase* second = s->subFile()->lineAt(7);
    ASSERT_TRUE(s->selection()->selectLines({first}, false, 0));
    const std::string before = zarvo_test::savedText(s->subFile()->file());
    // Only the first anchor is selected and given the end group, which the second one already has.
    // The command swaps the second to start, so the spring keeps one anchor of each group; the
    // positions 0 0 0 and 0 -60 0 stay with their lines.
    s->applySpringAnchorPropsMutation(*first->getMatrix(), nullptr, gegEnd);
    ASSERT_EQ(s->historyCount(), 1);
    EXPECT_EQ(fileText(first), "0 !ZARVO SPRING_ANCHOR [group=end] [posOri=0 0 0 1 0 0 0 1 0 0 0 1]");
    EXPECT_EQ(fileText(second), "0 !ZARVO SPRING_ANCHOR [group=start] [posOri=0 -60 0 1 0 0 0 1 0 0 0 1]");
    // One undo restores both anchors, because the swap of the second is part of the same entry.
    ASSERT_TRUE(s->undo());
    EXPECT_EQ(zarvo_test::savedText(s->subFile()->file()), before);
}

TEST(FlexPropsMutations, SectionsCommitAlwaysAndReadTheirDefaults) {
    EditFixture f;
    zarvo_test::ChangeRecorder changes;
    TEditManagerSession* s = f.open("\\m\\spring.ldr", kSpring);
    TLDLineBase* line = s->subFile()->lineAt(4);
    ASSERT_TRUE(s->selection()->selectLines({line}, false, 0));
    TSpringSectionProps p;
    // The props come straight from the line, so this first commit changes no value and still makes
    // an entry. The section's kind is that of the entry itself, not of a nested group.
    p.initFromLine(*static_cast<TSpringSectionMetaLine*>(line));
    s->applySpringSectionPropsMutation(p);
    ASSERT_EQ(s->historyCount(), 1);
    EXPECT_EQ(s->historyAt(0)->kind(), nkChangeSpringSection);
    p.windingCnt = 0;
    p.proportion = 0;
    s->applySpringSectionPropsMutation(p);
    // The two zeros are treated differently: a winding count of 0 ends up as 5 in the line, while
    // a proportion of 0 is written as given.
    EXPECT_EQ(fileText(line), "0 !ZARVO SPRING_SECTION [windingCnt=5] [proportion=0]");
    // The wrong main line: logged, nothing committed.
    ASSERT_TRUE(s->selection()->selectLines({s->subFile()->lineAt(2)}, false, 0));
    zarvo_test::ExpectShouldNotHappen expected;
    zarvo_test::LogCapture log;
    s->applySpringSectionPropsMutation(p);
    EXPECT_TRUE(log.contains("TEditManagerSession::applySpringSectionPropsMutation"));
    // The two entries are the commits made on the section line; the call on the spring point added
    // none.
    EXPECT_EQ(s->historyCount(), 2);
}

TEST(FlexPropsMutations, AHeldPointChangeAnnouncesItselfOnceAtTheEnd) {
    EditFixture f;
    TEditManagerSession* s = f.open("\\m\\hose.ldr", kPath);
    auto* point = static_cast<TPathPointMetaLine*>(s->subFile()->lineAt(2));
    const std::string before = zarvo_test::savedText(s->subFile()->file());
    // The end of a change list is recorded here with a count of 1, and everything else goes to the
    // base class, so both land in one list and their order can be compared. It exists before the
    // first change, so an early announcement would show up too.
    struct Recorder : zarvo_test::ChangeRecorder {
        Recorder() { subscribe(nkChangeListDone); }
        void onNotify(TAppNotification* msg) override {
            if (msg->kind() == nkChangeListDone)
                changes.emplace_back(nkChangeListDone, 1);
            else
                ChangeRecorder::onNotify(msg);
        }
    } changes;
    TPathPointProps p = pathPointPropsOf(*point);
    p.nextCPDist = 30;
    // This makes the entry and hands back its item. The drag then feeds new values into that same
    // item, 35 and then 40, in place of adding an entry for each step.
    TPathPointPropsMutation* item = s->applyAnimationChange(point, p, true);
    ASSERT_NE(item, nullptr);
    for (double d : {35.0, 40.0}) {
        p.nextCPDist = d;
        item->setNewProps(p);
        item->apply();
    }
    auto* group = static_cast<TPathPointChangeList*>(s->historyAt(s->historyCount() - 1));
    // The hold is lifted before the group is told to announce the change. The three values
    // applied, 30, 35 and 40, then give a single nkChangePathPoint, preceded by the end of the
    // list.
    group->holdNotify = false;
    group->notifyChange(true);
    EXPECT_EQ(point->nextCPDist, 40);
    EXPECT_EQ(changes.changes, (std::vector<std::pair<int, int>>{{nkChangeListDone, 1}, {nkChangePathPoint, 1}}));
    EXPECT_EQ(s->historyCount(), 1);
    // A single undo goes past 40, 35 and 30 to the value from before the drag.
    ASSERT_TRUE(s->undo());
    EXPECT_EQ(zarvo_test::savedText(s->subFile()->file()), before);
}

TEST(FlexPropsMutations, ANewCapColourIsAnnouncedAsUsedAndBecomesTheWorkingColour) {
    EditFixture f;
    TEditManager manager;
    setEditManager(&manager);
    struct Used : TNotifyClient {
        // Both kinds are subscribed so that the check below also shows what is absent: the part
        // name stays end.dat, so only the colour is reported as used.
        Used() { subscribe(nkColorUsed); subscribe(nkPartUsed); }
        void onNotify(TAppNotification* msg) override { kinds.push_back(msg->kind()); }
        std::vector<int> kinds;
    } used;
    TEditManagerSession* s = f.open("\\m\\hose.ldr", kPath);
    auto* cap = static_cast<TPathCapMetaLine*>(s->subFile()->lineAt(5));
    ASSERT_TRUE(s->selection()->selectLines({cap}, false, 0));
    TPathCapProps p(*cap);
    const TPoint3 o{0, 0, 0};
    s->applyPathCapPropsMutation(TString("end.dat"), *cap->getMatrix(), 4, &o, p);
    EXPECT_EQ(used.kinds, std::vector<int>{nkColorUsed});
    // Compared with the colour object of the fixture's own documents, so the code 4 has to be
    // looked up there.
    EXPECT_EQ(manager.workColor(), f.docs.getColor(4));
    // The same colour again: nothing is used anew.
    s->applyPathCapPropsMutation(TString("end.dat"), *cap->getMatrix(), 4, &o, p);
    EXPECT_EQ(used.kinds.size(), 1u);
    // The manager is declared after the fixture and is therefore destroyed before it. The sessions
    // are dropped here while the manager still exists, and then the global pointer to this local
    // object is cleared.
    f.sessions.clear();
    setEditManager(nullptr);
}

}  // namespace
