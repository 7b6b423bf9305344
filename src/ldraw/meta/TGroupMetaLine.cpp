/*
 * Carries groups through the file as lines. A definition holds a group's ids and, at top level,
 * its name, centre and layers; a membership line holds two parallel lists, ids and nrs.
 * bindToDefinitions matches those ids to the definitions' localId, drops unknown ones and ties the
 * line to its member, while bindGroupSet goes the other way and copies a live group into its
 * definition. The line for special groups is instead resolved by name through the session's group
 * book, and remembers what it found.
 */
#include "ldraw/model/TLDChangeHook.h"
#include "ldraw/meta/TGroupMetaLine.h"

#include "foundation/TLogManager.h"
#include "ldraw/meta/TLDKeywordTable.h"
#include "ldraw/model/TLDSubFile.h"

namespace {

const TString topLevelKey("topLevel");
const TString lidKey("LID");
const TString gidKey("GID");
const TString nameKey("name");
const TString centerKey("center");
const TString layersKey("layers");
const TString idsKey("ids");
const TString nrsKey("nrs");
const TString refNameKey("refName");

}  // namespace

// Bit 0 stands for layer 1 and bit 31 for layer 32, which is why the shifted one is unsigned. Mask
// 5 gives "1,3", and mask 0 gives an empty text.
TString layerMaskToText(uint32_t mask) {
    TString out;
    for (int layer = 1; layer <= 32; ++layer) {
        if (!(mask & (uint32_t(1) << (layer - 1))))
            continue;
        if (!out.isEmpty())
            out += u',';
        out += TString(layer);
    }
    return out;
}

uint32_t layerMaskFromText(const TString& text) {
    uint32_t mask = 0;
    TDynArray<int> numbers;
    // A temporary store lets ioIntList split the text as it does for the other lists.
    TIniValueIO list(false);
    list.setValue(layersKey, text);
    list.ioIntList(true, layersKey, numbers, ",");
    for (int layer : numbers)
        if (layer >= 1 && layer <= 32)
            mask |= uint32_t(1) << (layer - 1);
    // The result is never 0: an empty text, or one with no number from 1 to 32, gives layer 1.
    // "1,3,40" gives 5, as 40 is skipped.
    return mask ? mask : 1;
}

// ---- GROUP_DEF ----

std::unique_ptr<TLDLineBase> TGroupDefMetaLine::newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const {
    (void)plain; (void)file; (void)subFile;
    return nullptr;
}


void TGroupDefMetaLine::parseProperty(TIniValueIO& store, bool reading, TLogSink* log, bool forFile) {
    (void)log;
    // Must come first, because it decides whether name, centre and layers are handled at all.
    store.ioBool(reading, topLevelKey, topLevel, false);
    store.ioInt(reading, lidKey, localId, 0);
    store.ioId(reading, gidKey, globalId, TRandomId());
    if (!topLevel) {
        // The store may still hold these keys from a time when the group was at top level, so
        // writing removes them. Reading leaves the three fields as they are.
        if (!reading) {
            store.remove(nameKey);
            store.remove(centerKey);
            store.remove(layersKey);
        }
        return;
    }
    store.ioString(reading, nameKey, name, TString());
    store.ioPoint3(reading, centerKey, center, TPoint3(), getDecimals(forFile));
    if (reading) {
        layers = layerMaskFromText(store.getValue(layersKey, TString()));
        return;
    }
    // Layer 1 alone is written as no key at all, which layerMaskFromText reads back as 1.
    if (layers == 1)
        store.remove(layersKey);
    else
        store.setValue(layersKey, layerMaskToText(layers));
}

bool TGroupDefMetaLine::setLocalId(int id, bool notify) {
    TLDLineWrite write(*this, ckContent);
    if (id == localId)
        return false;
    localId = id;
    // Without notify the id still changes and the answer is still true, but the line is not marked
    // as changed.
    if (notify)
        markChanged();
    return true;
}

