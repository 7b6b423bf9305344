/*
 * Scans the editable lines of a subfile and records which of them form its header, so that readers
 * look into a slot array instead of searching. update walks the lines in order with two flags:
 * whether a description can still come, and whether the shadow marker has passed. Changes make the
 * result stale, some of them through lineArrived, and a rebuild has to come before the next read,
 * because the readers answer from the slots as they stand.
 */
#include "ldraw/model/TLDHeaderInfo.h"

#include "foundation/TLogManager.h"
#include "ldraw/meta/TCommentMetaLine.h"
#include "ldraw/meta/TLDKeywordTable.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDSubFile.h"

namespace {

// Header metas that keep the header region open, and where their first occurrence goes
// (before the shadow marker; -1: handled apart).
int mainSlotOf(TLDMetaID metaID) {
    switch (metaID) {
    case metaFileType: return hsFileType;
    case metaName: return hsName;
    case metaCmdLine: return hsCmdLine;
    case metaCategory: return hsCategory;
    case metaBfcCertify: return hsBfc;
    case metaScript: return hsScript;
    default: return -1;
    }
}

bool isNewStyleComment(const TLDLineBase* line) {
    auto* comment = dynamic_cast<const TCommentMetaLine*>(line);
    return comment && comment->isNewStyle;
}

}  // namespace

TLDHeaderInfo::TLDHeaderInfo(TLDSubFile* owner) : owner(owner), steps(this) {}

void TLDHeaderInfo::clearSlots() {
    for (TLDLineBase*& slot : slots)
        slot = nullptr;
    steps.lines.clear();
}

bool TLDHeaderInfo::canBuild() const {
    return owner && owner->file() && (owner->file()->headerOnly() || owner->loadState() > lsLoading);
}

void TLDHeaderInfo::checkFresh(const char* reader) const {
    if (stale && canBuild())
        logShouldNotHappen(reader);
}

void TLDHeaderInfo::update() {
    clearSlots();
    if (!canBuild())
        return;  // not loaded yet: stays stale

    bool afterShadow = false;
    bool inHeader = true;
    const int limit = owner->getEditableCount();
    for (int i = 0; i < limit; ++i) {
        TLDLineBase* line = owner->lineAt(i);
        // Unparsed lines neither fill a slot nor close the header region.
        if (!line || line->getTextState() != tsParsed)
            continue;
        const TLDMetaID id = line->getMetaID();
        auto first = [&](int slot) {
            if (!slots[slot])
                slots[slot] = line;
        };
        switch (id) {
        // The marker opens the region again, so a shadow description is found even when geometry
        // closed the main header.
        case metaShadowOffset:
            afterShadow = true;
            inHeader = true;
            break;
        case metaComment:
            // The first comment closes the region whether it is taken or not: a new-style one
            // leaves the description slot empty.
            if (inHeader) {
                const int target = afterShadow ? hsShadowDescription : hsDescription;
                if (!slots[target] && !isNewStyleComment(line))
                    slots[target] = line;
                inHeader = false;
            }
            break;
        case metaStep:
            steps.lines.add(line);
            break;
        case metaFileType: case metaName: case metaCmdLine: case metaCategory: case metaBfcCertify:
        case metaScript:
            // These case labels must be ones mainSlotOf knows: first checks no range, and -1 would
            // index in front of the array.
            if (!afterShadow)
                first(mainSlotOf(id));
            break;
        case metaAuthor:
            first(afterShadow ? hsShadowAuthor : hsAuthor);
            break;
        case metaLicense:
            first(afterShadow ? hsShadowLicense : hsLicense);
            break;
        case metaHistory:
            // The last slot is overwritten each time: history lines at 4, 6 and 9 give 4 and 9,
            // and a single line fills both slots.
            if (!afterShadow) {
                first(hsHistoryFirst);
                slots[hsHistoryLast] = line;
            }
            break;
        case metaHelp:
            if (!afterShadow) {
                first(hsHelpFirst);
                slots[hsHelpLast] = line;
            }
            break;
        case metaKeywords:
            // Keywords found only behind the marker fill the last slot alone.
            if (!afterShadow)
                first(hsKeywordsFirst);
            slots[hsKeywordsLast] = line;
            break;
        case metaFile:
            first(hsFile);
            break;
        case metaMirrorInfo:
            slots[hsMirrorInfo] = line;
            break;
        case metaHints:
            slots[hsHints] = line;
            break;
        default:
            if (inHeader && line->getCategory() != lcFiller)
                inHeader = false;
            break;
        }
    }
    stale = false;
}

