/*
 * Feeds single lines of text through the parser and checks what becomes of their points: taken as
 * they are, corrected with a warning, or refused. Each case follows a line from its text through
 * the state and the logged message to the text a save would write, and on to a copy of the line.
 * Further tests cover the order of points handed out, triangle counts, captions, where such lines
 * are allowed and how numbers are written back.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDGeometryLines.h"
#include "ldraw/model/TLDLineParser.h"
#include "ldraw/model/TLDSubFile.h"
#include "support/LogCapture.h"

namespace {

// Parsing takes two steps in this order: parseLDLine picks the line class and leaves the unread
// remainder in rest, then the line reads its values from that. There is no file or subfile here,
// and log may be null.
std::unique_ptr<TLDLineBase> parseLine(const char* text, TLogSink* log) {
    TString rest;
    std::unique_ptr<TLDLineBase> line(parseLDLine(nullptr, nullptr, TString(text), rest));
    line->parseLine(rest, log);
    return line;
}

struct GeometryCase {
    const char* text;
    int textState;
    // As the cases pair them: 0 is kept as read, 1 reordered, 2 reduced to a triangle, 3 split
    // into two triangles, 4 unusable.
    int quadState;  // -1: not a quad
    int level;      // -1: no message
    const char* message;
    const char* written;  // what a save writes
};

}  // namespace

TEST(TLDGeometryLines, ChecksAndCorrections) {
    // Points 0.00005 apart count as one, points 0.0002 apart do not. Level 0 goes with a refused
    // line, level 1 with a corrected one. For the two folded squares the dot product is 1 /
    // 1.001444 = 0.99856 at height 0.038, which still passes as flat, and 1 / 1.001521 = 0.99848
    // at 0.039, which is split.
    const GeometryCase cases[] = {
        {"2 24 0 0 0 1 0 0", 4, -1, -1, "", "2 24 0 0 0 1 0 0"},
        {"2 24 0 0 0 0.00005 0 0", 1, -1, 0, "Duplicate point detected, line will not be used.",
         "2 24 0 0 0 0.00005 0 0"},
        {"2 24 0 0 0 0.0002 0 0", 4, -1, -1, "", "2 24 0 0 0 0.0002 0 0"},
        {"3 16 0 0 0 1 0 0 0 0 0", 1, -1, 0, "Duplicate point detected, triangle will not be used.",
         "3 16 0 0 0 1 0 0 0 0 0"},
        {"5 24 0 0 0 0 0 0 1 1 1 2 2 2", 1, -1, 0, "Duplicate line point detected, line will not be used.",
         "5 24 0 0 0 0 0 0 1 1 1 2 2 2"},
        {"5 24 0 0 0 1 0 0 2 2 2 2 2 2", 1, -1, 0, "Duplicate control point detected, line will not be used.",
         "5 24 0 0 0 1 0 0 2 2 2 2 2 2"},
        {"5 24 0 0 0 1 0 0 0 0 0 1 1 1", 4, -1, 1,
         "Shared control/line point detected, degraded to static line \"[0 0 0] [1 0 0]\".", "2 24 0 0 0 1 0 0"},
        {"4 16 0 0 0 1 0 0 1 1 0 0 1 0", 4, 0, -1, "", "4 16 0 0 0 1 0 0 1 1 0 0 1 0"},
        {"4 16 0 0 0 1 0 0 1 0 0 1 0 0", 1, 4, 0, "Multiple duplicate points detected, quad will not be used.",
         "4 16 0 0 0 1 0 0 1 0 0 1 0 0"},
        {"4 16 0 0 0 1 0 0 1 0 0 0 1 0", 4, 2, 1,
         "Duplicate point detected, degraded to triangle \"[0 0 0] [1 0 0] [0 1 0]\".", "3 16 0 0 0 1 0 0 0 1 0"},
        {"4 16 0 0 0 1 1 0 1 0 0 0 1 0", 4, 1, 1,
         "Twisted quad detected, corrected to \"[0 0 0] [1 0 0] [1 1 0] [0 1 0]\".", "4 16 0 0 0 1 0 0 1 1 0 0 1 0"},
        {"4 16 0 0 0 1 0 0 1 1 0 0 1 0.1", 4, 3, 1,
         "Non flat quad detected, corrected to triangles \"[0 0 0] [1 0 0] [1 1 0]\" and "
         "\"[0 0 0] [1 1 0] [0 1 0.1]\".",
         "3 16 0 0 0 1 0 0 1 1 0\r\n3 16 0 0 0 1 1 0 0 1 0.1"},
        // Folding the square along its diagonal: dot of the normals 1 / (1 + h^2) against 0.9985.
        {"4 16 0 0 0 1 0 0 1 1 0 0 1 0.038", 4, 0, -1, "", "4 16 0 0 0 1 0 0 1 1 0 0 1 0.038"},
        {"4 16 0 0 0 1 0 0 1 1 0 0 1 0.039", 4, 3, 1,
         "Non flat quad detected, corrected to triangles \"[0 0 0] [1 0 0] [1 1 0]\" and "
         "\"[0 0 0] [1 1 0] [0 1 0.039]\".",
         "3 16 0 0 0 1 0 0 1 1 0\r\n3 16 0 0 0 1 1 0 0 1 0.039"},
        {"0 !: 4 16 0 0 0 1 0 0 1 1 0 0 1 0.1", 4, 3, 1,
         "Non flat quad detected, corrected to triangles \"[0 0 0] [1 0 0] [1 1 0]\" and "
         "\"[0 0 0] [1 1 0] [0 1 0.1]\".",
         "0 !: 3 16 0 0 0 1 0 0 1 1 0\r\n0 !: 3 16 0 0 0 1 1 0 0 1 0.1"},
    };
    for (const GeometryCase& c : cases) {
        SCOPED_TRACE(c.text);
        zarvo_test::LogCapture log;
        auto line = parseLine(c.text, log.sink());
        EXPECT_EQ(line->getTextState(), c.textState);
        if (c.quadState >= 0) {
            // The cast is valid because only quad cases carry a quadState of 0 or more.
            EXPECT_EQ(static_cast<TLDQuadLine&>(*line).quadState, c.quadState);
        }
        if (c.level < 0) {
            EXPECT_EQ(log.count(), 0) << log.dump();
            EXPECT_EQ(line->getChangeState(), csUnchanged);
        } else {
            EXPECT_EQ(log.count(), 1) << log.dump();
            EXPECT_TRUE(log.has(c.level, c.message)) << log.dump();
            // Corrections are regenerated on save, refused lines keep their text.
            EXPECT_EQ(line->getChangeState(), c.level == 1 ? csTouched : csUnchanged);
        }
        EXPECT_EQ(line->text().toUtf8(), c.written);
        if (c.textState == tsParsed) {  // a copy writes the same
            std::unique_ptr<TLDLineBase> copy(line->clone(nullptr, nullptr, nullptr, nullptr));
            EXPECT_EQ(copy->text().toUtf8(), c.written);
        }
        // A refused line keeps its text even when marked changed, and so does its copy.
        if (c.textState == tsMalformed) {
            std::unique_ptr<TLDLineBase> copy(line->clone(nullptr, nullptr, nullptr, nullptr));
            EXPECT_EQ(copy->getTextState(), tsMalformed);
            EXPECT_EQ(copy->text().toUtf8(), c.text);
            // markChanged would normally lead to a regenerated text, but a malformed line has no
            // usable points to build one from.
            line->markChanged();
            EXPECT_EQ(line->text().toUtf8(), c.text);
        }
    }
}

TEST(TLDGeometryLines, OrientedPointsAndTriangleCounts) {
    auto quad = parseLine("4 16 0 0 0 1 0 0 1 1 0 0 1 0.1", nullptr);
    auto& q = static_cast<TLDQuadLine&>(*quad);
    EXPECT_EQ(q.getTriangleCount(), 2);
    // Set by hand to get a reversal: the second triangle is 0 0 0, 1 1 0, 0 1 0.1, so its last
    // point has to come out first and its first point last.
    q.winding = wsCW;
    TVec3 out[4];
    q.getOrientedPoints(out, wmKeep, 1);  // second triangle, reversed
    EXPECT_EQ(out[0], TVec3(0, 1, 0.1f));
    EXPECT_EQ(out[2], TVec3(0, 0, 0));
    // A clockwise stamp does not turn the triangles round in the saved text.
    EXPECT_EQ(quad->text().toUtf8(), "3 16 0 0 0 1 0 0 1 1 0\r\n3 16 0 0 0 1 1 0 0 1 0.1");
    auto degenerate = parseLine("4 16 0 0 0 1 0 0 1 0 0 0 1 0", nullptr);
    EXPECT_EQ(static_cast<TLDQuadLine&>(*degenerate).getTriangleCount(), 1);
    static_cast<TLDQuadLine&>(*degenerate).winding = wsCW;
    EXPECT_EQ(degenerate->text().toUtf8(), "3 16 0 0 0 1 0 0 0 1 0");
    // Three equal points leave no triangle at all, so the count is 0 rather than 1 as for a single
    // duplicate.
    auto unusable = parseLine("4 16 0 0 0 0 0 0 0 0 0 1 1 1", nullptr);
    EXPECT_EQ(static_cast<TLDQuadLine&>(*unusable).getTriangleCount(), 0);

    auto cond = parseLine("5 24 0 0 0 1 0 0 0 1 0 0 -1 0", nullptr);
    TString caption;
    // Indexes 2 and 3 of a conditional line are its control points and are numbered from 1 again,
    // so index 3 is the second.
    static_cast<TLDPointLine&>(*cond).getPointCaption(caption, 3);
    EXPECT_EQ(caption.toUtf8(), "Control point 2");
}

// Indexes count from 0 and captions from 1. A conditional line has four points like a quad, but
// the last two get a caption of their own.
TEST(TLDGeometryLines, PointCountsAndCaptions) {
    const struct {
        const char* text;
        int points;
        int index;
        const char* caption;
    } cases[] = {
        {"2 24 0 0 0 1 0 0", 2, 0, "Point 1"},
        {"3 16 0 0 0 1 0 0 0 1 0", 3, 2, "Point 3"},
        {"4 16 0 0 0 1 0 0 1 1 0 0 1 0", 4, 3, "Point 4"},
        {"4 16 0 0 0 1 0 0 1 1 0 0 1 0", 4, 9, "Point 10"},  // no range check
        {"5 24 0 0 0 1 0 0 0 1 0 0 -1 0", 4, 1, "Point 2"},
        {"5 24 0 0 0 1 0 0 0 1 0 0 -1 0", 4, 2, "Control point 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto line = parseLine(c.text, nullptr);
        const auto& points = static_cast<const TLDPointLine&>(*line);
        EXPECT_EQ(points.getPointCount(), c.points);
        TString caption;
        points.getPointCaption(caption, c.index);
        EXPECT_EQ(caption.toUtf8(), c.caption);
    }
    // A line made for a dialog holds its points from the start.
    TLDEdgeLine fresh(nullptr, TString(), nullptr);
    EXPECT_EQ(fresh.getPointCount(), 2);
}

// A corrected line is written with its points as read, so no rounding to the file's decimals
// undoes the correction.
TEST(TLDGeometryLines, CorrectionsKeepThePointsAsRead) {
    TLDFile model(TString("\\tmp\\m.ldr"), TString(), lkPlain, dkModel, true, false);
    struct Case {
        const char* text;
        const char* written;
    } cases[] = {
        // Twisted: reordered. Rounded to 3 decimals, the reordered quad would not be flat.
        {"4 16 0 0 0 1 1 0 1 0 0 0 1 0.0387585", "4 16 0 0 0 1 0 0 1 1 0 0 1 0.0387585"},
        // Rounded to 3 decimals its static line would have no length.
        {"5 24 0 0 0 0.0004 0 0 0 0 0 1 1 1", "2 24 0 0 0 0.0004 0 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TString rest;
        // Parsed with a real file and subfile, unlike in parseLine above, so that the decimals of
        // the file could come into play.
        std::unique_ptr<TLDLineBase> line(parseLDLine(&model, model.mainSubFile(), TString(c.text), rest));
        zarvo_test::LogCapture log;
        line->parseLine(rest, log.sink());
        EXPECT_EQ(log.count(logLevelWarning), 1) << log.dump();
        EXPECT_EQ(line->text().toUtf8(), c.written);
    }
}

TEST(TLDGeometryLines, PartsOnlyAndDecimals) {
    TLDFile model(TString("\\tmp\\m.ldr"), TString(), lkPlain, dkModel, true, false);
    TLDFile part(TString("\\tmp\\p.dat"), TString(), lkPlain, dkPart, true, false);
    auto tri = parseLine("3 16 0.1234567 0 0 1 0 0 0 1 0", nullptr);
    TString error;
    // Triangles are refused in a model and accepted in a part. The error text is optional, as the
    // second call shows by passing null.
    EXPECT_FALSE(tri->isAllowedInSubFile(model.mainSubFile(), &error));
    EXPECT_EQ(error.toUtf8(), "This kind of item is only allowed in parts.");
    EXPECT_TRUE(tri->isAllowedInSubFile(part.mainSubFile(), nullptr));

    // Without a subfile numbers without a text read are written with 6 decimals, colours in
    // decimal.
    tri->clearText();
    EXPECT_EQ(tri->text().toUtf8(), "3 16 0.123457 0 0 1 0 0 0 1 0");
    // Points are single precision: no float noise is written (24.2, not 24.200001).
    auto noisy = parseLine("3 16 24.2 -22.8 1000.1 1 0 0 0 1 0", nullptr);
    noisy->clearText();
    EXPECT_EQ(noisy->text().toUtf8(), "3 16 24.2 -22.8 1000.1 1 0 0 0 1 0");
    // markChanged alone keeps the colour as it was typed. Only clearText drops the read text, and
    // then 0x2FF0000 comes out as 33554432 + 16711680 = 50266112.
    auto direct = parseLine("2 0x2FF0000 0 0 0 1 0 0", nullptr);
    direct->markChanged();
    EXPECT_EQ(direct->text().toUtf8(), "2 0x2FF0000 0 0 0 1 0 0");
    direct->clearText();
    EXPECT_EQ(direct->text().toUtf8(), "2 50266112 0 0 0 1 0 0");
}
