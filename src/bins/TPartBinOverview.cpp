/*
 * Fills a group with the parts in use in the open sessions, filtered by the rules of its group
 * file. syncContent takes the usage lists from the edit manager and sends each entry through
 * testEntry, where the rules decide in turn and addEntryItem makes the item. Edit notices arrive
 * in onNotify: added lines can be merged into the existing items by addUsedParts, while changes
 * that cannot be worked out item by item go to refresh, which only sets pendingSync and leaves the
 * work to the next syncContent. The uses flags and fullTree, derived from the rules when the
 * options are read, decide which notices matter.
 */
#include "bins/TPartBinOverview.h"

#include <algorithm>

#include "bins/TPartBin.h"
#include "bins/TPartBinItem.h"
#include "bins/TPartBinRules.h"
#include "edit/TChangeList.h"
#include "edit/TEditManager.h"
#include "edit/TEditNotifications.h"
#include "foundation/TLogManager.h"
#include "foundation/TNotifyKinds.h"
#include "ldraw/library/TEditUsageLists.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDSubFile.h"
#include "ldraw/model/TLDDocKind.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDFile.h"

namespace {

// The position of the word is its meaning: callers store it directly as a kind, scope or depth, so
// the order of their word lists must not change. An unknown word gives -1.
int wordIndex(const TString& word, std::initializer_list<const char*> names) {
    int i = 0;
    for (const char* n : names) {
        if (word.equals(TString(n), true))
            return i;
        ++i;
    }
    return -1;
}

int colorCodeOf(const TLDrawColor* color) {
    TLDLibraryLink* lib = ldservices::library();
    return color && lib ? lib->colorCode(color) : 16;
}

// The document kind of the session editing s (model, part, path, spring), 4 when none does.
int kindOfSession(const TLDSubFile* s) {
    if (!s->session())
        return dkUnknown;
    // A kind the session states itself wins. Otherwise it is derived from the subfile, with path
    // and spring tested before the part level, so that a subfile that is both counts as path or
    // spring.
    const TLDDocKind kind = s->getSessionDocKind();
    if (kind != dkUnknown)
        return kind;
    if (s->isPathSubFile())
        return dkPath;
    if (s->isSpringSubFile())
        return dkSpring;
    return s->isPartLevel() ? dkPart : dkModel;
}

// A new usage rule of the kind; null for an unknown kind.
std::unique_ptr<TPartBinUsageRule> newUsageRuleOfKind(int kind) {
    // The numbers are the positions of the kind words in parseRule; a new rule kind needs its word
    // at the same place there. An unknown word arrives as -1 and gives null.
    switch (kind) {
        case 0:
            return std::make_unique<TPartBinUsageAllRule>();
        case 1:
            return std::make_unique<TPartBinBomItemKindRule>();
        case 2:
            return std::make_unique<TPartBinSessionKindRule>();
        case 3:
            return std::make_unique<TPartBinCurrentRule>();
        default:
            return nullptr;
    }
}

}  // namespace

// An unknown word leaves itemKind as it was.
void TPartBinBomItemKindRule::argsIO(const TString& text) {
    const int i = wordIndex(text.firstWord(1), {"part", "model"});
    if (i >= 0)
        itemKind = i;
}

bool TPartBinBomItemKindRule::matches(const TPartBinUsageEntry& e) {
    TLDSubFile* s = e.subFile;
    if (!s || itemKind == 2)
        return false;
    // Paths and springs count as parts here, whatever their level.
    const bool part = s->isPartLevel() || s->isPathSubFile() || s->isSpringSubFile();
    if (itemKind == 0)
        return part;
    // A subfile whose file is missing is not taken for a model, though it is no part either.
    return !part && s->loadState() != lsMissing;
}

void TPartBinSessionKindRule::argsIO(const TString& text) {
    // The order must agree with the document kinds kindOfSession returns, as matches compares the
    // two numbers directly.
    const int i = wordIndex(text.firstWord(1), {"model", "part", "path", "spring"});
    if (i >= 0)
        sessionKind = i;
}

