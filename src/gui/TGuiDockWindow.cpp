/*
 * Gives a window its two states, docked and floating, and the title band that works only in the
 * floating one. Nearly every method branches on docked(): floating moves are copied into the
 * floating rectangle, while a docked window leaves that rectangle alone so it can be restored
 * later. Mouse events reach the band through titleBarMouse(), which closes the window, starts a
 * drag, or updates the hover flag that drawTitleBar() reads for the colour of the cross.
 */
#include "gui/TGuiDockWindow.h"

#include "app/TEnvironmentManager.h"
#include "foundation/TIniValueIO.h"
#include "gui/TGuiDrawHelpers.h"
#include "gui/TGuiMenuWindow.h"
#include "render/TGuiMouseEvent.h"

TGuiDockWindow::TGuiDockWindow(bool docked) { setDocked(docked); }

void TGuiDockWindow::draw(TDrawList& list) {
    if (renderIfPending(list))
        return;
    // A docked window keeps its pixels; a floating one may have been drawn over.
    const TEnvironmentManager* env = environmentManager();
    if (!docked() && env && env->frameRenderMethod() == frameMethodReUseFront)
        list.copyFromFront(bounds());
}

void TGuiDockWindow::boundsChanged() {
    // Skipped while docked, or the rectangle of the dock leaf would replace the remembered
    // floating one.
    if (!docked())
        setFloatRect(bounds());
}

void TGuiDockWindow::constrainBounds(TRect& rect) const {
    // A minimum height of 100 becomes 116 with the title band. The base class runs afterwards on
    // the raised height.
    if (!docked())
        rect.h = std::max(rect.h, getMinHeight() + titleHeight);
    TGuiWindow::constrainBounds(rect);
}

void TGuiDockWindow::screenResized() {
    if (!docked())
        setBounds(floatRect(), false);
}

void TGuiDockWindow::enterDock() {
    if (docked())
        return;
    setDocked(true);
    // bounds() must still be the floating rectangle here, before the layout places the window. The
    // early return above keeps a docked window from storing its docked bounds.
    setFloatRect(bounds());
}

void TGuiDockWindow::titleBarMouse(TGuiMouseEvent& e) {
    if (docked())
        return;
    const int w = bounds().w;
    bool overClose = false;
    if (inTitleZone(e.topX, e.topY, w)) {
        // With w = 200 the close zone covers x 182 to 193; the rest of the title zone is the grip.
        if (inCloseZone(e.topX, w)) {
            // A cursor other than 0 was already chosen by the subclass, so it stays along with its
            // hint.
            if (e.cursor == 0) {
                e.cursor = 6;
                e.hint = TString("Close window.");
            }
            if (!e.handled && e.kind == mouseLeftDown) {
                e.handled = true;
                if (!closing())
                    closeCore();
            }
            overClose = TGuiMenuPanel::hotTrackingAllowed();
        } else {
            if (e.cursor == 0) {
                e.cursor = 11;
                e.hint = TString("Move window.");
            }
            if (!e.handled && e.kind == mouseLeftDown)
                if (TEnvironmentManager* env = environmentManager())
                    env->beginDockDrag(e, this);
        }
    }
    // Repaints only when the hover state flips. Events outside the close zone arrive with
    // overClose false and so clear the highlight.
    if (overClose != closeHot_) {
        closeHot_ = overClose;
        if (!closing() && !redrawPending())
            invalidateCore();
    }
}

void TGuiDockWindow::closeWindow() {
    if (docked()) {
        const TEnvironmentManager* env = environmentManager();
        if (env && env->lockDocking())
            return;
        undock();
    }
    if (!closing())
        closeCore();
}

void TGuiDockWindow::posSizeIO(TIniValueIO& group, bool reading) {
    // A floating window's own rectangle is its floating one.
    TRect r = docked() || reading ? floatRect() : bounds();
    const TRect def = r;
    group.ioRect(reading, TString("posSize"), r, &def);
    if (reading)
        setFloatRect(r);
}

void TGuiDockWindow::drawTitleBar(TDrawList& list) const {
    const int w = bounds().w, h = bounds().h;
    if (docked()) {
        addBevelFrame(list, w, h);
        return;
    }
    list.addRect(TRect(0, 0, w - 1, titleHeight), guiDrawColor("dockWinCap_BG"));
    const TDrawColor details = guiDrawColor("dockWinCap_Details");
    // Six grip lines, at y 3, 5, 7, 9, 11 and 13, ending 4 pixels left of the cross. The added 0.5
    // puts each line on pixel centres.
    for (int y = 3; y <= 13; y += 2)
        list.addLine(6.5f, y + 0.5f, w - 22 + 0.5f, y + 0.5f, details);
    const TDrawColor cross = guiDrawColor(closeHot_ ? "dockWinCap_CloseBtnHot" : "dockWinCap_CloseBtn");
    list.addLine(w - 18 + 0.5f, 3.5f, w - 6 + 0.5f, 15.5f, cross);
    list.addLine(w - 18 + 0.5f, 15.5f, w - 6 + 0.5f, 3.5f, cross);
    const TDrawColor frame = guiDrawColor("dockWin_Frame");
    list.addLine(0.f, titleHeight + 0.5f, float(w), titleHeight + 0.5f, frame);
    list.addFrame(TRect(0, 0, w, h), frame);
}
