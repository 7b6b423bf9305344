/*
 * Shows a menu as a movable window with title buttons, rows and a scroll bar. The layout measures
 * the content, sizes the window and fills a list of zones: the title buttons first, then one zone
 * per visible row. Mouse handling finds the zone under the pointer and passes it to clickZone or
 * hoverZone, where the window maps a row zone to an entry and the panel handles the buttons. The
 * hot zone is one number shared by hit test, clicks and drawing: 0 for nothing, zone index plus
 * one for a zone, and a negative value for a part of the scroll bar. A window registers with its
 * menu and the manager when created and leaves both when it closes or is deleted.
 */
#include "gui/TGuiMenuWindow.h"

#include "app/TEnvironmentManager.h"
#include "app/THotKeyGroup.h"
#include "gui/TGuiDrawHelpers.h"
#include "gui/TGuiMenuBase.h"
#include "gui/TGuiTemplateManager.h"
#include "gui/TMenuBarManager.h"
#include "render/TGuiInputEvent.h"
#include "render/TGuiMouseEvent.h"
#include "render/texture/TTexture.h"

namespace {

bool isPress(int kind) { return kind == mouseLeftDown || kind == mouseRightDown || kind == mouseMiddleDown; }

// Indexed by the mi constants, so the order here has to follow theirs.
const int menuImages[miCount] = {giMenuHome, giMenuUp, giMenuPinDown, giMenuPinUp, giMenuClose};

TTexture* menuImage(int which) {
    const TMenuBarManager* manager = menuBarManager();
    if (!manager || !manager->links().image)
        return nullptr;
    return manager->links().image(menuImages[which]);
}

// The right and bottom edges are outside, so adjoining rectangles do not both claim a point.
bool inside(const TRect& r, int x, int y) { return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h; }

}  // namespace

// ---- TGuiMenuPanel

TGuiMenuPanel::TGuiMenuPanel(TGuiMenuBase* menu) : menu_(menu) { selectFonts(); }

TGuiMenuPanel::~TGuiMenuPanel() = default;

bool TGuiMenuPanel::hotTrackingAllowed() {
    const TMenuBarManager* manager = menuBarManager();
    if (!manager || !manager->useHotTracking())
        return false;
    // The link can only forbid: when it is not set, the manager's setting alone decides.
    return !manager->links().allowHotTracking || manager->links().allowHotTracking();
}

void TGuiMenuPanel::selectFonts() {
    titleFont_ = menuText::face(menuText::captionSlot());
    itemFont_ = menuText::face(menuText::itemSlot());
}

int TGuiMenuPanel::itemLineHeight() const { return menuText::lineHeight(itemFont_); }

// Line height plus a gap of 4 pixels, so a 16 pixel line gives rows 20 pixels apart. The row
// zones, the row rectangles and the window height all rest on this value.
int TGuiMenuPanel::rowPitch() const { return itemLineHeight() + 4; }

int TGuiMenuPanel::addZone(int x, int y, int w, int h) {
    return zones_.add(TRect(x, y, w, h));
}

void TGuiMenuPanel::releaseGLObjects() { displayListDirty_ = true; }

TDrawColor TGuiMenuPanel::clearColor() const { return guiDrawColor("menu_BG"); }

void TGuiMenuPanel::constrainBounds(TRect& rect) const {
    // The layout is cached state of the window; the bounds follow from it.
    const_cast<TGuiMenuPanel*>(this)->layout(rect);
}

