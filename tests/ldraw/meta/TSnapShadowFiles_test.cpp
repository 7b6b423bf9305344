/*
 * Runs the shadow files in the resources through the document loader and checks the snap points
 * that come out. One test loads each file as the shadow of an otherwise empty primitive and
 * expects snap metas that parse without warnings or errors. The other loads a real brick and plate
 * from the LDraw library together with the shadow files and compares their collected snap points
 * with positions computed here; it is skipped without the library.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <filesystem>
#include <string>
#include <vector>

#include "ldraw/meta/TSnapInfo.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/DocFixture.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDSubFile.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

namespace {

const std::string shadowRoot = std::string(ZARVO_SOURCE_RESOURCES) + "/shadow/offLib";

// Points are compared exactly, coordinate by coordinate, which works only because pointsOfPart
// rounds them first.
struct Point {
    bool male;
    double x, y, z;
    bool operator<(const Point& o) const {
        return std::tie(male, x, y, z) < std::tie(o.male, o.x, o.y, o.z);
    }
    bool operator==(const Point& o) const { return male == o.male && x == o.x && y == o.y && z == o.z; }
};

// Returns the part's snap points in sorted order, so that the order of collection does not matter.
// A part that is not found gives an empty list, which then fails the comparison. A snap info that
// is not axial counts as not male.
std::vector<Point> pointsOfPart(zarvo_test::DocFixture& docs, const char* name) {
    TString found;
    TLDSubFile* part = docs.getSubFile(TString(name), TString(), nullptr, found, false, false);
    if (!part)
        return {};
    std::vector<Point> out;
    auto list = collectSnapInfos(part, nullptr);
    for (int i = 0; list && i < list->count(); ++i) {
        const auto* a = dynamic_cast<const TAxialSnapInfo*>(list->at(i));
        const TPoint3 p = list->at(i)->placement.pos();
        // Rounding to six decimals removes the small errors that chained placements leave.
        out.push_back({a && a->isMale(), std::round(p.x * 1e6) / 1e6, std::round(p.y * 1e6) / 1e6,
                       std::round(p.z * 1e6) / 1e6});
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

TEST(TSnapShadowFiles, EveryShadowFileReadsWithoutMessages) {
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(shadowRoot)) {
        if (!entry.is_regular_file())
            continue;
        SCOPED_TRACE(entry.path().string());
        ++files;
        zarvo_test::LogCapture log;
        zarvo_test::DocFixture docs;
        const std::string shadow = zarvo_test::readBytes(entry.path().string());
        zarvo_test::DocOptions part;
        part.part = true;
        // Only a pointer is handed over, so the string has to outlive the load below.
        part.shadow = shadow.c_str();
        TLDFile* f = docs.load("\\lib\\p\\x.dat", "0 X\n0 Name: x.dat\n0 !LDRAW_ORG Primitive\n", part);
        for (const std::string& m : log.messages(logLevelWarning))
            ADD_FAILURE() << m;
        EXPECT_TRUE(log.messages(logLevelError).empty());
        int metas = 0;
        for (int i = 0; i < f->mainSubFile()->lineCount(); ++i) {
            const TLDLineBase* line = f->mainSubFile()->lineAt(i);
            // The range test relies on the snap metas having consecutive IDs, with metaSnapClear
            // first and metaSnapIncl last.
            if (line->getMetaID() >= metaSnapClear && line->getMetaID() <= metaSnapIncl) {
                ++metas;
                EXPECT_EQ(line->getTextState(), tsParsed) << i;
            }
        }
        EXPECT_GT(metas, 0);
    }
    // Without a minimum, an empty directory would pass with nothing checked.
    EXPECT_GE(files, 6);
}

TEST(TSnapShadowFiles, BricksAndPlatesGetStudsAndAntiStuds) {
    const std::string lib = zarvo_test::unpackedLibraryDir();
    if (lib.empty())
        GTEST_SKIP() << "the LDraw library (library.zip) is not available";
    zarvo_test::DocFixture docs;
    docs.libraryRoot = lib;
    docs.shadowRoot = shadowRoot;
    // A 2 x 4 brick: eight studs on top, anti-studs around its three tubes at its bottom (y 24);
    // neighbouring tubes share the anti-studs between them, which stay as two points each.
    std::vector<Point> expected;
    for (double x : {-30, -10, 10, 30})
        for (double z : {-10, 10})
            expected.push_back({true, x, 0, z});
    // The repeated -10 and 10 are the shared places: six x values times two z values give twelve
    // points.
    for (double x : {-30, -10, -10, 10, 10, 30})
        for (double z : {-10, 10})
            expected.push_back({false, x, 24, z});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(pointsOfPart(docs, "3001.dat"), expected);
    // The plate has the same layout but is 8 high instead of 24, so only the anti-studs move.
    for (Point& p : expected)
        if (!p.male)
            p.y = 8;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(pointsOfPart(docs, "3020.dat"), expected);
}
