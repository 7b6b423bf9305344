/*
 * Keeps a column of text lines at a wanted length and draws the part that fits an area. Growing
 * and shrinking go through setCount, which lineAt calls on demand, while line only looks up.
 * Pointers handed out stay owned by the list and die when their line is cut off or cleared.
 */
#include "gui/TGuiTextLineList.h"

#include <algorithm>

#include "render/font/TFontTexture.h"

void TGuiTextLineList::setCount(int n, TFontTexture* font) {
    n = std::clamp(n, 0, maxLines);
    if (count() > n)
        items_.resize(size_t(n));
    while (count() < n) {
        auto text = std::make_unique<TGLText>();
        text->updateText(TString(), font);
        items_.push_back(std::move(text));
    }
}

void TGuiTextLineList::ensureCount(int n, TFontTexture* font) {
    if (n > 0)
        setCount(n, font);
}

TGLText* TGuiTextLineList::lineAt(int index, TFontTexture* font) {
    if (index < 0 || index >= maxLines)
        return nullptr;
    // On an empty list, index 5 makes six lines, 0 to 5.
    if (index >= count())
        setCount(index + 1, font);
    return items_[size_t(index)].get();
}

TGLText* TGuiTextLineList::line(int index) const {
    if (index < 0 || index >= count())
        return nullptr;
    return items_[size_t(index)].get();
}

int TGuiTextLineList::drawLines(TDrawList& list, const TRect& area, int first, TDrawColor color) {
    if (first < 0)
        first = 0;
    int y = area.y;
    int drawn = 0;
    list.pushClip(area);
    for (int i = first; i < count(); ++i) {
        TGLText& text = *items_[size_t(i)];
        TFontTexture* font = text.font();
        // Leaves by break rather than return, so that the clip pushed above is popped.
        if (!font)
            break;
        const int lineHeight = font->lineHeight();
        // With area height 50 and line height 16, lines end at 16, 32 and 48; a fourth would end
        // at 64, so three are drawn.
        if (lineHeight <= 0 || y + lineHeight > area.y + area.h)
            break;
        text.fitWidth(area.w);
        list.addText(*font, text.currentGlyphs(), float(area.x), float(y + font->baseline()), color);
        y += lineHeight;
        ++drawn;
    }
    list.popClip();
    return drawn;
}
