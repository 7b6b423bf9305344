/*
 * Checks the working part, a record that refers to a subfile or a line, and how the edit manager
 * keeps it valid while documents close. A record may point at a document's line, at one of the
 * manager's line templates or at a line in a private file of its own, and the tests tell these
 * apart by comparing pointers. The fixture registers a manager process-wide and announces closing
 * files through the hub, which is what makes the manager replace a line that is about to go.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "edit/EditFixture.h"
#include "edit/TEditManager.h"
#include "edit/TWorkPart.h"
#include "foundation/TBoundVolume.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDLineKinds.h"
#include "ldraw/model/TLDLineParser.h"
#include "edit/TEditNotifications.h"

using zarvo_test::EditFixture;

namespace {

// Counts the working part notifications sent after its construction, so it has to be created after
// the setup whose own notification should not count.
struct WorkPartKinds : TNotifyClient {
    WorkPartKinds() { subscribe(nkWorkPart); }
    void onNotify(TAppNotification*) override { ++count; }
    int count = 0;
};

struct ManagerFixture : EditFixture {
    ManagerFixture() {
        setEditManager(&manager);
        setOpenSessions(&manager);
    }
    // Runs before the manager member is destroyed, so the global pointers never refer to a dead
    // manager.
    ~ManagerFixture() {
        setOpenSessions(nullptr);
        setEditManager(nullptr);
    }
    // Announces the closing without deleting the file itself. The notice points at a local vector,
    // so listeners have to read it during post() and must not keep the pointer.
    void close(TLDFile* file) {
        std::vector<TLDFile*> closing = {file};
        TLDFileNotification msg(25, TLDFileNotice{nullptr, &closing});
        hub.post(msg);
    }
    TEditManager manager;
};

TEST(TWorkPart, AnOwnTemplateLineOutlivesTheDocumentItWasCopiedFrom) {
    ManagerFixture fx;
    TEditManagerSession* s = fx.open("\\m\\c.ldr", "0 a comment\r\n0 STEP\r\n");
    TWorkPart shared;
    shared.setLine(s->subFile()->lineAt(1));
    TWorkPart own;
    // copyFrom() gives the record a private file with its own line, where setLine() above only
    // refers to the document's line. equals() still holds between the two, so it does not ask for
    // the same line object.
    own.copyFrom(shared);
    ASSERT_NE(own.privateFile(), nullptr);
    ASSERT_NE(own.line(), nullptr);
    EXPECT_NE(own.line(), shared.line());
    EXPECT_EQ(own.kind(), shared.kind());
    EXPECT_TRUE(own.equals(&shared));
    // A record with its own line hands a copy on, never its line.
    TWorkPart copy(own);
    EXPECT_NE(copy.line(), own.line());
    EXPECT_EQ(copy.line()->getFile(), copy.privateFile());
    // Dropping the private file takes the line with it and leaves the record empty. The copy stays
    // filled because it has a private file of its own; a shared line would now dangle.
    own.dropCache();
    EXPECT_EQ(own.privateFile(), nullptr);
    EXPECT_TRUE(own.isEmpty());
    EXPECT_FALSE(copy.isEmpty());
}

// Inserting a prototype copies its text: each one carries a text that reads back as its own kind
// (geometry with distinct points, so that the insertion is not refused).
TEST(TWorkPart, EveryLinePrototypeCarriesATextOfItsKind) {
    ManagerFixture fx;
    // Failing kinds are gathered into one string, so a single run names them all together with
    // their texts.
    std::string failed;
    for (int kind = 2; kind <= 55; ++kind) {
        TLDLineBase* line = fx.manager.getLineTemplate(kind);
        if (!line || kind == lkFiller)  // an empty line's text is empty
            continue;
        const TString text = line->text(false);
        TString rest;
        // Reading takes two steps: parseLDLine() makes the line object and leaves the remaining
        // text in rest, then parseLine() reads the fields from it. The kind and the tsParsed state
        // are both checked, since a line can have the right kind and still not be fully read.
        std::unique_ptr<TLDLineBase> read = parseLDLine(nullptr, nullptr, TString(text), rest);
        read->parseLine(rest, nullptr);
        if (text.isEmpty() || read->getLineKind() != TLDLineKind(kind) || read->getTextState() != tsParsed)
            failed += std::to_string(kind) + " [" + text.toUtf8() + "] ";
    }
    EXPECT_EQ(failed, "");
}

TEST(TWorkPart, LineTemplatesAreMadeOnceAndStandInForClosedTemplateLines) {
    ManagerFixture fx;
    // 1 and 56 lie just outside the range of kinds that have templates.
    EXPECT_EQ(fx.manager.getLineTemplate(1), nullptr);
    EXPECT_EQ(fx.manager.getLineTemplate(56), nullptr);
    TLDLineBase* step = fx.manager.getLineTemplate(lkStep);
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(fx.manager.getLineTemplate(lkStep), step);
    EXPECT_EQ(fx.manager.templateLines()[lkStep], step);
    EXPECT_EQ(fx.manager.templateLines()[lkTriangle], nullptr);  // not asked for yet

    TEditManagerSession* s = fx.open("\\m\\c.ldr", "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n0 STEP\r\n");
    fx.manager.setWorkPartLine(s->subFile()->lineAt(1), false);
    // Subscribed only after the working part is set, so the count covers just the closing.
    WorkPartKinds kinds;
    fx.close(s->subFile()->file());
    // The kind stays, so nothing is announced; the line is the manager's template.
    EXPECT_EQ(fx.manager.workPart().line(), step);
    EXPECT_EQ(fx.manager.workPart().kind(), int(lkStep));
    EXPECT_EQ(kinds.count, 0);
    // Dropping the templates keeps a working part made from one, as its own copy.
    fx.manager.clearLineTemplates(true);
    ASSERT_NE(fx.manager.workPart().line(), nullptr);
    // The line belonging to the record's private file shows that it is a copy and no longer the
    // manager's template.
    EXPECT_EQ(fx.manager.workPart().line()->getFile(), fx.manager.workPart().privateFile());
}

// The spare byte rides along with a plain assignment; any change of the record clears it.
TEST(TWorkPart, SpareFlagIsCopiedByAssignmentAndClearedByChanges) {
    ManagerFixture fx;
    TEditManagerSession* s = fx.open("\\m\\c.ldr", "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n0 STEP\r\n");
    TLDSubFile* brick = s->subFile()->lineAt(0)->getRefSubFile();
    TLDLineBase* stepLine = s->subFile()->lineAt(1);
    // Each change starts from a record that holds the brick with flag 3, so an expected 0 means
    // cleared and a 7 or 5 means taken from the source. Setting the subfile to the same brick
    // again clears the flag too.
    const struct {
        const char* title;
        std::function<void(TWorkPart&)> change;
        int flag;
    } cases[] = {
        {"assigned", [&](TWorkPart& r) { TWorkPart o; o.setSubFile(brick); o.setSpareFlag(7); r.assign(&o); }, 7},
        {"copied", [&](TWorkPart& r) { TWorkPart o; o.setLine(stepLine); o.setSpareFlag(5); r = o; }, 5},
        {"set to a subfile", [&](TWorkPart& r) { r.setSubFile(brick); }, 0},
        {"set to a line", [&](TWorkPart& r) { r.setLine(stepLine); }, 0},
        {"cleared", [&](TWorkPart& r) { r.clear(); }, 0},
        {"its file closes", [&](TWorkPart& r) { r.forgetFiles({brick->file()}); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        TWorkPart record;
        record.setSubFile(brick);
        record.setSpareFlag(3);
        c.change(record);
        EXPECT_EQ(record.spareFlag(), c.flag);
    }
}

TEST(TWorkPart, VisibilityHintsMetaLineAndBounds) {
    ManagerFixture fx;
    TEditManagerSession* s = fx.open("\\m\\c.ldr",
                                     "0 a comment\r\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n"
                                     "2 24 0 0 0 10 0 0\r\n");
    TWorkPart comment, brick, edge;
    comment.setLine(s->subFile()->lineAt(0));
    brick.setLine(s->subFile()->lineAt(1));
    edge.setLine(s->subFile()->lineAt(2));
    TString hint;
    EXPECT_FALSE(comment.isVisible());
    // The flag picks the wording: true speaks of releasing the part, false of clicking.
    ASSERT_TRUE(comment.getInvisibleHint(hint, true));
    EXPECT_EQ(hint.toUtf8(), "invisible part selected, release it anywhere to add it.");
    ASSERT_TRUE(comment.getInvisibleHint(hint, false));
    EXPECT_EQ(hint.toUtf8(), "invisible part selected, click anywhere to add it.");
    EXPECT_EQ(comment.getMetaLine(), s->subFile()->lineAt(0));
    for (const TWorkPart* visible : {&brick, &edge}) {
        EXPECT_TRUE(visible->isVisible());
        EXPECT_FALSE(visible->getInvisibleHint(hint, false));
        EXPECT_EQ(visible->getMetaLine(), nullptr);
    }
    TBoundBox box;
    // An empty record has no bounds to give, which is reported by the result.
    EXPECT_FALSE(TWorkPart().getBounds(box));
}

TEST(TWorkPart, ACircularInsertIsRefusedWithItsMessage) {
    ManagerFixture fx;
    TEditManagerSession* s = fx.open("\\m\\mpd.ldr",
                                     "0 FILE main.ldr\r\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 sub.ldr\r\n"
                                     "0 FILE sub.ldr\r\n1 1 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n");
    TLDSubFile* main = s->subFile();
    TLDSubFile* sub = main->lineAt(1)->getRefSubFile();
    ASSERT_NE(sub, nullptr);
    main->checkCircularRefs();
    TWorkPart part;
    part.setSubFile(main);
    // main already refers to sub, so putting main into sub would close the loop main, sub, main.
    // The other way round only adds a second reference to sub and is allowed. An empty record is
    // refused as well.
    EXPECT_FALSE(part.checkInsertInto(sub, true));
    part.setSubFile(sub);
    EXPECT_TRUE(part.checkInsertInto(main, true));
    EXPECT_FALSE(TWorkPart().checkInsertInto(main, true));
}

}  // namespace
