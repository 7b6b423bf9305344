/*
 * Keeps the lines of a file in one flat list, in which every subfile owns a window given by a
 * start index and a count. Placing or taking out lines edits the list and then shifts the windows
 * behind the spot, so the two must change together. Writes are bracketed by tellBefore and
 * tellAfter, which serve the file's hook, the render hook and the subfile's content generator.
 * Counters shared with the write, group and apply scopes decide who is told and when a generator
 * refresh runs. The rest answers questions on names, references, shadow lines and changes on disk.
 */
#include "ldraw/model/TLDFile.h"

#include <algorithm>
#include <ctime>
#include <iterator>

#include "foundation/TLogManager.h"
#include "ldraw/meta/TLDKeywordTable.h"
#include "ldraw/meta/TShadowOffsetMetaLine.h"
#include "ldraw/model/TGeneratorBase.h"
#include "ldraw/model/TLDChangeHook.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDLineParser.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDSubFile.h"

namespace {

// Compares from the front, case-sensitively as TString compares its characters, and stops at the
// first difference: "wing-a" and "wing-left" give 5. An empty string gives 0.
int commonPrefixLength(const TString& a, const TString& b) {
    int n = std::min(a.length(), b.length());
    int i = 0;
    while (i < n && a[i] == b[i])
        ++i;
    return i;
}

}  // namespace

// A file that starts ready was not read from disk, so it starts with mainChanged_ set. One that is
// not ready gets a loading main subfile and waits for markChanged.
TLDFile::TLDFile(const TString& fullName, const TString& sourceName, TLDLocationKind locationKind, TLDDocKind docKind,
                 bool ready, bool headerOnly, const TTemplateUse* templateUse, TDirListCache* location)
    : locationKind_(locationKind), location_(location), ready_(ready), headerOnly_(headerOnly), mainChanged_(ready),
      settings_(ldservices::docSettings()) {
    // Both times start at now, so changedOnDisk answers only to later writes until recordFileTimes
    // puts the real times in.
    mainFileTime_ = shadowFileTime_ = int64_t(std::time(nullptr));
    splitPath(fullName);
    TLDLocationInfo info;
    TLDLibraryLink* lib = ldservices::library();
    if (location && lib)
        info = lib->locationInfo(location);
    locationIsArchive_ = info.isArchive;
    shadowIsFolder_ = info.hasShadow && info.shadowIsFolder;
    // Must come before the shadow path below, which is built from sourceName_. For other locations
    // the source name stays empty.
    if (isConfiguredLocation(locationKind) || info.isArchive)
        sourceName_ = sourceName;
    if (location && info.hasShadow) {
        // The shadow path uses backslashes throughout: a source name "parts/3001.dat" is appended
        // to the prefix as "parts\3001.dat".
        TString inner = sourceName_;
        inner.replaceChar(u'/', u'\\');
        shadowPath_ = info.shadowPrefix + inner;
    }
    // Needs ready_ and name_ in place: they choose the load state and whether the subfile counts
    // as new.
    createMainSubFile(docKind, templateUse);
    // A file made in memory from header values starts with those header lines.
    if (ready && templateUse)
        mainSubFile()->applyHeaderProps(templateUse, true);
}

// A placeholder stands for a file that was not found: it is ready, yet its main subfile is in
// state lsMissing, and it has neither path nor location.
TLDFile::TLDFile(const TString& name, TLDDocKind docKind)
    : name_(name), ready_(true), placeholder_(true), settings_(ldservices::docSettings()) {
    createMainSubFile(docKind, nullptr);
}

TLDFile::~TLDFile() {
    if (!headerOnly_) {
        if (TLDLibraryLink* lib = ldservices::library())
            lib->updateFileWatch(this, false);
    }
    // Unlink first so that deleting one line never touches another already deleted.
    for (auto& line : lines_) {
        line->dropLinks();
    }
    // Lines go before the subfiles, because each line holds a plain pointer to the subfile it
    // stands in.
    lines_.clear();
    clearSubFiles();
}

// The path keeps its trailing backslash, so path_ + name_ gives the full name again:
// "c:\ld\car.ldr" splits into "c:\ld\" and "car.ldr". Without a backslash the path is empty and
// everything is name; a forward slash does not split.
void TLDFile::splitPath(const TString& fullName) {
    int cut = fullName.findLast(u'\\');
    if (cut >= 0) {
        path_ = fullName.mid(0, cut + 1);
        name_ = fullName.mid(cut + 1);
    } else {
        path_.clear();
        name_ = fullName;
    }
}

// What the subfiles derive from the path goes stale with the new name, so each one updates it
// here.
void TLDFile::setFileName(const TString& fullName) {
    splitPath(fullName);
    for (auto& s : subFiles_)
        s->updatePathDepsCore();
}

