// The memory a loaded document takes per line, counted by the allocator.
#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "FileTestSupport.h"
#include "ldraw/meta/TCommentMetaLine.h"
#include "ldraw/model/TLDGeometryLines.h"
#include "ldraw/model/TLDLinePool.h"
#include "support/MemoryCap.h"

namespace {

using filetest::loadBytes;

// Bytes the allocator hands out now (main arena and mapped blocks, their headers included),
// and the blocks of the line pool.
size_t heapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd + TLDLinePool::mappedBytes();
}

// A model of lineCount lines mixed as a large real model is: about half references (integer
// and decimal placements), a quarter type 0 lines (steps and comments), a fifth geometry
// lines and a few empty lines; 46 bytes a line on average, as in such a model.
std::string generatedModel(int lineCount) {
    static const char* const parts[] = {"3001.dat", "3023.dat", "3710.dat", "2412b.dat", "4073.dat",
                                        "30374.dat", "3069b.dat", "s\\3001s01.dat"};
    std::string out = "0 Generated model\r\n0 Name: generated.ldr\r\n0 Author: Zarvo tests\r\n";
    int n = 3;
    char line[160];
    for (int i = 0; n < lineCount; ++i) {
        const int x = (i * 37) % 400 - 200;
        const int y = -((i * 8) % 96);
        const int z = (i * 53) % 300 - 150;
        const char* part = parts[i % 8];
        switch (i % 20) {
        case 0: case 2: case 4: case 6: case 8: case 10: case 12:
            std::snprintf(line, sizeof line, "1 %d %d %d %d 1 0 0 0 1 0 0 0 1 %s", i % 72, x, y, z, part);
            break;
        case 1: case 3:
            std::snprintf(line, sizeof line, "1 %d %d.5 %d %d.25 0.707107 0 0.707107 0 1 0 -0.707107 0 0.707107 %s",
                          i % 72, x, y, z, part);
            break;
        case 5: std::snprintf(line, sizeof line, "0 STEP"); break;
        case 7: std::snprintf(line, sizeof line, "0 // section %d of the hull", i / 20); break;
        case 9: std::snprintf(line, sizeof line, "0 // left side"); break;
        case 11: std::snprintf(line, sizeof line, "0 STEP"); break;
        case 13: std::snprintf(line, sizeof line, "%s", ""); break;
        case 14: std::snprintf(line, sizeof line, "2 24 %d %d %d %d %d %d", x, y, z, x + 10, y, z); break;
        case 15: std::snprintf(line, sizeof line, "3 16 %d %d %d %d %d %d %d %d %d", x, y, z, x + 20, y, z, x, y, z + 20); break;
        case 16:
        case 17:
            std::snprintf(line, sizeof line, "4 16 %d %d %d %d %d %d %d %d %d %d %d %d", x, y, z, x + 20, y, z,
                          x + 20, y, z + 20, x, y, z + 20);
            break;
        case 18:
            std::snprintf(line, sizeof line, "5 24 %d %d %d %d %d %d %d %d %d %d %d %d", x, y, z, x, y - 24, z,
                          x + 10, y, z, x - 10, y, z);
            break;
        default: std::snprintf(line, sizeof line, "0 // %s", part); break;
        }
        out += line;
        out += "\r\n";
        ++n;
    }
    return out;
}

TEST(TLDFileMemory, MillionLineModelTakesAtMost300BytesALine) {
    if (zarvo_test::sanitizerBuild())
        GTEST_SKIP() << "the sanitizer's allocator keeps its own books: the per-line figure is checked in plain builds";
    constexpr int kLines = 1'000'000;
    zarvo_test::TempDir dir;
    std::string bytes = generatedModel(kLines);
    const size_t textBytes = bytes.size();
    zarvo_test::writeBytes(dir.file("large.ldr"), bytes);
    std::string().swap(bytes);

    const size_t before = heapInUse();
    auto file = std::make_unique<TLDFile>(filetest::internal(dir.file("large.ldr")), TString(), lkPlain, dkUnknown,
                                          false, false);
    ASSERT_TRUE(file->load());
    const size_t after = heapInUse();
    ASSERT_EQ(file->lineCount(), kLines);
    ASSERT_GE(after, before);

    const double perLine = double(after - before) / kLines;
    std::cout << "[ figure ] " << kLines << " lines, " << textBytes / kLines << " bytes of text a line: " << perLine
              << " bytes of memory a line\n";
    RecordProperty("bytes_per_line", int(perLine));
    EXPECT_LE(perLine, 300.0);
    // Every line is still there with its text as read.
    EXPECT_EQ(filetest::text(file->lineAt(3)), "1 0 -200 0 -150 1 0 0 0 1 0 0 0 1 3001.dat");
}

