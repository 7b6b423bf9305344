#include "ldraw/model/TLDSubFile.h"

#include <algorithm>
#include <string>
#include <utility>

#include "foundation/TLogManager.h"
#include "ldraw/meta/TLDKeywordTable.h"
#include "ldraw/meta/TLDTextMetaLine.h"
#include "ldraw/model/TGeneratorBase.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDGeometryLines.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDLineParser.h"
#include "ldraw/model/TLDLineSet.h"
#include "ldraw/model/TLDRefLine.h"
#include "ldraw/model/TLDServices.h"

namespace {

uint32_t unitSum(const TString& s) {
    uint32_t sum = 0;
    for (char16_t u : s.str())
        sum += u;
    return sum;
}

bool refuseEdit(const TLDSubFile* s, const char* operation) {
    if (s->loadState > lsLoading)
        return false;
    logShouldNotHappen(operation);
    return true;
}

}  // namespace

TLDSubFile::TLDSubFile(TLDFile* file, bool isNew, TLDLoadState initialLoadState, int docKind, int level,
                       const TTemplateUse* templateUse)
    : loadState(initialLoadState), file(file), level(level), headerInfo(this) {
    (void)templateUse;
    isPart = hasOtherLines = (docKind == 1);
    refsChecked = initialLoadState > lsInPrep;
    updatePathDepsCore();
    this->isNew = isNew;
    refreshHeader();
}

TLDSubFile::~TLDSubFile() { delete generator; }

// ---------------------------------------------------------------- window

void TLDSubFile::growWindow(int flatIndex, TLDLineBase* line) {
    if (lineCount == 0)
        firstIndex = flatIndex;
    ++lineCount;
    // Lines in front of the insertion keep their numbers.
    int from = std::max(0, flatIndex - firstIndex);
    for (int i = from; i < lineCount; ++i)
        file->lines[firstIndex + i]->index = i;
    headerInfo.lineArrived(line);
    refreshHeader();
}

void TLDSubFile::shrinkWindow(int n, int fromIndex) {
    lineCount = std::max(0, lineCount - n);
    for (int i = std::max(0, fromIndex); i < lineCount; ++i)
        file->lines[firstIndex + i]->index = i;
    headerInfo.markStale();
    refreshHeader();
}

void TLDSubFile::renumberLines(TLDLineBase* line) {
    for (int i = 0; i < lineCount; ++i)
        file->lines[firstIndex + i]->index = i;
    headerInfo.lineArrived(line);
    refreshHeader();
}

TLDLineBase* TLDSubFile::lineAt(int index) const {
    if (index < 0 || index >= lineCount)
        return nullptr;
    return file->lines[firstIndex + index];
}

int TLDSubFile::getEditableCount() const {
    int start = generator ? generator->getContentStart() : -1;
    return start >= 0 && start < lineCount ? start : lineCount;
}

// ---------------------------------------------------------------- state

void TLDSubFile::changed(bool countGlobally, bool resetRender) {
    (void)resetRender;  // render data is kept by the render layer, not here
    if (boundsStale) {
        if (countGlobally)
            ldservices::bumpChangeCount();
        return;
    }
    boundsStale = true;
    if (countGlobally)
        propagateChange();
}

void TLDSubFile::propagateChange() {
    ldservices::bumpChangeCount();
    if (TLDLibraryLink* lib = ldservices::library()) {
        lib->collectDependents(
            this, [](TLDSubFile* dependent, void*) { dependent->changed(false, true); }, nullptr);
    }
}

void TLDSubFile::touch() {
    if (loadState != lsNeedsPrep)
        changed(true, true);
}

void TLDSubFile::lineChanged(TLDLineBase* line, bool suppressed) {
    (void)suppressed;
    if (line && line->category == lcMeta)
        headerInfo.markStale();
    refreshHeader();
    changed(true, true);
}

void TLDSubFile::lineSuppressionChanged(TLDLineBase* line, bool suppressed) {
    (void)suppressed;
    if (line && line->category == lcMeta)
        headerInfo.markStale();
    else
        headerInfo.lineArrived(line);  // a line coming back may cut the header short
    refreshHeader();
    changed(true, true);
}

