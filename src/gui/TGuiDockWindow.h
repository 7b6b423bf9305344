// The base of the panels that live in a leaf of the docking layout or float above the other
// windows with a title band: a grip to move the window and a close cross. The floating
// rectangle is kept while docked, so undocking puts the window back where it floated, and it is
// saved with the window's settings under "posSize".
#pragma once

#include "app/TGuiWidget.h"

class TIniValueIO;

class TGuiDockWindow : public TGuiWindow {
public:
    static constexpr int titleHeight = 16;

    explicit TGuiDockWindow(bool docked);

    void draw(TDrawList& list) override;
    void boundsChanged() override;
    // While floating the title band comes on top of the minimum height.
    void constrainBounds(TRect& rect) const override;
    void screenResized() override;
    int getLayer() const override { return docked() ? layerDocked : layerFloating; }
    void enterDock() override;

    // Title band handling: subclasses call it from mouseEvent after their own handling.
    void titleBarMouse(TGuiMouseEvent& e);
    // A docked window under the docking lock stays; else it floats (when docked) and closes.
    void closeWindow();
    // Reads or writes the floating rectangle as "posSize" ("x y w h").
    void posSizeIO(TIniValueIO& group, bool reading);
    // The floating title band and outline, or the bevel frame of a docked window.
    void drawTitleBar(TDrawList& list) const;

    bool closeHot() const { return closeHot_; }
    // Zones of the title band, in local coordinates (y down); w is the window width.
    static bool inTitleZone(int x, int y, int w) { return y >= 5 && y <= 12 && x > 4 && x < w - 4; }
    static bool inCloseZone(int x, int w) { return x >= w - 18 && x <= w - 7; }

private:
    bool closeHot_ = false;
};
