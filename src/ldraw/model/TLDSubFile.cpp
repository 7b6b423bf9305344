/*
 * Keeps a subfile as a window onto its file's flat line list: a first flat index and a count, with
 * each line's index counted from the window start. Adding and deleting go through the file, and
 * the window functions then renumber the lines and refresh the header cache. Content changes end
 * in changed(), which marks the bounds stale, drops the subfile's render data and passes the
 * change to the subfiles that depend on it. Dropping render data sets the load state back to
 * lsNeedsPrep, and setPrepResult later moves it to ready or failed.
 */
#include "ldraw/model/TLDSubFile.h"

#include <algorithm>
#include <string>
#include <utility>

#include "foundation/TLogManager.h"
#include "ldraw/meta/TLDKeywordTable.h"
#include "ldraw/meta/TLDTextMetaLine.h"
#include "ldraw/model/TGeneratorBase.h"
#include "ldraw/model/TLDChangeHook.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDGeometryLines.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDLineParser.h"
#include "ldraw/model/TLDLineSet.h"
#include "ldraw/model/TLDRefLine.h"
#include "ldraw/model/TLDServices.h"

namespace {

// Order does not count and the sum wraps at 32 bits, so different texts can share a sum: "ab" and
// "ba" both give 97 + 98 = 195. Equal sums alone do not prove equal paths.
uint32_t unitSum(const TString& s) {
    uint32_t sum = 0;
    for (char16_t u : s.str())
        sum += u;
    return sum;
}

// True means the caller must give up. The comparison depends on the order of the load states:
// everything up to and including lsLoading refuses edits.
bool refuseEdit(const TLDSubFile* s, const char* operation) {
    if (s->loadState() > lsLoading)
        return false;
    logShouldNotHappen(operation);
    return true;
}

}  // namespace

TLDSubFile::TLDSubFile(TLDFile* file, bool isNew, TLDLoadState initialLoadState, TLDDocKind docKind, int level,
                       const TTemplateUse* templateUse)
    : loadState_(initialLoadState), file_(file), level_(level), headerInfo_(this) {
    (void)templateUse;
    isPart_ = hasOtherLines_ = (docKind == dkPart);
    refsChecked_ = initialLoadState > lsInPrep;
    updatePathDepsCore();
    isNew_ = isNew;
    refreshHeader();
}

TLDSubFile::~TLDSubFile() = default;

void TLDSubFile::setGenerator(std::unique_ptr<TGeneratorBase> generator) { generator_ = std::move(generator); }

// ---------------------------------------------------------------- window

void TLDSubFile::growWindow(int flatIndex, TLDLineBase* line) {
    // An empty window has no meaningful start, so the first line to arrive sets it.
    if (lineCount_ == 0)
        firstIndex_ = flatIndex;
    ++lineCount_;
    // Lines in front of the insertion keep their numbers.
    int from = std::max(0, flatIndex - firstIndex_);
    for (int i = from; i < lineCount_; ++i)
        file_->lineAt(firstIndex_ + i)->index = i;
    headerInfo_.lineArrived(line);
    refreshHeader();
}

void TLDSubFile::growWindowBy(int flatIndex, int count) {
    if (lineCount_ == 0)
        firstIndex_ = flatIndex;
    lineCount_ += count;
    const int from = std::max(0, flatIndex - firstIndex_);
    for (int i = from; i < lineCount_; ++i)
        file_->lineAt(firstIndex_ + i)->index = i;
    // Runs after the numbering, so the header cache sees each arriving line with its final index.
    for (int i = 0; i < count; ++i)
        headerInfo_.lineArrived(file_->lineAt(flatIndex + i));
    refreshHeader();
}

void TLDSubFile::shrinkWindow(int n, int fromIndex) {
    lineCount_ = std::max(0, lineCount_ - n);
    for (int i = std::max(0, fromIndex); i < lineCount_; ++i)
        file_->lineAt(firstIndex_ + i)->index = i;
    headerInfo_.markStale();
    refreshHeader();
}

