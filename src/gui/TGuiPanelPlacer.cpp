/*
 * Keeps floating panels anchored to the editing area and asks the host to repaint them. place()
 * sets localRect_, updateScreenRect() turns it into canvas pixels, and applyPlacement() sends the
 * result to the host, so the three must run in that order. A hidden panel skips them and is placed
 * when it is shown.
 */
#include "gui/TGuiPanelPlacer.h"

#include "app/TEnvironmentManager.h"

namespace {

class EnvPanelHost : public TGuiPanelHost {
public:
    TRect editAreaRect() const override {
        const TEnvironmentManager* env = environmentManager();
        return env ? env->editAreaRect() : TRect();
    }
    void redrawRect(const TRect& canvasRect) override {
        if (TEnvironmentManager* env = environmentManager())
            env->refreshRect(canvasRect);
    }
};

}  // namespace

TGuiPanelHost& envPanelHost() {
    static EnvPanelHost host;
    return host;
}

TGuiPanelPlacer::TGuiPanelPlacer(TGuiPanelHost* host) : host_(host ? host : &envPanelHost()) {
    subscribe(nkEditAreaRect);
}

void TGuiPanelPlacer::onNotify(TAppNotification* msg) {
    if (msg && msg->kind() == nkEditAreaRect)
        replace();
}

void TGuiPanelPlacer::replace() {
    // Nothing is lost by skipping the work here, because setVisible(true) computes both rectangles
    // anew.
    if (!visible_) {
        dirty_ = true;
        return;
    }
    place();
    updateScreenRect();
    dirty_ = true;
    applyPlacement();
}

void TGuiPanelPlacer::placeByKind(int kind) {
    const TRect area = host_->editAreaRect();
    // The size must be set before this call, since right, bottom and centre anchors subtract it: W
    // 800 and w 200 give paTopRight a left of 590.
    const int W = area.w, H = area.h, w = localRect_.w, h = localRect_.h;
    int left = localRect_.x, top = localRect_.y;
    switch (kind) {
        case paTopLeft: left = 10, top = 10; break;
        case paTopRight: left = W - w - 10, top = 10; break;
        case paTopRightLow: left = W - w - 10, top = 40; break;
        case paBottomCentreRight: left = (W - w) / 2 + 10, top = H - h - 10; break;
        case paBottomRight: left = W - w - 10, top = H - h - 10; break;
        case paBottomCentre: left = (W - w) / 2, top = H - h; break;
        case paCentre50: left = (W - w) / 2, top = 50; break;
        case paCentre70: left = (W - w) / 2, top = 70; break;
        default: break;
    }
    localRect_.x = left;
    localRect_.y = top;
}

void TGuiPanelPlacer::updateScreenRect() {
    const TRect area = host_->editAreaRect();
    // The y axis flips here: in an area at y 20 with height 600, a panel 100 high with top 10 gets
    // 20 + 600 - 10 - 100 = 510.
    screenRect_ = TRect(area.x + localRect_.x, area.y + area.h - localRect_.y - localRect_.h, localRect_.w,
                        localRect_.h);
}

void TGuiPanelPlacer::applyPlacement() { host_->redrawRect(screenRect_); }

void TGuiPanelPlacer::setVisible(bool show, bool redraw) {
    if (show == visible_)
        return;
    visible_ = show;
    if (show) {
        place();
        updateScreenRect();
    }
    // On hiding, screenRect_ still holds the last placement, so the request covers the spot being
    // vacated.
    if (redraw) {
        dirty_ = true;
        applyPlacement();
    }
}
