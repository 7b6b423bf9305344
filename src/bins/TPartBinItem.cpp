/*
 * Implements the two kinds of items in a part bin group: part entries, named by a file, and links
 * to other groups. Both are written as a key with optional properties after a colon, and on
 * reading the look of the key decides the kind. Lookups are put off until needed: a part caches
 * its sub-file and its inventory entry, the latter along with the inventory's generation, and a
 * link gets its group from the bin. Cached sub-files belong to their files, so releaseFiles and
 * onFileUnloaded drop the pointers when files go. Walks through links keep a per-thread list of
 * the groups they are in, which ends cycles.
 */
#include "bins/TPartBinItem.h"

#include <algorithm>

#include "bins/TPartBin.h"
#include "bins/TPartBinDisplayFilter.h"
#include "bins/TPartBinGroup.h"
#include "bins/TPartBinLibrary.h"
#include "edit/TEditManager.h"
#include "edit/TWorkPart.h"
#include "foundation/TIniValueIO.h"
#include "ldraw/library/TPartInventory.h"
#include "ldraw/library/TLDrawColor.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDSubFile.h"

// Indexed by siParts and siTemplates, and used for filter groups as well. The words are stored in
// group files, so a renamed one would no longer match files already written.
const char* const partBinSourceInvNames[2] = {"parts", "templates"};

namespace {

// A file extension: text after the last "." of the last path element.
bool hasExtension(const TString& key) {
    const int dot = key.findLast(u'.');
    if (dot < 0)
        return false;
    const int sep = std::max(key.findLast(u'\\'), key.findLast(u'/'));
    // The dot must follow the last separator and have text after it: "3001.dat" has an extension,
    // "sets.old\car" and "car." have none.
    return dot > sep && dot + 1 < key.length();
}

TPartBinLibrary* libraryOf(const TPartBinGroup* group) { return group ? group->bin().library() : nullptr; }

// The groups a walk through links is inside of, so that cyclic links end it.
thread_local std::vector<const TPartBinGroup*> walking;

// Guards have to be nested scopes, since the destructor takes off the last group. One that found
// its group already listed has added nothing and removes nothing.
struct WalkGuard {
    explicit WalkGuard(const TPartBinGroup* group) : entered(std::find(walking.begin(), walking.end(), group) == walking.end()) {
        if (entered)
            walking.push_back(group);
    }
    ~WalkGuard() {
        if (entered)
            walking.pop_back();
    }
    const bool entered;
};

}  // namespace

// ---------------------------------------------------------------- base

void TPartBinItemBase::matchesFilter(const TPartBinDisplayFilter& filter, bool& result) const {
    result = filter.matchTexts(getName(), false, getDescription(), false);
}

void TPartBinItemBase::getExportRow(int& count, int& color, TString& name, TString& description) const {
    count = 0;
    color = TPartBinItem::noColor;
    name = getName();
    description = getDescription();
}

TString TPartBinItemBase::toLine() const {
    TIniValueIO props;
    // ioProps serves both directions and so is not const; with read false it only fills props.
    const_cast<TPartBinItemBase*>(this)->ioProps(false, props);
    TString line = getKeyText();
    const TString pairs = props.toBracketText();
    // An entry with nothing but default properties is written as its bare key, without a colon.
    if (!pairs.isEmpty()) {
        line += u':';
        line += pairs;
    }
    return line;
}

std::unique_ptr<TPartBinItemBase> TPartBinItemBase::fromLine(TPartBinGroup* owner, const TString& line) {
    TString key, props;
    line.trimmed().splitAt(TString(":"), key, props, true);
    if (key.isEmpty())
        return nullptr;
    std::unique_ptr<TPartBinItemBase> item;
    // "3001.dat" becomes a part entry and "sets\car" a group link, so the name of a linked group
    // must not look like one with an extension.
    if (hasExtension(key))
        item = std::make_unique<TPartBinItem>(owner);
    else
        item = std::make_unique<TPartBinGroupItem>(owner);
    if (!item->setFromKey(key))
        return nullptr;
    if (!props.isEmpty()) {
        TIniValueIO values;
        values.fromBracketText(props);
        if (values.count() > 0)
            item->ioProps(true, values);
    }
    return item;
}

// ---------------------------------------------------------------- part entry

TPartBinItem::TPartBinItem(TPartBinGroup* owner, const TPartInventoryItem* entry, int sourceInv, int generation)
    : TPartBinItemBase(owner, pbkPart), sourceInv_(sourceInv) {
    if (entry) {
        name_ = entry->name();
        name_.replaceChar(u'/', u'\\');
        // The pointer is good for this generation of the inventory only, so the two are stored
        // together.
        invItem_ = entry;
        invGeneration_ = generation;
    }
}

