/*
 * Fills a grid of equal cells in one picture with glyph bitmaps and keeps, for each cell, what is
 * needed to draw it as a textured quad. Writing a glyph stores its metrics, texture coordinates
 * and corners, then its pixels, and widens a single dirty rectangle. Whoever uploads the picture
 * takes that rectangle, which empties it.
 */
#include "render/font/TGlyphAtlas.h"

#include <algorithm>
#include <cstring>

#include "render/texture/TTexture.h"

TGlyphAtlas::TGlyphAtlas(int cols, int rows, int cellW, int cellH)
    : cols_(std::max(1, cols)), rows_(std::max(1, rows)), cellW_(std::max(1, cellW)), cellH_(std::max(1, cellH)) {
    // The texture is given a pointer to image_, so the picture is created first; image_ is also
    // declared first and therefore outlives the texture.
    image_.create(cols_ * cellW_, rows_ * cellH_, true);
    texture_ = std::make_unique<TTexture>(&image_, true, false);
    texture_->setWrap(twClampToEdge, twClampToEdge);
    const size_t slots = size_t(slotCount());
    texCoords_.resize(slots);
    corners_.resize(slots);
    metrics_.resize(slots);
    for (auto& t : texCoords_)
        t[0].x = noBitmapMark;
}

// Defined here because the unique_ptr needs the complete TTexture, which the header only declares.
TGlyphAtlas::~TGlyphAtlas() = default;

void TGlyphAtlas::setGlyph(int slot, int w, int h, const uint8_t* bitmap, int pitch, int xOffset, int yOffset,
                           int advance) {
    if (slot < 0 || slot >= slotCount())
        return;
    const size_t s = size_t(slot);
    metrics_[s] = TGlyphMetrics{xOffset, yOffset, advance};
    auto& tex = texCoords_[s];
    auto& corner = corners_[s];
    if (!bitmap || w <= 0 || h <= 0) {
        tex = {};
        tex[0].x = noBitmapMark;
        corner = {};
        corner[2] = TGlyphPoint{float(bitmap ? 0 : w), float(bitmap ? 0 : h)};
        return;
    }
    // The uncut width is kept because the source rows are still that long after w is limited to
    // the cell.
    const int srcW = w;
    w = std::min(w, cellW_);
    h = std::min(h, cellH_);
    const int col = slot % cols_;
    const int row = slot / cols_;
    const float uMax = texture_->uMax();
    const float vMax = texture_->vMax();
    // With 8 columns, uMax 1 and a glyph 8 wide in a 16 pixel cell of column 2, u runs from 2 / 8
    // = 0.25 to (0.5 + 2) / 8 = 0.3125.
    const float uLeft = float(col) * uMax / float(cols_);
    const float vTop = float(row) * vMax / float(rows_);
    const float uRight = uMax * (float(w) / float(cellW_) + float(col)) / float(cols_);
    const float vBottom = vMax * (float(h) / float(cellH_) + float(row)) / float(rows_);
    tex = {TGlyphPoint{uLeft, vTop}, TGlyphPoint{uLeft, vBottom}, TGlyphPoint{uRight, vBottom},
           TGlyphPoint{uRight, vTop}};
    corner = {TGlyphPoint{0, 0}, TGlyphPoint{0, float(h)}, TGlyphPoint{float(w), float(h)}, TGlyphPoint{float(w), 0}};

    if (image_.isEmpty())
        return;
    const int x0 = col * cellW_;
    const int y0 = row * cellH_;
    const size_t rowBytes = image_.rowBytes();
    uint8_t* base = image_.pixels() + size_t(y0) * rowBytes + size_t(x0) * 4;
    if (pitch < srcW)
        pitch = srcW;
    for (int y = 0; y < cellH_; ++y) {
        uint8_t* out = base + size_t(y) * rowBytes;
        // Clearing the full cell row, also below the glyph, removes what an earlier, larger glyph
        // left there.
        std::memset(out, 0, size_t(cellW_) * 4);
        if (y >= h)
            continue;
        const uint8_t* in = bitmap + size_t(y) * size_t(pitch);
        for (int x = 0; x < w; ++x) {
            out[x * 4 + 0] = 255;
            out[x * 4 + 1] = 255;
            out[x * 4 + 2] = 255;
            out[x * 4 + 3] = in[x];
        }
    }
    markDirty(x0, y0, x0 + cellW_, y0 + cellH_);
}

void TGlyphAtlas::setPlaceholderGlyph(int slot) {
    std::vector<uint8_t> bitmap(size_t(cellW_) * size_t(cellH_), 0);
    int d = 0;
    // In an 8 x 8 cell d runs 0, 1, 2, 3, 4, 3, 2, 1, and each row also marks the mirrored column
    // 7 - d. In a tall, narrow cell d can pass the right edge; those rows stay blank.
    for (int r = 0; r < cellH_; ++r) {
        if (d >= 0 && d < cellW_) {
            bitmap[size_t(r) * size_t(cellW_) + size_t(d)] = 255;
            bitmap[size_t(r) * size_t(cellW_) + size_t(cellW_ - 1 - d)] = 255;
        }
        d += r < cellH_ / 2 ? 1 : -1;
    }
    setGlyph(slot, cellW_, cellH_, bitmap.data(), cellW_, 0, 0, cellW_ + 2);
}

// The slot is not range-checked. Without a bitmap the first u is noBitmapMark, so ask hasBitmap
// before drawing the quad.
void TGlyphAtlas::glyphQuad(int slot, TGlyphVertex out[4], float penX, float penY) const {
    const size_t s = size_t(slot);
    const TGlyphMetrics& m = metrics_[s];
    for (size_t i = 0; i < 4; ++i)
        out[i] = TGlyphVertex{penX + float(m.xOffset) + corners_[s][i].x, penY + float(m.yOffset) + corners_[s][i].y,
                              texCoords_[s][i].x, texCoords_[s][i].y};
}

TPixelArea TGlyphAtlas::takeDirtyArea() {
    TPixelArea area = dirty_;
    dirty_ = TPixelArea();
    return area;
}

void TGlyphAtlas::markDirty(int left, int top, int right, int bottom) {
    // An empty area is replaced, not merged, or its zeros would stretch the result to the
    // picture's origin. Merging gives the bounding box, which may include untouched cells.
    if (dirty_.isEmpty()) {
        dirty_ = TPixelArea{left, top, right, bottom};
        return;
    }
    dirty_.left = std::min(dirty_.left, left);
    dirty_.top = std::min(dirty_.top, top);
    dirty_.right = std::max(dirty_.right, right);
    dirty_.bottom = std::max(dirty_.bottom, bottom);
}
