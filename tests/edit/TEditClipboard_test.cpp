// Copy and paste of LDraw text through a stand-in clipboard: the text's form, one undo entry
// per paste, the placing tool mode and file names pasted as references.
#include "edit/TEditClipboard.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/TEnvironmentManager.h"
#include "edit/EditFixture.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditSelection.h"
#include "support/LogCapture.h"

namespace {

using zarvo_test::EditFixture;

// Keeps the text in a public member, so a test can plant clipboard content or read what a copy
// wrote. Reading reports success even when the text is empty; only hasText tells the two apart.
class MemoryClipboard : public TSystemClipboard {
public:
    bool hasText() override { return !text.isEmpty(); }
    bool setText(const TString& t) override {
        text = t;
        return true;
    }
    bool getText(TString& t) override {
        t = text;
        return true;
    }
    TString text;
};

// Links the in-memory clipboard into an environment manager and registers that manager globally,
// which is how the sessions opened by a test reach it. The constructor body runs once both members
// exist, so their addresses are usable there.
struct ClipFixture : EditFixture {
    ClipFixture() {
        TEnvDialogLinks links;
        links.clipboard = &clipboard;
        env.setDialogLinks(links);
        setEnvironmentManager(&env);
    }
    // Unregisters before the members are destroyed, so the global pointer does not outlast env or
    // the clipboard it links to. The base fixture is torn down afterwards, with no environment
    // manager registered.
    ~ClipFixture() { setEnvironmentManager(nullptr); }
    TEnvironmentManager env;
    MemoryClipboard clipboard;
};

// Gives the file text of the lines in the order passed in, so lines from different places can be
// compared by content rather than by pointer.
std::vector<std::string> texts(const std::vector<TLDLineBase*>& lines) {
    std::vector<std::string> out;
    TString t;
    for (const TLDLineBase* l : lines) {
        l->getFileText(t);
        out.push_back(t.toUtf8());
    }
    return out;
}

const char* const kEditClipboardModel =
    "0 model\n"
    "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n"
    "1 14 0 -24 0 1 0 0 0 1 0 0 0 1 3003.dat\n"
    "1 1 40 0 0 1 0 0 0 1 0 0 0 1 3002.dat\n";

TEST(TEditClipboard, CopyJoinsTheSelectedLinesAndPasteAtATargetIsOneUndoEntry) {
    ClipFixture f;
    TEditManagerSession* s = f.open("\\m\\a.ldr", kEditClipboardModel);
    std::vector<TLDLineBase*> placed = EditFixture::placed(s);
    ASSERT_EQ(placed.size(), 3u);
    // Two of the three parts are selected, so the copied text also shows that the unselected one
    // stays out. The expected text has CR LF between the lines and none after the last.
    s->selection()->selectLines({placed[0], placed[1]}, false, srReplaced);
    ASSERT_TRUE(s->copySelection());
    EXPECT_EQ(f.clipboard.text.toUtf8(),
              "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n1 14 0 -24 0 1 0 0 0 1 0 0 0 1 3003.dat");

    const std::string before = zarvo_test::savedText(s->subFile()->file());
    const int lineCount = s->subFile()->lineCount();
    const int history = s->historyCount();
    // An index equal to the line count means appending. The pasted lines are therefore expected at
    // lineCount and lineCount + 1, and the tool mode stays 0 because a given target leaves nothing
    // to place.
    TPasteTarget target{s->subFile(), lineCount};
    ASSERT_TRUE(s->paste(false, &target));
    EXPECT_EQ(s->subFile()->lineCount(), lineCount + 2);
    EXPECT_EQ(s->historyCount(), history + 1);
    EXPECT_EQ(s->toolMode(), 0);
    std::vector<TLDLineBase*> tail{s->subFile()->lineAt(lineCount), s->subFile()->lineAt(lineCount + 1)};
    EXPECT_EQ(texts(tail), texts({placed[0], placed[1]}));
    ASSERT_TRUE(s->undo());
    EXPECT_EQ(zarvo_test::savedText(s->subFile()->file()), before);

    // Nothing selected: nothing copied, the clipboard keeps its text.
    s->selection()->clear(srRemovedFew);
    f.clipboard.text = TString("kept");
    EXPECT_FALSE(s->copySelection());
    EXPECT_EQ(f.clipboard.text.toUtf8(), "kept");
}

TEST(TEditClipboard, TextSplitsAtAnyLineBreakAndDropsTrailingEmptyLines) {
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    };
    // CR, LF and CR LF each count as one break: "c\r\nd" gives c and d with no empty line between
    // them. Leading and inner empty lines survive, spaces and tabs are trimmed at both ends, and
    // text made only of breaks yields no lines at all.
    const Case cases[] = {
        {"\r\n\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n\r\n", {"", "", "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat"}},
        {"a\rb\nc\r\nd", {"a", "b", "c", "d"}},
        {"  \t x \t\r\n\r\n y", {"x", "", "y"}},
        {"\r\n\r\n", {}},
    };
    for (const Case& c : cases) {
        TStringList out;
        editclip::splitText(TString(c.text), out);
        std::vector<std::string> got;
        for (int i = 0; i < out.count(); ++i)
            got.push_back(out[i].toUtf8());
        EXPECT_EQ(got, c.lines) << c.text;
    }
}

