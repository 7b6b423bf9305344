/*
 * Checks how window geometry is kept between runs: read from an ini value, applied to a window,
 * followed while the window is open, and written back. The usual order is exchange to load,
 * setting the window, apply(true) to place it and start tracking, idle ticks to copy its geometry,
 * apply(false) at closing and exchange to save. A fake window logs the calls made on it, so the
 * tests can check their order as well as the resulting numbers.
 */
#include "foundation/TWinState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A window on a 1920 x 1080 screen that records what was done to it.
class FakeWindow : public TWinStateWindow {
public:
    void getPosition(int& px, int& py) const override { px = x, py = y; }
    void getSize(int& pw, int& ph) const override { pw = w, ph = h; }
    bool isMaximized() const override { return maximized; }
    void setSize(int pw, int ph) override {
        w = pw, h = ph;
        calls.push_back("size " + std::to_string(pw) + "x" + std::to_string(ph));
    }
    void setPosition(int px, int py) override {
        x = px, y = py;
        calls.push_back("pos " + std::to_string(px) + "," + std::to_string(py));
    }
    // Uses the size set so far, so a caller has to set the size before centring: 400 x 200 lands
    // at (760, 440).
    void centre() override {
        x = (1920 - w) / 2, y = (1080 - h) / 2;
        calls.push_back("centre");
    }
    void maximize() override {
        maximized = true;
        calls.push_back("maximize");
    }

    int x = 5, y = 5, w = 100, h = 100;
    bool maximized = false;
    std::vector<std::string> calls;
};

// The fallback text tells a missing key apart from one stored with an empty value.
std::string stored(const TIniValueIO& s) { return s.getValue("windowState", "<missing>").toUtf8(); }

TEST(WinState, LoadingTable) {
    struct {
        const char* value;  // null: key missing
        bool hasDims;
        bool isMax;
        // Parts that are absent or unreadable keep the preset 7, 8, 9, 10, so "10, x, 800, 600"
        // leaves y at 8. Two numbers are enough to set hasDims. Without an isMax entry the
        // constructor's default, true here, applies; "True" with a capital reads as false, and the
        // order of the entries does not matter.
        int x, y, w, h;
    } cases[] = {
        {"", false, true, 7, 8, 9, 10},
        {nullptr, false, true, 7, 8, 9, 10},
        {"[isMax=true]", false, true, 7, 8, 9, 10},
        {"[isMax=false]", false, false, 7, 8, 9, 10},
        {"[dims=1, 2] [isMax=false]", true, false, 1, 2, 9, 10},
        {"[dims=10, 20, 800, 600] [isMax=false]", true, false, 10, 20, 800, 600},
        {"[dims=10, x, 800, 600]", true, true, 10, 8, 800, 600},
        {"[isMax=True] [dims=-5, -6, 7, 8]", true, false, -5, -6, 7, 8},
        {"garbage", false, true, 7, 8, 9, 10},
    };
    for (const auto& c : cases) {
        TWinState st(true, 800, 600);
        st.x = 7, st.y = 8, st.w = 9, st.h = 10;
        // Preset to the opposite of the expected answer, so loading has to set the flag itself.
        st.hasDims = !c.hasDims;
        TIniValueIO store;
        if (c.value)
            store.setValue("windowState", c.value);
        st.exchange(store, "windowState", true);
        const char* what = c.value ? c.value : "(missing)";
        EXPECT_EQ(st.hasDims, c.hasDims) << what;
        EXPECT_EQ(st.isMax, c.isMax) << what;
        EXPECT_EQ(std::vector<int>({st.x, st.y, st.w, st.h}), std::vector<int>({c.x, c.y, c.w, c.h})) << what;
    }
}

TEST(WinState, WritingStoresDimsOnlyWhenKnown) {
    TWinState st(true, 800, 600);
    TIniValueIO store(true);  // the outer store's omit flag does not matter
    st.exchange(store, "windowState", false);
    EXPECT_EQ(stored(store), "");
    EXPECT_TRUE(store.hasKey("windowState"));

    // isMax is written because it now differs from the constructor's default of true; in the write
    // above it equalled the default and was left out, though the key was still created.
    st.x = 10, st.y = 20, st.w = 800, st.h = 600;
    st.hasDims = true;
    st.isMax = false;
    st.exchange(store, "windowState", false);
    EXPECT_EQ(stored(store), "[dims=10, 20, 800, 600] [isMax=false]");

    // Other default sizes than in st, so the numbers read back can only come from the store.
    TWinState back(true, 1, 1);
    back.exchange(store, "windowState", true);
    EXPECT_TRUE(back.hasDims);
    EXPECT_FALSE(back.isMax);
    EXPECT_EQ(std::vector<int>({back.x, back.y, back.w, back.h}), std::vector<int>({10, 20, 800, 600}));
}

