// Frame state value lists, the state table set and the state lookup section.
#include <gtest/gtest.h>

#include "PovFixture.h"
#include "export/TPovStateLists.h"

using povtest::Exporter;
using povtest::repeat;
using Lines = std::vector<std::string>;

namespace {

// Copies the counted entries behind the raw pointer into a vector, which the test macros can
// compare and print as a whole.
std::vector<int> entries(const TRunLengthList& list) { return std::vector<int>(list.items, list.items + list.count); }

// A reference recorded frame by frame: its visibility and its placement.
struct RecordedRef : TPovWriterHelper {
    RecordedRef() : TPovWriterHelper(pwkReference, nullptr) {}
    bool usesSubFile(const TLDSubFile*) const override { return false; }
    // Files one entry in each list per call, so both lists cover the same frames and the n-th call
    // stands for frame n. The return value of addIndexRunLength tells that a new run has begun,
    // and counting these shows later whether the visibility ever changed.
    void addFrame(bool visible, const TMatrix& m) {
        if (addIndexRunLength(visible ? 1 : 0, vis))
            ++visRuns;
        findOrAddMatrix(m, placement, matrices);
    }
    // Registers just what varies. With a single run or a single matrix the id stays -1, and the
    // text functions then write a literal instead of a lookup. Visibility needs no value list
    // because its index, 0 or 1, is the value itself. It is added before the placement and so gets
    // the lower id.
    void collectStates(TIdListSet& set) override {
        if (visRuns > 1)
            set.add(visId, vis);
        if (matrices.count() > 1)
            set.addMatrixStates(matrixId, placement, matrices);
    }
    TRunLengthList vis, placement;
    TMatrixList matrices;
    int visRuns = 0, visId = -1, matrixId = -1;
};

}  // namespace

TEST(PovStates, RunLengthLists) {
    struct Case {
        // An entry of zero or more is an index, and a negative entry -n repeats the index before
        // it n more times: 5,5,5,2,2,7 becomes 5,-2,2,-1,7. Filed indices must therefore not be
        // negative. An index that returns after another one starts a new run, as in 0,1,0.
        std::vector<int> filed;
        std::vector<int> list;
        std::vector<bool> newRuns;
    } cases[] = {
        {{5, 5, 5, 2, 2, 7}, {5, -2, 2, -1, 7}, {true, false, false, true, false, true}},
        {{5, 5, 5, 5}, {5, -3}, {true, false, false, false}},
        {{0, 1, 0}, {0, 1, 0}, {true, true, true}},
    };
    for (const Case& c : cases) {
        TRunLengthList list;
        std::vector<bool> newRuns;
        for (int i : c.filed)
            newRuns.push_back(addIndexRunLength(i, list));
        EXPECT_EQ(entries(list), c.list);
        EXPECT_EQ(newRuns, c.newRuns);
    }
}

TEST(PovStates, ValuesEqualAfterRoundingShareAnEntry) {
    TRunLengthList list;
    TDynArray<double> numbers;
    // The first two values both round to 0.123456 at six decimals and share entry 0, which the
    // list shows as 0,-1. The others get entries 1 and 2 in the order they arrive, not sorted by
    // size.
    for (double v : {0.1234564, 0.1234561, 2.5, 2.4})
        findOrAddNumber(v, list, numbers);
    EXPECT_EQ(numbers.count, 3);
    EXPECT_EQ(numbers[0], 0.123456);
    EXPECT_EQ(entries(list), (std::vector<int>{0, -1, 1, 2}));

    TRunLengthList colourList;
    TFloatColorList colours;
    findOrAddColor(TVec4(1, 0, 0, 1), colourList, colours);
    findOrAddColor(TVec4(1, 0, 0, 0.5f), colourList, colours);  // alpha is not compared
    EXPECT_EQ(colours.count(), 1);
    // The entry keeps the alpha of the colour that was filed first.
    EXPECT_EQ(colours[0]->w, 1.0f);

    TRunLengthList matrixList;
    TMatrixList matrices;
    TMatrix a, b;
    a.setPos(TPoint3(10, 20, 30));
    // These differences vanish at six decimals, so b shares a's entry. The later shift to
    // 10.000002 shows in the sixth decimal and makes a second one.
    b.setPos(TPoint3(10.0000004, 20, 29.9999996));
    findOrAddMatrix(a, matrixList, matrices);
    findOrAddMatrix(b, matrixList, matrices);
    b.setPos(TPoint3(10.000002, 20, 30));
    findOrAddMatrix(b, matrixList, matrices);
    EXPECT_EQ(matrices.count(), 2);
    EXPECT_EQ(entries(matrixList), (std::vector<int>{0, -1, 1}));

    TRunLengthList pointList;
    TPoint3List points;
    findOrAddPoint(TPoint3(1, 2, 3), pointList, points);
    findOrAddPoint(TPoint3(1, 2, 3.0000001), pointList, points);
    EXPECT_EQ(points.count(), 1);
}

