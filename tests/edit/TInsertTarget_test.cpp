/*
 * Checks how an insert target turns a path of lines and a direction into a subfile and an index.
 * The path's last line decides the place: 1 means just after it, -1 means its own index, and 0
 * means the end of the subfile it references.
 */
#include <gtest/gtest.h>

#include "edit/EditFixture.h"
#include "edit/TInsertTarget.h"

namespace {

using zarvo_test::DocFixture;

TEST(TInsertTarget, PlacesNextToALineOrAtTheEndOfAReferencedSubfile) {
    DocFixture docs;
    TLDFile* file = docs.load("\\m\\m.mpd",
                              "0 FILE main.ldr\r\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 a.ldr\r\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 a.ldr\r\n"
                              "0 FILE a.ldr\r\n1 1 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n"
                              "1 1 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n");
    TLDSubFile* main = file->mainSubFile();
    TLDLineBase* first = main->lineAt(1);
    ASSERT_TRUE(first->isSubFileRef());
    struct Row {
        int where;
        bool toSubFile;
        int index;
    } rows[] = {{1, false, first->getIndex() + 1}, {-1, false, first->getIndex()},
                {0, true, first->getRefSubFile()->getEditableCount()}};
    for (const Row& r : rows) {
        TInsertTarget t;
        // The subfile stays null for a place beside the line and is set only for direction 0.
        t.setFromPath(std::make_unique<std::vector<TLDLineBase*>>(1, first), r.where);
        EXPECT_EQ(t.subFile(), r.toSubFile ? first->getRefSubFile() : nullptr) << r.where;
        EXPECT_EQ(t.index(), r.index) << r.where;
    }
    // A copy keeps its own path.
    auto original = std::make_unique<TInsertTarget>();
    original->setFromPath(std::make_unique<std::vector<TLDLineBase*>>(1, first), 0);
    TInsertTarget copy(*original);
    // Destroying the source first exposes a copy that merely shares its vector.
    original.reset();
    ASSERT_NE(copy.path(), nullptr);
    EXPECT_EQ(copy.path()->back(), first);
    TInsertTarget none;
    // Without a path even direction 1 gives -1, not a usable index.
    none.setFromPath(nullptr, 1);
    EXPECT_EQ(none.index(), -1);
}

}  // namespace
