/*
 * Fills and persists the colour bin groups. The root group mirrors the bin folders found on disk,
 * the filter group computes its colours by running each table colour through its rules, and the
 * history and favourites groups copy a usage list of the colour bin and then follow its notices.
 * For those two, onNotify drops foreign messages and hands additions and removals to followNotice.
 * The version is bumped and the views are told only after a clearing or a change that followNotice
 * reports.
 */
#include "bins/TColorBinKinds.h"

#include <algorithm>
#include <vector>

#include "app/TAppNotification.h"
#include "bins/TBinNotifications.h"
#include "foundation/TIndexSort.h"
#include "foundation/TNotifyKinds.h"
#include "bins/TColorBin.h"
#include "bins/TColorBinMenuView.h"
#include "bins/TColorBinWindow.h"
#include "foundation/TIniFile.h"
#include "foundation/platform/FileSys.h"
#include "ldraw/library/TLDColorTable.h"
#include "ldraw/library/TLDrawColor.h"

// The position in this table is the property number kept in a rule and passed to
// matchesFilterKind, so reordering the names would change what a parsed line tests.
const char* const colorFilterPropertyNames[12] = {"all",    "transparent", "plastic", "chrome",
                                                  "pearl",  "rubber",      "metal",   "matteMetal",
                                                  "system", "decoded",     "calcedDither", "calcedTransparent"};

namespace {
// Shared by the root and history groups, so their keys must not collide within one file.
const TString kindsOptionsGroup("options");
}

// ---------------------------------------------------------------- folder item and root

TString TBinFolderItem::getHint() const { return child_ ? child_->displayText() : TString(); }

bool TBinFolderItem::activate(TColorBinWindow& window, const TGuiMouseEvent* e) {
    (void)e;
    return showChildGroup(window, child_);
}

bool TColorBinRootGroup::optionsIO(TIniFile& ini, bool read, TLogSink* log) {
    (void)log;
    TIniValueIO& o = ini.getKeyGroup(kindsOptionsGroup)->store;
    o.ioBool(read, TString("sorted"), sorted_, true);
    o.ioBool(read, TString("sortInsens"), sortInsens_, true);
    if (read) {
        // Cleared before the lookup, so a file with no "ignore" group leaves the list empty
        // instead of keeping old names.
        ignore_.clear();
        if (const auto* g = static_cast<const TIniTextGroup*>(ini.findGroup(TString("ignore"), iniTextGroup)))
            ignore_.assignFrom(g->lines);
    } else if (ignore_.count() > 0) {
        // exchangeLines gets a copy, so ignore_ itself stays intact whatever happens to the lines
        // handed over.
        TStringList copy;
        copy.assignFrom(ignore_);
        ini.getTextGroup(TString("ignore"))->exchangeLines(false, copy);
    }
    return true;
}

std::unique_ptr<TBinGroupItem> TColorBinRootGroup::newItem(const TString& text) {
    const TString name = text.trimmed();
    // A blank line yields no item, since a folder item needs a name to be matched against the
    // disk.
    if (name.isEmpty())
        return nullptr;
    return std::make_unique<TBinFolderItem>(this, name);
}

bool TColorBinRootGroup::readItems(TIniFile& ini, TLogSink* log) { return TBinGroupList::readItems(ini, log); }

std::unique_ptr<TColorBinGroupView> TColorBinRootGroup::newView(TColorBinViewStack& owner) {
    return std::make_unique<TColorBinMenuView>(*this, owner);
}

TBinFolderItem* TColorBinRootGroup::findItem(const TString& name, bool ignoreCase) const {
    for (int i = 0; i < count(); ++i)
        if (folderAt(i)->name().equals(name, ignoreCase))
            return folderAt(i);
    return nullptr;
}

// Sorts items_ in place through index callbacks; lo and hi are both inclusive, as the call with
// count() - 1 shows.
void TColorBinRootGroup::sortFolders(int lo, int hi) {
    indexQuickSort(
        lo, hi, [this](int a, int b) { return folderAt(a)->name().compare(folderAt(b)->name(), sortInsens_); },
        [this](int a, int b) { std::swap(items_[size_t(a)], items_[size_t(b)]); });
}

