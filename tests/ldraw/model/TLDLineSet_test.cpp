#include <gtest/gtest.h>

#include <memory>

#include <cmath>
#include <string>
#include <vector>

#include "DocFixture.h"
#include "ldraw/model/TGeneratorBase.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineSet.h"
#include "ldraw/model/TLDRefLine.h"
#include "ldraw/model/TLDSubFile.h"

namespace {

using zarvo_test::DocFixture;

// The texts of the set's lines, "-" for an empty entry.
std::vector<std::string> names(const TLDLineSet& set) {
    std::vector<std::string> out;
    for (int i = 0; i < set.count(); ++i)
        out.push_back(set.lineAt(i) ? set.lineAt(i)->text().toUtf8() : "-");
    return out;
}

}  // namespace

TEST(TLDLineSet, EntriesStayParallel) {
    DocFixture docs;
    TLDSubFile* s = docs.load("\\tmp\\m.ldr", "0 a\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 x.dat\n0 c\n0 d\n")->mainSubFile();
    TLDLineSet set;
    TMatrix moved;
    moved.translate(5, 0, 0);
    TLDrawColor* red = docs.getColor(4);
    TLDrawColor* blue = docs.getColor(1);

    EXPECT_EQ(set.add(s->lineAt(1)), 0);                // colour taken from the line
    EXPECT_EQ(set.add(s->lineAt(2), &moved, blue), 1);
    EXPECT_EQ(set.insertAt(-1, s->lineAt(0)), 0);       // a negative index inserts at the front
    EXPECT_EQ(set.insertAt(99, nullptr, &moved), 3);    // beyond the end appends; no line, no colour
    EXPECT_EQ(names(set), (std::vector<std::string>{"0 a", "1 4 0 0 0 1 0 0 0 1 0 0 0 1 x.dat", "0 c", "-"}));
    EXPECT_EQ(set.colorAt(1), red);
    EXPECT_EQ(set.colorAt(2), blue);
    EXPECT_EQ(set.colorAt(0), nullptr);
    EXPECT_EQ(set.colorAt(3), nullptr);
    EXPECT_TRUE(set.matrixAt(0)->isIdentity(false));
    moved.translate(1, 0, 0);  // the set keeps its own copy
    EXPECT_EQ(set.matrixAt(2)->pos().x, 5.0);

    set.moveBlock(2, 0, 2);
    EXPECT_EQ(names(set), (std::vector<std::string>{"0 c", "-", "0 a", "1 4 0 0 0 1 0 0 0 1 0 0 0 1 x.dat"}));
    EXPECT_EQ(set.colorAt(0), blue);
    EXPECT_EQ(set.matrixAt(1)->pos().x, 5.0);
    set.moveBlock(3, 0, 2);  // a block reaching past the end: nothing
    set.moveBlock(1, 1, 1);
    EXPECT_EQ(set.lineAt(0)->text().toUtf8(), "0 c");
    set.removeLines({s->lineAt(0), s->lineAt(2)});
    EXPECT_EQ(names(set), (std::vector<std::string>{"-", "1 4 0 0 0 1 0 0 0 1 0 0 0 1 x.dat"}));
    set.removeAt(0);
    set.removeAt(7);
    EXPECT_EQ(set.count(), 1);
    EXPECT_EQ(set.matrices.count(), 1);
    EXPECT_EQ(set.colors.count, 1);
    set.clear();
    EXPECT_EQ(set.count() + set.matrices.count() + set.colors.count, 0);
}

