// The GUI colours the renderer and the widgets paint with, looked up by the colour table's key.
// The GUI colour table answers once it is plugged in (setSource); a key it does not know, or any
// key before it exists, gets the table's default.
//
// The keys themselves (name, default and whether the file carries alpha) are listed here once,
// in the order the GUI template exchanges them; the GUI colour table is built from this list.
//
// GUI thread only.
#pragma once

#include "foundation/TVector.h"

// The GUI colour table as the renderer reads it.
class TRenderColorSource {
public:
    virtual ~TRenderColorSource() = default;
    // Red, green, blue and alpha of a named GUI colour; false when the table has no such key.
    virtual bool color(const char* key, TVec4& rgba) const = 0;
};

// One key of the GUI colour table.
struct TGuiColorKey {
    const char* name;
    float r, g, b, a;
    bool hasAlpha;  // the file carries alpha; every other colour is opaque
};

class TRenderColors {
public:
    // The number of GUI colour keys.
    static constexpr int keyCount = 213;

    void setSource(const TRenderColorSource* source) { source_ = source; }
    const TRenderColorSource* source() const { return source_; }
    // The source's colour of the key, else the default; (0, 0, 0, 1) for a key of neither.
    TVec4 color(const char* key) const;
    // The GUI colour table's default of a key; false for an unknown key.
    static bool defaultColor(const char* key, TVec4& rgba);

    // The keys in exchange order; index 0 .. keyCount - 1.
    static const TGuiColorKey& key(int index);
    // The index of a key (exact case), -1 when unknown.
    static int keyIndex(const char* name);

private:
    const TRenderColorSource* source_ = nullptr;
};

// The renderer's colours (process-wide: the drawing helpers read them without a renderer).
TRenderColors& renderColors();
