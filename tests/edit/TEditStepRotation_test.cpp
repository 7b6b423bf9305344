/*
 * Checks the view rotation a session reports for a step. A step turns by the line that ends it;
 * where that line sets no rotation, the one from earlier steps carries on, starting from the
 * default orientation. The tests move to a step with setCurStep, then read the matrix with
 * getStepRotation.
 */
#include <gtest/gtest.h>

#include "edit/EditFixture.h"
#include "edit/TEditSettings.h"
#include "foundation/TMatrix.h"

using zarvo_test::EditFixture;

namespace {

// Step 1 ends in an absolute zero rotation, step 2 in a plain STEP, step 3 in ROTSTEP END
// (back to the default orientation); step 4 is open.
const char* const kRotModel =
    "0 Rot\r\n"
    "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n"
    "0 ROTSTEP 0 0 0 ABS\r\n"
    "1 4 0 -24 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n"
    "0 STEP\r\n"
    "1 4 0 -48 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n"
    "0 ROTSTEP END\r\n"
    "1 4 0 -72 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n";

// The session reports matrices with y and z negated, so expected values get the same scaling. The
// parameter is a copy, leaving the caller's matrix alone.
TMatrix flipped(TMatrix m) {
    m.scale(1, -1, -1);
    return m;
}

TEST(TEditStepRotation, EachStepTurnsByTheStepLinesEndingItAndTheStepsBefore) {
    EditFixture fx;
    TEditManagerSession* s = fx.open("\\m\\rot.ldr", kRotModel);
    ASSERT_EQ(s->getStepCount(), 4);
    const TMatrix identity = flipped(TMatrix());
    const TMatrix base = flipped(TEditSettings::defaultStepRotOri());
    // Step 2 inherits the absolute zero rotation of step 1. ROTSTEP END already resets step 3, the
    // step it closes, and step 4 carries that on.
    const TMatrix expected[4] = {identity, identity, base, base};
    for (int step = 1; step <= 4; ++step) {
        s->setCurStep(step, true);
        TMatrix m;
        ASSERT_TRUE(s->getStepRotation(m)) << step;
        EXPECT_TRUE(m.equalsRounded(expected[step - 1], 6)) << step;
    }
}

TEST(TEditStepRotation, DeletingAndRestoringTheRotStepLineChangesTheRotation) {
    EditFixture fx;
    TEditManagerSession* s = fx.open("\\m\\rot.ldr", kRotModel);
    s->setCurStep(1, true);
    TMatrix m;
    ASSERT_TRUE(s->getStepRotation(m));
    EXPECT_TRUE(m.equalsRounded(flipped(TMatrix()), 6));
    // Without the absolute rotation step 1 keeps the default orientation; undo brings it back.
    ASSERT_TRUE(s->deleteStep());
    // The step is set again after each edit, so that all three readings are of step 1.
    s->setCurStep(1, true);
    ASSERT_TRUE(s->getStepRotation(m));
    EXPECT_TRUE(m.equalsRounded(flipped(TEditSettings::defaultStepRotOri()), 6));
    ASSERT_TRUE(s->undo());
    s->setCurStep(1, true);
    ASSERT_TRUE(s->getStepRotation(m));
    EXPECT_TRUE(m.equalsRounded(flipped(TMatrix()), 6));
}

TEST(TEditStepRotation, NoneInAnimationMode) {
    zarvo_test::AnimationAllowed animation;
    EditFixture fx;
    TEditManagerSession* s = fx.open("\\m\\rot.ldr", kRotModel);
    // The switch is asserted first, so that the false below can be put down to animation mode.
    ASSERT_TRUE(s->setIntMode(imAnimation));
    TMatrix m;
    EXPECT_FALSE(s->getStepRotation(m));
}

}  // namespace
