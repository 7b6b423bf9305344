#include "ldraw/model/TLDFile.h"

#include <algorithm>
#include <ctime>

#include "foundation/TLogManager.h"
#include "ldraw/meta/TLDKeywordTable.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDSubFile.h"

namespace {

int commonPrefixLength(const TString& a, const TString& b) {
    int n = std::min(a.length(), b.length());
    int i = 0;
    while (i < n && a[i] == b[i])
        ++i;
    return i;
}

}  // namespace

TLDFile::TLDFile(const TString& fullName, const TString& sourceName, int locationKind, int docKind, bool ready,
                 bool headerOnly, const TTemplateUse* templateUse, TDirListCache* location)
    : locationKind(locationKind), location(location), ready(ready), headerOnly(headerOnly), mainChanged(ready),
      settings_(ldservices::docSettings()) {
    mainFileTime = shadowFileTime = int64_t(std::time(nullptr));
    int cut = fullName.findLast(u'\\');
    if (cut >= 0) {
        path = fullName.mid(0, cut + 1);
        name = fullName.mid(cut + 1);
    } else {
        name = fullName;
    }
    TLDLocationInfo info;
    TLDLibraryLink* lib = ldservices::library();
    if (location && lib)
        info = lib->locationInfo(location);
    locationIsArchive = info.isArchive;
    shadowIsFolder = info.hasShadow && info.shadowIsFolder;
    if ((locationKind >= 1 && locationKind <= 8) || info.isArchive)
        this->sourceName = sourceName;
    if (location && info.hasShadow) {
        TString inner = this->sourceName;
        inner.replaceChar(u'/', u'\\');
        shadowPath = info.shadowPrefix + inner;
    }
    createMainSubFile(docKind, templateUse);
}

TLDFile::TLDFile(const TString& name, int docKind)
    : name(name), ready(true), placeholder(true), settings_(ldservices::docSettings()) {
    createMainSubFile(docKind, nullptr);
}

TLDFile::~TLDFile() {
    if (!headerOnly) {
        if (TLDLibraryLink* lib = ldservices::library())
            lib->updateFileWatch(this, false);
    }
    // Unlink first so that deleting one line never touches another already deleted.
    for (TLDLineBase* line : lines) {
        line->linked = nullptr;
        line->linkedBy = nullptr;
    }
    for (TLDLineBase* line : lines)
        delete line;
    lines.clear();
    clearSubFiles();
}

void TLDFile::takeDocSettings() { settings_ = ldservices::docSettings(); }

void TLDFile::createMainSubFile(int docKind, const TTemplateUse* templateUse) {
    TLDSubFile* s;
    if (placeholder)
        s = new TLDSubFile(this, false, lsMissing, docKind, 0, nullptr);
    else if (ready)
        s = new TLDSubFile(this, name.isEmpty(), lsReady, docKind, 1, templateUse);
    else
        s = new TLDSubFile(this, name.isEmpty(), lsLoading, 4, 0, nullptr);
    subFiles.insert(0, s);  // made first, so also first in the name index
    nameIndex_.add(s, s->subFileName);
}

TLDSubFile* TLDFile::appendSubFile(bool isNew, TLDLoadState loadState, int docKind, int level,
                                   const TTemplateUse* templateUse) {
    auto* s = new TLDSubFile(this, isNew, loadState, docKind, level, templateUse);
    subFiles.add(s);
    nameIndex_.add(s, s->subFileName);
    s->updatePathDepsCore();
    return s;
}

void TLDFile::clearSubFiles() {
    for (TLDSubFile* s : subFiles)
        delete s;
    for (TLDSubFile* s : removedSubFiles)
        delete s;
    subFiles.clear();
    removedSubFiles.clear();
    nameIndex_.clear();
}

// ---------------------------------------------------------------- line placement