TEST(PovStates, SetSharesValuesAcrossStates) {
    TIdListSet set;
    TRunLengthList a, b;
    TDynArray<double> na, nb;
    findOrAddNumber(1.5, a, na);
    findOrAddNumber(2.5, a, na);
    findOrAddNumber(2.5, b, nb);
    findOrAddNumber(1.5, b, nb);
    int ida = -1, idb = -1;
    // Each list counts from 0 in its own value table, so the set has to translate the indices when
    // it merges the tables. State b has 2.5 as its 0 and 1.5 as its 1; in the shared table these
    // are 1 and 0. The map thus becomes 0,1 followed by 1,0, and b's part starts at offset 2.
    set.addNumberStates(ida, a, na);
    set.addNumberStates(idb, b, nb);
    EXPECT_EQ(ida, 0);
    EXPECT_EQ(idb, 1);
    EXPECT_EQ(set.numbers.count, 2);
    EXPECT_EQ(std::vector<int>(set.stateMap.items, set.stateMap.items + set.stateMap.count),
              (std::vector<int>{0, 1, 1, 0}));
    EXPECT_EQ(std::vector<int>(set.stateOffsets.items, set.stateOffsets.items + set.stateOffsets.count),
              (std::vector<int>{0, 2}));
}

// One reference hidden in frames 0 and 1, placed by P in frames 0 to 3 and by Q in 4 and 5.
TEST(PovStates, WorkedExampleGolden) {
    Exporter e;
    auto* ref = new RecordedRef;
    e->objects().add(ref);
    TMatrix p, q;
    p.setPos(TPoint3(0, -24, 0));
    // The position comes first here. In the script it comes last, after the nine matrix numbers
    // with rows and columns swapped, so q is written as 0,0,-1,0,1,0,1,0,0,20,-24,0.
    q.set(20, -24, 0, 0, 0, 1, 0, 1, 0, -1, 0, 0);
    // The visibility runs 0,0,1,1,1,1 and is stored as 0,-1,1,-3. The placement index runs
    // 0,0,0,0,1,1 and is stored as 0,-3,1,-1. Together they fill the eight map entries, with the
    // second state starting at 4.
    for (int frame = 0; frame < 6; ++frame)
        ref->addFrame(frame >= 2, frame < 4 ? p : q);
    // Has to run before the ids are read, since they are given out while the states are collected.
    e->writeStateLookup();
    EXPECT_EQ(ref->visId, 0);
    EXPECT_EQ(ref->matrixId, 1);
    // The macro walks the runs until it has passed frameNr and remembers the last entry that was
    // an index. For id 1 in frame 4 it starts at entry 4, the -3 moves fNr from 1 to 4, entry 6 is
    // then taken as the best, and its value 1 selects the second matrix.
    const Lines expected = {"//=====Frame dependend state lookup data" + repeat('=', 82),
                            "#declare stateMap=array[8] {",
                            " 0,-1,1,-3,0,-3,1,-1",
                            "};",
                            "",
                            "",
                            "#declare stateMapOfs=array[2] {",
                            " 0,4",
                            "};",
                            "",
                            "",
                            "#macro getStateIndex(id)",
                            " #local fNr=0;",
                            " #local curIdx=stateMapOfs[id];",
                            " #local bstIdx=curIdx;",
                            " #while (fNr<=frameNr)",
                            "  #if (stateMap[curIdx]<0)",
                            "   #local fNr=fNr-stateMap[curIdx];",
                            "  #else",
                            "   #local bstIdx=curIdx;",
                            "   #local fNr=fNr+1;",
                            "  #end",
                            "  #local curIdx=curIdx+1;",
                            " #end",
                            " stateMap[bstIdx]",
                            "#end",
                            "",
                            "#declare matrixState=array[2][12] {",
                            " {1,0,0,0,1,0,0,0,1,0,-24,0},{0,0,-1,0,1,0,1,0,0,20,-24,0}",
                            "};",
                            "",
                            "#macro getMatrixState(id)",
                            " #local idx=getStateIndex(id);",
                            " <matrixState[idx][0],matrixState[idx][1],matrixState[idx][2],matrixState[idx][3],"
                            "matrixState[idx][4],matrixState[idx][5],matrixState[idx][6],matrixState[idx][7],"
                            "matrixState[idx][8],matrixState[idx][9],matrixState[idx][10],matrixState[idx][11]>",
                            "#end",
                            "",
                            "#macro getVisState(id)",
                            " getStateIndex(id)",
                            "#end",
                            "",
                            ""};
    EXPECT_EQ(e.lines(), expected);
    EXPECT_EQ(e->visStateText(true, ref->visId).toUtf8(), "getVisState(0)");
    EXPECT_EQ(e->matrixStateText(nullptr, ref->matrixId).toUtf8(), "getMatrixState(1)");
}

