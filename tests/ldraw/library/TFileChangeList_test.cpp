/*
 * Checks the two lists that file monitoring is built on. TFileChangeList holds pending reactions,
 * and each reaction knows the list it is in, so moving or removing one must keep both sides in
 * step. TFileWatchList counts how many requests each watched folder has.
 */
#include "ldraw/library/TFileChangeList.h"

#include <gtest/gtest.h>

namespace {

class Reaction : public TFileChangeReaction {
public:
    explicit Reaction(const char* path) : TFileChangeReaction(TString(path)) {}
    bool execute(TLogSink*) override { return true; }
};

}  // namespace

TEST(TFileChangeList, TakesEveryReactionOverInOrder) {
    // The reactions are locals declared before the lists and outlive them, so a list must not
    // delete what it holds when it goes.
    Reaction a("\\m\\a.ldr"), b("\\m\\b.ldr"), c("\\m\\c.ldr");
    TFileChangeList pending;
    pending.add(&a);
    pending.add(&b);
    TFileChangeList work;
    work.add(&c);
    // Taking over first lets go of what work held: c drops out, leaving 2 and not 3.
    work.takeFrom(pending);
    ASSERT_EQ(work.count(), 2);
    EXPECT_EQ(work.at(0), &a);
    EXPECT_EQ(work.at(1), &b);
    EXPECT_EQ(a.list(), &work);
    EXPECT_EQ(b.list(), &work);
    EXPECT_EQ(pending.count(), 0);
    // new events collect in the emptied list meanwhile
    pending.add(&c);
    EXPECT_EQ(c.list(), &pending);
    EXPECT_EQ(work.findPath(TString("\\M\\B.LDR")), 1);
    EXPECT_EQ(work.findPath(TString("\\m\\c.ldr")), -1);
    EXPECT_TRUE(work.remove(&a));
    EXPECT_EQ(a.list(), nullptr);
    EXPECT_FALSE(work.remove(&a));
    EXPECT_FALSE(a.isFor({}));
}

TEST(TFileWatchList, CountsRequestsPerFolder) {
    TFileWatchList watched;
    // addRef only raises the count of a folder already present, so the first request goes through
    // addNew. One of each makes 2, and the releases below return 1, then 0 with the folder
    // removed, then -1 for unknown.
    EXPECT_FALSE(watched.addRef(TString("\\m\\")));
    watched.addNew(TString("\\m\\"));
    watched.addNew(TString("\\lib\\parts\\"));
    EXPECT_TRUE(watched.addRef(TString("\\m\\")));
    EXPECT_FALSE(watched.addRef(TString("\\M\\")));  // counting compares exactly
    EXPECT_EQ(watched.findWatch(TString("\\M\\")), 0);  // the look-up ignores case
    EXPECT_EQ(watched.findWatch(TString("\\LIB\\PARTS\\")), 1);
    EXPECT_EQ(watched.findWatch(TString("\\x\\")), -1);
    // watched twice, released once: still watched
    EXPECT_EQ(watched.release(TString("\\m\\")), 1);
    EXPECT_EQ(watched.findWatch(TString("\\m\\")), 0);
    EXPECT_EQ(watched.release(TString("\\m\\")), 0);
    EXPECT_EQ(watched.findWatch(TString("\\m\\")), -1);
    EXPECT_EQ(watched.release(TString("\\m\\")), -1);
    EXPECT_EQ(watched.count(), 1);
}