bool TPartBinSessionKindRule::matches(const TPartBinUsageEntry& e) {
    return e.subFile && kindOfSession(e.subFile) == sessionKind;
}

// Each word is taken on its own: "step bomTree" gives scope 2 and depth 2, while an unknown word
// leaves its setting unchanged and the other is still read.
void TPartBinCurrentRule::argsIO(const TString& text) {
    const int s = wordIndex(text.firstWord(1), {"file", "session", "step"});
    if (s >= 0)
        scope = s;
    const int d = wordIndex(text.firstWord(2), {"top", "fullTree", "bomTree"});
    if (d >= 0)
        depth = d;
}

// Picks the one list that matches will search and leaves the other pointer null. The lists belong
// to the edit manager, so the pointers may be used only until the version of its lists changes. In
// bom mode the choice is a usage list with counts; scope 0 has none, both pointers stay null and
// the rule matches nothing.
void TPartBinCurrentRule::refreshLists() {
    usage_ = nullptr;
    subFiles_ = nullptr;
    TEditManager* edit = editManager();
    if (!edit)
        return;
    TEditUsageLists& lists = edit->usage();
    // Depth 0 stays at the top level, 1 descends and includes the parts' own subfiles, 2 descends
    // without them.
    const bool recursive = depth != 0;
    const bool includeParts = depth == 1;
    if (group && group->bomMode()) {
        if (scope != 0)
            usage_ = scope == 2 ? &lists.getSessionUsageToStep(recursive, includeParts, true)
                                : &lists.getSessionUsage(recursive, includeParts, true);
        return;
    }
    subFiles_ = scope == 0   ? &lists.getFileSubFiles(recursive, includeParts)
                : scope == 2 ? &lists.getSessionSubFilesToStep(recursive, includeParts)
                             : &lists.getSessionSubFiles(recursive, includeParts);
}

bool TPartBinCurrentRule::matches(const TPartBinUsageEntry& e) {
    TEditManager* edit = editManager();
    // The pointers are fetched again when the lists' version or the manager itself changed; the
    // version alone would not tell two managers with equal numbers apart.
    if (edit && (edit->usage().version() != seenListsVersion || seenManager_ != edit)) {
        seenListsVersion = edit->usage().version();
        seenManager_ = edit;
        refreshLists();
    }
    // Reset for each entry, or testEntry would cap this entry with the count found for an earlier
    // one.
    foundCount = 0;
    if (!edit || !e.subFile)
        return false;
    if (usage_) {
        const int i = usage_->indexOf(e.subFile, e.color);
        if (i < 0)
            return false;
        // The usage list is searched by part and colour together, so the count is that of this
        // colour only.
        foundCount = usage_->at(i).count;
        return true;
    }
    return subFiles_ && std::find(subFiles_->begin(), subFiles_->end(), e.subFile) != subFiles_->end();
}

void TPartBinUsageRule::applyStep(const TPartBinUsageEntry& entry, bool& result, bool& goOn) {
    // The test is handed over as a callable, so matching, with its search through the lists, runs
    // only if applyRuleStep asks for it. Negation is applied to the answer of matches and not
    // within it.
    applyRuleStep(type, [&] { return matches(entry) != negated; }, result, goOn);
}

TPartBinOverviewGroup::TPartBinOverviewGroup(TPartBin& bin, const TString& name, TPartBinGroupItem* parentRef)
    : TPartBinBasicGroup(bin, name, parentRef, gkOverview) {
    for (TNotifyKind k : {nkMainSubFileChanged, nkSubFileRemoved, nkCurrentSession, nkSessionOpened, nkSessionClosed,
                          nkSessionIdle, nkCurStep, nkSubFileFlags})
        subscribe(k);
    // Subscribes to a whole group of kinds at once; onNotify compares with the same number to pass
    // these to changeGroup, so the two must stay equal.
    subscribeGroup(19);
}