// Fixtures: a text one character over the whole limit (32 MiB of short comment lines) and a
// three-line text whose middle line is one over the line limit (64 KiB); a line at the limit pastes.
TEST(TEditClipboard, OversizedTextsAndLinesAreRefusedWithAMessageBeforeSplitting) {
    std::u16string huge(editclip::maxPasteLength + 1, u'x');
    // Each step overwrites five characters with five, so the length stays at one over the limit.
    // The i + 4 test admits only whole blocks; up to four x characters may remain at the end.
    for (size_t i = 0; i + 4 < huge.size(); i += 5)
        huge.replace(i, 5, u"0 x\r\n");
    // Two characters of prefix plus maxLineLength - 1 of filler make maxLineLength + 1. The
    // substr(1) below drops the leading zero and so lands exactly on the limit.
    const std::u16string longLine = u"0 " + std::u16string(editclip::maxLineLength - 1, u'y');
    struct Case {
        const char* name;
        std::u16string text;
        bool pasted;
    };
    const Case cases[] = {
        {"text over the limit", huge, false},
        {"line over the limit", u"0 a\r\n" + longLine + u"\r\n0 b", false},
        {"line at the limit", u"0 a\r\n" + longLine.substr(1) + u"\r\n0 b", true},
    };
    for (const Case& c : cases) {
        // A new fixture for each case keeps history and the last message of one case from
        // satisfying the checks of the next.
        ClipFixture f;
        TEditManagerSession* s = f.open("\\m\\a.ldr", kEditClipboardModel);
        const std::string before = zarvo_test::savedText(s->subFile()->file());
        const int history = s->historyCount();
        TPasteTarget target{s->subFile(), s->subFile()->lineCount()};
        EXPECT_EQ(s->pasteText(TString(c.text), &target), c.pasted) << c.name;
        // The checks below describe a refusal: file and history untouched, message set. The
        // accepted case changes the file, so it ends here.
        if (c.pasted)
            continue;
        EXPECT_EQ(zarvo_test::savedText(s->subFile()->file()), before) << c.name;
        EXPECT_EQ(s->historyCount(), history) << c.name;
        // Matching only "too l" accepts wordings such as "too long" and "too large", so one check
        // serves both limits.
        EXPECT_NE(s->lastMessage().toUtf8().find("too l"), std::string::npos) << c.name;
    }
}

