/*
 * Checks that a file's single flat array of lines and the subfile windows laid over it stay in
 * step while lines are inserted, moved, detached and deleted. The fixture keeps a plain string
 * copy of what each subfile should hold; its helpers make an edit in the file, repeat it in the
 * copy and then compare the two. The later tests work without the fixture, on names and load
 * states after construction, lookup by name, prefix suggestion, change flags and shadow content.
 * The last one records the calls made to a change hook and compares their order.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "ldraw/model/TLDChangeHook.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDGeometryLines.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDSubFile.h"
#include "support/LogCapture.h"

namespace {

// A file with three subfiles and, beside it, the content each subfile should hold.
class ThreeSubFiles : public ::testing::Test {
protected:
    ThreeSubFiles() : file(TString("\\tmp\\doc.mpd"), TString(), lkPlain, dkModel, true, false) {
        subs.push_back(file.mainSubFile());
        subs.push_back(file.appendSubFile(true, lsReady, dkModel, 1));
        subs.push_back(file.appendSubFile(true, lsReady, dkModel, 1));
        expected.resize(3);
    }

    // Lines "L0", "L1", ... in the order made.
    std::unique_ptr<TLDLineBase> newLine(int s) {
        // The subfile given here is what tells insertLine, addLineAfter and addLineBefore which
        // window to use, as none of them takes a subfile. The counter is shared by the three
        // subfiles, so no text repeats within a test and a line in the wrong window shows up.
        return std::make_unique<TLDEmptyLine>(&file, TString("L" + std::to_string(next++)), subs[size_t(s)]);
    }

    void insert(int s, int pos) {
        std::unique_ptr<TLDLineBase> line = newLine(s);
        const std::string text = line->getRawText().toUtf8();
        int count = int(expected[size_t(s)].size());
        int used = file.insertLine(std::move(line), pos, false);
        // Mirrors the rule for positions: anything outside 0 to count means the end. With 3 lines,
        // -1 and 5 both give 3.
        int at = pos < 0 || pos > count ? count : pos;
        EXPECT_EQ(used, at);
        expected[size_t(s)].insert(expected[size_t(s)].begin() + at, text);
        check();
    }

    // Both ends are inclusive, and a to below from must detach nothing. The pointers are noted
    // before the call to prove that the very same objects come back, not copies.
    void remove(int s, int from, int to) {
        TLDSubFile* sub = subs[size_t(s)];
        std::vector<TLDLineBase*> taken;
        for (int i = from; i <= to; ++i)
            if (TLDLineBase* line = sub->lineAt(i))
                taken.push_back(line);
        std::vector<std::unique_ptr<TLDLineBase>> detached = file.detachLines(sub, from, to);
        // Handed back in order, placed nowhere.
        ASSERT_EQ(detached.size(), taken.size());
        // The vector owns the lines now. Subfile and index are cleared, but the file pointer
        // stays.
        for (size_t k = 0; k < taken.size(); ++k) {
            EXPECT_EQ(detached[k].get(), taken[k]);
            EXPECT_EQ(detached[k]->getSubFile(), nullptr);
            EXPECT_EQ(detached[k]->getIndex(), -1);
            EXPECT_EQ(detached[k]->getFile(), &file);
        }
        auto& e = expected[size_t(s)];
        // A reversed range is not valid for erase, hence the guard. The + 1 turns the inclusive
        // end into an exclusive one: 0 to 2 erases three lines.
        if (to >= from)
            e.erase(e.begin() + from, e.begin() + to + 1);
        check();
    }

    // The target is a position in the list as it was before the move; count is allowed and means
    // the end.
    void move(int s, int from, int to) {
        file.moveLine(subs[size_t(s)], from, to);
        auto& e = expected[size_t(s)];
        if (from != to) {
            std::string moved = e[size_t(from)];
            e.erase(e.begin() + from);
            // The erase has shifted what lies behind, so a move towards the end lands one lower.
            // Moving 0 to 3 in a b c leaves b c, inserts at 2 and gives b c a.
            e.insert(e.begin() + (from < to ? to - 1 : to), moved);
        }
        check();
    }

    // Every line of the flat array lies in exactly one window, windows hold the expected
    // lines in order, and every line knows its subfile and its index.
    void check() {
        // Notes which subfile claimed each flat position. One claimed twice is an overlap, one
        // still at -1 at the end is a line outside the windows.
        std::vector<int> owner(size_t(file.lines().count()), -1);
        for (size_t k = 0; k < subs.size(); ++k) {
            SCOPED_TRACE("subfile " + std::to_string(k));
            TLDSubFile* s = subs[k];
            ASSERT_EQ(s->lineCount(), int(expected[k].size()));
            // An empty window covers no line, so its first index may be out of date and is left
            // unchecked.
            if (s->lineCount() == 0)
                continue;
            ASSERT_GE(s->firstIndex(), 0);
            ASSERT_LE(s->firstIndex() + s->lineCount(), file.lines().count());
            for (int i = 0; i < s->lineCount(); ++i) {
                int flat = s->firstIndex() + i;
                TLDLineBase* line = file.lineAt(flat);
                EXPECT_EQ(owner[size_t(flat)], -1) << "windows overlap at " << flat;
                owner[size_t(flat)] = int(k);
                EXPECT_EQ(line->getSubFile(), s);
                EXPECT_EQ(line->getIndex(), i);
                EXPECT_EQ(line->getFileIndex(), flat);
                EXPECT_EQ(line->getRawText().toUtf8(), expected[k][size_t(i)]);
            }
        }
        for (size_t flat = 0; flat < owner.size(); ++flat)
            EXPECT_NE(owner[flat], -1) << "line " << flat << " in no window";
    }

    TLDFile file;
    std::vector<TLDSubFile*> subs;
    std::vector<std::vector<std::string>> expected;
    int next = 0;
};

// Writes down what a file reports to its change hook.
class RecordingHook : public TLDChangeHook {
public:
    void lineChanged(TLDLineBase* line) override { calls.push_back("changed " + textOf(line)); }
    // The index is read during the call, so it shows that the line is already in place when the
    // hook hears of it.
    void lineInserted(TLDLineBase& line) override {
        calls.push_back("inserted " + textOf(&line) + " at " + std::to_string(line.getIndex()));
    }
    // The hook gets the detached lines in a const vector: it can read them but not take them over,
    // so it keeps their texts.
    void linesDetached(TLDSubFile& subFile, int from,
                       const std::vector<std::unique_ptr<TLDLineBase>>& lines) override {
        std::string call = "detached from " + subFile.subFileName().toUtf8() + " at " + std::to_string(from) + ":";
        for (const auto& line : lines)
            call += " " + textOf(line.get());
        calls.push_back(call);
    }
    static std::string textOf(const TLDLineBase* line) { return line ? line->text().toUtf8() : "(file)"; }

    std::vector<std::string> calls;
};

}  // namespace

// The steps build on each other, so adding or dropping one shifts the first indexes expected
// later. At the first check the array holds L0 L1 of subfile 0, L2 L3 of subfile 2 and L4 of
// subfile 1, which is why index 4 is expected.
TEST_F(ThreeSubFiles, WindowsUnderInsertRemoveAndMove) {
    insert(0, 0);
    insert(0, -1);
    insert(2, 0);   // subfile 2 before subfile 1 has a line
    insert(2, 5);   // past the end: appended
    insert(1, 0);   // the empty subfile's first line goes to the end of the array
    EXPECT_EQ(subs[1]->firstIndex(), 4);
    insert(0, 2);   // end of subfile 0: right where subfile 2 starts, which moves on
    EXPECT_EQ(subs[2]->firstIndex(), 3);
    insert(2, 1);
    insert(1, 1);
    move(2, 0, 3);  // towards the end: lands before the former position 3
    move(2, 2, 0);
    move(0, 1, 1);
    remove(0, 0, 2);  // empty subfile 0 keeps its old first index
    EXPECT_EQ(subs[0]->lineCount(), 0);
    EXPECT_EQ(subs[0]->firstIndex(), 0);
    insert(0, 0);     // and gets its line back there
    EXPECT_EQ(subs[0]->firstIndex(), 0);
    remove(1, 1, 0);  // to before from: nothing
    remove(2, 0, 2);
    insert(1, 0);
    insert(2, 0);
    remove(1, 0, 2);
    insert(1, 0);
}

// An emptied window whose old start ends up inside another window must not split it.
TEST_F(ThreeSubFiles, EmptiedWindowDoesNotSplitANeighbour) {
    // The windows start at 0, 3 and 6. Emptying subfile 1 pulls subfile 2 down to 3, and taking a
    // line from subfile 0 pulls it to 2. It then covers 2 to 4, with the former start 3 of subfile
    // 1 in its middle.
    for (int s = 0; s < 3; ++s)
        for (int i = 0; i < 3; ++i)
            insert(s, -1);
    remove(1, 0, 2);
    remove(0, 0, 0);
    insert(2, 1);
    insert(2, 0);
    insert(1, 0);
    insert(1, -1);
}

TEST_F(ThreeSubFiles, RandomEditsKeepEveryWindow) {
    // The fixed seed lets a failing run be repeated. An ASSERT in a helper leaves only that
    // helper, so the loop has to ask HasFatalFailure itself to stop.
    std::mt19937 rng(20240517);
    for (int step = 0; step < 600 && !HasFatalFailure(); ++step) {
        int s = int(rng() % 3);
        int count = int(expected[size_t(s)].size());
        switch (rng() % 4) {
        case 0:
        case 1:
            // Draws -1 to count, which covers both ways to name the end: with 3 lines, -1 or 3.
            insert(s, int(rng() % unsigned(count + 2)) - 1);
            break;
        case 2:
            // The count check keeps the modulo from dividing by zero. from lies in 0 to count - 1
            // and to in from to count - 1, so at least one line goes.
            if (count > 0) {
                int from = int(rng() % unsigned(count));
                remove(s, from, from + int(rng() % unsigned(count - from)));
            }
            break;
        default:
            if (count > 0)
                move(s, int(rng() % unsigned(count)), int(rng() % unsigned(count + 1)));
            break;
        }
    }
}

// With an anchor the line goes right behind it. Without one, the last flag of addLineAfter picks
// the front when true and the end when false, while addLineBefore takes the front. L0 L1 becomes
// L0 L2 L1, then L3 goes to the front, L4 to the end and L5 to the front.
TEST_F(ThreeSubFiles, AddLineAfterAndBefore) {
    insert(0, -1);
    insert(0, -1);
    TLDLineBase* anchor = subs[0]->lineAt(0);

    EXPECT_EQ(file.addLineAfter(newLine(0), anchor, false, false), 1);  // L2
    EXPECT_EQ(file.addLineAfter(newLine(0), nullptr, false, true), 0);  // L3
    EXPECT_EQ(file.addLineAfter(newLine(0), nullptr, false, false), 4);  // L4
    EXPECT_EQ(file.addLineBefore(newLine(0), nullptr, false), 0);  // L5
    expected[0] = {"L5", "L3", "L0", "L2", "L1", "L4"};
    check();

    zarvo_test::LogCapture log;
    // Hides the fixture's member of the same name from here on, so expected[0] has to be set
    // above. check() still reads the member.
    zarvo_test::ExpectShouldNotHappen expected;
    // A line without a subfile has no window to go to: both calls must refuse it with -1 and leave
    // the array as it was.
    auto orphan = [&] { return std::make_unique<TLDEmptyLine>(&file, TString("x"), nullptr); };
    EXPECT_EQ(file.addLineAfter(orphan(), nullptr, false, false), -1);
    EXPECT_EQ(file.addLineBefore(orphan(), nullptr, false), -1);
    EXPECT_TRUE(log.hasError("Should not happen (TLDFile::addLineAfter), this should never happen and is probably "
                             "caused by e.g. out of sync enum handling."));
    EXPECT_TRUE(log.hasError("Should not happen (TLDFile::addLineBefore), this should never happen and is probably "
                             "caused by e.g. out of sync enum handling."));
    check();
}

// The path is split behind its last backslash, and the rest also names the main subfile. The fifth
// argument sets the start: true gives a new, ready and changed subfile, false one that is still
// loading.
TEST(TLDFile, ConstructionAndNames) {
    TLDFile read(TString("\\home\\u\\models\\car.ldr"), TString("car.ldr"), lkPlain, dkModel, false, false);
    EXPECT_EQ(read.path().toUtf8(), "\\home\\u\\models\\");
    EXPECT_EQ(read.name().toUtf8(), "car.ldr");
    EXPECT_TRUE(read.sourceName().isEmpty());  // only kept for library locations
    EXPECT_FALSE(read.mainChanged());
    EXPECT_EQ(read.mainSubFile()->loadState(), lsLoading);
    EXPECT_EQ(read.mainSubFile()->subFileName().toUtf8(), "car.ldr");

    TLDFile fresh(TString(), TString(), lkPlain, dkPart, true, false);
    EXPECT_TRUE(fresh.mainChanged());
    EXPECT_EQ(fresh.mainSubFile()->loadState(), lsReady);
    EXPECT_TRUE(fresh.mainSubFile()->isNew());
    EXPECT_TRUE(fresh.mainSubFile()->isPart());

    TLDFile missing(TString("parts\\gone.dat"), dkModel);
    EXPECT_TRUE(missing.placeholder());
    EXPECT_TRUE(missing.path().isEmpty());
    EXPECT_EQ(missing.mainSubFile()->loadState(), lsMissing);

    TLDFile lib(TString("\\lib\\parts\\3001.dat"), TString("3001.dat"), lkOffParts, dkModel, false, false);
    EXPECT_EQ(lib.sourceName().toUtf8(), "3001.dat");
}

TEST(TLDFile, SubFilesAreFoundByNameIgnoringCaseThroughRenames) {
    TLDFile file(TString("\\tmp\\doc.mpd"), TString(), lkPlain, dkModel, true, false);
    TLDSubFile* main = file.mainSubFile();
    TLDSubFile* a = file.appendSubFile(true, lsReady, dkModel, 1);
    TLDSubFile* b = file.appendSubFile(true, lsReady, dkModel, 1);
    a->setSubFileName(TString("Wheel.ldr"));
    b->setSubFileName(TString("axle.ldr"));
    // The subfile found and the spelling the wanted name takes from it.
    auto found = [&](const char* wanted) {
        // findSubFile can rewrite the name passed to it, so it gets a local copy. When nothing is
        // found the name stays as asked.
        TString name(wanted);
        TLDSubFile* s = file.findSubFile(name);
        return std::make_pair(s, name.toUtf8());
    };
    auto unique = [&](const char* name, const TLDSubFile* except) { return file.isNameUnique(TString(name), except); };

    EXPECT_EQ(found("WHEEL.LDR"), std::make_pair(a, std::string("Wheel.ldr")));
    EXPECT_EQ(found("Doc.Mpd"), std::make_pair(main, std::string("doc.mpd")));
    EXPECT_EQ(found("tyre.ldr"), std::make_pair(static_cast<TLDSubFile*>(nullptr), std::string("tyre.ldr")));
    EXPECT_FALSE(unique("wheel.ldr", nullptr));
    EXPECT_TRUE(unique("wheel.ldr", a));
    EXPECT_TRUE(unique("tyre.ldr", nullptr));

    // Two subfiles of one name: the first of the list is found, whichever was named last.
    b->setSubFileName(TString("wheel.LDR"));
    EXPECT_EQ(found("wheel.ldr").first, a);
    EXPECT_EQ(found("axle.ldr").first, nullptr);
    EXPECT_FALSE(unique("wheel.ldr", a));
    // Renaming a uncovers b, which it had been hiding. Once a takes the name back it is found
    // first again, because the place in the list decides, not the time of naming.
    a->setSubFileName(TString("rim.ldr"));
    EXPECT_EQ(found("wheel.ldr").first, b);
    EXPECT_EQ(found("RIM.ldr").first, a);
    EXPECT_TRUE(unique("wheel.ldr", b));
    a->setSubFileName(TString("WHEEL.ldr"));
    EXPECT_EQ(found("wheel.ldr").first, a);
    EXPECT_EQ(found("rim.ldr").first, nullptr);
}

// A prefix needs enough names sharing it and enough characters. In the third case "ab" is shared
// by two names but falls short of 3 characters. In the fourth, "tie - wing" covers two names and
// "tie - " three, so the shorter prefix is taken.
TEST(TLDFile, SuggestNamePrefix) {
    struct Case {
        std::vector<const char*> names;
        int minCount, minLength;
        bool answer;
        const char* text;
    };
    const Case cases[] = {
        {{"main.ldr"}, 2, 3, true, ""},
        {{"main.ldr", "car - wheel.ldr", "car - axle.ldr", "car - body.ldr"}, 2, 3, true, "car - "},
        {{"a.ldr", "ab.ldr", "abc.ldr"}, 2, 3, false, "keep"},
        {{"x1.ldr", "tie - wing.ldr", "tie - wings.ldr", "tie - cockpit.ldr"}, 2, 5, true, "tie - "},  // the larger group wins
        {{"aaa1", "aaa2", "bbbb1", "bbbb2"}, 2, 3, true, "bbbb"},  // equally large: the longer prefix
        {{"main.ldr", "car - wheel.ldr"}, 0, 3, false, "keep"},
    };
    for (const Case& c : cases) {
        TLDFile file(TString(c.names[0]), TString(), lkPlain, dkModel, true, false);
        for (size_t i = 1; i < c.names.size(); ++i)
            file.appendSubFile(true, lsReady, dkModel, 1)->setSubFileName(TString(c.names[i]));
        // Filled beforehand, because a refusal must leave the text alone, while a file with one
        // subfile answers true and empties it.
        TString text("keep");
        EXPECT_EQ(file.suggestNamePrefix(text, c.minCount, c.minLength), c.answer) << c.names[1];
        EXPECT_EQ(text.toUtf8(), c.text);
    }
}

TEST(TLDFile, ChangeTrackingAndShadowContent) {
    TLDFile file(TString("\\tmp\\p.dat"), TString(), lkPlain, dkPart, false, false);
    TLDSubFile* s = file.mainSubFile();
    file.parseAndAddLine(nullptr, TString("0 own"), false);
    TLDLineBase* marker = file.appendShadowMarker();
    file.parseAndAddLine(nullptr, TString(""), true);
    // The load runs in this order: add the lines, let splitMPD hand them to subfiles, then call
    // markChanged on the file, which ends loading without flagging the main content as changed.
    file.splitMPD(nullptr);
    file.markChanged();
    EXPECT_TRUE(file.ready());
    EXPECT_EQ(s->loadState(), lsReady);
    EXPECT_FALSE(file.mainChanged());
    ASSERT_EQ(s->lineCount(), 3);
    ASSERT_EQ(s->lineAt(1), marker);
    TLDLineBase* own = s->lineAt(0);
    TLDLineBase* shadow = s->lineAt(2);
    EXPECT_FALSE(file.hasShadowContent());  // only an empty line behind the marker
    shadow->markChanged();
    EXPECT_TRUE(file.shadowChanged());
    EXPECT_FALSE(file.mainChanged());
    own->markChanged();
    EXPECT_TRUE(file.mainChanged());
    uint32_t before = ldservices::changeCount();
    // Position -1 is the end of the subfile and so lies behind the marker, which makes the
    // triangle shadow content.
    file.insertLine(std::make_unique<TLDTriangleLine>(&file, TString("3 16 0 0 0 1 0 0 0 1 0"), s), -1, false);
    EXPECT_NE(ldservices::changeCount(), before);
    EXPECT_TRUE(file.hasShadowContent());
}

TEST(TLDFile, DetachedLinesLeaveNothingPointingAtThem) {
    // Two subfiles; the second holds the shadow marker and the shadow content behind it.
    TLDFile file(TString("\\tmp\\doc.mpd"), TString(), lkPlain, dkModel, false, false);
    for (const char* text : {"0 FILE a.ldr", "0 a", "0 FILE b.ldr", "0 b"})
        file.parseAndAddLine(nullptr, TString(text), false);
    TLDLineBase* marker = file.appendShadowMarker();
    file.parseAndAddLine(nullptr, TString("0 !ZARVO SNAP_CLEAR"), true);
    file.splitMPD(nullptr);
    file.markChanged();
    ASSERT_EQ(file.subFiles().count(), 2);
    TLDSubFile* a = file.subFiles()[0];
    TLDSubFile* b = file.subFiles()[1];
    ASSERT_EQ(b->lineAt(2), marker);
    ASSERT_TRUE(file.hasShadowContent());

    std::vector<std::unique_ptr<TLDLineBase>> gone = file.detachLines(b, 0, 2);  // FILE line, "0 b", marker
    ASSERT_EQ(gone.size(), 3u);
    EXPECT_EQ(b->fileLine(), nullptr);
    EXPECT_EQ(file.shadowMarker(), nullptr);
    // Destroys the lines before the questions below, so a pointer still kept to the FILE line or
    // the marker would dangle here. With no marker left, the remaining line counts as ordinary
    // content.
    gone.clear();
    EXPECT_EQ(b->lineCount(), 1);
    EXPECT_FALSE(file.hasShadowContent());
    EXPECT_FALSE(file.isShadowLine(b->lineAt(0)));

    // Deleting a FILE line the usual way leaves the subfile without one.
    a->delLine(0, true);
    EXPECT_EQ(a->fileLine(), nullptr);
    a->updatePathDepsCore();
    EXPECT_EQ(file.lineCount(), 2);
    EXPECT_EQ(file.lineAt(0), a->lineAt(0));
}

TEST(TLDFile, ChangeHookHearsChangesInsertionsAndDetaches) {
    using Calls = std::vector<std::string>;
    TLDFile file(TString("\\tmp\\m.ldr"), TString(), lkPlain, dkModel, true, false);
    TLDSubFile* s = file.mainSubFile();
    RecordingHook hook;
    file.setChangeHook(&hook);
    TLDInsertPos pos;
    TLDLineBase* a = s->addNewLine(TString("0 a"), pos, true);
    s->addNewLine(TString("0 b"), pos, true);
    // A line is reported as inserted before it is reported as changed. Deleting, further down,
    // reports the change first and the detach after it.
    EXPECT_EQ(hook.calls, (Calls{"inserted 0 a at 0", "changed 0 a", "inserted 0 b at 1", "changed 0 b"}));

    hook.calls.clear();
    a->markChanged();
    file.lineChanged(nullptr);
    s->delLine(0, true);
    EXPECT_EQ(hook.calls, (Calls{"changed 0 a", "changed (file)", "changed 0 a", "detached from m.ldr at 0: 0 a"}));

    // A line kept by whoever detached it goes back as it was.
    hook.calls.clear();
    // Unlike delLine, detachLines and insertLineAt report no change, just the detach and the
    // insertion.
    std::vector<std::unique_ptr<TLDLineBase>> kept = file.detachLines(s, 0, 0);
    ASSERT_EQ(kept.size(), 1u);
    TLDLineBase* b = kept[0].get();
    EXPECT_EQ(s->lineCount(), 0);
    file.insertLineAt(s, 0, std::move(kept[0]));
    EXPECT_EQ(s->lineAt(0), b);
    EXPECT_EQ(hook.calls, (Calls{"detached from m.ldr at 0: 0 b", "inserted 0 b at 0"}));

    // Without the hook the file goes on alone.
    hook.calls.clear();
    // The hook is declared after the file and so destroyed before it; clearing it also keeps the
    // file from ending up with a dangling pointer.
    file.setChangeHook(nullptr);
    b->markChanged();
    s->delLine(0, true);
    EXPECT_TRUE(hook.calls.empty());
    EXPECT_EQ(s->lineCount(), 0);
}