std::unique_ptr<TPartBinUsageRule> TPartBinOverviewGroup::parseRule(const TString& line, TLogSink* log) {
    const TPartBinRuleHead head = parsePartBinRuleHead(line, log);
    if (head.type == rtNone)
        return nullptr;
    const int kind = wordIndex(head.kindWord, {"all", "bomItemKind", "sesKind", "current"});
    std::unique_ptr<TPartBinUsageRule> rule = placeRuleHead(newUsageRuleOfKind(kind), kind, head, log);
    if (rule) {
        // The group is set before the rule is ever matched, because the current rule asks it for
        // bom mode when choosing its list.
        rule->group = this;
        rule->argsIO(head.rest.trimmed());
    }
    return rule;
}

bool TPartBinOverviewGroup::optionsIO(TPartBinGroupFile& file, bool read, TLogSink* log) {
    TPartBinBasicGroup::optionsIO(file, read, log);
    if (!read)
        return true;
    TIniValueIO& options = file.options()->store;
    options.ioBool(true, TString("showColors"), showColors, showColors);
    options.ioBool(true, TString("showCounts"), showCounts, showCounts);
    // The flags are gathered anew from the rules below; left over from an earlier read they would
    // cause rebuilds no rule needs.
    usesSession = usesStep = usesTree = fullTree = false;
    bool multiSession = false;
    rules.clear();
    for (const TString& line : file.textLines("rules", true)) {
        std::unique_ptr<TPartBinUsageRule> rule = parseRule(line, log);
        if (!rule)
            continue;
        if (rule->kind == 0)
            multiSession = true;
        if (rule->kind == 3) {
            auto* c = static_cast<TPartBinCurrentRule*>(rule.get());
            usesSession = true;
            // File scope and the rule for all reach beyond the current session, for which alone
            // there are counts; together with bom mode this leads to the warning below.
            if (c->scope == 0)
                multiSession = true;
            if (c->scope == 2)
                usesStep = true;
            // Depth 1 sets both flags. fullTree widens the list syncContent asks for and rules out
            // merging added lines, while usesTree alone makes deletions and flag changes rebuild.
            if (c->depth == 1)
                usesTree = fullTree = true;
            if (c->depth == 2)
                usesTree = true;
        }
        rules.push_back(std::move(rule));
    }
    if (bomMode() && multiSession)
        logIf(log, logLevelWarning,
              "One or more rules are multiple session depended while the use of showColors and / or showCounts is "
              "requested. This is not supported as statistics are only available for the current session. As a "
              "result the group content might not be as expected.");
    return true;
}

bool TPartBinOverviewGroup::testEntry(const TPartBinUsageEntry& entry, bool add) {
    // A group without rules shows nothing.
    if (rules.empty())
        return false;
    int64_t count = entry.count;
    bool result = false, goOn = true;
    for (auto& rule : rules) {
        rule->applyStep(entry, result, goOn);
        if (!goOn)
            break;
        // The count is capped by what a rule found in its own list: an entry used 5 times in the
        // session, of which a step rule found 3, gets 3. A found count of 0 means the rule has no
        // number to offer and caps nothing.
        if (rule->foundCount > 0)
            count = std::min(count, rule->foundCount);
    }
    if (!result)
        return false;
    // With add false this is a pure test, which addUsedParts uses for entries that already have an
    // item.
    if (add)
        addEntryItem(entry, count);
    return true;
}

void TPartBinOverviewGroup::addEntryItem(const TPartBinUsageEntry& entry, int64_t count) {
    auto item = std::make_unique<TPartBinItem>(this, pbkUsage);
    TLDSubFile* s = entry.subFile;
    TString name = s && s->file() ? TLDSubFile::getRefNameFrom(s, nullptr) : TString();
    // The file's own name stands in when there is no reference name.
    if (name.isEmpty() && s && s->file())
        name = s->file()->name();
    item->setFromKey(name);
    item->setSubFile(s);
    const int code = entry.color ? colorCodeOf(entry.color) : 16;
    // Code 24 is stored as 16, no colour of its own. findItemOfEntry must fold it in the same way,
    // or it would miss the item and a second one would be added.
    item->setColorCode(code == 24 ? 16 : code);
    item->setCount(int(count));
    items_.push_back(std::move(item));
    ++contentVersion;
}

