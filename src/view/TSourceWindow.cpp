/*
 * Shows the current editing session's lines as a scrollable tree of rows and turns pointer and key
 * input into selecting, dragging, dropping and scrolling. The window keeps one line list per
 * session, and currentList_ points at the one on view. Changes mark the frame or the text dirty;
 * drawContent then runs layoutRows, which also builds the node button rectangles that hitTest
 * searches. The pointer's target is one number, hotCode_: 0 for nothing, small negative codes for
 * scroll bar parts, hitIconBase and below for node buttons, positive codes for rows. Positive
 * codes read differently while the list has insert zones.
 */
#include "view/TSourceWindow.h"

#include <algorithm>

#include "app/TDragOp.h"
#include "app/TEnvironmentManager.h"
#include "app/THotKeyGroup.h"
#include "foundation/TNotifyKinds.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "foundation/TIniFile.h"
#include "foundation/TIniValueIO.h"
#include "gui/TGuiDrawHelpers.h"
#include "gui/TGuiContextMenu.h"
#include "gui/TGuiMenuBase.h"
#include "gui/TMenuBarManager.h"
#include "gui/TGuiMenuWindow.h"
#include "gui/TGuiTemplateManager.h"
#include "gui/TGuiFontSet.h"
#include "gui/TMenuGroups.h"
#include "gui/TScrollState.h"
#include "ldraw/model/TLDLineBase.h"
#include "render/TGuiInputEvent.h"
#include "render/TGuiMouseEvent.h"
#include "render/font/TFontTexture.h"
#include "render/texture/TTexture.h"
#include "view/TMainMenus.h"
#include "view/TSelectionDragOp.h"
#include "view/TSrcWinLineList.h"
#include "edit/TEditNotifications.h"

namespace {

constexpr int barThickness = 16;
// Side of the drawn plus or minus box, used when the template gives no picture; the indent step is
// then 9 + 6 = 15 pixels.
constexpr int buttonSize = 9;

// Pointers to the open windows, not owned: the constructor adds and beforeClose removes. The
// static sits inside the function, so it exists from the first call on, whatever the order in
// which other statics are set up.
std::vector<TSourceWindow*>& openWindows() {
    static std::vector<TSourceWindow*> windows;
    return windows;
}
// Not owned, and null when no window is active. beforeClose has to move it off a closing window,
// or it would dangle.
TSourceWindow* activeWindow = nullptr;


// Serves both the switch of the active window and the option notices. For an option the old window
// is null and the code carries the option's number.
void postSwitch(int kind, TSourceWindow* oldWindow, TSourceWindow* newWindow, int code) {
    TSrcWinSwitchNotice notice;
    notice.oldWindow = oldWindow;
    notice.newWindow = newWindow;
    notice.code = code;
    postOnHub<TSrcWinSwitchNotification>(kind, notice);
}

}  // namespace

// ---------------------------------------------------------------- the window

TSourceWindow::TSourceWindow(bool docked) : TGuiDockWindow(docked) {
    openWindows().push_back(this);
    if (TEditManager* m = editManager())
        m->addSrcWindow(this);
    // nkSrcWinNotice is also what optionChanged posts, so a window hears of its own option changes
    // through onNotify and needs no direct redraw in setOption.
    for (TNotifyKind kind : {nkCurrentSession, nkSessionClosed, nkSrcWinNotice, nkHotTracking})
        subscribe(kind);
    if (TEditManager* m = editManager())
        currentList_ = getLineList(m->currentSession());
    // A new window becomes the one the commands act on.
    setActive(this);
}

TSourceWindow::~TSourceWindow() {
    // Runs again here for a window destroyed without an earlier close. A second pass over the
    // window list finds nothing to erase.
    beforeClose();
    // The lists hold a pointer back to this window, so they go while its members still exist.
    lineLists_.clear();
}

TSourceWindow* TSourceWindow::active() { return activeWindow; }

