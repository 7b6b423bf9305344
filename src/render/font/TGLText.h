// One piece of GUI text drawn with a font face: the text, the glyph slots of its UTF-16 code
// units and its measured size. The slots are made again only when the text or the face
// changed, or when the face's pages were released (its generation moved on). No OpenGL here:
// widgets put the glyphs into a draw list (TDrawList::addText); render/gl/TGLTextDraw draws
// them directly.
#pragma once

#include <cstdint>

#include "foundation/TDynArray.h"
#include "foundation/TString.h"

class TFontTexture;
class TGuiQuadBuilder;

class TGLText {
public:
    TGLText() = default;
    virtual ~TGLText();
    TGLText(const TGLText&) = default;
    TGLText& operator=(const TGLText&) = default;

    // A text that differs (case counts) replaces the old one.
    void setText(const TString& text);
    // As setText; a given face other than the current one replaces it. Answers whether the
    // text changed.
    bool updateText(const TString& text, TFontTexture* face);
    // Replaces the code unit at index when the index is inside the text.
    void setChar(int index, char16_t unit);
    // Measures width (sum of advances) and height (largest bitmap height); 0 x 0 without a face.
    void getSize();
    // getSize, answering the width (0 without a face).
    int measuredWidth();
    // Shortens the text in place until it fits maxWidth, ending it in "." or ".."; answers the
    // width. A text of one code unit, and a maxWidth of 0 or less, change nothing.
    int fitWidth(int maxWidth);
    // Counting pass (refreshes the slots) or writing pass of the builder; answers whether any
    // glyph was counted or written.
    bool buildQuads(bool countOnly, TGuiQuadBuilder& builder);

    // The slots for the face's current pages (made again when the text, face or generation
    // changed).
    const TDynArray<int32_t>& currentGlyphs();

    TFontTexture* font() const { return font_; }
    const TString& text() const { return text_; }
    const TDynArray<int32_t>& glyphs() const { return glyphs_; }
    int glyphGeneration() const { return glyphGeneration_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    void invalidate();
    void refreshGlyphs();
    bool faceUsable() const;

    TFontTexture* font_ = nullptr;  // not owned
    TString text_;
    int glyphGeneration_ = -1;
    TDynArray<int32_t> glyphs_;
    int width_ = -1;
    int height_ = -1;
};
