/*
 * Loads, saves, sorts and activates the groups of the colour bin. On loading, a group reads its
 * caption and options first, then turns each line of the "items" section into an item through
 * newItem() and parse(), and sorts the result; saving writes the same parts back through
 * getText(). Items reach their colours and child groups through the global colorBin(), so it must
 * be set before a file is loaded: without it links are dropped and colours have no definition.
 * Picking a link makes the window show the child group, while picking a colour goes on to the edit
 * manager and, if asked, to the selection.
 */
#include "bins/TColorBinGroup.h"

#include "app/TAppNotification.h"
#include "app/TNotifyHub.h"
#include "bins/TBinNotifications.h"
#include "foundation/TIndexSort.h"
#include "foundation/TNotifyKinds.h"
#include "bins/TColorBin.h"
#include "bins/TColorBinWheel.h"
#include "bins/TColorBinWindow.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "foundation/TIniFile.h"
#include "ldraw/library/TLDrawColor.h"
#include "render/TGuiMouseEvent.h"

// The order must match TColorBinGroupKind, because save() indexes the table with the kind and
// colorBinKindOfName() returns the position found.
const char* const colorBinKindNames[cbkCount] = {"unkown",  "sysRoot", "menu",     "static",
                                                 "filter", "history", "favorites"};

namespace {
const TString optionsGroup("options");
const TString itemsGroup("items");
// Positions are the TBinSortOn values, and the texts are what the files contain, so renaming one
// makes existing files fall back to no sorting.
const std::string sortOnNames[3] = {"none", "number", "timeStamp"};
}  // namespace

int colorBinKindOfName(const TString& name) { return indexOfName(name, colorBinKindNames, cbkCount); }

// The minus sign is handled here because readInteger() delivers an unsigned value: "-5" is read as
// 5 and negated, while a lone "-" gives def.
int readBinNumber(const TString& text, int def) {
    const TString t = text.trimmed();
    uint32_t value = 0;
    if (t.isEmpty())
        return def;
    if (t[0] == u'-') {
        if (t.length() < 2 || !TString::readInteger(std::u16string_view(t.str()).substr(1), false, value))
            return def;
        return -int(value);
    }
    if (!TString::readInteger(t.view(), false, value))
        return def;
    // Values above the int range wrap to negative numbers, so 0xFFFFFFFF becomes -1. The bit
    // pattern survives, and sorting and range code casts back to unsigned.
    return int(value);
}

// ---------------------------------------------------------------- link item

bool TBinGroupLinkItem::parse(const TString& text) {
    // False makes readItems() leave the line out.
    TColorBin* bin = colorBin();
    if (!bin)
        return false;
    // The child belongs to the bin's registry, so only a plain pointer is kept. Passing the
    // owner's parentRef makes the name resolve in the same place as the owner.
    child_ = bin->loadGroupFile(text.trimmed(), owner()->parentRef(), false);
    return child_ != nullptr;
}

// The saved line is the child's name, which parse() resolves to the group again.
TString TBinGroupLinkItem::getText() const { return child_ ? child_->name() : TString(); }
TString TBinGroupLinkItem::getCaption() const { return child_ ? child_->caption() : TString(); }
TString TBinGroupLinkItem::getHint() const { return child_ ? child_->displayText() : TString(); }

bool TBinGroupItem::showChildGroup(TColorBinWindow& window, TBinGroupList* child) {
    if (!child)
        return false;
    window.showGroup(child);
    return true;
}

bool TBinGroupLinkItem::activate(TColorBinWindow& window, const TGuiMouseEvent* e) {
    (void)e;
    return showChildGroup(window, child_);
}

// ---------------------------------------------------------------- base

TBinGroupList::TBinGroupList(const TString& name, TBinFolderItem* parentRef, int kind)
    : parentRef_(parentRef), kind_(kind), name_(name) {}

// Clearing by hand destroys the items while the name, caption and other members are still alive;
// left to the member order, the items would go last.
TBinGroupList::~TBinGroupList() { items_.clear(); }

