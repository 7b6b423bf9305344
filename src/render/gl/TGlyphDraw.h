// The OpenGL side of the glyph pages: upload (the whole page on first bind, afterwards only
// what changed), drawing glyph runs and quad batches, and releasing the page textures when the
// context goes. GUI thread, context current. The caller enables GL_TEXTURE_2D and blending
// (the glyph alpha is the coverage) and sets the colour that modulates the white glyphs.
#pragma once

#include <cstdint>

#include "foundation/TDynArray.h"
#include "render/gl/TGLRendererLinks.h"

class TFontManager;
class TFontTexture;
class TGlyphAtlas;
class TGuiQuadBuilder;
class TTexture;

// Binds the page's texture, uploading it first when needed; false when it can not be had.
bool bindGlyphPage(TGlyphAtlas& page);
// Deletes the OpenGL texture of a page texture; the next bind uploads it again.
void releaseGlyphTexture(TTexture& texture);

// Draws slots first to last (last < 0: to the end) from pen 0 along x, or when vertical up
// along -y (the glyphs turned a quarter anticlockwise); answers the total advance.
int drawGlyphs(TFontTexture& face, const TDynArray<int32_t>& slots, int first, int last, bool vertical);
// Draws the quads a builder's writing pass produced, one batch per page.
void drawQuadBatches(const TGuiQuadBuilder& builder);

// The renderer's link to the font manager: installs the texture releaser and, when the
// context goes, deletes the page textures and releases the glyph pages of every face. The link
// must go before the manager.
class TFontGLLink : public TRenderFontLink {
public:
    explicit TFontGLLink(TFontManager& fonts);
    ~TFontGLLink() override;
    TFontGLLink(const TFontGLLink&) = delete;
    TFontGLLink& operator=(const TFontGLLink&) = delete;
    void dropGlyphTextures() override;

private:
    TFontManager& fonts_;
};
