/*
 * Holds the shared state of an LDraw line: its text, change state, partner links, and temporary
 * matrix and colour overrides. A line keeps its text as read until its values change. After that,
 * getText writes it from the fields through buildLineText, and storeSavedText makes the result the
 * new stored text. Copies travel through text as well: reparseCopy writes the clipboard form and
 * parses it into a new line. Writes to a line sit inside a TLDLineWrite, and markChanged passes
 * the change on to the file. Tracking saves the original placement and colour on first use, and
 * endTracking puts them back.
 */
#include "ldraw/model/TLDLineBase.h"

#include "foundation/TLogManager.h"
#include "ldraw/model/TLDAssignPartChange.h"
#include "ldraw/model/TGeneratorBase.h"
#include "ldraw/model/TLDChangeHook.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineParser.h"
#include "ldraw/model/TLDLinePool.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDSubFile.h"

// A line made inside a subfile counts as parsed from the start; one made without a subfile waits
// in tsNone for parseLine.
TLDLineBase::TLDLineBase(TLDFile* file, const TString& text, TLDLineCategory category, TLDSubFile* subFile)
    : file(file), subFile(subFile), rawText(text.view()), category(category), textState(subFile ? tsParsed : tsNone),
      texMapOnly(false), textImplied_(false) {}

void* TLDLineBase::operator new(std::size_t size) { return TLDLinePool::take(size); }

void TLDLineBase::operator delete(void* p, std::size_t size) noexcept { TLDLinePool::give(p, size); }

TLDLineBase::~TLDLineBase() {
    // A deleted line must not leave its partner pointing at it.
    if (!links_)
        return;
    // The partner may have been linked by another line since, so its back pointer is cleared only
    // if it still names this line. A match also proves that the partner's links_ exists.
    if (TLDLineBase* partner = links_->linked; partner && partner->getLinkedBy() == this)
        partner->links_->linkedBy = nullptr;
    if (TLDLineBase* by = links_->linkedBy; by && by->getLinked() == this)
        by->links_->linked = nullptr;
}

TGeneratorBase* TLDLineBase::getGenerator() const { return subFile ? subFile->generator() : nullptr; }

TLDLineBase::TLineLinks& TLDLineBase::links() {
    if (!links_)
        links_ = std::make_unique<TLineLinks>();
    return *links_;
}

// The matrix goes straight into the new copy's field, with no write announced, while the colour
// goes through setColor and only if the class has one.
std::unique_ptr<TLDLineBase> TLDLineBase::clone(const TMatrix* matrix, TLDrawColor* color, TLDFile* file,
                                                TLDSubFile* subFile) const {
    std::unique_ptr<TLDLineBase> copy = reparseCopy(file, subFile);
    if (!copy)
        return nullptr;
    if (matrix) {
        if (TMatrix* m = copy->matrixField())
            *m = *matrix;
    }
    if (color && copy->hasColor())
        copy->setColor(color, false);
    return copy;
}

// Shows the text rebuilt from the values, not the stored text, as a single run; classes with finer
// styling override this.
void TLDLineBase::writeSourceRuns(TTextRunWriter& writer) const {
    TString t;
    buildLineText(t, false);
    writer.addRun(t, "LDrawHL_default");
}

std::unique_ptr<TLinePlacementTracker> TLDLineBase::newPlacementTracker() {
    return std::make_unique<TLinePlacementTracker>(this);
}

// Without a subfile there is no setting to ask, so 6 decimals apply.
int TLDLineBase::getDecimals(bool forFile) const { return subFile ? subFile->getDecimals(forFile) : 6; }

TString TLDLineBase::getRawText() const {
    TString out;
    if (textImplied_)
        implyText(out);
    else
        rawText.appendTo(out);
    return out;
}

