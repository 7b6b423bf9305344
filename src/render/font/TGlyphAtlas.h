// One texture page of a font face: a grid of glyph cells in an RGBA picture (white, alpha =
// coverage) with the texture coordinates, quad corners and metrics of every cell.
//
// Glyphs are written into the page's own picture; no OpenGL call is made here. The GL side
// (render/gl) uploads the whole picture on first bind and afterwards only the area that
// changed since (dirtyArea), so pages fill up without a context being current.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/image/TImageData.h"

class TTexture;

struct TGlyphMetrics {
    int32_t xOffset = 0;  // bitmap left bearing
    int32_t yOffset = 0;  // minus the bitmap top: the bitmap's top row relative to the baseline
    int32_t advance = 0;  // pen advance in pixels
};

struct TGlyphPoint {
    float x = 0;
    float y = 0;
};

// A corner of a glyph quad: position and texture coordinate.
struct TGlyphVertex {
    float x = 0, y = 0, u = 0, v = 0;
};

// Area of a page picture, in pixels, right and bottom exclusive.
struct TPixelArea {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool isEmpty() const { return right <= left || bottom <= top; }
};

class TGlyphAtlas {
public:

    // cols x rows cells of cellW x cellH pixels; a blank picture and its texture (linear
    // filtering, no mipmaps, the published texture limits).
    TGlyphAtlas(int cols, int rows, int cellW, int cellH);
    ~TGlyphAtlas();
    TGlyphAtlas(const TGlyphAtlas&) = delete;
    TGlyphAtlas& operator=(const TGlyphAtlas&) = delete;

    int cols() const { return cols_; }
    int rows() const { return rows_; }
    int cellW() const { return cellW_; }
    int cellH() const { return cellH_; }
    int slotCount() const { return cols_ * rows_; }

    // A glyph in its cell. bitmap: 8-bit coverage rows of pitch bytes (pitch >= w), or null for
    // a glyph without a bitmap, which only advances the pen. A bitmap larger than the cell is
    // cut at the cell's edges so that it never reaches into a neighbour.
    void setGlyph(int slot, int w, int h, const uint8_t* bitmap, int pitch, int xOffset, int yOffset, int advance);
    // Two crossing diagonals over the whole cell; advance cellW + 2.
    void setPlaceholderGlyph(int slot);

    bool hasBitmap(int slot) const { return texCoords_[size_t(slot)][0].x != noBitmapMark; }
    const TGlyphMetrics& metrics(int slot) const { return metrics_[size_t(slot)]; }
    // Width and height of the slot's bitmap (for a glyph without one: its advance and 0).
    TGlyphPoint glyphSize(int slot) const { return corners_[size_t(slot)][2]; }
    const TGlyphPoint* texCoords(int slot) const { return texCoords_[size_t(slot)].data(); }
    const TGlyphPoint* corners(int slot) const { return corners_[size_t(slot)].data(); }
    // The four corners of the slot's quad with the pen at (penX, penY): corner i is
    // (penX + xOffset + corners[i].x, penY + yOffset + corners[i].y) with texCoords[i].
    void glyphQuad(int slot, TGlyphVertex out[4], float penX, float penY) const;

    const TImageData& image() const { return image_; }
    TTexture& texture() { return *texture_; }
    const TTexture& texture() const { return *texture_; }

    // The part of the picture written since the last takeDirtyArea (empty when none).
    const TPixelArea& dirtyArea() const { return dirty_; }
    TPixelArea takeDirtyArea();

private:
    // The first texture coordinate of a slot without a bitmap (space): never drawn.
    static constexpr float noBitmapMark = 99.0f;

    void markDirty(int left, int top, int right, int bottom);

    int cols_;
    int rows_;
    int cellW_;
    int cellH_;
    TImageData image_;
    std::unique_ptr<TTexture> texture_;
    std::vector<std::array<TGlyphPoint, 4>> texCoords_;
    std::vector<std::array<TGlyphPoint, 4>> corners_;
    std::vector<TGlyphMetrics> metrics_;
    TPixelArea dirty_;
};
