/*
 * Supplies the rows of the drawn menus: their texts and widths, their drawing, what a click on
 * them does, and the tree that links them. The menuText functions find a face for a font slot and
 * measure with it, or with installed fixed metrics. An entry stores its laid-out texts and widths
 * in measure, and draw relies on them later. It owns its children through raw pointers and builds
 * them on the first read through children(). It also lists the windows showing it, so that a
 * refresh, a close or its own destruction reaches them.
 */
#include "gui/TGuiMenuBase.h"

#include <algorithm>

#include "app/TAction.h"
#include "gui/TGuiDrawHelpers.h"
#include "gui/TGuiFontSet.h"
#include "gui/TGuiLabelPanel.h"
#include "gui/TGuiMenuWindow.h"
#include "gui/TGuiTemplateManager.h"
#include "gui/TMenuBarManager.h"
#include "gui/TMenuGroups.h"
#include "render/THotKeyCode.h"
#include "render/font/TFontTexture.h"

// ---- menu texts

namespace menuText {
namespace {
const TGuiTextMetrics* fixedMetrics = nullptr;

bool smallFont() {
    const TMenuBarManager* manager = menuBarManager();
    return manager && manager->useSmallFont();
}
}  // namespace

TFontTexture* face(int slot) {
    if (slot < 0 || slot >= gfCount)
        return nullptr;
    // A face link on the manager has the last word: when it answers null, the template fonts are
    // not tried.
    if (TMenuBarManager* manager = menuBarManager(); manager && manager->links().face)
        return manager->links().face(slot);
    TGuiTemplateManager* templates = guiTemplateManager();
    return templates ? templates->fonts().at(slot).face() : nullptr;
}

int itemSlot() { return smallFont() ? gfMenuItemS2 : gfMenuItemS1; }
int captionSlot() { return smallFont() ? gfMenuCapS2 : gfMenuCapS1; }
int separatorSlot() { return smallFont() ? gfMenuSepCapS2 : gfMenuSepCapS1; }

void setMetrics(const TGuiTextMetrics* metrics) { fixedMetrics = metrics; }
const TGuiTextMetrics* metrics() { return fixedMetrics; }

int width(TGLText& text, TFontTexture* face) {
    // The face goes into the text before any early return, so the text holds it even when the
    // fixed metrics or a missing face decide the width.
    text.updateText(text.text(), face);
    if (fixedMetrics)
        return fixedMetrics->textWidth(text.text());
    if (!face)
        return 0;
    return text.measuredWidth();
}

int lineHeight(TFontTexture* face) {
    if (fixedMetrics)
        return fixedMetrics->lineHeight();
    return face ? face->lineHeight() : 0;
}

int baseline(TFontTexture* face) {
    // Unlike lineHeight, a real face wins over fixed metrics here. Without a face the whole line
    // height stands in, which is 0 when there are no metrics either.
    if (face)
        return face->baseline();
    return lineHeight(face);
}

bool hasGlyph(TFontTexture* face, char16_t unit) { return face && face->hasGlyph(unit); }

void draw(TDrawList& list, TGLText& text, TFontTexture* face, int x, int y, TDrawColor color) {
    if (!face || text.text().isEmpty())
        return;
    text.updateText(text.text(), face);
    // Glyphs are placed by their baseline while callers pass the top of the line: y 37 with a
    // baseline of 12 records the text at 49.
    list.addText(*face, text.currentGlyphs(), float(x), float(y + face->baseline()), color);
}
}  // namespace menuText

// ---- TGuiMenuBase

TGuiMenuBase::TGuiMenuBase(TGuiMenuBase* parent, int kind) : kind_(kind), parent_(parent) {}

TGuiMenuBase::~TGuiMenuBase() {
    // Children go while this entry's own lists still exist, since a child may reach back to its
    // parent as it is destroyed.
    clearChildren(0);
    // A window still showing this menu must not keep a dangling pointer.
    while (!windows_.empty()) {
        TGuiMenuWindow* w = windows_.back();
        // Taken off the list before the call, so the loop advances although menuGone does not call
        // removeWindow.
        windows_.pop_back();
        w->menuGone();
    }
}

TDrawColor TGuiMenuBase::textColor() const {
    return guiDrawColor(isEnabled() ? "menu_itemTextNor" : "menu_itemTextDis");
}

TString TGuiMenuBase::hotKeyDisplay(int code) {
    return code == noHotKey ? TString() : hotKeyToText(code, true, true);
}