// Reconciles the items with the disk by elimination: names found on disk are crossed off as
// existing items match them, and what is left over is new. With items A, B and folders B, C, B is
// crossed off, A is deleted and C is appended. Items that still match are kept as they are.
void TColorBinRootGroup::syncBins(const TString& binFolder) {
    std::vector<TString> names;
    zplat::listDir(binFolder.toUtf8(), [&](const std::string& entry, bool, bool) {
        const TString name(entry, true);
        // An ignored name never reaches the list, so an item that already exists for it is deleted
        // below.
        for (int i = 0; i < ignore_.count(); ++i)
            if (ignore_[i] == name)
                return;
        if (pathExists(binFolder + name + TString("\\root.cbg")))
            names.push_back(name);
    });
    // Gives new folders a defined order even when the group itself is not sorted.
    std::sort(names.begin(), names.end());
    bool changed = false;
    // Runs backwards because deleteItem shifts the later items down; the indexes still to be
    // visited stay valid.
    for (int i = count() - 1; i >= 0; --i) {
        auto it = std::find(names.begin(), names.end(), folderAt(i)->name());
        if (it == names.end()) {
            deleteItem(i);
            changed = true;
        } else {
            names.erase(it);
        }
    }
    for (const TString& name : names) {
        appendItem(std::make_unique<TBinFolderItem>(this, name));
        changed = true;
    }
    // Runs for the kept folders as well as the new ones.
    if (TColorBin* bin = colorBin())
        for (int i = 0; i < count(); ++i)
            bin->loadBinRoot(*folderAt(i));
    if (changed) {
        setModified(true);
        if (sorted_ && count() > 1)
            sortFolders(0, count() - 1);
    }
}

// ---------------------------------------------------------------- menu

std::unique_ptr<TBinGroupItem> TColorBinMenuGroup::newItem(const TString& text) {
    auto item = std::make_unique<TBinGroupLinkItem>(this);
    // Text that cannot be parsed as a link drops the half-built item.
    if (!item->parse(text))
        return nullptr;
    return item;
}

std::unique_ptr<TColorBinGroupView> TColorBinMenuGroup::newView(TColorBinViewStack& owner) {
    return std::make_unique<TColorBinMenuView>(*this, owner);
}

void TColorBinMenuGroup::addLink(TBinGroupList* group) { appendItem(std::make_unique<TBinGroupLinkItem>(this, group)); }

// ---------------------------------------------------------------- filter

bool parseColorFilterRule(const TString& line, TColorFilterRule& rule) {
    // Splits at the first blank into a verb and a test. "include !chrome" gives the word
    // "include", sets negate and matches "chrome" at index 3. A line without a blank is refused
    // before rule is touched; later failures leave it partly filled, so use it only on true.
    const int blank = line.find(u' ');
    if (blank < 0)
        return false;
    const TString word = line.mid(0, blank).trimmed();
    TString rest = line.mid(blank + 1).trimmed();
    rule = TColorFilterRule();
    // Any verb other than "include" makes an exclude rule.
    rule.include = word == TString("include");
    if (rest.at(0) == u'!') {
        rule.negate = true;
        rest = rest.mid(1).trimmed();
    }
    for (int i = 0; i < 12; ++i)
        if (rest.equals(TString(colorFilterPropertyNames[i]), true)) {
            rule.property = i;
            return true;
        }
    // Property names are tried first; only text that matches none of them is read as a colour
    // number.
    uint32_t value = 0;
    if (!rest.isEmpty() && TString::readInteger(rest.view(), false, value)) {
        rule.property = TColorFilterRule::colorNumberProperty;
        rule.colorNumber = int(value);
        return true;
    }
    return false;
}

