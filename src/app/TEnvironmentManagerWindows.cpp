// The window manager's windows, redraw, layouts, settings and incoming files.
#include <algorithm>
#include <memory>
#include <set>
#include <utility>

#include "app/TAppNotification.h"
#include "app/TDragOp.h"
#include "app/TEnvironmentManager.h"
#include "app/TGuiWidget.h"
#include "app/TNotifyHub.h"
#include "foundation/TIniFile.h"
#include "foundation/TLogManager.h"
#include "foundation/TStopRequest.h"
#include "ldraw/library/TFileMonitor.h"
#include "render/TDrawList.h"
#include "render/TGuiMouseEvent.h"

namespace {

bool overlaps(const TRect& a, const TRect& b) { return a.intersects(b); }

}  // namespace

// Keys no window took go through the registry's global chain unless another one is installed.
TEnvironmentManager::TEnvironmentManager()
    : globalKeyChain_([this](TGuiInputEvent& key) { return actionRegistry_.dispatchGlobalKey(key); }) {}

// The drag operation and the layout tree go first, while the windows they refer to still exist.
// takeAll empties each list before the deletes, so the lists hold no window that is being
// destroyed.
TEnvironmentManager::~TEnvironmentManager() {
    dragOperation_.reset();
    mainLayout_.reset();
    editArea_ = nullptr;
    for (TGuiWidget* w : windows_.takeAll())
        delete w;
    for (TGuiWidget* w : closedWindows_.takeAll())
        delete w;
    redrawQueue_.clear();
}

// Without the link the basic method applies, where drawWindows flags every window in each frame.
// Under the other methods a window must be invalidated to be drawn anew, which is why so many
// methods here ask for it.
int TEnvironmentManager::frameRenderMethod() const {
    return windowLinks_.frameRenderMethod ? windowLinks_.frameRenderMethod() : frameMethodBasic;
}

void TEnvironmentManager::refreshCanvas() {
    if (links_.canvas)
        links_.canvas->requestRedraw(-1);
}

void TEnvironmentManager::postEnv(int kind, int code) {
    postOnHub<TEnvNotification>(kind, TEnvNotice{code});
}

// ---- windows and layers

void TEnvironmentManager::insertByLayer(TGuiWidget* window) {
    // Searches from the top for the first window of the same or a lower layer and goes right above
    // it, so the latest arrival is topmost within its layer. With layers 1, 1, 3 a new window of
    // layer 1 lands at index 2, still under the 3.
    const int layer = window->getLayer();
    for (int i = windows_.count() - 1; i >= 0; --i)
        if (windows_.at(i)->getLayer() <= layer) {
            windows_.insert(i + 1, window);
            return;
        }
    // Every window lies above it (or there is none).
    windows_.insert(0, window);
}

void TEnvironmentManager::addWindow(TGuiWidget* window) {
    if (!window)
        return;
    // A second entry would have the destructor delete the window twice, so a repeated add is
    // logged and changes nothing.
    if (windows_.contains(window)) {
        logShouldNotHappen("TEnvironmentManager::addWindow");
        return;
    }
    insertByLayer(window);
    // Windows above that overlap the new one have to be drawn again over it.
    invalidateOverlapping(window, window->bounds(), true);
    refreshCanvas();
}

void TEnvironmentManager::bringToFront(TGuiWidget* window) {
    if (!windows_.contains(window)) {
        logShouldNotHappen("TEnvironmentManager::bringToFront");
        return;
    }
    // Lifts the window only within its own layer; windows of higher layers stay above it. A single
    // window has nothing to pass.
    if (windows_.count() >= 2) {
        windows_.remove(window);
        insertByLayer(window);
    }
    window->invalidate();
}

