// The window manager's input dispatch: mouse records to the capturing window or the window
// under the mouse, the interactions it runs itself (divider drag, docking, window resize, drag
// operations) and keys to the window under the mouse, then to the global key chain.
#include <cstdlib>

#include "app/TAppNotification.h"
#include "app/TDragOp.h"
#include "app/TEnvironmentManager.h"
#include "app/TGuiWidget.h"
#include "app/TNotifyHub.h"
#include "render/TGuiInputEvent.h"
#include "render/TGuiMouseEvent.h"

namespace {

// Wheel, move and release records answer false, so in idle mode only these three kinds start a
// capture or close the other menu windows.
bool isPress(int kind) { return kind == mouseLeftDown || kind == mouseRightDown || kind == mouseMiddleDown; }

void postInput(int kind, TGuiWidget* first, TGuiWidget* second) {
    postOnHub<TGuiInputNotification>(kind, TGuiInputNotice{first, second});
}

// Holds the modal count raised while an input pass runs, so that a dialog opened by a handler
// leaves later events of the pass alone.
class InputPass {
public:
    explicit InputPass(TEnvironmentManager& env) : env_(env) { env_.holdModal(); }
    ~InputPass() { env_.releaseModal(); }
    InputPass(const InputPass&) = delete;
    InputPass& operator=(const InputPass&) = delete;

private:
    TEnvironmentManager& env_;
};

}  // namespace

// A null window leaves the record without local coordinates, which happens in a drag operation
// outside every window.
void TEnvironmentManager::fillFor(TGuiMouseEvent& e, const TGuiWidget* window) const {
    if (window)
        e.localise(window->bounds());
}

// The mode, the capture target and the awaited release go back together. The drag window, the drag
// operation and the divider state are not touched here: callers that used them clear them
// themselves.
void TEnvironmentManager::endMouseMode() {
    mouseMode_ = mouseIdle;
    captureWindow_ = nullptr;
    releaseCode_ = 0;
}

// Ends a capture on the awaited release, or on any later record that shows the button up already.
// The second test keeps a release that was never delivered from leaving the window captured. A
// code of 0 means that no release is awaited.
void TEnvironmentManager::releaseTest(const TGuiMouseEvent& e) {
    if (releaseCode_ == 0)
        return;
    const bool held = releaseCode_ == mouseLeftUp ? e.leftHeld : releaseCode_ == mouseRightUp ? e.rightHeld : e.middleHeld;
    if (e.kind == releaseCode_ || !held)
        endMouseMode();
}

