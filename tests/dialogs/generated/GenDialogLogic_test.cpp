// The window-free rules of the path and spring dialogs: point enabling, colour texts, lengths
// as typed, the rotation warning, the length rows, and the generators' page writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dialogs/generated/TGenDialogLogic.h"
#include "generated/PathFixture.h"
#include "generated/SpringFixture.h"
#include "ldraw/meta/TPathMetas.h"
#include "foundation/TNotifyKinds.h"
#include "ldraw/model/TLDServices.h"

namespace {

// Counts what the document posts while it lives.
// Counts the times a generator tells the edit session of its subfile (kind 86).
class PendingWatch {
public:
    // The hook that was set before is saved first and put back by the destructor, so watches leave
    // no trace for later tests. The count starts again at zero with each watch.
    PendingWatch() : previous_(ldservices::pendingChangesHook()) {
        told() = 0;
        ldservices::setPendingChangesHook(&add);
    }
    ~PendingWatch() { ldservices::setPendingChangesHook(previous_); }
    int count() const { return told(); }

private:
    // The hook is a plain function without an object, so the count has to be static. All watches
    // share it, and creating a second one would reset the count of the first.
    static int& told() {
        static int n = 0;
        return n;
    }
    static void add(TLDSubFile*) { ++told(); }
    ldservices::TPendingChangesHook previous_;
};

TEST(GenDialogLogic, PathPointEnablingByPlaceAndType) {
    // The order in place can be read from the rows: looped, a previous point, a next point, open
    // end.
    struct Case {
        const char* name;
        bool circle;
        TPathPointPlace place;
        TPathPointEnabling want;  // radius, direction, prevDist, prevRoll, nextDist, nextRoll
    };
    // Radius, direction and the two rolls are for circles only. A distance needs a neighbour on
    // its side, and a loop supplies both. The open end adds the next distance for a bezier but not
    // for a circle, and without a generator a circle keeps just radius and direction.
    const Case cases[] = {
        {"first bezier of an open path", false, {false, false, true, false}, {false, false, false, false, true, false}},
        {"middle circle", true, {false, true, true, false}, {true, true, true, true, true, true}},
        {"last bezier", false, {false, true, false, false}, {false, false, true, false, false, false}},
        {"last bezier, open end", false, {false, true, false, true}, {false, false, true, false, true, false}},
        {"last circle, open end", true, {false, true, false, true}, {true, true, true, true, false, false}},
        {"looped first circle", true, {true, false, true, false}, {true, true, true, true, true, true}},
        {"looped first bezier", false, {true, false, true, false}, {false, false, true, false, true, false}},
        {"no generator", true, {}, {true, true, false, false, false, false}},
    };
    for (const Case& c : cases) {
        const TPathPointEnabling e = pathPointEnabling(c.circle, c.place);
        EXPECT_EQ(e.radius, c.want.radius) << c.name;
        EXPECT_EQ(e.direction, c.want.direction) << c.name;
        EXPECT_EQ(e.prevDist, c.want.prevDist) << c.name;
        EXPECT_EQ(e.prevRoll, c.want.prevRoll) << c.name;
        EXPECT_EQ(e.nextDist, c.want.nextDist) << c.name;
        EXPECT_EQ(e.nextRoll, c.want.nextRoll) << c.name;
    }
}

TEST(GenDialogLogic, PathPointPlaceReadsThePartsPointsAndLoop) {
    pathtest::Fixture f;
    // The hose brings its own two points, and the one added here becomes the third. Lines are
    // counted from zero, which puts the points at 4, 5 and 6.
    TLDSubFile* s = f.load(pathtest::straightHose(60, "") +
                           "0 !ZARVO PATH_POINT [type=bezier] [posOri=0 -90 0 1 0 0 0 1 0 0 0 1]\n");
    auto* first = dynamic_cast<TPathPointMetaLine*>(s->lineAt(4));
    auto* middle = dynamic_cast<TPathPointMetaLine*>(s->lineAt(5));
    auto* last = dynamic_cast<TPathPointMetaLine*>(s->lineAt(6));
    ASSERT_TRUE(first && middle && last);
    EXPECT_FALSE(pathPointPlace(*first).hasPrev);
    EXPECT_TRUE(pathPointPlace(*first).hasNext);
    EXPECT_TRUE(pathPointPlace(*middle).hasPrev && pathPointPlace(*middle).hasNext);
    EXPECT_FALSE(pathPointPlace(*last).hasNext);
    EXPECT_FALSE(pathPointPlace(*last).looped);
    TLDSubFile* loop = f.load("0 Loop\n0 !ZARVO CONTENT [type=path] [looped=true]\n"
                              "0 !ZARVO PATH_POINT [type=bezier] [posOri=0 0 0 1 0 0 0 1 0 0 0 1]\n"
                              "0 !ZARVO PATH_POINT [type=bezier] [posOri=0 -60 0 1 0 0 0 1 0 0 0 1]\n",
                              "\\tmp\\loop.ldr");
    EXPECT_TRUE(pathPointPlace(*dynamic_cast<TPathPointMetaLine*>(loop->lineAt(2))).looped);
}

TEST(GenDialogLogic, ColorTexts) {
    EXPECT_EQ(colorText(16, false).toUtf8(), "16");
    // Hexadecimal texts are padded to eight digits and have no prefix: 16 is 10 in hexadecimal,
    // hence 00000010.
    EXPECT_EQ(colorText(16, true).toUtf8(), "00000010");
    EXPECT_EQ(colorText(0x2FF0000, true).toUtf8(), "02FF0000");
    EXPECT_EQ(colorText(0xFFFFFFFFu, true).toUtf8(), "FFFFFFFF");
    // The two values sit on either side of the limit: from 0x2000000 on, a colour is first shown
    // in hexadecimal.
    EXPECT_FALSE(startsHexadecimal(0x1FFFFFF));
    EXPECT_TRUE(startsHexadecimal(0x2000000));
    struct Case {
        const char* text;
        bool hex;
        unsigned want;
    };
    // Text that cannot be read gives colour 0 instead of an error. The same "16" is 16 or 22
    // depending on the hex flag, -1 wraps to the largest 32-bit value, and "0X1F" fails because
    // only the lower-case prefix counts.
    const Case cases[] = {
        {"16", false, 16},   {" 16 ", false, 16}, {"#1F", false, 31}, {"0x1f", false, 31},
        {"0X1F", false, 0},  {"1F", false, 0},    {"16", true, 22},   {"1f", true, 31},
        {"", false, 0},      {"abc", false, 0},   {"-1", false, 4294967295u}, {"#FF", false, 255},
        {"0000001F", true, 31},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseColorText(TString(c.text), c.hex), c.want) << c.text << " hex " << c.hex;
}

TEST(GenDialogLogic, LengthsAsTyped) {
    struct Case {
        const char* text;
        TUnitValue start;
        TUnitValue want;
    };
    // The start value matters only for its unit, and only if the text names no length: an empty
    // text gives 0 in the old unit. "abc" also gives 0, whereas readLength would refuse it and
    // keep the 3.
    const Case cases[] = {
        {"12", {0, unitMm}, {12, unitLdu}},        {"5mm", {0, unitLdu}, {5, unitMm}},
        {"", {0, unitMm}, {0, unitMm}},            {"50%", {0, unitLdu}, {50, unitPercent}},
        {"12 mm", {0, unitLdu}, {12, unitMm}},     {" 12.5 MM ", {0, unitLdu}, {12.5, unitMm}},
        {"", {7, unitPercent}, {0, unitPercent}},  {"abc", {3, unitLdu}, {0, unitLdu}},
    };
    for (const Case& c : cases) {
        const TUnitValue v = readLengthText(TString(c.text), c.start);
        EXPECT_EQ(v.unit, c.want.unit) << c.text;
        EXPECT_DOUBLE_EQ(v.value, c.want.value) << c.text;
    }
}

TEST(GenDialogLogic, RotationWarningBands) {
    // For a diagonal matrix the determinant is simply a * b * c, so each call below picks the
    // determinant directly.
    auto diag = [](double a, double b, double c) {
        TMatrix m;
        m.setIdentity();
        m.m[0][0] = a;
        m.m[1][1] = b;
        m.m[2][2] = c;
        return rotationWarning(m).toUtf8();
    };
    EXPECT_EQ(diag(1, 1, 1), "");
    // Exactly -1 is a pure mirror image and gets only the sign warning. At -8, -0.9 and -1.1 the
    // size is off as well, and both faults are named in one text.
    EXPECT_EQ(diag(-1, 1, 1), "Determinant is negative");
    EXPECT_EQ(diag(2, 1, 1), "Matrix is non orthogonal");
    EXPECT_EQ(diag(-2, 2, 2), "Negative and non orthogonal");
    EXPECT_EQ(diag(1.1, 1, 1), "Matrix is non orthogonal");
    EXPECT_EQ(diag(0.9, 1, 1), "Matrix is non orthogonal");
    EXPECT_EQ(diag(-0.9, 1, 1), "Negative and non orthogonal");
    EXPECT_EQ(diag(-1.1, 1, 1), "Negative and non orthogonal");
    // Zero is not negative, so a flattened matrix gets the plain non orthogonal warning.
    EXPECT_EQ(diag(0, 1, 1), "Matrix is non orthogonal");
}

TEST(GenDialogLogic, LengthRowsAddAndDelete) {
    TLengthRows rows;
    // addNew returns the index of the new row, here 0, which the test then makes current itself.
    EXPECT_EQ(rows.addNew(), 0);
    rows.setCurrent(0);
    EXPECT_EQ(rows.at(0).lenTarget, TUnitValue(0, unitLdu));
    EXPECT_TRUE(rows.at(0).partName.isEmpty());
    rows.deleteCurrent();
    EXPECT_EQ(rows.count(), 0);
    // With no rows left there is no current one, which is shown by -1.
    EXPECT_EQ(rows.current(), -1);

    // The part names "0", "1" and "2" mark the rows, so the checks can tell which record moved up
    // and not just which index is current.
    std::vector<TPathLengthProps> three(3);
    for (int i = 0; i < 3; ++i)
        three[size_t(i)].partName = TString(std::to_string(i));
    rows.load(three);
    rows.setCurrent(1);
    // Removing "1" leaves "0" and "2". The index stays at 1 and now means "2".
    rows.deleteCurrent();  // the following record takes the index
    EXPECT_EQ(rows.current(), 1);
    EXPECT_EQ(rows.currentRecord()->partName.toUtf8(), "2");
    rows.deleteCurrent();  // the last one: the new last becomes current
    EXPECT_EQ(rows.current(), 0);
    EXPECT_EQ(rows.currentRecord()->partName.toUtf8(), "0");
}

TEST(GenDialogLogic, LengthAndPartTexts) {
    TPathLengthProps p;
    p.lenTarget = TUnitValue(200, unitLdu);
    p.lenMargin = TUnitValue(5, unitPercent);
    EXPECT_EQ(p.getLengthText().toUtf8(), "200 ~ 5%");
    // A margin of zero is left out together with the "~", although its unit is not unitLdu.
    p.lenMargin = TUnitValue(0, unitMm);
    EXPECT_EQ(p.getLengthText().toUtf8(), "200");
    p.partName = TString("3L");
    EXPECT_EQ(p.getPartText().toUtf8(), "3L");
    p.partDescr = TString("Hose");
    EXPECT_EQ(p.getPartText().toUtf8(), "3L / Hose");
    p.partName = TString();
    // Without a part name the separator goes too, and the description stands alone.
    EXPECT_EQ(p.getPartText().toUtf8(), "Hose");
    TPathLengthProps q = p;
    EXPECT_TRUE(q == p);
    // The comparison is case sensitive.
    q.partDescr = TString("hose");
    EXPECT_FALSE(q == p);
    q = p;
    // Both margins are zero and look the same as text, but 0 in unitLdu and 0 in millimetres still
    // count as different.
    q.lenMargin = TUnitValue(0, unitLdu);
    EXPECT_FALSE(q == p);
}

std::string lengthLines(TLDSubFile* s) {
    std::string out;
    for (int i = 0; i < s->lineCount(); ++i) {
        TLDLineBase* l = s->lineAt(i);
        // Takes only length lines in the parsed state, in file order, and joins their file texts,
        // so one comparison covers number, order and content.
        if (l->getMetaID() == metaPathLength && l->getTextState() == tsParsed) {
            TString t;
            l->getFileText(t);
            out += t.toUtf8() + "\n";
        }
    }
    return out;
}

// Five options, the second deleted: lines two to four take rows three to five by position and
// the fifth line is dropped; a later apply adds a line behind the last.
TEST(GenDialogLogic, PathSettingsWriteRowsByPosition) {
    pathtest::Fixture f;
    std::string lengths;
    // Targets 100 to 500 and names P1 to P5 belong together, which shows below that a row moves as
    // a whole.
    for (int i = 1; i <= 5; ++i)
        lengths += "0 !ZARVO PATH_LENGTH [lenTarget=" + std::to_string(i * 100) + "] [lenMargin=0] [partName=P" +
                   std::to_string(i) + "]\n";
    TLDSubFile* s = f.load(pathtest::straightHose(60, "", lengths));
    TPathGenerator* g = pathtest::Fixture::generator(s);
    ASSERT_NE(g, nullptr);
    std::vector<TPathLengthProps> rows;
    g->getLengthRows(rows);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[1].getPartText().toUtf8(), "P2");
    // Takes out P2, so P3 has to move to the second line, P4 to the third and P5 to the fourth.
    rows.erase(rows.begin() + 1);
    // Created after loading, so only what applySettings posts is counted.
    PendingWatch watch;
    EXPECT_TRUE(g->applySettings(2, false, 0, 0, 0, rows));
    EXPECT_EQ(lengthLines(s),
              "0 !ZARVO PATH_LENGTH [lenTarget=100] [lenMargin=0] [partName=P1]\n"
              "0 !ZARVO PATH_LENGTH [lenTarget=300] [lenMargin=0] [partName=P3]\n"
              "0 !ZARVO PATH_LENGTH [lenTarget=400] [lenMargin=0] [partName=P4]\n"
              "0 !ZARVO PATH_LENGTH [lenTarget=500] [lenMargin=0] [partName=P5]\n");
    // Three lines are rewritten and one is removed, yet the edit session is told just once.
    EXPECT_EQ(watch.count(), 1);