// Geometry lines whose text is what their values give keep no copy of it; they still write
// their text as read, and the first change writes what a line with a stored text writes.
TEST(TLDFileMemory, LinesWithoutStoredTextWriteAsRead) {
    struct Case {
        const char* text;
        bool implied;
    };
    const Case cases[] = {
        {"2 24 0 0 0 1.5 0 0", true},
        {"3 16 -1 0 -1 1 0 -1 0.7071 -2.25 1", true},
        {"4 16 -1 0 -1 1 0 -1 1 0 1 -1 0 1", true},
        {"5 24 0 0 0 0.7071 0 0 1 1 0 -1 1 0", true},
        {"4 0x2FF0000 -1 0 -1 1 0 -1 1 0 1 -1 0 1", false},  // colour not in decimal
        {"2 24 0 0 0 1.50 0 0", false},                      // a zero behind the decimals
        {"2  24 0 0 0 1.5 0 0", false},                      // two blanks
        {"2 24 0 0 0 1.5 0 0 ", false},                      // a blank behind
        {"2 24 0 0 0 0.123456789 0 0", false},               // more digits than a float keeps
        {"2 24 0 0 0 1e2 0 0", false},
        {"0 !: 2 24 0 0 0 1.5 0 0", false},
        {"1 16 0 -24 0.5 1 0 0 0 1 0 0 0 1 3001.dat", true},
        {"1 4 10 -8 -20 0 0 -1 0 1 0 1 0 0 parts\\s\\3001s01.dat", true},
        {"1 16 0 -24.0 0 1 0 0 0 1 0 0 0 1 3001.dat", false},
        {"1 16 0 -24 0 1 0 0 0 1 0 0 0 1 3001.dat ", false},
        {"0 // a comment", true},
        {"0 Old style comment", true},
        {"0 // a comment ", false},
        {"0 !HISTORY 2002-05-07 [PTadmin] Official Update 2002-02", true},
        {"0 !HISTORY 2002-05-07  [PTadmin] Official Update 2002-02", false},
    };
    zarvo_test::TempDir dir;
    std::vector<std::string> lines;
    for (const Case& c : cases)
        lines.push_back(c.text);
    std::unique_ptr<TLDFile> file = filetest::loadBytes(dir, "a.dat", filetest::joined(lines));
    ASSERT_EQ(file->lineCount(), int(std::size(cases)));
    for (int i = 0; i < file->lineCount(); ++i) {
        SCOPED_TRACE(cases[i].text);
        const TLDLineBase* line = file->lineAt(i);
        EXPECT_EQ(line->textIsImplied(), cases[i].implied);
        EXPECT_EQ(filetest::text(line), cases[i].text);
        EXPECT_EQ(line->getRawText().toUtf8(), cases[i].text);
    }

    // Moving the first point: the line without a stored text and its twin with one (two blanks)
    // write the same numbers, the untouched "1.5" as read.
    auto* implied = static_cast<TLDPointLine*>(file->lineAt(0));
    auto* stored = static_cast<TLDPointLine*>(file->lineAt(6));
    const TVec3 moved[2] = {TVec3(0.123456789f, 2, 0), implied->point(1)};
    implied->setPoints(24, moved);
    stored->setPoints(24, moved);
    EXPECT_FALSE(implied->textIsImplied());
    EXPECT_EQ(implied->getRawText().toUtf8(), "2 24 0 0 0 1.5 0 0");
    EXPECT_EQ(filetest::text(implied), filetest::text(stored));
    EXPECT_NE(filetest::text(implied).find(" 1.5 0 0"), std::string::npos);
    EXPECT_EQ(filetest::text(implied).find("0.1234567"), std::string::npos);

    // A reference keeps its text as read through a new name and a new placement.
    TLDLineBase* ref = file->lineAt(11);
    ASSERT_TRUE(ref->textIsImplied());
    ref->setRefNameQuiet(TString("3002.dat"));
    EXPECT_FALSE(ref->textIsImplied());
    EXPECT_EQ(ref->getRawText().toUtf8(), cases[11].text);
    TMatrix m = *ref->getMatrix();
    m.m[3][0] = 0.25;
    ref->setMatrix(m);
    EXPECT_EQ(filetest::text(ref), "1 16 0.25 -24 0.5 1 0 0 0 1 0 0 0 1 3002.dat");

    // A comment takes a new text: the text as read stays with the line.
    auto* comment = static_cast<TCommentMetaLine*>(file->lineAt(15));
    ASSERT_TRUE(comment->textIsImplied());
    EXPECT_TRUE(comment->setText(TString(" changed"), true));
    EXPECT_EQ(comment->getRawText().toUtf8(), "0 // a comment");
    EXPECT_EQ(filetest::text(comment), "0 // changed");
}

}  // namespace