void TGroupDefMetaLine::bindGroupSet(TLDGroupSet* group, bool quiet) {
    TLDLineWrite write(*this, ckContent, quiet);
    boundGroup = group;
    // A null group only unbinds: the ids, name and layers stay as last stored, and the line is not
    // marked as changed.
    if (!group)
        return;
    const TLDSubFile* owner = getSubFile();
    // Top level means that this line stands in the very subfile the group's session edits.
    // Elsewhere the name, centre and layers are cleared, matching parseProperty, which does not
    // write them for such a line.
    topLevel = owner && group->sessionSubFile() == owner;
    globalId = group->globalId();
    if (topLevel) {
        name = group->name();
        if (!group->ownCenter(center))
            center = TPoint3();
        layers = group->layers();
    } else {
        name.clear();
        layers = 0;
        center = TPoint3();
    }
    if (!quiet)
        markChanged();
}

// ---- membership metas ----

std::unique_ptr<TLDLineBase> TGroupRefMetaLineBase::newDefault(bool plain, TLDFile* file,
                                                               TLDSubFile* subFile) const {
    (void)plain; (void)file; (void)subFile;
    return nullptr;
}

void TGroupRefMetaLineBase::parseProperty(TIniValueIO& store, bool reading, TLogSink* log, bool forFile) {
    (void)forFile;
    store.ioIntList(reading, idsKey, ids, ",");
    store.ioIntList(reading, nrsKey, nrs, ",");
    // An id and its nr belong together by position, so lists of unequal length cannot be paired:
    // ids "3,5" with nrs "1" makes the line malformed.
    if (reading && ids.count != nrs.count) {
        if (logWanted(log, logLevelError))
            logMessage(log, logLevelError, "nr and id list must have same number of items, ignoring this line.");
        textState = tsMalformed;
    }
}

void TGroupRefMetaLineBase::addGroup(int id, int nr) {
    TLDLineWrite write(*this, ckContent);
    // An id is held once; adding it again leaves its present nr unchanged.
    if (ids.indexOf(id) >= 0)
        return;
    ids.add(id);
    nrs.add(nr);
    markChanged();
}

void TGroupRefMetaLineBase::removeGroup(int id) {
    TLDLineWrite write(*this, ckContent);
    const int at = ids.indexOf(id);
    if (at < 0)
        return;
    ids.removeRange(at, 1);
    // Removed at the same position to keep the pairs together; the test covers an nrs list that is
    // shorter than ids.
    if (at < nrs.count)
        nrs.removeRange(at, 1);
    markChanged();
}

bool TGroupRefMetaLineBase::remapIds(const TDynArray<int>& oldIds, const TDynArray<int>& newIds, bool notify) {
    TLDLineWrite write(*this, ckContent);
    bool changed = false;
    // Each entry is looked up once by its old value, so ids can be swapped: with old 1,2 and new
    // 2,1, the list 1,2 becomes 2,1. An id without a counterpart stays, and nrs is not touched
    // because the positions do not move.
    for (int& id : ids) {
        const int at = oldIds.indexOf(id);
        if (at < 0 || at >= newIds.count || newIds[at] == id)
            continue;
        id = newIds[at];
        changed = true;
    }
    if (changed && notify)
        markChanged();
    return changed;
}