void TEnvironmentManager::processInput(TGuiMouseEvent& e) {
    if (!hasCanvas() || modalCount_ > 0)
        return;
    InputPass pass(*this);
    // The pass has already raised the count by one, so 1 means that no dialog is open. Deleting
    // comes before the hit test, so that the rest of the pass starts from the windows that remain.
    if (closedWindows_.count() > 0 && modalCount_ == 1)
        deleteClosedWindows();
    TGuiWidget* w = windowAt(e.x, e.y, false);
    hoveredWindow_ = w;
    const bool raised = w && w->getLayer() > layerAbovePanels;
    e.prevHoverWidget = e.hoverWidget;
    e.hoverWidget = w;
    if (e.prevHoverWidget != w) {
        // The previous window may have been closed or deleted since the last record, so its
        // address is looked up in the list before it is called.
        if (e.prevHoverWidget && windows_.contains(e.prevHoverWidget))
            e.prevHoverWidget->mouseLeave();
        if (w)
            w->mouseEnter(e);
        postInput(nkHoverWindow, e.prevHoverWidget, w);
    }
    // A press closes the other menu windows first: a panel over the editing area may open one.
    const bool pressed = w && mouseMode_ == mouseIdle && isPress(e.kind);
    if (pressed && windowLinks_.buttonPressed)
        windowLinks_.buttonPressed(w);
    bool panelTook = false;
    if (editAreaOverlay_ && mouseMode_ == mouseIdle) {
        // The panels over the editing area see the pointer before the window under them.
        const TRect& a = editAreaRect_;
        const bool over = editArea_ && !raised && e.x >= a.x && e.x < a.x + a.w && e.y >= a.y && e.y < a.y + a.h;
        // Mouse and rectangle are both bottom-up, while the panels get y measured down from the
        // top of the area: with a.y 100, a.h 300 and the mouse at 380 they get 20. They are called
        // with over false too, so they also hear of a pointer outside the area or under a raised
        // window.
        editAreaOverlay_->overlayMouse(e, e.x - a.x, a.y + a.h - e.y, over);
        panelTook = e.handled;
    }
    // A capture or drag goes on outside every window.
    if (!panelTook && !w && mouseMode_ == mouseIdle)
        return;
    int dividerCursor = 0;
    // The value -1 matches no mode: an event the panels took skips the dispatch but still sets the
    // cursor and the last mouse position below.
    switch (panelTook ? -1 : mouseMode_) {
        case mouseIdle:
            idleDispatch(e, w, raised, dividerCursor);
            break;
        case mouseCapture:
            if (captureWindow_) {
                fillFor(e, captureWindow_);
                // A closing window gets no more events, yet the release test after it still runs,
                // so the capture ends normally.
                if (!captureWindow_->closing())
                    captureWindow_->mouseEvent(e);
            }
            // The handler may have changed the mode. If it closed the window or began a drag
            // operation, releaseCode_ is 0 by now and this call leaves the new mode alone.
            releaseTest(e);
            break;
        case mouseWaitRelease:
            releaseTest(e);
            break;
        case mouseDragOp:
            fillFor(e, w);
            if (e.kind == mouseLeftUp) {
                // Cleared first, so that the target's dropObject does not see a button release in
                // the record.
                e.kind = mouseNone;
                runDrop(e, w);
            } else if (e.kind == mouseRightDown || e.kind == mouseRightUp || e.kind == mouseMove ||
                       e.kind == mouseWheel) {
                if (w && !w->closing())
                    w->mouseEvent(e);
                // An unhandled record with the left button already up counts as the drop, for a
                // release that never arrived. The mode is tested again because the window's
                // handler may have cancelled the operation.
                if (!e.handled && !e.leftHeld && mouseMode_ == mouseDragOp)
                    runDrop(e, w);
            }
            break;
        case mouseDividerDrag:
            if (e.leftHeld && dividerDrag_.node) {
                // Layout trees measure y from the top and the mouse from the bottom, hence the
                // flip: at a height of 600, mouse y 450 becomes 150.
                dividerDrag_.node->dragDivider(dividerDrag_.index, e.x, clientHeight_ - e.y, clientHeight_);
                reapplyAllBounds();
                // Every window moved or resized: the frame methods that keep what was drawn
                // must draw them all again.
                requestRedraw(-1);
                postEnv(nkEditAreaRect, eoNone);
            } else {
                dividerDrag_ = DividerDrag();
                mouseMode_ = mouseIdle;
            }
            break;
        case mouseDockDrag:
            dockDragEvent(e);
            break;
        case mouseResize:
            resizeEvent(e);
            break;
        default:
            break;
    }
    // A divider's cursor wins over one set in the record by a handler, and that over the window's
    // own; 0 is left when nobody names one.
    const int cursor = dividerCursor ? dividerCursor : e.cursor ? e.cursor : w ? w->cursor() : 0;
    e.cursor = cursor;
    if (windowLinks_.setCursor)
        windowLinks_.setCursor(cursor);
    lastMouseX_ = e.x;
    lastMouseY_ = e.y;
}

