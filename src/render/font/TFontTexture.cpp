/*
 * Renders characters with FreeType on first use and stores them in atlas pages. glyphSlot numbers
 * characters in the order they are first asked for, and that number alone gives page and cell.
 * toGlyphs turns text into slots, which measure and layoutQuads then read back through pageOfSlot.
 * loadFont has to run first, because it fixes the cell size and the grid that all slot arithmetic
 * uses. releasePages restarts the numbering and raises generation_, so slots kept from before are
 * no longer valid.
 */
#include "render/font/TFontTexture.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H

#include <algorithm>
#include <cmath>

#include "foundation/TLogManager.h"
#include "foundation/platform/FileSys.h"
#include "render/font/TGuiQuadBuilder.h"
#include "render/texture/TTexture.h"

namespace {

// Slot key of the second unit of a surrogate pair: no bitmap, no advance.
constexpr int32_t continuationKey = -1;

// The first half of a UTF-16 pair lies in D800 to DBFF, the second in DC00 to DFFF.
bool isHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Sizes beyond any texture side are cut before the cell sums can wrap.
int boundedPixelSize(int size) { return std::clamp(size, 1, 1 << 16); }

}  // namespace

TFontTexture::TFontTexture(FT_LibraryRec_* library, const TString& path, int pixelSize)
    : library_(library),
      path_(path),
      pixelSize_(boundedPixelSize(pixelSize)),
      spaceAdvance_(pixelSize_ / 4),
      cellWidth_(pixelSize_ + 4),
      cellHeight_(pixelSize_),
      lineHeight_(pixelSize_ + 4),
      dummy_(path.isEmpty()) {}

TFontTexture::~TFontTexture() { closeFace(); }

void TFontTexture::loadFont(TLogSink* log) {
    const std::string nativePath = zplat::toNativePath(path_.toUtf8());
    logIf(log, logLevelProgress, "Loading font file \"%s\" at size: %ipx", nativePath.c_str(), pixelSize_);
    if (dummy_) {
        baseline_ = 0;
        cellWidth_ = cellHeight_ = pixelSize_;
        lineHeight_ = pixelSize_ + 4;
        spaceAdvance_ = pixelSize_ / 4;
        // No page larger than a texture: such a dummy renders nothing.
        const int limit = textureLimits().maxTextureSize;
        // A dummy page holds a single cell with no gap, so a size equal to the texture limit still
        // fits. A grid of 0 makes glyphSlot return -1.
        cols_ = rows_ = pixelSize_ <= (limit > 0 ? limit : assumedMaxTextureSize) ? 1 : 0;
        return;
    }
    closeFreeTypeFace();
    if (!library_)
        return;
    FT_Face face = nullptr;
    const FT_Error openError = FT_New_Face(library_, nativePath.c_str(), 0, &face);
    if (openError) {
        if (openError == FT_Err_Unknown_File_Format)
            logIf(log, logLevelError, "Unknown file format.");
        else
            logIf(log, logLevelError, "Could not load font file.");
        if (face)
            FT_Done_Face(face);
        return;
    }
    face_ = face;
    // A width of 0 tells FreeType to use the height for both.
    if (FT_Set_Pixel_Sizes(face_, 0, FT_UInt(pixelSize_))) {
        logIf(log, logLevelError, "Could not select requested face size.");
        closeFreeTypeFace();
        return;
    }
    cellHeight_ = pixelSize_;
    cellWidth_ = pixelSize_ + 4;
    spaceAdvance_ = pixelSize_ / 4;
    lineHeight_ = pixelSize_ + 4;
    // The page grid first: a size whose cell does not fit a texture renders nothing.
    const int limit = textureLimits().maxTextureSize;
    const int m = limit > 0 ? limit : assumedMaxTextureSize;
    // Each cell takes 2 pixels more than its content, as in glyphSlot's pages. At size 16 and a
    // limit of 2048 that is 2048 / 22 = 93 columns and 2048 / 18 = 113 rows, before the cap.
    cols_ = std::min(m / (cellWidth_ + 2), maxGridSide);
    rows_ = std::min(m / (cellHeight_ + 2), maxGridSide);
    if (cols_ <= 0 || rows_ <= 0) {
        logIf(log, logLevelError, "Using %ix%i=%i chars per texture.", cols_, rows_, cols_ * rows_);
        closeFreeTypeFace();
        return;
    }

    int error = 0;
    int top = 0;
    if (renderChar('d', error)) {
        // Copied out because FreeType has one glyph slot per face, and rendering 'p' overwrites
        // it.
        top = face_->glyph->bitmap_top;
        if (renderChar('p', error)) {
            // Spare height once the rise of 'd' and the drop of 'p' are taken off; half of it,
            // rounded up, goes above the text. At size 16 with tops 12 and 9 and 12 rows for 'p',
            // o is 16 + 9 - 12 - 12 = 1 and the baseline 12 + 1 = 13. With nothing to spare the
            // baseline is the top of 'd'.
            const int o = pixelSize_ + face_->glyph->bitmap_top - top - int(face_->glyph->bitmap.rows);
            baseline_ = o > 0 ? top + (o + 1) / 2 : top;
            // Rendered last on purpose: the slot then holds the space, whose advance is read
            // below.
            renderChar(' ', error);
        }
    }
    if (error) {
        logIf(log, logLevelError, "Could not load or render freetype glyph, error %i", error);
        closeFreeTypeFace();
        return;
    }
    // FreeType advances are in 1/64 pixel, so 320 means 5 pixels.
    spaceAdvance_ = int(face_->glyph->advance.x / 64);

    logIf(log, logLevelInfo, "Using %ix%i=%i chars per texture.", cols_, rows_, cols_ * rows_);
}

