#include "render/TRenderColors.h"

#include <cstring>

namespace {

struct DefaultColor {
    const char* key;
    float r, g, b;
};

// The defaults of the GUI colour table for the keys the renderer draws with.
constexpr DefaultColor kDefaults[] = {
    {"bevel0", 0.6f, 0.6f, 0.6f},
    {"bevel1", 0.7f, 0.7f, 0.7f},
    {"bevel2", 0.3f, 0.3f, 0.3f},
    {"bevel3", 0.9f, 0.9f, 0.9f},
    {"xAxis", 1, 0, 0},
    {"yAxis", 0, 1, 0},
    {"zAxis", 0, 0, 1},
    {"LDraw_altRenObjLoading", 0, 0, 1},
    {"LDraw_altRenObjPrepping", 0, 1, 0},
    {"LDraw_altRenObjPrepFail", 1, 1, 0},
    {"LDraw_altRenObjLoadFail", 1, 0, 0},
    {"LDraw_altRenObjMissing", 1, 0, 0},
    {"marker_frameStat", 0.4f, 0, 0.4f},
    {"marker_frameTemp", 0, 0.4f, 0.4f},
    {"marker_xScale", 0.8f, 0, 0},
    {"marker_yScale", 0, 0.8f, 0},
    {"marker_zScale", 0, 0, 0.8f},
    {"marker_xScaleAll", 0.6f, 0, 0},
    {"marker_yScaleAll", 0, 0.6f, 0},
    {"marker_zScaleAll", 0, 0, 0.6f},
    {"editor_partHot", 1, 0, 1},
    {"editor_partSel", 0, 1, 1},
    {"editor_partSel2DBorder", 1, 1, 1},
};

}  // namespace

bool TRenderColors::defaultColor(const char* key, TVec4& rgba) {
    if (!key)
        return false;
    for (const DefaultColor& d : kDefaults)
        if (std::strcmp(d.key, key) == 0) {
            rgba = TVec4(d.r, d.g, d.b, 1);
            return true;
        }
    return false;
}

TVec4 TRenderColors::color(const char* key) const {
    TVec4 c(0, 0, 0, 1);
    if (key && source_ && source_->color(key, c))
        return c;
    if (!defaultColor(key, c))
        c = TVec4(0, 0, 0, 1);
    return c;
}

TRenderColors& renderColors() {
    static TRenderColors colors;
    return colors;
}
