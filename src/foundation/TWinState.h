// The remembered geometry of a top-level window (position, size, maximised) between runs,
// stored in one configuration value such as "[dims=10, 20, 800, 600] [isMax=false]".
#pragma once

#include "foundation/TIniValueIO.h"
#include "foundation/TString.h"

// The window a state is applied to. The shell adapts its top-level wx window to this, so the
// state itself needs no GUI library.
class TWinStateWindow {
public:
    virtual ~TWinStateWindow() = default;
    virtual void getPosition(int& x, int& y) const = 0;
    virtual void getSize(int& w, int& h) const = 0;
    virtual bool isMaximized() const = 0;
    virtual void setSize(int w, int h) = 0;
    virtual void setPosition(int x, int y) = 0;
    // Centres the window on its parent, or on the screen when it has none.
    virtual void centre() = 0;
    virtual void maximize() = 0;
};

class TWinState {
public:
    // Notification kind of the idle tick, on which a bound window is followed.
    static constexpr int idleTickKind = 2;

    int x = 0, y = 0, w = 0, h = 0;  // the normal (not maximised) geometry
    int defaultW, defaultH;          // the size used when no dimensions are known
    bool defaultMax;                 // the maximised flag when the stored value has none
    bool isMax;
    bool hasDims = false;    // x, y, w, h hold a real geometry
    bool tracking = false;   // applied to the window, which is now followed
    TWinStateWindow* window = nullptr;  // set by the owner while the window exists

    TWinState(bool defaultMax, int defaultW, int defaultH);
    virtual ~TWinState();

    // restore true: puts the state onto the window; false: takes it from the window (only
    // while tracking).
    void apply(bool restore);
    // Reads the state from the key's value or writes it there.
    void exchange(TIniValueIO& store, const TString& key, bool load);
    // The owner forwards its notifications; the idle tick captures a bound window's state.
    virtual void onNotify(int kind);
    // Forgets the dimensions and the binding, so the next restore centres the window at the
    // default size again.
    void resetDims() {
        hasDims = false;
        tracking = false;
    }
};