// Leaves the result in face_->glyph until the next call. A character the font lacks is no error:
// FreeType renders the font's missing-glyph shape, and hasGlyph tells the difference.
bool TFontTexture::renderChar(int32_t character, int& error) {
    error = int(FT_Load_Char(face_, FT_ULong(character), FT_LOAD_RENDER));
    return error == 0;
}

int TFontTexture::glyphSlot(int32_t character) {
    const auto known = slotOf_.find(character);
    if (known != slotOf_.end())
        return known->second;
    if (failed() || cols_ <= 0 || rows_ <= 0)
        return -1;
    const int n = int(charCodes_.size());
    const int perPage = cols_ * rows_;
    // With 100 cells per page, slot 250 is cell 50 of page 2. Cell 0 means the earlier pages are
    // full, so a new one is started.
    const int cell = n % perPage;
    if (cell == 0) {
        if (dummy_)
            pages_.push_back(std::make_unique<TGlyphAtlas>(cols_, rows_, cellWidth_, cellHeight_));
        else
            pages_.push_back(std::make_unique<TGlyphAtlas>(cols_, rows_, cellWidth_ + 2, cellHeight_ + 2));
    }
    // Recorded before rendering, so a character that fails keeps its slot with a placeholder and
    // is not rendered again on each use.
    charCodes_.push_back(character);
    slotOf_.emplace(character, n);
    TGlyphAtlas& page = *pages_[size_t(n / perPage)];

    if (character == continuationKey) {
        page.setGlyph(cell, 0, 0, nullptr, 0, 0, 0, 0);
        return n;
    }
    if (dummy_) {
        page.setPlaceholderGlyph(cell);
        return n;
    }
    int error = 0;
    if (!renderChar(character, error)) {
        logIf(defaultLog(), logLevelError, "Could not load or render freetype glyph, error %i", error);
        page.setPlaceholderGlyph(cell);
        return n;
    }
    const FT_GlyphSlot glyph = face_->glyph;
    const FT_Bitmap& bm = glyph->bitmap;
    const int advance = int(glyph->advance.x / 64);
    if (!bm.buffer || bm.width == 0 || bm.rows == 0) {
        // Glyphs without a picture all advance by the width of the space, not by their own
        // advance.
        page.setGlyph(cell, spaceAdvance_, 0, nullptr, 0, 0, 0, spaceAdvance_);
        return n;
    }
    if (bm.pixel_mode == FT_PIXEL_MODE_GRAY && bm.pitch > 0) {
        // FreeType measures bitmap_top upwards from the baseline; the sign is turned because
        // offsets here run downwards.
        page.setGlyph(cell, int(bm.width), int(bm.rows), bm.buffer, bm.pitch, glyph->bitmap_left, -glyph->bitmap_top,
                      advance);
        return n;
    }
    // Other pixel modes (bitmap fonts, colour glyphs) as 8-bit coverage.
    FT_Bitmap gray;
    FT_Bitmap_Init(&gray);
    if (FT_Bitmap_Convert(library_, &bm, &gray, 1) == 0 && gray.buffer && gray.pitch > 0) {
        // Converted values run from 0 to levels - 1 and are stretched to 0 to 255: with 2 levels 1
        // becomes 255, with 16 levels 7 becomes 119. The minimum of 2 rules out a division by
        // zero.
        const int levels = std::max(2, int(gray.num_grays));
        for (unsigned r = 0; r < gray.rows; ++r)
            for (unsigned c = 0; c < gray.width; ++c) {
                uint8_t& v = gray.buffer[size_t(r) * size_t(gray.pitch) + c];
                v = uint8_t(std::min(255, int(v) * 255 / (levels - 1)));
            }
        page.setGlyph(cell, int(gray.width), int(gray.rows), gray.buffer, gray.pitch, glyph->bitmap_left,
                      -glyph->bitmap_top, advance);
    } else {
        page.setPlaceholderGlyph(cell);
    }
    // The converted bitmap has its own buffer, freed here after either branch.
    FT_Bitmap_Done(library_, &gray);
    return n;
}

