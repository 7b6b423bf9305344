/*
 * Shows the bar's menus and buttons as two scrolling strips and turns mouse and key input into
 * clicks, scrolling and divider moves. Changes mostly set flags and invalidate; ensureLayout does
 * the pending work, and drawing, mouse and key handling call it first so that they see current
 * items and areas. One integer, the hit code, names what is under the mouse: menus count up from
 * 10, buttons count down from -10. It is stored between events, so a rebuild has to reset it.
 */
#include "gui/TMenuBarWin.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "app/TAppNotification.h"
#include "app/TEnvironmentManager.h"
#include "foundation/TNotifyKinds.h"
#include "gui/TGuiDrawHelpers.h"
#include "render/TGuiInputEvent.h"
#include "render/TGuiMouseEvent.h"

TMenuBarWin::TMenuBarWin(TMenuBarSource& source) : source_(source) { subscribe(nkHotTracking); }

TMenuBarWin::~TMenuBarWin() = default;

void TMenuBarWin::releaseGLObjects() {
    menuStrip_.markExtentDirty();
    buttonStrip_.markExtentDirty();
    layoutDirty_ = true;
}

TDrawColor TMenuBarWin::clearColor() const { return guiDrawColor("menuBar_BG"); }

void TMenuBarWin::onNotify(TAppNotification* msg) {
    if (msg->kind() != nkHotTracking)
        return;
    const auto* notice = notificationCast<THotTrackingNotification>(msg);
    if (notice && (notice->payload().owner == htMenuBar || notice->payload().owner == htRenderer))
        invalidate();
}

// The explicit invalidate is needed because setDivider(-1) returns early when the divider is
// already automatic.
void TMenuBarWin::contentChanged() {
    rebuildItems_ = true;
    menuStrip_.scrollTo(0);
    buttonStrip_.scrollTo(0);
    invalidate();
    setDivider(-1);
}

void TMenuBarWin::rebuild() {
    menuStrip_.clearItems();
    buttonStrip_.clearItems();
    // Hit codes are item indexes and a drag belongs to the old content, so none of this may
    // survive the items being replaced.
    keyStrip_ = dragStrip_ = nullptr;
    dragMode_ = 0;
    hotCode_ = barHitNothing;
    TMenuBarPictures* pictures = source_.pictures();
    for (int i = 0; i < source_.buttonCount(); ++i) {
        const TMenuBarSlot slot = source_.buttonSlot(i);
        if (slot.isSeparator())
            buttonStrip_.addItem(std::make_unique<TBarSeparatorItem>());
        else if (slot.action)
            buttonStrip_.addItem(std::make_unique<TMenuBarButton>(slot.action, pictures));
        else
            buttonStrip_.addItem(std::make_unique<TMenuBarButton>(slot.name, pictures));
    }
    TFontTexture* font = source_.titleFont();
    for (int i = 0; i < source_.menuCount(); ++i) {
        const int group = source_.menuGroupAt(i);
        // A group without an entry is skipped, so a title's place in the strip can differ from its
        // index in the source. That is why the title is given its group.
        if (TGuiMenuBase* entry = source_.barMenuEntry(group))
            menuStrip_.addItem(std::make_unique<TMenuBarTitle>(group, entry, this, font, titleMetrics_));
    }
    rebuildItems_ = false;
    builtGeneration_ = source_.contentGeneration();
    layoutDirty_ = true;
}

void TMenuBarWin::layoutStrips() {
    const int width = bounds().w, height = bounds().h;
    laidOutWidth_ = width;
    layoutDirty_ = false;
    if (bothStrips()) {
        // Automatic placement: with a menu extent of 200 in a width of 800 the divider goes to
        // 205, the menus get 0 to 200 and the buttons 211 to 800. The result replaces -1, so later
        // layouts keep this position until setDivider(-1).
        if (dividerX_ == -1)
            dividerX_ = std::min(menuStrip_.extent(), width) + 5;
        menuStrip_.setArea(0, dividerX_ - 5, height);
        buttonStrip_.setArea(dividerX_ + 6, width, height);
    } else if (!menuStrip_.isEmpty()) {
        menuStrip_.setArea(0, width, height);
    } else if (!buttonStrip_.isEmpty()) {
        buttonStrip_.setArea(0, width, height);
    }
}