// The caller returns early when idle without a window, so w is not null here. A divider hit comes
// before the window's own handling, since dividers lie between docked windows and must win near
// their edges.
void TEnvironmentManager::idleDispatch(TGuiMouseEvent& e, TGuiWidget* w, bool raised, int& dividerCursor) {
    const bool press = isPress(e.kind);
    bool dividerTest = true;
    if (press && dividerDrag_.active) {
        w->cancelHotTracking();
    } else {
        if (press && raised)
            bringToFront(w);
        if (press || e.kind == mouseWheel) {
            w->cancelHotTracking();
            w->activate();
        }
        // A raised window covers the dividers under it, so they are not tested there.
        dividerTest = !raised;
    }
    TViewLayout* layout = dividerTest ? activeLayout() : nullptr;
    if (layout) {
        int index = -1;
        // Tested on every idle record and not just on presses, so that hovering alone shows the
        // cursor and the hint.
        TViewLayout* node = layout->hitDivider(e.x, clientHeight_ - e.y, index);
        dividerDrag_.node = node;
        dividerDrag_.index = node ? index : -1;
        dividerDrag_.active = node && e.kind == mouseLeftDown;
        if (node) {
            // The codes agree with beginWindowResize: 2 for an edge moving in x, 3 for one moving
            // in y. In a node of another kind, divider 0 moves in x and the others in y.
            dividerCursor = node->kind() == layoutVer ? 2 : node->kind() == layoutHor ? 3 : index == 0 ? 2 : 3;
            e.hint = TString("Resize views.");
            if (e.kind == mouseLeftDown) {
                mouseMode_ = mouseDividerDrag;
                e.handled = true;
                return;
            }
        }
    }
    if (e.handled)
        return;
    if (e.kind == mouseRightDown && !w->handlesRightButton()) {
        // Returning once the menu is open skips the capture below, so no release of the right
        // button is awaited.
        if (w->showContextMenu(e.x, e.y)) {
            e.handled = true;
            return;
        }
    }
    if (press) {
        // Set before the window sees the press, because its handler may call beginDockDrag,
        // beginWindowResize or beginDragOp, whose mode must replace this one. The release code
        // relies on each button's up kind being its down kind plus one.
        mouseMode_ = mouseCapture;
        captureWindow_ = w;
        releaseCode_ = e.kind + 1;
    }
    fillFor(e, w);
    if (!w->closing())
        w->mouseEvent(e);
}

void TEnvironmentManager::runDrop(TGuiMouseEvent& e, TGuiWidget* under) {
    // Moved out first, so dragOperation_ is already null while the target and the operation's own
    // callbacks run, and a cancelDragOp from one of them can not cancel it a second time. It is
    // destroyed on return.
    std::unique_ptr<TDragOp> op = std::move(dragOperation_);
    bool accepted = false;
    if (op && under && !under->closing())
        under->dropObject(*op, e, accepted);
    if (accepted) {
        op->onDrop(under);
        postInput(nkDragDropped, under, nullptr);
        endMouseMode();
        return;
    }
    if (op)
        op->onCancel(hoveredWindow_);
    if (releaseCode_ != 0)
        mouseMode_ = mouseWaitRelease;
    else
        endMouseMode();
}

// A running operation is cancelled before the new one replaces it; a null one changes nothing. The
// release code is zeroed because the press that led here had set it, and the release test after
// the handler would otherwise end the drag at once.
void TEnvironmentManager::beginDragOp(std::unique_ptr<TDragOp> op) {
    if (!op)
        return;
    if (dragOperation_)
        dragOperation_->onCancel(hoveredWindow_);
    captureWindow_ = op->source();
    dragOperation_ = std::move(op);
    mouseMode_ = mouseDragOp;
    releaseCode_ = 0;
    postInput(nkDragStarted, hoveredWindow_, nullptr);
}

void TEnvironmentManager::cancelDragOp() {
    if (mouseMode_ != mouseDragOp)
        return;
    if (std::unique_ptr<TDragOp> op = std::move(dragOperation_))
        op->onCancel(hoveredWindow_);
    endMouseMode();
}

bool TEnvironmentManager::openContextMenu(TGuiMouseEvent& e) {
    return hoveredWindow_ && hoveredWindow_->showContextMenu(e.x, e.y);
}

