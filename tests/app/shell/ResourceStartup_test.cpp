// The renderer's pictures come from the program's resource manager: a picture that can not be
// had gives the caller's fallback (a white cross on a transparent square) and a logged reason.
#include "app/shell/TResourceStartup.h"

#include <gtest/gtest.h>

#include "foundation/image/TImageData.h"
#include "ldraw/library/LibraryFixture.h"
#include "render/gl/TGLRenderer.h"
#include "render/texture/TResourceManager.h"
#include "render/texture/TTexture.h"
#include "support/LogCapture.h"
#include "support/PngFixture.h"

TEST(ResourceStartup, RendererTexturesComeFromTheResourceManagerWithCrossFallbacks) {
    libtest::TempTree tree;
    const std::string good = pngtest::encode(6, 4, PNG_FORMAT_RGB);
    tree.add("gui/menu_up.png", good);
    tree.add("gui/broken.png", good.substr(0, good.size() - 30));
    TResourceImageSource images;
    TGLRenderer renderer;
    TGLRendererLinks links;
    links.images = &images;
    renderer.setLinks(links);
    zarvo_test::LogCapture log;
    // No manager yet (or any more): no pictures, no crash.
    EXPECT_EQ(renderer.getTexture(tree.file("gui/menu_up.png"), true, true, 24, -1), nullptr);

    TResourceManager resources;
    setResourceManager(&resources);
    TTexture* icon = renderer.getTexture(tree.file("gui/menu_up.png"), true, true, 24, -1);
    ASSERT_NE(icon, nullptr) << log.dump();
    EXPECT_EQ(icon->image(), resources.loadImage(tree.file("gui/menu_up.png"), false));
    EXPECT_EQ(icon->imageWidth(), 6);
    EXPECT_TRUE(icon->image()->hasAlpha());  // keyed on its first pixel's colour
    EXPECT_EQ(icon->image()->pixelAt(0, 0)[3], 0);

    for (const char* missing : {"gui/broken.png", "gui/none.png"}) {
        TTexture* fallback = renderer.getTexture(tree.file(missing), true, true, 24, -1);
        ASSERT_NE(fallback, nullptr) << missing;
        const TImageData* image = fallback->image();
        EXPECT_EQ(image->name(), TString("24:24:1:2")) << missing;
        EXPECT_EQ(image->pixelAt(0, 0)[3], 255);  // the cross, opaque
        EXPECT_EQ(image->pixelAt(23, 0)[0], 255);
        EXPECT_EQ(image->pixelAt(1, 0)[3], 0);  // the rest transparent
    }
    EXPECT_TRUE(log.hasError("The resource is of a non supported format.")) << log.dump();
    EXPECT_TRUE(log.hasError("Could not find \"" + tree.native("gui/none.png") + "\".")) << log.dump();
    EXPECT_EQ(renderer.getTexture(tree.file("gui/none.png"), true, false, 24, -1), nullptr);  // no fallback asked
    EXPECT_EQ(resources.imageCount(), 2);
    renderer.freeTextures();
    setResourceManager(nullptr);
}