void TGuiMenuBase::measure(int& captionWidth, int& hotKeyWidth) {
    TFontTexture* font = menuText::face(menuText::itemSlot());
    captionText_.updateText(getDisplayCaption(), font);
    // The widths go both to the caller, which sizes the window by them, and to the fields, from
    // which draw places the right-hand column.
    captionWidth_ = captionWidth = menuText::width(captionText_, font);
    const int code = getHotKey();
    // A submenu without a hot key goes on, because its right-hand column still has to hold the
    // arrow.
    if (code == noHotKey && kind_ != mkSubMenu) {
        hotKeyText_.updateText(TString(), font);
        hotKeyWidth_ = hotKeyWidth = 0;
        return;
    }
    TString text = hotKeyDisplay(code);
    // With a hot key the column reads like "[alt+e] >", without one just ">"; the space is added
    // only when there is something to separate.
    if (kind_ == mkSubMenu) {
        if (!text.isEmpty())
            text += u' ';
        text += menuText::hasGlyph(font, menuArrowChar) ? menuArrowChar : u'>';
    }
    hotKeyText_.updateText(text, font);
    hotKeyWidth_ = hotKeyWidth = menuText::width(hotKeyText_, font);
}

void TGuiMenuBase::draw(TDrawList& list, const TRect& rect) {
    // The widths start at -1, meaning never measured. The out values are dropped here, as the call
    // is made for the fields it fills.
    if (captionWidth_ < 0 || hotKeyWidth_ < 0) {
        int c = 0, k = 0;
        measure(c, k);
    }
    TFontTexture* font = menuText::face(menuText::itemSlot());
    menuText::draw(list, captionText_, font, rect.x, rect.y, textColor());
    // Right-aligned: a row at x 5 that is 200 wide with a 40 pixel hot key text starts that text
    // at 165.
    if (hotKeyWidth_ > 0)
        menuText::draw(list, hotKeyText_, font, rect.x + rect.w - hotKeyWidth_, rect.y,
                       guiDrawColor("menu_itemTextHotKey"));
}

int TGuiMenuBase::getHotKey() const { return noHotKey; }

bool TGuiMenuBase::execute(TGuiMenuWindow* window) {
    (void)window;
    return false;
}

TGuiMenuWindow* TGuiMenuBase::createWindow() { return new TGuiMenuWindow(this); }

// Only selectability is tested here; the enabled state is tested by TGuiMenuWindow::clickZone
// before it calls this.
bool TGuiMenuBase::activate(TGuiMenuWindow* window) { return isSelectable() && execute(window); }

bool TGuiRunMenuEntry::activate(TGuiMenuWindow* window) {
    (void)window;
    // run has no result to pass on, so true is returned whatever it did, and the window may then
    // close if closesMenu allows it.
    run();
    return true;
}

bool TGuiMenuBase::activateAlt(TGuiMenuWindow* window) {
    (void)window;
    return false;
}

void TGuiMenuBase::buildChildren() {
    if (!childrenDirty_)
        return;
    // The flag is still set during this call, so fillChildren must not read through children(),
    // child() or childCount(), which would start it again. The list is not emptied first either:
    // an override that can run twice has to clear its old entries.
    fillChildren();
    childrenDirty_ = false;
}

const std::vector<TGuiMenuBase*>& TGuiMenuBase::children() {
    buildChildren();
    return children_;
}

TGuiMenuBase* TGuiMenuBase::child(int index) {
    const std::vector<TGuiMenuBase*>& list = children();
    return index >= 0 && index < int(list.size()) ? list[size_t(index)] : nullptr;
}

void TGuiMenuBase::addChild(TGuiMenuBase* entry) { children_.push_back(entry); }

// Works on the list as it stands and does not build dirty children. With five children, from 3
// deletes the last two and from 5 does nothing.
void TGuiMenuBase::clearChildren(int from) {
    if (from < 0)
        from = 0;
    if (from >= int(children_.size()))
        return;
    // Taken out first: a child's destructor may look at its parent's list.
    std::vector<TGuiMenuBase*> gone(children_.begin() + from, children_.end());
    children_.resize(size_t(from));
    for (TGuiMenuBase* c : gone)
        delete c;
}

void TGuiMenuBase::deleteChild(int index) {
    if (index < 0 || index >= int(children_.size()))
        return;
    TGuiMenuBase* c = children_[size_t(index)];
    // Out of the list before the delete, so the child's destructor does not find itself there.
    children_.erase(children_.begin() + index);
    delete c;
}

std::vector<TGuiMenuBase*> TGuiMenuBase::takeChildren(int from) {
    // A negative index takes the whole list. The dirty flag stays as it is, so taking the children
    // does not by itself cause a rebuild.
    from = std::max(from, 0);
    if (from >= int(children_.size()))
        return {};
    std::vector<TGuiMenuBase*> taken(children_.begin() + from, children_.end());
    children_.resize(size_t(from));
    return taken;
}

void TGuiMenuBase::addWindow(TGuiMenuWindow* window) { windows_.push_back(window); }