// A position outside 0 to count() means append: with 3 items, both -1 and 7 become 3. The modified
// flag is left to the caller.
void TBinGroupList::insertItem(int pos, std::unique_ptr<TBinGroupItem> item) {
    if (pos < 0 || pos > count())
        pos = count();
    items_.insert(items_.begin() + pos, std::move(item));
}

// Ownership passes to the caller and later items move down by one. The item's owner() still names
// this list.
std::unique_ptr<TBinGroupItem> TBinGroupList::takeItem(int pos) {
    if (pos < 0 || pos >= count())
        return nullptr;
    std::unique_ptr<TBinGroupItem> item = std::move(items_[size_t(pos)]);
    items_.erase(items_.begin() + pos);
    return item;
}

// A group that does not store its items has nothing to save after clearing, so its flag stays as
// it was.
void TBinGroupList::clearItems() {
    if (persistsItems())
        modified_ = true;
    items_.clear();
}

bool TBinGroupList::captionIO(TIniFile& ini, bool read) {
    TIniValueIO& o = ini.getKeyGroup(optionsGroup)->store;
    o.ioString(read, TString("caption"), caption_, TString());
    o.ioString(read, TString("description"), description_, TString());
    return true;
}

bool TBinGroupList::optionsIO(TIniFile& ini, bool read, TLogSink* log) {
    (void)ini;
    (void)read;
    (void)log;
    return true;
}

// The modified flag is true throughout and drops only when every step has succeeded, so a failed
// load leaves the group marked as modified.
bool TBinGroupList::load(TIniFile& ini, TLogSink* log) {
    bool ok = captionIO(ini, true);
    if (ok)
        ok = optionsIO(ini, true, log);
    modified_ = true;
    if (ok) {
        // The old items go only after caption and options were read; if those fail, the list is
        // kept.
        clearItems();
        ok = readsItems() ? readItems(ini, log) : true;
        sortItems();
        if (persistsItems())
            modified_ = true;
    }
    if (ok)
        modified_ = false;
    // Runs after a failed load as well, so overrides cannot assume complete content.
    afterLoad();
    return ok;
}

// Items are written only if caption and options succeeded, and the modified flag is cleared only
// if everything did.
bool TBinGroupList::save(TIniFile& ini, TLogSink* log) {
    TIniValueIO& o = ini.getKeyGroup(optionsGroup)->store;
    o.setValue(TString("kind"), TString(colorBinKindNames[kind_ >= 0 && kind_ < cbkCount ? kind_ : 0]));
    bool ok = captionIO(ini, false) && optionsIO(ini, false, log);
    if (ok && persistsItems())
        ok = writeItems(ini, log);
    if (ok)
        modified_ = false;
    return ok;
}

bool TBinGroupList::readItems(TIniFile& ini, TLogSink* log) {
    (void)log;
    const TIniTextGroup* g = static_cast<const TIniTextGroup*>(ini.findGroup(itemsGroup, iniTextGroup));
    // A file without an "items" group is an empty group, not an error.
    if (!g)
        return true;
    for (int i = 0; i < g->lines.count(); ++i)
        if (std::unique_ptr<TBinGroupItem> item = newItem(g->lines[i]))
            items_.push_back(std::move(item));
    return true;
}

bool TBinGroupList::writeItems(TIniFile& ini, TLogSink* log) {
    (void)log;
    TStringList lines;
    // The position is passed to isSavable(), so a kind of item can decide by its place in the
    // list.
    for (int i = 0; i < count(); ++i)
        if (items_[size_t(i)]->isSavable(i))
            lines.add(items_[size_t(i)]->getText());
    // A group without items writes no "items" group.
    if (lines.count() > 0)
        ini.getTextGroup(itemsGroup)->exchangeLines(false, lines);
    return true;
}

void TBinGroupList::notifyChanged() {
    TColorBinNotice notice;
    notice.group = this;
    postOnHub<TColorBinNotification>(nkColorBinGroup, notice);
}