// Computes everything that depends on the content and corrects rect to match. Zone numbers are
// handed out anew each time, so a number kept from an earlier layout must not be used after it.
void TGuiMenuPanel::layout(TRect& rect) {
    zones_.clear();
    int w = 0, h = 0;
    // Measured first, because the place of the right-hand buttons and the window width depend on
    // the content width.
    measureContent(5, 37, w, h);
    mainMenuZone_ = addZone(5, 4, buttonSize, buttonSize);
    upZone_ = addZone(33, 4, buttonSize, buttonSize);
    titleText_.updateText(menu_ ? menu_->getDisplayCaption() : TString(), titleFont_);
    titleTextWidth_ = menuText::width(titleText_, titleFont_);
    const int tw = titleTextWidth_;
    // Takes the wider of content and title. Content 300 with title 100 gives 186, hence a window
    // 310 wide with 300 for the rows; content 200 with the same title gives 116, a window 240 wide
    // and rows stretched to 230.
    const int x0 = w > tw + 130 ? w - 114 : tw + 16;
    pinZone_ = addZone(x0 + 67, 4, buttonSize, buttonSize);
    closeZone_ = addZone(x0 + 95, 4, buttonSize, buttonSize);
    contentHeight_ = h;
    scrollHeight_ = h + 10;
    titleRect_ = TRect(0, 0, x0 + 124, titleHeight);
    separatorX_ = 0;
    separatorY_ = titleHeight;
    separatorLength_ = x0 + 124;
    contentX_ = 5;
    contentY_ = 37;
    contentWidth_ = x0 + 114;
    // The top edge stays (y grows upwards).
    const int top = rect.y + rect.h;
    rect.w = x0 + 124;
    // 37 pixels above the content and 5 below it: content 96 high makes the window 138 high.
    rect.h = h + 42;
    // A window at y 100 and 200 high has its top at 300; shrunk to 138 it moves to y 162, so the
    // title bar does not jump.
    rect.y = top - rect.h;
    TGuiWidget::constrainBounds(rect);
    // Comes after the buttons and the content width are set, as the window's version appends its
    // row zones behind the buttons and reads that width.
    layoutContent();
    displayListDirty_ = true;
}

void TGuiMenuPanel::measureContent(int x, int y, int& width, int& height) const {
    (void)x;
    (void)y;
    width = height = 0;
}

void TGuiMenuPanel::drawContent(TDrawList& list) {
    if (displayListDirty_)
        buildDisplayList();
    drawTitle(list);
    drawHot(list);
}

void TGuiMenuPanel::drawTitle(TDrawList& list) {
    const TRect& b = bounds();
    list.addRect(titleRect_, guiDrawColor("menu_capBG"));
    const TDrawColor border = guiDrawColor("menu_border");
    list.addLine(0, float(separatorY_), float(separatorLength_), float(separatorY_), border);
    list.addFrame(TRect(0, 0, b.w, b.h), border, 1);
    // Runs in parallel with the zones array below: picture i is drawn in zone i. The pin's picture
    // shows the present state, not what a click would do.
    const int pictures[4] = {miHome, miUp, keepOpen_ ? miPinDown : miPinUp, miClose};
    const int zones[4] = {mainMenuZone_, upZone_, pinZone_, closeZone_};
    for (int i = 0; i < 4; ++i) {
        if (zones[i] < 0 || zones[i] >= zones_.count())
            continue;
        const TRect& z = *zones_[zones[i]];
        TTexture* image = menuImage(pictures[i]);
        // Without a picture the button is drawn from lines, so it remains visible and usable.
        if (!image) {
            drawButtonShape(list, pictures[i], z);
            continue;
        }
        TDrawTexture texture;
        texture.picture = image;
        // Drawn at the picture's own size from the zone's top-left corner, not stretched to the
        // zone. uMax and vMax limit it to the used part of the texture.
        list.addTexturedQuad(TRect(z.x, z.y, image->imageWidth(), image->imageHeight()), 0, 0, image->uMax(),
                             image->vMax(), texture);
    }
    const int th = menuText::lineHeight(titleFont_);
    // Centred over the whole title bar with the width stored by the last layout: 100 pixels of
    // text in a 310 pixel title start at 105.
    menuText::draw(list, titleText_, titleFont_, (titleRect_.w - titleTextWidth_) / 2, (titleHeight - th) / 2,
                   guiDrawColor("menu_capText"));
}