void TEnvironmentManager::closeWindow(TGuiWidget* window) {
    // The removal is also the test for ownership: a window closed before is no longer in the list,
    // so it is logged and not queued for deletion twice.
    if (!windows_.remove(window)) {
        logShouldNotHappen("TEnvironmentManager::closeWindow");
        return;
    }
    // The object has to outlive this call, since the window's own code may still be running and
    // will return into it.
    closedWindows_.add(window);
    windowRemoved(window);
}

void TEnvironmentManager::deleteWindow(TGuiWidget* window) {
    if (!windows_.remove(window)) {
        logShouldNotHappen("TEnvironmentManager::deleteWindow");
        return;
    }
    // Must come before the delete, because it still reads the window's bounds and calls it.
    windowRemoved(window);
    delete window;
}

void TEnvironmentManager::deleteClosedWindows() {
    for (TGuiWidget* w : closedWindows_.takeAll())
        delete w;
}

// Drops every reference the manager holds to a window that has just left the list, for closing and
// deleting alike. A new member that points at a window has to be cleared here too, or it outlives
// its window.
void TEnvironmentManager::windowRemoved(TGuiWidget* window) {
    refreshCanvas();
    // Methods that keep what was drawn must repaint whatever the window covered. It has left the
    // list already, so only the others are visited.
    if (frameRenderMethod() != frameMethodBasic)
        for (TGuiWidget* w : windows_)
            if (!w->closing() && overlaps(w->bounds(), window->bounds()))
                w->invalidate();
    window->retire();
    redrawQueue_.remove(window);
    if (hoveredWindow_ == window)
        hoveredWindow_ = nullptr;
    if (menuBarWindow_ == window)
        menuBarWindow_ = nullptr;
    // Without this the next mouse record would go to a window that is gone.
    if (captureWindow_ == window) {
        mouseMode_ = mouseIdle;
        captureWindow_ = nullptr;
        releaseCode_ = 0;
    }
    if (dragWindow_ == window) {
        dragWindow_ = nullptr;
        // The mode is reset only for the two modes that use the drag window.
        if (mouseMode_ == mouseDockDrag || mouseMode_ == mouseResize)
            mouseMode_ = mouseIdle;
    }
    if (mainLayout_)
        if (TViewLayout* leaf = mainLayout_->findByView(window))
            leaf->setWindow(nullptr);
    if (windowLinks_.forgetWidget)
        windowLinks_.forgetWidget(window);
}

// Searches from the top of the list down, so the first hit is the window the user sees. Left and
// bottom edges belong to a window, right and top ones do not: x 100 with width 50 covers 100 to
// 149, and neighbours never both claim a pixel.
TGuiWidget* TEnvironmentManager::windowAt(int x, int y, bool flipY) const {
    if (flipY)
        y = clientHeight_ - y;
    for (int i = windows_.count() - 1; i >= 0; --i) {
        TGuiWidget* w = windows_.at(i);
        // The zoomed editing area hides the docked windows, which keep their old bounds and would
        // otherwise still catch the mouse.
        if (editAreaZoomed_ && w->getLayer() <= layerDocked)
            continue;
        if (w->closing())
            continue;
        const TRect& b = w->bounds();
        if (x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h)
            return w;
    }
    return nullptr;
}

// Each window waits at most once, however often it asks; onIdle empties the queue.
void TEnvironmentManager::requestWindowRedraw(TGuiWidget* window) {
    if (!hasCanvas() || redrawQueue_.contains(window))
        return;
    redrawQueue_.add(window);
}

bool TEnvironmentManager::openMenuAt(TGuiContextMenu* menu, int x, int y) {
    return windowLinks_.openMenu && windowLinks_.openMenu(menu, x, y);
}

bool TEnvironmentManager::makeGLCurrent() { return windowLinks_.makeGLCurrent && windowLinks_.makeGLCurrent(); }

// ---- redraw