void TSourceWindow::setActive(TSourceWindow* window) {
    TSourceWindow* old = activeWindow;
    // Stored before anyone is told, so code called from here that asks active() already gets the
    // new window.
    activeWindow = window;
    // The editing manager keeps the focus for copy and paste and announces the switch.
    if (TEditManager* m = editManager())
        m->setActiveSrcWin(window);
    else if (window != old)
        postSwitch(nkSrcWinSwitch, old, window, 6);
}

int TSourceWindow::openCount() { return int(openWindows().size()); }

void TSourceWindow::beforeClose() {
    auto& all = openWindows();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    // The manager makes the last remaining window the active one.
    if (TEditManager* m = editManager()) {
        m->removeSrcWin(this);
        // Set directly and not through setActive, because the manager has already chosen the
        // successor inside removeSrcWin.
        if (activeWindow == this)
            activeWindow = m->activeSrcWindow();
    } else if (activeWindow == this) {
        // Without a manager no successor is picked, even when other windows are open. The switch
        // notice still goes out, with this window as the old one.
        setActive(nullptr);
    }
}

void TSourceWindow::setOption(int option, int value) {
    // The notice depends on setValue's answer, so a call it answers with false causes no redraw in
    // the windows.
    if (settings_.setValue(option, value))
        optionChanged(option);
}

void TSourceWindow::optionChanged(int option) { postSwitch(nkSrcWinNotice, nullptr, this, option); }

void TSourceWindow::stateIO(TIniFile& ini, bool reading) {
    const TString name = stateGroupName();
    // A window without a state group name neither loads nor saves anything.
    if (name.isEmpty())
        return;
    TIniKeyGroup* group = ini.getKeyGroup(name);
    if (!group)
        return;
    posSizeIO(group->store, reading);
    settings_.exchange(group->store, reading);
    if (reading) {
        // A docked window does not take the stored floating rectangle as its bounds here; only a
        // floating one moves to it at once.
        if (!docked())
            setBounds(floatRect(), true);
        contentChanged(true, true);
    }
}

// ---------------------------------------------------------------- lists

TSrcWinLineList* TSourceWindow::getLineList(TEditManagerSession* session) {
    if (!session)
        return nullptr;
    // Lists are made on demand and kept until their session closes, so switching back to a session
    // finds the same list again.
    for (const auto& list : lineLists_)
        if (list->session() == session)
            return list.get();
    // The vector holds unique_ptrs, so growing it moves the owners and not the lists; currentList_
    // and pointers handed out earlier stay valid.
    lineLists_.push_back(std::make_unique<TSrcWinLineList>(this, session));
    return lineLists_.back().get();
}

void TSourceWindow::removeLineList(TEditManagerSession* session) {
    for (auto it = lineLists_.begin(); it != lineLists_.end(); ++it)
        if ((*it)->session() == session) {
            // Has to happen before the erase, which destroys the list. Afterwards the window has
            // no list, and the drawing and input code must cope with null.
            if (currentList_ == it->get())
                currentList_ = nullptr;
            lineLists_.erase(it);
            return;
        }
}

// ---------------------------------------------------------------- redraw and hot state

bool TSourceWindow::hotTrackingActive() {
    // The user's setting is asked first and can only switch tracking off. A missing manager or a
    // missing link counts as permission.
    const TEnvironmentManager* env = environmentManager();
    if (env && !env->srcWinHotTracking())
        return false;
    const TMenuBarManager* menus = menuBarManager();
    return !menus || !menus->links().allowHotTracking || menus->links().allowHotTracking();
}

// The mode is not stored in the window but read from the list. It can therefore change between two
// calls, and with it the meaning of a positive hotCode_.
bool TSourceWindow::inInsertMode() const { return currentList_ && currentList_->hasInsertZones(); }

// Passing inval as false does not rule out a redraw: with clearHotToo set, clearHot may still ask
// for one to remove the highlight.
void TSourceWindow::contentChanged(bool inval, bool clearHotToo) {
    const bool wasClean = !frameDirty_ || !textDirty_;
    frameDirty_ = textDirty_ = true;
    if (inval && wasClean)
        invalidate();
    else if (inval)
        invalidate();
    if (clearHotToo)
        clearHot();
}