// Writes the form that parseColorFilterRule reads back, such as "exclude !chrome". A property
// outside the table is written as "all", which keeps the array access in range.
TString colorFilterRuleText(const TColorFilterRule& rule) {
    TString s(rule.include ? "include" : "exclude");
    s += TString(rule.negate ? " !" : " ");
    if (rule.property == TColorFilterRule::colorNumberProperty)
        s += TString(long(rule.colorNumber));
    else
        s += TString(colorFilterPropertyNames[rule.property >= 0 && rule.property < 12 ? rule.property : 0]);
    return s;
}

// A colour passes when at least one include matches and no exclude does, whatever the order of the
// rules. With "include all" and "exclude chrome", a chrome colour is first accepted and then
// rejected by the second rule. Exclude rules alone accept nothing, because the result starts as
// false.
bool colorFilterAccepts(const std::vector<TColorFilterRule>& rules, const TLDrawColor& color) {
    bool accepted = false;
    for (const TColorFilterRule& r : rules) {
        // Once accepted, further includes cannot alter the result, but excludes must still be
        // tested.
        if (r.include && accepted)
            continue;
        const bool test = r.property == TColorFilterRule::colorNumberProperty
                              ? color.code() == uint32_t(r.colorNumber)
                              : color.matchesFilterKind(r.property);
        // The rule applies when the test differs from negate: a true test without "!", or a false
        // one with it.
        if (test == r.negate)
            continue;
        if (!r.include)
            return false;
        accepted = true;
    }
    return accepted;
}

bool TColorBinFilterGroup::optionsIO(TIniFile& ini, bool read, TLogSink* log) {
    TBinSortedGroupList::optionsIO(ini, read, log);
    if (read) {
        rules_.clear();
        if (const auto* g = static_cast<const TIniTextGroup*>(ini.findGroup(TString("filter"), iniTextGroup)))
            for (int i = 0; i < g->lines.count(); ++i) {
                // Lines that do not parse are dropped, so a later write, built from rules_ alone,
                // does not contain them.
                TColorFilterRule rule;
                if (parseColorFilterRule(g->lines[i], rule))
                    rules_.push_back(rule);
            }
    } else if (!rules_.empty()) {
        TStringList lines;
        for (const TColorFilterRule& r : rules_)
            lines.add(colorFilterRuleText(r));
        ini.getTextGroup(TString("filter"))->exchangeLines(false, lines);
    }
    return true;
}

void TColorBinFilterGroup::rebuild() {
    clearItems();
    TColorBin* bin = colorBin();
    TLDColorTable* table = bin ? bin->colorTable() : nullptr;
    // Without rules or a colour table the group ends up empty, yet the version bump and
    // notification below still happen.
    if (!rules_.empty() && table) {
        std::vector<TLDrawColor*> all;
        table->collectColors(all);
        for (TLDrawColor* c : all)
            if (c && colorFilterAccepts(rules_, *c))
                appendItem(std::make_unique<TColorBinItem>(this, int(c->code()), 0));
    }
    sortItems();
    bumpVersion();
    notifyChanged();
}

// ---------------------------------------------------------------- usage lists

TColorBinUsageGroup::TColorBinUsageGroup(const TString& name, TBinFolderItem* parentRef, int kind,
                                         TNotifyKind listKind)
    : TBinSortedGroupList(name, parentRef, kind), listKind_(listKind) {
    // Notices can arrive before the first build. That does no harm, because rebuild clears the
    // items and reads the whole list again.
    subscribe(listKind);
}

void TColorBinUsageGroup::rebuild() {
    clearItems();
    if (TColorBin* bin = colorBin()) {
        TColorUsageList& list = usageList(*bin);
        for (int i = 0; i < list.count(); ++i)
            if (shows(*list.at(i)))
                appendItem(std::make_unique<TColorBinItem>(this, list.at(i)->colorNumber, list.at(i)->timeStamp));
    }
    sortItems();
}

void TColorBinUsageGroup::syncPending() {
    if (!needsRebuild_)
        return;
    // The flag starts true and is not set again, so this path builds the items once. Later changes
    // come through onNotify.
    needsRebuild_ = false;
    rebuild();
    bumpVersion();
}