void TEnvironmentManager::invalidateOverlapping(TGuiWidget* window, const TRect& rect, bool above) {
    // Visits the windows above or below the given one, never that window itself: at index 2 of 5,
    // above means 3 and 4, below means 0 and 1. A window not in the list has no place in the
    // order, so nothing happens.
    const int at = windows_.indexOf(window);
    if (at < 0)
        return;
    const int from = above ? at + 1 : 0, to = above ? windows_.count() : at;
    for (int i = from; i < to; ++i) {
        TGuiWidget* w = windows_.at(i);
        if (!w->closing() && overlaps(w->bounds(), rect))
            w->invalidate();
    }
}

// Only marks; it asks for no frame, so callers outside a frame use requestRedraw.
void TEnvironmentManager::flagRedraw(int layer) {
    for (TGuiWidget* w : windows_)
        if (layer == -1 || w->getLayer() == layer)
            w->flagPending();
    // The panels are drawn after these layers, so redrawing one of them paints over the panels,
    // which have to follow.
    if (editAreaOverlay_ && layer <= layerAbovePanels)
        editAreaOverlay_->flagOverlay(true);
}

void TEnvironmentManager::requestRedraw(int layer) {
    if (!hasCanvas())
        return;
    // The basic method needs no marks here, since drawWindows sets them all itself.
    if (frameRenderMethod() != frameMethodBasic)
        flagRedraw(layer);
    refreshCanvas();
}

void TEnvironmentManager::refreshRect(const TRect& rect) {
    // The basic method repaints everything, so the rectangle does not matter to it.
    if (frameRenderMethod() == frameMethodBasic) {
        refreshCanvas();
        return;
    }
    for (TGuiWidget* w : windows_)
        if (!w->closing() && overlaps(w->bounds(), rect))
            w->invalidate();
}

void TEnvironmentManager::windowInvalidated(TGuiWidget* window) {
    refreshCanvas();
    if (frameRenderMethod() != frameMethodBasic)
        invalidateOverlapping(window, window->bounds(), true);
    if (editAreaOverlay_ && window->getLayer() <= layerAbovePanels)
        editAreaOverlay_->invalidateOverlay(window->bounds());
}

void TEnvironmentManager::windowBoundsChanged(TGuiWidget* window, const TRect& oldRect, const TRect& newRect,
                                              bool before) {
    // Called once before and once after the bounds change. The basic method needs only a single
    // repaint, when the new bounds are in place.
    if (frameRenderMethod() == frameMethodBasic) {
        if (!before)
            refreshCanvas();
        return;
    }
    if (before) {
        // Windows below need repainting only where something is uncovered, that is after a move or
        // a shrink. From 300 to 280 wide uncovers a strip; from 300 to 320 at the same position
        // uncovers nothing.
        const bool moved = oldRect.x != newRect.x || oldRect.y != newRect.y;
        if (moved || newRect.w < oldRect.w || newRect.h < oldRect.h)
            invalidateOverlapping(window, oldRect, false);
        return;
    }
    // The second call handles the new place: the window draws itself, then whatever overlaps it
    // from above.
    window->flagPending();
    refreshCanvas();
    invalidateOverlapping(window, newRect, true);
}