void TLDSubFile::settleLoadState() {
    if (!file->loadOk)
        loadState = lsLoadFailed;
    else
        loadState = isMeshLevel() ? lsNeedsPrep : lsReady;
    refreshHeader();
}

bool TLDSubFile::isMeshLevel() const { return !file->headerOnly && (level == 2 || level == 3); }

int TLDSubFile::getDecimals(bool forFile) const {
    const TLDNumberSettings& s = file->docSettings().numbers;
    if (!forFile)
        return s.clipBoardDecCnt;
    return isPartLevel() ? s.partFileDecCnt : s.modelFileDecCnt;
}

void TLDSubFile::resolveRefs(TLogContext* log, bool absoluteNumbers) {
    if (log)
        log->lineOffset = absoluteNumbers && firstIndex > 0 ? firstIndex : 0;
    int limit = getEditableCount();
    for (int i = 0; i < limit; ++i) {
        TLDLineBase* line = lineAt(i);
        if (!line || line->textState != tsParsed || !line->refersToSubFile())
            continue;
        if (log)
            log->line = i + 1;
        line->reresolveRef(log);
        if (line->changeState == csTouched)
            file->lineChangedCore(line);
    }
    if (log)
        log->line = 0;
}

void TLDSubFile::updatePathDepsCore() {
    bool isMain = file->subFiles.count == 0 || file->subFiles[0] == this;
    fileName = isMain ? file->name : TString();
    filePath = file->path + file->name;
    if (fileLine && fileLine->category == lcMeta) {
        setSubFileName(static_cast<const TLDTextMetaLine*>(fileLine)->getMetaText());
    } else {
        setSubFileName(fileName);
    }
    subFilePath = file->isMPD ? filePath + TString("?") + subFileName : file->path + subFileName;
    filePathSum = unitSum(filePath);
    subFilePathSum = unitSum(subFilePath);
}

void TLDSubFile::setSubFileName(const TString& name) {
    if (subFileName_.equals(name))
        return;
    TString old = std::move(subFileName_);
    subFileName_ = name;
    file->subFileRenamed(this, old);
}

// ---------------------------------------------------------------- line editing

int TLDSubFile::addLine(TLDLineBase* line, int step, bool regenerate) {
    if (refuseEdit(this, "TLDSubFile::addLine"))
        return -1;
    line->subFile = this;
    line->file = file;
    int index = file->insertLine(line, getStepInsertIndex(step), regenerate);
    changed(true, true);
    return index;
}

int TLDSubFile::insLine(int index, TLDLineBase* line, bool regenerate) {
    if (refuseEdit(this, "TLDSubFile::insLine"))
        return -1;
    if (index == 0 && fileLine)
        index = 1;
    line->subFile = this;
    line->file = file;
    int used = file->insertLine(line, index, regenerate);
    changed(true, true);
    return used;
}

int TLDSubFile::addOrInsLine(TLDInsertPos& pos, TLDLineBase* line, bool append, bool regenerate) {
    if (append)
        return addLine(line, pos.first, regenerate);
    int used = insLine(pos.first, line, regenerate);
    if (used >= 0)
        pos.first = used + 1;
    return used;
}

TLDRefLine* TLDSubFile::addRef(TLDSubFile* target, const TMatrix* matrix, TLDrawColor* color, TLDInsertPos& pos,
                               bool append) {
    if (refuseEdit(this, "TLDSubFile::addRef"))
        return nullptr;
    auto* ref = new TLDRefLine(file, TString(), this);
    ref->setSubFile(target, true);
    ref->colorObj = color;
    ref->syncColor(false);
    if (matrix)
        ref->matrix = *matrix;
    ref->textState = tsParsed;
    int used = append ? addLine(ref, pos.first, true) : insLine(pos.first, ref, true);
    if (used < 0) {
        delete ref;
        return nullptr;
    }
    return ref;
}

