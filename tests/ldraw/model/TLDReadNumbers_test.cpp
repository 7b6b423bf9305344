// Lines written back after a correction or an edit: numbers not edited keep the text they were
// read with, and a rotation rounded to the file's decimals never turns singular.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "FileTestSupport.h"
#include "ldraw/model/TLDGeometryLines.h"
#include "ldraw/model/TLDLineParser.h"
#include "ldraw/model/TLDReadNumbers.h"
#include "ldraw/model/TLDRefLine.h"
#include "support/LogCapture.h"

using filetest::loadBytes;

namespace {

using Edit = std::function<void(TLDLineBase*)>;

// The rotation a b c d e f g h i (LDraw order) with the line's own position.
Edit rotate(double a, double b, double c, double d, double e, double f, double g, double h, double i) {
    return [=](TLDLineBase* line) {
        TMatrix m = *line->getMatrix();
        m.set3x3(a, b, c, d, e, f, g, h, i);
        line->setMatrix(m);
    };
}

Edit moveTo(double x, double y, double z) {
    return [=](TLDLineBase* line) {
        TMatrix m = *line->getMatrix();
        m.m[3][0] = x;
        m.m[3][1] = y;
        m.m[3][2] = z;
        line->setMatrix(m);
    };
}

Edit movePoint(int index, float x, float y, float z) {
    return [=](TLDLineBase* line) {
        auto* p = static_cast<TLDPointLine*>(line);
        TVec3 points[4];
        for (int i = 0; i < p->pointCount; ++i)
            points[i] = p->point(i);
        points[index] = TVec3(x, y, z);
        p->setPoints(p->colourCode(), points);
    };
}

struct RoundTrip {
    const char* read;     // the line in a file: a model (3 decimals), with geometry a part (6)
    Edit edit;            // none: only what reading corrected
    const char* written;  // what the save writes
};

TLDLineBase* lastLine(TLDFile& file) {
    TLDSubFile* s = file.mainSubFile();
    return s->lineAt(s->lineCount() - 1);
}

}  // namespace

TEST(TLDReadNumbers, RoundTripsKeepNumbersAndMatrices) {
    const RoundTrip cases[] = {
        // Only the separators corrected: every number as read.
        {"1 16 10.5 -8 0 -0.309017 0 0.951057 0 1 0 -0.951057 0 -0.309017 parts/3001.dat", nullptr,
         "1 16 10.5 -8 0 -0.309017 0 0.951057 0 1 0 -0.951057 0 -0.309017 parts\\3001.dat"},
        // Padded zeros, a "0x" direct colour and "-0" stay; a "," separator becomes ".".
        {"1 0x2FF0000 1,25 0.000 -0 1.0000 0 0 0 1 0 0 0 1 s/a.dat", nullptr,
         "1 0x2FF0000 1.25 0.000 -0 1.0000 0 0 0 1 0 0 0 1 s\\a.dat"},
        // Colour 24 read as 16; the numbers stay.
        {"1 24 0.12345 0 0 1 0 0 0 1 0 0 0 1 a.dat", nullptr, "1 16 0.12345 0 0 1 0 0 0 1 0 0 0 1 a.dat"},
        // A column of 0.0001 after a correction: written as read, not rounded to a zero column.
        {"1 16 0 0 0 1 0 0 0 0.0001 0 0 0 1 s/a.dat", nullptr, "1 16 0 0 0 1 0 0 0 0.0001 0 0 0 1 s\\a.dat"},
        // Moved: the new position with the file's decimals, the rotation as read.
        {"1 16 0.12345 0 0 0.0001 0 0 0 0.0001 0 0 0 0.0001 a.dat", moveTo(1.23456, 0, -2),
         "1 16 1.235 0 -2 0.0001 0 0 0 0.0001 0 0 0 0.0001 a.dat"},
        // Scaled to 0.0001: three decimals would write the zero matrix, read back as the identity.
        {"1 16 0 0 0 1 0 0 0 1 0 0 0 1 a.dat", rotate(0.0001, 0, 0, 0, 0.0001, 0, 0, 0, 0.0001),
         "1 16 0 0 0 0.0001 0 0 0 0.0001 0 0 0 0.0001 a.dat"},
        // One column rounding to zero: that line's rotation gets the decimals it needs.
        {"1 16 0 0 0 1 0 0 0 1 0 0 0 1 a.dat", rotate(0.70710678, 0.00012345, 0, 0, 0, 1, 0, 0.00002, 0),
         "1 16 0 0 0 0.70711 0.00012 0 0 0 1 0 0.00002 0 a.dat"},
        // A rotation that rounds without harm keeps the file's decimals.
        {"1 16 0 0 0 1 0 0 0 1 0 0 0 1 a.dat", rotate(0.70710678, 0, 0.70710678, 0, 1, 0, -0.70710678, 0, 0.70710678),
         "1 16 0 0 0 0.707 0 0.707 0 1 0 -0.707 0 0.707 a.dat"},
        // A twisted quad reordered, and a conditional line degraded to an edge: points as read.
        {"4 16 0 0 0 1.2345678 0 0 0 0 1.2345678 1.2345678 0 1.2345678", nullptr,
         "4 16 0 0 0 1.2345678 0 0 1.2345678 0 1.2345678 0 0 1.2345678"},
        {"5 0x2000000 0 0 0 1.2345678 0 0 0 0 0 2 0 0", nullptr, "2 0x2000000 0 0 0 1.2345678 0 0"},
        // A moved point is written with the file's decimals, the others as read; a "#" colour
        // (no LDraw form) in decimal.
        {"3 #10 0.1234567 0 0 1 0 0 0 1 0", movePoint(2, 0.5f, 0.98765432f, 0),
         "3 16 0.1234567 0 0 1 0 0 0.5 0.987654 0"},
    };
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(c.read);
        zarvo_test::TempDir dir;
        zarvo_test::LogCapture log;
        auto file = loadBytes(dir, "m.ldr", std::string("0 model\r\n") + c.read + "\r\n");
        TLDLineBase* line = lastLine(*file);
        ASSERT_EQ(file->mainSubFile()->getDecimals(true), line->hasMatrix() ? 3 : 6);
        if (c.edit)
            c.edit(line);
        ASSERT_TRUE(file->save(false));
        const std::string saved = zarvo_test::readBytes(dir.file("m.ldr"));
        EXPECT_EQ(saved, std::string("0 model\r\n") + c.written + "\r\n");

        // Read back: nothing more to correct, the same matrix within the written decimals.
        zarvo_test::LogCapture reread;
        auto again = loadBytes(dir, "m.ldr", saved);
        TLDLineBase* back = lastLine(*again);
        EXPECT_EQ(back->getChangeState(), csUnchanged) << reread.dump();
        EXPECT_EQ(filetest::warningsBesideKindGuess(reread), std::vector<std::string>()) << reread.dump();
        if (line->hasMatrix()) {
            const TMatrix& want = *line->getMatrix();
            const TMatrix& got = *back->getMatrix();
            for (int r = 0; r < 4; ++r)
                for (int k = 0; k < 3; ++k)
                    EXPECT_NEAR(got.m[r][k], want.m[r][k], 0.0005) << r << "," << k;
            EXPECT_NE(got.rotDeterminant(), 0);
        }
    }
}