TLDLineBase* TLDHeaderInfo::getLine(int slot) const {
    checkFresh("TLDHeaderInfo::getLine");
    return slot >= 0 && slot < hsCount ? slots[slot] : nullptr;
}

void TLDHeaderInfo::setLine(int slot, TLDLineBase* line) {
    // While stale the entry is dropped, as the next update scans the lines anyway.
    if (!stale && slot >= 0 && slot < hsCount)
        slots[slot] = line;
}

TLDLineBase* TLDHeaderInfo::getAnchor(int slot) const {
    checkFresh("TLDHeaderInfo::getAnchor");
    if (slot < 0)
        return nullptr;
    if (slot >= hsCount)
        slot = hsCount - 1;
    // Shadow slots never fall back to main header lines. With only slots 3 and 8 filled, slot 10
    // gives the line of slot 8, slot 2 gives null and slot 17 gives the shadow marker.
    const int lowest = slot >= hsScript ? hsShadowDescription : 0;
    for (int s = slot; s >= lowest; --s)
        if (slots[s])
            return slots[s];
    if (slot < hsScript)
        return nullptr;
    return owner && owner->file() ? owner->file()->shadowMarker() : nullptr;
}

bool TLDHeaderInfo::hasSeparator(int slot) {
    switch (slot) {
    case hsLicense: case hsHelpLast: case hsBfc: case hsKeywordsLast: case hsCmdLine: case hsHistoryLast:
    case hsScript:
        return true;
    default:
        return false;
    }
}

void TLDHeaderInfo::collectHeaderLines(std::vector<TLDLineBase*>& out, bool withSeparators) const {
    checkFresh("TLDHeaderInfo::collectHeaderLines");
    out.clear();
    for (int s = 0; s <= hsScript; ++s) {
        int last = -1;
        if (s == hsHelpFirst)
            last = hsHelpLast;
        else if (s == hsKeywordsFirst)
            last = hsKeywordsLast;
        else if (s == hsHistoryFirst)
            last = hsHistoryLast;
        if (last >= 0 && slots[s]) {
            // The whole group: every line of its kind from the first to the last one.
            TLDLineBase* to = slots[last] ? slots[last] : slots[s];
            owner->collectMetas(slots[s]->getIndex(), to->getIndex(), slots[s]->getMetaID(), out, 0, false);
            // Jumping to the last slot avoids adding its line twice and lets the separator test
            // see that number: 7 has a separator, 6 has none.
            s = last;
        } else if (slots[s]) {
            out.push_back(slots[s]);
        }
        // With only slots 5 and 12 filled, slots 7, 8 and 11 add nothing, because the null of slot
        // 5 is still at the back.
        if (withSeparators && hasSeparator(s) && !out.empty() && out.back())
            out.push_back(nullptr);
    }
}

void TLDHeaderInfo::lineArrived(const TLDLineBase* line) {
    if (stale || !line)
        return;
    if (line->getCategory() == lcMeta) {
        stale = true;
        return;
    }
    if (line->getCategory() == lcFiller)
        return;  // empty lines keep the header open
    // A triangle put at index 0, above a description now at 1, would close the region first, so a
    // rebuild would leave that slot empty. Indexes compare only within one subfile.
    for (int slot : {int(hsDescription), int(hsShadowDescription)}) {
        const TLDLineBase* d = slots[slot];
        if (d && d->getSubFile() == line->getSubFile() && line->getIndex() < d->getIndex())
            stale = true;
    }
}