int TPartBinOverviewGroup::findItemOfSubFile(const TLDSubFile* subFile) {
    // The kind is checked before the cast. The lookup does not load files, so searching the group
    // stays cheap.
    for (int i = 0; i < count(); ++i)
        if (itemAt(i)->kind() == pbkUsage && static_cast<TPartBinItem*>(itemAt(i))->resolveSubFile(true) == subFile)
            return i;
    return -1;
}

int TPartBinOverviewGroup::findItemOfEntry(const TPartBinUsageEntry& entry) {
    const int code = entry.color ? colorCodeOf(entry.color) : 16;
    for (int i = 0; i < count(); ++i) {
        auto* item = static_cast<TPartBinItem*>(itemAt(i));
        if (item->kind() == pbkUsage && item->resolveSubFile(true) == entry.subFile &&
            item->colorCode() == (code == 24 ? 16 : code))
            return i;
    }
    return -1;
}

void TPartBinOverviewGroup::syncContent() {
    removeItems(0);
    TEditManager* edit = editManager();
    if (edit) {
        TEditUsageLists& lists = edit->usage();
        if (bomMode()) {
            const TPartUsageList& usage = lists.getSessionUsage(true, false, false);
            // In bom mode there is an entry per part and colour with its count; otherwise one per
            // subfile, without colour and with count 0.
            for (const TLDPartUsage& u : usage.entries())
                testEntry({u.subFile, u.color, u.count}, true);
        } else {
            const std::vector<TLDSubFile*> used = lists.getUsedSubFiles(fullTree);
            for (TLDSubFile* s : used)
                testEntry({s, nullptr, 0}, true);
        }
    }
    sortItems(false);
}

bool TPartBinOverviewGroup::addUsedParts(TLDSubFile* subFile, TLDrawColor* color) {
    if (!subFile)
        return false;
    bool any = false;
    // Merges one new reference into the group. In bom mode its parts are first counted in a list
    // of their own, so that the numbers are only what this reference adds: an item showing 4 whose
    // part occurs twice below the new reference goes to 6.
    if (bomMode()) {
        TPartUsageList usage;
        usage.add(subFile, color);
        if (!subFile->isPartLevel())
            subFile->visitLinesEx(usage.entries(), color, true, 0, false, true);
        for (const TLDPartUsage& u : usage.entries()) {
            const TPartBinUsageEntry entry{u.subFile, u.color, u.count};
            // Must come before testEntry, which may append the item: found afterwards, a new item
            // of count 2 would get its own count added again and show 4.
            const int at = findItemOfEntry(entry);
            if (!testEntry(entry, at < 0))
                continue;
            any = true;
            if (at >= 0) {
                auto* item = static_cast<TPartBinItem*>(itemAt(at));
                item->setCount(item->count() + int(u.count));
            }
        }
        return any;
    }
    std::vector<TLDSubFile*> reached{subFile};
    if (!subFile->isPartLevel())
        subFile->visitLines(reached, true, 0, true, 1, true);
    // The reference itself is tested along with what it reaches; subfiles that already have an
    // item are passed over, as there are no counts to raise.
    for (TLDSubFile* s : reached)
        if (findItemOfSubFile(s) < 0 && testEntry({s, nullptr, 0}, true))
            any = true;
    return any;
}

void TPartBinOverviewGroup::refresh() {
    // Nothing is rebuilt here. Until the next syncContent the flag also makes onNotify ignore
    // further notices, so a run of edits costs one rebuild.
    pendingSync = true;
    contentVersion += 2;
    mascotVersion = -1;
    notifyChanged();
}

