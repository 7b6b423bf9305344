/*
 * Checks how position and rotation stepping presets are read from text, written back, captioned
 * and looked up. Each table row sends one line through parsing and toText(), so it shows both the
 * value a field falls back to and the normalised text. The list tests fill a list with
 * addFromText() and query it by index, name or nearest steps.
 */
#include <gtest/gtest.h>

#include <clocale>

#include "edit/TSteppingPresets.h"

namespace {

// A missing, unreadable or too small value takes its default, 1 for a step or the slide and 5 for
// a frequency: Tiny's step 0.05 becomes 1 and its frequency 0 becomes 5. 1.234 stays whole in
// stepX and is shortened only in the text.
struct MoveRow {
    const char* line;
    double x, y, z;
    int fx, fy, fz;
    double slide;
    const char* written;
};

TEST(TPosStepPreset, LinesParseAndWriteAsStored) {
    const MoveRow rows[] = {
        {"Normal->10,8,10, 4,6,4, 10", 10, 8, 10, 4, 6, 4, 10, "Normal->10,8,10, 4,6,4, 10"},
        {"Half->2.5,0.5,2.25, 1,2,3, 0.5", 2.5, 0.5, 2.25, 1, 2, 3, 0.5, "Half->2.5,0.5,2.25, 1,2,3, 0.5"},
        {"Zero->0,0,0", 1, 1, 1, 5, 5, 5, 1, "Zero->1,1,1, 5,5,5, 1"},
        {"Tiny->0.05,1,1, 0,1,1, 1", 1, 1, 1, 5, 1, 1, 1, "Tiny->1,1,1, 5,1,1, 1"},
        {"Odd->1.234,x,3", 1.234, 1, 3, 5, 5, 5, 1, "Odd->1.23,1,3, 5,5,5, 1"},
        {"5,4,5", 1, 1, 1, 5, 5, 5, 1, "5,4,5->1,1,1, 5,5,5, 1"},  // no "->": all name
    };
    // A user locale with a decimal comma changes nothing.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    for (const MoveRow& r : rows) {
        SCOPED_TRACE(r.line);
        TPosStepPreset p{TString(r.line)};
        EXPECT_DOUBLE_EQ(p.stepX, r.x);
        EXPECT_DOUBLE_EQ(p.stepY, r.y);
        EXPECT_DOUBLE_EQ(p.stepZ, r.z);
        EXPECT_EQ(p.freqX, r.fx);
        EXPECT_EQ(p.freqY, r.fy);
        EXPECT_EQ(p.freqZ, r.fz);
        EXPECT_DOUBLE_EQ(p.slide, r.slide);
        EXPECT_EQ(p.toText().toUtf8(), r.written);
    }
    // The locale is process-wide, so it is put back for the tests that follow.
    std::setlocale(LC_NUMERIC, "C");
}

// A step of 0.75 falls back to 1 although 360 / 0.75 is a whole 480, so dividing the circle evenly
// is not enough to keep a step. A replaced step leaves the frequency alone: 7,3 becomes 1,3.
TEST(TRotStepPreset, LinesParseNormaliseAndWrite) {
    struct Row {
        const char* line;
        double step;
        int freq;
        const char* written;
    } rows[] = {
        {"22.5,4", 22.5, 4, "22.5,4"}, {"7,3", 1, 3, "1,3"},     {"0.5", 0.5, 1, "0.5,1"},
        {"", 1, 1, "1,1"},             {"0.75,2", 1, 2, "1,2"},  {"15,-2", 15, 1, "15,1"},
        {"720,1", 1, 1, "1,1"},        {" 30 , 3 ", 30, 3, "30,3"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.line);
        TRotStepPreset p{TString(r.line)};
        EXPECT_DOUBLE_EQ(p.step, r.step);
        EXPECT_EQ(p.freq, r.freq);
        EXPECT_EQ(p.toText().toUtf8(), r.written);
    }
}

TEST(TSteppingLists, CaptionsAndHints) {
    TGridStepping move;
    move.addFromText(TString("Normal->10,8,10, 4,6,4, 10"));
    EXPECT_EQ(move.caption(0).toUtf8(), "Normal (10;8;10;10)");
    EXPECT_EQ(move.hint(0).toUtf8(), "Change position stepping to (10;8;10;10) (x/y/z axis steps).");
    // Index 3 is past the single preset; the hint then counts from 1 and says #4.
    EXPECT_EQ(move.caption(3).toUtf8(), "?");
    EXPECT_EQ(move.hint(3).toUtf8(), "Change position stepping to #4.");
    TRotationStepping rot;
    rot.addFromText(TString("22.5,2"));
    EXPECT_EQ(rot.caption(0).toUtf8(), "22.5 degrees");
    EXPECT_EQ(rot.hint(0).toUtf8(), "Change rotation stepping to 22.5 degrees.");
    EXPECT_EQ(rot.hint(1).toUtf8(), "Change rotation stepping to #2.");
}

}  // namespace

TEST(TGridStepping, CaptionAndNearestLookups) {
    TGridStepping list;
    EXPECT_EQ(list.nearestIndex(10, 8, 10), -1);
    list.addFromText(TString("Coarse->20,24,20, 4,6,4, 10"));
    EXPECT_EQ(list.nearestIndex(10, 8, 10), 0);
    list.addFromText(TString("Fine->5,8,5, 4,6,4, 10"));
    EXPECT_EQ(list.nearestIndex(10, 8, 10), 1);
    list.addFromText(TString("Same->15,8,15, 4,6,4, 10"));
    // Fine and Same both differ from 10,8,10 by 5, 0 and 5, so only their order decides.
    EXPECT_EQ(list.nearestIndex(10, 8, 10), 1) << "ties keep the earlier preset";
    // The lookup ignores case and matches the bare name, without the steps that caption() appends.
    EXPECT_EQ(list.indexOfCaption(TString("fINE")), 1);
    EXPECT_EQ(list.indexOfCaption(TString("normal")), -1);
}
