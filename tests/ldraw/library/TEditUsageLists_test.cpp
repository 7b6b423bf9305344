/*
 * Checks which sub-files and parts the open edit sessions use, as whole sessions and up to a step.
 * TEditUsageLists asks a TEditUsageSource for the sessions, walks the lines of their files and
 * keeps the answer for each set of arguments until the list is marked dirty. The tests therefore
 * change the source first without marking, to see the old answer stay, and then mark it. The table
 * of counts under the usage lists, TPartUsageList, is tested by itself first.
 */
#include "ldraw/library/TEditUsageLists.h"

#include <gtest/gtest.h>

#include "ManagerFixture.h"

using namespace mantest;

namespace {

// Stands in for the editor's sessions. The fields are public so that a test can switch files,
// session or step between two questions; the sub-files belong to the library, not to this class. A
// current session of -1 means there is none, and one step number serves for all sessions.
class Sessions : public TEditUsageSource {
public:
    int sessionCount() const override { return static_cast<int>(subFiles.size()); }
    TLDSubFile* sessionSubFile(int index) const override { return subFiles[static_cast<size_t>(index)]; }
    int currentSession() const override { return current; }
    int sessionStepCount(int) const override { return steps; }
    std::vector<TLDSubFile*> subFiles;
    int current = -1;
    int steps = 0;
};

// Writes an LDraw line of type 1, a reference to another file: colour 16, position 0 0 0 and the
// identity matrix, so only the name matters.
std::string ref(const char* name) { return std::string("1 16 0 0 0 1 0 0 0 1 0 0 0 1 ") + name + "\r\n"; }

}  // namespace

TEST(TPartUsageList, CountsPerSubFileAndColour) {
    TPartUsageList list;
    // The invented addresses serve as identities only. The list may compare them but must not look
    // through them.
    auto* a = reinterpret_cast<TLDSubFile*>(0x10);
    auto* b = reinterpret_cast<TLDSubFile*>(0x20);
    auto* red = reinterpret_cast<TLDrawColor*>(0x30);
    auto* blue = reinterpret_cast<TLDrawColor*>(0x40);
    EXPECT_EQ(list.indexOf(a, red), -1);
    EXPECT_EQ(list.add(a, red), 0);
    EXPECT_EQ(list.add(b, red), 1);
    // Adding a pair already present returns its row and raises the count, so row 0 ends at 2 and
    // no row is added.
    EXPECT_EQ(list.add(a, red), 0);
    EXPECT_EQ(list.add(a, blue), 2);  // the same subfile in another colour
    EXPECT_EQ(list.at(0).count, 2);
    EXPECT_EQ(list.at(1).count, 1);
    EXPECT_EQ(list.indexOf(a, blue), 2);
    list.clear();
    EXPECT_EQ(list.count(), 0);
}

TEST(TEditUsageLists, ThreadsListsAreRebuiltOnlyWhenDirty) {
    ManagedLibrary lib;
    // a.ldr uses b twice, once on each side of the STEP, c directly and d only after the STEP.
    // b.ldr uses c again, which gives the nested answers a duplicate to drop.
    lib.tree.add("m/a.ldr", ref("b.ldr") + ref("c.ldr") + "0 STEP\r\n" + ref("d.ldr") + ref("b.ldr"));
    lib.tree.add("m/b.ldr", ref("c.ldr"));
    lib.tree.add("m/c.ldr", "2 24 0 0 0 1 1 1\r\n");
    lib.tree.add("m/d.ldr", "2 24 0 0 0 1 1 1\r\n");
    lib.tree.add("m/e.ldr", ref("b.ldr"));
    lib.start({});
    TLDSubFile* a = lib.open("m/a.ldr");
    TLDSubFile* e = lib.open("m/e.ldr");
    Sessions sessions;
    TEditUsageLists lists(&sessions);

    // no session: empty lists
    EXPECT_TRUE(lists.getUsedSubFiles(true).empty());
    EXPECT_TRUE(lists.getSessionSubFiles(true, true).empty());
    EXPECT_EQ(lists.getSessionUsage(true, true, false).count(), 0);
    // Asking without a session still counts as an answer: the empty list is kept and the dirty
    // mark is cleared.
    EXPECT_FALSE(lists.isDirty(TEditUsageLists::ulUsed));

    sessions.subFiles = {a, e};
    sessions.current = 0;
    sessions.steps = 1;
    // not dirty: the cached (empty) answer stays
    EXPECT_TRUE(lists.getUsedSubFiles(true).empty());
    lists.markAllDirty();
    auto names = [&](const std::vector<TLDSubFile*>& list) {
        std::vector<std::string> out;
        for (const TLDSubFile* s : list)
            out.push_back(lib.rel(s));
        return out;
    };
    // b is used by both sessions and listed once
    EXPECT_EQ(names(lists.getUsedSubFiles(true)),
              (std::vector<std::string>{"m/a.ldr", "m/b.ldr", "m/c.ldr", "m/d.ldr", "m/e.ldr"}));
    // The session's own file a.ldr is left out here, while the list of all used files above
    // includes the session files.
    EXPECT_EQ(names(lists.getSessionSubFiles(true, true)), (std::vector<std::string>{"m/b.ldr", "m/c.ldr", "m/d.ldr"}));
    // up to step 1: d comes after the STEP
    EXPECT_EQ(names(lists.getSessionSubFilesToStep(true, true)), (std::vector<std::string>{"m/b.ldr", "m/c.ldr"}));
    // With the first argument false only direct references count, so b has 2, once before and once
    // after the STEP. To step 1 the rows are b and c, without d.
    const TPartUsageList& usage = lists.getSessionUsage(false, true, false);
    ASSERT_EQ(usage.count(), 3);
    EXPECT_EQ(lib.rel(usage.at(0).subFile), "m/b.ldr");
    EXPECT_EQ(usage.at(0).count, 2);
    EXPECT_EQ(lists.getSessionUsageToStep(false, true, false).count(), 2);
    EXPECT_EQ(names(lists.getFileSubFiles(false, true)), std::vector<std::string>{"m/a.ldr"});

    // a second question walks nothing: a changed session list is seen only after markDirty
    sessions.current = 1;
    // The size is still that of a.ldr's answer, b, c and d. Once marked, e.ldr gives b and,
    // through it, c.
    EXPECT_EQ(lists.getSessionSubFiles(true, true).size(), 3u);
    lists.markDirty(TEditUsageLists::ulSession);
    EXPECT_EQ(names(lists.getSessionSubFiles(true, true)), (std::vector<std::string>{"m/b.ldr", "m/c.ldr"}));
}