TLDLineBase* TLDSubFile::addNewLine(const TString& text, TLDInsertPos& pos, bool append) {
    if (refuseEdit(this, "TLDSubFile::addNewLine"))
        return nullptr;
    TLogContext log((std::string("Adding line \"") + text.toUtf8() + "\".").c_str());
    TString rest;
    TLDLineBase* line = parseLDLine(file, this, text, rest);
    line->parseLine(rest, &log);
    if (!isLineAllowed(line, true, nullptr)) {
        logMessage(defaultLog(), logLevelError, "Line not supported or not allowed in target subfile \"%s\".",
                   fileName.toUtf8().c_str());
        delete line;
        return nullptr;
    }
    // A line its own parse refused (duplicate points and the like) is not added: inserting
    // with a regenerated text would otherwise turn it into a valid line.
    if (line->textState == tsMalformed) {
        delete line;
        return nullptr;
    }
    line->reresolveRef(&log);
    if (addOrInsLine(pos, line, append, true) < 0) {
        delete line;
        return nullptr;
    }
    if (line->textState != tsParsed) {
        file->removeLines(this, line->index, line->index);
        delete line;
        return nullptr;
    }
    return line;
}

bool TLDSubFile::insertClone(TLDLineBase* line, const TMatrix* matrix, TLDrawColor* color, TLDInsertPos& pos,
                             bool append, int& stepOut, std::vector<TLDLineBase*>* added,
                             TLDDuplicateMode copyMode, bool& colorApplied, bool copy) {
    resolveInsertStep(pos, append, stepOut);
    if (copy)
        line = line->duplicate(matrix, this, color, copyMode);
    if (!line)
        return false;
    if (added)
        added->push_back(line);
    if (addOrInsLine(pos, line, append, true) < 0) {
        if (added)
            added->pop_back();
        if (copy)
            delete line;
        return false;
    }
    colorApplied = line->getColor() == color;
    trackInsertedStep(line, pos, append, stepOut);
    return true;
}

bool TLDSubFile::insertCopy(TLDLineBase* source, const TMatrix* matrix, TLDrawColor* color, TLDInsertPos& pos,
                            bool append, int& stepOut, std::vector<TLDLineBase*>* added, bool& colorApplied) {
    return insertClone(source, matrix, color, pos, append, stepOut, added, dmClone, colorApplied, true);
}

int TLDSubFile::insertLineSet(TLDLineSet& set, TLDInsertPos& pos, bool append, int& stepOut,
                              std::vector<TLDLineBase*>* out, bool keepAligned, TLDLineBase** tracked) {
    int total = 0;
    for (int i = 0; i < set.count(); ++i) {
        TLDLineBase* source = set.lineAt(i);
        if (!source || !isLineAllowed(source, !append, nullptr)) {
            if (keepAligned) {
                if (out)
                    out->push_back(nullptr);
                if (tracked && source && *tracked == source)
                    *tracked = nullptr;
            }
            continue;
        }
        std::vector<TLDLineBase*> added;
        bool colorApplied = false;
        insertCopy(source, set.matrixAt(i), set.colorAt(i), pos, append, stepOut, &added, colorApplied);
        for (size_t k = 0; k < added.size(); ++k) {
            if (out)
                out->push_back(added[k]);
            if (keepAligned && k > 0)
                set.insertAt(++i, nullptr);  // keeps the set parallel to out
        }
        if (tracked && *tracked == source && !added.empty())
            *tracked = added[0];
        if (added.empty() && keepAligned && out)
            out->push_back(nullptr);
        total += int(added.size());
    }
    return total;
}

bool TLDSubFile::isLineAllowed(TLDLineBase* line, bool generatorFlag, TString* context) const {
    (void)generatorFlag;
    return line->isAllowedInSubFile(this, context);
}

bool TLDSubFile::canAddLines() const {
    if (generator)
        return generator->getDocKind() != 4;
    if (!isMeshLevel())
        return true;
    return session && getSessionDocKind() == 1;
}

void TLDSubFile::delLine(int index, bool record) {
    if (index < 0 || index >= lineCount) {
        file->lineChanged(nullptr);
        return;
    }
    TLDLineBase* line = lineAt(index);
    file->lineChanged(line);
    file->removeLines(this, index, index);
    delete line;
    if (record)
        changed(true, true);
}

