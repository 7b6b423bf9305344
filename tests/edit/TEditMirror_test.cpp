#include <gtest/gtest.h>

#include "edit/EditFixture.h"
#include "edit/ScriptedStructureDialogs.h"
#include "support/MatrixNear.h"

namespace {

using zarvo_test::ChangeRecorder;
using zarvo_test::EditFixture;
using zarvo_test::lineTexts;
using zarvo_test::savedText;
using zarvo_test::ScriptedStructureDialogs;

// Mirror information that names the counterpart by the "left"/"right" in the part's name.
void loadWings(EditFixture& f) {
    f.docs.load("\\lib\\parts\\wing left.dat", "0 Wing Left\n", {2, true});
    f.docs.load("\\lib\\parts\\wing right.dat", "0 Wing Right\n", {2, true});
}

const char* const kWings = "0 Wings\r\n"
                           "1 4 10.000 0 0 1 0 0 0 1 0 0 0 1 wing left.dat\r\n"
                           "1 14 40 0 0 1 0 0 0 1 0 0 0 1 wing left.dat\r\n"
                           "2 24 0 0 0 10 0 0\r\n";

TMirrorOptions options(int axis, bool counterparts) {
    TMirrorOptions o;
    o.direction = axis;
    o.substitute = counterparts;
    return o;
}

// With counterparts both the parts and their placements change, as one entry of kind 0
// (matrices, then references); without, only the matrices (kind 89). The first item keeps its
// place, the second is reflected about the main item's position; undo gives the file back.
TEST(TEditMirror, SelectionMirrorIsOneEntryThatUndoesToTheSameText) {
    struct Case {
        const char* name;
        bool counterparts;
        std::vector<std::pair<int, int>> kinds;
        std::vector<std::string> lines;
    } cases[] = {
        // The first line's placement comes out as it was: its text stays as read.
        {"counterparts", true, {{89, 1}, {90, 1}},
         {"1 4 10.000 0 0 1 0 0 0 1 0 0 0 1 \\lib\\parts\\wing right.dat",
          "1 14 -20 0 0 1 0 0 0 1 0 0 0 1 \\lib\\parts\\wing right.dat"}},
        {"geometry only", false, {{89, 1}},
         {"1 4 10.000 0 0 1 0 0 0 1 0 0 0 1 \\lib\\parts\\wing left.dat",
          "1 14 -20 0 0 1 0 0 0 1 0 0 0 1 \\lib\\parts\\wing left.dat"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditFixture f;
        ScriptedStructureDialogs dialogs;
        dialogs.mirror = options(1, c.counterparts);
        loadWings(f);
        TEditManagerSession* s = f.open("\\m\\wings.ldr", kWings);
        const std::string original = savedText(s->subFile()->file());
        ASSERT_TRUE(s->selection()->selectLines(EditFixture::placed(s), false, srSelectAll));
        ChangeRecorder rec;
        EXPECT_TRUE(s->mirrorSelection());
        ASSERT_EQ(s->historyCount(), 1);
        EXPECT_EQ(s->toolMode(), 0);
        const std::vector<std::string> texts = lineTexts(s->subFile());
        EXPECT_EQ(texts[1], c.lines[0]);
        EXPECT_EQ(texts[2], c.lines[1]);
        std::vector<std::pair<int, int>> applied;
        for (const auto& k : rec.changes)
            if (k.second == 1)
                applied.push_back(k);
        EXPECT_EQ(applied, c.kinds);
        EXPECT_TRUE(s->undo());
        EXPECT_EQ(savedText(s->subFile()->file()), original);
        EXPECT_TRUE(s->redo());
        EXPECT_EQ(lineTexts(s->subFile())[1], c.lines[0]);
    }
}

// Refusals leave the file and the history alone and end in tool mode 0.
TEST(TEditMirror, NothingToMirrorOrCancelledChangesNothing) {
    EditFixture f;
    ScriptedStructureDialogs dialogs;
    loadWings(f);
    TEditManagerSession* s = f.open("\\m\\wings.ldr", kWings);
    const std::string original = savedText(s->subFile()->file());
    // An edge line has no placement.
    ASSERT_TRUE(s->selection()->selectLine(s->subFile()->lineAt(3), false, srSelectAll));
    EXPECT_TRUE(s->mirrorSelection());
    EXPECT_EQ(s->lastMessage().toUtf8(), "Could not mirror anything.");
    // Every switch off.
    ASSERT_TRUE(s->selection()->selectLines(EditFixture::placed(s), false, srSelectAll));
    dialogs.mirror.rotate = dialogs.mirror.position = dialogs.mirror.substitute = false;
    EXPECT_TRUE(s->mirrorSelection());
    EXPECT_EQ(s->lastMessage().toUtf8(), "Could not mirror anything.");
    // Cancelled, and no gateway at all.
    dialogs.mirrorOk = false;
    EXPECT_TRUE(s->mirrorSelection());
    setStructureDialogs(nullptr);
    EXPECT_TRUE(s->mirrorSelection());
    EXPECT_EQ(s->historyCount(), 0);
    EXPECT_EQ(s->toolMode(), 0);
    EXPECT_EQ(savedText(s->subFile()->file()), original);
}

// The whole subfile mirrors about its origin, so a model centred on it stays centred; the
// options start from the defaults each time. Library parts refuse.
TEST(TEditMirror, SubFileMirrorReflectsAboutTheOriginAndRefusesParts) {
    EditFixture f;
    ScriptedStructureDialogs dialogs;
    loadWings(f);
    TEditManagerSession* s = f.open("\\m\\pair.ldr", "0 Pair\r\n"
                                                     "1 4 -20 0 5 1 0 0 0 1 0 0 0 1 wing left.dat\r\n"
                                                     "1 4 20 0 5 1 0 0 0 1 0 0 0 1 wing left.dat\r\n");
    const std::string original = savedText(s->subFile()->file());
    dialogs.mirror = options(1, true);
    EXPECT_TRUE(s->mirrorSubFile());
    ASSERT_EQ(s->historyCount(), 1);
    const std::vector<std::string> texts = lineTexts(s->subFile());
    EXPECT_EQ(texts[1], "1 4 20 0 5 1 0 0 0 1 0 0 0 1 \\lib\\parts\\wing right.dat");
    EXPECT_EQ(texts[2], "1 4 -20 0 5 1 0 0 0 1 0 0 0 1 \\lib\\parts\\wing right.dat");
    EXPECT_TRUE(s->undo());
    EXPECT_EQ(savedText(s->subFile()->file()), original);
    dialogs.mirrorOk = false;
    EXPECT_FALSE(s->mirrorSubFile());
    EXPECT_EQ(s->historyCount(), 1);

    TLDFile* part = f.docs.load("\\lib\\parts\\3001.dat", "0 Brick\r\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 wing left.dat\r\n",
                                {2, true});
    f.sessions.push_back(std::make_unique<TEditManagerSession>(part->mainSubFile()));
    TEditManagerSession* partSession = f.sessions.back().get();
    dialogs.mirrorOk = true;
    dialogs.mirrorDialogs = 0;
    EXPECT_FALSE(partSession->mirrorSubFile());
    EXPECT_EQ(partSession->lastMessage().toUtf8(), "Mirroring not available for this kind of subfile.");
    EXPECT_EQ(dialogs.mirrorDialogs, 0);
}

}  // namespace
