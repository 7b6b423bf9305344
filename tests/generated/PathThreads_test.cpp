// A hose edited on this thread while the library manager's workers prepare it: the writes wait
// until no worker prepares the part, so ThreadSanitizer sees no race, and the last preparation
// shows the last edit.
#include <gtest/gtest.h>

#include "PathFixture.h"
#include "foundation/platform/FileSys.h"
#include "ldraw/library/TLDrawManager.h"
#include "ldraw/meta/TPathMetas.h"
#include "render/TRenderMesh.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

TEST(PathThreads, HoseEditedWhileWorkersPrepareIt) {
    zarvo_test::TempDir dir;
    ASSERT_TRUE(zarvo_test::writeBytes(dir.file("seg.dat"), pathtest::kDonor));
    ASSERT_TRUE(zarvo_test::writeBytes(dir.file("hose.ldr"),
                                       pathtest::straightHose(200, "0 !ZARVO PATH_SKIN [donPart=seg.dat]\n")));
    zarvo_test::LogCapture log(logLevelError);
    installGenerators();
    {
        TRenderPrepLink preparer;
        TLDrawManager manager;
        TLibraryInstall managerInstalled{manager};
        TLDManagerLinks links;
        links.preparer = &preparer;
        manager.setLinks(links);
        manager.editSettings().defThreadCount = 3;
        manager.init();
        log.clear();  // no library: the colour definitions are not found
        TLDSubFile* hose =
            manager.loadFileByPath(TString(zplat::fromNativePath(dir.file("hose.ldr")), true), true, nullptr);
        ASSERT_TRUE(hose);
        manager.waitLoadsIdle();
        auto* generator = dynamic_cast<TPathGenerator*>(hose->generator());
        ASSERT_NE(generator, nullptr);
        auto* point = dynamic_cast<TPathPointMetaLine*>(hose->lineAt(5));
        ASSERT_NE(point, nullptr);
        manager.requestPrep(hose);
        for (int i = 1; i <= 40; ++i) {
            TMatrix m = point->posOri;
            m.setPos(TPoint3(0, -200 - i, 0));
            point->setMatrix(m);  // the part lets its mesh go and is prepared again
            manager.requestPrep(hose);
            manager.processResults();
        }
        manager.waitIdle();
        for (int round = 0; round < 10 && hose->loadState() != lsReady; ++round) {
            manager.requestPrep(hose);
            manager.waitIdle();
        }
        ASSERT_EQ(hose->loadState(), lsReady);
        ASSERT_NE(renderMeshOf(hose), nullptr);
        EXPECT_NEAR(renderMeshOf(hose)->bounds().min.y, -240, 1e-3);
    }
    removeGenerators();
    EXPECT_EQ(log.count(logLevelError), 0) << log.dump();
}