void TPartBinOverviewGroup::syncPhase(bool begin) {
    (void)begin;
    pendingSync = true;
    ++contentVersion;
}

void TPartBinOverviewGroup::onNotify(TAppNotification* msg) {
    if (pendingSync)
        return;
    // A group that is not shown is only marked for a rebuild and sends no notice.
    if (!bin().isGroupShown(this)) {
        ++contentVersion;
        pendingSync = true;
        return;
    }
    const int kind = msg->kind();
    if (kindGroupTable[size_t(kind)] == 19) {
        changeGroup(kind, msg);
        return;
    }
    switch (kind) {
        case nkSubFileFlags:
            // Without such a rule the flags of a subfile do not call for a rebuild.
            if (usesSession || usesTree)
                refresh();
            break;
        case nkMainSubFileChanged:
        case nkSubFileRemoved:
        case nkSessionIdle:
        case nkCurrentSession:
        case nkSessionOpened:
        case nkSessionClosed:
            refresh();
            break;
        case nkCurStep:
            if (usesStep)
                refresh();
            break;
        default:
            break;
    }
}

void TPartBinOverviewGroup::changeGroup(int kind, TAppNotification* msg) {
    auto* change = notificationCast<TChangeNotification>(msg);
    auto* list = change ? dynamic_cast<TChangeList*>(change->payload().group) : nullptr;
    const bool forward = change ? change->payload().forward : true;
    const bool steps = list && list->touchesSteps();
    // Lines added and then undone are handled as deleted ones.
    if ((kind == nkChangeLinesAdded || kind == nkChangeNeverPosted) && !forward)
        kind = nkChangeLinesDeleted;
    switch (kind) {
        case nkChangeLinesAdded:
        case nkChangeNeverPosted: {
            // A full tree, a step change under a step rule or a change without a list cannot be
            // merged line by line and needs a rebuild.
            if (fullTree || (usesStep && steps) || !list) {
                refresh();
                return;
            }
            bool added = false;
            for (int i = 0; i < list->count(); ++i)
                if (TLDLineBase* line = list->itemAt(i)->getTarget())
                    if (TLDSubFile* ref = line->getRefSubFile())
                        added = addUsedParts(ref, line->hasColor() ? line->getColor() : nullptr) || added;
            if (added) {
                sortItems(false);
                ++contentVersion;
                mascotVersion = -1;
                notifyChanged();
            }
            return;
        }
        case nkChangeLinesDeleted: {
            // With counts or nested parts a deleted line can affect items it does not name itself,
            // so the search below would miss them.
            if (usesTree || bomMode() || (usesStep && steps) || !list) {
                refresh();
                return;
            }
            for (int i = 0; i < list->count(); ++i)
                if (TLDLineBase* line = list->itemAt(i)->getTarget())
                    if (TLDSubFile* ref = line->getRefSubFile(); ref && findItemOfSubFile(ref) >= 0) {
                        // The item is not simply removed, since other lines may still use the
                        // part; the rebuild finds out. One hit is enough to end the search.
                        refresh();
                        return;
                    }
            return;
        }
        case nkChangeTransform:
            // Moving lines leaves the set of parts and their counts alone, so the items stay and
            // only the counters and the notice go out.
            ++contentVersion;
            mascotVersion = -1;
            notifyChanged();
            return;
        case nkChangeReference:
            refresh();
            return;
        case nkChangeColor:
        case nkChangeScriptGroup:
            // Colours split the items only when they are shown; otherwise the items stay as they
            // are and only the display is brought up to date.
            if (showColors) {
                refresh();
            } else {
                ++contentVersion;
                mascotVersion = -1;
                notifyChanged();
            }
            return;
        case nkChangeLinesReplaced:
            // Replaced lines matter here only if steps changed and a rule depends on the step.
            if (usesStep && steps)
                refresh();
            return;
        default:
            return;
    }
}
