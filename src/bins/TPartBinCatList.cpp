/*
 * Keeps a part bin group whose entries are links to generated filter groups, one per inventory
 * category that passes the group's own rules. optionsIO moves the settings, the shared rule lines
 * and the category rules between the group file and the members, and itemsIO reads the links.
 * isOutdated weighs a time stamp against the inventory, the group's file and the storage folder,
 * and updateContent rebuilds through updateCatGroups. That rebuild first pairs categories with
 * links by key, then pushes settings and rules into the linked groups, so the options have to be
 * read before it runs.
 */
#include "bins/TPartBinCatList.h"

#include <algorithm>
#include <map>

#include "bins/TPartBin.h"
#include "bins/TPartBinItem.h"
#include "bins/TPartBinLibrary.h"
#include "foundation/TLogManager.h"
#include "foundation/TShownPath.h"
#include "foundation/TStringList.h"
#include "foundation/platform/FileSys.h"
#include "ldraw/library/TPartInventory.h"

namespace {

// The position of a name is the value kept in basicSortOn, so the order has to follow the so...
// constants and the length has to match soCount.
const char* const kSortOnNames[] = {"none", "name", "description", "id", "timeStamp"};

void faultLog(const char* where) {
    logMessage(defaultLog(), logLevelError,
               "Should not happen (%s), this should never happen and is probably caused by e.g. out of sync enum handling.",
               where);
}

}  // namespace


bool TPartBinCatListGroup::optionsIO(TPartBinGroupFile& file, bool read, TLogSink* log) {
    TPartBinBasicGroup::optionsIO(file, read, log);
    TIniValueIO& options = file.options()->store;
    // Group files are made there at shutdown: never outside the bin's folder.
    partBinFolderOptionIO(
        options, read, "storeGroupsIn", storeGroupsIn, log ? log : defaultLog(),
        "The folder \"%s\" lies outside the part bin folder; the category groups are stored beside the list.");
    // Reading starts from the default, so a value from an earlier load cannot linger if the file
    // gives none.
    if (read)
        sourceInv = 0;
    options.ioEnumName(read, TString("sourceInv"), sourceInv, partBinSourceInvNames, 2, 0);
    TIniValueIO& basic = file.getKeyGroup(TString("basicCatOptions"))->store;
    if (read)
        basicSortOn = soNone;
    basic.ioEnumName(read, TString("sortOn"), basicSortOn, kSortOnNames, soCount, soNone);
    basic.ioBool(read, TString("sortDesc"), basicSortDesc, false);
    basic.ioBool(read, TString("sortCaseInSens"), basicSortCaseInSens, true);
    if (read) {
        basicCatRules = file.textLines("basicCatRules", false);
        rules.clear();
        for (const TString& line : file.textLines("rules", true)) {
            std::unique_ptr<TPartBinRule> rule = parsePartBinFilterRule(line, log);
            if (!rule)
                continue;
            // Category lists take these two kinds only.
            if (rule->kind != rkAll && rule->kind != rkCategory) {
                // The line parsed well but its kind does not fit here, so it is reported and left
                // out; a line that gave no rule was skipped above without a further message.
                warnUnknownPartBinRuleKind(parsePartBinRuleHead(line, nullptr).kindWord, log);
                continue;
            }
            rules.add(std::move(rule));
        }
        return true;
    }
    // Saving replaces the whole text group: the old lines are cleared first, otherwise each save
    // would append the rules again. Blank lines are dropped on the way.
    TIniTextGroup* basicRules = file.getTextGroup(TString("basicCatRules"));
    basicRules->lines.clear();
    for (const TString& line : basicCatRules)
        if (!line.trimmed().isEmpty())
            basicRules->lines.add(line.trimmed());
    TIniTextGroup* ruleLines = file.getTextGroup(TString("rules"));
    ruleLines->lines.clear();
    for (int i = 0; i < rules.count(); ++i)
        ruleLines->lines.add(rules.at(i)->toLine());
    return true;
}

bool TPartBinCatListGroup::itemsIO(TPartBinGroupFile& file, TLogSink* log) {
    const bool ok = readItemLines(file, log);
    // The flag goes on whatever links were read, also when readItemLines reports a failure; links
    // made by updateCatGroups get the same flag there.
    for (const auto& item : items_)
        if (item->kind() == pbkGroupLink)
            static_cast<TPartBinGroupItem*>(item.get())->setSyncChild(true);
    return ok;
}

// Works from the cheap tests to the file system ones. A stamp of 0 or unsaved changes settle the
// answer without touching the disk.
bool TPartBinCatListGroup::isOutdated(int64_t stamp) {
    TPartBinLibrary* library = bin().library();
    TPartInventory* inventory = library ? library->inventory(sourceInv) : nullptr;
    if ((inventory && stamp < inventory->lastUpdate()) || modified || stamp == 0)
        return true;
    // The file time has to equal the stamp exactly. With stamp 500, a file time of 499 counts as
    // outdated just as 501 does.
    const zplat::FileInfo own = zplat::fileInfo(bin().groupFile(*this).toUtf8());
    if (!own.exists || own.mtime != stamp)
        return true;
    if (!storeGroupsIn.isEmpty()) {
        TString folder = bin().groupFilePath(name(), parentRef(), true, true);
        if (!folder.isEmpty() && folder.last() != u'\\')
            folder += u'\\';
        folder += storeGroupsIn;
        // A folder's time normally moves when entries are added or removed, so a generated file
        // that was deleted by hand triggers a rebuild. Here a newer time alone counts, as the
        // folder may well be older than the list.
        const zplat::FileInfo info = zplat::fileInfo(folder.toUtf8());
        if (info.exists && info.mtime > stamp)
            return true;
    }
    return false;
}