TEST(WinState, FirstRestoreCentresAtDefaultSize) {
    TWinState st(false, 400, 200);
    FakeWindow win;
    st.window = &win;
    // Nothing was loaded, so the default size is used and the window chooses its position, which
    // is then read back into st.
    st.apply(true);
    EXPECT_EQ(win.calls, (std::vector<std::string>{"size 400x200", "centre"}));
    EXPECT_TRUE(st.hasDims);
    EXPECT_TRUE(st.tracking);
    EXPECT_EQ(std::vector<int>({st.x, st.y, st.w, st.h}), std::vector<int>({760, 440, 400, 200}));
}

TEST(WinState, RestoreSetsSizePositionThenMaximises) {
    TWinState st(true, 800, 600);
    TIniValueIO store;
    store.setValue("windowState", "[dims=10, 20, 640, 480] [isMax=true]");
    st.exchange(store, "windowState", true);
    FakeWindow win;
    st.window = &win;
    // Maximising comes last, so the window already has its normal size and position to return to.
    st.apply(true);
    EXPECT_EQ(win.calls, (std::vector<std::string>{"size 640x480", "pos 10,20", "maximize"}));
}

TEST(WinState, SizeCutShortTakesTheDefaultSize) {
    TWinState st(false, 800, 600);
    TIniValueIO store;
    store.setValue("windowState", "[dims=30, 40]");
    st.exchange(store, "windowState", true);  // w and h stay 0
    FakeWindow win;
    st.window = &win;
    // A size of 0 counts as missing and is replaced by the default, while the stored position
    // still stands, so there is no centring.
    st.apply(true);
    EXPECT_EQ(win.calls, (std::vector<std::string>{"size 800x600", "pos 30,40"}));
}

TEST(WinState, IdleTicksFollowTheWindowAndKeepTheNormalGeometryWhenMaximised) {
    TWinState st(false, 800, 600);
    FakeWindow win;
    st.onNotify(TWinState::idleTickKind);  // no window: nothing
    st.window = &win;
    // Tracking starts with apply(true). A tick taken earlier would replace loaded geometry with
    // whatever the new window happens to have.
    st.onNotify(TWinState::idleTickKind);  // not applied yet: nothing
    EXPECT_FALSE(st.hasDims);

    st.apply(true);
    win.x = 50, win.y = 60, win.w = 1000, win.h = 700;
    st.onNotify(3);  // another kind: nothing
    EXPECT_EQ(st.w, 800);
    st.onNotify(TWinState::idleTickKind);
    EXPECT_EQ(std::vector<int>({st.x, st.y, st.w, st.h}), std::vector<int>({50, 60, 1000, 700}));
    EXPECT_FALSE(st.isMax);

    // Maximised and closed: the flag is kept with the geometry from before.
    win.maximized = true;
    // The full-screen numbers must not reach the stored geometry; only the maximised flag may
    // change on this tick.
    win.x = 0, win.y = 0, win.w = 1920, win.h = 1080;
    st.onNotify(TWinState::idleTickKind);
    st.apply(false);
    // Saving works without a window, from what the last ticks and apply(false) left in st.
    st.window = nullptr;
    TIniValueIO store;
    st.exchange(store, "consoleWinState", false);
    EXPECT_EQ(store.getValue("consoleWinState", "").toUtf8(), "[dims=50, 60, 1000, 700] [isMax=true]");

    // Forgets the geometry but not the maximised flag, so the next window is sized, centred and
    // then maximised.
    st.resetDims();
    FakeWindow again;
    st.window = &again;
    st.apply(true);
    EXPECT_EQ(again.calls, (std::vector<std::string>{"size 800x600", "centre", "maximize"}));
}

}  // namespace