void TLDFile::insertAt(int index, TLDLineBase* line, bool raw) {
    index = std::clamp(index, 0, lines.count);
    lines.insert(index, line);
    if (raw) {
        line->textState = tsParsed;
        line->changeState = csChanged;
        return;
    }
    TLDSubFile* owner = line->subFile;
    bool ownerSeen = false;
    auto shift = [&](TDynArray<TLDSubFile*>& list) {
        for (TLDSubFile* s : list) {
            if (s == owner) {
                s->growWindow(index, line);
                ownerSeen = true;
            } else if (s->firstIndex >= index) {
                ++s->firstIndex;
            }
        }
    };
    shift(subFiles);
    shift(removedSubFiles);
    if (owner && !ownerSeen)
        owner->growWindow(index, line);
}

// Where a line goes into an empty window that was used before: its old start, unless that
// now lies inside another window, in which case right behind that window.
int TLDFile::clampEmptyWindowStart(TLDSubFile* owner, int flat) const {
    flat = std::clamp(flat, 0, lines.count);
    auto check = [&](const TDynArray<TLDSubFile*>& list) {
        for (const TLDSubFile* s : list) {
            if (s == owner || s->lineCount <= 0)
                continue;
            if (s->firstIndex < flat && flat < s->firstIndex + s->lineCount)
                flat = s->firstIndex + s->lineCount;
        }
    };
    check(subFiles);
    check(removedSubFiles);
    return flat;
}

int TLDFile::insertLine(TLDLineBase* line, int pos, bool discardText) {
    TLDSubFile* s = line->subFile;
    if (!s) {
        logShouldNotHappen("TLDFile::insertLine");
        return -1;
    }
    line->file = this;
    int count = s->lineCount;
    if (pos < 0 || pos > count)
        pos = count;
    int base;
    if (s->firstIndex < 0)
        base = lines.count;
    else if (count == 0)
        base = clampEmptyWindowStart(s, s->firstIndex);
    else
        base = s->firstIndex;
    insertAt(base + pos, line, false);
    if (discardText)
        line->clearText();
    ldservices::bumpChangeCount();
    return pos;
}

int TLDFile::addLineAfter(TLDLineBase* line, TLDLineBase* anchor, bool discardText, bool frontWithoutAnchor) {
    if (!line->subFile) {
        logShouldNotHappen("TLDFile::addLineAfter");
        return -1;
    }
    int pos;
    if (anchor && anchor->subFile == line->subFile)
        pos = anchor->index + 1;
    else
        pos = frontWithoutAnchor ? 0 : -1;
    return insertLine(line, pos, discardText);
}

int TLDFile::addLineBefore(TLDLineBase* line, TLDLineBase* anchor, bool discardText) {
    if (!line->subFile) {
        logShouldNotHappen("TLDFile::addLineBefore");
        return -1;
    }
    int pos = anchor && anchor->subFile == line->subFile ? anchor->index : 0;
    return insertLine(line, pos, discardText);
}

void TLDFile::insertLineAt(TLDSubFile* subFile, int pos, TLDLineBase* line) {
    line->subFile = subFile;
    insertLine(line, pos, false);
}

void TLDFile::removeLines(TLDSubFile* subFile, int from, int to) {
    if (!subFile || to < from)
        return;
    // Only lines of the subfile's own window may be taken out.
    from = std::max(from, 0);
    to = std::min(to, subFile->lineCount - 1);
    if (to < from)
        return;
    int c = subFile->firstIndex + from;
    int n = to - from + 1;
    lines.removeRange(c, n);
    subFile->shrinkWindow(n, from);
    auto shift = [&](TDynArray<TLDSubFile*>& list) {
        for (TLDSubFile* s : list) {
            if (s == subFile || s->firstIndex < c)
                continue;
            // An empty window that pointed into the removed range now points at its start.
            s->firstIndex = s->firstIndex >= c + n ? s->firstIndex - n : c;
        }
    };
    shift(subFiles);
    shift(removedSubFiles);
}