void TLDLineBase::dropImpliedText() {
    // Only an untouched, cleanly parsed line may give up its text. A TEXMAP-only line keeps it,
    // because the implied form in getText adds no "0 !: " prefix.
    if (textImplied_ || textState != tsParsed || changeState != csUnchanged || texMapOnly || rawText.isEmpty())
        return;
    if (impliesText(rawText)) {
        rawText.clear();
        textImplied_ = true;
    }
}

bool TLDLineBase::impliesText(const TPackedString& text) const {
    TString implied;
    return implyText(implied) && text.equals(implied.view());
}

// Must run before any value changes: implyText works from the current values, so afterwards the
// text as read could no longer be recovered.
void TLDLineBase::keepTextAsRead() {
    if (!textImplied_)
        return;
    TString text;
    implyText(text);
    rawText.assign(text.view());
    textImplied_ = false;
}

// Gives up the stored text for good and marks the line changed, so that getText builds the text
// from the fields instead of returning the empty rawText.
void TLDLineBase::clearText() {
    rawText.clear();
    textImplied_ = false;
    textState = tsParsed;
    markChanged();
}

bool TLDLineBase::continuesHeader(int index, int limit, TLDGeneratorMetas generatorMetas) const {
    (void)index;
    (void)limit;
    (void)generatorMetas;
    return false;
}

std::unique_ptr<TLDAssignPartChange> TLDLineBase::makeAssignPartChange(TLDSubFile* part,
                                                                     TEditManagerSession* session) {
    (void)part;
    (void)session;
    return nullptr;
}

// A reference needs one of the first three switches, and its subfile must be part level unless
// switches[3] is set. Other lines with a matrix need switches[0] itself. With axis 2 and only
// switches[1] set, a part reference can be mirrored, but a matrix line without a reference can
// not.
bool TLDLineBase::canMirror(const TLDMirrorParams& params) const {
    if (!hasMatrix())
        return false;
    bool axisOk = params.axis >= 1 && params.axis <= 3;
    if (TLDSubFile* ref = getRefSubFile()) {
        if (!axisOk || !(params.switches[0] || params.switches[1] || params.switches[2]))
            return false;
        return params.switches[3] ? true : ref->isPartLevel();
    }
    return params.switches[0] && axisOk;
}

// Objects pass whatever the filter says. For other lines bit 1 of the mask does not count: with
// the filter on, mask 2 leaves 0 and hides the line, while mask 6 leaves 4 and lets it pass.
bool TLDLineBase::passesFilter(const TLDLineFilter& filter, TLDFilterCase filterCase) const {
    if (isObject())
        return true;
    if (filterCase == fcFirst)
        return !filter.firstOn || (filter.firstMask & ~2u) != 0;
    return !filter.secondOn || (filter.secondMask & ~2u) != 0;
}

bool TLDLineBase::showPropsDialog(TEditManagerSession* session) {
    (void)session;
    if (TLDDocUi* ui = ldservices::ui())
        ui->showMessage(TString("There is no property dialog available for the selected line type."), TString());
    return false;
}

void TLDLineBase::getText(TString& out, bool forFile, bool force) const {
    // A changed line whose text could not be used still gives its stored text, since its fields
    // can not stand for it. Force skips both tests.
    if (force || (changeState != csUnchanged && textState > tsUnsupported)) {
        TString built;
        buildLineText(built, forFile);
        // Two lines "A\r\nB" come out as "0 !: A\r\n0 !: B": the replacement covers the inner
        // breaks, the prefix in front covers the first line.
        if (texMapOnly) {
            // Every line of a text that spans several (a quad written as two triangles) keeps the prefix.
            built.replace(TString("\r\n"), TString("\r\n0 !: "));
            out = TString("0 !: ") + built;
        } else {
            out = built;
        }
        return;
    }
    if (textImplied_) {
        // implyText expects an empty string to write into.
        out.clear();
        implyText(out);
        return;
    }
    rawText.copyTo(out);
}

