// Render preparation through the library manager's loading workers: requested parts are
// prepared by the installed preparer from the settings the manager last published.
#include <gtest/gtest.h>

#include <string>

#include "ModelMeshes.h"
#include "foundation/image/TImageData.h"
#include "foundation/image/TPngEncoder.h"
#include "foundation/platform/FileSys.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

TEST(RenderPrepThreads, WorkersPrepareFromThePublishedSettings) {
    zarvo_test::TempDir dir;
    ASSERT_TRUE(zarvo_test::writeBytes(dir.file("a.dat"), "0 BFC CERTIFY CCW\r\n4 16 0 0 0 1 0 0 1 1 0 0 1 0\r\n"
                                                          "2 24 0 0 0 1 0 0\r\n"));
    ASSERT_TRUE(zarvo_test::writeBytes(dir.file("m.ldr"), "1 4 0 0 0 1 0 0 0 1 0 0 0 1 a.dat\r\n"
                                                          "1 4 5 0 0 1 0 0 0 1 0 0 0 1 a.dat\r\n"));
    zarvo_test::LogCapture log(logLevelError);
    TRenderPrepLink preparer;
    TLDrawManager manager;
    TLibraryInstall managerInstalled{manager};
    TLDManagerLinks links;
    links.preparer = &preparer;
    manager.setLinks(links);
    manager.editSettings().defThreadCount = 3;
    manager.init();  // publishes the settings: vertex processing "smooth"
    log.clear();     // no library: the colour definitions are not found
    TLDSubFile* top = manager.loadFileByPath(TString(zplat::fromNativePath(dir.file("m.ldr")), true), true, nullptr);
    ASSERT_TRUE(top);
    manager.waitLoadsIdle();
    const std::vector<TLDSubFile*> parts = rendertest::modelParts(top);
    ASSERT_EQ(parts.size(), 1u);
    TLDSubFile* part = parts[0];

    // A change not yet published is not seen by the workers.
    manager.editSettings().vertexProcessingMode = vpmNone;
    rendertest::prepareParts(manager, parts);
    ASSERT_EQ(part->loadState(), lsReady);
    ASSERT_TRUE(renderMeshOf(part));
    EXPECT_TRUE(renderMeshOf(part)->indexing());
    EXPECT_EQ(renderMeshOf(part)->vertexCount(), 4);
    EXPECT_EQ(renderMeshOf(part)->quadCount(), 1);
    EXPECT_TRUE(renderMeshOf(part)->cullingAllowed());

    manager.applySettings();
    rendertest::prepareParts(manager, parts);
    ASSERT_EQ(part->loadState(), lsReady);
    EXPECT_FALSE(renderMeshOf(part)->indexing());
    EXPECT_EQ(renderMeshOf(part)->lineVertexCount(), 2);
    EXPECT_EQ(log.count(logLevelError), 0) << log.dump();
}

// Many parts place one textured subpart: the workers reach its TEXMAP line at the same time.
// The line is only read (the texture's path is the worker's own value), so each part gets its
// texture coordinates and ThreadSanitizer sees no race and no lock-order inversion.
TEST(RenderPrepThreads, WorkersReachOneTexmapLineConcurrently) {
    zarvo_test::TempDir dir;
    TImageData picture;
    ASSERT_TRUE(picture.create(4, 4, true));
    picture.fillPattern(TImageData::fillChecker);
    std::string reason;
    ASSERT_TRUE(zplat::makeDir(dir.file("textures")));
    ASSERT_TRUE(writePngFile(picture, dir.file("textures/tex.png"), reason)) << reason;
    ASSERT_TRUE(zarvo_test::writeBytes(dir.file("t.dat"),
                                       "0 !TEXMAP START PLANAR 0 0 0 10 0 0 0 0 10 tex.png\r\n"
                                       "3 16 0 0 0 10 0 0 0 0 10\r\n0 !TEXMAP END\r\n"));
    std::string model;
    const int partCount = 12;
    for (int i = 0; i < partCount; ++i) {
        const std::string name = "p" + std::to_string(i) + ".dat";
        ASSERT_TRUE(zarvo_test::writeBytes(dir.file(name),
                                           "1 16 0 0 0 1 0 0 0 1 0 0 0 1 t.dat\r\n"
                                           "2 24 0 0 0 1 0 " +
                                               std::to_string(i) + "\r\n"));
        model += "1 4 " + std::to_string(i * 20) + " 0 0 1 0 0 0 1 0 0 0 1 " + name + "\r\n";
    }
    ASSERT_TRUE(zarvo_test::writeBytes(dir.file("m.ldr"), model));
    zarvo_test::LogCapture log(logLevelError);
    TRenderPrepLink preparer;
    TLDrawManager manager;
    TLibraryInstall managerInstalled{manager};
    TLDManagerLinks links;
    links.preparer = &preparer;
    manager.setLinks(links);
    manager.editSettings().defThreadCount = 4;
    manager.init();
    log.clear();  // no library: the colour definitions are not found
    TLDSubFile* top = manager.loadFileByPath(TString(zplat::fromNativePath(dir.file("m.ldr")), true), true, nullptr);
    ASSERT_TRUE(top);
    manager.waitLoadsIdle();
    const std::vector<TLDSubFile*> parts = rendertest::modelParts(top);
    ASSERT_EQ(parts.size(), size_t(partCount));

    rendertest::prepareParts(manager, parts);
    for (TLDSubFile* part : parts) {
        ASSERT_EQ(part->loadState(), lsReady);
        ASSERT_TRUE(renderMeshOf(part));
        EXPECT_EQ(renderMeshOf(part)->texCoordCount(), 3)
            << "the textured triangle of " << part->subFileName().toUtf8();
    }
    EXPECT_EQ(log.count(logLevelError), 0) << log.dump();
}