void TLDFile::moveLine(TLDSubFile* subFile, int from, int to) {
    if (!subFile || from == to)
        return;
    int count = subFile->lineCount;
    if (from < 0 || from >= count || to < 0 || to > count)
        return;
    TLDLineBase* line = subFile->lineAt(from);
    int f = subFile->firstIndex + from;
    int t = subFile->firstIndex + (from < to ? to - 1 : to);
    lines.move(f, t);
    subFile->renumberLines(line);
}

void TLDFile::moveLineForward(TLDSubFile* subFile, int from, int to) {
    if (!subFile || from >= to || from < 0 || to >= subFile->lineCount)
        return;
    lines.move(subFile->firstIndex + from, subFile->firstIndex + to);
}

// ---------------------------------------------------------------- change tracking

void TLDFile::lineChanged(TLDLineBase* line) {
    if (!line)
        mainChanged = true;
    else
        lineChangedCore(line);
}

bool TLDFile::lineChangedCore(TLDLineBase* line) {
    if (line->getMetaID() == metaBufExchg && line->subFile) {
        if (TLDLibraryLink* lib = ldservices::library())
            lib->markSubFileChanged(line->subFile);
    }
    bool shadow = isShadowLine(line);
    if (shadow)
        shadowChanged = true;
    else
        mainChanged = true;
    return shadow;
}

bool TLDFile::isShadowLine(const TLDLineBase* line) const {
    if (!shadowMarker || !line || line == shadowMarker)
        return false;
    int markerAt = shadowMarker->getFileIndex();
    int at = line->getFileIndex();
    return markerAt >= 0 && at > markerAt;
}

void TLDFile::markChanged() {
    ready = true;
    if (TLDLibraryLink* lib = ldservices::library())
        lib->updateFileWatch(this, true);
    for (TLDLineBase* line : lines)
        line->afterLoad();
    for (TLDSubFile* s : subFiles)
        s->settleLoadState();
}

void TLDFile::recordFileTimes() {
    mainFileTime = locationIsArchive ? 0 : (path + name).fileTime();
    shadowFileTime = shadowIsFolder && !shadowPath.isEmpty() ? shadowPath.fileTime() : 0;
}

bool TLDFile::changedOnDisk(bool checkMain, bool checkShadow) const {
    if (!ready || name.isEmpty())
        return false;
    if (checkMain && !locationIsArchive) {
        int64_t t = (path + name).fileTime();
        if (t != 0 && t > mainFileTime)
            return true;
    }
    if (checkShadow && shadowIsFolder) {
        int64_t t = shadowPath.fileTime();
        if (t != 0 && t > shadowFileTime)
            return true;
    }
    return false;
}

