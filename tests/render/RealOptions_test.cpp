// Display options changed at run time on a real model: "useTextures" has every mesh of the
// model prepared again as the lists are drawn; "drawConEdges" prepares none (only GL data go).
// Skipped without the data.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <unordered_set>

#include "foundation/platform/FileSys.h"
#include "ldraw/library/TLDrawManager.h"
#include "ldraw/model/TLDSubFile.h"
#include "render/TRenderLists.h"
#include "render/TSubFileRenderPrep.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

namespace {

TString realOptionsInternal(const std::string& nativePath) { return TString(zplat::fromNativePath(nativePath), true); }

// The render preparer, counting the subfiles it prepares.
class CountingPreparer : public TLDPrepLink {
public:
    bool prepData(TLDSubFile* subFile, const TLDrawSettings& settings) override {
        ++prepared;
        return inner.prepData(subFile, settings);
    }
    TRenderPrepLink inner;
    std::atomic<int> prepared{0};
};

// Draws the lists (as frames do) until they are complete; answers the preparations it took.
int drawUntilComplete(TLDSubFileRenderHelper& lists, TLDrawManager& manager, CountingPreparer& preparer) {
    const int before = preparer.prepared;
    for (int frame = 0; frame < 50 && !lists.refresh(); ++frame) {
        manager.waitIdle();
        manager.processResults();
    }
    EXPECT_TRUE(lists.complete());
    return preparer.prepared - before;
}

// The distinct meshes the lists draw.
int listedMeshes(const TLDSubFileRenderHelper& lists) {
    std::unordered_set<const TRenderMesh*> meshes;
    for (int i = 0; i < lists.itemCount(); ++i)
        if (lists.item(i).mesh)
            meshes.insert(lists.item(i).mesh);
    return int(meshes.size());
}

}  // namespace

TEST(RealOptions, TexturesOptionPreparesEveryMeshAgainAndConditionalEdgesNone) {
    ZARVO_REQUIRE_LDRAW_DATA();
    zarvo_test::LogCapture log(logLevelError);
    CountingPreparer preparer;
    TLDrawManager manager;
    TLibraryInstall managerInstalled{manager};
    TLDManagerLinks links;
    links.preparer = &preparer;
    manager.setLinks(links);
    manager.configuredLocations().add(TLDSearchPathEntry(
        TLDSearchPathEntry::sptOfficial, realOptionsInternal(zarvo_test::ldrawDataDir() + "/library.zip"), TString()));
    manager.init();
    TLDSubFile* top = manager.loadFileByPath(
        realOptionsInternal(zarvo_test::ldrawDataDir() + "/models/1180-1 - Space Port Moon Buggy.mpd"), true, nullptr);
    ASSERT_TRUE(top);
    manager.waitLoadsIdle();

    TLDSubFileRenderHelper lists(top, TLDSubFileRenderHelper::Flags());
    lists.setSettings(manager.settingsSnapshot());
    const int first = drawUntilComplete(lists, manager, preparer);
    const int meshes = listedMeshes(lists);
    ASSERT_GT(meshes, 10);
    EXPECT_EQ(first, meshes);

    manager.editSettings().drawConEdges = 0;
    manager.notifyOptionChanged(loConEdges);
    manager.onOptionChanged(loConEdges);  // what the hub hands the manager
    EXPECT_EQ(drawUntilComplete(lists, manager, preparer), 0);
    EXPECT_EQ(listedMeshes(lists), meshes);

    manager.editSettings().useTextures = false;
    manager.notifyOptionChanged(loTextures);
    manager.onOptionChanged(loTextures);
    EXPECT_EQ(drawUntilComplete(lists, manager, preparer), meshes);
    EXPECT_EQ(listedMeshes(lists), meshes);
    EXPECT_EQ(log.count(logLevelError), 0) << log.dump();
}