void TLDLineBase::markChanged() {
    changeState = csChanged;
    if (file)
        file->lineChanged(this);
    // A subfile keeps facts drawn from its metas, so a changed meta makes them stale.
    if (category == lcMeta && subFile)
        subFile->markHeaderStale();
}

void TLDMetaLineBase::getDescription(TString& out) const {
    const char* description = metaKindFacts[metaID].description;
    out = description ? TString(description) : TString();
}

// Touching the line takes it out of csUnchanged, which is what lets the next save rebuild its text
// in the current form.
bool TLDMetaLineBase::switchToCurrentForm(bool& currentForm) {
    TLDLineWrite write(*this, ckHeader);
    if (currentForm)
        return false;
    currentForm = true;
    touch(true);
    return true;
}

// Acts only on an unchanged line, so csChanged is never lowered to csTouched and repeated touches
// notify once.
void TLDLineBase::touch(bool notify) {
    if (changeState != csUnchanged)
        return;
    changeState = csTouched;
    if (notify)
        notifyFile();
}

// Back in csUnchanged, an unforced getText returns the text as read and the correction is not
// written.
void TLDLineBase::keepReadText(TLogSink* log, int decimals) {
    changeState = csUnchanged;
    if (log && logAdmits(logLevelWarning))
        logMessage(log, logLevelWarning,
                   "The corrected line would need a new correction once saved with %i decimals, it will be saved as "
                   "read.",
                   decimals);
}

void TLDLineBase::notifyFile() {
    if (file)
        file->lineChanged(this);
}

void TLDLineBase::notifyChanged(bool countGlobally) {
    if (subFile)
        subFile->changed(countGlobally, true);
}

// Parsed and suppressed lines switch freely. A line in another state can be suppressed only with
// force, and lifting suppression leaves it as it is. On a line without a subfile only the state
// changes: nothing is marked or notified.
void TLDLineBase::setSuppressed(bool suppress, bool notify, bool force) {
    TLDTextState newState = textState;
    if (textState == tsParsed || textState == tsSuppressed)
        newState = suppress ? tsSuppressed : tsParsed;
    else if (suppress && force)
        newState = tsSuppressed;
    if (newState == textState)
        return;
    TLDLineWrite write(*this, ckContent);
    textState = newState;
    if (subFile) {
        markChanged();
        if (notify)
            subFile->lineSuppressionChanged(this, newState == tsSuppressed);
    }
}

// The old partner lets go first, and only if it still points back here. Clearing a link that was
// never made returns early, so no link record is allocated for it.
void TLDLineBase::setLinked(TLDLineBase* line) {
    if (TLDLineBase* old = getLinked(); old && old->getLinkedBy() == this)
        old->links_->linkedBy = nullptr;
    if (!line && !links_)
        return;
    links().linked = line;
    if (line)
        line->links().linkedBy = this;
}

// Keeps the linked line in front of this one. With this line at 4 and its partner at 7, the file
// is asked to move 7 to 4; a partner already in front stays put. Both must share a subfile, as
// indexes count within its window.
void TLDLineBase::keepLinkBefore() {
    TLDLineBase* linked = getLinked();
    if (!linked || !subFile || !file || linked->subFile != subFile)
        return;
    if (linked->index > index)
        file->moveLine(subFile, linked->index, index);
}

// parseLDLine picks the class and leaves the remaining text in rest for parseLine. A usable copy
// then drops its stored text, so it is written from its own values with its target's decimals.
std::unique_ptr<TLDLineBase> TLDLineBase::reparseCopy(TLDFile* targetFile, TLDSubFile* targetSubFile) const {
    TString t;
    getClipboardText(t);
    TString rest;
    std::unique_ptr<TLDLineBase> copy = parseLDLine(targetFile, targetSubFile, t, rest);
    copy->changeState = csUnchanged;
    copy->parseLine(rest, nullLogSink());
    if (copy->textState == tsMalformed || copy->textState == tsUnsupported)
        copy->markChanged();  // a line its class cannot use keeps its text as read, copies too
    else
        copy->clearText();
    return copy;
}