void TGuiMenuPanel::drawButtonShape(TDrawList& list, int picture, const TRect& z) {
    const TDrawColor c = guiDrawColor("menu_capText");
    // The shapes keep 5 pixels away from the zone's edges; t is the upper edge, as y grows
    // downwards inside the window.
    const float l = float(z.x + 5), r = float(z.x + z.w - 5), t = float(z.y + 5), b = float(z.y + z.h - 5);
    const float mx = float(z.x) + float(z.w) / 2;
    switch (picture) {
        case miHome:  // a house: roof, walls and floor
            list.addLine(l, t + 7, mx, t, c);
            list.addLine(mx, t, r, t + 7, c);
            list.addLine(l + 2, t + 6, l + 2, b, c);
            list.addLine(r - 2, t + 6, r - 2, b, c);
            list.addLine(l + 2, b, r - 2, b, c);
            break;
        case miUp:  // an arrow pointing up
            list.addLine(mx, t, mx, b, c);
            list.addLine(l + 1, t + 6, mx, t, c);
            list.addLine(mx, t, r - 1, t + 6, c);
            break;
        case miPinUp:  // a pin lying on its side: not pinned
            list.addFrame(TRect(z.x + 5, z.y + 8, 9, 8), c, 1);
            list.addLine(float(z.x + 14), float(z.y + 12), r, float(z.y + 12), c);
            break;
        case miPinDown:  // a pin stuck in from above: pinned
            list.addFrame(TRect(z.x + 8, z.y + 5, 8, 9), c, 1);
            list.addLine(float(z.x + 6), float(z.y + 14), float(z.x + 18), float(z.y + 14), c);
            list.addLine(mx, float(z.y + 14), mx, b, c);
            break;
        default:  // close: a cross
            list.addLine(l, t, r, b, c);
            list.addLine(r, t, l, b, c);
            break;
    }
}

void TGuiMenuPanel::drawHot(TDrawList& list) {
    // Hot numbers are one above the zone index, so a value equal to the count is still valid and
    // means the last zone.
    if (!hotTrackingAllowed() || hotZone_ <= 0 || hotZone_ > zones_.count())
        return;
    list.addFrame(*zones_[hotZone_ - 1], guiDrawColor("menu_hot"), 1);
}

int TGuiMenuPanel::hitTest(int x, int y) const {
    const int i = zones_.indexAt(x, y);
    if (i < 0)
        return 0;
    // Shifted by one so that 0 can mean nothing: zone 0 is reported as 1. A zone that cannot be
    // selected also gives 0, which keeps labels from being hovered or clicked.
    return isZoneSelectable(i) ? i + 1 : 0;
}

// Handles an event in strict order: a running window move, a foreign drag operation, an event
// already handled, a captured scroll bar, and only then hit test, click and hover.
void TGuiMenuPanel::mouseEvent(TGuiMouseEvent& e) {
    if (moving_) {
        // The end of a move is seen from the button state and not from a release event, so a
        // release that never arrived here is noticed with the next event.
        if (!e.leftHeld) {
            moving_ = false;
        } else if (e.kind == mouseMove) {
            const TRect& b = bounds();
            // Subtracting the offset taken at the press keeps the grabbed point under the pointer.
            // Both use the e.x and e.y coordinates that bounds() is in, while zones are tested
            // with topX and topY.
            setBounds(TRect(e.x - dragOffsetX_, e.y - dragOffsetY_, b.w, b.h), false);
        }
        e.handled = true;
        return;
    }
    TEnvironmentManager* env = environmentManager();
    // While something is dragged the menu shows no hot zone and leaves the event unhandled for
    // others.
    if (env && env->dragOperation()) {
        if (hotZone_ != 0) {
            hotZone_ = 0;
            invalidate();
        }
        return;
    }
    if (e.handled)
        return;
    // During a capture the hit test is skipped, so the pointer may leave the scroll bar without
    // other zones reacting.
    if (hasCapture()) {
        contentMouse(e);
        return;
    }
    const int oldHot = hotZone_;
    // Has to precede contentMouse, which reads the negative scroll bar values and may reset the
    // hot zone.
    hotZone_ = hitTest(e.topX, e.topY);
    contentMouse(e);
    if (!e.handled) {
        if (hotZone_ > 0) {
            if (e.kind == mouseLeftDown || e.kind == mouseRightDown) {
                clickZone(hotZone_ - 1, e);
                // Set whatever clickZone answers, so a press on a disabled row still ends here.
                // Middle presses do not come this way and are treated like a hover.
                e.handled = true;
            } else {
                hoverZone(hotZone_ - 1, e);
            }
        } else if (hotZone_ == 0 && inside(titleRect_, e.topX, e.topY)) {
            // Reached only between the buttons, since the pointer over a button gives a hot zone
            // above 0.
            if (e.kind == mouseLeftDown) {
                moving_ = true;
                dragOffsetX_ = e.x - bounds().x;
                dragOffsetY_ = e.y - bounds().y;
            } else {
                e.hint = "Move menu.";
            }
            e.cursor = cursorMove;
        }
    }
    // Cleared only after the dispatch, because clicks and hints need the zone even when
    // highlighting is off.
    if (!hotTrackingAllowed())
        hotZone_ = 0;
    if (!redrawPending() && hotZone_ != oldHot)
        invalidate();
}

