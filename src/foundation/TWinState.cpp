/*
 * Carries a window's geometry between a stored text value and a live window. Values loaded by
 * exchange reach the window through apply(true), which also starts tracking; from then on idle
 * ticks copy the window's geometry back into the fields, and exchange with load false writes them
 * out. Before apply(true) a tick changes nothing, so loaded values survive until they are used.
 */
#include "foundation/TWinState.h"

TWinState::TWinState(bool defaultMax, int defaultW, int defaultH)
    : defaultW(defaultW), defaultH(defaultH), defaultMax(defaultMax), isMax(defaultMax) {}

TWinState::~TWinState() = default;

void TWinState::apply(bool restore) {
    if (!window)
        return;
    if (!restore) {
        if (!tracking)
            return;
        if (window->isMaximized()) {
            isMax = true;  // keep the last normal geometry
        } else {
            isMax = false;
            window->getPosition(x, y);
            window->getSize(w, h);
        }
        return;
    }
    tracking = true;
    if (!hasDims) {
        w = defaultW;
        h = defaultH;
        window->setSize(w, h);
        window->centre();
        // The window decides where centring puts it, so the position is read back before hasDims
        // marks the geometry as real.
        window->getPosition(x, y);
        hasDims = true;
    } else {
        // A stored size that cannot show a window (a value cut short) takes the default size.
        if (w <= 0 || h <= 0) {
            w = defaultW;
            h = defaultH;
        }
        window->setSize(w, h);
        window->setPosition(x, y);
    }
    // Maximising comes last, so that the size and position set above are the normal geometry to
    // return to.
    if (isMax)
        window->maximize();
}

void TWinState::exchange(TIniValueIO& store, const TString& key, bool load) {
    static const TString dimsKey(u"dims");
    static const TString isMaxKey(u"isMax");
    int dims[4] = {x, y, w, h};
    TIniValueIO sub(false);
    if (load) {
        TString text;
        store.ioString(true, key, text, TString());
        sub.fromBracketText(text);
        if (sub.hasKey(dimsKey)) {
            const int defs[4] = {x, y, w, h};
            sub.ioIntArray(true, dimsKey, dims, 4, defs, ", ");
            x = dims[0];
            y = dims[1];
            w = dims[2];
            h = dims[3];
            hasDims = true;
        } else {
            hasDims = false;
        }
        isMax = sub.getBool(isMaxKey, defaultMax);
        return;
    }
    // Without dimensions the isMax flag is left out as well.
    if (hasDims) {
        sub.ioIntArray(false, dimsKey, dims, 4, nullptr, ", ");
        sub.setBool(isMaxKey, isMax);
    }
    store.setValue(key, sub.toBracketText());
}

void TWinState::onNotify(int kind) {
    if (kind == idleTickKind && window)
        apply(false);
}