// Rewrites the number of each line in the window because, with the count unchanged, nothing here
// tells where the order changed.
void TLDSubFile::renumberLines(TLDLineBase* line) {
    for (int i = 0; i < lineCount_; ++i)
        file_->lineAt(firstIndex_ + i)->index = i;
    headerInfo_.lineArrived(line);
    refreshHeader();
}

// Turns a window index into a flat one. The bounds check keeps a bad index from reaching a
// neighbouring subfile's lines.
TLDLineBase* TLDSubFile::lineAt(int index) const {
    if (index < 0 || index >= lineCount_)
        return nullptr;
    return file_->lineAt(firstIndex_ + index);
}

// Generated content begins at the generator's content start, and lines from there on do not count
// as editable. A negative start, or one at or past the end, leaves the whole window editable.
int TLDSubFile::getEditableCount() const {
    int start = generator_ ? generator_->getContentStart() : -1;
    return start >= 0 && start < lineCount_ ? start : lineCount_;
}

// ---------------------------------------------------------------- state

void TLDSubFile::changed(bool countGlobally, bool resetRender) {
    // An edited subfile drawn from its own mesh lets the mesh go, so that it is prepared again.
    if (boundsStale_) {
        if (resetRender && renderData_ && loadState_ != lsNeedsPrep) {
            // The reset declines in some load states, so the data is tested again below before the
            // users are told.
            resetRenderState();
            // The meshes of its users hold its content too: they go as well, even when the
            // bounds (and so the first propagation) were never brought up to date.
            if (countGlobally && !renderData_)
                propagateChange();
        }
        return;
    }
    boundsStale_ = true;
    if (resetRender && renderData_)
        resetRenderState();
    if (countGlobally)
        propagateChange();
}

// Dependents are called with countGlobally off and do not propagate in turn; indirect users are
// reached as far as collectDependents lists them.
void TLDSubFile::propagateChange() {
    if (TLDLibraryLink* lib = ldservices::library()) {
        std::vector<TLDSubFile*> dependents;
        lib->collectDependents(this, dependents);
        for (TLDSubFile* dependent : dependents)
            dependent->changed(false, true);
    }
}

// A subfile already waiting for preparation returns without a change or a render message.
void TLDSubFile::touch() {
    if (loadState_ == lsNeedsPrep)
        return;
    changed(true, true);
    // Not tied to one line: whatever shows the subfile walks it again.
    TLDChange change;
    change.kind = ckContent;
    change.file = file_;
    change.subFile = this;
    ldservices::tellRender(change);
}

void TLDSubFile::lineChanged(TLDLineBase* line, bool suppressed) {
    (void)suppressed;
    clearLookupCaches();
    // A meta can alter what the header cache holds, so the cache is marked before refreshHeader
    // runs.
    if (line && line->category == lcMeta)
        headerInfo_.markStale();
    refreshHeader();
    changed(true, true);
}

void TLDSubFile::lineSuppressionChanged(TLDLineBase* line, bool suppressed) {
    (void)suppressed;
    if (line && line->category == lcMeta)
        headerInfo_.markStale();
    else
        headerInfo_.lineArrived(line);  // a line coming back may cut the header short
    refreshHeader();
    changed(true, true);
}

void TLDSubFile::resetRenderState() {
    clearLookupCaches();
    // With neither render data nor a generator there is nothing to prepare again: the lookup
    // caches are cleared, but the load state stays.
    if (!renderData_ && !generator_)
        return;
    // In preparation a loading thread owns the render data; the result it leaves is taken as
    // it comes. A subfile that never got ready keeps its state.
    if (loadState_ != lsReady && loadState_ != lsPrepFailed)
        return;
    loadState_ = lsNeedsPrep;
    // Render lists point into the render data: the render hook has them let go of it first.
    TLDChange change;
    change.kind = ckRenderReset;
    change.file = file_;
    change.subFile = this;
    ldservices::tellRender(change);
    renderData_.reset();
    if (generator_)
        generator_->releaseMeshes();
    // Posted last, so that a receiver finds the state changed and the meshes already gone.
    if (TLDNotifier* notifier = ldservices::notifier()) {
        TLDFileNotification msg(nkRenderDataReset, {file_, nullptr, this});
        notifier->post(msg);
    }
}