void TLDFile::takeDocSettings() { settings_ = ldservices::docSettings(); }

// Chooses among three starts: missing for a placeholder, ready at level 1 for a file made in
// memory, and loading with an unknown kind for one still to be read.
void TLDFile::createMainSubFile(TLDDocKind docKind, const TTemplateUse* templateUse) {
    std::unique_ptr<TLDSubFile> s;
    if (placeholder_)
        s = std::make_unique<TLDSubFile>(this, false, lsMissing, docKind, 0, nullptr);
    else if (ready_)
        s = std::make_unique<TLDSubFile>(this, name_.isEmpty(), lsReady, docKind, 1, templateUse);
    else
        s = std::make_unique<TLDSubFile>(this, name_.isEmpty(), lsLoading, dkUnknown, 0, nullptr);
    // Made first, so also first in the name index.
    nameIndex_.add(s.get(), s->subFileName());
    // The name index had to be filled before this move, since s is empty afterwards. The front
    // position is what makes this the main subfile.
    subFiles_.insert(subFiles_.begin(), std::move(s));
    // Runs only now that the subfile is in the list, as insertLine needs it there to place the
    // settings line. A named file is left without generated content.
    if (ready_ && !placeholder_ && name_.isEmpty() && (docKind == dkPath || docKind == dkSpring))
        startGeneratedContent(mainSubFile(), docKind);
}

void TLDFile::startGeneratedContent(TLDSubFile* s, TLDDocKind docKind) {
    // A new path or spring part: its settings meta, its generator, drawn as one mesh.
    TString rest;
    std::unique_ptr<TLDLineBase> line = parseLDLine(
        this, s,
        TString(docKind == dkPath ? "0 !ZARVO CONTENT [type=path] [addFallBack=default]"
                                  : "0 !ZARVO CONTENT [type=spring] [addFallBack=default]"),
        rest);
    line->parseLine(rest, nullptr);
    // Inserted before the generator is set, so the generator is not told of its own settings line
    // as if it were an edit.
    insertLine(std::move(line), -1, false);
    TLDGeneratorFactory* factory = ldservices::generators();
    std::unique_ptr<TGeneratorBase> generator =
        factory ? factory->newGenerator(docKind == dkPath ? gkPath : gkSpring, s, nullptr) : nullptr;
    // Without a factory, or when it makes nothing, the subfile keeps just the settings line and
    // its earlier level.
    if (!generator)
        return;
    s->wantedGenerator_ = docKind == dkPath ? gkPath : gkSpring;
    s->setGenerator(std::move(generator));
    s->generator()->setGeneratedMeta(nullptr);
    s->level_ = 3;
}

TLDSubFile* TLDFile::appendSubFile(bool isNew, TLDLoadState loadState, TLDDocKind docKind, int level,
                                   const TTemplateUse* templateUse) {
    // The list holds owning pointers, so the raw pointer returned here stays valid when the list
    // grows, until the subfile itself is deleted.
    subFiles_.push_back(std::make_unique<TLDSubFile>(this, isNew, loadState, docKind, level, templateUse));
    TLDSubFile* s = subFiles_.back().get();
    nameIndex_.add(s, s->subFileName());
    s->updatePathDepsCore();
    return s;
}

// The name index holds plain pointers to the subfiles, so it is emptied before they are deleted.
void TLDFile::clearSubFiles() {
    nameIndex_.clear();
    subFiles_.clear();
    removedSubFiles_.clear();
}

// ---------------------------------------------------------------- line placement

void TLDFile::insertAt(int index, std::unique_ptr<TLDLineBase> owned, bool raw) {
    // Takes ownership. The index is a position in the flat list, clamped to it, and the caller has
    // already set the line's subfile.
    if (!owned) {
        logShouldNotHappen("TLDFile::insertAt");
        return;
    }
    index = std::clamp(index, 0, lineCount());
    TLDLineBase* line = owned.get();
    TLDChange change;
    change.kind = ckInserted;
    change.file = this;
    // A raw line belongs to no window: the hooks hear of it without a subfile, no window moves,
    // and it counts as parsed and changed.
    change.subFile = raw ? nullptr : line->subFile;
    change.line = line;
    // Before the write the line has no index yet, so it is worked out: flat index 12 in a window
    // starting at 10 gives 2, and a window never used gives 0. After the write the line's own
    // index replaces it.
    if (change.subFile)
        change.from = change.to = change.subFile->firstIndex() < 0 ? 0 : index - change.subFile->firstIndex();
    tellBefore(change);
    lines_.insert(lines_.begin() + index, std::move(owned));
    if (raw) {
        line->textState = tsParsed;
        line->changeState = csChanged;
    } else {
        placeInWindow(index, line);
        change.from = change.to = line->index;
    }
    tellAfter(change);
}