// ---------------------------------------------------------------- sorted groups

bool TBinSortedGroupList::optionsIO(TIniFile& ini, bool read, TLogSink* log) {
    (void)log;
    TIniValueIO& o = ini.getKeyGroup(optionsGroup)->store;
    if (read) {
        const TString name = o.getValue(TString("sortOn"), TString("none"));
        // Reset first, so an unknown sort name leaves the group unsorted instead of keeping the
        // previous order.
        sortOn_ = bsoNone;
        for (int i = 0; i < 3; ++i)
            if (name == TString(sortOnNames[i]))
                sortOn_ = i;
    } else {
        o.setValue(TString("sortOn"), TString(sortOnNames[sortOn_ >= 0 && sortOn_ < 3 ? sortOn_ : 0]));
    }
    o.ioBool(read, TString("sortDesc"), sortDesc_, false);
    return true;
}

std::unique_ptr<TBinGroupItem> TBinSortedGroupList::newItem(const TString& text) {
    auto item = std::make_unique<TColorBinItem>(this);
    if (!item->parse(text))
        return nullptr;
    return item;
}

// The position is not checked and must lie in 0 to count() - 1. Null means an item of another
// kind.
TColorBinItem* TBinSortedGroupList::colorAt(int i) const {
    TBinGroupItem* item = itemAt(i);
    return item->itemKind() == bikColor ? static_cast<TColorBinItem*>(item) : nullptr;
}

int TBinSortedGroupList::indexOfColor(int number) const {
    for (int i = 0; i < count(); ++i)
        if (colorAt(i) && colorAt(i)->colorNumber() == number)
            return i;
    return -1;
}

// Numbers compare as unsigned, so -1 sorts after 16. Items that are not colours, and all items of
// an unsorted group, compare equal. Descending order negates the result: 4 against 16 gives -1,
// returned as 1, which puts 16 first.
int TBinSortedGroupList::compareItems(const TBinGroupItem* a, const TBinGroupItem* b) const {
    if (a->itemKind() != bikColor || b->itemKind() != bikColor)
        return 0;
    const auto* ca = static_cast<const TColorBinItem*>(a);
    const auto* cb = static_cast<const TColorBinItem*>(b);
    int r = 0;
    if (sortOn_ == bsoNumber) {
        const uint32_t na = uint32_t(ca->colorNumber()), nb = uint32_t(cb->colorNumber());
        r = na < nb ? -1 : (na > nb ? 1 : 0);
    } else if (sortOn_ == bsoTimeStamp) {
        r = ca->timeStamp() < cb->timeStamp() ? -1 : (ca->timeStamp() > cb->timeStamp() ? 1 : 0);
    }
    return sortDesc_ ? -r : r;
}

// Both bounds are inclusive. Swapping moves the owning pointers only, so pointers to the items
// stay valid.
void TBinSortedGroupList::quickSort(int lo, int hi) {
    indexQuickSort(
        lo, hi, [this](int a, int b) { return compareItems(items_[size_t(a)].get(), items_[size_t(b)].get()); },
        [this](int a, int b) { std::swap(items_[size_t(a)], items_[size_t(b)]); });
}

void TBinSortedGroupList::sortItems() {
    if (isSorted() && count() > 0)
        quickSort(0, count() - 1);
}

// The list must already be in the current order; after setSortOn() or setSortDesc(), call
// sortItems() first.
bool TBinSortedGroupList::findInsertPos(const TBinGroupItem* item, int& index) const {
    index = -1;
    if (!isSorted() || count() == 0)
        return false;
    return indexSortedFind(
        count(), [this, item](int i) { return compareItems(items_[size_t(i)].get(), item); }, index);
}