int TSourceWindow::hotRow() const {
    if (hotCode_ <= 0)
        return -1;
    // Code 5 is row 4 in normal mode, but row (5 - 1) / 3 = 1 in insert mode, where each row owns
    // three codes. Scroll bar parts and node buttons have negative codes and were answered with -1
    // above.
    return inInsertMode() ? (hotCode_ - 1) / 3 : hotCode_ - 1;
}

void TSourceWindow::clearHot() {
    hotCode_ = 0;
    // Asks for a redraw only if a highlight can be on screen and none is pending yet. The code
    // itself is reset in either case.
    if (!redrawPending() && (hotTrackingActive() || inInsertMode()))
        invalidate();
}

void TSourceWindow::setHotRow(int row) {
    if (row < 0) {
        if (hotCode_ != 0)
            clearHot();
        return;
    }
    const int code = row + 1;
    if (code != hotCode_) {
        hotCode_ = code;
        if (hotTrackingActive())
            invalidate();
    }
}

void TSourceWindow::setScrollDrag(int mode) {
    const int old = scrollDrag_;
    scrollDrag_ = mode;
    // Ending a drag redraws in any case, starting one only with hot tracking on.
    if (old != 0 || (mode == 1 && hotTrackingActive()))
        invalidate();
    if (hotCode_ != 0)
        clearHot();
}

// Marks only the text dirty. The frame flag stays as it is, so the next draw repaints the band
// without laying out the rows again.
void TSourceWindow::flagStepBandRedraw() {
    if (!textDirty_) {
        textDirty_ = true;
        invalidate();
    }
}

bool TSourceWindow::isInputWindow() const { return hovered_; }

int TSourceWindow::defHorWidth() const {
    const TEnvironmentManager* env = environmentManager();
    return env ? env->srcWinDefHorWidth() : 200;
}

TGuiSubMenu* TSourceWindow::editContextMenu(bool selectedRow) {
    // Two menus are cached, one for selected rows and one for the rest. The reference picks the
    // slot, so the new menu is stored where the next call looks for it. The window keeps
    // ownership.
    std::unique_ptr<TGuiContextMenu>& popup = selectedRow ? selectionPopup_ : selectPopup_;
    if (!popup)
        popup = mainmenus::makeMenuPopup(selectedRow ? mgEditSelection : mgEditSelect);
    return popup.get();
}

// ---------------------------------------------------------------- layout

TRect TSourceWindow::textArea() const {
    const int w = bounds().w, h = bounds().h;
    const int y = docked() ? 8 : 8 + titleHeight;
    // A docked window of 400 x 300 gives x 8, y 8, width 370 and height 277 - 8 + 1 = 270. The
    // area thus ends one pixel past the bar lines at x 377 and y 277. Tiny windows are clamped to
    // zero size.
    return TRect(8, y, std::max(w - 30, 0), std::max((h - 23) - y + 1, 0));
}

TRect TSourceWindow::textRect() const {
    const TRect a = textArea();
    return TRect(a.x + margin, a.y + margin, std::max(a.w - 2 * margin, 0), std::max(a.h - 2 * margin, 0));
}

// Rebuilds what depends on the size, the font or the rows: spacing, indent, scroll ranges, the
// text batch and the button zones. The spacing must be known before the list is laid out, and the
// list must be laid out before its text and zones are made.
void TSourceWindow::layoutRows() {
    if (!font_)
        font_ = menuText::face(gfSourceWinText);
    if (!iconsLoaded_) {
        const TMenuBarManager* menus = menuBarManager();
        if (menus && menus->links().image) {
            expandedIcon_ = menus->links().image(giSrcWinExpandedNode);
            collapsedIcon_ = menus->links().image(giSrcWinCollapsedNode);
        }
        // Set even when no picture was found, so the lookup runs once per window. The icons then
        // stay null and drawContent draws boxes instead.
        iconsLoaded_ = true;
    }
    TSrcWinRunWriter writer(&textBatch_, font_);
    writer.textFormat = settings_.textFormat;
    lineSpacing_ = writer.lineHeight();
    const int iconSize = expandedIcon_ ? expandedIcon_->imageWidth() : buttonSize;
    indentStep_ = iconSize + 6;
    // Emptied before the early return, so a window that has lost its list keeps no old buttons for
    // the hit test to find.
    buttons_.clear();
    textBatch_.reset();
    textBatch_.ready = false;
    if (!currentList_)
        return;
    const int w = bounds().w, h = bounds().h;
    currentList_->layout(textArea(), w - 23, h - 23, barThickness, 2 * margin, lineSpacing_, writer.charWidth());
    const TRect text = textRect();
    // With no room for a single row, or no font, the batch stays empty and not ready. The zones
    // below are still built.
    if (currentList_->vScroll.page() > 0 && font_) {
        textBatch_.widthLimit = float(text.w);
        textBatch_.reset();
        writer.begin();
        currentList_->drawText(writer, indentStep_, currentList_->rootSubFile());
        writer.flush();
    }
    currentList_->buildZones(buttons_, text, indentStep_, iconSize);
}