// Restores the window rule after one line went in at the flat index: the owner grows, every other
// window starting there or later moves down by one. Removed subfiles take part because they keep
// windows into the same list.
void TLDFile::placeInWindow(int index, TLDLineBase* line) {
    TLDSubFile* owner = line->subFile;
    bool ownerSeen = false;
    auto shift = [&](const std::vector<std::unique_ptr<TLDSubFile>>& list) {
        for (const auto& s : list) {
            if (s.get() == owner) {
                s->growWindow(index, line);
                // With A at 0..4 and B starting at 5, a line appended to A goes in at 5: B moves
                // to 6 and A grows to 0..5. Testing with > instead would leave B starting on A's
                // new line. A window never used has a negative start and stays as it is.
                ownerSeen = true;
            } else if (s->firstIndex() >= index) {
                ++s->firstIndex_;
            }
        }
    };
    shift(subFiles_);
    shift(removedSubFiles_);
    // An owner found in neither list still has to count its new line.
    if (owner && !ownerSeen)
        owner->growWindow(index, line);
}

// Where a line goes into an empty window that was used before: its old start, unless that
// now lies inside another window, in which case right behind that window.
int TLDFile::clampEmptyWindowStart(TLDSubFile* owner, int flat) const {
    flat = std::clamp(flat, 0, lineCount());
    auto check = [&](const std::vector<std::unique_ptr<TLDSubFile>>& list) {
        for (const auto& s : list) {
            if (s.get() == owner || s->lineCount() <= 0)
                continue;
            // Only a start strictly inside counts: for a window at 4..9, start 7 moves to 10,
            // while 4 stays, as lines may go in right before that window.
            if (s->firstIndex() < flat && flat < s->firstIndex() + s->lineCount())
                flat = s->firstIndex() + s->lineCount();
        }
    };
    check(subFiles_);
    check(removedSubFiles_);
    return flat;
}

// Flat position at which the subfile's lines begin or would begin. A subfile that never had lines
// starts at the end of the file.
int TLDFile::windowStart(TLDSubFile* s) const {
    if (s->firstIndex() < 0)
        return lineCount();
    return s->lineCount() == 0 ? clampEmptyWindowStart(s, s->firstIndex()) : s->firstIndex();
}

// The line must already name its subfile; without one it is logged, deleted and -1 returned. A
// position below 0 or past the count appends, and the position really used is returned.
int TLDFile::insertLine(std::unique_ptr<TLDLineBase> owned, int pos, bool discardText) {
    TLDSubFile* s = owned ? owned->subFile : nullptr;
    if (!s) {
        logShouldNotHappen("TLDFile::insertLine");
        return -1;
    }
    TLDLineBase* line = owned.get();
    // Set before the insertion, because the hooks are handed this line while it is placed.
    line->file = this;
    const int count = s->lineCount();
    if (pos < 0 || pos > count)
        pos = count;
    const int base = windowStart(s);
    insertAt(base + pos, std::move(owned), false);
    if (discardText)
        line->clearText();
    return pos;
}