TEST(TEditClipboard, PasteAtTheInsertionPointPlacesUntilFinished) {
    ClipFixture f;
    TEditManagerSession* s = f.open("\\m\\a.ldr", kEditClipboardModel);
    const int history = s->historyCount();
    const int lines = s->subFile()->lineCount();
    f.clipboard.text = TString("1 2 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n1 3 20 0 0 1 0 0 0 1 0 0 0 1 3001.dat");
    ASSERT_TRUE(s->paste(false, nullptr));
    // Without a target the lines enter the file at once, but mode 9 holds them as a pending group.
    // The history grows only when finishPastePlacement(false) commits them, and then by one entry
    // for both lines.
    EXPECT_EQ(s->toolMode(), 9);
    EXPECT_NE(s->pendingPlaceGroup(), nullptr);
    EXPECT_EQ(s->historyCount(), history);
    EXPECT_EQ(s->subFile()->lineCount(), lines + 2);
    EXPECT_TRUE(s->finishPastePlacement(false));
    EXPECT_EQ(s->toolMode(), 0);
    EXPECT_EQ(s->pendingPlaceGroup(), nullptr);
    EXPECT_EQ(s->historyCount(), history + 1);
    ASSERT_TRUE(s->undo());
    EXPECT_EQ(EditFixture::placed(s).size(), 3u);

    // Cancelling drops the pasted lines; no entry.
    ASSERT_TRUE(s->paste(false, nullptr));
    // The result tells whether lines were committed, so cancelling returns false even though it
    // succeeds in removing them.
    EXPECT_FALSE(s->finishPastePlacement(true));
    EXPECT_EQ(s->toolMode(), 0);
    EXPECT_EQ(EditFixture::placed(s).size(), 3u);

    // Only invisible lines: committed at once.
    const int before = s->historyPos();
    f.clipboard.text = TString("0 just a comment");
    ASSERT_TRUE(s->paste(false, nullptr));
    EXPECT_EQ(s->toolMode(), 0);
    EXPECT_EQ(s->historyPos(), before + 1);

    // An empty clipboard pastes nothing.
    f.clipboard.text = TString();
    EXPECT_FALSE(s->paste(false, nullptr));
}

TEST(TEditClipboard, FileNamesWithLineBreaksAreNotPastedAsReferences) {
    zarvo_test::LogCapture log;
    TStringList names;
    names.add(TString("\\m\\sub\\wheel.ldr"));
    // Written out as it is, this name would turn one reference into two model lines. The whole
    // name is skipped, and the name after it must still come through.
    names.add(TString("\\m\\evil.ldr\r\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat"));
    names.add(TString("\\m\\axle.dat"));
    // Each reference gets colour 16, the origin and an identity matrix. Unlike copied lines, every
    // one ends in CR LF, the last included.
    EXPECT_EQ(editclip::fileRefLines(names, TString("\\m\\")).toUtf8(),
              "1 16 0 0 0 1 0 0 0 1 0 0 0 1 sub\\wheel.ldr\r\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 axle.dat\r\n");
    EXPECT_TRUE(log.contains("File name with a line break skipped")) << log.dump();
}


