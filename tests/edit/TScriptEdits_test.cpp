// Script edits: everything one script call changes is one undo entry; indexes count present
// lines; modes that do not edit refuse.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/TNotifyKinds.h"
#include "edit/EditFixture.h"
#include "edit/TEditManagerSession.h"
#include "ldraw/meta/TLDKeywordTable.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDSubFile.h"

namespace {

using zarvo_test::EditFixture;

const char* const kScriptEditsModel = "0 model\n"
                           "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n"
                           "1 14 0 -24 0 1 0 0 0 1 0 0 0 1 3003.dat\n"
                           "1 1 40 0 0 1 0 0 0 1 0 0 0 1 3002.dat\n";

std::vector<std::string> scriptEditsPresent(TLDSubFile* s) {
    std::vector<std::string> out;
    TString t;
    for (int i = 0; i < s->lineCount(); ++i)
        if (s->lineAt(i)->getTextState() == tsParsed) {
            s->lineAt(i)->getFileText(t);
            out.push_back(t.toUtf8());
        }
    return out;
}

TLDLineBase* presentAt(TLDSubFile* s, int n) {
    for (int i = 0; i < s->lineCount(); ++i)
        if (s->lineAt(i)->getTextState() == tsParsed && n-- == 0)
            return s->lineAt(i);
    return nullptr;
}

// Adds, a move, a matrix and a delete in one call: applied at once, one entry after the
// flush, one undo back to the bytes, one redo to the result.
TEST(TScriptEdits, OneScriptCallIsOneUndoEntry) {
    EditFixture f;
    TEditManagerSession* s = f.open("\\m\\a.ldr", kScriptEditsModel);
    TLDSubFile* sub = s->subFile();
    const std::string before = zarvo_test::savedText(sub->file());
    s->clearScriptFlags();
    TLDLineBase* last = nullptr;
    EXPECT_EQ(s->scriptAddNewLines(sub, 1, TString("1 2 0 -48 0 1 0 0 0 1 0 0 0 1 3004.dat\r\n0 STEP"),
                                   &last),
              2);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->getMetaID(), metaStep);
    EXPECT_EQ(scriptEditsPresent(sub)[1], "1 2 0 -48 0 1 0 0 0 1 0 0 0 1 3004.dat");
    EXPECT_EQ(scriptEditsPresent(sub)[2], "0 STEP");
    TLDLineBase* moved = presentAt(sub, 5);  // 3002
    ASSERT_TRUE(s->scriptMoveLine(moved, 0));
    EXPECT_EQ(scriptEditsPresent(sub)[0], "1 1 40 0 0 1 0 0 0 1 0 0 0 1 3002.dat");
    TMatrix m;
    m.setPos(TPoint3{10, 20, 30});
    ASSERT_TRUE(s->setLineMatrix(presentAt(sub, 2), m));
    ASSERT_TRUE(s->scriptDeleteLine(presentAt(sub, 4)));
    EXPECT_TRUE(s->scriptMatrixChanged());
    EXPECT_EQ(s->historyCount(), 0) << "nothing recorded before the flush";
    ASSERT_NE(s->scriptGroup(), nullptr);
    s->flushScriptChanges();
    EXPECT_EQ(s->scriptGroup(), nullptr);
    ASSERT_EQ(s->historyCount(), 1);
    EXPECT_EQ(s->historyAt(0)->kind(), nkChangeScriptGroup);
    const std::string after = zarvo_test::savedText(sub->file());
    EXPECT_NE(after, before);
    ASSERT_TRUE(s->undo());
    EXPECT_EQ(zarvo_test::savedText(sub->file()), before);
    ASSERT_TRUE(s->redo());
    EXPECT_EQ(zarvo_test::savedText(sub->file()), after);
}

// One call with several lines of a kind a subfile takes once: each line is checked with the
// ones before it in, so one goes in; the call is one undo entry.
TEST(TScriptEdits, SeveralContentMetasInOneCallStopAtOne) {
    EditFixture f;
    TEditManagerSession* s = f.open("\\m\\c.ldr", kScriptEditsModel);
    TLDSubFile* sub = s->subFile();
    const std::string before = zarvo_test::savedText(sub->file());
    s->clearScriptFlags();
    const TString meta("0 !ZARVO CONTENT [type=path]");
    EXPECT_EQ(s->scriptAddNewLines(sub, -1, meta + TString("\r\n0 // between\r\n") + meta, nullptr), 2);
    const std::vector<std::string> present = scriptEditsPresent(sub);
    EXPECT_EQ(std::count_if(present.begin(), present.end(),
                            [](const std::string& t) { return t.rfind("0 !ZARVO CONTENT", 0) == 0; }),
              1);
    EXPECT_EQ(present.back(), "0 // between");
    s->flushScriptChanges();
    ASSERT_EQ(s->historyCount(), 1);
    ASSERT_TRUE(s->undo());
    EXPECT_EQ(zarvo_test::savedText(sub->file()), before);
}