TDrawColor TSourceWindow::clearColor() const { return guiDrawColor("sourceWin_BG"); }

void TSourceWindow::drawContent(TDrawList& list) {
    // The size is checked as well as the flag, so a resize lays the rows out again even if nobody
    // marked the frame dirty.
    if (frameDirty_ || sizeChanged()) {
        layoutRows();
        frameDirty_ = false;
    }
    textDirty_ = false;
    const int w = bounds().w, h = bounds().h;
    const TRect text = textRect();
    if (currentList_) {
        if (settings_.showCurStep)
            currentList_->drawStepBand(list, text);
        currentList_->drawSelection(list, text, indentStep_);
        if (textBatch_.ready) {
            list.pushWindow(TRect(text.x, text.y, text.w, text.h));
            textBatch_.draw(list);
            list.popWindow();
        }
        // Node buttons: the template's pictures, else a box with a minus (expanded) or a plus.
        const TDrawColor lines = guiDrawColor("sourceWin_mainLines");
        for (const TSrcWinLineView::TRowButton& b : buttons_) {
            const TRect& r = b.rect;
            if (TTexture* icon = b.expanded ? expandedIcon_ : collapsedIcon_) {
                TDrawTexture texture;
                texture.picture = icon;
                list.addTexturedQuad(r, 0, 0, icon->uMax(), icon->vMax(), texture);
                continue;
            }
            list.addFrame(r, lines);
            const float cy = r.y + r.h / 2.f, cx = r.x + r.w / 2.f;
            list.addLine(float(r.x + 2), cy, float(r.x + r.w - 2), cy, lines);
            if (!b.expanded)
                list.addLine(cx, float(r.y + 2), cx, float(r.y + r.h - 2), lines);
        }
        const TScrollBarColors colors{guiDrawColor("sourceWin_scrollBarBG"), guiDrawColor("sourceWin_scrollBarBtn"),
                                      guiDrawColor("sourceWin_scrollBarBtnBorder")};
        drawScrollBar(list, currentList_->vScroll, colors);
        drawScrollBar(list, currentList_->hScroll, colors);
    }
    // The text area's outline, the vertical bar's column and the horizontal bar's row.
    const TDrawColor main = guiDrawColor("sourceWin_mainLines");
    const float y0 = float(textArea().y) + 0.5f;
    // Nine points make eight joined lines in one stroke: first the box around the text area and
    // the vertical bar's column, then the divider between the two, carried on down around the
    // horizontal bar's row. The corner square at the bottom right stays open.
    const float pts[][2] = {{w - 23.f, y0}, {w - 8.f, y0},       {w - 8.f, h - 23.f}, {8.f, h - 23.f}, {8.f, y0},
                            {w - 23.f, y0}, {w - 23.f, h - 8.f}, {8.f, h - 8.f},      {8.f, h - 23.f}};
    for (size_t i = 0; i + 1 < std::size(pts); ++i)
        list.addLine(pts[i][0] + 0.5f, pts[i][1] + (i ? 0.5f : 0.f), pts[i + 1][0] + 0.5f, pts[i + 1][1] + 0.5f, main);
    // Hot highlight.
    if (hotCode_ != 0 && currentList_ && (hotTrackingActive() || inInsertMode())) {
        const TDrawColor hot = guiDrawColor("sourceWin_itemHot");
        TRect r;
        if (hotCode_ < 0 && hotCode_ > hitIconBase) {
            currentList_->scrollBarPartRect(-1 - hotCode_, r);
            list.addFrame(TRect(r.x + 2, r.y + 2, r.w - 4, r.h - 4), hot);
        } else if (hotCode_ <= hitIconBase) {
            // Undoes the code made in hitTest: hitIconBase is button 0, hitIconBase - 2 is button
            // 2. The bound check matters because the buttons may have been rebuilt since the code
            // was taken.
            const size_t k = size_t(hitIconBase - hotCode_);
            if (k < buttons_.size())
                list.addFrame(buttons_[k].rect, hot);
        } else if (inInsertMode()) {
            // Code 8 gives row 7 / 3 = 2 and side 7 % 3 = 1, the middle of the row; side 0 is
            // above it and side 2 below.
            const int row = (hotCode_ - 1) / 3, side = (hotCode_ - 1) % 3;
            if (row < currentList_->rowCount()) {
                currentList_->rowRect(row, indentStep_, text, r);
                list.addFrame(r, hot);
                // For a row at y 100 with a spacing of 14 the mark is centred on 98, 107 or 116.
                // It fills the space from the text's left edge to the row's indent, so it does not
                // cover the row itself.
                const int y = side == 0 ? r.y - 2 : side == 1 ? r.y + lineSpacing_ / 2 : r.y + lineSpacing_ + 2;
                list.addRect(TRect(text.x, y - 1, std::max(r.x - text.x, 0), 3), guiDrawColor("sourceWin_insPosLine"));
            } else {
                // A code past the last row means the end of the list. There is no row rectangle to
                // lean on, so the mark goes under the rows across the full width.
                const int y = text.y + currentList_->rowCount() * lineSpacing_;
                list.addRect(TRect(text.x, y - 1, text.w, 3), guiDrawColor("sourceWin_insPosLine"));
            }
        } else {
            const int row = hotCode_ - 1;
            currentList_->rowRect(row, indentStep_, text, r);
            // A row that cannot be targeted is still framed, but in another colour.
            const bool selectable = currentList_->canTarget(currentList_->getRow(row));
            list.addFrame(r, guiDrawColor(selectable ? "sourceWin_itemHot" : "sourceWin_itemHotNonSel"));
        }
    }
    drawTitleBar(list);
}

