/*
 * Draws glyphs from atlas pages as textured quads, either straight from a font's slots or from
 * batches a quad builder has prepared. Both ways go through bindGlyphPage, which sends the whole
 * page the first time and later only the area that changed, so a page is up to date whenever it is
 * drawn from. Binding happens outside glBegin and glEnd, which is why quads are grouped by page.
 * TFontGLLink hands releaseGlyphTexture to the font manager, giving it a way to delete page
 * textures without calling GL itself.
 */
#include "render/gl/TGlyphDraw.h"

#include <GL/glew.h>

#include <algorithm>

#include "foundation/TLogManager.h"
#include "foundation/image/TImageData.h"
#include "render/font/TFontManager.h"
#include "render/font/TFontTexture.h"
#include "render/font/TGlyphAtlas.h"
#include "render/font/TGuiQuadBuilder.h"
#include "render/texture/TTexture.h"

namespace {

// Unpack state for a sub-area of a tightly packed RGBA picture; restored on the way out.
class UnpackRows {
public:
    // The old values are read before anything is set, since the destructor puts them back; objects
    // of this class therefore have to be destroyed in reverse order of creation.
    UnpackRows(int rowLength, int skipPixels, int skipRows) {
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment_);
        glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength_);
        glGetIntegerv(GL_UNPACK_SKIP_PIXELS, &skipPixels_);
        glGetIntegerv(GL_UNPACK_SKIP_ROWS, &skipRows_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, skipPixels);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, skipRows);
    }
    ~UnpackRows() {
        glPixelStorei(GL_UNPACK_ALIGNMENT, alignment_);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength_);
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, skipPixels_);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, skipRows_);
    }
    UnpackRows(const UnpackRows&) = delete;
    UnpackRows& operator=(const UnpackRows&) = delete;

private:
    GLint alignment_ = 4, rowLength_ = 0, skipPixels_ = 0, skipRows_ = 0;
};

bool uploadPage(TGlyphAtlas& page) {
    TTexture& texture = page.texture();
    texture.applyLimits(textureLimits());
    TImageData scratch;
    const TImageData* pixels = texture.uploadPixels(scratch, defaultLog());
    if (!pixels) {
        texture.setUploadFailed();
        return false;
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    if (name == 0) {
        texture.setUploadFailed();
        return false;
    }
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    {
        // A row length of 0 makes GL use the width given to glTexImage2D, and zero skips keep
        // settings left by other code from shifting the picture.
        UnpackRows unpack(0, 0, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, texture.texWidth(), texture.texHeight(), 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, pixels->pixels());
    }
    texture.setUploaded(name);
    page.takeDirtyArea();  // the whole picture went up
    return true;
}

}  // namespace

bool bindGlyphPage(TGlyphAtlas& page) {
    TTexture& texture = page.texture();
    // The first upload sends the whole page, so the changed area matters only past this point.
    if (texture.needsUpload())
        return uploadPage(page);
    if (texture.glName() == 0)
        return false;
    glBindTexture(GL_TEXTURE_2D, texture.glName());
    const TPixelArea area = page.takeDirtyArea();
    const TImageData& image = page.image();
    // Pages are never cut to the texture limits (their grid is chosen to fit), so the picture
    // sits 1:1 in the top left of the texture.
    if (!area.isEmpty() && texture.texWidth() >= image.width() && texture.texHeight() >= image.height()) {
        // The source pointer stays at the start of the page and the skips find the area: with a
        // width of 256, left 10 and top 20, reading starts at pixel 20 * 256 + 10 = 5130.
        UnpackRows unpack(image.width(), area.left, area.top);
        glTexSubImage2D(GL_TEXTURE_2D, 0, area.left, area.top, area.right - area.left, area.bottom - area.top, GL_RGBA,
                        GL_UNSIGNED_BYTE, image.pixels());
    }
    return true;
}

void releaseGlyphTexture(TTexture& texture) {
    GLuint name = texture.glName();
    if (name != 0)
        glDeleteTextures(1, &name);
    texture.forgetGLName();
}

int drawGlyphs(TFontTexture& face, const TDynArray<int32_t>& slots, int first, int last, bool vertical) {
    // An empty run is covered as well: a count of 0 gives last = -1, the loop never starts and the
    // answer is 0.
    if (last < 0 || last >= slots.count)
        last = slots.count - 1;
    first = std::max(first, 0);
    int pen = 0;
    TGlyphAtlas* bound = nullptr;
    bool usable = false;
    bool open = false;
    for (int i = first; i <= last; ++i) {
        int cell = 0;
        TGlyphAtlas* page = face.pageOfSlot(slots[i], cell);
        // A slot without a page leaves the pen where it is, whereas a glyph without a bitmap still
        // advances it.
        if (!page)
            continue;
        const TGlyphMetrics& m = page->metrics(cell);
        if (page->hasBitmap(cell)) {
            if (page != bound) {
                // A texture can't be bound between glBegin and glEnd, so a change of page closes
                // the open run of quads first.
                if (open)
                    glEnd();
                open = false;
                bound = page;
                // Asked once per change of page; glyphs of a page that can't be bound are left out
                // but still move the pen.
                usable = bindGlyphPage(*page);
            }
            if (usable) {
                if (!open)
                    glBegin(GL_QUADS);
                open = true;
                const TGlyphPoint* tex = page->texCoords(cell);
                const TGlyphPoint* corner = page->corners(cell);
                for (int k = 0; k < 4; ++k) {
                    glTexCoord2f(tex[k].x, tex[k].y);
                    // With pen 12, xOffset 1 and corner x 5 the horizontal x is 18; vertical text
                    // turns that into y = -18 and takes its x from yOffset and the corner's y.
                    if (vertical)
                        glVertex2f(float(m.yOffset) + corner[k].y, float(-m.xOffset - pen) - corner[k].x);
                    else
                        glVertex2f(float(m.xOffset + pen) + corner[k].x, float(m.yOffset) + corner[k].y);
                }
            }
        }
        pen += m.advance;
    }
    if (open)
        glEnd();
    return pen;
}

void drawQuadBatches(const TGuiQuadBuilder& builder) {
    for (const TGuiQuadBuilder::Batch& b : builder.batches()) {
        // Empty batches are dropped before the bind, which might otherwise upload a page for
        // nothing.
        if (!b.page || b.written <= 0 || !bindGlyphPage(*b.page))
            continue;
        glBegin(GL_QUADS);
        // The batch's first counts quads, not vertices: with first = 3 and written = 2 the loop
        // sends vertices 12 to 19.
        const TGlyphVertex* v = builder.vertices().data() + size_t(b.first) * 4;
        for (int i = 0; i < b.written * 4; ++i) {
            glTexCoord2f(v[i].u, v[i].v);
            glVertex2f(v[i].x, v[i].y);
        }
        glEnd();
    }
}

TFontGLLink::TFontGLLink(TFontManager& fonts) : fonts_(fonts) { fonts_.setTextureReleaser(releaseGlyphTexture); }

// Takes the releaser back without asking for the pages to be released; dropGlyphTextures has to
// come earlier, while the releaser is installed and the context is current.
TFontGLLink::~TFontGLLink() { fonts_.setTextureReleaser(nullptr); }

void TFontGLLink::dropGlyphTextures() { fonts_.releaseGlyphPages(); }
