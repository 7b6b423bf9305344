/*
 * Builds an official library, an unofficial one and a model folder, then checks how a
 * TLDSubFileSet grows and shrinks. Members go in through add, collectDependencies appends what
 * they refer to, and removeUnrelated cuts the set down to the unofficial and model files its two
 * flags let through.
 */
#include "ldraw/library/TLDSubFileSet.h"

#include <gtest/gtest.h>

#include "ManagerFixture.h"

using namespace mantest;

namespace {

// A type 1 line in colour 16 at the origin with an identity matrix, so the lines differ in the
// referenced name alone.
std::string subFileSetRef(const char* name) { return std::string("1 16 0 0 0 1 0 0 0 1 0 0 0 1 ") + name + "\r\n"; }

}  // namespace

TEST(TLDSubFileSet, ThreadsCollectsDependenciesAndKeepsWhatCanBeEmbedded) {
    ManagedLibrary lib;
    lib.tree.add("off/parts/3001.dat", "0 Brick\r\n" + subFileSetRef("stud.dat"));
    lib.tree.add("off/p/stud.dat", "0 Stud\r\n");
    lib.tree.add("unoff/parts/u1.dat", "0 Custom\r\n" + subFileSetRef("3001.dat"));
    lib.tree.add({"unoff/p/"});
    lib.tree.add("m/a.ldr", subFileSetRef("3001.dat") + subFileSetRef("u1.dat") + subFileSetRef("sub.ldr"));
    lib.tree.add("m/sub.ldr", subFileSetRef("3001.dat"));
    lib.start({{TLDSearchPathEntry::sptOfficial, "off"}, {TLDSearchPathEntry::sptUnofficial, "unoff"}});
    TLDSubFile* a = lib.open("m/a.ldr");
    auto names = [&](const TLDSubFileSet& set) {
        std::vector<std::string> out;
        for (const TLDSubFile* s : set.items())
            out.push_back(lib.rel(s));
        return out;
    };
    TLDSubFileSet base;
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(base.add(a->lineAt(i)->getRefSubFile()));
    // add returns false for a subfile the set already holds.
    EXPECT_FALSE(base.add(a->lineAt(0)->getRefSubFile()));
    base.collectDependencies();
    // The added members keep their order and stud.dat, reached through 3001.dat, follows them.
    // 3001.dat is also referred to by u1.dat and sub.ldr but stays a single item.
    EXPECT_EQ(names(base), (std::vector<std::string>{"off/parts/3001.dat", "unoff/parts/u1.dat", "m/sub.ldr",
                                                     "off/p/stud.dat"}));
    const struct {
        bool unofficial, model;
        std::vector<std::string> kept;
    } cases[] = {
        {true, true, {"unoff/parts/u1.dat", "m/sub.ldr"}},
        {true, false, {"unoff/parts/u1.dat"}},
        {false, true, {"m/sub.ldr"}},
        {false, false, {}},
    };
    for (const auto& c : cases) {
        // removeUnrelated changes the set, so each case works on a fresh copy of base.
        TLDSubFileSet set;
        for (TLDSubFile* s : base.items())
            set.add(s);
        set.removeUnrelated(a->file(), c.unofficial, c.model);
        EXPECT_EQ(names(set), c.kept) << c.unofficial << c.model;
    }
    // the file's own subfiles never count as external
    TLDSubFileSet own;
    own.add(a);
    own.removeUnrelated(a->file(), true, true);
    EXPECT_EQ(own.count(), 0);
}