void TSourceWindow::releaseGLObjects() {
    // The batch may not be drawn any more, and the dirty frame makes the next draw build it anew.
    // No redraw is requested here.
    textBatch_.ready = false;
    frameDirty_ = textDirty_ = true;
}

void TSourceWindow::boundsChanged() {
    TGuiDockWindow::boundsChanged();
    contentChanged(false, true);
}

// ---------------------------------------------------------------- hit test and hints

int TSourceWindow::hitTest(int x, int y) {
    if (!currentList_)
        return 0;
    int part = 0;
    // Tested before the text area, because the two overlap by a pixel and the bar should win
    // there. Part 0 becomes code -1, as 0 is taken for nothing.
    if (currentList_->scrollBarHit(x, y, part))
        return -1 - part;
    const TRect area = textArea();
    if (x < area.x || y < area.y || x >= area.x + area.w || y >= area.y + area.h)
        return 0;
    const TRect text = textRect();
    const bool sides = inInsertMode();
    int sub = 0;
    const int zone = currentList_->zoneAt(y - text.y, sides, sub);
    // Zone 3r + 1 + side of the view is the code 3r + 2 + side (above, into, below row r).
    if (sides && zone >= 0)
        return zone + 1;
    if (!sides && zone >= 0 && zone < currentList_->rowCount()) {
        const TLDLineTree* node = currentList_->getRow(zone);
        // A row counts as hit from its indent to the right edge of the text area, not just over
        // its letters. With a step of 15, depth 2, area x 8 and a scroll of 3 characters of 7
        // pixels it starts at 30 + 8 - 21 = 17. Points further left fall through to the node
        // buttons.
        const int start = indentStep_ * (node ? node->depth : 1) + area.x -
                          currentList_->hScroll.position() * std::max(currentList_->charWidth, 1);
        if (x >= start)
            return zone + 1;
    }
    for (size_t k = 0; k < buttons_.size(); ++k) {
        const TRect& r = buttons_[k].rect;
        if (x >= r.x && y >= r.y && x <= r.x + r.w && y <= r.y + r.h)
            return hitIconBase - int(k);
    }
    return 0;
}