void TEnvironmentManager::drawWindows(TDrawList& list) {
    // An open dialog may have been started by the code of a window that has closed since, so
    // closed windows are kept until the count is back at 0.
    if (modalCount_ == 0)
        deleteClosedWindows();
    if (frameRenderMethod() == frameMethodBasic)
        flagRedraw(-1);
    // Starts true when there is nothing to draw, either no panels or no editing area to put them
    // in.
    bool overlayDrawn = !editAreaOverlay_ || !editArea_;
    for (TGuiWidget* w : windows_) {
        // The program is ending (a signal): the rest of the frame is left undrawn, so that the
        // event loop reads the signal now rather than after a first frame's fonts and pictures.
        if (zstop::requested())
            return;
        // The list is ordered by layer, so the first window above the panel layer marks the place
        // for the panels: over everything below it and under the rest. The flag makes this happen
        // once a frame.
        if (!overlayDrawn && w->getLayer() > layerAbovePanels) {
            editAreaOverlay_->drawOverlay(list, editAreaRect_, clientWidth_, clientHeight_);
            overlayDrawn = true;
        }
        if (editAreaZoomed_ && w->getLayer() <= layerDocked)
            continue;
        if (w->closing())
            continue;
        w->draw(list);
        // Comes after the draw, so a mark the window sets while drawing itself is dropped, while
        // one set later, when another window draws, stays for the next frame.
        w->clearPending();
    }
    // No window lay above the panels, so they come last.
    if (!overlayDrawn)
        editAreaOverlay_->drawOverlay(list, editAreaRect_, clientWidth_, clientHeight_);
    // A window under the panels flagged again after its own draw in this frame (the panels were
    // still waiting then, so they were not told) covers them next frame: they are drawn again.
    // Docked windows hidden by the zoomed editing area stay flagged until it unzooms: they
    // cover nothing (else every frame would ask for the next).
    if (editAreaOverlay_ && frameRenderMethod() != frameMethodBasic)
        for (TGuiWidget* w : windows_)
            if (!w->closing() && w->redrawPending() && w->getLayer() <= layerAbovePanels &&
                !(editAreaZoomed_ && w->getLayer() <= layerDocked))
                editAreaOverlay_->invalidateOverlay(w->bounds());
}

void TEnvironmentManager::setEditAreaOverlay(std::unique_ptr<TEditAreaOverlay> overlay) {
    editAreaOverlay_ = std::move(overlay);
    // Windows under the old panels must reappear, and the new panels need a first draw.
    requestRedraw(-1);
}

// The lists are only released; a caller has to ask for a redraw afterwards, as onNotify does.
void TEnvironmentManager::resetAllDisplayLists() {
    for (TGuiWidget* w : windows_)
        w->releaseGLObjects();
}

// ---- layout

TGuiWidget* TEnvironmentManager::createWindow(int kind, int instance, const TString& word, bool floating) {
    TGuiWidget* w = nullptr;
    // The editing area and unknown kinds never reach the link, and the link may also answer null.
    // Both cases give a placeholder, so the caller always gets a window and a layout text with an
    // odd word still loads.
    if (windowLinks_.createWindow && kind > dockKindEditArea && kind < dockKindCount)
        w = windowLinks_.createWindow(kind, instance, word, floating);
    if (!w)
        w = new TGuiPlaceholder(word.isEmpty() ? TString(dockKindName(kind)) : word);
    // The number -1 marks a window whose state is neither read nor written by undockedWindowsIO.
    w->setStateNumber(w->persistsState() ? instance : -1);
    // Set before the window is added, because addWindow places it by the layer it reports at that
    // moment.
    w->setDocked(!floating);
    addWindow(w);
    return w;
}

TGuiWidget* TEnvironmentManager::createLayoutWindow(int dockKind, int instance, const TString& word) {
    return createWindow(dockKind, instance, word, false);
}

void TEnvironmentManager::editAreaRectChanged(const TViewLayout& anchor) {
    const TRect& r = anchor.rect();
    // The layout measures from the top, the stored rectangle from the bottom: at a height of 600,
    // y 34 with height 500 becomes 66.
    editAreaRect_ = TRect(r.x, clientHeight_ - r.y - r.h, r.w, r.h);
    postEnv(nkEditAreaRect, eoNone);
}

void TEnvironmentManager::initLayouts() {
    // Replacing the tree destroys the old one, and the anchor pointed into it, so editArea_ is
    // cleared before the new text is read.
    mainLayout_ = std::make_unique<TViewLayout>();
    editArea_ = nullptr;
    mainLayout_->fromText(mainLayoutText_, false, true, &editArea_, this);
    // The main text has to be read first, because it sets the anchor under which the edit layout
    // is built. A main text without an editing area leaves the edit text unused. Sizes come later,
    // from resize.
    if (editArea_) {
        editArea_->fromText(editLayoutText_, true, false, nullptr, this);
        // The anchor keeps its place in the main tree.
        ensureEditWindows(editArea_);
    }
}