// The flags choose the path. Both set: reset and ask the library for preparation. Only regenerate:
// reset, notify, then mark the generated content dirty. Neither: just mark it dirty. Only queue:
// nothing happens.
void TLDSubFile::queryGenerated(bool regenerate, bool queue) {
    if (!session_ && isPartLevel())
        return;
    if (regenerate) {
        changed(true, false);
        // Called directly because changed() resets only when there is render data, while this also
        // covers a subfile that has just a generator.
        resetRenderState();
        if (queue) {
            if (TLDLibraryLink* lib = ldservices::library())
                lib->requestPrep(this);
            return;
        }
        if (TLDNotifier* notifier = ldservices::notifier()) {
            TLDFileNotification msg(nkSubFileRegenerated, {file_, nullptr, this});
            notifier->post(msg);
        }
    } else if (queue) {
        return;
    }
    if (generator_ && generator_->getContentType() != ckNone)
        generator_->setContentDirty();
    file_->lineChanged(nullptr);
}

TLDLineBase* TLDSubFile::getGenMetaLine() { return generator_ ? generator_->getGenMetaLine() : nullptr; }

// A failed load wins over everything else. Otherwise mesh levels wait for preparation, and other
// subfiles are ready at once.
void TLDSubFile::settleLoadState() {
    if (!file_->loadOk())
        loadState_ = lsLoadFailed;
    else
        loadState_ = isMeshLevel() ? lsNeedsPrep : lsReady;
    refreshHeader();
}

void TLDSubFile::setPrepResult(bool ok) {
    prepSucceeded_ = ok;
    // A failed preparation is not final: resetRenderState accepts lsPrepFailed too, so a later
    // change can send the subfile back to lsNeedsPrep.
    loadState_ = ok ? lsReady : lsPrepFailed;
    if (generator_)
        generator_->setQuiet(false);
}

bool TLDSubFile::isMeshLevel() const { return !file_->headerOnly() && (level_ == 2 || level_ == 3); }

int TLDSubFile::getDecimals(bool forFile) const {
    const TLDNumberSettings& s = file_->docSettings().numbers;
    if (!forFile)
        return s.clipBoardDecCnt;
    // The generator's document kind decides first. If it is neither a model nor a part kind, or
    // there is no generator, the subfile's own part flag does.
    const TLDDocKind docKind = generator_ ? generator_->getDocKind() : dkUnknown;
    if (docKind == dkModel)
        return s.modelFileDecCnt;
    if (isPartDocKind(docKind))
        return s.partFileDecCnt;
    return isPart_ ? s.partFileDecCnt : s.modelFileDecCnt;
}

void TLDSubFile::resolveRefs(TLogContext* log, bool absoluteNumbers) {
    if (log)
        log->lineOffset = absoluteNumbers && firstIndex_ > 0 ? firstIndex_ : 0;
    int limit = getEditableCount();
    for (int i = 0; i < limit; ++i) {
        TLDLineBase* line = lineAt(i);
        if (!line || line->textState != tsParsed || !line->refersToSubFile())
            continue;
        if (log)
            log->line = i + 1;
        line->reresolveRef(log);
        // Checked after resolving, so that a line left in the touched state is reported to the
        // file.
        if (line->changeState == csTouched)
            file_->lineChangedCore(line);
    }
    if (log)
        log->line = 0;
}

void TLDSubFile::updatePathDepsCore() {
    // The first subfile is the main one. While the file has none yet, as when its first subfile is
    // being constructed, this one counts as main.
    bool isMain = file_->subFiles().count() == 0 || file_->subFiles()[0] == this;
    fileName_ = isMain ? file_->name() : TString();
    filePath_ = file_->path() + file_->name();
    // A FILE line's text takes precedence over the file's own name.
    if (fileLine_ && fileLine_->category == lcMeta) {
        setSubFileName(static_cast<const TLDTextMetaLine*>(fileLine_)->getMetaText());
    } else {
        setSubFileName(fileName_);
    }
    // In a multi-part file, path "models/", file "car.mpd" and subfile "wheel.ldr" give
    // "models/car.mpd?wheel.ldr"; otherwise the result is "models/wheel.ldr". The path has to
    // bring its own trailing separator. Both sums are taken afterwards, from the finished texts.
    subFilePath_ = file_->isMPD() ? filePath_ + TString("?") + subFileName_ : file_->path() + subFileName_;
    filePathSum_ = unitSum(filePath_);
    subFilePathSum_ = unitSum(subFilePath_);
}