// Places a block with one list insertion and one window shift. On success the caller's vector
// comes back empty and the result is the index of the first line. With no subfile the lines stay
// with the caller and the result is -1.
int TLDFile::insertLines(TLDSubFile* s, int pos, std::vector<std::unique_ptr<TLDLineBase>>& lines,
                         bool discardText) {
    lines.erase(std::remove(lines.begin(), lines.end(), nullptr), lines.end());
    if (lines.empty())
        return -1;
    if (!s) {
        logShouldNotHappen("TLDFile::insertLines");
        return -1;
    }
    const int count = s->lineCount();
    if (pos < 0 || pos > count)
        pos = count;
    const int base = windowStart(s);
    const int flat = std::clamp(base + pos, 0, lineCount());
    const int n = int(lines.size());
    // Ownership moves into the file's list below, so plain pointers are kept for the calls after
    // the write.
    std::vector<TLDLineBase*> raw;
    raw.reserve(lines.size());
    TLDChange change;
    change.kind = ckInserted;
    change.file = this;
    change.subFile = s;
    // An empty window will begin where the block lands, so its first line is announced as 0. With
    // three lines from flat index 10, two more appended at 13 are announced as 3 and 4.
    const int windowStart = s->firstIndex() < 0 || count == 0 ? flat : s->firstIndex();
    for (int k = 0; k < n; ++k) {
        TLDLineBase* line = lines[size_t(k)].get();
        line->subFile = s;
        line->file = this;
        raw.push_back(line);
        change.line = line;
        change.from = change.to = flat + k - windowStart;
        tellBefore(change);
    }
    // All announcements before the write are done by now; those after it follow once the whole
    // block stands, so a hook never sees half of it in the list.
    lines_.insert(lines_.begin() + flat, std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
    lines.clear();
    placeBlockInWindow(flat, s, n);
    for (TLDLineBase* line : raw) {
        change.line = line;
        change.from = change.to = line->index;
        tellAfter(change);
        if (discardText)
            line->clearText();
    }
    return raw.front()->index;
}

// Does for a block what placeInWindow does for one line. Here the owner is skipped in the lists
// and grown once at the end.
void TLDFile::placeBlockInWindow(int index, TLDSubFile* owner, int count) {
    auto shift = [&](const std::vector<std::unique_ptr<TLDSubFile>>& list) {
        for (const auto& s : list)
            if (s.get() != owner && s->firstIndex() >= index)
                s->firstIndex_ += count;
    };
    shift(subFiles_);
    shift(removedSubFiles_);
    owner->growWindowBy(index, count);
}

// An anchor counts only when it stands in the same subfile, since its index is relative to that
// window. Otherwise the line goes to the front or the end, as frontWithoutAnchor says.
int TLDFile::addLineAfter(std::unique_ptr<TLDLineBase> line, TLDLineBase* anchor, bool discardText,
                          bool frontWithoutAnchor) {
    if (!line || !line->subFile) {
        logShouldNotHappen("TLDFile::addLineAfter");
        return -1;
    }
    int pos;
    if (anchor && anchor->subFile == line->subFile)
        pos = anchor->index + 1;
    else
        pos = frontWithoutAnchor ? 0 : -1;
    return insertLine(std::move(line), pos, discardText);
}

// Without an anchor in the same subfile the line goes to the front.
int TLDFile::addLineBefore(std::unique_ptr<TLDLineBase> line, TLDLineBase* anchor, bool discardText) {
    if (!line || !line->subFile) {
        logShouldNotHappen("TLDFile::addLineBefore");
        return -1;
    }
    int pos = anchor && anchor->subFile == line->subFile ? anchor->index : 0;
    return insertLine(std::move(line), pos, discardText);
}

// Binds the line to the subfile first, as insertLine reads the target from the line. A null line
// ends in insertLine's log entry.
void TLDFile::insertLineAt(TLDSubFile* subFile, int pos, std::unique_ptr<TLDLineBase> line) {
    if (line)
        line->subFile = subFile;
    insertLine(std::move(line), pos, false);
}

// Takes out lines from .. to, both included, and hands their ownership to the caller. An empty or
// reversed range gives an empty result and tells no one.
std::vector<std::unique_ptr<TLDLineBase>> TLDFile::detachLines(TLDSubFile* subFile, int from, int to) {
    std::vector<std::unique_ptr<TLDLineBase>> detached;
    if (!subFile || to < from)
        return detached;
    // Only lines of the subfile's own window may be taken out.
    from = std::max(from, 0);
    // With no lines this becomes -1, and the test below ends the call before any flat index is
    // computed.
    to = std::min(to, subFile->lineCount_ - 1);
    if (to < from)
        return detached;
    TLDChange change;
    change.kind = ckDetached;
    change.file = this;
    change.subFile = subFile;
    change.from = from;
    change.to = to;
    tellBefore(change);
    const int c = subFile->firstIndex_ + from;
    const int n = to - from + 1;
    const auto first = lines_.begin() + c;
    detached.reserve(size_t(n));
    // The moved-from slots are null until the erase, so nothing may walk the list between these
    // two steps.
    std::move(first, first + n, std::back_inserter(detached));
    lines_.erase(first, first + n);
    for (const auto& line : detached) {
        // With no subfile and index -1 the line counts as standing nowhere, so later writes to it
        // are not announced.
        line->subFile = nullptr;
        line->index = -1;
        // Nothing keeps pointing at a line that left: it may be deleted.
        if (line.get() == shadowMarker_)
            shadowMarker_ = nullptr;
        if (line.get() == subFile->fileLine_)
            subFile->fileLine_ = nullptr;
    }
    subFile->shrinkWindow(n, from);
    // Taking out flat 5..7 moves a window that started at 9 to 6; an empty one that started at 6
    // goes to 5.
    auto shift = [&](const std::vector<std::unique_ptr<TLDSubFile>>& list) {
        for (const auto& s : list) {
            if (s.get() == subFile || s->firstIndex() < c)
                continue;
            // An empty window that pointed into the removed range now points at its start.
            s->firstIndex_ = s->firstIndex_ >= c + n ? s->firstIndex_ - n : c;
        }
    };
    shift(subFiles_);
    shift(removedSubFiles_);
    // Render lists hold line pointers: the render hook has them let go before they are walked.
    change.detached = &detached;
    tellAfter(change);
    return detached;
}

// Dropping the returned vector deletes the lines, after the hooks have let go of them.
void TLDFile::removeLines(TLDSubFile* subFile, int from, int to) { detachLines(subFile, from, to); }

// Here to is the gap the line goes into, counted before it leaves its place, so it may equal the
// count. The line stays inside its own window, so no window has to shift.
void TLDFile::moveLine(TLDSubFile* subFile, int from, int to) {
    if (!subFile || from == to)
        return;
    int count = subFile->lineCount();
    if (from < 0 || from >= count || to < 0 || to > count)
        return;
    TLDLineBase* line = subFile->lineAt(from);
    int f = subFile->firstIndex() + from;
    // Moving down closes the gap left behind: from 1 to gap 4 ends at index 3, while from 4 to gap
    // 1 ends at 1.
    int t = subFile->firstIndex() + (from < to ? to - 1 : to);
    moveFlat(f, t);
    subFile->renumberLines(line);
}

// Unlike in moveLine, to is the index the line ends at and must be below the count. The lines'
// stored indexes are not renumbered here.
void TLDFile::moveLineForward(TLDSubFile* subFile, int from, int to) {
    if (!subFile || from >= to || from < 0 || to >= subFile->lineCount())
        return;
    moveFlat(subFile->firstIndex() + from, subFile->firstIndex() + to);
}

// The line travels and those between shift by one: in a b c d, 0 to 2 gives b c a d, and 2 to 0
// gives c a b d.
void TLDFile::moveFlat(int from, int to) {
    const int count = lineCount();
    if (from == to || from < 0 || to < 0 || from >= count || to >= count)
        return;
    auto first = lines_.begin();
    if (from < to)
        std::rotate(first + from, first + from + 1, first + to + 1);
    else
        std::rotate(first + to, first + from, first + from + 1);
}

// Searches by pointer instead of trusting the line's stored index; the cost grows with the file.
int TLDFile::indexOfLine(const TLDLineBase* line) const {
    if (!line)
        return -1;
    for (size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].get() == line)
            return int(i);
    return -1;
}