void TLDLineBase::parseText(const TString& text, bool clearStored, TLogSink* log) {
    // An implied text must be written out before parseLine replaces the values it comes from.
    keepTextAsRead();
    TLDLineWrite write(*this, ckText);
    changeState = csUnchanged;
    parseLine(text, log);
    if (clearStored)
        clearText();
}

// A fresh copy takes the matrix and colour but otherwise has default fields, unless the class
// makes no default line and the text is read back. With no target, the copy goes to this line's
// own subfile.
std::unique_ptr<TLDLineBase> TLDLineBase::duplicate(const TMatrix* matrix, TLDSubFile* target, TLDrawColor* color,
                                                    TLDDuplicateMode mode) const {
    if (!target)
        target = subFile;
    TLDFile* targetFile = target ? target->file() : file;
    std::unique_ptr<TLDLineBase> copy;
    if (mode == dmClone) {
        copy = clone(matrix, color, targetFile, target);
    } else {
        copy = newDefault(true, targetFile, target);
        if (!copy)
            copy = reparseCopy(targetFile, target);
        if (copy) {
            if (matrix) {
                if (TMatrix* m = copy->matrixField())
                    *m = *matrix;
            }
            if (color)
                copy->setColor(color, false);
        }
    }
    // A line from newDefault starts without the prefix flag, so it is carried over here.
    if (copy && texMapOnly)
        copy->texMapOnly = true;
    return copy;
}

void TLDLineBase::storeSavedText() {
    TString t;
    // The text is fetched while the line still counts as changed; resetting changeState first
    // would return the old stored text.
    getFileText(t);
    rawText = t;
    textImplied_ = false;
    changeState = csUnchanged;
}

namespace {

// A tracked move or recolour of a generator's line: counted, and the content made again.
void noteTrackedChange(TLinePlacementTracker& tracker, TGeneratorBase& generator, TPendingGenerators* pending) {
    ++tracker.changeCount;
    tracker.changed();
    if (pending)
        generator.markDirty(*pending);
    else
        generator.markForRegeneration();
}

}  // namespace

// Writes the override at every call but saves the original only at the first, so any number of
// steps can be undone at once. With a generator the answer tells whether the move counted, not
// whether the matrix was written.
bool TLDLineBase::trackMatrix(const TMatrix& matrix, TPendingGenerators* pending) {
    if (!getTracker())
        links().tracker = newPlacementTracker();
    TLinePlacementTracker* tracker = getTracker();
    TMatrix* own = matrixField();
    if (!own)
        return false;
    if (!tracker->matrixSaved) {
        tracker->savedMatrix = *own;
        tracker->currentMatrix = *own;
        tracker->matrixSaved = true;
    }
    {
        // The inner scope ends the write before the generator is told about it.
        TLDLineWrite write(*this, ckMatrix, true);
        *own = matrix;
        invalidateBounds();
    }
    // With a content generator only a real move counts; it makes the content be generated again.
    TGeneratorBase* generator = getGenerator();
    if (!generator)
        return true;
    // Compared with the last counted matrix, which small moves leave alone, so a slow drift adds
    // up until it counts.
    if (matrix.sameAs(&tracker->currentMatrix, true, true, 0.0005))
        return false;
    tracker->currentMatrix = matrix;
    noteTrackedChange(*tracker, *generator, pending);
    return true;
}

// Colours are compared by pointer. The quiet setColor leaves the line unmarked, so a preview does
// not alter what is saved.
bool TLDLineBase::trackColor(TLDrawColor* color, TPendingGenerators* pending) {
    if (!getTracker())
        links().tracker = newPlacementTracker();
    TLinePlacementTracker* tracker = getTracker();
    if (!tracker->colorSaved) {
        tracker->savedColor = tracker->currentColor = getColor();
        tracker->colorSaved = true;
    }
    if (tracker->currentColor == color)
        return false;
    setColor(color, true);
    tracker->currentColor = color;
    if (TGeneratorBase* generator = getGenerator())
        noteTrackedChange(*tracker, *generator, pending);
    return true;
}