void TMenuBarWin::ensureLayout() {
    // A generation change means actions went away, so buttons holding pointers to them must be
    // rebuilt before use.
    if (rebuildItems_ || builtGeneration_ != source_.contentGeneration())
        rebuild();
    if (sizeChanged() || posChanged() || laidOutWidth_ != bounds().w) {
        menuStrip_.markExtentDirty();
        buttonStrip_.markExtentDirty();
        layoutDirty_ = true;
    }
    if (layoutDirty_)
        layoutStrips();
}

void TMenuBarWin::drawContent(TDrawList& list) {
    ensureLayout();
    const float w = float(bounds().w), h = float(bounds().h);
    list.addLine(0.0f, h - 0.5f, w, h - 0.5f, guiDrawColor("bevel1"));
    list.addLine(0.0f, h - 1.5f, w, h - 1.5f, guiDrawColor("bevel3"));
    if (bothStrips()) {
        const float x = float(dividerX_) + 0.5f;
        list.addLine(x, 6.0f, x, h - 8.0f, guiDrawColor("menuBar_splitter"));
    }
    // Without hot tracking no outline is drawn.
    const int hot = source_.menuHotTracking() ? hotCode_ : barHitNothing;
    // Hit codes become item indexes here: 12 is menu 2 and -12 is button 2. A code outside a
    // strip's range passes -1, meaning no hot item.
    if (!menuStrip_.isEmpty())
        menuStrip_.draw(list, hot >= barHitMenuBase ? hot - barHitMenuBase : -1);
    if (!buttonStrip_.isEmpty())
        buttonStrip_.draw(list, hot <= barHitButtonBase ? barHitButtonBase - hot : -1);
}

void TMenuBarWin::setDivider(int x) {
    if (x == dividerX_)
        return;
    // -1 skips the limits since it asks for automatic placement. With a menu extent of 200, 300
    // becomes 205 and 2 becomes 5. The comparison is repeated afterwards so that dragging beyond a
    // limit causes no further layouts.
    if (x != -1) {
        x = std::min(x, menuStrip_.extent() + 5);
        x = std::max(x, 5);
    }
    if (x == dividerX_)
        return;
    dividerX_ = x;
    layoutDirty_ = true;
    invalidate();
}

// Depends on keyEvent having set keyStrip_; a rebuild clears it, and then nothing scrolls until
// the next key.
bool TMenuBarWin::scrollKeyStrip(int kind) {
    if (!keyStrip_ || !keyStrip_->scroll(kind))
        return false;
    invalidate();
    return true;
}

TGuiItemStrip* TMenuBarWin::stripAt(int x, int y) {
    if (!menuStrip_.isEmpty() && menuStrip_.containsPoint(x, y))
        return &menuStrip_;
    if (!buttonStrip_.isEmpty() && buttonStrip_.containsPoint(x, y))
        return &buttonStrip_;
    return nullptr;
}

int TMenuBarWin::hitCode(int x, int y) {
    // The splitter is tested first and its grip overlaps the strip ends: with the divider at 205,
    // x from 196 to 214 hits it.
    if (bothStrips() && std::abs(x - dividerX_) <= 9)
        return barHitSplitter;
    const int menu = menuStrip_.isEmpty() ? -1 : menuStrip_.itemAt(x, y);
    if (menu >= 0)
        return barHitMenuBase + menu;
    const int button = buttonStrip_.isEmpty() ? -1 : buttonStrip_.itemAt(x, y);
    if (button >= 0 && !buttonStrip_.item(button)->isInert())
        return barHitButtonBase - button;
    return barHitNothing;
}

// Nothing and the splitter (0 and 1) lie between the two ranges and give null, as does an index
// past the end of its strip.
TGuiStripItem* TMenuBarWin::itemForCode(int code) const {
    if (code >= barHitMenuBase && code - barHitMenuBase < menuStrip_.count())
        return menuStrip_.item(code - barHitMenuBase);
    if (code <= barHitButtonBase && barHitButtonBase - code < buttonStrip_.count())
        return buttonStrip_.item(barHitButtonBase - code);
    return nullptr;
}

