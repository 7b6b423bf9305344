// The colours of the OpenGL-drawn GUI and the editing overlays: 213 named RGBA colours, each
// with a built-in default and a key in the "colors" group of the GUI template ("main.gui").
// The keys, their order and defaults are those of TRenderColors; plugged into renderColors()
// as its source, the table is what every drawing helper reads.
//
// GUI thread only.
#pragma once

#include <functional>

#include "foundation/TVector.h"
#include "render/TRenderColors.h"

class TIniValueIO;

class TGuiColorTable : public TRenderColorSource {
public:
    static constexpr int count = TRenderColors::keyCount;

    // Every colour at its default.
    TGuiColorTable();

    // Reads (load) or writes every colour from or to the "colors" key group, in key order.
    // Reading: R G B (and A for the translucent colours), "." or "," as decimal separator; a
    // missing or unreadable component keeps its value, an opaque colour's alpha is always 1.
    // Writing: six decimals with trailing zeros trimmed. After a read the read hook is told.
    void colorsIO(TIniValueIO& group, bool load);

    const TVec4& at(int index) const { return colors_[index]; }
    TVec4& at(int index) { return colors_[index]; }
    // The colour of a key; null for an unknown key.
    const TVec4* find(const char* key) const;
    bool color(const char* key, TVec4& rgba) const override;

    // Whether R, G and B of "editor_BG" are all exactly 0 (XOR grid lines only work on black).
    bool editorBackgroundBlack() const;
    // Told after every read (the editing settings check their XOR grid lines there).
    void setReadHook(std::function<void(const TGuiColorTable&)> hook) { readHook_ = std::move(hook); }

private:
    TVec4 colors_[count];
    std::function<void(const TGuiColorTable&)> readHook_;
};
