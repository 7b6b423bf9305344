// The main function of every test program: GoogleTest with the "Should not happen" listener.
#include <gtest/gtest.h>

#include "support/ShouldNotHappenWatch.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new zarvo_test::ShouldNotHappenListener);
    return RUN_ALL_TESTS();
}