// Walks the tree and gives each empty leaf an edit window, or a placeholder when the editing part
// is absent or makes none. Leaves that have a window are left alone, so calling it again fills
// only the gaps.
void TEnvironmentManager::ensureEditWindows(TViewLayout* node) {
    if (!node)
        return;
    if (node->kind() == layoutLeaf) {
        if (!node->window()) {
            TGuiWidget* w = windowLinks_.editing ? windowLinks_.editing->createEditWindow() : nullptr;
            if (!w)
                w = new TGuiPlaceholder(TString("win"), layerEditWindow);
            addWindow(w);
            node->setWindow(w);
        }
        return;
    }
    for (int i = 0; i < node->childCount(); ++i)
        ensureEditWindows(node->child(i));
}

// The answer may be null, when there is no layout yet or no editing area in it, so callers have to
// test it.
TViewLayout* TEnvironmentManager::activeLayout() const { return editAreaZoomed_ ? editArea_ : mainLayout_.get(); }

void TEnvironmentManager::resize(int width, int height, bool scale) {
    // The size counts for window placement even before the layout exists.
    clientWidth_ = std::max(width, 0);
    clientHeight_ = std::max(height, 0);
    // At a height of 600 the bar gets y 566 in bottom-up pixels, and the layout area starts at 34
    // from the top with height 566. In a client area only 20 high the bar takes all 20 and the
    // layout gets 0.
    const int top = menuBarWindow_ ? std::min(menuBarHeight, clientHeight_) : 0;
    if (menuBarWindow_)
        menuBarWindow_->setBounds(TRect(0, clientHeight_ - top, clientWidth_, top), false);
    if (!mainLayout_)
        return;
    if (frameRenderMethod() != frameMethodBasic)
        flagRedraw(-1);
    const TRect area(0, top, clientWidth_, clientHeight_ - top);
    // Only the visible tree is laid out. While the editing area is zoomed the main tree keeps its
    // old sizes, and canClose depends on bringing them up to date.
    if (TViewLayout* layout = activeLayout())
        layout->setRect(area, clientHeight_, true, false, scale);
    for (TGuiWidget* w : windows_)
        w->screenResized();
    reapplyAllBounds();
    refreshCanvas();
}

void TEnvironmentManager::setEditAreaZoomed(bool zoomed, bool notify) {
    if (zoomed == editAreaZoomed_)
        return;
    // Changed before the resize, because activeLayout reads it to pick the tree that fills the
    // client area.
    editAreaZoomed_ = zoomed;
    resize(clientWidth_, clientHeight_, true);
    if (notify)
        postEnv(nkEnvOption, eoEditAreaZoomed);
}

void TEnvironmentManager::setEnvSwitch(bool& flag, bool on, int code) {
    // The value is stored before the notice goes out, so a receiver that reads the switch finds
    // the new one. The old value is not compared, so setting the same one again is announced too.
    flag = on;
    postEnv(nkEnvOption, code);
}

void TEnvironmentManager::setLockDocking(bool lock) { setEnvSwitch(lockDocking_, lock, eoLockDocking); }

void TEnvironmentManager::setUseAbsFileNameInTitleBar(bool use) {
    setEnvSwitch(useAbsFileNameInTitleBar_, use, eoAbsFileNameInTitle);
}

void TEnvironmentManager::setHideMainTitleBar(bool hide) { setEnvSwitch(hideMainTitleBar_, hide, eoHideMainTitleBar); }

void TEnvironmentManager::setSrcWinHotTracking(bool track) {
    srcWinHotTracking_ = track;
    postOnHub<THotTrackingNotification>(nkHotTracking, THotTrackingNotice{htEnvManager});
}

