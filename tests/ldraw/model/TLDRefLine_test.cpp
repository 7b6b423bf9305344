/*
 * Checks how a type 1 reference line is read and repaired, written back, cloned, and named after
 * the subfile it is bound to. Text goes through parseLDLine, which creates the line and leaves the
 * remainder in rest, then through parseLine, which reads that remainder, corrects it and logs.
 * What text() gives depends on state: an unchanged line returns the text read, a cleared one is
 * put together from its values. The owning subfile sets the decimals and the bound one the name,
 * so several tests build TLDFile objects for both roles.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/LogCapture.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineParser.h"
#include "ldraw/model/TLDRefLine.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDSubFile.h"

namespace {

// Builds a line with no file or subfile, so its numbers get the default decimals. The cast is
// unchecked: text must start with line type 1, or the pointer would have the wrong class. The log
// may be null.
std::unique_ptr<TLDRefLine> parseRef(const std::string& text, TLogSink* log) {
    TString rest;
    std::unique_ptr<TLDLineBase> line = parseLDLine(nullptr, nullptr, TString(text, true), rest);
    line->parseLine(rest, log);
    return std::unique_ptr<TLDRefLine>(static_cast<TLDRefLine*>(line.release()));
}

// changeState is 1 where reading altered the line and 0 where it stays as read. A warning alone
// does not make it 1: a matrix that cannot be repaired is reported but written back untouched.
struct RepairCase {
    const char* text;
    const char* written;  // what a save writes
    int changeState;
    std::vector<std::string> warnings;
};

}  // namespace

// A repaired axis is the normalised cross product of the two that remain. With the first column
// zero, the others are (1,0,1) and (0,1,1); their product (-1,-1,1) divided by the root of 3 gives
// -0.57735, -0.57735, 0.57735. With two rows zero there is no such product, so that matrix stays.
TEST(TLDRefLine, RepairsWhileReading) {
    const RepairCase cases[] = {
        {"1 16 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat", "1 16 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat", 0, {}},
        {"1 4 0 0 0 0 0 0 0 0 0 0 0 0 x.dat", "1 4 0 0 0 1 0 0 0 1 0 0 0 1 x.dat", 1,
         {"Matrix has all zeros, will use identity instead."}},
        // First LDraw row zero: repaired to the cross product of the other two rows.
        {"1 4 10 20 30 0 0 0 0 1 0 0 0 1 part.dat", "1 4 10 20 30 1 0 0 0 1 0 0 0 1 part.dat", 1,
         {"Invalid matrix detected, corrected from \"[0 0 0] [0 1 0] [0 0 1]\" to \"[1 0 0] [0 1 0] [0 0 1]\""}},
        // First LDraw column zero: repaired from the other two columns.
        {"1 16 0 0 0 0 1 0 0 0 1 0 1 1 x.dat", "1 16 0 0 0 -0.57735 1 0 -0.57735 0 1 0.57735 1 1 x.dat", 1,
         {"Invalid matrix detected, corrected from \"[0 1 0] [0 0 1] [0 1 1]\" to "
          "\"[-0.57735 1 0] [-0.57735 0 1] [0.57735 1 1]\""}},
        {"1 16 0 0 0 0 0 0 0 0 0 1 0 0 x.dat", "1 16 0 0 0 0 0 0 0 0 0 1 0 0 x.dat", 0,
         {"Invalid matrix \"[0 0 0] [0 0 0] [1 0 0]\" detected. It could not be corrected automatically, it might "
          "cause rendering glitches."}},
        {"1 16 0 0 0 1 0 0 0 1 0 0 0 1 s/sub part.dat", "1 16 0 0 0 1 0 0 0 1 0 0 0 1 s\\sub part.dat", 1,
         {"Reference uses wrong separator(s), corrected."}},
        {"1 24 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat", "1 16 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat", 1,
         {"Type 1 line is using color #24, it will be used as if it was #16."}},
        {"1 16 0 0 0 1 0 0 0 1 0 0 0 1", "1 16 0 0 0 1 0 0 0 1 0 0 0 1", 0, {"Reference has no file name."}},
        {"1 24 0 0 0 0 0 0 0 0 0 0 0 0 a/b.dat", "1 16 0 0 0 1 0 0 0 1 0 0 0 1 a\\b.dat", 1,
         {"Matrix has all zeros, will use identity instead.", "Reference uses wrong separator(s), corrected.",
          "Type 1 line is using color #24, it will be used as if it was #16."}},
        {"1", "1 16 0 0 0 1 0 0 0 1 0 0 0 1 ", 1, {"Matrix has all zeros, will use identity instead.", "Reference has no file name."}},
    };
    for (const RepairCase& c : cases) {
        SCOPED_TRACE(c.text);
        zarvo_test::LogCapture log;
        auto ref = parseRef(c.text, log.sink());
        EXPECT_EQ(ref->getTextState(), tsParsed);
        EXPECT_EQ(ref->getChangeState(), c.changeState);
        // The order counts too: a line with several corrections reports the matrix first, then the
        // separators, then colour 24.
        EXPECT_EQ(log.messages(logLevelWarning), c.warnings) << log.dump();
        EXPECT_EQ(log.count(), int(c.warnings.size())) << log.dump();
        EXPECT_EQ(ref->text().toUtf8(), c.written);
        EXPECT_NE(ref->colorCode(), 24);
    }
}

TEST(TLDRefLine, RegeneratedText) {
    struct Case {
        const char* text;
        const char* regenerated;
    };
    const Case cases[] = {
        {"1 16 0.5000 0 0 1 0 0 0 1 0 0 0 1 3001.dat", "1 16 0.5 0 0 1 0 0 0 1 0 0 0 1 3001.dat"},
        {"1 16 -0.0000001 0 0 1 0 0 0 1 0 0 0 1 3001.dat", "1 16 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat"},
        {"1 16 0 0 0 1 0 0 0 1 0 0 0 1   name with  blanks.dat  ", "1 16 0 0 0 1 0 0 0 1 0 0 0 1 name with  blanks.dat"},
        {"1 16 1,25 0 0 0.7071068 0 0.7071068 0 1 0 -0.7071068 0 0.7071068 p.dat",
         "1 16 1.25 0 0 0.707107 0 0.707107 0 1 0 -0.707107 0 0.707107 p.dat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto ref = parseRef(c.text, nullptr);
        // Unchanged lines are written as read.
        EXPECT_EQ(ref->text().toUtf8(), c.text);
        // Without the text read (a new line) every number is written from its value.
        ref->clearText();
        EXPECT_EQ(ref->text().toUtf8(), c.regenerated);
    }
}

TEST(TLDRefLine, DecimalsFollowTheOwningSubfile) {
    TLDFile file(TString("\\tmp\\model.ldr"), TString(), lkPlain, dkModel, true, false);
    TLDSubFile* s = file.mainSubFile();
    TString rest;
    std::unique_ptr<TLDLineBase> owned =
        parseLDLine(&file, s, TString("1 16 0.12345678 0 0 1 0 0 0 1 0 0 0 1 a.dat"), rest);
    // Taken before the move below, which leaves owned empty; the later checks reach the line
    // through this pointer.
    auto* line = static_cast<TLDRefLine*>(owned.get());
    line->parseLine(rest, nullptr);
    TLDInsertPos pos;
    ASSERT_EQ(s->addOrInsLine(pos, std::move(owned), true, false), 0);
    line->markChanged();  // numbers not edited are written as read
    EXPECT_EQ(line->text(true).toUtf8(), "1 16 0.12345678 0 0 1 0 0 0 1 0 0 0 1 a.dat");
    line->clearText();  // numbers without a text read: the subfile's decimals
    EXPECT_EQ(line->text(true).toUtf8(), "1 16 0.123 0 0 1 0 0 0 1 0 0 0 1 a.dat");   // model files: 3
    EXPECT_EQ(line->text(false).toUtf8(), "1 16 0.12345678 0 0 1 0 0 0 1 0 0 0 1 a.dat");  // clipboard: 8
    // The level is passed back as it is; the second argument alone switches the decimals, and
    // false below returns to three.
    s->setLevel(s->level(), true);
    EXPECT_EQ(line->text(true).toUtf8(), "1 16 0.123457 0 0 1 0 0 0 1 0 0 0 1 a.dat");  // parts: 6
    s->setLevel(s->level(), false);

    // A rotation rounding to a singular one gets the decimals it needs.
    TMatrix thin;
    // Position first, then the nine rotation values. Three decimals would turn 0.0001 into 0 and
    // leave a zero row, so the rotation is written with four.
    thin.set(0, 0, 0, 1, 0, 0, 0, 0.0001, 0, 0, 0, 1);
    line->setMatrix(thin);
    EXPECT_EQ(line->text(true).toUtf8(), "1 16 0 0 0 1 0 0 0 0.0001 0 0 0 1 a.dat");
}

// The files are declared before the lines bound to them and so are destroyed after them. The
// caller owns what clone returns, hence the unique_ptr around each result.
TEST(TLDRefLine, CloneKeepsOrDropsTheBinding) {
    TLDFile library(TString("\\lib\\parts\\3001.dat"), TString("3001.dat"), lkOffParts, dkPart, true, false);
    TLDFile mpd(TString("\\tmp\\doc.mpd"), TString(), lkPlain, dkModel, true, false);
    TLDSubFile* sub = mpd.appendSubFile(true, lsReady, dkModel, 1);
    sub->setSubFileName(TString("sub.ldr"));
    TLDFile target(TString("\\tmp\\other.ldr"), TString(), lkPlain, dkModel, true, false);

    auto ref = parseRef("1 4 1 2 3 1 0 0 0 1 0 0 0 1 3001.dat", nullptr);
    ref->setRefSubFile(library.mainSubFile());
    // A null matrix keeps the line's own. The clone counts as changed although its text is the
    // same.
    std::unique_ptr<TLDLineBase> kept(ref->clone(nullptr, nullptr, &target, target.mainSubFile()));
    EXPECT_EQ(kept->getRefSubFile(), library.mainSubFile());
    EXPECT_EQ(kept->getChangeState(), csChanged);
    EXPECT_EQ(kept->text().toUtf8(), "1 4 1 2 3 1 0 0 0 1 0 0 0 1 3001.dat");

    // A submodel of a multi-part file is looked up again from the new place: without a
    // library it stays unbound and keeps its name.
    ref->setRefSubFile(sub);
    // Replaces the line's matrix instead of being combined with it: position 1 2 3 becomes 5 0 0,
    // where a product would give 6 2 3.
    TMatrix moved;
    moved.set(5, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1);
    std::unique_ptr<TLDLineBase> relooked(ref->clone(&moved, nullptr, &target, target.mainSubFile()));
    EXPECT_EQ(relooked->getRefSubFile(), nullptr);
    EXPECT_EQ(relooked->text().toUtf8(), "1 4 5 0 0 1 0 0 0 1 0 0 0 1 sub.ldr");
}

// The refused files are dkModel like the first allowed one, so that kind alone does not admit a
// reference.
TEST(TLDRefLine, AllowedInPartsAndModelsOnly) {
    TLDFile model(TString("\\tmp\\m.ldr"), TString(), lkPlain, dkModel, true, false);
    TLDFile part(TString("\\tmp\\p.dat"), TString(), lkPlain, dkPart, true, false);
    TLDFile missing(TString("gone.dat"), dkModel);
    TLDFile templ(TString("\\tmpl\\t.ldr"), TString("t.ldr"), lkDefTemplate, dkModel, true, false);
    auto ref = parseRef("1 16 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat", nullptr);
    TString error;
    EXPECT_TRUE(ref->isAllowedInSubFile(model.mainSubFile(), &error));
    EXPECT_TRUE(ref->isAllowedInSubFile(part.mainSubFile(), &error));
    EXPECT_TRUE(error.isEmpty());
    for (TLDSubFile* refused : {missing.mainSubFile(), templ.mainSubFile()}) {
        // Emptied so that the message checked comes from this call, not from the previous round.
        error.clear();
        EXPECT_FALSE(ref->isAllowedInSubFile(refused, &error));
        EXPECT_EQ(error.toUtf8(), "This kind of item is only allowed in parts and models.");
    }
}

TEST(TLDRefLine, RegeneratedNameOfABoundSubfileKeepsItsFolder) {
    TLDFile model(TString("\\tmp\\m.ldr"), TString(), lkPlain, dkModel, true, false);
    // Found in a library location (kind 1): it keeps its name inside the location.
    TLDFile subPart(TString("\\lib\\parts\\s\\sub.dat"), TString("s/sub.dat"), lkOffPrims, dkPart, true, false);
    TLDFile loose(TString("\\tmp\\sub\\x.ldr"), TString(), lkPlain, dkModel, true, false);
    TLDFile missing(TString("s\\gone.dat"), dkModel);
    const struct {
        const char* text;
        TLDSubFile* target;
        const char* written;
    } cases[] = {
        {"1 16 0 0 0 1 0 0 0 1 0 0 0 1 S\\SUB.DAT", subPart.mainSubFile(), "s\\sub.dat"},
        {"1 16 0 0 0 1 0 0 0 1 0 0 0 1 sub\\X.LDR", loose.mainSubFile(), "sub\\x.ldr"},
        // A loose file is written by its path relative to the referencing file.
        {"1 16 0 0 0 1 0 0 0 1 0 0 0 1", loose.mainSubFile(), "sub\\x.ldr"},
        {"1 16 0 0 0 1 0 0 0 1 0 0 0 1 S\\Gone.dat", missing.mainSubFile(), "S\\Gone.dat"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TString rest;
        std::unique_ptr<TLDLineBase> line(parseLDLine(&model, model.mainSubFile(), TString(c.text), rest));
        line->parseLine(rest, nullptr);
        // Must follow parseLine, which reads the name from the text. Binding is enough for text()
        // to give the target's name, without markChanged: S\SUB.DAT becomes s\sub.dat. With a
        // missing target the spelling read stays.
        line->setRefSubFile(c.target);
        EXPECT_EQ(line->text().toUtf8(), std::string("1 16 0 0 0 1 0 0 0 1 0 0 0 1 ") + c.written);
    }
}