TString TSourceWindow::getHint(int code) {
    if (!currentList_ || code == 0)
        return TString();
    if (code < 0 && code > hitIconBase + 10)
        return TString("Scroll lines.");
    if (code <= hitIconBase) {
        const size_t k = size_t(hitIconBase - code);
        if (k >= buttons_.size())
            return TString();
        const char* hint = TSrcWinLineView::buttonHint(currentList_->getRow(buttons_[k].row));
        return hint ? TString(hint) : TString();
    }
    if (inInsertMode())
        return TString("Insert items.");
    const TLDLineTree* node = currentList_->getRow(code - 1);
    TString out;
    if (node && node->line)
        node->line->getDescription(out);
    return out;
}

// ---------------------------------------------------------------- input

void TSourceWindow::mouseEvent(TGuiMouseEvent& e) {
    // While a scroll bar is dragged it takes every event, wherever the pointer is. Hit test, title
    // bar and resizing are skipped, and the event counts as handled. The drag ends when the list
    // reports that it is no longer dragging.
    if (scrollDrag_ == 1 && currentList_) {
        bool dragging = false;
        if (currentList_->scrollBarMouse(e, dragging))
            contentChanged(true, true);
        if (dragging)
            clearHot();
        else
            setScrollDrag(0);
        e.handled = true;
        return;
    }
    const int oldHot = hotCode_;
    // Found afresh for each event before the switch, whose cases all read it. The old value is
    // kept to tell afterwards whether the highlight or the synced line must change.
    hotCode_ = hitTest(e.topX, e.topY);
    const bool insert = inInsertMode();
    if (currentList_ && !e.handled) {
        TSrcWinRebuildHold hold(*currentList_);
        switch (e.kind) {
            case mouseLeftDown:
                if (hotCode_ < 0 && hotCode_ > hitIconBase) {
                    bool dragging = false;
                    if (currentList_->scrollBarMouse(e, dragging)) {
                        contentChanged(true, true);
                        hotCode_ = 0;
                    }
                    if (dragging)
                        setScrollDrag(1);
                    e.handled = true;
                } else if (hotCode_ > 0) {
                    const int row = insert ? (hotCode_ - 1) / 3 : hotCode_ - 1;
                    // In insert mode the list gets the raw code, because the row alone would lose
                    // the side. Otherwise it gets the plain row index.
                    currentList_->clickRow(insert ? hotCode_ : row, e);
                    e.handled = true;
                    // The press only arms a drag; a later move starts it. With Ctrl held the drag
                    // is not armed, so the press stays a click.
                    if (!insert && currentList_->canDragRow(row, e) && !e.ctrlDown) {
                        dragStartX_ = e.x;
                        dragStartY_ = e.y;
                        dragArmed_ = true;
                    }
                } else if (hotCode_ <= hitIconBase && !insert) {
                    const size_t k = size_t(hitIconBase - hotCode_);
                    if (k < buttons_.size() && currentList_->toggleRow(buttons_[k].row, &e)) {
                        hotCode_ = 0;
                        contentChanged(true, false);
                    }
                    e.handled = true;
                }
                break;
            case mouseMiddleDown:
                if (hotCode_ > 0 && !insert) {
                    currentList_->rowProperties(hotCode_ - 1, e);
                    e.handled = true;
                }
                break;
            case mouseMove:
                if (dragArmed_ && e.leftHeld) {
                    // Moves of an armed press are taken even below the threshold, so nothing else
                    // acts on them.
                    e.handled = true;
                    // One drag per press: the window manager runs it from here on.
                    if (std::abs(e.x - dragStartX_) > 5 || std::abs(e.y - dragStartY_) > 5) {
                        dragArmed_ = false;
                        // The sign tells the list the direction. A purely sideways move has no
                        // change in y and counts as 1.
                        if (currentList_->startRowDrag(e.y > dragStartY_ ? -1 : 1)) {
                            hotCode_ = hitTest(e.topX, e.topY);
                            contentChanged(true, false);
                        }
                    }
                } else {
                    // A move without the left button held disarms, which also covers a release
                    // that this window never saw.
                    dragArmed_ = false;
                }
                break;
            case mouseWheel:
                if (currentList_->vScroll.scrollTo(-e.wheel, true, e.ctrlDown)) {
                    contentChanged(true, true);
                    hotCode_ = 0;
                }
                // The wheel is taken even at the end of the range, where nothing scrolls.
                e.handled = true;
                break;
            case mouseLeftUp:
            case mouseRightUp:
                dragArmed_ = false;
                if (insert) {
                    bool handled = false;
                    currentList_->releaseRow(e, handled);
                    e.handled = e.handled || handled;
                }
                break;
            case mouseLeftDClick:
                if (hotCode_ > 0 && !insert) {
                    currentList_->openRow(hotCode_ - 1, e);
                    e.handled = true;
                }
                break;
            default: break;
        }
    }
    if (currentList_ && currentList_->session()) {
        const TToolMode tool = currentList_->session()->toolMode();
        // With a tool active that does not insert, rows show no highlight or hint. This comes
        // after the switch, so the event itself has already been acted on.
        if (tool != tmNone && !isInsertionToolMode(tool))
            hotCode_ = 0;
    }
    if (hotCode_ != oldHot) {
        if (settings_.syncHotLines && currentList_ && !insert) {
            // Scroll bar parts and node buttons give -1, so moving from a row onto them also ends
            // the synced highlight.
            const int row = hotCode_ > 0 ? hotCode_ - 1 : -1;
            currentList_->selectHotRow(row);
        }
        // A code that fell to 0 redraws even without hot tracking, so that no old frame stays
        // behind.
        if (!redrawPending() && (hotTrackingActive() || insert || hotCode_ == 0))
            invalidate();
    }
    if (hotCode_ != 0) {
        if (e.cursor == 0)
            e.cursor = 6;
        e.hint = getHint(hotCode_);
    }
    // Gets events the rows have already handled too, so the title bar code has to look at the
    // handled flag itself if it matters.
    titleBarMouse(e);
    // Floating: the edges resize; a press on the frame drags the window (out of its leaf).
    if (TEnvironmentManager* env = environmentManager())
        env->beginWindowResize(e, this);
}