// In a list sorted by number as 2, 7, 15, a new 7 gets position 1 and lands before the equal one.
// A new 20 gets 3, the count, and is appended.
void TBinSortedGroupList::insertSorted(std::unique_ptr<TBinGroupItem> item) {
    int pos = -1;
    findInsertPos(item.get(), pos);
    if (isSorted() && pos >= 0 && pos < count())
        insertItem(pos, std::move(item));
    else
        appendItem(std::move(item));
}

// The range is clipped to the list: first 2 and n 16 in a list of 10 cover positions 2 to 9. When
// nothing is covered, lo and hi are 0 and the result is false.
bool TBinSortedGroupList::getColorRange(int first, int n, uint32_t& lo, uint32_t& hi) const {
    lo = hi = 0;
    const int end = std::min(first + n, count());
    if (first < 0 || first >= end)
        return false;
    // A separate flag is needed because 0 is a colour number too and cannot mark lo as unset.
    bool any = false;
    for (int i = first; i < end; ++i) {
        const TColorBinItem* c = colorAt(i);
        if (!c)
            continue;
        const uint32_t v = uint32_t(c->colorNumber());
        if (!any) {
            lo = hi = v;
            any = true;
        } else {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
    return any;
}

std::unique_ptr<TColorBinGroupView> TBinSortedGroupList::newView(TColorBinViewStack& owner) {
    return std::make_unique<TColorWheelView>(*this, owner);
}

// ---------------------------------------------------------------- colour item

TColorBinItem::TColorBinItem(TBinGroupList* owner, int number, int timeStamp)
    : TBinGroupItem(owner, bikColor), timeStamp_(timeStamp) {
    setColorNumber(number);
}

// The number is kept even when no definition can be had, so the item still saves correctly. The
// owner is neither sorted again nor marked as modified.
void TColorBinItem::setColorNumber(int number) {
    colorNumber_ = number;
    TColorBin* bin = colorBin();
    colour_ = bin ? bin->getColor(number) : nullptr;
}

// "4:100" gives colour 4 with stamp 100, and "4" gives stamp 0. An empty number falls back to 16,
// so ":100" becomes colour 16 with stamp 100.
bool TColorBinItem::parse(const TString& text) {
    TString number, stamp;
    const int colon = text.find(u':');
    if (colon >= 0) {
        number = text.mid(0, colon).trimmed();
        stamp = text.mid(colon + 1).trimmed();
    } else {
        number = text.trimmed();
    }
    setColorNumber(readBinNumber(number, 16));
    timeStamp_ = colon >= 0 ? readBinNumber(stamp, 0) : 0;
    return true;
}

TString TColorBinItem::getText() const {
    TString s = TString(long(colorNumber_));
    // Leaving out a zero stamp loses nothing, since parse() reads a missing one as 0.
    if (timeStamp_ != 0) {
        s += TString(":");
        s += TString(long(timeStamp_));
    }
    return s;
}

TString TColorBinItem::getHint() const {
    TString s;
    if (colour_)
        colour_->getInfoText(s);
    return s;
}

TString TColorBinItem::getCaption() const { return colour_ ? colour_->getCaption() : TString(long(colorNumber_)); }

// The result says that there was a colour to pick, not that it was applied: without an edit
// manager it is still true.
bool pickBinColor(TLDrawColor* color, bool recolour) {
    if (!color)
        return false;
    TEditManager* edit = editManager();
    if (!edit)
        return true;
    edit->setWorkColor(color);
    // The working colour is read back, so the selection gets what the manager now holds; the
    // picked colour serves only if it holds none.
    if (recolour)
        recolourSelection(edit->workColor() ? edit->workColor() : color);
    return true;
}

void recolourSelection(TLDrawColor* color) {
    TEditManagerSession* session = currentEditSession();
    if (!session || !color)
        return;
    session->setSelectionColor(color);
}

bool TColorBinItem::activate(TColorBinWindow& window, const TGuiMouseEvent* e) {
    (void)window;
    // Without a mouse event only the working colour changes, and the selection is left alone.
    const bool recolour = e && (e->kind == mouseLeftDClick || e->ctrlDown);
    return pickBinColor(colour_, recolour);
}