bool TLDFile::hasShadowContent() const {
    if (!shadowMarker)
        return false;
    int markerAt = lines.indexOf(shadowMarker);
    if (markerAt < 0)
        return false;
    for (int i = markerAt + 1; i < lines.count; ++i) {
        const TLDLineBase* line = lines[i];
        if (line->textState != tsParsed || line->category == lcFiller)
            continue;
        TLDMetaID id = line->getMetaID();
        if (line->category == lcMeta && (id == metaComment || id == metaAuthor || id == metaLicense))
            continue;
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- queries

TLDSubFile* TLDFile::findSubFile(TString& wanted) const {
    TLDSubFile* s = nameIndex_.find(wanted);
    if (s)
        wanted = s->subFileName;
    return s;
}

bool TLDFile::isNameUnique(const TString& wanted, const TLDSubFile* except) const {
    return nameIndex_.isUnique(wanted, except);
}

void TLDFile::subFileRenamed(TLDSubFile* subFile, const TString& oldName) {
    nameIndex_.rename(subFile, oldName, subFile->subFileName);
}

void TLDFile::getSubFiles(std::vector<TLDSubFile*>& out) const { out.assign(subFiles.begin(), subFiles.end()); }

bool TLDFile::hasSession() const {
    return std::any_of(subFiles.begin(), subFiles.end(), [](const TLDSubFile* s) { return s->session != nullptr; });
}

bool TLDFile::isBusy() const {
    return std::any_of(subFiles.begin(), subFiles.end(),
                       [](const TLDSubFile* s) { return s->loadState == lsLoading || s->loadState == lsInPrep; });
}

bool TLDFile::isOwnMPDSubFile(const TLDSubFile* subFile) const {
    return subFile && subFile->file == this && subFiles.count > 1;
}

void TLDFile::notifyLines(const TLDDocNotice& notice) {
    if (!ready)
        return;
    for (TLDLineBase* line : lines)
        line->onNotify(notice);
}

void TLDFile::relinkRefs(TLDSubFile* target) {
    for (TLDLineBase* line : lines) {
        TLDSubFile* ref = line->getRefSubFile();
        if (ref && (!target || ref == target))
            line->refreshRef();
    }
}

void TLDFile::retryMissingRefs() {
    bool first = true;
    for (TLDLineBase* line : lines) {
        if (!line->refersToSubFile())
            continue;
        TLDSubFile* ref = line->getRefSubFile();
        if (ref && ref->loadState != lsMissing)
            continue;
        if (first) {
            markSubFilesChanged(true);
            ldservices::bumpChangeCount();
            first = false;
        }
        TString written;
        line->getRefName(written);
        line->setRefName(written);
    }
}

void TLDFile::collectRefsTo(const std::vector<TLDSubFile*>& targets, std::vector<TLDLineBase*>& out) const {
    for (const TLDSubFile* s : subFiles) {
        int limit = s->getEditableCount();
        for (int i = 0; i < limit; ++i) {
            TLDLineBase* line = s->lineAt(i);
            if (line->textState != tsParsed)
                continue;
            TLDSubFile* ref = line->getRefSubFile();
            if (ref && std::find(targets.begin(), targets.end(), ref) != targets.end())
                out.push_back(line);
        }
    }
}

void TLDFile::markSubFilesChanged(bool countGlobally) {
    for (TLDSubFile* s : subFiles)
        s->changed(countGlobally, true);
}

bool TLDFile::suggestNamePrefix(TString& text, int minCount, int minLength) const {
    if (!ready)
        return false;
    if (subFiles.count < 2) {
        text.clear();
        return true;
    }
    if (minCount <= 0 || minLength <= 0)
        return false;
    struct Name {
        TString trimmed;
        TString original;
    };
    std::vector<Name> names;
    for (const TLDSubFile* s : subFiles) {
        TString base = s->subFileName.fileBaseName();
        TString t = base.trimmed();
        if (!t.isEmpty())
            names.push_back({t, base});
    }
    if (names.size() < 2)
        return false;
    std::stable_sort(names.begin(), names.end(),
                     [](const Name& a, const Name& b) { return a.trimmed.str() < b.trimmed.str(); });

    int groupFirst = 0, groupSize = 1, groupLen = 0;
    int bestFirst = -1, bestSize = 0, bestLen = 0;
    for (int i = 1; i < int(names.size()); ++i) {
        int len = commonPrefixLength(names[size_t(groupFirst)].trimmed, names[size_t(i)].trimmed);
        if (groupLen == 0 || len == 0 || len < groupLen) {
            if (len == 0) {
                groupFirst = i;
                groupSize = 1;
                groupLen = 0;
            } else {
                groupFirst = i - 1;
                groupSize = 2;
                groupLen = len;
            }
        } else {
            ++groupSize;
        }
        if (groupLen >= minLength && groupSize >= minCount &&
            (groupSize > bestSize || (groupSize == bestSize && groupLen > bestLen))) {
            bestFirst = groupFirst;
            bestSize = groupSize;
            bestLen = groupLen;
        }
    }
    if (bestFirst < 0)
        return false;
    text = names[size_t(bestFirst)].original.mid(0, bestLen);
    return true;
}