void TGuiMenuPanel::mouseLeave() {
    if (hotZone_ != 0) {
        hotZone_ = 0;
        invalidate();
    }
}

void TGuiMenuPanel::keyEvent(TGuiInputEvent& key) { handleKey(key); }

// True for the title buttons, even if there was nothing to do, such as going up from a menu
// without a parent; false for other zones.
bool TGuiMenuPanel::clickZone(int zone, TGuiMouseEvent& e) {
    if (zone != upZone_ && zone != mainMenuZone_ && zone != pinZone_ && zone != closeZone_)
        return false;
    (void)e;  // a left and a right press alike
    TMenuBarManager* manager = menuBarManager();
    if (zone == upZone_) {
        if (manager && menu_ && menu_->parent())
            manager->openMenuBelow(this, menu_->parent());
    } else if (zone == mainMenuZone_) {
        if (manager)
            manager->openMenuBelow(this, manager->mainMenu());
    } else if (zone == pinZone_) {
        // TGuiMenuWindow::clickZone reads this flag to decide whether the window stays after an
        // entry has run.
        keepOpen_ = !keepOpen_;
        invalidate();
    } else {
        close();
    }
    return true;
}

void TGuiMenuPanel::hoverZone(int zone, TGuiMouseEvent& e) {
    e.cursor = cursorHand;
    if (zone == mainMenuZone_)
        e.hint = "Go to main menu.";
    else if (zone == upZone_)
        e.hint = "Go one level up.";
    else if (zone == pinZone_)
        e.hint = keepOpen_ ? "Detach menu." : "Keep menu open.";
    else if (zone == closeZone_)
        e.hint = "Close menu.";
}

void TGuiMenuPanel::refreshLayout() {
    // The faces are fetched again first, as the font slots may have changed since the window was
    // made and the layout measures with them.
    selectFonts();
    setBounds(bounds(), false);
}

// ---- TGuiMenuWindow

TGuiMenuWindow::TGuiMenuWindow(TGuiMenuBase* menu) : TGuiMenuPanel(menu) {
    if (menu_)
        menu_->addWindow(this);
    if (TMenuBarManager* manager = menuBarManager())
        manager->addMenuWindow(this);
}

// Runs unregister again for a window that has already closed; menu_ is null by then, so a menu
// that may be gone is not touched.
TGuiMenuWindow::~TGuiMenuWindow() { unregister(); }

void TGuiMenuWindow::beforeClose() { unregister(); }

void TGuiMenuWindow::unregister() {
    // A retired window forgets its menu: the menu may go before the window is deleted.
    if (menu_)
        menu_->removeWindow(this);
    menu_ = nullptr;
    if (TMenuBarManager* manager = menuBarManager())
        manager->removeMenuWindow(this);
}

void TGuiMenuWindow::menuGone() {
    // Nulled before closing, because unregister would otherwise call back into a menu that is
    // being destroyed.
    menu_ = nullptr;
    close();
}

int TGuiMenuWindow::hitTest(int x, int y) const {
    if (const int zone = TGuiMenuPanel::hitTest(x, y))
        return zone;
    const int part = scroll_.hitTest(x, y);
    // The complement makes a scroll bar part negative and keeps it apart from zones: part 1
    // becomes -2, and ~ applied again gives 1. Zones are asked first and win.
    return part ? ~part : 0;
}