// A pasted block goes in as one piece: inside the first subfile of a multi-part file the later
// subfiles move along, every line keeps its window index, steps count on, and undo and redo
// give the exact bytes back.
TEST(TEditClipboard, PastedBlockKeepsEveryWindowAndUndoesToTheBytes) {
    const char* const mpd = "0 FILE main.ldr\n"
                            "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n"
                            "0 STEP\n"
                            "1 14 0 -24 0 1 0 0 0 1 0 0 0 1 3003.dat\n"
                            "0 FILE sub.ldr\n"
                            "1 1 40 0 0 1 0 0 0 1 0 0 0 1 3002.dat\n";
    const TString block("1 2 0 -48 0 1 0 0 0 1 0 0 0 1 3004.dat\r\n0 STEP\r\n1 3 0 -72 0 1 0 0 0 1 0 0 0 1 3005.dat");
    struct Case {
        const char* name;
        bool atTarget;
        std::vector<std::string> main;  // the present lines of main.ldr afterwards
    };
    // Index 2 is the STEP line of main.ldr, so the block takes indices 2 to 4 and the old STEP
    // moves to 5. Without a target the block goes to the end of the current step, after the 3003
    // line but still ahead of the header of sub.ldr.
    const std::vector<Case> cases = {
        {"target", true,
         {"0 FILE main.ldr", "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat", "1 2 0 -48 0 1 0 0 0 1 0 0 0 1 3004.dat", "0 STEP",
          "1 3 0 -72 0 1 0 0 0 1 0 0 0 1 3005.dat", "0 STEP", "1 14 0 -24 0 1 0 0 0 1 0 0 0 1 3003.dat"}},
        {"current step", false,
         {"0 FILE main.ldr", "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat", "0 STEP", "1 14 0 -24 0 1 0 0 0 1 0 0 0 1 3003.dat",
          "1 2 0 -48 0 1 0 0 0 1 0 0 0 1 3004.dat", "0 STEP", "1 3 0 -72 0 1 0 0 0 1 0 0 0 1 3005.dat"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClipFixture f;
        TEditManagerSession* s = f.open("\\m\\b.mpd", mpd);
        TLDFile* file = s->subFile()->file();
        // Collected before the paste and used after it, so the checks also rely on the subfile
        // objects staying the same while their lines move.
        std::vector<TLDSubFile*> subFiles;
        file->getSubFiles(subFiles);
        ASSERT_EQ(subFiles.size(), 2u);
        const std::string before = zarvo_test::savedText(file);
        TPasteTarget target{s->subFile(), 2};
        ASSERT_TRUE(s->pasteText(block, c.atTarget ? &target : nullptr));
        if (!c.atTarget) {
            ASSERT_TRUE(s->finishPastePlacement(false));
        }
        EXPECT_EQ(s->historyCount(), 1);
        std::vector<std::string> got;
        for (TLDSubFile* sub : subFiles)
            for (int i = 0; i < sub->lineCount(); ++i) {
                // Indices count from 0 within each subfile, so the lines of sub.ldr must still
                // start at 0 although the block was inserted before them.
                ASSERT_EQ(sub->lineAt(i)->getIndex(), i);
                ASSERT_EQ(sub->lineAt(i)->getSubFile(), sub);
            }
        TString t;
        for (int i = 0; i < s->subFile()->lineCount(); ++i)
            if (s->subFile()->lineAt(i)->getTextState() == tsParsed) {
                s->subFile()->lineAt(i)->getFileText(t);
                got.push_back(t.toUtf8());
            }
        EXPECT_EQ(got, c.main);
        subFiles[1]->lineAt(0)->getFileText(t);
        EXPECT_EQ(t.toUtf8(), "0 FILE sub.ldr");
        // The selection afterwards is the pasted block, with its STEP line counted as well.
        EXPECT_EQ(s->selection()->totalLines(), 3);
        const std::string after = zarvo_test::savedText(file);
        ASSERT_TRUE(s->undo());
        EXPECT_EQ(zarvo_test::savedText(file), before);
        ASSERT_TRUE(s->redo());
        EXPECT_EQ(zarvo_test::savedText(file), after);
    }
}

}  // namespace

namespace {

// Finishing the placement of pasted lines hands a single pasted part to the working part and
// arms the missing-files report again when the library reports missing files.
TEST(TEditClipboard, FinishedPastePicksTheWorkingPartAndRearmsTheMissingReport) {
    // Finds and opens no documents, so the answer to reportMissing is the only thing that differs
    // between the two runs.
    struct Source : TEditDocSource {
        TLDSubFile* findLoadedSubFile(const TString&) override { return nullptr; }
        TLDSubFile* openDocument(const TString&) override { return nullptr; }
        void waitPrepIdle() override {}
        bool reportMissing() override { return on; }
        bool on = true;
    };
    for (bool on : {true, false}) {
        ClipFixture f;
        Source source;
        source.on = on;
        TEditManager manager(&source);
        setEditManager(&manager);
        TEditManagerSession* s = f.open("\\m\\a.ldr", kEditClipboardModel);
        // Marks the report as done beforehand, so rearming shows as a change: with reporting on,
        // done turns false and pending true; with it off, done stays true.
        s->setMissingReportDone();
        f.clipboard.text = TString("1 2 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat");
        ASSERT_TRUE(s->paste(false, nullptr));
        ASSERT_EQ(s->toolMode(), 9);
        // Resets the working part after the paste, so the part found below can only have been set
        // by finishing the placement.
        manager.setWorkPart(nullptr, false);
        ASSERT_TRUE(s->finishPastePlacement(false));
        TLDLineBase* pasted = s->selection()->mainItem() ? s->selection()->mainItem()->line() : nullptr;
        ASSERT_NE(pasted, nullptr);
        EXPECT_EQ(manager.workPart().subFile(), pasted->getRefSubFile());
        // Needed beside the equality above, which would also hold if both sides were null.
        EXPECT_NE(manager.workPart().subFile(), nullptr);
        EXPECT_EQ(s->missingReportPending(), on);
        EXPECT_EQ(s->missingReportDone(), !on);
        // The fixture was declared before source and manager, so it would be destroyed after them.
        // Clearing the sessions here ends them while the manager still exists and is registered;
        // only then is it unregistered.
        f.sessions.clear();
        setEditManager(nullptr);
    }
}

}  // namespace
