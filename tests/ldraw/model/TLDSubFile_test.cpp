/*
 * Exercises the editing interface of a subfile: adding, inserting and deleting lines, adding
 * references, looking up metas, and the state that loading and preparation leave behind. Files are
 * built directly with their constructor instead of being loaded from text, and lines are mostly
 * added through the add helper, which parses the text and appends it. Refused edits are checked
 * twice, by the returned value and by the logged message, and the line count shows that nothing
 * was left behind. A subfile must be ready before it takes edits.
 */
#include <gtest/gtest.h>

#include <memory>

#include <string>
#include <vector>

#include "ldraw/model/TGeneratorBase.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDGeometryLines.h"
#include "ldraw/model/TLDLineParser.h"
#include "ldraw/model/TLDRefLine.h"
#include "ldraw/model/TLDSubFile.h"
#include "support/LogCapture.h"

namespace {

const char* const shouldNotHappen =
    "Should not happen (%s), this should never happen and is probably caused by e.g. out of sync enum handling.";

// Fills the operation into the message. The text has a single %s, and replacing those 2 characters
// gives the exact line the log should hold.
std::string notHappen(const char* op) {
    std::string s = shouldNotHappen;
    return s.replace(s.find("%s"), 2, op);
}

// Reads the lines back as text, so a comparison covers content, order and count at once.
std::vector<std::string> subFileTexts(const TLDSubFile* s) {
    std::vector<std::string> out;
    for (int i = 0; i < s->lineCount(); ++i)
        out.push_back(s->lineAt(i)->text().toUtf8());
    return out;
}

// Uses a new position for each call, so every line goes to the end whatever was added before.
// Returns null if the line is refused, otherwise a pointer the subfile owns.
TLDLineBase* add(TLDSubFile* s, const char* text) {
    TLDInsertPos pos;
    return s->addNewLine(TString(text), pos, true);
}

}  // namespace

// Adding runs in order: parse, correct or refuse, then append. The slash in s/sub.dat is corrected
// to a backslash with a warning and the line is kept. A triangle with two equal points is an error
// and isn't added, so three of four lines remain.
TEST(TLDSubFile, AddNewLineParsesChecksAndAppends) {
    TLDFile file(TString("\\tmp\\p.dat"), TString(), lkPlain, dkPart, true, false);
    TLDSubFile* s = file.mainSubFile();
    zarvo_test::LogCapture log;
    ASSERT_TRUE(add(s, "0 Name: p.dat"));
    ASSERT_TRUE(add(s, "1 16 0 0 0 1 0 0 0 1 0 0 0 1 s/sub.dat"));
    ASSERT_TRUE(add(s, "3 16 0 0 0 1 0 0 0 1 0"));
    EXPECT_FALSE(add(s, "3 16 0 0 0 0 0 0 0 1 0"));  // refused by its own parse: not added
    EXPECT_TRUE(log.has(logLevelWarning, "Reference uses wrong separator(s), corrected.")) << log.dump();
    EXPECT_TRUE(log.has(logLevelError, "Duplicate point detected, triangle will not be used.")) << log.dump();
    // The message must also carry the text of the line being added in front of the reason, so that
    // a user can find the faulty line among many.
    bool inContext = false;
    for (const std::string& l : log.lines())
        inContext |= l.find("| Adding line \"3 16 0 0 0 0 0 0 0 1 0\". | Duplicate point") != std::string::npos;
    EXPECT_TRUE(inContext) << log.dump();
    EXPECT_EQ(subFileTexts(s), (std::vector<std::string>{"0 Name: p.dat", "1 16 0 0 0 1 0 0 0 1 0 0 0 1 s\\sub.dat",
                                                  "3 16 0 0 0 1 0 0 0 1 0"}));
    // Lines added by an edit must be marked as changed, unlike lines read by loading.
    for (int i = 0; i < s->lineCount(); ++i)
        EXPECT_EQ(s->lineAt(i)->getChangeState(), csChanged);

    // Geometry is refused in a model.
    TLDFile model(TString("\\tmp\\m.ldr"), TString(), lkPlain, dkModel, true, false);
    // Empties the log so that the check below can only be met by the refusal in the model.
    log.clear();
    EXPECT_FALSE(add(model.mainSubFile(), "4 16 0 0 0 1 0 0 1 1 0 0 1 0"));
    EXPECT_TRUE(log.hasError("Line not supported or not allowed in target subfile \"m.ldr\".")) << log.dump();
    EXPECT_EQ(model.mainSubFile()->lineCount(), 0);
}

