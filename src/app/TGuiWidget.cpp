/*
 * Turns requests to move, redraw, dock or close a window into state flags plus calls to the window
 * manager. A rectangle change is clamped first, then stored, and unless it is immediate the
 * manager hears of it before and after. Redraw requests only raise a pending flag; the drawing
 * itself happens later, when the draw pass reaches the window and finds that flag set. Most
 * operations tolerate a missing manager by updating the widget's own state alone.
 */
#include "app/TGuiWidget.h"

#include <algorithm>

#include "app/TEnvironmentManager.h"
#include "render/TGLContextLock.h"

namespace {
const char* const dockKindNames[dockKindCount] = {"", "editArea", "partBin", "colBin", "srcWin"};
}

const char* dockKindName(int kind) { return kind >= 0 && kind < dockKindCount ? dockKindNames[kind] : ""; }

int dockKindOfName(const TString& name) {
    for (int i = 1; i < dockKindCount; ++i)
        if (name.equals(TString(dockKindNames[i]), true))
            return i;
    return dockKindNone;
}

// Grows to the minimum size first, because the position clamps depend on the final size. Without a
// manager only the minimum applies. An oversized rectangle is never shrunk, only positioned.
void TGuiWidget::constrainBounds(TRect& r) const {
    r.w = std::max(r.w, getMinWidth());
    r.h = std::max(r.h, getMinHeight());
    const TEnvironmentManager* env = environmentManager();
    if (!env)
        return;
    const int W = env->clientWidth(), H = env->clientHeight();
    if (r.w > W) {
        r.x = 0;
    } else {
        if (r.x + r.w > W)
            r.x = W - r.w;
        if (r.x < 0)
            r.x = 0;
    }
    // With y up, the top edge is y + h, so a window too tall for the canvas keeps its top visible
    // and overflows below: H = 600 and h = 700 give y = -100.
    if (r.h >= H) {
        r.y = H - r.h;
    } else {
        if (r.y < 0)
            r.y = 0;
        if (r.y + r.h > H)
            r.y = H - r.h;
    }
}

void TGuiWidget::invalidate() {
    if (closing_ || redrawPending_)
        return;
    invalidateCore();
}

// The flag is raised before the manager is told, so an invalidate() made during that call returns
// at once.
void TGuiWidget::invalidateCore() {
    redrawPending_ = true;
    if (TEnvironmentManager* env = environmentManager())
        env->windowInvalidated(this);
}

void TGuiWidget::invalidateOnIdle() {
    if (closing_)
        return;
    if (TEnvironmentManager* env = environmentManager())
        env->requestWindowRedraw(this);
}

bool TGuiWidget::setBounds(const TRect& proposed, bool immediate) {
    const TRect old = bounds_;
    TRect r = proposed;
    constrainBounds(r);
    const bool moved = r.x != old.x || r.y != old.y;
    const bool resized = r.w != old.w || r.h != old.h;
    if (!moved && !resized)
        return false;
    // A null env here silences both notifications for an immediate change, which also skips the
    // redraw request and boundsChanged().
    TEnvironmentManager* env = immediate ? nullptr : environmentManager();
    if (env)
        env->windowBoundsChanged(this, old, r, true);
    posChanged_ = moved;
    sizeChanged_ = resized;
    bounds_ = r;
    if (immediate)
        return true;
    if (!closing_ && !redrawPending_)
        invalidateCore();
    if (env)
        env->windowBoundsChanged(this, old, r, false);
    boundsChanged();
    return true;
}

// With yIsTop, y = 500 and a height of 200 put the bottom edge at 300.
bool TGuiWidget::setPos(int x, int y, bool yIsTop, bool immediate) {
    return setBounds(TRect(x, yIsTop ? y - bounds_.h : y, bounds_.w, bounds_.h), immediate);
}

bool TGuiWidget::moveToMouse(bool topAtMouse, bool immediate) {
    const TEnvironmentManager* env = environmentManager();
    if (!env)
        return false;
    return setPos(env->lastMouseX(), env->lastMouseY(), topAtMouse, immediate);
}

void TGuiWidget::undock() {
    if (!docked_)
        return;
    docked_ = false;
    bounds_ = floatRect_;
    if (TEnvironmentManager* env = environmentManager())
        env->undockWindow(this);
}

void TGuiWidget::close() {
    if (!closing_)
        closeCore();
}

// Marking the widget as closing before the call makes a nested close() or invalidate() do nothing.
void TGuiWidget::closeCore() {
    closing_ = true;
    if (TEnvironmentManager* env = environmentManager())
        env->closeWindow(this);
}

void TGuiWidget::retire() {
    beforeClose();
    {
        TGLContextLock lock;
        releaseGLObjects();
    }
    // A pending flag with no draw to follow also blocks the redraw request in setBounds().
    redrawPending_ = true;
    closing_ = true;
}

TString TGuiWidget::stateGroupName() const {
    if (!persistsState())
        return TString();
    return TString("winCfg" + std::to_string(stateNumber_));
}

bool TGuiWidget::showContextMenu(int x, int y) {
    TGuiContextMenu* menu = getContextMenu();
    if (!menu)
        return false;
    TEnvironmentManager* env = environmentManager();
    return env && env->openMenuAt(menu, x, y);
}

void TGuiWindow::drawIfPending(TDrawList& list) {
    if (renderIfPending(list))
        return;
    const TEnvironmentManager* env = environmentManager();
    if (env && env->frameRenderMethod() == frameMethodReUseFront)
        list.copyFromFront(bounds());
}

bool TGuiWindow::renderIfPending(TDrawList& list) { return redrawPending() && renderWindow(list); }

bool TGuiWindow::renderWindow(TDrawList& list) {
    setWaitsForBackground(false);
    if (usesWindowViewport())
        list.setViewport(bounds());
    // An OpenGL clear is limited by the scissor, not the viewport, so the scissor must come before
    // it.
    list.setScissor(bounds());
    list.clear(clearColor(), true, true);
    drawContent(list);
    return true;
}

TDrawColor TGuiPlaceholder::clearColor() const { return TDrawColor{58, 62, 70, 255}; }

void TGuiPlaceholder::drawContent(TDrawList& list) {
    // An empty panel with a frame, so the reserved area shows.
    const TRect r = clientRect();
    const bool editing = getLayer() == layerEditWindow;
    // Inset by 2 on each side, so a 400 x 200 panel fills 396 x 196 and the clear colour shows
    // around it.
    list.addRect(TRect(2, 2, r.w - 4, r.h - 4), editing ? TDrawColor{34, 36, 42, 255} : TDrawColor{72, 78, 88, 255});
    list.addFrame(r, TDrawColor{120, 128, 140, 255}, 1);
}