// Puts the saved matrix back, and the saved colour unless keepColor is set. Without drop the
// tracker and its change count stay for the next round; clearing matrixSaved makes that round save
// the placement afresh.
void TLDLineBase::endTracking(bool keepColor, bool drop) {
    TLinePlacementTracker* tracker = getTracker();
    if (!tracker)
        return;
    if (tracker->matrixSaved) {
        if (TMatrix* own = matrixField()) {
            TLDLineWrite write(*this, ckMatrix, true);
            *own = tracker->savedMatrix;
            invalidateBounds();
        }
        tracker->matrixSaved = false;
    }
    if (!keepColor && tracker->colorSaved) {
        setColor(tracker->savedColor, true);
        tracker->colorSaved = false;
    }
    if (drop) {
        // The generator's content was made from the overridden values, so it is made again, after
        // the originals are back in place.
        if (tracker->changeCount > 0) {
            tracker->changeCount = 0;
            tracker->changed();
            if (TGeneratorBase* generator = getGenerator())
                generator->markForRegeneration();
        }
        links_->tracker.reset();
    }
}

// Answers the placement from before tracking began, not the override now in the line.
bool TLDLineBase::getTrackedMatrix(TMatrix& out) const {
    const TLinePlacementTracker* tracker = getTracker();
    if (!tracker || !tracker->matrixSaved)
        return false;
    out = tracker->savedMatrix;
    return true;
}

void TLDLineBase::writeSourceRunsWithPrefix(TTextRunWriter& writer) const {
    // The prefix and the one column behind it come first; when the writer refuses either, the
    // line's own runs are left out.
    if (texMapOnly && (!writer.addRun(TString("0 !:"), "ldrawHL_geoPrefix") || !writer.advance(1)))
        return;
    writeSourceRuns(writer);
}

void TLDLineBase::detachRef() {
    TLDLibraryLink* lib = ldservices::library();
    if (!lib)
        return;
    TString found;
    setRefSubFile(lib->getSubFile(TString(), TString(), nullptr, found, true, false));
}

bool TLDLineBase::isInShadowContent() const { return file && file->isShadowLine(this); }

// out is set even when the answer is false, and may then be null or a subfile that is not
// editable.
bool TLDLineBase::getEditableRef(TLDSubFile*& out) const {
    out = getRefSubFile();
    return out && !out->isPartLevel() && out->loadState() != lsMissing;
}

// A line that refers to nothing also answers true.
bool TLDLineBase::hasMissingRef() const {
    TLDSubFile* ref = getRefSubFile();
    return !ref || ref->loadState() == lsMissing;
}

int TLDLineBase::getFileIndex() const {
    if (!subFile || index < 0)
        return -1;
    return index + subFile->firstIndex();
}

int TLDLineBase::getNumber() const { return subFile ? subFile->numberOf(this) : -1; }

TLDLineBase* TLDLineBase::asMeta(TLDMetaID metaID) {
    // The category is tested first because the cast is valid only for lines derived from
    // TLDMetaLineBase.
    return category == lcMeta && static_cast<TLDMetaLineBase*>(this)->metaID == metaID ? this : nullptr;
}

const TLDLineBase* TLDLineBase::asMeta(TLDMetaID metaID) const {
    return category == lcMeta && static_cast<const TLDMetaLineBase*>(this)->metaID == metaID ? this : nullptr;
}

TLDLineBase* TLDLineBase::getGroupNxtMeta() const {
    TLDLineBase* linked = getLinked();
    return linked && linked->getMetaID() == metaGroupNxt ? linked : nullptr;
}