void TGuiMenuWindow::contentMouse(TGuiMouseEvent& e) {
    TMenuBarManager* manager = menuBarManager();
    if (isPress(e.kind) && manager)
        manager->setCurrentMenuWindow(this);
    if (scroll_.mouseEvent(e, nullptr, 0, 0)) {
        scrollListDirty_ = true;
        invalidate();
        // The scroll bar took the event, so no highlight is left on it or on a row that has just
        // moved.
        hotZone_ = 0;
    } else if (hotZone_ < 0) {
        e.cursor = cursorHand;
        e.hint = "Scroll items in menu.";
    }
}

bool TGuiMenuWindow::hasCapture() const { return scroll_.dragging(); }

void TGuiMenuWindow::handleKey(TGuiInputEvent& key) {
    TMenuBarManager* manager = menuBarManager();
    if (!manager)
        return;
    // Set first, because the context shared by the menu windows is handed only the key and not the
    // window it came to.
    manager->setCurrentMenuWindow(this);
    if (THotKeyGroup* context = manager->menuWindowContext())
        context->handleKey(key);
}

void TGuiMenuWindow::buildDisplayList() {
    TGuiMenuPanel::buildDisplayList();
    scrollListDirty_ = true;
}

void TGuiMenuWindow::measureContent(int x, int y, int& width, int& height) const {
    (void)x;
    (void)y;
    width = height = 0;
    if (!menu_)
        return;
    // Reading the count builds dirty children, so a menu is filled at the latest when its window
    // is measured.
    const int total = menu_->childCount();
    const int visible = rowsShown(total);
    // Goes through the hidden rows too, so the window keeps its width while scrolling. Each
    // measure also stores the widths that the entry's draw uses.
    for (TGuiMenuBase* child : menu_->children()) {
        if (!child)
            continue;
        int c = 0, k = 0;
        child->measure(c, k);
        // Caption 80 and hot key 40 need 140 with the 20 pixel gap; a row without a right-hand
        // text needs only its caption.
        width = std::max(width, k <= 0 ? c : c + 20 + k);
    }
    if (visible < total)
        width += 21;
    // The gap after the last row is taken off: five rows 20 pixels apart are 96 high.
    height = visible * rowPitch() - 4;
}

void TGuiMenuWindow::layoutContent() {
    const int total = menu_ ? menu_->childCount() : 0;
    const int visible = rowsShown(total);
    // With content 300 wide the window is 310: the rows end at 284 and the 16 pixel bar starts at
    // 294.
    rowWidth_ = visible < total ? contentWidth_ - 21 : contentWidth_;
    // Saved and set again after init, so laying out anew does not throw the user back to the top
    // of the list.
    const int position = scroll_.position();
    scroll_.init(false, separatorX_ + separatorLength_ - 16, separatorY_, 16, scrollHeight_, total, visible);
    scroll_.scrollTo(position, false, false);
    if (total > visible)
        scrollListDirty_ = true;
    // The first row's zone comes right behind the four title buttons, so row i is zone 4 + i here.
    firstItemZone_ = zones_.count();
    for (int i = 0; i < visible; ++i)
        addZone(5, 37 + i * rowPitch(), rowWidth_, itemLineHeight());
}

int TGuiMenuWindow::rowsShown(int total) const {
    if (!menu_)
        return 0;
    int rows = std::min(total, menu_->maxVisibleRows());
    // The window never grows past the canvas: the rows that do not fit scroll.
    const TEnvironmentManager* env = environmentManager();
    const int pitch = rowPitch();
    // 38 is the window height left besides the full row pitches: a canvas 600 high with pitch 20
    // fits 28 rows, 598 pixels in all. At least one row is allowed however low the canvas. A pitch
    // of 4 means there is no line height yet, so the limit is skipped.
    if (env && env->clientHeight() > 0 && pitch > 4)
        rows = std::min(rows, std::max(1, (env->clientHeight() - 38) / pitch));
    return std::max(rows, 0);
}

TRect TGuiMenuWindow::rowRect(int row) const { return TRect(5, 37 + row * rowPitch(), rowWidth_, itemLineHeight()); }

