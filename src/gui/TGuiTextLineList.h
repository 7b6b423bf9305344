// The growable list of text lines through which GUI panels show a column of text: each entry is
// a TGLText made on demand for a given font and deleted when the list shrinks or is cleared.
// GUI thread only.
#pragma once

#include <memory>
#include <vector>

#include "foundation/TRect.h"
#include "render/TDrawList.h"
#include "render/font/TGLText.h"

class TFontTexture;

class TGuiTextLineList {
public:
    // Highest number of lines a list holds; a larger count or index is refused.
    static constexpr int maxLines = 1 << 22;

    // Appends empty lines for the font, or deletes from the end, until n lines remain (n is
    // taken into 0 .. maxLines). Existing lines keep their font and text.
    void setCount(int n, TFontTexture* font);
    // setCount only for a positive n.
    void ensureCount(int n, TFontTexture* font);
    // Line index, the list grown to it first; null for a negative index or one of maxLines or
    // more.
    TGLText* lineAt(int index, TFontTexture* font);
    // Deletes every line; the storage stays.
    void clear() { items_.clear(); }

    int count() const { return int(items_.size()); }
    // Line index when it exists, else null.
    TGLText* line(int index) const;

    // Lines from first on, one font line height apart from the area's top, as many as fit
    // whole; each shortened to the area's width when it is wider. Answers how many were drawn.
    int drawLines(TDrawList& list, const TRect& area, int first, TDrawColor color);

private:
    std::vector<std::unique_ptr<TGLText>> items_;
};
