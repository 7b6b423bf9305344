#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DocFixture.h"
#include "ldraw/meta/TLDStepMetaLine.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDStepList.h"
#include "ldraw/model/TLDSubFile.h"

namespace {

using zarvo_test::DocFixture;

// STEP lines at indexes 4 and 9 of 13 lines.
const char* const twoSteps =
    "0 a\n0 b\n0 c\n0 d\n0 STEP\n0 e\n0 f\n0 g\n0 h\n0 ROTSTEP 10 0 0 REL\n0 i\n0 j\n0 k\n";

TMatrix rotStep(double x, double y, double z, int kind) {
    TRotStepInfo info;
    info.kind = kind;
    info.x = x;
    info.y = y;
    info.z = z;
    TMatrix base = ldservices::docSettings()->edit.defStepRotOri;
    TMatrix out = base;
    info.apply(out, base);
    return out;
}

}  // namespace

TEST(TLDStepList, StepNumbersAndBoundaries) {
    DocFixture docs;
    TLDSubFile* s = docs.load("\\tmp\\m.ldr", twoSteps)->mainSubFile();
    const TLDStepList& steps = s->stepList();
    ASSERT_EQ(steps.count(), 2);

    struct Case {
        int index;
        int step;
    } lines[] = {{-1, 1}, {2, 1}, {4, 1}, {5, 2}, {9, 2}, {10, 3}, {12, 3}, {99, 3}};
    for (const Case& c : lines)
        EXPECT_EQ(steps.stepOfLine(c.index), c.step) << "line " << c.index;

    struct Bounds {
        int step;
        int end;    // stepEndIndex
        int start;  // stepStartIndex
        bool closed;  // getStep answers a line
    } bounds[] = {{1, 4, -1, true}, {2, 9, 4, true}, {3, -1, 9, false}, {0, -1, 9, false}, {7, -1, 9, false}};
    for (const Bounds& b : bounds) {
        SCOPED_TRACE(b.step);
        EXPECT_EQ(steps.stepEndIndex(b.step), b.end);
        EXPECT_EQ(steps.stepStartIndex(b.step), b.start);
        EXPECT_EQ(steps.getStep(b.step) != nullptr, b.closed);
        const TLDLineBase* prev = steps.getPrevStep(b.step);
        EXPECT_EQ(prev ? prev->getIndex() : -1, b.start);
    }

    // Steps of a selection, each once, up to a maximum step.
    std::vector<TLDLineBase*> picked = {s->lineAt(12), s->lineAt(0), nullptr, s->lineAt(6), s->lineAt(11)};
    std::vector<int> found;
    steps.collectSteps(picked, found, 0);
    EXPECT_EQ(found, (std::vector<int>{3, 1, 2}));
    found.clear();
    steps.collectSteps(picked, found, 2);
    EXPECT_EQ(found, (std::vector<int>{1, 2}));

    // The step line's description numbers the step it ends; a new STEP line renumbers.
    TString text;
    s->lineAt(9)->getDescription(text);
    EXPECT_EQ(text.toUtf8(), "Step meta indicating the end of building step 2.");
    TLDInsertPos pos;
    pos.first = 1;
    ASSERT_NE(s->addNewLine(TString("0 STEP"), pos, false), nullptr);
    s->lineAt(10)->getDescription(text);
    EXPECT_EQ(text.toUtf8(), "Step meta indicating the end of building step 3.");
    EXPECT_EQ(steps.stepOfLine(12), 4);
}

TEST(TLDStepList, RotationsAccumulateInFileOrder) {
    DocFixture docs;
    TLDSubFile* added = docs.load("\\tmp\\add.ldr",
                                  "0 ROTSTEP 0 0 0 ABS\n0 ROTSTEP 0 90 0 ADD\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 a.dat\n"
                                  "0 ROTSTEP 0 90 0 ADD\n0 STEP\n0 ROTSTEP END\n")
                            ->mainSubFile();
    TLDSubFile* absolute = docs.load("\\tmp\\abs.ldr", "0 ROTSTEP 0 180 0 ABS\n")->mainSubFile();
    const TLDStepList& steps = added->stepList();
    ASSERT_EQ(steps.count(), 5);

    // Two ADD 0 90 0 equal ABS 0 180 0.
    TMatrix twoAdds, abs180;
    steps.rotationUpTo(steps.getStep(3), twoAdds, true, false);
    absolute->stepList().rotationUpTo(absolute->stepList().getStep(1), abs180, true, false);
    EXPECT_TRUE(twoAdds.equalsRounded(abs180, 9));
    EXPECT_TRUE(twoAdds.equalsRounded(rotStep(0, 180, 0, rotStepAbs), 9));
    // The same orientation during step 4 (after the third line), and before that the first ADD alone.
    TMatrix during;
    steps.rotationBefore(4, during, false);
    EXPECT_TRUE(during.equalsRounded(abs180, 9));
    steps.rotationUpTo(steps.getStep(3), during, false, false);
    EXPECT_TRUE(during.equalsRounded(rotStep(0, 90, 0, rotStepAbs), 9));
    // A plain STEP keeps it, END goes back to the editing default.
    steps.rotationBefore(5, during, false);
    EXPECT_TRUE(during.equalsRounded(abs180, 9));
    steps.rotationBefore(0, during, false);
    EXPECT_TRUE(during.equalsRounded(ldservices::docSettings()->edit.defStepRotOri, 9));
    // Step 1 starts from the default; the flip turns Y and Z round.
    TMatrix flipped;
    steps.rotationBefore(1, flipped, true);
    TMatrix expected = ldservices::docSettings()->edit.defStepRotOri;
    expected.scale(1, -1, -1);
    EXPECT_TRUE(flipped.equalsRounded(expected, 9));

    // Two ADD from the default start turn the default itself.
    TLDSubFile* fromDefault =
        docs.load("\\tmp\\def.ldr", "0 ROTSTEP 0 90 0 ADD\n0 ROTSTEP 0 90 0 ADD\n")->mainSubFile();
    TMatrix turned;
    fromDefault->stepList().rotationBefore(0, turned, false);
    TMatrix r180;
    TRotStepInfo{rotStepAbs, 0, 180, 0}.getMatrix(r180);
    EXPECT_TRUE(turned.equalsRounded(ldservices::docSettings()->edit.defStepRotOri * r180, 9));
}