void TColorBinUsageGroup::onNotify(TAppNotification* msg) {
    auto* n = notificationCast<TColorBinNotification>(msg);
    if (!n || msg->kind() != listKind_)
        return;
    // Clearing is handled here for both usage groups; followNotice sees only the other operations.
    const TColorBinNotice& p = n->payload();
    if (p.operation == boCleared)
        clearItems();
    else if (!followNotice(p))
        return;
    bumpVersion();
    notifyChanged();
}

// ---------------------------------------------------------------- history

bool TColorBinHistoryGroup::optionsIO(TIniFile& ini, bool read, TLogSink* log) {
    TBinSortedGroupList::optionsIO(ini, read, log);
    ini.getKeyGroup(kindsOptionsGroup)->store.ioInt(read, TString("timeFrame"), timeFrame_, 0);
    return true;
}

// Compares whole day numbers, not elapsed time. With a time frame of 1, a now of 172810 is day 2
// and a stamp of 172790 is day 1, so the record is out although only 20 seconds lie between them;
// a time frame of 2 shows it. Zero means no limit.
bool TColorBinHistoryGroup::inFrame(int stamp) const {
    if (timeFrame_ == 0)
        return true;
    TColorBin* bin = colorBin();
    const int now = bin ? bin->now() : 0;
    return now / 86400 - stamp / 86400 < timeFrame_;
}

TColorUsageList& TColorBinHistoryGroup::usageList(TColorBin& bin) const { return bin.history(); }

bool TColorBinHistoryGroup::followNotice(const TColorBinNotice& p) {
    if (p.operation != boAdded || !p.record)
        return false;
    const TColorUsage& r = *p.record;
    const bool in = inFrame(r.timeStamp);
    const int found = indexOfColor(r.colorNumber);
    // Each colour has at most one item here: an unknown one is inserted, a known one is updated,
    // moved or removed.
    if (found < 0) {
        if (!in)
            return false;
        insertSorted(std::make_unique<TColorBinItem>(this, r.colorNumber, r.timeStamp));
    } else if (in) {
        colorAt(found)->setTimeStamp(r.timeStamp);
        // Unsorted, the item keeps its place, so no change is reported although its stamp is new.
        // Sorted, it is taken out and inserted again, since the stamp may decide its position.
        if (!isSorted())
            return false;
        insertSorted(takeItem(found));
    } else {
        deleteItem(found);
    }
    return true;
}

// ---------------------------------------------------------------- favourites

TColorUsageList& TColorBinFavoritesGroup::usageList(TColorBin& bin) const { return bin.favorites(); }

bool TColorBinFavoritesGroup::followNotice(const TColorBinNotice& p) {
    if (p.operation == boAdded && p.record) {
        // A colour already listed is left untouched, which prevents duplicates.
        if (indexOfColor(p.record->colorNumber) >= 0)
            return false;
        insertSorted(std::make_unique<TColorBinItem>(this, p.record->colorNumber, p.record->timeStamp));
        return true;
    }
    if (p.operation == boRemoved) {
        // A removal is identified by colorCode; the record is not consulted.
        const int i = indexOfColor(p.colorCode);
        if (i < 0)
            return false;
        deleteItem(i);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- factory

std::unique_ptr<TBinGroupList> newColorBinGroup(int kind, const TString& name, TBinFolderItem* parentRef) {
    switch (kind) {
    case cbkSysRoot: return std::make_unique<TColorBinRootGroup>(name, parentRef);
    case cbkMenu: return std::make_unique<TColorBinMenuGroup>(name, parentRef);
    case cbkStatic: return std::make_unique<TColorBinStaticGroup>(name, parentRef);
    case cbkFilter: return std::make_unique<TColorBinFilterGroup>(name, parentRef);
    case cbkHistory: return std::make_unique<TColorBinHistoryGroup>(name, parentRef);
    case cbkFavorites: return std::make_unique<TColorBinFavoritesGroup>(name, parentRef);
    // Unknown kinds give null as well, so callers must check the result before using it.
    default: return nullptr;
    }
}