void TEnvironmentManager::undockWindow(TGuiWidget* window) {
    if (!mainLayout_)
        return;
    TViewLayout* leaf = mainLayout_->findByView(window);
    // Only a leaf of a two-way split can go; the only leaf stays.
    if (leaf && leaf->parent() && (leaf->parent()->kind() == layoutHor || leaf->parent()->kind() == layoutVer))
        leaf->parent()->removePane(window, &editArea_);
    if (windows_.contains(window))
        bringToFront(window);
    resize(clientWidth_, clientHeight_, false);
}

void TEnvironmentManager::reapplyAllBounds() {
    // Passes each window the bounds it already has, so that it applies them again although nothing
    // changed.
    for (TGuiWidget* w : windows_)
        w->setBounds(w->bounds(), true);
}

// ---- settings

void TEnvironmentManager::configIO(TIniFile& ini, bool load) {
    TIniKeyGroup* group = ini.getKeyGroup(TString("envMan"));
    if (!load) {
        // Numbers the windows afresh, so it has to run before the layout texts are taken: any
        // instance numbers in them are then the same ones the window states are stored under.
        undockedWindowsIO(ini, false);
        if (mainLayout_) {
            // The live trees replace the stored texts only when saving. Loading just fills the
            // texts, and initLayouts has to run afterwards to turn them into trees and windows.
            if (editArea_)
                editLayoutText_ = editArea_->toText(false, nullptr);
            mainLayoutText_ = mainLayout_->toText(true, editArea_);
        }
    }
    if (group) {
        TIniValueIO& v = group->store;
        v.ioString(load, TString("mainLayout"), mainLayoutText_, mainLayoutText_);
        v.ioString(load, TString("editLayout"), editLayoutText_, editLayoutText_);
        v.ioBool(load, TString("useAbsFileNameInTitleBar"), useAbsFileNameInTitleBar_, useAbsFileNameInTitleBar_);
        v.ioBool(load, TString("lockDocking"), lockDocking_, lockDocking_);
        v.ioBool(load, TString("useFileMon"), useFileMon_, useFileMon_);
        v.ioBool(load, TString("hideMainTitleBar"), hideMainTitleBar_, hideMainTitleBar_);
    }
    if (TIniKeyGroup* source = ini.getKeyGroup(TString("source"))) {
        source->store.ioBool(load, TString("useHotTracking"), srcWinHotTracking_, srcWinHotTracking_);
        source->store.ioInt(load, TString("defHorWidth"), srcWinDefHorWidth_, srcWinDefHorWidth_);
        // A negative width from an edited settings file is raised to 0.
        if (load && srcWinDefHorWidth_ < 0)
            srcWinDefHorWidth_ = 0;
    }
}