    TPathLengthProps added;
    added.lenTarget = TUnitValue(80, unitMm);
    rows.push_back(added);
    // The values differ from one another so that mixed up arguments would show. In order they are
    // fallBackMode, looped, displayKind, curveStep and displayLenCor, as the checks at the end
    // confirm.
    EXPECT_TRUE(g->applySettings(2, true, 1, 2.5, 3, rows));
    std::vector<TPathLengthProps> back;
    g->getLengthRows(back);
    // Four rows were left after the deletion, and the added one makes five again.
    ASSERT_EQ(back.size(), 5u);
    EXPECT_EQ(back[4].lenTarget, TUnitValue(80, unitMm));
    auto* settings = g->pathSettings();
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->looped);
    EXPECT_EQ(settings->displayKind, 1);
    EXPECT_EQ(settings->curveStep, 2.5);
    EXPECT_EQ(settings->displayLenCor, 3);
    EXPECT_EQ(settings->fallBackMode, 2);
}

// Unchanged settings post nothing (the mode is written all the same); 0 resolutions are stored
// as given and the coil is still built with at least 4.
TEST(GenDialogLogic, SpringSettingsStoreAsGiven) {
    pathtest::Fixture f;
    TLDSubFile* s = f.load(springtest::spring(60, " [cRes=16]", "0 !ZARVO SPRING_SECTION [windingCnt=5]\n"),
                           "\\tmp\\spring.ldr");
    TSpringGenerator* g = springtest::generator(s);
    ASSERT_NE(g, nullptr);
    TSpringSettings same = g->currentSettings();
    PendingWatch watch;
    // Success does not mean that something changed: the call returns true with identical settings
    // too.
    EXPECT_TRUE(g->applySettings(1, same));
    EXPECT_EQ(watch.count(), 0);
    EXPECT_EQ(g->springSettings()->fallBackMode, 1);
    TSpringSettings zero = same;
    zero.cRes = 0;
    EXPECT_TRUE(g->applySettings(1, zero));
    // The watch is still the same one, and its count was 0 after the first call, so this single
    // notice comes from the changed cRes.
    EXPECT_EQ(watch.count(), 1);
    EXPECT_EQ(g->springSettings()->settings.cRes, 0);
    // The lower limit is applied by effective() when the values are used, not when they are
    // stored, so the 0 above stays in the settings.
    EXPECT_EQ(g->currentSettings().effective().cRes, 4);
    // Preparing the subfile must still succeed with the 0 stored.
    EXPECT_TRUE(pathtest::Fixture::prep(s));
}

}  // namespace
