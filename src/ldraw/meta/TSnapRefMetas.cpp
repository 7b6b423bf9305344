/*
 * Implements the two snap metas that act on other metas' points: one removes points already
 * collected, the other brings in the metas of a referenced subfile. The include meta keeps a name,
 * refText, and a pointer, refSubFile, which resolveRef connects; while the pointer is null the
 * meta contributes nothing. Collecting points walks the subfile's lines forwards for each grid
 * cell, while the bounds walk goes backwards so that clear lines are met before the metas they
 * clear. Both walks guard against include circles, the first through the list and the second
 * through walking_.
 */
#include "ldraw/meta/TSnapRefMetas.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "foundation/TLogManager.h"
#include "ldraw/meta/TSnapInfo.h"
#include "ldraw/meta/TSnapPropsObj.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDSubFile.h"

std::unique_ptr<TLDLineBase> TSnapClearMetaLine::newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const {
    (void)plain;
    return std::make_unique<TSnapClearMetaLine>(file, TString(), subFile);
}

void TSnapClearMetaLine::parseProperty(TIniValueIO& store, bool reading, TLogSink* log, bool forFile) {
    (void)log; (void)forFile;
    ioCoreKeys(store, reading);
    if (reading)
        store.remove(TString("group"));  // a clear meta has no group: not kept either
}

void TSnapClearMetaLine::createSnapInfos(TSnapInfoList& list, const TMatrix& matrix) {
    (void)matrix;
    // Works on what the list holds at this moment, so points of later lines are unaffected. That
    // makes the line order in the file significant.
    list.removeMatching(idIndex, -1);
}

std::unique_ptr<TLDLineBase> TSnapInclMetaLine::newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const {
    (void)plain;
    return std::make_unique<TSnapInclMetaLine>(file, TString(), subFile);
}

void TSnapInclMetaLine::parseProperty(TIniValueIO& store, bool reading, TLogSink* log, bool forFile) {
    const TString refKey("ref");
    if (reading) {
        refText = store.getValue(refKey, TString());
        // The old pointer belongs to the old name, so it is dropped before the remaining keys are
        // read; resolveRef looks the new name up at the end.
        refSubFile = nullptr;
    } else {
        store.setValue(refKey, refText);
    }
    ioCommonKeys(store, reading, log, forFile);
    grid.ioGridKey(store, reading, log, TString("grid"));
    if (reading)
        resolveRef(log);
}

bool TSnapInclMetaLine::resolveRef(TLogSink* log) {
    // Cleared first, so every failing return below leaves the reference unresolved and the bounds
    // due for recalculation.
    refSubFile = nullptr;
    boundsDirty = true;
    TLDLibraryLink* lib = ldservices::library();
    if (refText.isEmpty() || !lib)
        return false;
    TLDSubFile* own = getSubFile();
    const TString folder = own && own->file() ? own->file()->path() : TString();
    TString found;
    TLDSubFile* sub = lib->getSubFile(refText, folder, own, found, false, false);
    // A placeholder file counts as not found, just like a null result.
    if (!sub || (sub->file() && sub->file()->placeholder())) {
        if (logWanted(log, logLevelWarning))
            logMessage(log, logLevelWarning, "Could not locate \"%s\".", refText.toUtf8().c_str());
        return false;
    }
    refSubFile = sub;
    // Written names keep the separator they were read with; only the letter case is corrected.
    found.replaceChar(u'/', u'\\');
    TString written = refText;
    written.replaceChar(u'/', u'\\');
    // Both names have backslashes by now, so "s/a.dat" against a found "s\a.dat" is no mismatch
    // and refText stays as it was read.
    if (!found.isEmpty() && found != written) {
        if (logWanted(log, logLevelWarning))
            logMessage(log, logLevelWarning, "Case mismatch detected, should be \"%s\".", found.toUtf8().c_str());
        refText = found;
        touch(false);
    }
    return true;
}

void TSnapInclMetaLine::setRefSubFile(TLDSubFile* subFile) {
    refSubFile = subFile;
    boundsDirty = true;
    // The name is derived from the subfile as seen from this meta's own subfile; no library lookup
    // takes place. A null subfile empties the name.
    refText = subFile ? TLDSubFile::getRefNameFrom(subFile, getSubFile()) : TString();
    markChanged();
}

void TSnapInclMetaLine::setRefName(const TString& name) {
    refText = name;
    // The new name stays unresolved here; resolveRef or reresolveRef has to run before the include
    // has an effect again.
    refSubFile = nullptr;
    boundsDirty = true;
    markChanged();
}

namespace {

// from is to, or reaches it through references of any kind (snap includes too, and inside parts);
// missing subfiles reference nothing.
bool usesSubFile(const TLDSubFile* from, const TLDSubFile* to) {
    std::vector<const TLDSubFile*> pending{from};
    // Each subfile enters the stack once, so the search ends even where the references already
    // form a circle.
    std::unordered_set<const TLDSubFile*> seen{from};
    while (!pending.empty()) {
        const TLDSubFile* s = pending.back();
        pending.pop_back();
        // This also catches from == to, which makes a direct self reference count as a use.
        if (s == to)
            return true;
        if (s->loadState() == lsMissing)
            continue;
        for (int i = 0; i < s->lineCount(); ++i) {
            const TLDLineBase* line = s->lineAt(i);
            const TLDSubFile* r = line->refersToSubFile() ? line->getRefSubFile() : nullptr;
            if (r && seen.insert(r).second)
                pending.push_back(r);
        }
    }
    return false;
}

}  // namespace