TEST(TLDLineSet, TransformInParentOrOwnSpace) {
    TMatrix placed;
    placed.translate(10, 0, 0);
    TMatrix turn;
    turn.setRotation(90, 0, 1, 0, true);

    TLDLineSet after;
    after.add(nullptr, &placed);
    after.transformAll(turn, true);  // m * turn: the position turns about the parent origin
    EXPECT_NEAR(after.matrixAt(0)->pos().x, 0.0, 1e-9);
    EXPECT_NEAR(std::abs(after.matrixAt(0)->pos().z), 10.0, 1e-9);
    TLDLineSet before;
    before.add(nullptr, &placed);
    before.transformAll(turn, false);  // turn * m: only the line's own axes turn
    EXPECT_NEAR(before.matrixAt(0)->pos().x, 10.0, 1e-9);
    EXPECT_TRUE(before.matrixAt(0)->equalsRounded(turn * placed, 9));
}

TEST(TLDLineSet, RemoveGeneratedAndKeepEligibleRefs) {
    DocFixture docs;
    TLDSubFile* hose = docs.load("\\tmp\\hose.dat", "0 hose\n3 16 0 0 0 1 0 0 0 1 0\n", {0, true})->mainSubFile();
    hose->setGenerator(std::make_unique<TGeneratorBase>(hose));
    TLDSubFile* m = docs.load("\\tmp\\m.ldr", "1 16 0 0 0 1 0 0 0 1 0 0 0 1 hose.dat\n"
                                              "1 16 0 0 0 1 0 0 0 1 0 0 0 1 gone.dat\n0 remark\n")
                        ->mainSubFile();
    TLDLineSet set;
    set.add(hose->lineAt(1));
    for (int i = 0; i < 3; ++i)
        set.add(m->lineAt(i));
    set.removeGenerated();
    EXPECT_EQ(set.count(), 3);
    set.keepEligibleRefs();  // the reference to generated content and the remark go
    EXPECT_EQ(names(set), (std::vector<std::string>{"1 16 0 0 0 1 0 0 0 1 0 0 0 1 gone.dat"}));
}

TEST(TLDLineSet, InsertIntoASubfile) {
    DocFixture docs;
    TLDSubFile* source = docs.load("\\tmp\\src.dat", "1 16 0 0 0 1 0 0 0 1 0 0 0 1 a.dat\n3 16 0 0 0 1 0 0 0 1 0\n"
                                                     "0 remark\n",
                                   {0, true})
                             ->mainSubFile();
    TLDSubFile* target = docs.load("\\tmp\\m.ldr", "0 Model\n0 STEP\n0 end\n")->mainSubFile();
    TLDLineSet set;
    TMatrix moved;
    moved.translate(0, -8, 0);
    for (int i = 0; i < 3; ++i)
        set.add(source->lineAt(i), &moved);
    set.insertAt(1, nullptr);  // an empty entry is passed over like a refused one

    // Appended to step 1, kept aligned: the triangle is refused by a model.
    std::vector<TLDLineBase*> out;
    TLDLineBase* tracked = source->lineAt(1);
    TLDInsertPos pos;
    pos.first = 1;
    int step = 0;
    EXPECT_EQ(target->insertLineSet(set, pos, true, step, &out, true, &tracked), 2);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[1], nullptr);
    EXPECT_EQ(out[2], nullptr);
    EXPECT_EQ(tracked, nullptr);
    EXPECT_EQ(step, 1);
    EXPECT_EQ(zarvo_test::lineTexts(target),
              (std::vector<std::string>{"0 Model", "1 16 0 -8 0 1 0 0 0 1 0 0 0 1 a.dat", "0 remark", "0 STEP",
                                        "0 end"}));
    EXPECT_EQ(out[0], target->lineAt(1));
    EXPECT_EQ(out[3], target->lineAt(2));

    // Inserted at an index, not aligned: refused entries leave no trace; the tracked line
    // follows its first copy.
    out.clear();
    tracked = source->lineAt(0);
    TLDInsertPos at;
    at.first = 4;
    step = 0;
    EXPECT_EQ(target->insertLineSet(set, at, false, step, &out, false, &tracked), 2);
    EXPECT_EQ(out.size(), 2u);
    EXPECT_EQ(tracked, target->lineAt(4));
    EXPECT_EQ(at.first, 6);
    EXPECT_EQ(step, 2);
}