void TFontTexture::toGlyphs(const TString& text, TDynArray<int32_t>& slots) {
    slots.clear();
    if (failed())
        return;
    const int n = text.length();
    for (int i = 0; i < n; ++i) {
        const char16_t u = text[i];
        if (isHighSurrogate(u) && i + 1 < n && isLowSurrogate(text[i + 1])) {
            // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The second unit gets
            // the empty continuation slot, so slot i still belongs to text unit i. A lone
            // surrogate is looked up as it stands.
            const int32_t cp = 0x10000 + ((int32_t(u) - 0xD800) << 10) + (int32_t(text[i + 1]) - 0xDC00);
            slots.add(glyphSlot(cp));
            slots.add(glyphSlot(continuationKey));
            ++i;
            continue;
        }
        slots.add(glyphSlot(int32_t(u)));
    }
}

TGlyphAtlas* TFontTexture::pageOfSlot(int slot, int& cell) {
    const TFontTexture& self = *this;
    return const_cast<TGlyphAtlas*>(self.pageOfSlot(slot, cell));
}

const TGlyphAtlas* TFontTexture::pageOfSlot(int slot, int& cell) const {
    const int perPage = cols_ * rows_;
    // Slots of -1 and numbers past the last character give null, and the callers skip them.
    if (slot < 0 || slot >= int(charCodes_.size()) || perPage <= 0) {
        cell = -1;
        return nullptr;
    }
    const size_t page = size_t(slot / perPage);
    if (page >= pages_.size()) {
        cell = -1;
        return nullptr;
    }
    cell = slot % perPage;
    return pages_[page].get();
}

void TFontTexture::measure(const TDynArray<int32_t>& slots, int& width, int& height) const {
    width = 0;
    height = 0;
    for (int i = 0; i < slots.count; ++i) {
        int cell = 0;
        const TGlyphAtlas* page = pageOfSlot(slots[i], cell);
        if (!page)
            continue;
        width += page->metrics(cell).advance;
        height = std::max(height, int(page->glyphSize(cell).y));
    }
}

int TFontTexture::layoutQuads(bool countOnly, const TDynArray<int32_t>& slots, TGuiQuadBuilder& builder) {
    int placed = 0;
    for (int i = 0; i < slots.count; ++i) {
        int cell = 0;
        TGlyphAtlas* page = pageOfSlot(slots[i], cell);
        if (!page)
            continue;
        const float a = float(page->metrics(cell).advance);
        // A negative limit means none. A glyph whose advance just reaches the limit is left out
        // too: pen 90 plus 10 stops at 100.
        if (builder.rightLimit() >= 0 && builder.penX() + a >= builder.rightLimit())
            break;
        // A glyph that starts left of 0 is skipped whole but still moves the pen: from -5 an
        // advance of 8 leads to 3, where the next one is drawn.
        if (builder.penX() < 0 || !page->hasBitmap(cell)) {
            builder.advancePen(a);
            continue;
        }
        // A batch draws from one page, so text that alternates between pages opens a new batch at
        // each change.
        if (page != builder.currentPage() || builder.currentBatch() < 0)
            builder.startBatch(page);
        if (countOnly) {
            builder.countQuad();
        } else if (TGlyphVertex* quad = builder.nextQuad()) {
            // Counting and drawing share all the steps around this one, so both passes break and
            // batch alike. When the builder has no quad left, the pen moves on and the glyph is
            // not counted.
            page->glyphQuad(cell, quad, builder.penX(), builder.penY());
        } else {
            builder.advancePen(a);
            continue;
        }
        builder.advancePen(a);
        ++placed;
    }
    return placed;
}

bool TFontTexture::hasGlyph(int32_t character) const {
    return face_ && FT_Get_Char_Index(face_, FT_ULong(character)) > 0;
}

void TFontTexture::releasePages() {
    // A GL name of 0 means the page was never uploaded, so there is no texture to release.
    for (const auto& page : pages_)
        if (releaser_ && *releaser_ && page->texture().glName() != 0)
            (*releaser_)(page->texture());
    pages_.clear();
    charCodes_.clear();
    slotOf_.clear();
    ++generation_;
}

void TFontTexture::closeFace() {
    releasePages();
    closeFreeTypeFace();
}

void TFontTexture::closeFreeTypeFace() {
    if (face_)
        FT_Done_Face(face_);
    // Cleared so that a second call does nothing, as when the destructor follows a failed
    // loadFont.
    face_ = nullptr;
}
