// A hose or spring document dumped on its own, through the program's wait for prepared meshes:
// the dump holds its prepared mesh, as one written after the preparation does.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>

#include "SpringFixture.h"
#include "foundation/platform/FileSys.h"
#include "ldraw/library/TLDrawManager.h"
#include "support/TestSupport.h"

namespace {

// The dump's "cnt" summed by "color".
std::map<int, long long> entriesByColour(const std::string& dump) {
    std::map<int, long long> out;
    static const std::regex entry("\"color\": (\\d+), \r\n\"kind\": \"\\w+\", \r\n\"ofs\": \\d+, \r\n\"cnt\": (\\d+)");
    for (auto it = std::sregex_iterator(dump.begin(), dump.end(), entry); it != std::sregex_iterator(); ++it)
        out[std::stoi((*it)[1])] += std::stoll((*it)[2]);
    return out;
}

}  // namespace

TEST(FlexMeshDump, AFlexiblePartDumpedOnItsOwnWaitsForItsOwnMesh) {
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"hose.ldr", pathtest::straightHose(60, "0 !ZARVO PATH_SKIN [donPart=seg.dat] [segSize=10]\n",
                                            "0 !ZARVO PATH_CAP [group=end] [part=end.dat]\n")},
        {"spring.ldr", springtest::spring(40, "", "0 !ZARVO SPRING_SECTION\n")},
    };
    installGenerators();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zarvo_test::TempDir dir;
        ASSERT_TRUE(zarvo_test::writeBytes(dir.file("seg.dat"), pathtest::kDonor));
        ASSERT_TRUE(zarvo_test::writeBytes(dir.file("end.dat"), pathtest::kCap));
        ASSERT_TRUE(zarvo_test::writeBytes(dir.file(c.name), c.text));
        TRenderPrepLink preparer;
        TLDrawManager manager;
        TLibraryInstall installed{manager};
        TLDManagerLinks links;
        links.preparer = &preparer;
        manager.setLinks(links);
        manager.init();
        TLDSubFile* top = manager.loadFileByPath(TString(zplat::fromNativePath(dir.file(c.name)), true), true, nullptr);
        ASSERT_TRUE(top);
        manager.waitLoadsIdle();
        ASSERT_NE(top->generator(), nullptr);

        // Dumped as the program dumps it, before anything asked for the part's mesh.
        EXPECT_EQ(waitForModelMeshes(manager, top), 0);
        TString reason;
        ASSERT_TRUE(manager.writeMeshJson(top, TString(zplat::fromNativePath(dir.file("early.jld")), true), reason));
        EXPECT_TRUE(reason.isEmpty()) << reason.toUtf8();
        const std::map<int, long long> early = entriesByColour(zarvo_test::readBytes(dir.file("early.jld")));

        // Dumped again once the mesh is surely prepared.
        for (int round = 0; round < 20 && !renderMeshOf(top); ++round) {
            manager.requestPrep(top);
            manager.waitIdle();
            manager.processResults();
        }
        ASSERT_NE(renderMeshOf(top), nullptr);
        ASSERT_TRUE(manager.writeMeshJson(top, TString(zplat::fromNativePath(dir.file("late.jld")), true), reason));
        const std::map<int, long long> late = entriesByColour(zarvo_test::readBytes(dir.file("late.jld")));
        ASSERT_FALSE(late.empty());
        EXPECT_EQ(early, late);
    }
    removeGenerators();
}