// Lines behind the marker count as shadow lines. The marker belongs to no subfile window; the
// file's list owns it, and shadowMarker_ only points to it.
TLDLineBase* TLDFile::appendShadowMarker() {
    lines_.push_back(std::make_unique<TShadowOffsetMetaLine>(this));
    shadowMarker_ = lines_.back().get();
    return shadowMarker_;
}

// ---------------------------------------------------------------- change tracking

void TLDFile::lineChanged(TLDLineBase* line) {
    if (line) {
        lineChangedCore(line);
        return;
    }
    // No line means that the file itself changed. Inside an open line write the hooks are already
    // being told, so nothing extra is sent.
    mainChanged_ = true;
    if (openWrites_ == 0) {
        TLDChange change;
        change.kind = ckFileState;
        change.file = this;
        tellBefore(change);
        tellAfter(change);
    }
}

// Drops the subfile's lookup caches, sets the changed flag of the side the line is on, and returns
// whether that is the shadow side.
bool TLDFile::lineChangedCore(TLDLineBase* line) {
    if (line->subFile)
        line->subFile->clearLookupCaches();
    if (line->getMetaID() == metaBufExchg && line->subFile) {
        if (TLDLibraryLink* lib = ldservices::library())
            lib->markSubFileChanged(line->subFile);
    }
    bool shadow = isShadowLine(line);
    if (shadow)
        shadowChanged_ = true;
    else
        mainChanged_ = true;
    // A write no setter announced: the hooks hear it now, both calls after the write.
    if (openWrites_ == 0 && line->subFile && line->index >= 0) {
        TLDChange change;
        change.kind = ckContent;
        change.file = this;
        change.subFile = line->subFile;
        change.line = line;
        change.from = change.to = line->index;
        tellBefore(change);
        tellAfter(change);
    }
    return shadow;
}

// Call while the old values are still readable, and follow each call with tellAfter for the same
// change: the hold on generated preparation is counted and would otherwise stay.
void TLDFile::tellBefore(const TLDChange& change) {
    // Sessions edit subfiles: the written subfile's is asked, the whole file only for a write of
    // the file itself. A file still being read (not ready) is loading, not edited.
    if (ready_ && change.kind < ckRenderReset && !change.preview && groupDepth_ == 0 && ldservices::changeGroupCheck() &&
        (change.subFile ? change.subFile->session() != nullptr : hasSession()))
        logShouldNotHappen("TLDFile: a write to a file with an edit session outside a change group");
    if (changeHook_ && applyDepth_ == 0)
        changeHook_->beforeChange(change);
    if (ready_)
        if (TLDChangeHook* render = ldservices::renderHook())
            render->beforeChange(change);
    // A loading worker reads the lines of a generated subfile while it prepares it: no worker
    // prepares it while its lines change.
    if (ready_ && change.subFile && change.kind < ckFileState && change.subFile->generator() &&
        change.subFile->generator()->getContentType() != ckNone)
        holdGeneratedPrep(change.subFile);
}