void TEnvironmentManager::undockedWindowsIO(TIniFile& ini, bool load) {
    TIniTextGroup* group = ini.getTextGroup(TString("unDockedWindows"));
    if (!group)
        return;
    if (load) {
        std::set<std::pair<int, int>> made;
        int skipped = 0;
        for (int i = 0; i < group->lines.count(); ++i) {
            // "kind id"; the older "id kind" is read as well.
            const std::string line = group->lines.at(i).toUtf8();
            // Splits the line at blanks and tabs into its first two words; further words are
            // ignored. A line with one word leaves the second empty, and the number then stays -1.
            std::string first, second;
            size_t p = line.find_first_not_of(" \t");
            size_t e = line.find_first_of(" \t", p == std::string::npos ? line.size() : p);
            if (p != std::string::npos)
                first = line.substr(p, e - p);
            p = line.find_first_not_of(" \t", e == std::string::npos ? line.size() : e);
            if (p != std::string::npos)
                second = line.substr(p, line.find_first_of(" \t", p) - p);
            // A first word starting with a digit or a minus sign is the number, so "3 colBin" is
            // swapped and reads like "colBin 3".
            if (!first.empty() && (first[0] == '-' || (first[0] >= '0' && first[0] <= '9')))
                std::swap(first, second);
            const TString word(first, true);
            int id = -1;
            TString(second, true).parseInt(id, -1);
            const int kind = dockKindOfName(word);
            // The limit is tested first, so at 64 windows no further pair is even recorded.
            // emplace reports false for a pair met before: "colBin 3" twice makes one window,
            // while "colBin 3" and "colBin 4" make two.
            if (int(made.size()) >= maxUndockedWindows || !made.emplace(kind, id).second) {
                ++skipped;
                continue;
            }
            TGuiWidget* w = createWindow(kind, id, word, true);
            // These kinds have just a placeholder, and -1 keeps the loop below from reading a
            // state into it.
            if (kind <= dockKindEditArea)
                w->setStateNumber(-1);
        }
        if (skipped > 0)
            logMessage(defaultLog(), logLevelWarning,
                       "unDockedWindows: %i lines skipped (repeated, or more than %i windows).", skipped,
                       maxUndockedWindows);
        // Runs over all windows and not just the ones made here, so docked windows that already
        // exist get their stored state as well.
        for (TGuiWidget* w : windows_)
            if (w->persistsState() && w->stateNumber() >= 0)
                w->stateIO(ini, true);
        return;
    }
    // Old lines are dropped first, or windows docked or closed since would come back floating.
    group->clear();
    int counter = 0;
    for (TGuiWidget* w : windows_) {
        if (!w->persistsState()) {
            w->setStateNumber(-1);
            continue;
        }
        // Numbers run through all persisting windows from the bottom of the list up, whatever
        // their kind. A docked window first and a floating one after it get 0 and 1, so the line
        // of the floating one ends in 1.
        w->setStateNumber(counter++);
        const int kind = w->getDockKind();
        // Docked windows take a number but no line here, since the layout text brings them back.
        if (w->getLayer() == layerFloating && kind >= dockKindEditArea && kind < dockKindCount)
            group->lines.add(TString(std::string(dockKindName(kind)) + " " + std::to_string(w->stateNumber()), true));
    }
    for (TGuiWidget* w : windows_)
        if (w->persistsState() && w->stateNumber() >= 0)
            w->stateIO(ini, false);
}

// ---- incoming files

bool TEnvironmentManager::handleFiles(const TStringList& names, bool dropped) {
    if (names.count() == 0)
        return false;
    TStringList ldrawNames, scriptNames;
    int otherAnswer = -1;  // -1 not asked, 0 no, 1 yes
    for (int i = 0; i < names.count(); ++i) {
        const TString& name = names.at(i);
        const TString ext = name.fileExt(-1);
        if (ext.equals(TString("mpd")) || ext.equals(TString("ldr")) || ext.equals(TString("dat"))) {
            ldrawNames.add(name);
        } else if (ext.equals(TString("lua"))) {
            scriptNames.add(name);
        } else {
            // The question comes once per call, at the first file of unknown type, and its answer
            // holds for the others: three such files refused together cost one question, and none
            // is opened.
            if (otherAnswer < 0)
                otherAnswer = notice(4) ? 1 : 0;
            if (otherAnswer == 1)
                ldrawNames.add(name);
        }
    }
    TEnvEditing* editing = windowLinks_.editing;
    // A script needs a session with a subfile to attach to. If there is none, the scripts are
    // passed over without a question; of several, only the last is offered.
    if (scriptNames.count() > 0 && editing && editing->sessionCount() > 0 && editing->currentHasSubfile()) {
        const TString& last = scriptNames.at(scriptNames.count() - 1);
        const std::string text = "Would you like to use \"" + last.toUtf8() +
                                 "\" with the current session, replacing the current script if any.";
        if (confirm(TString("Confirm"), TString(text, true), 0) == qaYes)
            editing->setScriptFile(last);
        // The user has just answered about the script, yes or no, so the message that there is
        // nothing to do is left out.
        if (ldrawNames.count() == 0)
            return true;
    }
    if (ldrawNames.count() == 0) {
        showMessage(TString("Nothing to do."), TString());
        return true;
    }
    // Files from the command line are opened without this question, as are dropped ones when no
    // session exists to refer to them from.
    if (dropped && editing && editing->sessionCount() > 0) {
        TStringList items;
        items.add(TString("Open the file(s)"));
        items.add(TString("Use file(s) by reference (like a submodel)"));
        const int chosen =
            choice(TString("File drop"), TString("What would you like to do with the dropped file(s)?"), items, nullptr, 0);
        if (chosen == 1) {
            editing->useByReference(ldrawNames);
            return true;
        }
        // Any other answer than the two entries, such as a cancelled dialog, opens nothing but
        // still counts as handled.
        if (chosen != 0)
            return true;
    }
    if (!editing) {
        logMessage(defaultLog(), logLevelWarning, "No file can be opened yet; %i file(s) left alone.", ldrawNames.count());
        return true;
    }
    for (int i = 0; i < ldrawNames.count(); ++i)
        editing->openFile(ldrawNames.at(i), 4);
    return true;
}

