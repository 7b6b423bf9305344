#include "gui/TGuiColorTable.h"

#include "foundation/TIniValueIO.h"
#include "foundation/TString.h"

TGuiColorTable::TGuiColorTable() {
    for (int i = 0; i < count; ++i) {
        const TGuiColorKey& k = TRenderColors::key(i);
        colors_[i] = TVec4(k.r, k.g, k.b, k.a);
    }
}

void TGuiColorTable::colorsIO(TIniValueIO& group, bool load) {
    for (int i = 0; i < count; ++i) {
        const TGuiColorKey& k = TRenderColors::key(i);
        group.ioVec4(load, TString(k.name), colors_[i], nullptr, k.hasAlpha, 6, true, true);
        if (load && !k.hasAlpha)
            colors_[i].w = 1;
    }
    if (load && readHook_)
        readHook_(*this);
}

const TVec4* TGuiColorTable::find(const char* key) const {
    const int i = TRenderColors::keyIndex(key);
    return i < 0 ? nullptr : &colors_[i];
}

bool TGuiColorTable::color(const char* key, TVec4& rgba) const {
    const TVec4* c = find(key);
    if (!c)
        return false;
    rgba = *c;
    return true;
}

bool TGuiColorTable::editorBackgroundBlack() const {
    const TVec4* bg = find("editor_BG");
    return bg && bg->x == 0 && bg->y == 0 && bg->z == 0;
}