void TMenuBarWin::mouseEvent(TGuiMouseEvent& e) {
    ensureLayout();
    // A running drag takes the event before any hit testing, so it continues when the pointer
    // leaves the strip. It ends at the first event without the left button held, and that event is
    // consumed too.
    if (dragMode_ == 2) {
        if (e.leftHeld) {
            // The content follows the pointer: moving 12 pixels left raises the scroll offset by
            // 12.
            if (dragStrip_ && dragStrip_->scrollTo(dragStrip_->scrollOffset() + dragLastX_ - e.x))
                invalidate();
            dragLastX_ = e.x;
        } else {
            dragMode_ = 0;
        }
        e.handled = true;
        return;
    }
    if (dragMode_ == 1) {
        if (e.leftHeld) {
            setDivider(e.topX);
            e.cursor = stripCursorResizeHor;
        } else {
            dragMode_ = 0;
        }
        e.handled = true;
        return;
    }
    const int oldHot = hotCode_;
    hotCode_ = hitCode(e.topX, e.topY);
    switch (e.kind) {
    case mouseWheel:
        if (TGuiItemStrip* strip = stripAt(e.topX, e.topY)) {
            // A positive wheel value scrolls towards the start: offset 60 with step 20 and wheel 1
            // asks for 40.
            if (strip->scrollTo(strip->scrollOffset() - strip->scrollStep() * e.wheel))
                invalidate();
            e.handled = true;
        }
        break;
    case mouseLeftDClick:
        if (hotCode_ == barHitSplitter) {
            if (menuStrip_.scrollTo(0))
                invalidate();
            setDivider(-1);
            layoutDirty_ = true;
            invalidate();
            e.handled = true;
        }
        break;
    case mouseLeftDown:
        if (hotCode_ == barHitSplitter) {
            dragMode_ = 1;
            hotCode_ = barHitNothing;
            e.cursor = stripCursorResizeHor;
            e.handled = true;
            return;
        }
        if (TGuiStripItem* item = itemForCode(hotCode_)) {
            if (item->isEnabled())
                item->click(e);
            // A press on a disabled item is consumed as well, so panning starts only where
            // itemForCode finds no item.
            e.handled = true;
        } else if (TGuiItemStrip* strip = stripAt(e.topX, e.topY)) {
            dragStrip_ = strip;
            dragLastX_ = e.x;
            dragMode_ = 2;
            e.cursor = stripCursorHand;
            e.handled = true;
            return;
        }
        break;
    default:
        break;
    }
    if (hotCode_ == barHitSplitter) {
        e.hint = TString("Move divider");
        e.cursor = stripCursorResizeHor;
    } else if (TGuiStripItem* item = itemForCode(hotCode_)) {
        item->getHint(e.hint);
        item->getCursor(e.cursor);
    }
    // Leaving a hot item redraws even with hot tracking off; entering one from nothing redraws
    // only with it on.
    if (!redrawPending() && hotCode_ != oldHot && (oldHot != barHitNothing || source_.menuHotTracking()))
        invalidate();
}

void TMenuBarWin::mouseLeave() {
    dragMode_ = 0;
    if (hotCode_ == barHitNothing)
        return;
    hotCode_ = barHitNothing;
    if (!redrawPending() && source_.menuHotTracking())
        invalidate();
}

void TMenuBarWin::keyEvent(TGuiInputEvent& key) {
    // The key record is in canvas pixels with the origin at the top-left corner.
    const TEnvironmentManager* env = environmentManager();
    const int canvasHeight = env ? env->clientHeight() : bounds().y + bounds().h;
    const int x = key.x - bounds().x;
    // Converts to a y counted down from the bar's top edge. With a canvas height of 1000 and the
    // bar at y 966, 34 high, the subtracted part is 0 and key.y stays as it is.
    const int y = key.y - (canvasHeight - bounds().y - bounds().h);
    ensureLayout();
    // Set before barKey so that a scrollKeyStrip call made while the key is handled finds the
    // strip under the mouse.
    keyStrip_ = stripAt(x, y);
    source_.barKey(key);
}

bool TMenuBarWin::openTitleMenu(TGuiMenuBase* menu, int x) {
    // Canvas y runs upwards, so bounds().y is the bar's lower edge and the menu hangs directly
    // below it.
    return source_.openMenuAtPoint(menu, bounds().x + x, bounds().y);
}