void TSourceWindow::keyEvent(TGuiInputEvent& key) {
    if (!currentList_)
        return;
    TEditManager* m = editManager();
    if (!m)
        return;
    // The source window's own keys come first. The session's group is asked only if they left the
    // key unhandled, so the window can override a session key.
    for (int kind : {int(hkcSourceWin), int(hkcEditSession)})
        if (!key.handled)
            if (THotKeyGroup* group = m->contextOfKind(kind))
                group->handleKey(key);
}

namespace {
// The source window's own commands beside the pointer.
class SrcWinPopup : public TGuiContextMenu {
public:
    SrcWinPopup() : TGuiContextMenu(mgSrcWin) {}
    void fillChildren() override { TSrcWinMenu::fill(this); }
};
}  // namespace

TGuiContextMenu* TSourceWindow::getContextMenu() {
    // A row under the pointer: the Edit menu's entries for the selection (a selected row) or for
    // selecting. The pointer is asked again: closing another menu may have cleared the hot row.
    int row = hotRow();
    if (const TEnvironmentManager* env = environmentManager()) {
        TGuiMouseEvent at;
        at.x = env->lastMouseX();
        at.y = env->lastMouseY();
        at.localise(bounds());
        const int code = hitTest(at.topX, at.topY);
        // The same decoding as in hotRow, but on the fresh code. hotCode_ stays untouched, so
        // opening a menu does not move the highlight.
        row = code <= 0 ? -1 : inInsertMode() ? (code - 1) / 3 : code - 1;
    }
    // If the list gives no menu, or one that is not a context menu, the window's own commands are
    // shown instead.
    if (currentList_ && row >= 0 && row < currentList_->rowCount())
        if (auto* menu = dynamic_cast<TGuiContextMenu*>(currentList_->getContextMenu(row)))
            return menu;
    if (!popup_)
        popup_ = std::make_unique<SrcWinPopup>();
    return popup_.get();
}