// Counts writes in progress and pauses the library on the first one only. A block of three lines
// raises the count to 3 before the insertion, and three tellAfter calls bring it back to 0.
void TLDFile::holdGeneratedPrep(TLDSubFile* subFile) {
    if (prepHeld_ > 0 && subFile != heldSubFile_)
        return;  // one subfile at a time
    heldSubFile_ = subFile;
    if (prepHeld_++ == 0)
        if (TLDLibraryLink* lib = ldservices::library())
            lib->pausePrep(subFile);
}

// Resumes preparation when the last held write has ended. An extra call at zero does nothing.
void TLDFile::releaseGeneratedPrep() {
    if (prepHeld_ > 0 && --prepHeld_ == 0) {
        heldSubFile_ = nullptr;
        if (TLDLibraryLink* lib = ldservices::library())
            lib->resumePrep();
    }
}

// The order matters: bounds and the file's hook come first, then the generator, and only then is
// the preparation hold released, so an immediate refresh still writes under it. The render hook
// hears last.
void TLDFile::tellAfter(const TLDChange& change) {
    TLDSubFile::noteBoundsWrite(change);
    if (changeHook_ && applyDepth_ == 0)
        changeHook_->afterChange(change);
    // The content generator of the subfile hears of every write to its lines; an edit (not a
    // preview) refreshes it once the change group has ended.
    if (ready_ && change.subFile && change.kind < ckFileState)
        if (TGeneratorBase* generator = change.subFile->generator())
            if (generator->lineWritten(change.kind, change.line) && !change.preview)
                refreshGenerator(change.subFile);
    if (prepHeld_ > 0 && ready_ && change.subFile && change.subFile == heldSubFile_ && change.kind < ckFileState)
        releaseGeneratedPrep();
    if (ready_)
        if (TLDChangeHook* render = ldservices::renderHook())
            render->afterChange(change);
}

// ---------------------------------------------------------------- write scopes

TLDLineWrite::TLDLineWrite(TLDLineBase& line, TLDChangeKind kind, bool preview) {
    // Values are about to change: the text as read can no longer be made from them. A reference
    // name keeps it only when it really changes (TSubFileRef::setWritten): resolving it rewrites
    // the same name.
    if (kind != ckRefName)
        line.keepTextAsRead();
    // A line that stands nowhere leaves told_ false, which also keeps the destructor silent.
    TLDFile* file = line.getFile();
    TLDSubFile* subFile = line.getSubFile();
    if (!file || !subFile || line.getIndex() < 0)
        return;
    change_.kind = kind;
    change_.file = file;
    change_.subFile = subFile;
    change_.line = &line;
    change_.from = change_.to = line.getIndex();
    change_.preview = preview;
    file->tellBefore(change_);
    // While this is above zero, lineChanged calls made by the setter send no change of their own,
    // so the write is heard once.
    ++file->openWrites_;
    told_ = true;
}

TLDLineWrite::~TLDLineWrite() {
    if (!told_)
        return;
    // Lowered before the hooks are told, so a lineChanged that they cause is announced in its own
    // right unless an outer write is still open.
    --change_.file->openWrites_;
    change_.file->tellAfter(change_);
}

// Lines coming or going are passed on as a change of structure, any other write as a change of
// that line. Returning false asks for no refresh, so tellAfter queues none.
bool TGeneratorBase::lineWritten(TLDChangeKind kind, TLDLineBase* line) {
    if (kind == ckInserted || kind == ckDetached)
        postChanged();
    else
        metaChanged(line);
    return false;
}

// In an open group each subfile is queued once, so ten writes to it cost one refresh at the end.
// Outside a group the refresh runs at once.
void TLDFile::refreshGenerator(TLDSubFile* s) {
    if (groupDepth_ > 0) {
        if (std::find(refreshPending_.begin(), refreshPending_.end(), s) == refreshPending_.end())
            refreshPending_.push_back(s);
        return;
    }
    if (TGeneratorBase* generator = s->generator())
        generator->refresh(true);
}