// The fifth constructor argument is false here, while it is true where tests edit a new file
// straight away. Each editing method must then refuse: those that return an index give -1, those
// that return a line give null, and each logs its own name.
TEST(TLDSubFile, EditsRefusedWhileLoading) {
    TLDFile file(TString("\\tmp\\x.ldr"), TString(), lkPlain, dkModel, false, false);
    TLDSubFile* s = file.mainSubFile();
    zarvo_test::LogCapture log;
    zarvo_test::ExpectShouldNotHappen expected;
    TLDInsertPos pos;
    EXPECT_EQ(s->addLine(std::make_unique<TLDEmptyLine>(&file, TString(), s), 0, false), -1);
    EXPECT_EQ(s->insLine(0, std::make_unique<TLDEmptyLine>(&file, TString(), s), false), -1);
    EXPECT_EQ(s->addRef(nullptr, nullptr, nullptr, pos, true), nullptr);
    EXPECT_EQ(s->addNewLine(TString("0 x"), pos, true), nullptr);
    for (const char* op : {"TLDSubFile::addLine", "TLDSubFile::insLine", "TLDSubFile::addRef", "TLDSubFile::addNewLine"})
        EXPECT_TRUE(log.hasError(notHappen(op))) << op;
    EXPECT_EQ(s->lineCount(), 0);
}

// Builds one subfile step by step and compares the whole text at the end, so the order of the
// calls matters. Append mode reads the position as a step and insert mode reads it as a line
// index.
TEST(TLDSubFile, InsertPositionsStepsAndFileLine) {
    // The FILE line is placed by the multi-part split, not added as text.
    TLDFile file(TString("\\tmp\\doc.mpd"), TString(), lkPlain, dkModel, false, false);
    file.parseAndAddLine(nullptr, TString("0 FILE doc.ldr"), false);
    file.splitMPD(nullptr);
    file.markChanged();
    TLDSubFile* s = file.mainSubFile();
    ASSERT_EQ(s->fileLine(), s->lineAt(0));
    // A FILE line would start another subfile, so it can't come in as an ordinary line.
    EXPECT_EQ(add(s, "0 FILE other.ldr"), nullptr);
    for (const char* t : {"0 a", "0 STEP", "0 b", "0 STEP", "0 c"})
        add(s, t);
    EXPECT_EQ(s->stepCount(), 2);

    // Appending into a step puts the line in front of the STEP line that closes it.
    TLDInsertPos pos;
    // Step 2 is closed by the second STEP line, so the new line goes in behind "0 b". Step 0 means
    // the open last step, and its line goes to the very end.
    pos.first = 2;
    s->addNewLine(TString("0 in step 2"), pos, true);
    pos.first = 0;
    s->addNewLine(TString("0 at the end"), pos, true);
    // Index 0 goes behind the FILE line; insert mode advances the position.
    TLDInsertPos at;
    // The position starts at 0, but the FILE line has to stay first. The line goes in at 1 and the
    // position moves on to 2.
    s->addNewLine(TString("0 first"), at, false);
    EXPECT_EQ(at.first, 2);
    // Index 4 is "0 b" by now. Each insertion moves the position one up, so x, y and z keep their
    // order at 4, 5 and 6 and the position ends at 7. With a fixed position they would come out
    // reversed.
    at.first = 4;
    for (const char* t : {"0 x", "0 y", "0 z"})
        s->addNewLine(TString(t), at, false);
    EXPECT_EQ(at.first, 7);
    EXPECT_EQ(subFileTexts(s), (std::vector<std::string>{"0 FILE doc.ldr", "0 first", "0 a", "0 STEP", "0 x", "0 y",
                                                  "0 z", "0 b", "0 in step 2", "0 STEP", "0 c", "0 at the end"}));
    EXPECT_EQ(s->stepList().stepOfLine(2), 1);
    EXPECT_EQ(s->stepList().stepOfLine(4), 2);
    EXPECT_EQ(s->stepList().stepOfLine(10), 3);
}

TEST(TLDSubFile, DeleteAndTrailingEmptyLines) {
    TLDFile file(TString("\\tmp\\p.dat"), TString(), lkPlain, dkPart, true, false);
    TLDSubFile* s = file.mainSubFile();
    for (const char* t : {"0 a", "0 b", "0 c", "0 d"})
        add(s, t);
    // Adjacent lines are the hard case for deletion: removing the first shifts the second to its
    // place, and going on by the old index would delete "0 d" instead.
    std::vector<TLDLineBase*> doomed = {s->lineAt(1), s->lineAt(2)};  // adjacent
    s->delLines(doomed, true);
    EXPECT_EQ(subFileTexts(s), (std::vector<std::string>{"0 a", "0 d"}));
    EXPECT_EQ(s->lineCount(), 2);
    {
        TLDFile other(TString("\\tmp\\q.dat"), TString(), lkPlain, dkPart, false, false);
        other.markChanged();
        ASSERT_FALSE(other.mainChanged());
        // An index without a line deletes nothing and isn't an error, but the file still counts as
        // changed afterwards.
        other.mainSubFile()->delLine(7, true);  // outside the window: only flags the file
        EXPECT_TRUE(other.mainChanged());
        EXPECT_EQ(other.mainSubFile()->lineCount(), 0);
    }

    // The first call adds an empty line. The second finds one at the end, so it adds none and
    // returns false.
    EXPECT_TRUE(s->ensureTrailingEmptyLine());
    EXPECT_FALSE(s->ensureTrailingEmptyLine());
    // The subfile has 3 lines at this point, so index 3 is the end and still allowed. A negative
    // index is refused.
    EXPECT_TRUE(s->insertEmptyLine(3));
    EXPECT_FALSE(s->insertEmptyLine(-1));
    EXPECT_EQ(subFileTexts(s), (std::vector<std::string>{"0 a", "0 d", "", ""}));
    // Removes the whole run of empty lines at the end, here two. A second call finds none and must
    // leave the text lines alone.
    s->trimTrailingEmptyLines();
    EXPECT_EQ(subFileTexts(s), (std::vector<std::string>{"0 a", "0 d"}));
    s->trimTrailingEmptyLines();
    EXPECT_EQ(s->lineCount(), 2);
}