TGuiMenuBase* TGuiMenuWindow::zoneEntry(int zone) const {
    if (!menu_ || zone < firstItemZone_ || zone >= firstItemZone_ + visibleRows())
        return nullptr;
    // Zones belong to places on the screen, not to entries: with first zone 4 and the list
    // scrolled by 10, zone 6 is child 12.
    return menu_->child(zone - firstItemZone_ + scroll_.position());
}

bool TGuiMenuWindow::isZoneSelectable(int zone) const {
    if (zone >= firstItemZone_ && zone < firstItemZone_ + visibleRows()) {
        const TGuiMenuBase* entry = zoneEntry(zone);
        // A row place without an entry counts as not selectable; zones outside the rows are the
        // title buttons and always are.
        return entry && entry->isSelectable();
    }
    return true;
}

void TGuiMenuWindow::drawContent(TDrawList& list) {
    if (!menu_)
        return;
    if (displayListDirty_)
        buildDisplayList();
    // The count is read at every draw, since the children may have been rebuilt after the last
    // layout.
    if (scroll_.setRange(menu_->childCount(), -1))
        scrollListDirty_ = true;
    if (scroll_.page() < scroll_.total()) {
        const TRect& track = scroll_.trackRect();
        const TRect& thumb = scroll_.thumbRect();
        list.addRect(track, guiDrawColor("menu_scrollBarBG"));
        list.addRect(thumb, guiDrawColor("menu_scrollBarBtn"));
        list.addFrame(thumb, guiDrawColor("menu_scrollBarBtnBorder"), 1);
        list.addLine(float(track.x), float(track.y), float(track.x), float(track.y + track.h),
                     guiDrawColor("menu_border"));
        scrollListDirty_ = false;
    }
    drawTitle(list);
    const int rows = visibleRows();
    for (int i = 0; i < rows; ++i)
        if (TGuiMenuBase* entry = menu_->child(scroll_.position() + i))
            entry->draw(list, rowRect(i));
    // Last, so the highlight frame lies on top of the rows.
    drawHot(list);
}

void TGuiMenuWindow::drawHot(TDrawList& list) {
    if (hotZone_ < 0) {
        if (!hotTrackingAllowed())
            return;
        TRect r;
        scroll_.getPartRect(~hotZone_, r);
        // Two pixels inside the part on each side, so a part 16 wide gets a frame 12 wide.
        list.addFrame(TRect(r.x + 2, r.y + 2, r.w - 4, r.h - 4), guiDrawColor("menu_hot"), 1);
        return;
    }
    TGuiMenuPanel::drawHot(list);
}

bool TGuiMenuWindow::clickZone(int zone, TGuiMouseEvent& e) {
    TGuiMenuBase* entry = zoneEntry(zone);
    if (!entry)
        return TGuiMenuPanel::clickZone(zone, e);
    // A disabled entry does nothing and the window stays open, though mouseEvent still counts the
    // press as handled.
    if (!entry->isEnabled())
        return false;
    // Asked before the activation, because what the entry runs may rebuild the menu and delete the
    // entry; it must not be used afterwards.
    const bool closes = entry->closesMenu();
    const bool done = e.kind == mouseLeftDown ? entry->activate(this) : entry->activateAlt(this);
    if (done) {
        invalidate();
        if (closes && !keepOpen_)
            close();
    }
    return done;
}

void TGuiMenuWindow::hoverZone(int zone, TGuiMouseEvent& e) {
    // The enabled state is not looked at, so a disabled row still explains itself with its hint.
    if (TGuiMenuBase* entry = zoneEntry(zone)) {
        e.cursor = cursorHand;
        e.hint = entry->getHint();
        return;
    }
    TGuiMenuPanel::hoverZone(zone, e);
}

void TGuiMenuWindow::refreshLayout() {
    scrollListDirty_ = true;
    TGuiMenuPanel::refreshLayout();
}

bool TGuiMenuWindow::scrollBy(int command) {
    // A command the scroll bar does not carry out causes no redraw, and false tells the caller so.
    if (!scroll_.doScrollAction(command))
        return false;
    scrollListDirty_ = true;
    invalidate();
    return true;
}