// -1 and an index past the present lines append; other negatives and view mode refuse and
// change nothing.
TEST(TScriptEdits, IndexesAndModes) {
    EditFixture f;
    TEditManagerSession* s = f.open("\\m\\a.ldr", kScriptEditsModel);
    TLDSubFile* sub = s->subFile();
    const TString line("1 2 0 -48 0 1 0 0 0 1 0 0 0 1 3004.dat");
    for (int index : {-1, 99}) {
        EXPECT_EQ(s->scriptAddNewLines(sub, index, line, nullptr), 1);
        EXPECT_EQ(scriptEditsPresent(sub).back(), line.toUtf8());
    }
    const std::vector<std::string> kept = scriptEditsPresent(sub);
    EXPECT_EQ(s->scriptAddNewLines(sub, -2, line, nullptr), 0);
    s->setIntMode(imView);
    EXPECT_EQ(s->scriptAddNewLines(sub, 0, line, nullptr), 0);
    EXPECT_FALSE(s->scriptDeleteLine(presentAt(sub, 1)));
    EXPECT_FALSE(s->setLineMatrix(presentAt(sub, 1), TMatrix()));
    EXPECT_EQ(scriptEditsPresent(sub), kept);
    s->setIntMode(imNormal);
    s->flushScriptChanges();
    EXPECT_EQ(s->historyCount(), 1);
}

}  // namespace

namespace {

// A reference added by index counts the present references; -1 and past the end append,
// other negative indexes and names with line breaks are refused. The selection-wide colour
// and placement are one entry with the adds after the flush.
TEST(TScriptEdits, NewReferencesAndSelectionWideEdits) {
    zarvo_test::AnimationAllowed animation;
    EditFixture f;
    TEditManagerSession* s = f.open("\\m\\r.ldr", kScriptEditsModel);
    TLDSubFile* sub = s->subFile();
    const std::string before = zarvo_test::savedText(sub->file());
    TMatrix m;
    m.setPos(TPoint3{5, 0, 0});
    struct Case {
        int index;
        const char* name;
        int at;  // present line it lands on, -1: refused
    } cases[] = {{1, "3005.dat", 2}, {-1, "3006.dat", 5}, {99, "3007.dat", 6}, {-2, "3008.dat", -1},
                 {0, "a.dat\r\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 b.dat", -1}};
    for (const Case& c : cases) {
        TLDLineBase* line = s->scriptAddNewRef(sub, c.index, TString(c.name), nullptr, m);
        if (c.at < 0) {
            EXPECT_EQ(line, nullptr) << c.index;
            continue;
        }
        ASSERT_NE(line, nullptr) << c.index;
        EXPECT_EQ(presentAt(sub, c.at), line) << c.index;
        EXPECT_EQ(scriptEditsPresent(sub)[size_t(c.at)], std::string("1 16 5 0 0 1 0 0 0 1 0 0 0 1 ") + c.name);
    }
    // The first two parts in colour 2, the main one placed at x 100 with the other along.
    ASSERT_TRUE(s->selection()->selectLines({presentAt(sub, 1), presentAt(sub, 3)}, false, 0));
    TLDrawColor* red = f.docs.getColor(2);
    ASSERT_TRUE(s->setSelectionLinesColor(s->selection(), red));
    TMatrix place;
    place.setPos(TPoint3{100, 0, 0});
    ASSERT_TRUE(s->setSelectionMatrix(s->selection(), place));
    EXPECT_TRUE(s->scriptColorChanged());
    EXPECT_TRUE(s->scriptMatrixChanged());
    EXPECT_EQ(scriptEditsPresent(sub)[1], "1 2 100 0 0 1 0 0 0 1 0 0 0 1 3001.dat");
    EXPECT_EQ(scriptEditsPresent(sub)[3], "1 2 100 -24 0 1 0 0 0 1 0 0 0 1 3003.dat");
    s->flushScriptChanges();
    EXPECT_EQ(s->historyCount(), 1);
    ASSERT_TRUE(s->undo());
    EXPECT_EQ(zarvo_test::savedText(sub->file()), before);

    // Visibility belongs to animation mode only.
    EXPECT_FALSE(s->setLineVisible(presentAt(sub, 1), false));
    ASSERT_TRUE(s->selection()->selectLines({presentAt(sub, 1)}, false, 0));
    s->setIntMode(imAnimation);
    s->clearScriptFlags();
    ASSERT_TRUE(s->setSelectionVisible(s->selection(), false));
    EXPECT_FALSE(presentAt(sub, 1)->renderFlag);
    ASSERT_TRUE(s->setLineVisible(presentAt(sub, 1), true));
    EXPECT_TRUE(presentAt(sub, 1)->renderFlag);
    EXPECT_EQ(s->historyCount(), 1) << "animation adds nothing";
}

}  // namespace