void TLDFile::runPendingRefresh() {
    std::vector<TLDSubFile*> pending;
    // Refreshing writes lines and may queue again; the swap keeps such requests out of the list
    // being walked.
    pending.swap(refreshPending_);
    // A queued subfile may have been deleted since, so its pointer is compared with the present
    // ones before it is used.
    for (TLDSubFile* s : pending) {
        // Only a subfile still in the file.
        const bool present = std::any_of(subFiles_.begin(), subFiles_.end(),
                                         [&](const std::unique_ptr<TLDSubFile>& own) { return own.get() == s; });
        if (present)
            if (TGeneratorBase* generator = s->generator())
                generator->refresh(true);
    }
}

TLDChangeGroupScope::TLDChangeGroupScope(TLDFile& file) : file_(file) { ++file_.groupDepth_; }
// Only the outermost scope refreshes, while the depth is still 1, so the refresh's own writes pass
// the group check in tellBefore.
TLDChangeGroupScope::~TLDChangeGroupScope() {
    // The refresh writes within the group that caused it.
    if (file_.groupDepth_ == 1 && !file_.refreshPending_.empty())
        file_.runPendingRefresh();
    --file_.groupDepth_;
}

// Raises both depths: the group depth lets the writes pass the check, the apply depth silences the
// file's hook so that undoing is not itself recorded.
TLDChangeApplyScope::TLDChangeApplyScope(TLDFile& file) : file_(file) {
    ++file_.groupDepth_;
    ++file_.applyDepth_;
}

// When this scope is the outermost, the refresh runs with the apply depth still raised, so the
// file's hook records none of its writes.
TLDChangeApplyScope::~TLDChangeApplyScope() {
    if (file_.groupDepth_ == 1 && !file_.refreshPending_.empty())
        file_.runPendingRefresh();
    --file_.applyDepth_;
    --file_.groupDepth_;
}

// Decided by position: a line is a shadow line when it stands behind the marker. The marker itself
// is not one, and without a marker in the list none is.
bool TLDFile::isShadowLine(const TLDLineBase* line) const {
    if (!shadowMarker_ || !line || line == shadowMarker_)
        return false;
    int markerAt = shadowMarker_->getFileIndex();
    int at = line->getFileIndex();
    return markerAt >= 0 && at > markerAt;
}

// Ends loading. The ready flag comes first, so that writes made by the lines in afterLoad already
// reach the render hook; the subfiles settle their state after all lines are done.
void TLDFile::markChanged() {
    ready_ = true;
    if (TLDLibraryLink* lib = ldservices::library())
        lib->updateFileWatch(this, true);
    for (TLDLineBase* line : lines())
        line->afterLoad();
    for (TLDSubFile* s : subFiles())
        s->settleLoadState();
}

// A time of 0 is stored where there is no single file to watch: a main file inside an archive, or
// a shadow that is not in a folder.
void TLDFile::recordFileTimes() {
    mainFileTime_ = locationIsArchive_ ? 0 : (path_ + name_).fileTime();
    shadowFileTime_ = shadowIsFolder_ && !shadowPath_.isEmpty() ? shadowPath_.fileTime() : 0;
}

// Only a strictly later time counts: with 1000 recorded, 1000 is unchanged and 1005 is changed. A
// time of 0 gives no answer and reports nothing. A file not ready or without a name is never
// reported.
bool TLDFile::changedOnDisk(bool checkMain, bool checkShadow) const {
    if (!ready_ || name_.isEmpty())
        return false;
    if (checkMain && !locationIsArchive_) {
        int64_t t = (path_ + name_).fileTime();
        if (t != 0 && t > mainFileTime_)
            return true;
    }
    if (checkShadow && shadowIsFolder_) {
        int64_t t = shadowPath_.fileTime();
        if (t != 0 && t > shadowFileTime_)
            return true;
    }
    return false;
}