// ---- moving, docking and resizing windows

void TEnvironmentManager::beginDockDrag(TGuiMouseEvent& e, TGuiWidget* window) {
    if (e.kind != mouseLeftDown || !window)
        return;
    // Locked docking and the zoomed editing area hold only docked windows in place; a floating one
    // can still be moved.
    if (window->docked() && (lockDocking_ || editAreaZoomed_))
        return;
    grabX_ = e.x;
    grabY_ = e.y;
    dragNotMoved_ = true;
    TViewLayout* leaf = mainLayout_ ? mainLayout_->findByView(window) : nullptr;
    if (leaf) {
        dragStartedDocked_ = true;
        // The window will come out with its top left corner at the mouse: y is bottom-up, so it
        // lies one floating height below the pointer, at 300 for a mouse at 500 and a height of
        // 200.
        offsetX_ = 0;
        offsetY_ = -window->floatRect().h;
        dockNode_ = leaf->parent();
    } else {
        dragStartedDocked_ = false;
        // Keeps the grabbed spot under the mouse: a window at x 100 grabbed at 130 has offset -30,
        // and a mouse at 400 puts it at 370.
        offsetX_ = window->bounds().x - e.x;
        offsetY_ = window->bounds().y - e.y;
        dockNode_ = nullptr;
    }
    dragWindow_ = window;
    mouseMode_ = mouseDockDrag;
    e.handled = true;
}

bool TEnvironmentManager::windowDragMoves(TGuiMouseEvent& e, bool finished) {
    if (finished) {
        e.handled = true;
        endMouseMode();
        dragWindow_ = nullptr;
        return false;
    }
    if (e.kind != mouseMove)
        return false;
    e.handled = true;
    return true;
}

void TEnvironmentManager::dockDragEvent(TGuiMouseEvent& e) {
    // A move without the left button also ends the drag, in case the release was missed.
    if (!windowDragMoves(e, e.kind == mouseLeftUp || (e.kind == mouseMove && !e.leftHeld) || !dragWindow_))
        return;
    // A grab at 200 holds still up to 210 and moves from 211 on. Once left, the zone no longer
    // counts, even when the mouse returns to it.
    if (dragNotMoved_ && std::abs(e.x - grabX_) <= dockDeadZone && std::abs(e.y - grabY_) <= dockDeadZone)
        return;
    dragNotMoved_ = false;
    TGuiWidget* w = dragWindow_;
    // The window floats along with the mouse unless Ctrl is held; with Ctrl it docks at the target
    // under the mouse, if docking is allowed.
    if (lockDocking_ || editAreaZoomed_ || !e.ctrlDown) {
        if (w->docked()) {
            w->undock();
            dockNode_ = nullptr;
        }
        // Measured from the top while the window still comes out of the layout.
        w->setPos(offsetX_ + e.x, offsetY_ + e.y, dockNode_ != nullptr, false);
        return;
    }
    if (!mainLayout_)
        return;
    int edge = -1;
    TViewLayout* target = mainLayout_->findDockTarget(e.x, clientHeight_ - e.y, dockNode_, editArea_, edge);
    if (!target || edge < 0)
        return;
    if (TViewLayout* leaf = mainLayout_->findByView(w)) {
        if (leaf == target)
            return;
        if (TViewLayout* parent = leaf->parent()) {
            // Worked out before removePane changes the split. A target that was one of the two
            // children is then replaced by the parent, as the child may no longer exist once its
            // sibling is gone.
            const bool targetInside = target == leaf->parent()->child(0) || target == leaf->parent()->child(1);
            parent->removePane(w, &editArea_);
            if (targetInside)
                target = parent;
        }
    }
    target->dockWindow(edge, w, &editArea_);
    w->setDocked(true);
    bringToFront(w);
    TViewLayout* leaf = mainLayout_->findByView(w);
    // Read again because removing and docking have rebuilt this part of the tree.
    dockNode_ = leaf ? leaf->parent() : nullptr;
    resize(clientWidth_, clientHeight_, false);
}