void TLDSubFile::setSubFileName(const TString& name) {
    if (subFileName_.equals(name))
        return;
    TString old = std::move(subFileName_);
    subFileName_ = name;
    // The new name is in place when the file hears of the change, but in a call from
    // updatePathDepsCore subFilePath_ and its sum still belong to the old name.
    file_->subFileRenamed(this, old);
}

// ---------------------------------------------------------------- line editing

int TLDSubFile::addLine(std::unique_ptr<TLDLineBase> line, int step, bool regenerate) {
    if (refuseEdit(this, "TLDSubFile::addLine") || !line)
        return -1;
    // insertLine has no parameter for the target subfile, so the line itself must carry it before
    // it is handed over.
    line->subFile = this;
    line->file = file_;
    int index = file_->insertLine(std::move(line), getStepInsertIndex(step), regenerate);
    changed(true, true);
    return index;
}

int TLDSubFile::insLine(int index, std::unique_ptr<TLDLineBase> line, bool regenerate) {
    if (refuseEdit(this, "TLDSubFile::insLine") || !line)
        return -1;
    // A FILE line has to stay first, so an insertion at 0 moves behind it.
    if (index == 0 && fileLine_)
        index = 1;
    line->subFile = this;
    line->file = file_;
    int used = file_->insertLine(std::move(line), index, regenerate);
    changed(true, true);
    return used;
}

// pos.first means two things: a step number when appending, a line index when inserting. After an
// insertion at 7 it becomes 8, so a run of calls keeps its order; appending leaves it alone.
int TLDSubFile::addOrInsLine(TLDInsertPos& pos, std::unique_ptr<TLDLineBase> line, bool append, bool regenerate) {
    if (append)
        return addLine(std::move(line), pos.first, regenerate);
    int used = insLine(pos.first, std::move(line), regenerate);
    if (used >= 0)
        pos.first = used + 1;
    return used;
}

TLDRefLine* TLDSubFile::addRef(TLDSubFile* target, const TMatrix* matrix, TLDrawColor* color, TLDInsertPos& pos,
                               bool append) {
    if (refuseEdit(this, "TLDSubFile::addRef"))
        return nullptr;
    auto owned = std::make_unique<TLDRefLine>(file_, TString(), this);
    TLDRefLine* ref = owned.get();
    ref->setRefData(16, matrix ? *matrix : TMatrix(), target);
    ref->setRefColor(color);
    // Bypasses addOrInsLine, so pos does not advance: a caller inserting several references must
    // move it.
    int used = append ? addLine(std::move(owned), pos.first, true) : insLine(pos.first, std::move(owned), true);
    return used < 0 ? nullptr : ref;
}

// The new line passes several gates before it is kept: parse, permission in this subfile, parse
// state, insertion, and the state once more after insertion. Each failure returns null.
TLDLineBase* TLDSubFile::addNewLine(const TString& text, TLDInsertPos& pos, bool append) {
    if (refuseEdit(this, "TLDSubFile::addNewLine"))
        return nullptr;
    TLogContext log((std::string("Adding line \"") + text.toUtf8() + "\".").c_str());
    TString rest;
    std::unique_ptr<TLDLineBase> owned = parseLDLine(file_, this, text, rest);
    TLDLineBase* line = owned.get();
    line->parseLine(rest, &log);
    TString reason;
    if (!isLineAllowed(line, true, &reason)) {
        logMessage(defaultLog(), logLevelError, "Line not supported or not allowed in target subfile \"%s\".",
                   fileName_.toUtf8().c_str());
        if (!reason.isEmpty())
            logMessage(defaultLog(), logLevelError, "%s", reason.toUtf8().c_str());
        return nullptr;
    }
    // A line its own parse refused (duplicate points and the like) is not added: inserting
    // with a regenerated text would otherwise turn it into a valid line.
    if (line->textState == tsMalformed)
        return nullptr;
    line->reresolveRef(&log);
    if (addOrInsLine(pos, std::move(owned), append, true) < 0)
        return nullptr;
    // Inserting with regenerate can leave the line in another state. It is in the window by then,
    // so it must be taken out by the index it received.
    if (line->textState != tsParsed) {
        file_->removeLines(this, line->index, line->index);
        return nullptr;
    }
    return line;
}

