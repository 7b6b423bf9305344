/*
 * Checks that a hook set on a file is told of each write to its lines, once before and once after.
 * WatchingHook copies the line's state at both calls: beforeChange() puts a record on the open
 * stack, afterChange() completes it and moves it to done, and the tests look there for the write
 * they just made. The first test compares random writes with values noted beforehand. The second
 * adds an edit session and checks change groups and the scope that applies changes without
 * reporting them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ldraw/model/DocFixture.h"
#include "ldraw/model/GroupFakes.h"
#include "ldraw/model/TLDChangeHook.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDGeometryLines.h"
#include "ldraw/model/TLDLineParser.h"
#include "ldraw/model/TLDRefLine.h"
#include "ldraw/model/TLDSubFile.h"
#include "support/LogCapture.h"
#include "support/MatrixNear.h"
#include "support/ShouldNotHappenWatch.h"

namespace {

using zarvo_test::DocFixture;

// What a line holds that a write may change, read the same way before and after.
struct LineState {
    // Held as copies, because the write alters the line in place. The colour stays a pointer and
    // is compared by identity.
    std::string text;
    TMatrix matrix;
    const TLDrawColor* color = nullptr;
    TVec3 points[4];

    static LineState of(const TLDLineBase& line) {
        LineState s;
        s.text = line.text().toUtf8();
        if (const TMatrix* m = line.getMatrix())
            s.matrix = *m;
        s.color = line.getColor();
        if (line.hasPoints()) {
            // The cast relies on hasPoints() being true just for lines derived from TLDPointLine,
            // and the loop on pointCount not exceeding the four slots.
            const auto& p = static_cast<const TLDPointLine&>(line);
            for (int i = 0; i < p.pointCount; ++i)
                s.points[i] = p.point(i);
        }
        return s;
    }
};

// Keeps what the hook saw: the state of the written line at its before and at its after call.
class WatchingHook : public TLDChangeHook {
public:
    // The counts stay at -1 when a change names no subfile. Detached lines are kept as bare
    // addresses for comparison and must not be dereferenced later, since this record does not own
    // them.
    struct Seen {
        TLDChange change;
        LineState before;
        LineState after;
        int lineCountBefore = -1;
        int lineCountAfter = -1;
        std::vector<const TLDLineBase*> detached;
        bool closed = false;
    };

    // An inserted line has no old value in the file, so its before state keeps the defaults.
    void beforeChange(const TLDChange& c) override {
        Seen seen;
        seen.change = c;
        if (c.line && c.kind != ckInserted)
            seen.before = LineState::of(*c.line);
        if (c.subFile)
            seen.lineCountBefore = c.subFile->lineCount();
        open.push_back(seen);
    }
    // Pairs must nest like brackets: before A, before B, after B, after A passes, while closing A
    // first fails the kind or line check. The assertion returns early, so an unmatched after call
    // does not pop an empty stack.
    void afterChange(const TLDChange& c) override {
        ASSERT_FALSE(open.empty()) << "after without before";
        Seen seen = open.back();
        open.pop_back();
        EXPECT_EQ(seen.change.kind, c.kind);
        EXPECT_EQ(seen.change.line, c.line);
        if (c.line)
            seen.after = LineState::of(*c.line);
        if (c.subFile)
            seen.lineCountAfter = c.subFile->lineCount();
        if (c.detached)
            for (const auto& line : *c.detached)
                seen.detached.push_back(line.get());
        seen.closed = true;
        done.push_back(seen);
    }

    // The outermost write of the kind among those told since the last clear.
    const Seen* outer(TLDChangeKind kind) const {
        // An enclosing write closes after those nested in it, so done holds B, A when B ran inside
        // A, and the search from the back meets the outermost first. The returned pointer goes
        // into done and is invalid once that vector grows or is cleared.
        for (auto it = done.rbegin(); it != done.rend(); ++it)
            if (it->change.kind == kind)
                return &*it;
        return nullptr;
    }

    std::vector<Seen> open;
    std::vector<Seen> done;
};

// The positions matter: the second test takes the reference at index 2 and the edge at index 4.
// Nine lines are also just enough for the first test to detach three straight away.
const char* const modelText =
    "0 Model\n"
    "0 Name: m.ldr\n"
    "1 4 0 0 0 1 0 0 0 1 0 0 0 1 a.dat\n"
    "1 1 20 0 0 1 0 0 0 1 0 0 0 1 b.dat\n"
    "2 24 0 0 0 10 0 0\n"
    "3 16 0 0 0 10 0 0 0 10 0\n"
    "4 16 0 0 0 10 0 0 10 10 0 0 10 0\n"
    "5 24 0 0 0 0 10 0 5 5 0 -5 5 0\n"
    "1 2 40 0 0 1 0 0 0 1 0 0 0 1 a.dat\n";

}  // namespace

// Random writes of every kind over a small model: the hook hears each one before it happens,
// with the old value still in place, and after it, with the new one.
TEST(TLDChangeHook, HearsEveryRandomWriteBeforeWithTheOldValueAndAfter) {
    DocFixture docs;
    docs.load("\\lib\\a.dat", "0 A\n3 16 0 0 0 1 0 0 0 1 0\n", {1, true});
    docs.load("\\lib\\b.dat", "0 B\n3 16 0 0 0 1 0 0 0 1 0\n", {1, true});
    TLDFile* file = docs.load("\\tmp\\m.ldr", modelText);
    TLDSubFile* s = file->mainSubFile();
    WatchingHook hook;
    file->setChangeHook(&hook);
    // The fixed seed repeats the same sequence on each run, so a failing round can be reproduced.
    std::mt19937 random(23);
    // Gives null when no line fits; the callers then skip the round, and it is not counted as a
    // write.
    auto pick = [&](auto wanted) -> TLDLineBase* {
        std::vector<TLDLineBase*> found;
        for (int i = 0; i < s->lineCount(); ++i)
            if (wanted(*s->lineAt(i)))
                found.push_back(s->lineAt(i));
        return found.empty() ? nullptr : found[random() % found.size()];
    };
    int writes[6] = {};
    for (int round = 0; round < 300; ++round) {
        // Without this, outer() could find a write from an earlier round and hide a missing
        // report.
        hook.done.clear();
        const int what = int(random() % 6);
        const double x = double(random() % 200) - 100;
        if (what == 0) {  // a move
            TLDLineBase* line = pick([](const TLDLineBase& l) { return l.hasMatrix(); });
            if (!line)
                continue;
            // Copied, because the pointer leads to the line's current matrix, which the write is
            // about to change.
            const TMatrix old = *line->getMatrix();
            TMatrix moved = old;
            moved.setPos(TPoint3(x, x / 2, 1));
            line->setMatrix(moved);
            const auto* seen = hook.outer(ckMatrix);
            ASSERT_TRUE(seen);
            EXPECT_TRUE(zarvo_test::matrixNear(seen->before.matrix, old));
            EXPECT_TRUE(zarvo_test::matrixNear(seen->after.matrix, moved));
        } else if (what == 1) {  // a recolour
            TLDLineBase* line = pick([](const TLDLineBase& l) { return l.hasColor(); });
            if (!line)
                continue;
            const TLDrawColor* old = line->getColor();
            // Picks codes 1 to 15. The draw may hit the colour the line already has, and a report
            // is expected then too.
            TLDrawColor* colour = docs.getColor(int(random() % 15) + 1);
            line->setColor(colour, false);
            const auto* seen = hook.outer(ckColor);
            ASSERT_TRUE(seen);
            EXPECT_EQ(seen->before.color, old);
            EXPECT_EQ(seen->after.color, colour);
        } else if (what == 2) {  // a point edit
            auto* line = static_cast<TLDPointLine*>(pick([](const TLDLineBase& l) { return l.hasPoints(); }));
            if (!line)
                continue;
            const LineState old = LineState::of(*line);
            const TVec3 points[4] = {{float(x), 0, 0}, {0, float(x), 0}, {0, 0, float(x) + 1}, {1, 1, 1}};
            line->setPoints(16, points);
            const auto* seen = hook.outer(ckPoints);
            ASSERT_TRUE(seen);
            EXPECT_EQ(seen->before.points[0], old.points[0]);
            // The old text must still be there as well, so the before call has to come ahead of
            // any change to the text.
            EXPECT_EQ(seen->before.text, old.text);
            EXPECT_EQ(seen->after.points[0], points[0]);
        } else if (what == 3) {  // a text edit
            TLDLineBase* line = pick([](const TLDLineBase& l) { return l.getLineKind() == lkTriangle; });
            if (!line)
                continue;
            const std::string old = line->text().toUtf8();
            // The text is passed without its line type, which comes back in front: for x = 5, "16
            // 5 0 0 1 0 0 0 1 0" reads as "3 16 5 0 0 1 0 0 0 1 0".
            const std::string text = "16 " + std::to_string(int(x)) + " 0 0 1 0 0 0 1 0";
            line->parseText(TString(text.c_str()), true, nullptr);
            const auto* seen = hook.outer(ckText);
            ASSERT_TRUE(seen);
            EXPECT_EQ(seen->before.text, old);
            EXPECT_EQ(seen->after.text, "3 " + text);
        } else if (what == 4) {  // an insertion
            // The range includes lineCount() itself, so appending behind the last line is covered
            // too.
            const int at = int(random() % unsigned(s->lineCount() + 1));
            const int count = s->lineCount();
            std::unique_ptr<TLDLineBase> line;
            // Alternating the two kinds also replaces triangles and references that detaching has
            // removed.
            if (round % 2) {
                line = std::make_unique<TLDTriangleLine>(file, TString(), s);
                line->parseText(TString("16 0 0 0 1 0 0 0 1 0"), false, nullptr);
            } else {
                line = std::make_unique<TLDRefLine>(file, TString(), s);
                line->parseText(TString("4 0 0 0 1 0 0 0 1 0 0 0 1 a.dat"), false, nullptr);
            }
            // The address is taken before the move empties the unique_ptr.
            TLDLineBase* placed = line.get();
            file->insertLine(std::move(line), at, false);
            const auto* seen = hook.outer(ckInserted);
            ASSERT_TRUE(seen);
            EXPECT_EQ(seen->change.line, placed);
            EXPECT_EQ(seen->lineCountBefore, count);
            EXPECT_EQ(seen->lineCountAfter, count + 1);
            EXPECT_EQ(s->lineAt(at), placed);
        } else if (s->lineCount() > 8) {  // a detach of up to three lines
            // Both ends of the detached range are inclusive. With 9 lines, from runs from 0 to 5,
            // so the last range is 5 to 7. The guard above keeps the divisor positive and the
            // model at six lines or more.
            const int from = int(random() % unsigned(s->lineCount() - 3));
            const int count = s->lineCount();
            std::vector<const TLDLineBase*> taken;
            for (int i = from; i < from + 3; ++i)
                taken.push_back(s->lineAt(i));
            const auto gone = file->detachLines(s, from, from + 2);
            const auto* seen = hook.outer(ckDetached);
            ASSERT_TRUE(seen);
            EXPECT_EQ(seen->change.from, from);
            EXPECT_EQ(seen->lineCountBefore, count);
            EXPECT_EQ(seen->lineCountAfter, count - 3);
            EXPECT_EQ(seen->detached, taken);
        } else {
            continue;
        }
        ++writes[what];
        EXPECT_TRUE(hook.open.empty()) << "round " << round << ": a before without its after";
        for (const auto& seen : hook.done)
            EXPECT_EQ(seen.change.file, file);
    }
    // Guards against a test that passes by skipping: 300 rounds give each kind about 50 draws, and
    // more than ten must have led to a real write.
    for (int what = 0; what < 6; ++what)
        EXPECT_GT(writes[what], 10) << "kind of write " << what;
    // The hook is declared after the fixture and so destroyed before it; the file must not keep a
    // pointer to it.
    file->setChangeHook(nullptr);
}

// A file with an edit session expects its writes inside a change group; applying a group
// tells the session's hook nothing, and writes inside an open group pass silently.
TEST(TLDChangeHook, EditedFilesWriteInsideChangeGroupsAndApplyingIsNotRecorded) {
    DocFixture docs;
    docs.load("\\lib\\a.dat", "0 A\n", {1, true});
    TLDFile* file = docs.load("\\tmp\\m.ldr", modelText);
    TLDSubFile* s = file->mainSubFile();
    WatchingHook hook;
    file->setChangeHook(&hook);
    TLDLineBase* ref = s->lineAt(2);
    TMatrix moved;
    moved.setPos(TPoint3(5, 0, 0));

    ref->setMatrix(moved);  // no session: no check
    s->setSession(zarvo_test::fakeSession());
    {
        zarvo_test::LogCapture log;
        zarvo_test::ExpectShouldNotHappen expected;
        // The same call passed without a session; now, outside a group, it has to log exactly one
        // error.
        ref->setMatrix(TMatrix());
        EXPECT_EQ(log.count(logLevelError), 1) << log.dump();
    }
    hook.done.clear();
    {
        TLDChangeGroupScope group(*file);
        ref->setMatrix(moved);
        file->detachLines(s, 4, 4);
    }
    // One matrix write and one detached line, with no additional nested reports.
    EXPECT_EQ(hook.done.size(), 2u);
    hook.done.clear();
    {
        TLDChangeApplyScope reverting(*file);
        ref->setMatrix(TMatrix());
    }
    EXPECT_TRUE(hook.done.empty());
    // The silence must not come from a dropped write: the matrix has really gone from position 5
    // back to identity.
    EXPECT_TRUE(ref->getMatrix()->isIdentity(false));
    s->setSession(nullptr);
    file->setChangeHook(nullptr);
}
