/*
 * Checks how a subfile is divided into building steps by its STEP lines, and how edits move that
 * division. Small documents are loaded from text through DocFixture, then asked for step ranges,
 * for the lines of a step, for new STEP lines and for the step that inserted content lands in.
 * Steps count from 1, and the last one is open: no STEP line closes it, so n STEP lines make n + 1
 * steps. Line indexes count from 0 within one subfile, and the expected numbers refer to the
 * numbered lines of twoSteps.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DocFixture.h"
#include "ldraw/meta/TLDStepMetaLine.h"
#include "ldraw/model/TGeneratorBase.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDSubFile.h"
#include "support/LogCapture.h"
#include "support/ShouldNotHappenWatch.h"

namespace {

using zarvo_test::DocFixture;

// STEP lines at 5 and 9 (the second a ROTSTEP) in 14 lines; line 7 is malformed.
const char* const twoSteps =
    "0 Model\n"                                  // 0
    "0 Name: m.ldr\n"                            // 1
    "1 16 0 0 0 1 0 0 0 1 0 0 0 1 a.dat\n"       // 2
    "1 16 0 8 0 1 0 0 0 1 0 0 0 1 a.dat\n"       // 3
    "1 16 0 16 0 1 0 0 0 1 0 0 0 1 a.dat\n"      // 4
    "0 STEP\n"                                   // 5
    "1 16 0 24 0 1 0 0 0 1 0 0 0 1 a.dat\n"      // 6
    "2 24 0 0 0 0 0 0\n"                         // 7 duplicate points: not used
    "1 16 0 32 0 1 0 0 0 1 0 0 0 1 a.dat\n"      // 8
    "0 ROTSTEP 0 90 0 ADD\n"                     // 9
    "1 16 0 40 0 1 0 0 0 1 0 0 0 1 a.dat\n"      // 10
    "1 16 0 48 0 1 0 0 0 1 0 0 0 1 a.dat\n"      // 11
    "0 // note\n"                                // 12
    "1 16 0 56 0 1 0 0 0 1 0 0 0 1 a.dat\n";     // 13

// Ends in a newline so that cases can join it with other lines into a text. One use is one line,
// which keeps the expected indexes easy to count.
const char* const ref = "1 16 0 0 0 1 0 0 0 1 0 0 0 1 a.dat\n";

// Holds the three answers of getStepRange together. The count leaves out the STEP line that closes
// the step, and open tells that no such line exists.
struct Range {
    int start;
    int count;
    bool open;
};

Range rangeOf(const TLDSubFile* s, int step) {
    // No case expects -9 as a start or a count, so an output that getStepRange leaves unset shows
    // up as a failed comparison instead of passing by chance as 0.
    Range r{-9, -9, false};
    s->getStepRange(step, r.start, r.count, &r.open);
    return r;
}

// Subfile indexes of the lines.
std::vector<int> subFileStepsIndexes(const std::vector<TLDLineBase*>& lines) {
    // Comparing indexes instead of pointers makes a failure readable and checks the order of the
    // lines at the same time.
    std::vector<int> out;
    for (const TLDLineBase* line : lines)
        out.push_back(line->getIndex());
    return out;
}

// A generator that reports a fixed index as the start of its generated lines, so a test can choose
// where the generated block begins without generating anything.
struct Generated : TGeneratorBase {
    Generated(TLDSubFile* owner, int start) : TGeneratorBase(owner), start(start) {}
    int getContentStart() const override { return start; }
    int start;
};

}  // namespace

TEST(TLDSubFileSteps, StepRanges) {
    struct Case {
        const char* name;
        std::string text;
        int step;
        Range expected;
        // Equals start + count, as in 6 + 3 = 9, except where a STEP line comes first. There step
        // 1 starts at 1 with no lines, but new content has to go in at 0, in front of the STEP
        // line that closes the step.
        int insertIndex;  // getStepInsertIndex, also getStepEndIndex
    } cases[] = {
        {"first step: behind the first header line", twoSteps, 1, {1, 4, false}, 5},
        {"STEPs at 5 and 9: step 2", twoSteps, 2, {6, 3, false}, 9},
        {"the open last step after the ROTSTEP", twoSteps, 3, {10, 4, true}, 14},
        {"a negative step is the open last step", twoSteps, -1, {10, 4, true}, 14},
        {"step 0", twoSteps, 0, {14, 0, true}, 14},
        {"beyond the open step", twoSteps, 4, {14, 0, true}, 14},
        {"no STEP at all", std::string("0 Model\n") + ref + ref, 1, {1, 2, true}, 3},
        {"no STEP and no header: the first part is in step 1", std::string(ref) + ref, 1, {0, 2, true}, 2},
        {"STEP as last line", std::string("0 Model\n") + ref + ref + "0 STEP\n", 1, {1, 2, false}, 3},
        {"STEP as last line: the empty open step", std::string("0 Model\n") + ref + ref + "0 STEP\n", 2,
         {4, 0, true}, 4},
        {"STEP as first line: step 1 is empty", std::string("0 STEP\n") + ref, 1, {1, 0, false}, 0},
        {"STEP as first line: step 2", std::string("0 STEP\n") + ref, 2, {1, 1, true}, 2},
        {"unused lines in front of the first", std::string("2 24 0 0 0 0 0 0\n0 Model\n") + ref, 1, {2, 1, true}, 3},
        {"empty subfile", "", 1, {0, 0, true}, 0},
    };
    // A fresh fixture for each case keeps documents of earlier cases out, which matters as they
    // are loaded under the same path.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocFixture docs;
        TLDSubFile* s = docs.load("\\tmp\\m.ldr", c.text)->mainSubFile();
        const Range r = rangeOf(s, c.step);
        EXPECT_EQ(r.start, c.expected.start);
        EXPECT_EQ(r.count, c.expected.count);
        EXPECT_EQ(r.open, c.expected.open);
        EXPECT_EQ(s->getStepStartIndex(c.step), c.expected.start);
        EXPECT_EQ(s->getStepInsertIndex(c.step), c.insertIndex);
        EXPECT_EQ(s->getStepEndIndex(c.step), c.insertIndex);
    }
}

TEST(TLDSubFileSteps, StepRangesOfAMultiPartSubFile) {
    DocFixture docs;
    TLDFile* file = docs.load("\\tmp\\m.mpd", std::string("0 FILE main.ldr\n0 Main\n") + ref + "0 STEP\n" + ref +
                                                  "0 FILE sub.ldr\n0 Sub\n" + ref);
    // Has to stop the test on failure, because the second subfile is accessed by index at the end.
    ASSERT_EQ(file->subFiles().count(), 2);
    TLDSubFile* s = file->mainSubFile();
    // Behind the "FILE" line: the description belongs to step 1.
    Range r = rangeOf(s, 1);
    EXPECT_EQ(r.start, 1);
    EXPECT_EQ(r.count, 2);
    r = rangeOf(s, 2);
    EXPECT_EQ(r.start, 4);
    EXPECT_EQ(r.count, 1);
    EXPECT_TRUE(r.open);
    // The other subfile's STEP lines are its own.
    EXPECT_EQ(file->subFiles()[1]->stepCount(), 0);
}

TEST(TLDSubFileSteps, CollectingTheLinesOfAStep) {
    DocFixture docs;
    TLDSubFile* s = docs.load("\\tmp\\m.ldr", twoSteps)->mainSubFile();
    struct Case {
        int step;
        std::vector<int> lines;  // the malformed line 7 is left out
    } cases[] = {{1, {1, 2, 3, 4}}, {2, {6, 8}}, {3, {10, 11, 12, 13}}, {-1, {10, 11, 12, 13}}, {0, {}}, {4, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        for (bool all : {true, false}) {
            std::vector<TLDLineBase*> lines;
            s->collectStepLines(c.step, lines, all);
            EXPECT_EQ(subFileStepsIndexes(lines), c.lines);
        }
    }
    // The list is appended to.
    std::vector<TLDLineBase*> lines = {s->lineAt(0)};
    // The line already in the list stays in front, which gives 0, 6, 8. A caller that wants a
    // single step must pass an empty list.
    s->collectStepLines(2, lines, true);
    EXPECT_EQ(subFileStepsIndexes(lines), (std::vector<int>{0, 6, 8}));
}

// Covers both readings of the position given to addStepCore. As a step number it puts the new STEP
// line in front of the line that opens that step, so step 2 lands at 5. As an index it is the
// place itself, so 3 lands at 3. A refusal returns null and leaves the line count as it was.
TEST(TLDSubFileSteps, AddingStepLines) {
    struct Case {
        const char* name;
        const char* text;
        int position;
        bool byIndex;
        int landsAt;  // -1: refused
        int steps;    // STEP lines afterwards
    } cases[] = {
        {"step 2: in front of its opening line", twoSteps, 2, false, 5, 3},
        {"step 0: closes the open step", twoSteps, 0, false, 14, 3},
        {"step 1: behind the header", twoSteps, 1, false, 2, 3},
        {"beyond the last step: in front of the last STEP line", twoSteps, 7, false, 9, 3},
        {"by index", twoSteps, 3, true, 3, 3},
        {"a negative index", twoSteps, -1, true, -1, 2},
        {"no STEP yet: step 1 behind the header", "0 Model\n0 Name: m.ldr\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 a.dat\n",
         1, false, 2, 1},
        {"no STEP yet: step 2 has no opening line", "0 Model\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 a.dat\n", 2, false, -1,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocFixture docs;
        TLDSubFile* s = docs.load("\\tmp\\m.ldr", c.text)->mainSubFile();
        const int before = s->lineCount();
        // Has to be fetched before the insertion, since afterwards the new line sits at that
        // index. At the end of the subfile, as when step 0 lands at 14 of 14 lines, there is no
        // line to displace and the later check is skipped.
        const TLDLineBase* displaced = s->lineAt(c.landsAt);
        TLDLineBase* line = s->addStepCore(c.position, c.byIndex);
        EXPECT_EQ(s->stepCount(), c.steps);
        if (c.landsAt < 0) {
            EXPECT_EQ(line, nullptr);
            EXPECT_EQ(s->lineCount(), before);
            // Leaves the case here because the checks below use landsAt as an index, and -1 cast
            // to size_t would be far out of range.
            continue;
        }
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->getIndex(), c.landsAt);
        EXPECT_EQ(s->lineAt(c.landsAt), line);
        EXPECT_EQ(s->lineCount(), before + 1);
        if (displaced) {
            // Proves that lines behind the new one were renumbered: the old STEP line at 5 must
            // now report 6.
            EXPECT_EQ(displaced->getIndex(), c.landsAt + 1);
        }
        EXPECT_EQ(zarvo_test::lineTexts(s)[size_t(c.landsAt)], "0 STEP");
    }

    // STEPs at 5 and 9: a new step 2 is empty and the old step 2 becomes step 3.
    DocFixture docs;
    // The new line goes in at 5 and pushes the old STEP line to 6, so nothing lies between them.
    // The old step 2 keeps its three lines, now at 7 to 9.
    TLDSubFile* s = docs.load("\\tmp\\m.ldr", twoSteps)->mainSubFile();
    ASSERT_NE(s->addStepCore(2, false), nullptr);
    Range r = rangeOf(s, 2);
    EXPECT_EQ(r.start, 6);
    EXPECT_EQ(r.count, 0);
    r = rangeOf(s, 3);
    EXPECT_EQ(r.start, 7);
    EXPECT_EQ(r.count, 3);
}

TEST(TLDSubFileSteps, AddingStepLinesAroundFileLinesAndGeneratedContent) {
    DocFixture docs;
    // A new STEP line never goes in front of the "FILE" line.
    TLDFile* mpd = docs.load("\\tmp\\m.mpd", std::string("0 FILE main.ldr\n") + ref + "0 FILE sub.ldr\n" + ref);
    TLDSubFile* main = mpd->mainSubFile();
    // Asks for index 0 and gets 1, so callers must read the place from the returned line instead
    // of assuming the index they passed.
    TLDLineBase* line = main->addStepCore(0, true);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->getIndex(), 1);
    EXPECT_EQ(zarvo_test::lineTexts(main), (std::vector<std::string>{"0 FILE main.ldr", "0 STEP", "1 16 0 0 0 1 0 0 0 1 0 0 0 1 a.dat"}));

    // With a generator the open step closes in front of the generated block.
    TLDSubFile* hose = docs.load("\\tmp\\hose.ldr", std::string("0 Hose\n") + ref + ref + ref)->mainSubFile();
    // The hose has four lines, so closing the open step would normally land at 4. With generated
    // content starting at 2 the STEP line must land at 2, ahead of the block the generator owns.
    hose->setGenerator(std::make_unique<Generated>(hose, 2));
    line = hose->addStepCore(0, false);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->getIndex(), 2);
}

// A mesh-level part takes no STEP lines. The call must return null, leave both lines alone and log
// an error that names the operation.
TEST(TLDSubFileSteps, AddingStepLinesIsRefusedAtMeshLevel) {
    DocFixture docs;
    TLDSubFile* part = docs.load("\\lib\\parts\\p.dat", "0 Part\n3 16 0 0 0 1 0 0 0 1 0\n", {2, true})->mainSubFile();
    ASSERT_TRUE(part->isMeshLevel());
    zarvo_test::LogCapture log;
    zarvo_test::ExpectShouldNotHappen expected;
    EXPECT_EQ(part->addStepCore(0, false), nullptr);
    EXPECT_EQ(part->lineCount(), 2);
    EXPECT_TRUE(log.contains("Should not happen (TLDSubFile::addStepCore)")) << log.dump();
}

// Follows two values through insertion. In append mode pos.first is a step number, and in insert
// mode it is a line index. The separate step value collects the step reached, and 0 means that it
// isn't known yet.
TEST(TLDSubFileSteps, StepOfInsertedContent) {
    DocFixture docs;
    TLDSubFile* s = docs.load("\\tmp\\m.ldr", twoSteps)->mainSubFile();
    // Append mode: two STEP lines pasted into step 3 move the position to step 5.
    TLDInsertPos pos;
    pos.first = 3;
    int highest = 0;
    bool colorApplied = false;
    // Each pasted STEP line closes the step it is appended to, so the next one must go to the
    // following step: 3 becomes 4, then 5. Without that move the second line would land in the
    // step already closed.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(s->insertClone(std::make_unique<TLDStepMetaLine>(s->file(), TString(), s, false), nullptr, pos,
                                   true, highest, nullptr, colorApplied));
    EXPECT_EQ(pos.first, 5);
    EXPECT_EQ(highest, 5);
    EXPECT_EQ(s->stepCount(), 4);

    // Append at step 0 counts as the open last step; other lines keep the step.
    pos.first = 0;
    int step = 0;
    // The text now has 4 STEP lines, so the open last step is 5.
    s->resolveInsertStep(pos, true, step);
    EXPECT_EQ(step, 5);
    s->trackInsertedStep(s->lineAt(2), pos, true, step);
    EXPECT_EQ(step, 5);
    // An answer already given stays.
    s->resolveInsertStep(pos, false, step);
    EXPECT_EQ(step, 5);

    // Insert mode: the step of the line at the position, one up for each STEP line.
    pos.first = 7;
    step = 0;
    s->resolveInsertStep(pos, false, step);
    EXPECT_EQ(step, 2);
    // The inserted line takes index 7 and closes step 2 early, so content that follows belongs to
    // step 3 and goes in at 8.
    ASSERT_TRUE(s->insertClone(std::make_unique<TLDStepMetaLine>(s->file(), TString(), s, true), nullptr, pos, false,
                               step, nullptr, colorApplied));
    EXPECT_EQ(step, 3);
    EXPECT_EQ(pos.first, 8);
}