bool TLDSubFile::insertClone(std::unique_ptr<TLDLineBase> owned, TLDrawColor* color, TLDInsertPos& pos, bool append,
                             int& stepOut, std::vector<TLDLineBase*>* added, bool& colorApplied,
                             const TLDLineBase* source) {
    resolveInsertStep(pos, append, stepOut);
    TLDLineBase* line = owned.get();
    if (!line)
        return false;
    if (generator_) {
        bool handled = false;
        // The generator gets the first chance at the line. If it does not report it as handled, it
        // must leave owned filled, since the ordinary path below still moves from it.
        const bool placed = generator_->addContentLine(owned, source, pos, append, added, handled);
        if (handled) {
            // The line is read again only if it was placed; otherwise it may no longer exist.
            if (placed)
                colorApplied = line->getColor() == color;
            return placed;
        }
    }
    if (addOrInsLine(pos, std::move(owned), append, true) < 0)
        return false;
    if (added)
        added->push_back(line);
    colorApplied = line->getColor() == color;
    trackInsertedStep(line, pos, append, stepOut);
    return true;
}

// Inserts as a batch, with one insertLines call and one changed() for all lines. Generator content
// goes line by line through insertClone instead.
int TLDSubFile::insertClones(std::vector<std::unique_ptr<TLDLineBase>> lines, TLDInsertPos& pos, bool append,
                             int& stepOut, std::vector<TLDLineBase*>* added) {
    if (refuseEdit(this, "TLDSubFile::insertClones"))
        return 0;
    if (generator_ && generator_->getContentType() != ckNone) {
        // The generator places each line by its kind.
        int count = 0;
        for (auto& line : lines) {
            bool colorApplied = false;
            TLDrawColor* color = line ? line->getColor() : nullptr;
            count += insertClone(std::move(line), color, pos, append, stepOut, added, colorApplied) ? 1 : 0;
        }
        return count;
    }
    resolveInsertStep(pos, append, stepOut);
    int index;
    if (append) {
        index = getStepInsertIndex(pos.first);
    } else {
        index = pos.first;
        // Repeats the FILE line rule of insLine, which this path does not go through.
        if (index == 0 && fileLine_)
            index = 1;
    }
    // Plain pointers are gathered while the vector still owns the lines, as they are needed after
    // insertLines has taken them. Null entries are left out.
    std::vector<TLDLineBase*> placed;
    placed.reserve(lines.size());
    for (const auto& line : lines)
        if (line)
            placed.push_back(line.get());
    if (file_->insertLines(this, index, lines, true) < 0)
        return 0;
    for (TLDLineBase* line : placed) {
        if (added)
            added->push_back(line);
        // Ends behind the last placed line: three lines inserted at 5 leave pos.first at 8.
        if (!append)
            pos.first = line->index + 1;
        trackInsertedStep(line, pos, append, stepOut);
    }
    changed(true, true);
    return int(placed.size());
}

bool TLDSubFile::insertCopy(const TLDLineBase* source, const TMatrix* matrix, TLDrawColor* color, TLDInsertPos& pos,
                            bool append, int& stepOut, std::vector<TLDLineBase*>* added, bool& colorApplied) {
    if (!source)
        return false;
    // The colour is passed twice: duplicate gives it to the copy, and insertClone compares against
    // it to report whether it took.
    return insertClone(source->duplicate(matrix, this, color, dmClone), color, pos, append, stepOut, added,
                       colorApplied, source);
}

