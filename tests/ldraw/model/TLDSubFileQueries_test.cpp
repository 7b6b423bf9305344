/*
 * Checks how a subfile finds its lines and how it walks the references to other subfiles. The
 * first half covers searching and numbering, the limit set by a generator, shadow lines, and the
 * rules for what counts as a model, user content or editable. The second half collects files,
 * parts, generated references and sessions through cyclic, deep and heavily shared trees. A small
 * generator class supplies any kind and end index, so no real generator is needed. Document
 * settings are global and taken when a file is loaded, so the order of publishing and loading
 * matters.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DocFixture.h"
#include "ldraw/model/TGeneratorBase.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDRefLine.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDSubFile.h"

namespace {

using zarvo_test::DocFixture;

// Reports the kind and end index it was given. The kind is a plain number so that the tests can
// also pass one the subfile does not recognise, such as 4 in the content table.
class FakeGenerator : public TGeneratorBase {
public:
    // An end of -1 sets no limit; kind 2 is a path part and kind 1 another generated part.
    FakeGenerator(TLDSubFile* s, int kind, int end) : TGeneratorBase(s), kind(kind), end(end) {}
    TLDDocKind getDocKind() const override { return static_cast<TLDDocKind>(kind); }
    int getEndIndex() const override { return end; }
    int kind;
    int end;
};

// Publishes settings that allow part editing or not; files made afterwards take them.
void publishPartEdit(bool allow) {
    // Changes a copy and publishes that, so files holding the earlier settings object are not
    // affected.
    auto settings = std::make_shared<TLDDocSettings>(*ldservices::docSettings());
    settings->edit.allowPartEdit = allow;
    ldservices::setDocSettings(settings);
}

// These are positions among the lines of the subfile, refused ones included, unlike the numbers
// that count parsed lines.
std::vector<int> subFileQueriesIndexes(const std::vector<TLDLineBase*>& lines) {
    std::vector<int> out;
    for (const TLDLineBase* line : lines)
        out.push_back(line->getIndex());
    return out;
}

// The refused line at 4 makes the two ways of counting differ: up to index 3 they agree, and from
// 5 on the number is one less than the index. The three empty lines, two references and two name
// lines give the searches something to count.
const char* const model =
    "0 Model\n"                                          // 0
    "0 Name: m.ldr\n"                                    // 1
    "\n"                                                 // 2
    "0 BFC CERTIFY WHATEVER\n"                           // 3  certify CW
    "0 BFC\n"                                            // 4  refused: unknown BFC tag
    "\n"                                                 // 5
    "1 4 10 0 0 1 0 0 0 1 0 0 0 1 a.ldr\n"               // 6
    "0 STEP\n"                                           // 7
    "\n"                                                 // 8
    "1 16 0 0 0 1 0 0 0 1 0 0 0 1 b.dat\n"               // 9
    "0 Name: late\n";                                    // 10

}  // namespace

TEST(TLDSubFileQueries, SearchesCountParsedLines) {
    DocFixture docs;
    TLDSubFile* s = docs.load("\\tmp\\m.ldr", model)->mainSubFile();
    ASSERT_EQ(s->lineCount(), 11);
    // The numbers below depend on this line being refused, so the test stops if it is not.
    ASSERT_EQ(s->lineAt(4)->getTextState(), tsRefused);

    // findRef() counts from 1, so 0 finds nothing, just like 3 with two references present.
    EXPECT_EQ(s->findRef(1), s->lineAt(6));
    EXPECT_EQ(s->findRef(2), s->lineAt(9));
    EXPECT_EQ(s->findRef(3), nullptr);
    EXPECT_EQ(s->findRef(0), nullptr);
    EXPECT_EQ(s->indexOfCategory(lcRef, 0), 6);
    // This search counts from 0, so 2 asks for the third empty line; past the last one the result
    // is -1.
    EXPECT_EQ(s->indexOfCategory(lcFiller, 2), 8);
    EXPECT_EQ(s->indexOfCategory(lcFiller, 3), -1);
    EXPECT_EQ(s->indexOfParsed(4), 5);  // the refused line is not counted
    EXPECT_EQ(s->findNumbered(4), 5);
    EXPECT_EQ(s->numberOf(s->lineAt(6)), 5);
    // A refused line has no number.
    EXPECT_EQ(s->numberOf(s->lineAt(4)), -1);
    EXPECT_EQ(s->lineAt(6)->getNumber(), 5);
    EXPECT_EQ(s->kindIndexOf(s->lineAt(10)), 1);   // second "Name:"
    EXPECT_EQ(s->kindIndexOf(s->lineAt(9)), 1);    // second reference
    EXPECT_EQ(s->kindIndexOf(s->lineAt(8)), 2);    // third empty line
    EXPECT_EQ(s->findMeta(metaUnknown), 4);        // any text state
    EXPECT_EQ(s->findMeta(metaUnknown, false), -1);          // the editing lookup takes parsed lines only

    TLDSubFile* target = nullptr;
    TMatrix m;
    // Fails as soon as there is a second reference, and the target stays null.
    EXPECT_FALSE(s->getSingleRef(target, m));  // two references
    EXPECT_EQ(target, nullptr);
    // The description and the type 2 line do not get in the way: only references are counted. The
    // matrix delivered is that of the reference, hence the 8 for y.
    TLDSubFile* single = docs.load("\\tmp\\one.ldr", "0 One\n2 24 0 0 0 1 1 1\n1 4 0 8 0 1 0 0 0 1 0 0 0 1 x.dat\n")
                             ->mainSubFile();
    ASSERT_TRUE(single->getSingleRef(target, m));
    EXPECT_EQ(target->subFileName().toUtf8(), "x.dat");
    EXPECT_EQ(m.pos().y, 8.0);

    // Header scan: it stops at the first reference, even when a later line would match.
    std::vector<TLDLineBase*> lines;
    s->collectHeaderEmptyLines(lines);
    EXPECT_EQ(subFileQueriesIndexes(lines), (std::vector<int>{2, 5}));
    lines.clear();
    // With false only the references come back; with true it is the parsed lines, 11 less the
    // refused one.
    s->collectLines(lines, false);
    EXPECT_EQ(subFileQueriesIndexes(lines), (std::vector<int>{6, 9}));
    lines.clear();
    s->collectLines(lines, true);
    EXPECT_EQ(lines.size(), 10u);
    lines.clear();
    // A null end leaves the range open. It begins at index 2, so the name line at 1 is out and the
    // one at 10 is found.
    s->collectMetasInRange(s->lineAt(2), nullptr, metaName, lines, false);
    EXPECT_EQ(subFileQueriesIndexes(lines), (std::vector<int>{10}));
    lines.clear();
    // The range may reach past both ends of the subfile, and a limit of 0 means no limit. The
    // final true lets the refused line in.
    s->collectMetas(-5, 99, metaUnknown, lines, 0, true);  // metas only, not every line without a meta kind
    EXPECT_EQ(subFileQueriesIndexes(lines), (std::vector<int>{4}));
    lines.clear();
    s->collectMetas(0, 10, metaName, lines, 1, false);  // at most one
    EXPECT_EQ(subFileQueriesIndexes(lines), (std::vector<int>{1}));

    TString value("abc");
    // The result is true when the two texts are equal and nothing was set, and false when the
    // value was replaced. Case counts as a difference.
    EXPECT_TRUE(TLDSubFile::setIfDifferent(TString("abc"), value));
    EXPECT_FALSE(TLDSubFile::setIfDifferent(TString("ABC"), value));
    EXPECT_EQ(value.toUtf8(), "ABC");
}

// The end index is exclusive for searches: with 10, the references at 0 to 9 are found. The step
// end is one past it, even beyond the last line, so 99 gives 100. Without a limit it is the line
// count, 14.
TEST(TLDSubFileQueries, GeneratorEndIndexLimitsTheScan) {
    DocFixture docs;
    std::string text;
    // The text consists of references alone, so reference number n stands at index n - 1.
    for (int i = 0; i < 14; ++i)
        text += "1 16 0 0 0 1 0 0 0 1 0 0 0 1 p" + std::to_string(i) + ".dat\n";
    TLDSubFile* s = docs.load("\\tmp\\path.dat", text, {0, true})->mainSubFile();
    struct Case {
        int end;
        int refs;     // references found
        int stepEnd;  // getStepEnd(true)
    } cases[] = {{10, 10, 11}, {-1, 14, 14}, {0, 0, 1}, {99, 14, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.end);
        // The new generator takes the place of the one from the previous round, so one subfile
        // serves the whole table.
        s->setGenerator(std::make_unique<FakeGenerator>(s, 2, c.end));
        int found = 0;
        // Counts by asking for the next reference until there is none.
        while (s->findRef(found + 1))
            ++found;
        EXPECT_EQ(found, c.refs);
        // Position 12 is the thirteenth reference, so it exists only when more than 12 are in
        // range.
        EXPECT_EQ(s->indexOfCategory(lcRef, 12) >= 0, c.refs > 12);
        EXPECT_EQ(s->getStepEnd(true), c.stepEnd);
    }
}

TEST(TLDSubFileQueries, ShadowLines) {
    DocFixture docs;
    // The third setting is the shadow text. Two lines of the part, the marker and two shadow lines
    // make the five expected below.
    TLDFile* file = docs.load("\\lib\\parts\\3001.dat", "0 Brick\n3 16 0 0 0 1 0 0 0 1 0\n",
                              {2, true, "0 Shadow\n0 !ZARVO SNAP_CLEAR\n"});
    TLDSubFile* s = file->mainSubFile();
    ASSERT_EQ(s->lineCount(), 5);
    EXPECT_EQ(s->countShadowLines(), 2);
    EXPECT_FALSE(s->isShadowLine(2));  // the marker itself
    EXPECT_TRUE(s->isShadowLine(3));
    // Shadow lines are counted from the one after the marker, so 0 is index 3 and 2 is already
    // past the end.
    EXPECT_EQ(s->getShadowLine(0)->text().toUtf8(), "0 Shadow");
    EXPECT_EQ(s->getShadowLine(2), nullptr);
    EXPECT_EQ(s->getShadowLine(-1), nullptr);

    // Without a marker, or with it in another subfile, nothing is shadow content.
    TLDFile* mpd = docs.load("\\tmp\\doc.mpd", "0 FILE a.ldr\n0 a\n0 FILE b.ldr\n0 b\n", {0, false, "0 Shadow\n"});
    TLDSubFile* first = mpd->subFiles()[0];
    // The marker sits in the second subfile, which leaves the first without shadow content.
    EXPECT_EQ(mpd->shadowMarker()->getSubFile(), mpd->subFiles()[1]);
    // Starts at -1 because an index outside the subfile must give false as well.
    for (int i = -1; i < 4; ++i)
        EXPECT_FALSE(first->isShadowLine(i)) << i;
    EXPECT_EQ(first->countShadowLines(), 0);
    EXPECT_EQ(first->getShadowLine(0), nullptr);
    TLDSubFile* plain = docs.load("\\tmp\\p.ldr", "0 a\n0 b\n")->mainSubFile();
    EXPECT_FALSE(plain->isShadowLine(1));
}

// A model can be edited wherever it lies, but is at model level only in a user folder. A part
// needs the part editing setting, unless it is a path part. The unknown generator kind stays
// read-only even with the setting.
TEST(TLDSubFileQueries, KindOfContent) {
    DocFixture docs;
    struct Case {
        const char* name;
        // As the row names show, 0 and 5 are user folders, 2 the official parts, 4 the unofficial
        // parts and 6 a template location.
        int locationKind;
        bool part;
        int generatorKind;  // -1: none
        bool modelLevel, userContent, editable, editableWithPartEdit;
    } cases[] = {
        {"model in a user folder", 0, false, -1, true, true, true, true},
        {"model in the official parts", 2, false, -1, false, false, true, true},
        {"model in a template location", 6, false, -1, false, false, true, true},
        {"part in the official parts", 2, true, -1, false, false, false, true},
        {"part in a user folder", 5, true, -1, false, false, false, true},
        {"path part in a user folder", 5, true, 2, false, true, true, true},
        {"path part in the unofficial parts", 4, true, 2, false, false, true, true},
        {"generated part", 0, true, 1, false, true, false, true},
        {"generated of unknown kind", 0, true, 4, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Called twice for each row, because a file takes the settings in force when it is loaded.
        auto make = [&]() {
            TLDSubFile* s = docs.load("\\tmp\\x.dat", c.part ? "3 16 0 0 0 1 0 0 0 1 0\n" : "0 m\n",
                                      {c.locationKind, c.part})->mainSubFile();
            if (c.generatorKind >= 0)
                s->setGenerator(std::make_unique<FakeGenerator>(s, c.generatorKind, -1));
            return s;
        };
        TLDSubFile* s = make();
        EXPECT_EQ(s->isModelLevel(), c.modelLevel);
        EXPECT_EQ(s->isUserContent(), c.userContent);
        EXPECT_EQ(s->isEditable(), c.editable);
        publishPartEdit(true);
        TLDSubFile* withPartEdit = make();
        // Switched off again before the checks, so the next row starts without part editing.
        publishPartEdit(false);
        EXPECT_EQ(withPartEdit->isEditable(), c.editableWithPartEdit);
        EXPECT_EQ(s->isEditable(), c.editable);  // each file keeps the settings it was made with
    }

    // A missing placeholder is neither; every subfile of a multi-part document is user content.
    TLDSubFile* missing = docs.load("\\tmp\\r.ldr", "1 16 0 0 0 1 0 0 0 1 0 0 0 1 gone.dat\n")->mainSubFile()
                              ->findRef(1)->getRefSubFile();
    // The document refers to a file that does not exist, so the reference must lead to a
    // placeholder for the checks below to mean anything.
    ASSERT_EQ(missing->loadState(), lsMissing);
    EXPECT_FALSE(missing->isModelLevel());
    EXPECT_FALSE(missing->isEditable());
    TLDFile* mpd = docs.load("\\lib\\parts\\doc.mpd", "0 FILE a.dat\n3 16 0 0 0 1 0 0 0 1 0\n0 FILE b.dat\n0 b\n",
                             {2, true});
    // This holds although the document lies in the official parts and is marked as a part.
    EXPECT_TRUE(mpd->subFiles()[0]->isUserContent());
    publishPartEdit(true);
    // The document was loaded with part editing off, so it has to take the new settings before the
    // next check says anything.
    mpd->takeDocSettings();
    EXPECT_FALSE(mpd->subFiles()[0]->isEditable());  // parts inside a multi-part document stay read-only
    // The settings are global, so the published copy is dropped here and does not reach files
    // loaded by later tests.
    ldservices::setDocSettings(nullptr);

    // A description beginning "~Moved to" marks a redirection.
    EXPECT_TRUE(docs.load("\\tmp\\m.dat", "0   ~moved TO 3002\n")->mainSubFile()->isMoved());
    // The two slashes make this an ordinary comment, so there is no description to test.
    EXPECT_FALSE(docs.load("\\tmp\\n.dat", "0 // ~Moved to 3002\n")->mainSubFile()->isMoved());
}

TEST(TLDSubFileQueries, CollectionsThroughReferences) {
    DocFixture docs;
    // The part and the hose are loaded before the document, so its references can find them.
    TLDFile* part = docs.load("\\lib\\parts\\part.dat", "3 16 0 0 0 1 0 0 0 1 0\n", {2, true});
    TLDFile* path = docs.load("\\tmp\\hose.dat", "0 hose\n", {0, true});
    path->mainSubFile()->setGenerator(std::make_unique<FakeGenerator>(path->mainSubFile(), 2, -1));
    TLDFile* mpd = docs.load("\\tmp\\doc.mpd",
                             "0 FILE top.ldr\n"
                             "1 16 0 0 0 1 0 0 0 1 0 0 0 1 sub.ldr\n"
                             "1 16 0 0 0 1 0 0 0 1 0 0 0 1 part.dat\n"
                             "1 16 0 0 0 1 0 0 0 1 0 0 0 1 sub.ldr\n"
                             "0 FILE sub.ldr\n"
                             "1 16 0 0 0 1 0 0 0 1 0 0 0 1 hose.dat\n"
                             "1 16 0 0 0 1 0 0 0 1 0 0 0 1 part.dat\n"
                             "1 16 0 0 0 1 0 0 0 1 0 0 0 1 top.ldr\n");  // a cycle
    TLDSubFile* top = mpd->subFiles()[0];
    TLDSubFile* sub = mpd->subFiles()[1];

    std::vector<TLDFile*> files;
    // Only direct references count: the document itself appears once for two references to its
    // subfile, and the hose, used one level down, is absent.
    top->collectRefFiles(files);
    EXPECT_EQ(files, (std::vector<TLDFile*>{mpd, part}));

    std::vector<TLDSubFile*> parts;
    top->collectPartRefs(parts, false);
    EXPECT_EQ(parts, (std::vector<TLDSubFile*>{part->mainSubFile()}));
    parts.clear();
    // With true the path part is included. It comes first because the walk enters sub at the first
    // reference, and the hose is the first line there.
    top->collectPartRefs(parts, true);
    EXPECT_EQ(parts, (std::vector<TLDSubFile*>{path->mainSubFile(), part->mainSubFile()}));

    std::vector<TLDLineBase*> lines;
    // With true the walk goes down into sub and reports its line once, although sub is referenced
    // twice. With false only the lines of top are looked at, and none refers to a generated part.
    top->collectGeneratedRefs(lines, true);
    EXPECT_EQ(lines, (std::vector<TLDLineBase*>{sub->lineAt(1)}));
    lines.clear();
    top->collectGeneratedRefs(lines, false);
    EXPECT_TRUE(lines.empty());
    top->collectRefsTo({sub}, lines);
    EXPECT_EQ(subFileQueriesIndexes(lines), (std::vector<int>{1, 3}));

    // Sessions: every reference to an edited subfile counts, without a duplicate check.
    auto* session = reinterpret_cast<TEditManagerSession*>(&docs);
    // The session is just the address of the fixture under another type. It serves as a
    // recognisable value that is not null and must never be dereferenced.
    sub->setSession(session);
    std::vector<TEditManagerSession*> sessions;
    top->collectSessions(sessions, false);
    // One entry each for the references at index 1 and 3.
    EXPECT_EQ(sessions.size(), 2u);
    sessions.clear();
    sub->collectSessions(sessions, true);  // through top back to sub, then the cycle stops
    EXPECT_EQ(sessions.size(), 2u);
    // Taken off again before the fixture and its documents go, as the address stands for no real
    // session.
    sub->setSession(nullptr);
}

TEST(TLDSubFileQueries, DeepAndSharedReferenceTreesAreWalkedToTheEnd) {
    // A chain deeper than the call stack allows, a tree whose subfiles each reference the next
    // one twice (2^39 paths to the last), and a small tree that shows the duplicate count.
    struct Case {
        // The number of subfiles, and how often each one references the next.
        int levels, refs;
        int sessionAt;         // the subfile being edited
        // With two references per subfile, the one at index n is reached 2^n times: 2^3 = 8 in the
        // last row. The middle row puts the session at index 1, which gives 2, because at the last
        // subfile there would be 2^39 entries.
        size_t sessionCount;   // references to it along every path
    } cases[] = {{40000, 1, 39999, 1}, {40, 2, 1, 2}, {4, 2, 3, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.levels);
        DocFixture docs;
        TLDFile* part = docs.load("\\lib\\parts\\part.dat", "3 16 0 0 0 1 0 0 0 1 0\n", {2, true});
        TLDFile* path = docs.load("\\tmp\\hose.dat", "0 hose\n", {0, true});
        path->mainSubFile()->setGenerator(std::make_unique<FakeGenerator>(path->mainSubFile(), 2, -1));
        // The last argument becomes the content of the deepest subfile: the part at index 1 and
        // the hose at 2, behind its FILE line.
        TLDFile* mpd = docs.load("\\tmp\\deep.mpd",
                                 zarvo_test::nestedMpd(c.levels, c.refs, "",
                                                       "1 16 0 0 0 1 0 0 0 1 0 0 0 1 part.dat\n"
                                                       "1 16 0 0 0 1 0 0 0 1 0 0 0 1 hose.dat\n"));
        ASSERT_EQ(mpd->subFiles().count(), c.levels);
        TLDSubFile* top = mpd->mainSubFile();
        TLDSubFile* bottom = mpd->subFiles()[c.levels - 1];
        // Confirms that the chain is joined up to its last link before the walks are judged.
        EXPECT_EQ(mpd->subFiles()[c.levels - 2]->lineAt(1)->getRefSubFile(), bottom);

        std::vector<TLDSubFile*> parts;
        top->collectPartRefs(parts, true);
        // Each part appears once, in the order of the lines in the deepest subfile. The walk has
        // to remember the subfiles it has seen, or the 40-level tree would not finish.
        EXPECT_EQ(parts, (std::vector<TLDSubFile*>{part->mainSubFile(), path->mainSubFile()}));
        std::vector<TLDLineBase*> lines;
        top->collectGeneratedRefs(lines, true);
        EXPECT_EQ(lines, (std::vector<TLDLineBase*>{bottom->lineAt(2)}));

        auto* session = reinterpret_cast<TEditManagerSession*>(&docs);
        mpd->subFiles()[c.sessionAt]->setSession(session);
        std::vector<TEditManagerSession*> sessions;
        // Unlike the two collections above, this one keeps duplicates, so its result grows with
        // the number of paths.
        top->collectSessions(sessions, true);
        EXPECT_EQ(sessions.size(), c.sessionCount);
        // Cleared before the fixture of this round is destroyed, since the session is its address.
        mpd->subFiles()[c.sessionAt]->setSession(nullptr);
    }
}