// Two callers asking one list with different arguments each get their own answer, and each
// answer is still walked only once until the list is marked dirty.
TEST(TEditUsageLists, EachSetOfArgumentsKeepsItsOwnAnswer) {
    ManagedLibrary lib;
    lib.tree.add("m/e.ldr", ref("b.ldr") + "0 STEP\r\n" + ref("d.ldr"));
    lib.tree.add("m/b.ldr", ref("c.ldr"));
    lib.tree.add("m/c.ldr", "2 24 0 0 0 1 1 1\r\n");
    lib.tree.add("m/d.ldr", "2 24 0 0 0 1 1 1\r\n");
    lib.start({});
    TLDSubFile* e = lib.open("m/e.ldr");
    Sessions sessions;
    sessions.subFiles = {e};
    sessions.current = 0;
    sessions.steps = 1;
    TEditUsageLists lists(&sessions);
    auto names = [&](const std::vector<TLDSubFile*>& list) {
        std::vector<std::string> out;
        for (const TLDSubFile* s : list)
            out.push_back(lib.rel(s));
        return out;
    };
    using V = std::vector<std::string>;
    // The address is kept to show that a question with other arguments neither moves this answer
    // nor writes into it.
    const auto* flat = &lists.getSessionSubFiles(false, true);
    EXPECT_EQ(names(*flat), (V{"m/b.ldr", "m/d.ldr"}));
    EXPECT_EQ(names(lists.getSessionSubFiles(true, true)), (V{"m/b.ldr", "m/c.ldr", "m/d.ldr"}));
    EXPECT_EQ(&lists.getSessionSubFiles(false, true), flat);
    EXPECT_EQ(names(*flat), (V{"m/b.ldr", "m/d.ldr"})) << "the other caller's answer left it alone";
    // Only b stands before the STEP. The nested form adds c, which b refers to, and d stays out of
    // both.
    EXPECT_EQ(names(lists.getSessionSubFilesToStep(false, true)), V{"m/b.ldr"});
    EXPECT_EQ(names(lists.getSessionSubFilesToStep(true, true)), (V{"m/b.ldr", "m/c.ldr"}));
    EXPECT_EQ(lists.getSessionUsage(false, true, false).count(), 2);
    EXPECT_EQ(lists.getSessionUsage(true, true, false).count(), 3);
    // The direct count is asked again after the nested one, since a single shared table would now
    // answer 3.
    EXPECT_EQ(lists.getSessionUsage(false, true, false).count(), 2);
    EXPECT_EQ(lists.getSessionUsageToStep(true, true, true).count(), 2);
    EXPECT_EQ(lists.getSessionUsageToStep(false, true, true).count(), 1);

    // Still walked once per arguments: a changed session shows only after markDirty, in every answer.
    sessions.subFiles = {lib.open("m/b.ldr")};
    EXPECT_EQ(names(lists.getSessionSubFiles(true, true)), (V{"m/b.ldr", "m/c.ldr", "m/d.ldr"}));
    lists.markDirty(TEditUsageLists::ulSession);
    // b.ldr refers to c alone and c to nothing, so the nested and the direct answer are now the
    // same.
    EXPECT_EQ(names(lists.getSessionSubFiles(true, true)), V{"m/c.ldr"});
    EXPECT_EQ(names(lists.getSessionSubFiles(false, true)), V{"m/c.ldr"});
}
