/*
 * Checks that runs of digits are ordered by their numeric value, with or without regard to case,
 * and that a lookup follows the same order.
 */
#include "foundation/TNaturalStringList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Adds the strings in the given order and reads them back by index without calling a sort, so the
// result shows the order the list itself keeps.
std::vector<std::string> sortedItems(const std::vector<const char*>& input, bool ignoreCase) {
    TNaturalStringList list(false, ignoreCase);
    for (const char* text : input)
        list.add(TString(text));
    std::vector<std::string> out;
    for (int i = 0; i < list.count(); ++i)
        out.push_back(list[i].toUtf8());
    return out;
}

}  // namespace

TEST(TNaturalStringList, SortsDigitRunsByValue) {
    struct Case {
        std::vector<const char*> input;
        bool ignoreCase;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {{"s10", "s2", "s1"}, false, {"s1", "s2", "s10"}},
        {{"a100b", "a20b", "a3b"}, false, {"a3b", "a20b", "a100b"}},
        {{"v1.10", "v1.9", "v1.2"}, false, {"v1.2", "v1.9", "v1.10"}},
        {{"x", "10", "2"}, false, {"2", "10", "x"}},
        {{"b", "B", "a"}, false, {"B", "a", "b"}},
        {{"b2", "B10", "a"}, true, {"a", "b2", "B10"}},
        {{"file", "file2", "file10"}, false, {"file", "file2", "file10"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sortedItems(c.input, c.ignoreCase), c.expected) << c.input[0];
}

TEST(TNaturalStringList, FindsItemsByTheSameOrder) {
    TNaturalStringList list;
    for (const char* text : {"s10", "s2", "s1"})
        list.add(TString(text));
    int index = -1;
    EXPECT_TRUE(list.findSorted(TString("s10"), index));
    EXPECT_EQ(index, 2);
    // On a miss, index receives the place where the text would go: s3 belongs between s2 at 1 and
    // s10 at 2, hence 2 again.
    EXPECT_FALSE(list.findSorted(TString("s3"), index));
    EXPECT_EQ(index, 2);
}