void TSourceWindow::mouseEnter(TGuiMouseEvent& e) {
    (void)e;
    hovered_ = true;
    // A drag that began elsewhere sends no press here, so the pointer coming in is the moment to
    // tell the list about it.
    if (currentList_ && dragKind() != dragNone)
        currentList_->dropOnView();
}

int TSourceWindow::dragKind() const {
    const TEnvironmentManager* env = environmentManager();
    const TDragOp* op = env ? env->dragOperation() : nullptr;
    return op ? op->kind() : dragNone;
}

// Outside insert mode the answer is 0 even over a row, so callers never take a row code for a zone
// code.
int TSourceWindow::hotZone() const { return inInsertMode() && hotCode_ > 0 ? hotCode_ : 0; }

void TSourceWindow::refreshHotZone() {
    if (hotCode_ != 0)
        clearHot();
    contentChanged(true, false);
}

void TSourceWindow::mouseLeave() {
    hovered_ = false;
    // Without this, a press that left the window could start a drag when the pointer comes back.
    dragArmed_ = false;
    // Has to come before clearHot, which resets the code this test reads.
    if (settings_.syncHotLines && currentList_ && hotCode_ > 0 && !inInsertMode())
        currentList_->selectHotRow(-1);
    clearHot();
}

void TSourceWindow::activate() { setActive(this); }

void TSourceWindow::dropObject(TDragOp& op, TGuiMouseEvent& e, bool& accepted) {
    // Every early return below leaves the drop refused.
    accepted = false;
    if (!currentList_ || (op.kind() != dragWorkPart && op.kind() != dragSelection))
        return;
    // Only a drag of this window's session (or the working part) lands here.
    if (auto* drag = dynamic_cast<TSelectionDragOp*>(&op))
        if (drag->session() != currentList_->session())
            return;
    // The code is taken again at the drop point, since the zones may have changed after the last
    // mouse event. dropAtHotZone gets only the drag's kind, not the code.
    hotCode_ = hitTest(e.topX, e.topY);
    accepted = currentList_->dropAtHotZone(op.kind());
}

// ---------------------------------------------------------------- notifications

void TSourceWindow::onNotify(TAppNotification* msg) {
    switch (msg->kind()) {
        case nkCurrentSession: {
            // Without a current session this yields null, and the window is redrawn empty.
            currentList_ = getLineList(currentEditSession());
            contentChanged(true, true);
            break;
        }
        case nkSessionClosed:
            if (const auto* s = notificationCast<TSessionNotification>(msg)) {
                TEditManagerSession* session = s->payload().closedSession();
                // The check comes before removeLineList, which sets currentList_ to null; the
                // other way round it would never match and the closed session's rows would stay on
                // screen.
                if (currentList_ && currentList_->session() == session)
                    contentChanged(true, true);
                removeLineList(session);
            }
            break;
        case nkSrcWinNotice:
            if (const auto* n = notificationCast<TSrcWinSwitchNotification>(msg)) {
                // The notice's window is not compared with this one, so a format change in one
                // window makes the others lay out again too.
                if (n->payload().code == swoTextFormat)
                    contentChanged(true, true);
                else if (n->payload().code == swoShowCurStep)
                    flagStepBandRedraw();
            }
            break;
        case nkHotTracking:
            // Only the highlight depends on hot tracking, so a window without a hot item skips the
            // redraw.
            if (const auto* h = notificationCast<THotTrackingNotification>(msg))
                if (hotCode_ != 0 && (h->payload().owner == htEnvManager || h->payload().owner == 5))
                    invalidate();
            break;
        default: break;
    }
}
