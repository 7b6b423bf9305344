// The default shadow archive that the build zips from resources/shadow/offLib: given to the
// official library without a shadow setting, also when that library is named by --library,
// it gives the parts of library.zip their snap points.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "app/TAppLifecycleLibrary.h"
#include "ldraw/library/LibraryFixture.h"
#include "ldraw/library/TLDrawManager.h"
#include "ldraw/meta/TSnapInfo.h"
#include "ldraw/model/TLDSubFile.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

namespace {

struct Point {
    char gender;  // 'M' or 'F'
    double x, y, z;
    bool operator<(const Point& o) const { return std::tie(gender, x, y, z) < std::tie(o.gender, o.x, o.y, o.z); }
    bool operator==(const Point& o) const { return gender == o.gender && x == o.x && y == o.y && z == o.z; }
};

std::ostream& operator<<(std::ostream& os, const Point& p) {
    return os << p.gender << "(" << p.x << " " << p.y << " " << p.z << ")";
}

double rounded(double v) { return std::round(v * 1e4) / 1e4 + 0.0; }

std::vector<Point> pointsOf(TLDrawManager& manager, const char* name) {
    TString found;
    TLDSubFile* part = manager.getSubFile(TString(name), TString(), nullptr, found, false, false);
    manager.waitLoadsIdle();
    if (!part)
        return {};
    std::vector<Point> out;
    auto list = collectSnapInfos(part, nullptr);
    for (int i = 0; list && i < list->count(); ++i) {
        const auto* a = dynamic_cast<const TAxialSnapInfo*>(list->at(i));
        const TPoint3 p = list->at(i)->placement.pos();
        out.push_back({a && a->isMale() ? 'M' : 'F', rounded(p.x), rounded(p.y), rounded(p.z)});
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<Point> grid(char gender, std::vector<double> xs, double y, std::vector<double> zs) {
    std::vector<Point> out;
    for (double x : xs)
        for (double z : zs)
            out.push_back({gender, x, y, z});
    return out;
}

std::vector<Point> joined(std::vector<std::vector<Point>> parts) {
    std::vector<Point> out;
    for (auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    std::sort(out.begin(), out.end());
    return out;
}

struct ShadowWorld : ::testing::Test {
    std::string stage = ZARVO_SHADOW_STAGE_DIR;
    std::string zip;
    std::unique_ptr<TLDrawManager> manager;
    std::unique_ptr<TLibraryInstall> installed;

    void SetUp() override {
        ZARVO_REQUIRE_LDRAW_DATA();
        if (!zplat::fileInfo(stage + "/offLib/offLibShadow.csl").isFile)
            GTEST_SKIP() << "the shadow archive was not built";
        zip = zarvo_test::ldrawDataDir() + "/library.zip";
        TLDrawEnvDefaults env;
        env.setup.shadowDir = libtest::internal(stage);
        manager = std::make_unique<TLDrawManager>(env);
        installed = std::make_unique<TLibraryInstall>(*manager);
        manager->editSettings().defThreadCount = 2;
    }
    void TearDown() override {
        installed.reset();
        manager.reset();
    }
    std::string officialShadow() const {
        for (int i = 0; i < manager->configuredLocations().count(); ++i)
            if (manager->configuredLocations().at(i).type == TLDSearchPathEntry::sptOfficial)
                return manager->configuredLocations().at(i).shadow.toUtf8();
        return "";
    }
};

}  // namespace

TEST_F(ShadowWorld, TheArchiveGivesLibraryPartsTheirSnapPoints) {
    manager->configuredLocations().add(
        TLDSearchPathEntry(TLDSearchPathEntry::sptOfficial, libtest::internal(zip), TString()));
    manager->init();
    EXPECT_EQ(officialShadow(), (libtest::internal(stage) + TString("\\offLib\\offLibShadow.csl")).toUtf8());

    // Studs on top; anti-studs at the bottom around each tube. Neighbouring tubes of a 2 x 4
    // brick both give the anti-studs between them: those stay as two points at one place.
    const std::vector<Point> studs2x4 = grid('M', {-30, -10, 10, 30}, 0, {-10, 10});
    EXPECT_EQ(pointsOf(*manager, "3001.dat"), joined({studs2x4, grid('F', {-30, -10, -10, 10, 10, 30}, 24, {-10, 10})}));
    EXPECT_EQ(pointsOf(*manager, "3020.dat"), joined({studs2x4, grid('F', {-30, -10, -10, 10, 10, 30}, 8, {-10, 10})}));
    EXPECT_EQ(pointsOf(*manager, "3003.dat"),
              joined({grid('M', {-10, 10}, 0, {-10, 10}), grid('F', {-10, 10}, 24, {-10, 10})}));

    // 1 x 1 brick and plate: one stud, and one anti-stud from the shadow file of the part's
    // subpart (the square hole has no tube primitive); it faces the way those of the tubes do.
    EXPECT_EQ(pointsOf(*manager, "3005.dat"), (std::vector<Point>{{'F', 0, 24, 0}, {'M', 0, 0, 0}}));
    EXPECT_EQ(pointsOf(*manager, "3024.dat"), (std::vector<Point>{{'F', 0, 8, 0}, {'M', 0, 0, 0}}));
    // Written for the shared subpart, the tile's points reach its printed variants as well.
    EXPECT_EQ(pointsOf(*manager, "3069bp68.dat"), grid('F', {-10, 10}, 8, {0}));
    // Round brick 1 x 1: an open stud (a stud and the hole in it) and, from the tube primitive
    // without outer cylinder, one anti-stud on its axis at the bottom.
    EXPECT_EQ(pointsOf(*manager, "3062b.dat"), (std::vector<Point>{{'F', 0, 0, 0}, {'F', 0, 24, 0}, {'M', 0, 0, 0}}));
    {
        TString found;
        auto own = collectSnapInfos(manager->getSubFile(TString("3005.dat"), TString(), nullptr, found, false, false), nullptr);
        auto tube = collectSnapInfos(manager->getSubFile(TString("3003.dat"), TString(), nullptr, found, false, false), nullptr);
        ASSERT_TRUE(own && tube);
        const TSnapInfo* ownF = nullptr;
        const TSnapInfo* tubeF = nullptr;
        for (int i = 0; i < own->count(); ++i)
            if (!dynamic_cast<const TAxialSnapInfo&>(*own->at(i)).isMale())
                ownF = own->at(i);
        for (int i = 0; i < tube->count(); ++i)
            if (!dynamic_cast<const TAxialSnapInfo&>(*tube->at(i)).isMale())
                tubeF = tube->at(i);
        ASSERT_TRUE(ownF && tubeF);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(ownF->placement.m[r][c], tubeF->placement.m[r][c], 1e-9) << r << " " << c;
    }

    // Technic brick 1 x 8: eight open studs (a stud and the hole inside it), anti-studs on both sides of its seven bars, and seven pin
    // holes along Z, each from both faces (two halves meeting at z 0).
    std::vector<double> xs8 = {-70, -50, -30, -10, 10, 30, 50, 70};
    std::vector<double> bars = {-70, -50, -50, -30, -30, -10, -10, 10, 10, 30, 30, 50, 50, 70};
    std::vector<Point> holes;
    for (double x : {-60, -40, -20, 0, 20, 40, 60})
        for (int half = 0; half < 2; ++half)
            holes.push_back({'F', double(x), 10, 0});
    EXPECT_EQ(pointsOf(*manager, "3702.dat"), joined({grid('M', xs8, 0, {0}), grid('F', xs8, 0, {0}), grid('F', bars, 24, {0}), holes}));

    // Technic beam 7: seven pin holes along Y, each as two halves meeting at y 0.
    std::vector<Point> beam;
    for (double z : {-60, -40, -20, 0, 20, 40, 60})
        for (int half = 0; half < 2; ++half)
            beam.push_back({'F', 0, 0, z});
    EXPECT_EQ(pointsOf(*manager, "32524.dat"), joined({beam}));

    // An axle 4 (80 LDU along X, centred) and a friction pin (two halves from its collar).
    EXPECT_EQ(pointsOf(*manager, "3705.dat"), (std::vector<Point>{{'M', 0, 0, 0}}));
    EXPECT_EQ(pointsOf(*manager, "2780.dat"), (std::vector<Point>{{'M', 0, 0, 0}, {'M', 0, 0, 0}}));
    TString found;
    auto axle = collectSnapInfos(manager->getSubFile(TString("3705.dat"), TString(), nullptr, found, false, false), nullptr);
    ASSERT_TRUE(axle);
    const auto& a = dynamic_cast<const TAxialSnapInfo&>(*axle->at(0));
    EXPECT_NEAR(a.getLengthLDU(), 80, 1e-9);
    // Its axis (the snap point's Y row) runs along the part's X.
    const auto axisAlong = [](const TSnapInfo& info, int axis) {
        const TMatrix& m = info.placement;
        const double len = std::sqrt(m.m[1][0] * m.m[1][0] + m.m[1][1] * m.m[1][1] + m.m[1][2] * m.m[1][2]);
        return std::fabs(m.m[1][axis]) / len;
    };
    EXPECT_NEAR(axisAlong(*axle->at(0), 0), 1, 1e-9);

    // Built from axle-hole edge primitives, the notched axle 2 and the half bush have shadow
    // files of their own: a 40 LDU axle along X and a 10 LDU axle hole along Z, both centred.
    const struct {
        const char* part;
        char gender;
        double length;
        int axis;
    } technic[] = {{"32062.dat", 'M', 40, 0}, {"32123a.dat", 'F', 10, 2}};
    for (const auto& t : technic) {
        SCOPED_TRACE(t.part);
        EXPECT_EQ(pointsOf(*manager, t.part), (std::vector<Point>{{t.gender, 0, 0, 0}}));
        auto list = collectSnapInfos(manager->getSubFile(TString(t.part), TString(), nullptr, found, false, false), nullptr);
        ASSERT_TRUE(list);
        EXPECT_NEAR(dynamic_cast<const TAxialSnapInfo&>(*list->at(0)).getLengthLDU(), t.length, 1e-9);
        EXPECT_NEAR(axisAlong(*list->at(0), t.axis), 1, 1e-9);
    }
}

TEST_F(ShadowWorld, ALibraryNamedOnTheCommandLineGetsTheDefaultShadow) {
    // A location configured with another library is replaced by the named one, which is stored
    // without a shadow setting and gets the default archive when the manager starts.
    manager->configuredLocations().add(TLDSearchPathEntry(TLDSearchPathEntry::sptOfficial, TString("\\nowhere\\"), TString("none")));
    TMainLibraryStart start;
    start.named = libtest::internal(zip);
    start.namedBy = "--library";
    zarvo_test::LogCapture log;
    settleMainLibrary(manager->configuredLocations(), start, log.sink());
    manager->init();
    EXPECT_EQ(officialShadow(), (libtest::internal(stage) + TString("\\offLib\\offLibShadow.csl")).toUtf8());
    EXPECT_EQ(pointsOf(*manager, "3001.dat").size(), 20u);
}