bool TGroupRefMetaLineBase::bindToDefinitions(const TDynArray<TGroupDefMetaLine*>& definitions,
                                              TDynArray<int>& memberCounts, TLogSink* log) {
    // The index moves on only past a known id, since a removal shifts the next one into the same
    // place. With 4,9,6 and 9 unknown, 9 is removed at position 1 and 6 is then tested there.
    for (int i = 0; i < ids.count;) {
        int found = -1;
        for (int d = 0; d < definitions.count; ++d)
            if (definitions[d] && definitions[d]->localId == ids[i]) {
                // The first definition with the id wins, and its position is also the index into
                // memberCounts.
                found = d;
                break;
            }
        if (found >= 0) {
            if (found < memberCounts.count)
                ++memberCounts[found];
            ++i;
            continue;
        }
        if (logWanted(log, logLevelWarning))
            logMessage(log, logLevelWarning, "Unknown group referenced, the reference will be removed.");
        ids.removeRange(i, 1);
        if (i < nrs.count)
            nrs.removeRange(i, 1);
        markChanged();
    }
    TLDLineBase* member = getLinkedBy();
    // Reached with a list that was empty from the start or lost its last id above. The member is
    // detached only if it still links to this line, and false tells the caller that no group is
    // left.
    if (ids.isEmpty()) {
        if (logWanted(log, logLevelWarning))
            logMessage(log, logLevelWarning, "Group meta references zero groups, the reference will be removed.");
        if (member && member->getLinked() == this)
            member->setLinked(nullptr);
        markChanged();
        return false;
    }
    if (member)
        member->setLinked(this);
    return true;
}

bool TGroupNxtMetaLine::continuesHeader(int index, int limit, TLDGeneratorMetas generatorMetas) const {
    const TLDSubFile* owner = getSubFile();
    if (!owner)
        return true;
    // Looks for the next parsed line before the limit and skips the others. That line decides: it
    // must be groupable and continue the header itself, asked with its own index. If none follows,
    // this line does not end the header.
    for (int i = index + 1; i < limit; ++i) {
        const TLDLineBase* line = owner->lineAt(i);
        if (!line || line->getTextState() != tsParsed)
            continue;
        return line->isGroupable() && line->continuesHeader(i, limit, generatorMetas);
    }
    return true;
}



void TGroupObjMetaLine::parseProperty(TIniValueIO& store, bool reading, TLogSink* log, bool forFile) {
    TGroupRefMetaLineBase::parseProperty(store, reading, log, forFile);
    // Before writing, the name is taken from the bound group, so that the current one is stored.
    // On reading only the name is taken; getSpecialGroup resolves it later.
    if (!reading)
        refreshRefName();
    store.ioString(reading, refNameKey, refName, TString());
}

// Answers the remembered group first, then tries refName in the owner's session. Only a success is
// remembered, so a failed call leaves out null, warns through the default log and is tried again
// next time.
bool TGroupObjMetaLine::getSpecialGroup(TLDGroupSet*& out) {
    out = boundSpecialGroup;
    if (out)
        return true;
    const TLDSubFile* owner = getSubFile();
    const TLDSpecialGroup key = specialGroupOf(refName);
    TLDGroupBook* book = ldservices::groups();
    if (key != sgNone && book && owner && owner->session())
        out = book->specialGroup(owner->session(), key);
    if (out) {
        boundSpecialGroup = out;
        return true;
    }
    TLogSink* log = defaultLog();
    if (logWanted(log, logLevelWarning))
        logMessage(log, logLevelWarning,
                   "Could not find group \"%s\" for GROUP_OBJ meta in \"%s\" session, the reference will be removed.",
                   refName.toUtf8().c_str(), owner ? owner->subFileName().toUtf8().c_str() : "");
    return false;
}

void TGroupObjMetaLine::refreshRefName() {
    if (!boundSpecialGroup)
        return;
    const TLDSpecialGroup key = boundSpecialGroup->specialKey();
    // The key is used as an index into the name table, so one outside it leaves refName as it was
    // read.
    if (key >= 0 && key < specialGroupCount)
        refName = TString(specialGroupNames[key]);
}

// ---- the other editor's group line ----

std::unique_ptr<TLDLineBase> TMLEdGroupMetaLine::newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const {
    (void)plain;
    return std::make_unique<TMLEdGroupMetaLine>(file, TString(), subFile);
}

bool TMLEdGroupMetaLine::showPropsDialog(TEditManagerSession* session) {
    return runMainLineMetaDlg(this, session, "Meta properties");
}
