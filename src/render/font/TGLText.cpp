/*
 * Keeps a text, its glyph slots and its measured size in step with a font face. Edits only mark
 * the cached slots and size as stale; the slots are made again by the next call that needs them.
 * Shortening works on the stored text itself, so the full text is lost. Drawing takes a counting
 * call, which refreshes the slots, then a writing call that reuses them.
 */
#include "render/font/TGLText.h"

#include "render/font/TFontTexture.h"
#include "render/font/TGuiQuadBuilder.h"

namespace {

bool textIsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool textIsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

TGLText::~TGLText() = default;

// A face's generation starts at 0 and increases, so -1 matches none and forces new slots; a width
// of -1 makes fitWidth measure first.
void TGLText::invalidate() {
    glyphGeneration_ = -1;
    width_ = -1;
    height_ = -1;
}

void TGLText::setText(const TString& text) {
    if (text == text_)
        return;
    text_ = text;
    invalidate();
}

bool TGLText::updateText(const TString& text, TFontTexture* face) {
    // Compared before setText overwrites text_.
    const bool changed = text != text_;
    setText(text);
    if (face && face != font_) {
        font_ = face;
        invalidate();
    }
    return changed;
}

void TGLText::setChar(int index, char16_t unit) {
    if (index < 0 || index >= text_.length() || text_[index] == unit)
        return;
    text_.str()[size_t(index)] = unit;
    invalidate();
}

void TGLText::refreshGlyphs() {
    if (!font_ || glyphGeneration_ == font_->generation())
        return;
    font_->toGlyphs(text_, glyphs_);
    glyphGeneration_ = font_->generation();
}

bool TGLText::faceUsable() const { return font_ && !font_->failed(); }

void TGLText::getSize() {
    if (!font_) {
        width_ = height_ = 0;
        return;
    }
    refreshGlyphs();
    font_->measure(glyphs_, width_, height_);
}

int TGLText::measuredWidth() {
    getSize();
    return width_ > 0 ? width_ : 0;
}

const TDynArray<int32_t>& TGLText::currentGlyphs() {
    refreshGlyphs();
    return glyphs_;
}

int TGLText::fitWidth(int maxWidth) {
    if (width_ < 0)
        getSize();
    if (maxWidth <= 0 || maxWidth >= width_)
        return width_;
    const int n = text_.length();
    // One character (a pair of surrogates is one too) is never shortened.
    if (n < 2 || (n == 2 && textIsHighSurrogate(text_[0]) && textIsLowSurrogate(text_[1])))
        return width_;
    std::u16string& units = text_.str();
    units[size_t(n - 1)] = u'.';
    if (n > 2) {
        units[size_t(n - 2)] = u'.';
        // No half of a character pair in front of the dots.
        if (textIsHighSurrogate(units[size_t(n - 3)]))
            units.erase(size_t(n - 3), 1);
    }
    invalidate();
    getSize();
    if (n == 2)
        return width_;
    // Each round removes the character in front of the two dots: "Hel.." has length 5, so index 2
    // goes and "He.." is left. At length 2 the loop ends even if the dots are still too wide.
    while (text_.length() > 2 && maxWidth < width_) {
        size_t cut = size_t(text_.length() - 3);
        size_t count = 1;
        if (cut > 0 && textIsLowSurrogate(units[cut]) && textIsHighSurrogate(units[cut - 1])) {
            --cut;
            count = 2;
        }
        units.erase(cut, count);
        invalidate();
        getSize();
    }
    return width_;
}

bool TGLText::buildQuads(bool countOnly, TGuiQuadBuilder& builder) {
    if (!faceUsable())
        return false;
    if (countOnly)
        refreshGlyphs();
    if (countOnly)
        return font_->layoutQuads(true, glyphs_, builder) > 0;
    // Glyph offsets are relative to the baseline, so the pen moves down to it for writing and is
    // put back for the caller.
    const float penY = builder.penY();
    builder.setPenY(penY + float(font_->baseline()));
    const int written = font_->layoutQuads(false, glyphs_, builder);
    builder.setPenY(penY);
    return written > 0;
}
