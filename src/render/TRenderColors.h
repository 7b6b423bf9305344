// The GUI colours the renderer paints with (markers, bounds, highlights, placeholders, bevels,
// axes), looked up by the colour table's key. The GUI colour table answers once it is plugged
// in (setSource); a key it does not know, or any key before it exists, gets the table's default.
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

class TRenderColors {
public:
    void setSource(const TRenderColorSource* source) { source_ = source; }
    const TRenderColorSource* source() const { return source_; }
    // The source's colour of the key, else the default; (0, 0, 0, 1) for a key of neither.
    TVec4 color(const char* key) const;
    // The GUI colour table's default of a key the renderer uses; false for any other key.
    static bool defaultColor(const char* key, TVec4& rgba);

private:
    const TRenderColorSource* source_ = nullptr;
};

// The renderer's colours (process-wide: the drawing helpers read them without a renderer).
TRenderColors& renderColors();