void TPartBinItem::ioProps(bool read, TIniValueIO& props) {
    if (read) {
        sourceInv_ = siParts;
        props.ioEnumName(true, TString("sourceInv"), sourceInv_, partBinSourceInvNames, 2, siParts);
        int color = noColor;
        props.ioInt(true, TString("color"), color, noColor);
        colorCode_ = color;
        props.ioInt(true, TString("count"), count_, 0);
        int ts = 0;
        TString tsText = props.getValue(TString("ts"), TString());
        // A missing or unreadable time stamp leaves the present value alone.
        if (!tsText.isEmpty() && tsText.trimmed().parseInt(ts, 0))
            ts_ = ts;
        // The source inventory may have changed, so the cached entry must not be used without a
        // new lookup.
        invGeneration_ = -1;
        return;
    }
    // Writes only what differs from the defaults used in reading, which restores the rest; a count
    // of 0 or less is left out and reads back as 0.
    if (sourceInv_ == siTemplates)
        props.setValue(TString("sourceInv"), TString(partBinSourceInvNames[siTemplates]));
    if (colorCode_ != noColor)
        props.setValue(TString("color"), TString(long(colorCode_)));
    if (count_ > 0)
        props.setValue(TString("count"), TString(long(count_)));
    if (ts_ != 0)
        props.setValue(TString("ts"), TString(long(ts_)));
}

bool TPartBinItem::setFromKey(const TString& key) {
    name_ = key;
    name_.replaceChar(u'/', u'\\');
    // Both caches belong to the old name; generation -1 forces a new lookup of the inventory
    // entry.
    subFile_ = nullptr;
    invGeneration_ = -1;
    return true;
}

// Only a hit is remembered. After a miss the next call asks the library again, so a file that
// turns up later is still found.
TLDSubFile* TPartBinItem::resolveSubFile(bool lookupOnly) const {
    if (!subFile_)
        if (TPartBinLibrary* library = libraryOf(owner()))
            subFile_ = library->resolve(name_, sourceInv_, lookupOnly);
    return subFile_;
}

TLDSubFile* TPartBinItem::getSubFile() const { return resolveSubFile(true); }

bool TPartBinItem::isCurrent() const {
    const TEditManager* edit = editManager();
    const TLDSubFile* work = edit ? edit->workPart().subFile() : nullptr;
    // Without the test for a work part, an item that resolves to nothing would match as null
    // against null.
    return work && getSubFile() == work;
}

const TPartInventoryItem* TPartBinItem::findInvItem() const {
    if (sourceInv_ != siParts && sourceInv_ != siTemplates)
        return nullptr;
    TPartBinLibrary* library = libraryOf(owner());
    TPartInventory* inventory = library ? library->inventory(sourceInv_) : nullptr;
    if (!inventory)
        return nullptr;
    // Looks the name up once per generation and remembers a miss too. An item made at generation 4
    // searches again when the inventory is at 5, then reuses the result until the next change.
    if (invGeneration_ != inventory->generation()) {
        invItem_ = library->findEntry(sourceInv_, name_);
        invGeneration_ = inventory->generation();
    }
    return invItem_;
}

// A resolved entry is written under the name the library gives for its sub-file; the stored name
// serves when there is none.
TString TPartBinItem::getKeyText() const {
    if (!subFile_)
        return name_;
    TPartBinLibrary* library = libraryOf(owner());
    const TString ref = library ? library->refName(subFile_, sourceInv_) : TString();
    return ref.isEmpty() ? name_ : ref;
}

TString TPartBinItem::getName() const { return name_; }

// The loaded file's own description goes before the one in the inventory.
TString TPartBinItem::getDescription() const {
    if (subFile_ && subFile_->file())
        return subFile_->getDescription();
    const TPartInventoryItem* entry = findInvItem();
    return entry ? entry->description() : TString();
}

TString TPartBinItem::getHintText() const {
    // Passes false for lookupOnly, unlike getSubFile, so the library is not held to a mere lookup
    // here.
    TLDSubFile* subFile = resolveSubFile(false);
    if (!subFile)
        return name_;
    TString text;
    if (subFile->session()) {
        subFile->getDisplayName(text, true, true);
        return text;
    }
    subFile->getStatusCaption(nullptr, text);
    if (hasColor()) {
        TLDLibraryLink* library = ldservices::library();
        // An unknown colour, or no library, just leaves the colour out of the hint.
        if (TLDrawColor* color = library ? library->getColor(colorCode_) : nullptr) {
            TString info;
            color->getInfoText(info);
            text += TString(" in ");
            text += info;
        }
    }
    return text;
}

// The count is added to, not set, so a caller can sum it over many items.
void TPartBinItem::releaseFiles(const std::vector<const TLDFile*>& files, int& count) {
    if (subFile_ && std::find(files.begin(), files.end(), subFile_->file()) != files.end()) {
        subFile_ = nullptr;
        ++count;
    }
}