// A matrix singular as read (not repairable) is saved as it is when only its name is corrected.
TEST(TLDReadNumbers, UnrepairedSingularMatrixKeepsItsCorrection) {
    zarvo_test::TempDir dir;
    zarvo_test::LogCapture log;
    auto file = loadBytes(dir, "m.ldr", "0 model\r\n1 16 0 0 0 0 0 0 0 0 0 1.5 0 0 s/x.dat\r\n");
    EXPECT_FALSE(filetest::logHasLine(log, "will be saved as read")) << log.dump();
    ASSERT_TRUE(file->save(false));
    EXPECT_EQ(zarvo_test::readBytes(dir.file("m.ldr")), "0 model\r\n1 16 0 0 0 0 0 0 0 0 0 1.5 0 0 s\\x.dat\r\n");
}

TEST(TLDReadNumbers, RotationDecimals) {
    struct Case {
        const char* rotation;  // a b c d e f g h i, none read
        int decimals;
        int needed;
    };
    const Case cases[] = {
        {"1 0 0 0 1 0 0 0 1", 3, 3},
        {"0.0001 0 0 0 1 0 0 0 1", 3, 4},
        {"0.0001 0 0 0 0.0001 0 0 0 0.0001", 2, 4},
        {"0.000000001 0 0 0 1 0 0 0 1", 3, 9},
        {"0.0000000001 0 0 0 1 0 0 0 1", 3, 9},  // no more than 9, even when they do not suffice
        {"0.0001 0 0 0 1 0 0 0 1", 12, 12},      // more configured: kept
        {"0 0 0 0 1 0 0 0 1", 3, 3},             // singular itself: no count helps
        {"0.0001 0 0 0 1 0 0 0 1", -1, 6},       // negative: the default six
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotation);
        const TMatrix m = TString(c.rotation).toMatrix(false, true);
        const TString none;
        EXPECT_EQ(rotationDecimals(m, TLDReadNumbers(none, 1, 12), c.decimals), c.needed);
    }
    // A value kept as read needs no decimals.
    const TString read("1 16 0 0 0 0.0001 0 0 0 1 0 0 0 1 a.dat");
    const TMatrix m = TString("0.0001 0 0 0 1 0 0 0 1").toMatrix(false, true);
    EXPECT_EQ(rotationDecimals(m, TLDReadNumbers(read, 1, 12), 3), 3);
    // Another line type or a number that is not one gives no token.
    EXPECT_FALSE(TLDReadNumbers(read, 2, 12).keeps(3, 0.0001));
    const TString noNumber("1 16 x 0 0");
    EXPECT_FALSE(TLDReadNumbers(noNumber, 1, 12).keeps(0, 0));
    EXPECT_TRUE(TLDReadNumbers(read, 1, 12).keeps(3, 0.0001));
}