void TGuiMenuBase::removeWindow(TGuiMenuWindow* window) {
    auto it = std::find(windows_.begin(), windows_.end(), window);
    // An unknown window is ignored, because closeWindows takes a window off the list before
    // closing it.
    if (it != windows_.end())
        windows_.erase(it);
}

void TGuiMenuBase::closeWindows() {
    while (!windows_.empty()) {
        TGuiMenuWindow* w = windows_.back();
        windows_.pop_back();
        w->close();
    }
}

void TGuiMenuBase::refreshWindows(bool checkValid) {
    // Marking only sets the flag; the rebuild happens when a window next reads the children.
    if (checkValid && !childrenValid())
        childrenDirty_ = true;
    // Walks a copy, so a window that registers or leaves during the loop does not invalidate the
    // iteration.
    for (TGuiMenuWindow* w : std::vector<TGuiMenuWindow*>(windows_)) {
        w->refreshLayout();
        w->invalidate();
    }
}

// ---- TGuiSubMenu

TGuiSubMenu::TGuiSubMenu(TGuiMenuBase* parent, int group) : TGuiMenuBase(parent, mkSubMenu), group_(group) {}

TString TGuiSubMenu::getCaption() const { return TString(menuGroupInfo(group_).caption); }

TString TGuiSubMenu::getHint() const {
    TString hint = TString(menuGroupInfo(group_).hint).trimmed();
    const int code = getHotKey();
    if (code != noHotKey) {
        // The space is put only between two parts: the hint "Files" with a key gives "Files
        // [alt+e]", an empty hint gives "[alt+e]".
        if (!hint.isEmpty())
            hint += u' ';
        hint += hotKeyDisplay(code);
    }
    return hint;
}

// A submenu has no key of its own; it shows that of the manager's action for opening its group, or
// none when manager or action is missing.
int TGuiSubMenu::getHotKey() const {
    const TMenuBarManager* manager = menuBarManager();
    const TAction* action = manager ? manager->openAction(group_) : nullptr;
    return action ? action->hotKey() : noHotKey;
}

// closesMenu stays false for submenus, so the clicked window is left to the manager to deal with.
bool TGuiSubMenu::activate(TGuiMenuWindow* window) {
    TMenuBarManager* manager = menuBarManager();
    return manager && manager->openMenuBelow(window, this);
}

TGuiMenuWindow* TGuiSubMenu::popupAt(int x, int y) {
    TMenuBarManager* manager = menuBarManager();
    return manager ? manager->openMenuAt(this, x, y, false) : nullptr;
}

// ---- TGuiMenuLabel

TGuiMenuLabel::TGuiMenuLabel(TGuiMenuBase* parent, const TString& text, int kind) : TGuiMenuBase(parent, kind) {
    labelText_.setText(text);
}

TFontTexture* TGuiMenuLabel::labelFont() const { return menuText::face(menuText::itemSlot()); }

// The text is measured at each draw, because getCaption is empty for a label and measure therefore
// never sees it. For the same reason a long label does not widen the menu.
void TGuiMenuLabel::draw(TDrawList& list, const TRect& rect) {
    if (labelText_.text().isEmpty())
        return;
    TFontTexture* font = labelFont();
    const int w = menuText::width(labelText_, font);
    // Centred across and set on the bottom of the row: 60 pixels of text in a 200 pixel row start
    // 70 pixels in.
    menuText::draw(list, labelText_, font, rect.x + (rect.w - w) / 2, rect.y + rect.h - menuText::lineHeight(font),
                   guiDrawColor("menu_sepText"));
}

// ---- choices

TDrawColor TGuiMenuChoice::textColor() const {
    // Being current outranks being disabled, so a disabled current choice keeps the current
    // colour.
    return isCurrent() ? guiDrawColor("menu_itemTextCur") : TGuiMenuBase::textColor();
}

bool TGuiMenuChoice::activate(TGuiMenuWindow* window) {
    (void)window;
    // False tells the window that nothing happened, so it neither redraws nor closes for this
    // click.
    if (isCurrent())
        return false;
    select();
    return true;
}

bool TGuiActionChoice::isEnabled() const { return action_ && action_->isEnabled(); }

int TGuiActionChoice::getHotKey() const { return action_ ? action_->hotKey() : noHotKey; }

TString TGuiActionChoice::getCaption() const {
    TString caption;
    if (action_)
        action_->getCaption(caption);
    else
        caption = "?";
    return caption;
}

TString TGuiActionChoice::getHint() const {
    TString hint;
    if (action_)
        action_->getHintWithHotKey(hint, true, false);
    return hint;
}

void TGuiActionChoice::select() {
    // Tested again here because select can be called without going through a window's click
    // handling.
    if (action_ && action_->isEnabled())
        action_->execute(1);
}