// Copies a set line by line and returns the number of lines created, which can exceed the set's
// count when one source yields several. With keepAligned, out stays parallel to the set, a null
// standing for each source that gave no line.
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
            // If the source at 2 yields three lines, nulls go in at 3 and 4 and i ends at 4. The
            // loop then resumes with the next real source at 5.
            if (keepAligned && k > 0)
                set.insertAt(++i, nullptr);  // keeps the set parallel to out
        }
        // The caller's tracked pointer moves from the source to its first copy.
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

void TLDSubFile::setSession(TEditManagerSession* session, TLDDocKind docKind) {
    sessionDocKind_ = docKind;
    session_ = session;
    // Ending a session puts the update mode back to gumMajorBG, whatever it was during the
    // session.
    if (!session)
        generatorUpdateMode_ = gumMajorBG;
}

// A generator decides alone. Without one, a mesh-level subfile takes lines only while it is being
// edited in a session of kind dkPart.
bool TLDSubFile::canAddLines() const {
    if (generator_)
        return generator_->getDocKind() != dkUnknown;
    if (!isMeshLevel())
        return true;
    return session_ && getSessionDocKind() == dkPart;
}

void TLDSubFile::delLine(int index, bool record) {
    if (index < 0 || index >= lineCount_) {
        file_->lineChanged(nullptr);
        return;
    }
    // Reported before the removal, while the line still exists.
    file_->lineChanged(lineAt(index));
    file_->removeLines(this, index, index);
    if (record)
        changed(true, true);
}

void TLDSubFile::delLineOf(TLDLineBase* line, bool record) {
    // An index has meaning only in its own subfile; without this check a foreign line's index
    // would delete an unrelated line here.
    if (line && line->subFile == this)
        delLine(line->index, record);
}

void TLDSubFile::delLineObj(TLDLineBase* line) {
    if (line && line->subFile == this)
        delLine(line->index, false);
}

void TLDSubFile::delLines(const std::vector<TLDLineBase*>& lines, bool record) {
    int i = 0;
    while (i < lineCount_) {
        if (std::find(lines.begin(), lines.end(), lineAt(i)) != lines.end())
            delLine(i, false);
        else
            ++i;
    }
    if (record)
        changed(true, true);
}

// Gives the index of the first line behind the header, not counting a FILE line as a reason to
// stop. The result equals the editable count when the header runs to the end.
int TLDSubFile::getHeaderEnd() const {
    int limit = getEditableCount();
    int i = fileLine_ ? 1 : 0;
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
        if (line->getTextState() != tsParsed || line->getMetaID() != metaID || line->getCategory() != lcMeta)
            continue;
        // Each matching meta is asked for itself whether it still belongs to the header; one
        // outside it is skipped and the scan goes on.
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
        // False ends the scan at the first match; without a match the result stays -1.
        return false;
    });
    return first;
}

// Scans to the end, as the callback keeps answering true. Metas at 3 and 8 give count 2 and result
// 8; none gives 0 and -1.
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

// False covers both an empty line already standing at index and a refused insertion. An index
// equal to the line count finds no line there and adds one at the end.
bool TLDSubFile::insertEmptyLine(int index) {
    if (index < 0)
        return false;
    const TLDLineBase* at = lineAt(index);
    if (at && at->category == lcFiller && at->textState == tsParsed)
        return false;
    return insLine(index, std::make_unique<TLDEmptyLine>(file_, TString(), this), true) >= 0;
}

// In a subfile without lines the lookup at -1 gives null, so an empty line goes in at 0.
bool TLDSubFile::ensureTrailingEmptyLine() {
    const TLDLineBase* last = lineAt(lineCount_ - 1);
    if (last && last->category == lcFiller && last->textState == tsParsed)
        return false;
    return insertEmptyLine(lineCount_);
}

void TLDSubFile::trimTrailingEmptyLines() {
    int n = 0;
    while (n < lineCount_ && lineAt(lineCount_ - 1 - n)->category == lcFiller)
        ++n;
    // With no filler at the end, the range below would start behind its own end. For 10 lines of
    // which the last 3 are filler, it covers 7 to 9.
    if (n == 0)
        return;
    file_->removeLines(this, lineCount_ - n, lineCount_ - 1);
}