// Tells whether anything of substance stands behind the marker. Fillers, unparsed lines and the
// comment, author and licence metas do not count, so a shadow with only a header has no content.
bool TLDFile::hasShadowContent() const {
    if (!shadowMarker_)
        return false;
    int markerAt = indexOfLine(shadowMarker_);
    if (markerAt < 0)
        return false;
    for (int i = markerAt + 1; i < lineCount(); ++i) {
        const TLDLineBase* line = lineAt(i);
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
    // A hit also rewrites the caller's string to the name the subfile itself carries.
    TLDSubFile* s = nameIndex_.find(wanted);
    if (s)
        wanted = s->subFileName();
    return s;
}

bool TLDFile::isNameUnique(const TString& wanted, const TLDSubFile* except) const {
    return nameIndex_.isUnique(wanted, except);
}

// Call after the subfile has its new name, which is read here; the old one is needed to find the
// index entry.
void TLDFile::subFileRenamed(TLDSubFile* subFile, const TString& oldName) {
    nameIndex_.rename(subFile, oldName, subFile->subFileName());
}

void TLDFile::getSubFiles(std::vector<TLDSubFile*>& out) const {
    TOwnedView<TLDSubFile> all = subFiles();
    out.assign(all.begin(), all.end());
}

bool TLDFile::hasSession() const {
    return std::any_of(subFiles_.begin(), subFiles_.end(), [](const auto& s) { return s->session() != nullptr; });
}

bool TLDFile::isBusy() const {
    return std::any_of(subFiles_.begin(), subFiles_.end(),
                       [](const auto& s) { return s->loadState() == lsLoading || s->loadState() == lsInPrep; });
}

// The main subfile counts too, but only once the file holds more than one subfile.
bool TLDFile::isOwnMPDSubFile(const TLDSubFile* subFile) const {
    return subFile && subFile->file() == this && int(subFiles_.size()) > 1;
}

void TLDFile::colorsChanged() {
    if (TLDLibraryLink* lib = ldservices::library())
        lib->colorsChanged(this);
}

void TLDFile::notifyLines(const TLDDocNotice& notice) {
    if (!ready_)
        return;
    for (TLDLineBase* line : lines())
        line->onNotify(notice);
    // New header values of a generated subfile: its content refreshes.
    if (notice.kind == dnHeaderChanged && notice.subFile && notice.subFile->file() == this &&
        notice.subFile->generator())
        refreshGenerator(notice.subFile);
}

// A null target refreshes every reference that is bound. Unbound ones are skipped;
// retryMissingRefs deals with those.
void TLDFile::relinkRefs(TLDSubFile* target) {
    for (TLDLineBase* line : lines()) {
        TLDSubFile* ref = line->getRefSubFile();
        if (ref && (!target || ref == target))
            line->refreshRef();
    }
}

void TLDFile::retryMissingRefs() {
    bool first = true;
    for (TLDLineBase* line : lines()) {
        if (!line->refersToSubFile())
            continue;
        TLDSubFile* ref = line->getRefSubFile();
        // Unbound references and those bound to a missing subfile are tried again; all others are
        // left alone.
        if (ref && ref->loadState() != lsMissing)
            continue;
        // Done once, before the first retry, so a file with nothing missing is not marked as
        // changed.
        if (first) {
            markSubFilesChanged(true);
            first = false;
        }
        // Setting the same name again makes the line look its subfile up anew.
        TString written;
        line->getRefName(written);
        line->setRefName(written);
    }
}

// Appends to out without clearing it. Only parsed lines within each subfile's editable count are
// looked at.
void TLDFile::collectRefsTo(const std::vector<TLDSubFile*>& targets, std::vector<TLDLineBase*>& out) const {
    for (const TLDSubFile* s : subFiles()) {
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
    for (TLDSubFile* s : subFiles())
        s->changed(countGlobally, true);
}

// Finds a prefix shared by at least minCount subfile names and at least minLength long. With fewer
// than two subfiles it succeeds with an empty text; on failure text is left as it was.
bool TLDFile::suggestNamePrefix(TString& text, int minCount, int minLength) const {
    if (!ready_)
        return false;
    if (int(subFiles_.size()) < 2) {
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
    for (const TLDSubFile* s : subFiles()) {
        TString base = s->subFileName().fileBaseName();
        TString t = base.trimmed();
        if (!t.isEmpty())
            names.push_back({t, base});
    }
    if (names.size() < 2)
        return false;
    // Sorting puts names with a common prefix next to each other, so one pass over neighbours
    // finds the groups.
    std::stable_sort(names.begin(), names.end(),
                     [](const Name& a, const Name& b) { return a.trimmed.str() < b.trimmed.str(); });

    // With car-door, car-roof, car-wheel, truck and both minimums 3, the group grows to three
    // names of prefix length 4, truck resets it, and the result is "car-".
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
                // A shorter match starts a new group from the previous name: after abc1 and abc2
                // with length 3, abd shares only 2, so the group becomes abc2 and abd with length
                // 2.
                groupFirst = i - 1;
                groupSize = 2;
                groupLen = len;
            }
        } else {
            ++groupSize;
        }
        // The larger group wins, and among equal sizes the longer prefix.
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

void TLDFile::prepareSave(bool syncDescr, bool addAuthor, bool addLicense) {
    updateMainHeader(syncDescr, addAuthor, addLicense, false);
}

// Does nothing when no part of the header is asked for or there is no main subfile. Saving goes
// through prepareSave, which never forces.
void TLDFile::updateMainHeader(bool info, bool author, bool licence, bool force) {
    if (TLDSubFile* main = mainSubFile(); main && (info || author || licence))
        main->ensureShadowHeader(info, author, licence, force, force);
}
