// A font face at one pixel size and its glyph pages. Characters get glyph slots in the order
// they are first used; each glyph is rendered by FreeType once into a cell of a page
// (TGlyphAtlas, at most 8 x 8 cells). Slot n lives in page n / perPage, cell n % perPage.
//
// A face without a font file (dummy) draws every character as a placeholder cross. A face
// whose file could not be loaded has no FreeType face and is not the dummy ("failed"): it
// gives no glyphs.
//
// GUI thread only. Nothing here calls OpenGL; the GL side uploads and draws the pages.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "foundation/TDynArray.h"
#include "foundation/TString.h"
#include "render/font/TGlyphAtlas.h"

struct FT_LibraryRec_;
struct FT_FaceRec_;
class TGuiQuadBuilder;
class TLogSink;
class TTexture;

// Deletes the OpenGL texture of a page that was uploaded (installed by the GL side).
using TGlyphTextureReleaser = std::function<void(TTexture&)>;

class TFontTexture {
public:

    // library: not owned, may be null (only the dummy face then works). An empty path makes
    // the dummy face.
    TFontTexture(FT_LibraryRec_* library, const TString& path, int pixelSize);
    ~TFontTexture();
    TFontTexture(const TFontTexture&) = delete;
    TFontTexture& operator=(const TFontTexture&) = delete;

    // Opens the face and sets the metrics and the page grid; log may be null.
    void loadFont(TLogSink* log);
    // Slot of the character (a UTF-16 code unit, or a code point beyond U+FFFF), rendering its
    // glyph on first use.
    int glyphSlot(int32_t character);
    // Clears slots; unless the face failed, appends the slot of every UTF-16 code unit of text.
    // A surrogate pair gives the character's slot followed by an empty slot of no advance.
    void toGlyphs(const TString& text, TDynArray<int32_t>& slots);
    // Sum of the advances and largest bitmap height.
    void measure(const TDynArray<int32_t>& slots, int& width, int& height) const;
    // Counts or writes the quads of slots into the builder; answers the glyphs placed.
    int layoutQuads(bool countOnly, const TDynArray<int32_t>& slots, TGuiQuadBuilder& builder);
    // A real face has a glyph for the character; false for the dummy and a failed face.
    bool hasGlyph(int32_t character) const;
    // Deletes every page, forgets every slot and increases the generation.
    void releasePages();
    // releasePages, then closes the FreeType face.
    void closeFace();

    // The page texture releaser used by releasePages (not owned; may be null).
    void setTextureReleaser(const TGlyphTextureReleaser* releaser) { releaser_ = releaser; }

    const TString& path() const { return path_; }
    int pixelSize() const { return pixelSize_; }
    bool hasFace() const { return face_ != nullptr; }
    bool isDummy() const { return dummy_; }
    // No FreeType face and not the dummy: draws nothing.
    bool failed() const { return !face_ && !dummy_; }
    int generation() const { return generation_; }
    int cols() const { return cols_; }
    int rows() const { return rows_; }
    int spaceAdvance() const { return spaceAdvance_; }
    int cellWidth() const { return cellWidth_; }
    int cellHeight() const { return cellHeight_; }
    int lineHeight() const { return lineHeight_; }
    int baseline() const { return baseline_; }

    int slotCount() const { return int(charCodes_.size()); }
    const std::vector<int32_t>& charCodes() const { return charCodes_; }
    int pageCount() const { return int(pages_.size()); }
    TGlyphAtlas* page(int index) { return pages_[size_t(index)].get(); }
    // The page and cell of a slot; null when the slot is not (or no longer) there.
    TGlyphAtlas* pageOfSlot(int slot, int& cell);
    const TGlyphAtlas* pageOfSlot(int slot, int& cell) const;

private:
    static constexpr int maxGridSide = 8;
    // Maximum texture size assumed while the renderer has not published its own.
    static constexpr int assumedMaxTextureSize = 1024;

    bool renderChar(int32_t character, int& error);
    void closeFreeTypeFace();

    FT_LibraryRec_* library_;
    TString path_;
    int pixelSize_;
    FT_FaceRec_* face_ = nullptr;
    std::vector<std::unique_ptr<TGlyphAtlas>> pages_;
    std::vector<int32_t> charCodes_;
    std::unordered_map<int32_t, int> slotOf_;
    int generation_ = 0;
    int cols_ = 0;
    int rows_ = 0;
    int spaceAdvance_;
    int cellWidth_;
    int cellHeight_;
    int lineHeight_;
    int baseline_ = 0;
    bool dummy_;
    const TGlyphTextureReleaser* releaser_ = nullptr;
};
