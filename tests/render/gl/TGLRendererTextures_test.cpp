// The renderer's textures of named images: one per image, blank stand-ins, no OpenGL until drawn.
#include "render/gl/TGLRenderer.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "foundation/image/TImageData.h"
#include "render/texture/TTexture.h"

namespace {

// Stands in for the program's image source. Named images come from a map the test fills, and an
// unknown name gives null. Blank images are made once per size and kept, so a repeated request
// returns the same pointer, which the shared-texture check below relies on.
class FakeImages : public TRenderImageSource {
public:
    std::map<std::string, std::unique_ptr<TImageData>> named;
    std::map<std::pair<int, int>, std::unique_ptr<TImageData>> blanks;
    std::vector<std::pair<int, int>> blankRequests;

    const TImageData* loadImage(const TString& name, bool) override {
        auto it = named.find(name.toUtf8());
        return it == named.end() ? nullptr : it->second.get();
    }
    const TImageData* getBlankImage(int width, int height, bool alpha, int value, TString& key) override {
        EXPECT_TRUE(alpha);
        EXPECT_EQ(value, 2);
        blankRequests.emplace_back(width, height);
        key = TString("blank");
        // Indexing inserts an empty pointer for a size not seen before, which the next lines fill.
        auto& image = blanks[{width, height}];
        if (!image) {
            image = std::make_unique<TImageData>();
            image->create(width, height, true);
        }
        return image.get();
    }
};

}  // namespace

TEST(TGLRendererTextures, OneTexturePerImageAndBlankStandIns) {
    // Declared before the renderer so that it is destroyed after it: textures hold plain pointers
    // to these images.
    FakeImages images;
    images.named["icon"] = std::make_unique<TImageData>();
    images.named["icon"]->create(16, 8, false);
    TGLRenderer r;
    TGLRendererLinks links;
    links.images = &images;
    r.setLinks(links);

    TTexture* icon = r.getTexture(TString("icon"), true, true, 4, 4);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->image(), images.named["icon"].get());
    EXPECT_EQ(icon->glName(), 0u);  // made on first draw
    // The image exists, so neither the zero size nor the refusal of a blank matters.
    EXPECT_EQ(r.getTexture(TString("icon"), true, false, 0, 0), icon);
    EXPECT_EQ(r.textureFor(images.named["icon"].get()), icon);
    EXPECT_TRUE(images.blankRequests.empty());

    EXPECT_EQ(r.getTexture(TString("none"), true, false, 8, 8), nullptr);
    TTexture* blank = r.getTexture(TString("none"), true, true, 8, -1);  // height = width
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(images.blankRequests.back(), std::make_pair(8, 8));
    EXPECT_EQ(r.getTexture(TString("other"), true, true, 8, 8), blank);  // the same cached blank
    // Three names were asked for, but "none" and "other" share one blank, leaving two entries.
    EXPECT_EQ(r.namedTextures().size(), 2u);

    EXPECT_EQ(r.textureFor(nullptr), nullptr);
    EXPECT_EQ(r.namedTextures().size(), 2u);

    r.freeTextures();  // none has an OpenGL texture: no OpenGL call is needed
    EXPECT_TRUE(r.namedTextures().empty());

    // No links are set here, so there is no source even for a blank.
    TGLRenderer noImages;
    EXPECT_EQ(noImages.getTexture(TString("icon"), true, true, 4, 4), nullptr);
}
