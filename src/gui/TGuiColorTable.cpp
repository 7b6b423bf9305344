/*
 * Holds the GUI colours in the index order of TRenderColors, so the defaults, the key group and
 * the lookup by key share one index. A load overwrites the entries in place, repairs alpha and
 * non-finite components entry by entry, and calls the read hook once at the end, when the whole
 * table is settled.
 */
#include "gui/TGuiColorTable.h"

#include <cmath>

#include "foundation/TIniValueIO.h"
#include "foundation/TLogManager.h"
#include "foundation/TString.h"

namespace {

// A component that is no finite number (40 digits read as infinity) keeps its value before the
// read; others are handed on as they are. False when something was refused.
bool finiteColour(TVec4& c, const TVec4& before) {
    bool fine = true;
    float* read[4] = {&c.x, &c.y, &c.z, &c.w};
    const float was[4] = {before.x, before.y, before.z, before.w};
    for (int i = 0; i < 4; ++i)
        if (!std::isfinite(*read[i])) {
            *read[i] = was[i];
            fine = false;
        }
    return fine;
}

}  // namespace

TGuiColorTable::TGuiColorTable() {
    for (int i = 0; i < count; ++i) {
        const TGuiColorKey& k = TRenderColors::key(i);
        colors_[i] = TVec4(k.r, k.g, k.b, k.a);
    }
}

void TGuiColorTable::colorsIO(TIniValueIO& group, bool load) {
    for (int i = 0; i < count; ++i) {
        const TGuiColorKey& k = TRenderColors::key(i);
        // Taken before ioVec4, which writes straight into the entry; finiteColour needs the old
        // components to put back.
        const TVec4 before = colors_[i];
        group.ioVec4(load, TString(k.name), colors_[i], nullptr, k.hasAlpha, 6, true, true);
        // Set before the finite check, so an opaque colour is never refused for its alpha.
        if (load && !k.hasAlpha)
            colors_[i].w = 1;
        if (load && !finiteColour(colors_[i], before))
            logMessage(defaultLog(), logLevelWarning, "Colour \"%s\" has a component that is no number, it was kept.",
                       k.name);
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
    // An exact test without alpha: a blue of 0.001 is not black here, although guiDrawColor rounds
    // it to 0.
    return bg && bg->x == 0 && bg->y == 0 && bg->z == 0;
}