void TEnvironmentManager::beginWindowResize(TGuiMouseEvent& e, TGuiWidget* window) {
    if (!window)
        return;
    // A border is offered only on a floating window and while no cursor has been set in the
    // record, so a control near the edge keeps its own.
    if (e.cursor == 0 && !window->docked()) {
        const TRect& b = window->bounds();
        auto near = [](int p, int edge) { return std::abs(p - edge) <= resizeReach; };
        const int sx = near(e.x, b.x) ? -1 : near(e.x, b.x + b.w) ? 1 : 0;
        const int sy = near(e.y, b.y) ? -1 : near(e.y, b.y + b.h) ? 1 : 0;
        if (sx != 0 || sy != 0) {
            // Codes 5 and 4 are the diagonals. In bottom-up coordinates the lower left (-1, -1)
            // and upper right (1, 1) corners share 5, the other two share 4.
            e.cursor = sx == 0 ? 3 : sy == 0 ? 2 : sx == sy ? 5 : 4;
            e.hint = TString("Resize window.");
            if (!e.handled && e.kind == mouseLeftDown) {
                dragWindow_ = window;
                resizeMovesX_ = sx != 0;
                resizeMovesY_ = sy != 0;
                // The edge opposite the grabbed one stays fixed: a window at x 100 and 200 wide,
                // grabbed at 297, keeps 100.
                fixedX_ = sx < 0 ? b.x + b.w : b.x;
                fixedY_ = sy < 0 ? b.y + b.h : b.y;
                mouseMode_ = mouseResize;
                e.handled = true;
            }
            return;
        }
    }
    if (!e.handled)
        beginDockDrag(e, window);
}

void TEnvironmentManager::resizeEvent(TGuiMouseEvent& e) {
    if (!windowDragMoves(e, e.kind == mouseLeftUp || !dragWindow_))
        return;
    const TRect& b = dragWindow_->bounds();
    TRect r = b;
    if (resizeMovesX_) {
        // The mouse may cross the fixed edge, and the window then opens to the other side: fixed
        // at 100 with the mouse at 60 gives x 60 and width 40.
        r.x = std::min(fixedX_, e.x);
        r.w = std::abs(e.x - fixedX_);
    }
    if (resizeMovesY_) {
        r.y = std::min(fixedY_, e.y);
        r.h = std::abs(e.y - fixedY_);
    }
    // The window's minimum keeps the fixed corner where it is.
    r.w = std::max(r.w, dragWindow_->getMinWidth());
    r.h = std::max(r.h, dragWindow_->getMinHeight());
    // Widening to the minimum would push the fixed edge away on this side, so x is set again from
    // it: with a minimum of 80 in that case, x becomes 20 and the right edge stays at 100.
    if (resizeMovesX_ && e.x < fixedX_)
        r.x = fixedX_ - r.w;
    if (resizeMovesY_ && e.y < fixedY_)
        r.y = fixedY_ - r.h;
    dragWindow_->setBounds(r, false);
}

// ---- keys

void TEnvironmentManager::handleKey(TGuiInputEvent& key) {
    if (!hasCanvas() || modalCount_ > 0)
        return;
    InputPass pass(*this);
    // Key records carry y from the top, while the hit test wants it from the bottom.
    TGuiWidget* w = windowAt(key.x, clientHeight_ - key.y, false);
    hoveredWindow_ = w;
    if (w) {
        w->cancelHotTracking();
        // A closing window is passed over, but the key still reaches the global chain below.
        if (!w->closing()) {
            w->activate();
            w->keyEvent(key);
        }
    }
    if (!key.handled)
        handleGlobalKey(key);
}

void TEnvironmentManager::handleGlobalKey(TGuiInputEvent& key) {
    if (key.handled || !globalKeyChain_)
        return;
    if (globalKeyChain_(key))
        key.handled = true;
}
