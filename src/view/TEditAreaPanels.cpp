/*
 * Keeps an ordered list of panels floating over the editing area and passes placement, redraw
 * requests, mouse input and drawing on to them. The dirty flag ties these together: placing and
 * invalidating set it, and draw() paints the shown panels that carry it and then clears it. The
 * installer builds the whole set at the first notification that finds a current session, and hands
 * it to the environment manager.
 */
#include "view/TEditAreaPanels.h"

#include "app/TEnvironmentManager.h"
#include "render/TDrawList.h"
#include "render/TGuiMouseEvent.h"
#include "view/TDocInfoPanel.h"
#include "view/TLoadingNotice.h"
#include "view/TAnimTimelineCtrl.h"
#include "view/TModeHintPanel.h"
#include "view/TPanelSessionSource.h"
#include "view/TSessionToolbar.h"
#include "view/TSteppingPanel.h"

TEditAreaPanels::TEditAreaPanels(TPanelSessionSource* source, TFontTexture* font, TGuiPanelHost* host,
                                 TDocInfoSource* docInfo, TSessionToolbarSource* toolbar) {
    // The animation timeline joins this list (last) when it exists.
    addPanel(std::make_unique<TSteppingPanel>(source, font, host));
    addPanel(std::make_unique<TSessionToolbar>(toolbar, host));
    addPanel(std::make_unique<TDocInfoPanel>(docInfo, host));
    addPanel(std::make_unique<TLoadingNotice>(source, font, host));
    addPanel(std::make_unique<TModeHintPanel>(source, font, host));
    addPanel(std::make_unique<TAnimTimelineCtrl>(nullptr, host));  // in its own font
    placeAll();
    // Made while a session may already be current: each panel reads its state now.
    for (const auto& p : panels_)
        p->sync();
}

TEditAreaPanels::~TEditAreaPanels() = default;

void TEditAreaPanels::coveredRects(std::vector<TRect>& out) const {
    for (const auto& panel : panels_)
        if (panel->visible())
            out.push_back(panel->screenRect());
}

void TEditAreaPanels::addPanel(std::unique_ptr<TGuiPanelPlacer> panel) {
    if (panel)
        panels_.push_back(std::move(panel));
}

// The hover pointer refers to a panel in the list, so it is dropped before the panels are
// destroyed. The hovered panel gets no mouseLeave() here.
void TEditAreaPanels::clear() {
    hotPanel_ = nullptr;
    panels_.clear();
}

void TEditAreaPanels::placeAll() {
    for (const auto& p : panels_) {
        if (p->visible()) {
            p->place();
            p->updateScreenRect();
        }
        // Hidden panels are flagged too, so that draw() paints them once they are shown.
        p->setDirty(true);
    }
}

void TEditAreaPanels::invalidateRect(const TRect& rect) {
    for (const auto& p : panels_) {
        // A panel already flagged is painted by the next draw() that finds it shown, so it needs
        // no second request.
        if (p->dirty() || !p->screenRect().intersects(rect))
            continue;
        p->setDirty(true);
        if (p->visible())
            p->applyPlacement();
    }
}

void TEditAreaPanels::placePanels(bool noRedraw) {
    for (const auto& p : panels_) {
        if (p->dirty())
            continue;
        p->setDirty(true);
        if (!noRedraw && p->visible())
            p->applyPlacement();
    }
}

void TEditAreaPanels::refreshAll() {
    for (const auto& p : panels_)
        p->refresh();
}

void TEditAreaPanels::setHot(TGuiPanelPlacer* panel) {
    if (panel == hotPanel_)
        return;
    // The new panel is stored before the old one hears of the change, so code run from
    // mouseLeave() already sees the new hover.
    TGuiPanelPlacer* old = hotPanel_;
    hotPanel_ = panel;
    if (old)
        old->mouseLeave();
}

void TEditAreaPanels::mouseInput(TGuiMouseEvent& e, int x, int y) {
    TGuiPanelPlacer* found = nullptr;
    for (const auto& p : panels_) {
        const TRect& r = p->localRect();
        // The right and bottom edges lie outside: x 10 with width 20 covers 10 to 29. Where panels
        // overlap, the one earlier in the list gets the event.
        if (p->visible() && x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h) {
            found = p.get();
            break;
        }
    }
    if (found) {
        found->mouseEvent(e);
        // Set after the panel's own handling, so the event counts as handled whatever the panel
        // did with it.
        e.handled = true;
    }
    setHot(found);
}

void TEditAreaPanels::overlayMouse(TGuiMouseEvent& e, int x, int y, bool over) {
    if (over)
        mouseInput(e, x, y);
    else
        setHot(nullptr);
}

void TEditAreaPanels::draw(TDrawList& list, const TRect& editArea, int canvasWidth, int canvasHeight) {
    bool any = false;
    for (const auto& p : panels_)
        any = any || (p->visible() && p->dirty());
    // Leaves before the viewport and scissor are touched. With an empty area the flags stay set,
    // so the panels are painted once the area has a size.
    if (!any || editArea.w <= 0 || editArea.h <= 0)
        return;
    // The canvas viewport (the windows drawn later expect it), drawing clipped to the area.
    list.setViewport(TRect(0, 0, canvasWidth, canvasHeight));
    list.setScissor(editArea);
    for (const auto& p : panels_) {
        if (!p->visible() || !p->dirty())
            continue;
        p->draw(list);
        p->setDirty(false);
    }
}

TEditAreaPanelsInstaller::TEditAreaPanelsInstaller(TPanelSessionSource* source, TFontTexture* font)
    : source_(source ? source : &editManagerPanelSource()), font_(font) {
    subscribe(nkCurrentSession);
}

TEditAreaPanelsInstaller::TEditAreaPanelsInstaller(TPanelSessionSource* source, FontSource fontSource)
    : TEditAreaPanelsInstaller(source, static_cast<TFontTexture*>(nullptr)) {
    fontSource_ = std::move(fontSource);
}

// An overlay already in place ends the call, so later session changes do not build the panels
// again. A notification without a current session builds nothing and leaves the chance to the next
// one.
void TEditAreaPanelsInstaller::onNotify(TAppNotification* msg) {
    TEnvironmentManager* env = environmentManager();
    if (!msg || msg->kind() != nkCurrentSession || !env || env->editAreaOverlay())
        return;
    if (source_->currentSession().current)
        env->setEditAreaOverlay(std::make_unique<TEditAreaPanels>(source_, fontSource_ ? fontSource_() : font_));
}
