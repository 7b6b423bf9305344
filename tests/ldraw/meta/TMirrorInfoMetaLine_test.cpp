/*
 * Checks how mirror info metas travel between text and the mirrorInfo record. A line is parsed,
 * its record inspected, and two outputs compared: written, which gives back the source text while
 * the line is unedited, and rebuilt, which generates the text from the record. Later tests edit
 * the record, first through assign and then through a change object that must be applied before
 * anything moves and can be reverted.
 */
#include <gtest/gtest.h>

#include "MetaTestSupport.h"
#include "ldraw/meta/TLDMetaFactory.h"
#include "ldraw/meta/TMirrorInfoMetaLine.h"
#include "ldraw/model/TLDLineParser.h"
#include "support/LogCapture.h"

using namespace metatest;

namespace {

// The tail of the generated text when a line gives no corrections: zero offset, identity matrix,
// not inheritable. None of the table rows sets these keys, so the same tail fits each row.
const char* const identityTail = "[posCor=0 0 0] [oriCor=1 0 0 0 1 0 0 0 1] [inheritable=false]";

TEST(TMirrorInfoMetaLine, ReadsAndWritesTheRecord) {
    struct Case {
        const char* line;
        // The rows pin none to 0, X to 1 and Z to 3; X is also the value when the key is missing
        // or not understood.
        int baseFlip;
        // 0 is self, 1 is AUTO and the default without the key, 2 is a named file. The foo row
        // gets kind 0 but keeps its name, which is why it rebuilds as counterPart=foo and not as
        // self.
        int kind;
        const char* name;
        const char* warning;  // "" for none
        // Kind 1 is left out of the generated text, so the AUTO row loses its counterPart key
        // here.
        const char* rebuilt;  // the properties behind "0 !ZARVO MIRROR_INFO "
    } cases[] = {
        {"0 !ZARVO MIRROR_INFO", 1, 1, "", "", "[baseFlip=X] "},
        {"0 !ZARVO MIRROR_INFO [baseFlip=none] [counterPart=self]", 0, 0, "", "", "[baseFlip=none] [counterPart=self] "},
        {"0 !ZARVO MIRROR_INFO [baseFlip=Z] [counterPart=AUTO]", 3, 1, "", "", "[baseFlip=Z] "},
        // A static counterpart needs a file name.
        {"0 !ZARVO MIRROR_INFO [counterPart=static]", 1, 0, "", "", "[baseFlip=X] [counterPart=self] "},
        {"0 !ZARVO MIRROR_INFO [counterPart=3001.dat]", 1, 2, "3001.dat", "", "[baseFlip=X] [counterPart=3001.dat] "},
        {"0 !ZARVO MIRROR_INFO [counterPart=foo]", 1, 0, "foo", "Unknown counterPart value \"foo\", ignoring property.",
         "[baseFlip=X] [counterPart=foo] "},
        {"0 !ZARVO MIRROR_INFO [baseFlip=x]", 1, 1, "", "Unknown baseFlip value, ignoring property.", "[baseFlip=X] "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // A new capture for each row, so the counts below cover that row's messages alone.
        zarvo_test::LogCapture log;
        std::unique_ptr<TLDLineBase> line = parse(c.line, log.sink());
        auto* meta = dynamic_cast<TMirrorInfoMetaLine*>(line.get());
        ASSERT_NE(meta, nullptr);
        EXPECT_EQ(meta->getMetaID(), 38);
        EXPECT_EQ(int(meta->getLineKind()), 44);
        EXPECT_EQ(meta->getTextState(), tsParsed);
        EXPECT_EQ(description(*meta), "Zarvo part mirror info meta.");
        EXPECT_EQ(meta->mirrorInfo.baseFlip, c.baseFlip);
        EXPECT_EQ(meta->mirrorInfo.counterPartKind, c.kind);
        EXPECT_EQ(u8(meta->mirrorInfo.counterPartName), c.name);
        // The table marks a row without a warning by an empty string, so the first character
        // decides. A count of exactly 1 also rules out further messages beside the expected one.
        if (*c.warning) {
            EXPECT_EQ(log.count(), 1) << log.dump();
            EXPECT_TRUE(log.hasWarning(c.warning)) << log.dump();
        } else {
            EXPECT_EQ(log.count(), 0) << log.dump();
        }
        // An unedited line comes back verbatim, including values the parser ignored, such as the
        // lower-case x in the last row.
        EXPECT_EQ(written(*meta), c.line);
        EXPECT_EQ(rebuilt(*meta), std::string("0 !ZARVO MIRROR_INFO ") + c.rebuilt + identityTail);
    }
}

TEST(TMirrorInfoMetaLine, CorrectionsAndAssign) {
    std::unique_ptr<TLDLineBase> line =
        parse("0 !ZARVO MIRROR_INFO [baseFlip=Y] [posCor=1.5 0 -2] [oriCor=0 0 1 0 1 0 -1 0 0] [inheritable=true]",
              nullptr);
    auto* meta = dynamic_cast<TMirrorInfoMetaLine*>(line.get());
    ASSERT_NE(meta, nullptr);
    EXPECT_TRUE(meta->mirrorInfo.inheritable);
    EXPECT_DOUBLE_EQ(meta->mirrorInfo.posCor.x, 1.5);
    EXPECT_DOUBLE_EQ(meta->mirrorInfo.posCor.z, -2);
    EXPECT_EQ(rebuilt(*meta),
              "0 !ZARVO MIRROR_INFO [baseFlip=Y] [posCor=1.5 0 -2] [oriCor=0 0 1 0 1 0 -1 0 0] [inheritable=true]");

    // The record starts with the meta's values. Only three fields are replaced, and the text below
    // still shows baseFlip=Y and the corrections from the source line.
    TMirrorInfo record(*meta, nullptr);
    record.counterPartKind = 2;
    record.counterPartName = TString("3002.dat");
    record.inheritable = false;
    meta->assign(record);
    EXPECT_EQ(meta->getChangeState(), csChanged);
    // Once changed, the line is written from the record, and counterPart takes its place between
    // baseFlip and posCor.
    EXPECT_EQ(written(*meta), "0 !ZARVO MIRROR_INFO [baseFlip=Y] [counterPart=3002.dat] [posCor=1.5 0 -2] "
                              "[oriCor=0 0 1 0 1 0 -1 0 0] [inheritable=false]");

    std::unique_ptr<TLDLineBase> fresh = newMetaLineOfKind(lkMirrorInfo, nullptr, nullptr);
    ASSERT_NE(dynamic_cast<TMirrorInfoMetaLine*>(fresh.get()), nullptr);
    EXPECT_EQ(rebuilt(*fresh), std::string("0 !ZARVO MIRROR_INFO [baseFlip=X] ") + identityTail);
}

}  // namespace

#include "ldraw/model/DocFixture.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDSubFile.h"

namespace {

TEST(TMirrorInfoMetaLine, AssigningAPartMakesItTheStaticCounterpart) {
    zarvo_test::DocFixture docs;
    TLDFile* pair = docs.load("\\tmp\\pair.mpd",
                              "0 FILE left.dat\n"
                              "0 !ZARVO MIRROR_INFO [baseFlip=Y] [inheritable=true]\n"
                              "0 FILE right.dat\n"
                              "0 x\n");
    TLDFile* other = docs.load("\\tmp\\other.mpd", "0 FILE a.ldr\n0 x\n0 FILE b.ldr\n0 x\n");
    std::vector<TLDSubFile*> own, others;
    pair->getSubFiles(own);
    other->getSubFiles(others);
    // The index depends on the text loaded above: the mirror info line has to stay at position 1
    // of left.dat.
    auto* meta = dynamic_cast<TMirrorInfoMetaLine*>(own[0]->lineAt(1));
    ASSERT_NE(meta, nullptr);
    EXPECT_TRUE(meta->canAssignPart(own[1]));

    // No part, or a part of another file that is not its main subfile: no change.
    EXPECT_EQ(meta->makeAssignPartChange(nullptr, nullptr), nullptr);
    EXPECT_EQ(meta->makeAssignPartChange(others[1], nullptr), nullptr);
    // The main subfile of another file is accepted, unlike b.ldr above. Within the same file a
    // later subfile will do, as right.dat shows below.
    ASSERT_NE(meta->makeAssignPartChange(others[0], nullptr), nullptr);

    std::unique_ptr<TLDAssignPartChange> change = meta->makeAssignPartChange(own[1], nullptr);
    ASSERT_NE(change, nullptr);
    EXPECT_EQ(change->changeKind(), 105);
    EXPECT_EQ(change->target(), meta);
    EXPECT_EQ(meta->getChangeState(), csUnchanged) << "making the change changes nothing yet";
    change->apply();
    EXPECT_EQ(meta->mirrorInfo.counterPartKind, 2);
    // The owner is the subfile that holds the meta, not the counterpart assigned to it.
    EXPECT_EQ(meta->mirrorInfo.owner, own[0]);
    EXPECT_EQ(written(*meta), "0 !ZARVO MIRROR_INFO [baseFlip=Y] [counterPart=right.dat] [posCor=0 0 0] "
                              "[oriCor=1 0 0 0 1 0 0 0 1] [inheritable=true]");
    change->revert();
    EXPECT_EQ(meta->mirrorInfo.counterPartKind, 1);
    // Reverting restores the record but not the source text: posCor and oriCor now appear although
    // the loaded line had neither.
    EXPECT_EQ(written(*meta), "0 !ZARVO MIRROR_INFO [baseFlip=Y] [posCor=0 0 0] [oriCor=1 0 0 0 1 0 0 0 1] "
                              "[inheritable=true]");
}

}  // namespace