bool TSnapInclMetaLine::canReference(const TString& name, TString* error) const {
    TLDLibraryLink* lib = ldservices::library();
    TLDSubFile* own = getSubFile();
    // Without a library, an own subfile or a name there is nothing to check against, so the name
    // passes.
    if (!lib || !own || name.trimmed().isEmpty())
        return true;
    const TString folder = own->file() ? own->file()->path() : TString();
    TString found;
    TLDSubFile* sub = lib->getSubFile(name, folder, own, found, true, true);
    if (!sub || !usesSubFile(sub, own))
        return true;
    if (error)
        *error = TString("Cannot use item \"") + name + TString("\", it would create a circular dependency");
    return false;
}

void TSnapInclMetaLine::setRefText(const TString& text) {
    // An unchanged text returns before the lookup, so it neither resolves again nor marks the meta
    // changed.
    if (text == refText)
        return;
    refText = text;
    // The lookup may replace refText by the name in its found letter case. The meta is marked
    // changed even if the lookup fails, since the text is new.
    resolveRef(nullptr);
    markChanged();
}

void TSnapInclMetaLine::setPlacementAndRef(const TMatrix& matrix, TLDSubFile* subFile) {
    // Set before the reference, so that the change mark made by setRefSubFile covers both values.
    placement = matrix;
    setRefSubFile(subFile);
}

void TSnapInclMetaLine::createSnapInfos(TSnapInfoList& list, const TMatrix& matrix) {
    // enterInclude comes last in the condition because a successful entry has to be paired with
    // leaveInclude below. The earlier tests return without having entered.
    if (!refSubFile || list.includeWorkSpent() || !list.enterInclude(this))
        return;
    TLDSubFile* sub = refSubFile;
    grid.forEachCellWhile([&](const TPoint3& offset) {
        // An empty part still costs its cell.
        if (list.isFull() || !list.spendIncludeWork(std::max(sub->lineCount(), 1)))
            return false;
        // The cell offset applies inside this meta's placement, and the result inside the caller's
        // matrix. Nested includes build up their frames this way.
        const TMatrix m = snapCellMatrix(offset, placement) * matrix;
        for (int i = 0; i < sub->lineCount() && !list.isFull() && !list.includeWorkSpent(); ++i)
            list.collectFromMeta(sub->lineAt(i), m);
        return true;
    });
    list.leaveInclude(this);
}

bool TSnapInclMetaLine::anyIncludedMeta(const std::function<bool(TSnapMetaLineBase&, const TMatrix&)>& visit) {
    TLDSubFile* sub = refSubFile;
    if (!sub || walking_)
        return false;
    walking_ = true;
    bool found = false;
    std::vector<int32_t> clearedIds;
    // Going backwards, a clear line puts its ID into clearedIds before the metas above it are
    // tested against that list.
    for (int i = sub->lineCount() - 1; i >= 0 && !found; --i) {
        TLDLineBase* line = sub->lineAt(i);
        if (line->getTextState() != tsParsed || line->boundsCleared(clearedIds))
            continue;
        auto* meta = dynamic_cast<TSnapMetaLineBase*>(line);
        if (!meta)
            continue;
        grid.forEachCellWhile([&](const TPoint3& offset) {
            // The placement is left out on purpose, as the visitor expects frames relative to this
            // meta; calcBounds applies the placement afterwards.
            found = visit(*meta, snapCellMatrix(offset, TMatrix()));
            return !found;
        });
    }
    walking_ = false;
    return found;
}

bool TSnapInclMetaLine::calcBounds() {
    // Reached when an include circle leads back here during the walk. Returning without touching
    // bounds ends the recursion and keeps the boxes gathered so far.
    if (walking_)
        return true;
    bounds.clear();
    anyIncludedMeta([this](TSnapMetaLineBase& meta, const TMatrix& cell) {
        const TBoundBox* box = nullptr;
        if (meta.getBounds(box) && box && box->valid)
            bounds.addTransformedBox(box, cell);
        // Answering false keeps the walk going, so every active meta adds its box.
        return false;
    });
    // bounds stays in the meta's own frame, and placedBounds is the same box after the placement.
    placedBounds.setTransformedBox(&bounds, placement);
    boundsDirty = false;
    return bounds.valid;
}

std::unique_ptr<TSnapPropsObj> TSnapClearMetaLine::createPropsObj(bool filled) const {
    auto p = std::make_unique<TSnapClearProps>();
    if (filled)
        p->idText = idText();
    return p;
}

void TSnapClearMetaLine::assignProps(const TSnapPropsObj& props) {
    if (const auto* p = dynamic_cast<const TSnapClearProps*>(&props))
        setIdText(p->idText);
}

std::unique_ptr<TSnapPropsObj> TSnapInclMetaLine::createPropsObj(bool filled) const {
    auto p = std::make_unique<TSnapInclProps>();
    if (filled) {
        p->refText = refText;
        p->grid = grid;
    }
    return p;
}

void TSnapInclMetaLine::assignProps(const TSnapPropsObj& props) {
    const auto* p = dynamic_cast<const TSnapInclProps*>(&props);
    if (!p)
        return;
    // Compares with the old text first, so editing just the grid causes no new lookup.
    setRefText(p->refText);
    grid = p->grid;
}