void TPartBinCatListGroup::updateContent() {
    updateCatGroups();
    // Until this flag is cleared, isOutdated keeps answering true.
    modified = true;
}

// Runs in two passes. The first reuses or adds a link per accepted category and notes the
// category's index in remembered; the second makes sure that each link has a filter group and
// fills it. Without a library or inventory cats stays empty, so the existing items are removed.
void TPartBinCatListGroup::updateCatGroups() {
    struct Category {
        TString text, match;
    };
    std::vector<Category> cats;
    TPartBinLibrary* library = bin().library();
    if (TPartInventory* inventory = library ? library->inventory(sourceInv) : nullptr) {
        // The first appearance of a category text wins, so cats follows the order of the
        // inventory.
        std::map<TString, bool> seen;
        for (const TPartInventoryItem* entry : inventory->items()) {
            const TString& text = entry->category();
            if (text.isEmpty() || seen.count(text))
                continue;
            seen[text] = true;
            cats.push_back({text, entry->categoryLower()});
        }
    }
    // Has to come before the raw pointers are gathered, so that a change it makes to items_ cannot
    // leave them stale.
    runPendingSync();
    std::vector<TPartBinItemBase*> old;
    for (const auto& item : items_)
        old.push_back(item.get());
    std::map<const TPartBinItemBase*, int> remembered;
    std::map<TString, TString> keyOwner;  // key -> the match form that holds it
    for (int i = 0; i < int(cats.size()); ++i) {
        // The rules judge inventory items, not bare texts, so a temporary item carrying the
        // category is put in front of them.
        TPartInventoryItem probe(nullptr);
        probe.setCategory(cats[size_t(i)].text);
        probe.state = TPartInventoryItem::stUpToDate;
        if (!rules.evaluate(probe))
            continue;
        TString id = cats[size_t(i)].text.toIdentifier();
        if (id.isEmpty())
            id = TString("_");
        // Two categories that only reduce to one key keep apart; letter case alone shares.
        TString key = storeGroupsIn + id;
        // With storeGroupsIn "cats\" and two different categories that both reduce to "Brick", the
        // first gets "cats\Brick" and the second "cats\Brick_2". The number depends on the
        // inventory order.
        for (int n = 2;; ++n) {
            auto owner = keyOwner.find(key);
            if (owner == keyOwner.end() || owner->second == cats[size_t(i)].match)
                break;
            key = storeGroupsIn + id + TString("_") + TString(long(n));
        }
        keyOwner[key] = cats[size_t(i)].match;
        auto it = std::find_if(old.begin(), old.end(), [&key](TPartBinItemBase* item) { return item->getName() == key; });
        // A reused link leaves old, so what remains there after the loop has no category any more.
        // An item of another kind with this key stays in old and is replaced by a new link.
        if (it != old.end() && (*it)->kind() == pbkGroupLink) {
            remembered[*it] = i;
            old.erase(it);
            continue;
        }
        auto link = std::make_unique<TPartBinGroupItem>(this);
        link->setFromKey(key);
        link->setSyncChild(true);
        remembered[link.get()] = i;
        appendItem(std::move(link));
    }
    for (TPartBinItemBase* item : old)
        removeItem(item, true);
    for (size_t n = 0; n < items_.size(); ++n) {
        TPartBinItemBase* item = items_[n].get();
        if (item->kind() != pbkGroupLink) {
            faultLog("TPartBinCatListGroup::updateCatGroups 1");
            continue;
        }
        auto* link = static_cast<TPartBinGroupItem*>(item);
        // A category met for the first time has no group file yet: it is made below.
        if (!link->child() && !link->loadTried() && TPartBin::isSafeKey(link->key()) &&
            (bin().findGroup(link->key(), parentRef()) ||
             zplat::fileInfo(bin().existingGroupFilePath(link->key(), parentRef()).toUtf8()).isFile))
            link->loadGroup(false);
        TPartBinGroup* child = link->child();
        TPartBinFilterGroup* filter = child && child->kind() == gkFilter ? static_cast<TPartBinFilterGroup*>(child) : nullptr;
        if (filter) {
            // The rules are added again below; without the clearing they would pile up with each
            // rebuild.
            filter->rules.clear();
        } else if (TPartBin::isSafeKey(link->key())) {
            filter = static_cast<TPartBinFilterGroup*>(bin().createGroup(link->key(), parentRef(), gkFilter));
            // A child of another kind cannot take the filter settings, so it is marked dropped and
            // the new group takes its place in the link.
            if (child)
                child->dropped = true;
            link->setChild(filter);
        } else {
            continue;
        }
        filter->sourceInv = sourceInv;
        filter->sortOn = basicSortOn;
        filter->sortDesc = basicSortDesc;
        filter->sortCaseInSens = basicSortCaseInSens;
        auto cat = remembered.find(link);
        if (cat == remembered.end()) {
            faultLog("TPartBinCatListGroup::updateCatGroups 2");
            continue;
        }
        const Category& c = cats[size_t(cat->second)];
        filter->caption = c.text;
        filter->description = TString("All parts in the \"") + c.text + TString("\" category");
        filter->modified = true;
        // The shared lines go in first and the category rule last, so the category rule follows
        // them in the list.
        for (const TString& line : basicCatRules)
            if (!line.trimmed().isEmpty())
                filter->parseRule(line, defaultLog());
        filter->rules.add(makePartBinCategoryRule(c.match));
    }
    // New links were appended at the end, so the order is restored once their captions are known.
    sortItems(false);
}