void TEnvironmentManager::onIdle() {
    if (modalCount_ == 0 && !closedWindows_.isEmpty())
        deleteClosedWindows();
    // The queue is emptied before the first call, so a redraw requested while these run waits for
    // the next pass. windowRemoved takes closed windows out of the queue, so none of them is met
    // here.
    for (TGuiWidget* w : redrawQueue_.takeAll())
        w->invalidate();
}

void TEnvironmentManager::onNotify(int kind) {
    switch (kind) {
        case nkGuiTemplateLoaded:
            // The lists go before the redraw is requested, so the next frame records them anew
            // with the reloaded colours.
            resetAllDisplayLists();
            if (editAreaOverlay_)
                editAreaOverlay_->refreshOverlay();
            requestRedraw(-1);
            break;
        case nkAppActivated:
            requestRedraw(-1);
            // The counterpart of onAppActivate, which switches the canvas off directly but leaves
            // switching it on to this notice.
            if (links_.canvas)
                links_.canvas->setActive(true);
            break;
        case nkRenderSettings: requestRedraw(-1); break;
        default: break;
    }
}

void TEnvironmentManager::setBusyText(bool on, const TString& text) {
    // With on false the given text is ignored, and neither the cursor nor the canvas is touched
    // after the notice.
    busyText_ = on ? text : TString();
    postEnv(nkBusyText, 4);
    if (!on)
        return;
    if (windowLinks_.setCursor)
        windowLinks_.setCursor(7);
    refreshCanvas();
}

void TEnvironmentManager::onAppActivate(bool active) {
    if (!active) {
        if (links_.canvas)
            links_.canvas->setActive(false);
        return;
    }
    // Nothing but the hub is used on this path, because the call may come from another thread; the
    // canvas is reached later, through onNotify. Without a hub the activation is dropped.
    if (TNotifyHub* hub = notifyHub())
        hub->postCrossThread(std::make_unique<TEnvNotification>(nkAppActivated, TEnvNotice{eoNone}));
}

bool TEnvironmentManager::canClose() {
    // Comes before the guard, so the user is not asked to save files for a close that would be
    // refused anyway.
    if (fileMonitor_ && fileMonitor_->pendingCount() > 0)
        return false;
    if (closeGuard_ && !closeGuard_())
        return false;
    // While zoomed, resize lays out only the editing area, so the main tree may hold sizes from an
    // older window size. It is laid out once more before its text is saved. The flag is cleared
    // directly, so no option notice goes out.
    if (editAreaZoomed_) {
        editAreaZoomed_ = false;
        // Laid out below the menu bar as resize does, so the stored sizes are the shown ones.
        const int top = menuBarWindow_ ? std::min(menuBarHeight, clientHeight_) : 0;
        if (mainLayout_)
            mainLayout_->setRect(TRect(0, top, clientWidth_, clientHeight_ - top), clientHeight_, true, false,
                                 false);
    }
    return true;
}