TEST(TLDSubFile, AddRefAndMetaLookups) {
    TLDFile part(TString("\\lib\\parts\\3001.dat"), TString("3001.dat"), lkOffParts, dkPart, true, false);
    TLDFile model(TString("\\tmp\\m.ldr"), TString(), lkPlain, dkModel, true, false);
    TLDSubFile* s = model.mainSubFile();
    add(s, "0 Name: m.ldr");
    add(s, "0 // comment");
    add(s, "0 STEP");
    TMatrix m;
    m.set(10, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1);
    TLDInsertPos pos;
    // A null colour gives 16 in the text. The matrix supplies the rest: position 10 0 0, then the
    // nine values of the rotation. The name is the one given to the part's file, not its path.
    TLDRefLine* ref = s->addRef(part.mainSubFile(), &m, nullptr, pos, true);
    ASSERT_TRUE(ref);
    EXPECT_EQ(ref->text().toUtf8(), "1 16 10 0 0 1 0 0 0 1 0 0 0 1 3001.dat");
    EXPECT_EQ(s->getHeaderEnd(), 3);  // metas and comments continue the header, a reference does not
    EXPECT_EQ(s->findMeta(metaStep, false), 2);
    int count = 0;
    // Gives the index of the last match and puts the number of matches in count. The comment at 1
    // is the only one here.
    EXPECT_EQ(s->findLastMeta(metaComment, count, false), 1);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(s->findMeta(metaBufExchg, false), -1);
}

// Whether lines may be added depends on the kind of content. Path and undecided are created with
// the same arguments and differ only in their generators, so the answer for them must come from
// the generator's document kind.
TEST(TLDSubFile, CanAddLines) {
    struct PathGenerator : TGeneratorBase {
        using TGeneratorBase::TGeneratorBase;
        TLDDocKind getDocKind() const override { return dkPath; }
    };
    TLDFile file(TString("\\tmp\\doc.mpd"), TString(), lkPlain, dkModel, true, false);
    TLDSubFile* model = file.mainSubFile();
    TLDSubFile* part = file.appendSubFile(true, lsReady, dkPart, 3);
    TLDSubFile* path = file.appendSubFile(true, lsReady, dkPath, 1);
    TLDSubFile* undecided = file.appendSubFile(true, lsReady, dkPath, 1);
    path->setGenerator(std::make_unique<PathGenerator>(path));
    undecided->setGenerator(std::make_unique<TGeneratorBase>(undecided));  // document kind 4
    EXPECT_TRUE(model->canAddLines());
    EXPECT_FALSE(part->canAddLines());  // mesh-level content outside a part session
    EXPECT_TRUE(path->canAddLines());
    EXPECT_FALSE(undecided->canAddLines());
}

TEST(TLDSubFile, PrepResultEndsAQuietRegeneration) {
    // However the preparation ran (pool or at once), its result ends the quiet spell of the
    // generator, so that later preparations report again.
    struct QuietGenerator : TGeneratorBase {
        using TGeneratorBase::TGeneratorBase;
        // Backs both overrides, so the test can see whether the subfile changed the flag through
        // setQuiet.
        bool quiet = false;
        bool isQuiet() const override { return quiet; }
        void setQuiet(bool q) override { quiet = q; }
    };
    TLDFile file(TString("\\tmp\\spring.dat"), TString(), lkPlain, dkModel, true, false);
    TLDSubFile* s = file.mainSubFile();
    s->setGenerator(std::make_unique<QuietGenerator>(s));
    // Runs for success and failure, as a failed preparation must end the quiet spell too.
    // Otherwise the generator would stay silent for good after one failure.
    for (bool ok : {true, false}) {
        // Set again in each round, because the result of the round before has cleared it.
        s->generator()->setQuiet(true);
        s->setPrepResult(ok);
        EXPECT_FALSE(s->generator()->isQuiet()) << ok;
        EXPECT_EQ(s->loadState(), ok ? lsReady : lsPrepFailed);
        EXPECT_EQ(s->prepSucceeded(), ok);
    }
}
