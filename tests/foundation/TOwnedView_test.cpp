/*
 * Builds a view over a vector of owning pointers, compares the raw pointers it hands out with
 * those in the vector, then shrinks the vector to show that the view keeps no copy.
 */
#include "foundation/TOwnedView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

TEST(TOwnedView, HandsOutTheOwnedObjectsInOrderAndNeverTheOwnership) {
    std::vector<std::unique_ptr<int>> owners;
    for (int i = 0; i < 5; ++i)
        owners.push_back(std::make_unique<int>(i * 10));
    const TOwnedView<int> view(owners);

    std::vector<int*> seen(view.begin(), view.end());
    ASSERT_EQ(seen.size(), 5u);
    for (size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i], owners[i].get());
    EXPECT_EQ(view.count(), 5);
    EXPECT_EQ(view[4], owners[4].get());
    // Indices just outside 0..4 yield null instead of reading past the vector.
    EXPECT_EQ(view[5], nullptr);
    EXPECT_EQ(view[-1], nullptr);
    EXPECT_EQ(*std::find(view.begin(), view.end(), owners[3].get()), owners[3].get());
    EXPECT_EQ(std::find_if(view.begin(), view.end(), [](const int* p) { return *p == 7; }), view.end());
    EXPECT_EQ(view.end() - view.begin(), 5);

    // The view follows the list it looks at.
    owners.erase(owners.begin());
    // Erasing shifts the owner of 10 into slot 0; begin and end must be fetched again after such a
    // change.
    EXPECT_EQ(view.count(), 4);
    EXPECT_EQ(*view[0], 10);
    owners.clear();
    EXPECT_TRUE(view.isEmpty());
    EXPECT_EQ(view.begin(), view.end());
}

}  // namespace