TEST(PovStates, NothingVaryingWritesNoSectionAndLiterals) {
    Exporter e;
    auto* ref = new RecordedRef;
    e->objects().add(ref);
    // Four equal frames give one run and one matrix, so no state is registered and the whole
    // section is left out, macros included.
    for (int frame = 0; frame < 4; ++frame)
        ref->addFrame(true, TMatrix());
    e->writeStateLookup();
    EXPECT_EQ(e->lines().count(), 0);
    EXPECT_EQ(ref->visId, -1);
    EXPECT_EQ(e->visStateText(true, ref->visId).toUtf8(), "true");
    EXPECT_EQ(e->numStateText(0.25, -1).toUtf8(), "0.25");
    const TPoint3 pt(1, 2, 3);
    EXPECT_EQ(e->vecStateText(&pt, -1).toUtf8(), "<1,2,3>");
    // The half transparent alpha is dropped from the literal, which has three parts.
    const TVec4 c(1, 0.5f, 0, 0.5f);
    EXPECT_EQ(e->colStateText(&c, -1).toUtf8(), "<1,0.5,0>");
    // With an id of zero or more the value isn't needed, so null is allowed; with -1 it supplies
    // the literal.
    EXPECT_EQ(e->colStateText(nullptr, 4).toUtf8(), "getColState(4)");
    TLDrawColor red = povtest::colourFromDef("0 !COLOUR Red CODE 4 VALUE #C91A09 EDGE #333333");
    EXPECT_EQ(e->materialStateText(&red, -1, false).toUtf8(), "ldMat4");
    // The last argument asks for the colour code instead of the material name. For a varying
    // colour the code is looked up among the number states, not the material states.
    EXPECT_EQ(e->materialStateText(&red, -1, true).toUtf8(), "4");
    EXPECT_EQ(e->materialStateText(nullptr, 7, true).toUtf8(), "getNumState(7)");
    EXPECT_EQ(e->materialStateText(nullptr, 7, false).toUtf8(), "getMaterialState(7)");
}
