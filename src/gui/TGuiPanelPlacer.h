// The small panels that float over the editing area (no windows of their own): their
// visibility, their anchoring to the area and their redraw requests. The editing area's panel
// container owns them, draws them in the area's pixels (origin top-left, y down) and routes
// the mouse to them.
//
// GUI thread only.
#pragma once

#include "app/TNotifyHub.h"
#include "foundation/TRect.h"

class TDrawList;
struct TGuiMouseEvent;

// What a panel needs of the window manager.
class TGuiPanelHost {
public:
    virtual ~TGuiPanelHost() = default;
    // The editing area in canvas pixels, origin bottom-left.
    virtual TRect editAreaRect() const = 0;
    // Draws the canvas rectangle (origin bottom-left) again.
    virtual void redrawRect(const TRect& canvasRect) = 0;
    // Whether hovered items may be highlighted.
    virtual bool hoverHighlight() const { return true; }
};

// The global window manager as panel host.
TGuiPanelHost& envPanelHost();

// Anchor kinds of placeByKind.
enum TPanelAnchor : int {
    paTopLeft = 0,
    paTopRight = 1,
    paTopRightLow = 2,
    paBottomCentreRight = 3,
    paBottomRight = 4,
    paBottomCentre = 5,
    paCentre50 = 6,
    paCentre70 = 7,
};

class TGuiPanelPlacer : public TNotifyClient {
public:
    // host: null takes the window manager's. Subscribes to kind 9 (editing area moved).
    explicit TGuiPanelPlacer(TGuiPanelHost* host = nullptr);
    ~TGuiPanelPlacer() override = default;

    // Kind 9 re-places a shown panel and asks for its redraw; a hidden one is only flagged.
    void onNotify(TAppNotification* msg) override;
    // Computes localRect.
    virtual void place() = 0;
    // Records the panel in editing-area pixels.
    virtual void draw(TDrawList& list) = 0;
    virtual void mouseEvent(TGuiMouseEvent& e) { (void)e; }
    virtual void mouseLeave() {}
    // Drops cached drawing state (colours or fonts reloaded).
    virtual void refresh() {}
    // Reads again what decides visibility and content, as the panel's notifications do (a
    // panel made while its state already holds).
    virtual void sync() {}

    // Left and top of localRect from the anchor table and the current size; other kinds keep
    // the position.
    void placeByKind(int kind);
    // screenRect from localRect and the editing area.
    void updateScreenRect();
    // Asks for a redraw of screenRect.
    void applyPlacement();
    void setVisible(bool show, bool redraw);

    bool visible() const { return visible_; }
    bool dirty() const { return dirty_; }
    void setDirty(bool dirty) { dirty_ = dirty; }
    const TRect& screenRect() const { return screenRect_; }
    const TRect& localRect() const { return localRect_; }
    TGuiPanelHost& host() const { return *host_; }

protected:
    // place, updateScreenRect, flagged, and the redraw request.
    void replace();
    void setLocalSize(int width, int height) {
        localRect_.w = width;
        localRect_.h = height;
    }

    bool visible_ = true;
    bool dirty_ = true;
    TRect screenRect_;
    TRect localRect_;

private:
    TGuiPanelHost* host_;
};