void TLDSubFile::delLineOf(TLDLineBase* line, bool record) {
    if (line && line->subFile == this)
        delLine(line->index, record);
}

void TLDSubFile::delLineObj(TLDLineBase* line) {
    if (line && line->subFile == this)
        delLine(line->index, false);
}

void TLDSubFile::delLines(const std::vector<TLDLineBase*>& lines, bool record) {
    int i = 0;
    while (i < lineCount) {
        if (std::find(lines.begin(), lines.end(), lineAt(i)) != lines.end())
            delLine(i, false);
        else
            ++i;
    }
    if (record)
        changed(true, true);
}

int TLDSubFile::getHeaderEnd() const {
    int limit = getEditableCount();
    int i = fileLine ? 1 : 0;
    if (i >= limit)
        return i;
    while (i < limit && lineAt(i)->continuesHeader(i, limit, gmEndHeader))
        ++i;
    return i;
}

// Calls found(index) for every parsed meta of the kind within the editable lines, in order,
// until it answers false.
template <typename Found>
static void forEachMeta(const TLDSubFile& sub, TLDMetaID metaID, bool headerOnly, Found found) {
    int limit = sub.getEditableCount();
    for (int i = 0; i < limit; ++i) {
        const TLDLineBase* line = sub.lineAt(i);
        if (line->textState != tsParsed || line->getMetaID() != metaID || line->category != lcMeta)
            continue;
        if (headerOnly && !line->continuesHeader(i, limit, gmEndHeader))
            continue;
        if (!found(i))
            return;
    }
}

int TLDSubFile::findMeta(TLDMetaID metaID, bool headerOnly) const {
    int first = -1;
    forEachMeta(*this, metaID, headerOnly, [&](int i) {
        first = i;
        return false;
    });
    return first;
}

int TLDSubFile::findLastMeta(TLDMetaID metaID, int& count, bool headerOnly) const {
    count = 0;
    int last = -1;
    forEachMeta(*this, metaID, headerOnly, [&](int i) {
        ++count;
        last = i;
        return true;
    });
    return last;
}

bool TLDSubFile::insertEmptyLine(int index) {
    if (index < 0)
        return false;
    const TLDLineBase* at = lineAt(index);
    if (at && at->category == lcFiller && at->textState == tsParsed)
        return false;
    auto* line = new TLDEmptyLine(file, TString(), this);
    if (insLine(index, line, true) < 0) {
        delete line;
        return false;
    }
    return true;
}

bool TLDSubFile::ensureTrailingEmptyLine() {
    const TLDLineBase* last = lineAt(lineCount - 1);
    if (last && last->category == lcFiller && last->textState == tsParsed)
        return false;
    return insertEmptyLine(lineCount);
}

void TLDSubFile::trimTrailingEmptyLines() {
    int n = 0;
    while (n < lineCount && lineAt(lineCount - 1 - n)->category == lcFiller)
        ++n;
    if (n == 0)
        return;
    std::vector<TLDLineBase*> doomed;
    for (int i = lineCount - n; i < lineCount; ++i)
        doomed.push_back(lineAt(i));
    file->removeLines(this, lineCount - n, lineCount - 1);
    for (TLDLineBase* line : doomed)
        delete line;
}

// ---------------------------------------------------------------- steps

int TLDSubFile::stepCount() const { return stepList().count(); }

int TLDSubFile::getStepInsertIndex(int step) const {
    int at = stepList().stepEndIndex(step);
    return at >= 0 ? at : getEditableCount();
}

void TLDSubFile::resolveInsertStep(const TLDInsertPos& pos, bool append, int& stepOut) const {
    if (stepOut > 0)
        return;
    if (append)
        stepOut = pos.first == 0 ? stepCount() + 1 : pos.first;
    else
        stepOut = stepList().stepOfLine(pos.first);
}

void TLDSubFile::trackInsertedStep(TLDLineBase* line, TLDInsertPos& pos, bool append, int& stepOut) const {
    if (line->getMetaID() != metaStep)
        return;
    if (append) {
        if (pos.first > 0) {
            ++pos.first;
            if (stepOut < pos.first)
                stepOut = pos.first;
        }
    } else {
        ++stepOut;
    }
}