void TPartBinItem::onFileUnloaded(const TLDFile* file, bool flag, bool& changed) {
    if (!flag || !subFile_ || subFile_->file() != file)
        return;
    subFile_ = nullptr;
    // The flag is only ever raised, and the bin is not asked again once it is set.
    if (!changed && owner() && owner()->bin().isGroupShown(owner()))
        changed = true;
}

void TPartBinItem::matchesFilter(const TPartBinDisplayFilter& filter, bool& result) const {
    if (const TPartInventoryItem* entry = findInvItem())
        result = filter.matchEntry(*entry);
    else
        result = filter.matchTexts(getName(), false, getDescription(), false);
}

// Against an item that is no part, the other side counts as colour 0: code 4 gives 1 and code 0
// gives 0. An entry without a colour comes after such an item.
int TPartBinItem::compareColor(const TPartBinItemBase& other) const {
    if (other.isPartEntry()) {
        const int mine = colorCode_;
        const int theirs = static_cast<const TPartBinItem&>(other).colorCode_;
        return mine < theirs ? -1 : mine > theirs ? 1 : 0;
    }
    if (!hasColor())
        return 1;
    return colorCode_ < 0 ? -1 : colorCode_ > 0 ? 1 : 0;
}

void TPartBinItem::getExportRow(int& count, int& color, TString& name, TString& description) const {
    count = count_;
    color = colorCode_;
    name = name_;
    // The export names the part without its extension, "3001" for "3001.dat".
    const int dot = name.findLast(u'.');
    if (dot >= 0)
        name = name.mid(0, dot);
    description = getDescription();
}

// ---------------------------------------------------------------- group link

bool TPartBinGroupItem::setFromKey(const TString& key) {
    // Trimmed first, so a blank at the end cannot hide a trailing separator: "sets/car/ " becomes
    // "sets\car".
    key_ = key.trimmed();
    key_.replaceChar(u'/', u'\\');
    while (key_.last() == u'\\')
        key_.dropEnd(1);
    // The group and the load state belong to the old key; clearing loadTried_ lets getId load
    // again.
    child_ = nullptr;
    loadTried_ = false;
    syncChild_ = false;
    return true;
}

TPartBinGroup* TPartBinGroupItem::loadGroup(bool refresh) {
    // Set before anything can fail, so getId does not try a missing group again for each
    // comparison of a sort.
    loadTried_ = true;
    TPartBinGroup* group = owner();
    if (!group)
        return nullptr;
    bool isNew = false;
    child_ = group->bin().loadGroupFile(key_, group->parentRef(), isNew, false);
    // A group that was loaded before is returned as it is. Going down only into new ones keeps
    // loadChildren, which calls back here, from running round a cycle of links.
    if (child_ && isNew && refresh && child_->usesTimeStamps()) {
        // Has to come before loadChildren, so that the children loaded are those of the updated
        // list.
        if (child_->isOutdated(child_->getCachedTimeStamp()))
            child_->updateContent();
        child_->loadChildren();
    }
    return child_;
}

TString TPartBinGroupItem::getHintText() const {
    if (!child_)
        return key_;
    if (!child_->description.isEmpty())
        return child_->description;
    if (!child_->caption.isEmpty())
        return child_->caption;
    return child_->name();
}

// Sorting by id may ask before the group is loaded, so it is loaded here once, without a refresh.
// A group that cannot be loaded has id 0.
int TPartBinGroupItem::getId() const {
    if (!loadTried_)
        const_cast<TPartBinGroupItem*>(this)->loadGroup(false);
    return child_ ? child_->id : 0;
}

const TPartBinItemBase* TPartBinGroupItem::getIconItem() const {
    if (!child_)
        return this;
    // The mascot may itself be found through links, so a group already being walked answers with
    // the link itself.
    WalkGuard guard(child_);
    if (!guard.entered)
        return this;
    TPartBinItemBase* m = child_->getMascotItem();
    return m ? m : this;
}

bool TPartBinGroupItem::canBeMascot() const {
    if (!child_)
        return false;
    WalkGuard guard(child_);
    if (!guard.entered)
        return false;  // a cycle of links shows no part
    if (syncChild_ && partBinGroupSync(const_cast<TPartBinGroupItem*>(this)))
        return false;
    // Links among the items ask their own groups in turn; one suitable item is enough, and an
    // empty group gives false.
    for (const auto& item : child_->items())
        if (item->canBeMascot())
            return true;
    return false;
}

void TPartBinGroupItem::getExportRow(int& count, int& color, TString& name, TString& description) const {
    count = 1;
    color = TPartBinItem::noColor;
    name.clear();
    description.clear();
    // A link whose group is not loaded exports a count of 1 with empty texts; the export does not
    // load it.
    if (!child_)
        return;
    name = child_->caption.isEmpty() ? child_->name() : child_->caption;
    description = getHintText();
}
