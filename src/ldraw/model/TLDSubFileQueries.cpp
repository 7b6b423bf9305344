// Read-only queries of a subfile: searches, collections, the shadow content and what
// kind of content the subfile holds.
#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "ldraw/meta/TCommentMetaLine.h"
#include "ldraw/meta/TLDKeywordTable.h"
#include "ldraw/model/TGeneratorBase.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDRefLine.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDSubFile.h"

namespace {

// End of the scan range: the generator's end index when it gives one, else the line count.
int queryScanEnd(const TLDSubFile* s) { return std::clamp(s->getStepEnd(false), 0, s->lineCount()); }

// Suppressed and malformed lines fail this test, so the queries built on it pass over them. Null
// is accepted and gives false.
bool isParsed(const TLDLineBase* line) { return line && line->getTextState() == tsParsed; }

// The index of the parsed line of the scan range that is the nth (from 0) pred accepts; -1
// when there are fewer.
template <class Pred>
int nthParsedIndex(const TLDSubFile* s, int n, Pred pred) {
    if (n < 0)
        return -1;
    const int end = queryScanEnd(s);
    for (int i = 0; i < end; ++i) {
        const TLDLineBase* line = s->lineAt(i);
        // The countdown stands last in the condition, so only accepted lines reduce n. For n = 1
        // the first match compares 1 and leaves 0, and the second compares 0 and is returned.
        if (isParsed(line) && pred(line) && n-- == 0)
            return i;
    }
    return -1;
}

template <class T>
bool subFileQueriesContains(const std::vector<T>& list, const T& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// Depth first over the references of the scan ranges in line order, on a stack of its own so
// that deep reference chains need no call stack. enter(line, target) is called for every
// parsed line bound to a subfile and answers whether to walk that subfile's lines next;
// leave(s) is called once the lines of a walked subfile (the top one too) are done.
template <class Enter, class Leave>
void walkRefs(const TLDSubFile* top, Enter enter, Leave leave) {
    // One subfile being walked: next is the index of the line to read next, and end is the scan
    // end taken when the subfile was entered.
    struct Frame {
        const TLDSubFile* s;
        int next;
        int end;
    };
    std::vector<Frame> stack{{top, 0, queryScanEnd(top)}};
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.next >= f.end) {
            // Copied out first, because f refers to the stack entry that pop_back destroys.
            const TLDSubFile* done = f.s;
            stack.pop_back();
            leave(done);
            continue;
        }
        // The index advances before enter is called, so the walk resumes with the following line
        // once the target is done. f must not be used after the push_back below, which may move
        // the frames in memory.
        TLDLineBase* line = f.s->lineAt(f.next++);
        if (!isParsed(line))
            continue;
        TLDSubFile* target = line->getRefSubFile();
        // The walk has no cycle check of its own. enter must refuse subfiles that are still being
        // walked, or a reference cycle would grow the stack without end.
        if (target && enter(line, target))
            stack.push_back({target, 0, queryScanEnd(target)});
    }
}

}  // namespace

// ---------------------------------------------------------------- searches

TLDRefLine* TLDSubFile::findRef(int n) const {
    // Counts references from 1, unlike the searches below that start at 0: findRef(1) asks for
    // match 0. A value below 1 gives null.
    const int i = n < 1 ? -1 : nthParsedIndex(this, n - 1, [](const TLDLineBase* line) {
        return line->getCategory() == lcRef;
    });
    return i < 0 ? nullptr : dynamic_cast<TLDRefLine*>(lineAt(i));
}

int TLDSubFile::indexOfCategory(TLDLineCategory category, int n) const {
    return nthParsedIndex(this, n, [category](const TLDLineBase* line) { return line->getCategory() == category; });
}

int TLDSubFile::indexOfParsed(int n) const {
    return nthParsedIndex(this, n, [](const TLDLineBase*) { return true; });
}

int TLDSubFile::findNumbered(int n) const {
    return nthParsedIndex(this, n, [](const TLDLineBase* line) { return line->isNumbered(); });
}

// Inverse of findNumbered: both count parsed, numbered lines from 0. A line that is suppressed,
// unnumbered or outside the scan range gives -1.
int TLDSubFile::numberOf(const TLDLineBase* wanted) const {
    if (!wanted)
        return -1;
    int number = 0;
    const int end = queryScanEnd(this);
    for (int i = 0; i < end; ++i) {
        const TLDLineBase* line = lineAt(i);
        if (!isParsed(line) || !line->isNumbered())
            continue;
        if (line == wanted)
            return number;
        ++number;
    }
    return -1;
}

// Position among the parsed lines that share both category and meta ID. For a comment as the third
// line of its kind the answer is 2, whatever other lines stand in between.
int TLDSubFile::kindIndexOf(const TLDLineBase* wanted) const {
    if (!wanted)
        return -1;
    const TLDMetaID metaID = wanted->getMetaID();
    int position = 0;
    const int end = queryScanEnd(this);
    for (int i = 0; i < end; ++i) {
        const TLDLineBase* line = lineAt(i);
        if (!isParsed(line) || line->category != wanted->category || line->getMetaID() != metaID)
            continue;
        if (line == wanted)
            return position;
        ++position;
    }
    return -1;
}

// Does not test the text state, so a suppressed meta line is found too, unlike with the counting
// searches above.
int TLDSubFile::findMeta(TLDMetaID metaID) const {
    const int end = queryScanEnd(this);
    for (int i = 0; i < end; ++i) {
        const TLDLineBase* line = lineAt(i);
        if (line->category == lcMeta && line->getMetaID() == metaID)
            return i;
    }
    return -1;
}

// Succeeds only for exactly one parsed reference that is bound to a subfile and has a matrix.
// outSubFile is null after a failure, while outMatrix keeps its old value.
bool TLDSubFile::getSingleRef(TLDSubFile*& outSubFile, TMatrix& outMatrix) const {
    outSubFile = nullptr;
    TLDLineBase* found = nullptr;
    const int end = queryScanEnd(this);
    for (int i = 0; i < end; ++i) {
        TLDLineBase* line = lineAt(i);
        if (!isParsed(line) || line->category != lcRef)
            continue;
        // A second reference settles the answer, even if one of the two is not bound to a subfile.
        if (found)
            return false;
        found = line;
    }
    TLDSubFile* target = found ? found->getRefSubFile() : nullptr;
    const TMatrix* m = found ? found->getMatrix() : nullptr;
    if (!target || !m)
        return false;
    outSubFile = target;
    outMatrix = *m;
    return true;
}

// ---------------------------------------------------------------- collections

void TLDSubFile::collectRefFiles(std::vector<TLDFile*>& files) const {
    const int end = queryScanEnd(this);
    for (int i = 0; i < end; ++i) {
        const TLDLineBase* line = lineAt(i);
        const TLDSubFile* target = isParsed(line) ? line->getRefSubFile() : nullptr;
        // Compared with what the caller already had in files too, so the list can be built up over
        // several subfiles without adding a file twice.
        if (target && target->file() && !subFileQueriesContains(files, target->file()))
            files.push_back(target->file());
    }
}

void TLDSubFile::collectHeaderEmptyLines(std::vector<TLDLineBase*>& lines) const {
    const int end = queryScanEnd(this);
    for (int i = 0; i < end; ++i) {
        TLDLineBase* line = lineAt(i);
        if (!isParsed(line))
            continue;
        // The first parsed line that does not continue the header ends the search, so blank lines
        // in the body are not collected. Unparsed lines are passed over before this test and do
        // not end it.
        if (!line->continuesHeader(i, end, gmEndHeader))
            break;
        if (line->category == lcFiller)
            lines.push_back(line);
    }
}

void TLDSubFile::collectSessions(std::vector<TEditManagerSession*>& sessions, bool recursive) const {
    // Every reference counts, duplicates included; only a cycle stops the descent. A subfile
    // met again adds a copy of what its first walk added instead of being walked again.
    std::unordered_set<const TLDSubFile*> onPath{this};
    // For each finished subfile, the half-open range of sessions that its walk added. The
    // subfile's own session lies outside, because it belongs to the reference and is pushed before
    // the walk.
    std::unordered_map<const TLDSubFile*, std::pair<size_t, size_t>> added;
    // Runs in step with the stack of walkRefs: one start position per open subfile, the innermost
    // last.
    std::vector<size_t> begins{sessions.size()};
    walkRefs(
        this,
        [&](const TLDLineBase*, const TLDSubFile* target) {
            // Comes before the cycle test, so a reference that closes a cycle still counts with
            // its own session.
            if (target->session())
                sessions.push_back(target->session());
            if (!recursive || onPath.count(target) > 0)
                return false;
            // Say the top refers twice to B, which has session b and refers to C with session c.
            // The first visit gives b, c and records the range 1 to 2 for B. The second pushes b
            // and copies that range, which gives b, c, b, c.
            if (auto known = added.find(target); known != added.end()) {
                // The loop reads from the vector it is growing. Room for the whole copy is made
                // first, so the vector does not move during it.
                sessions.reserve(sessions.size() + (known->second.second - known->second.first));
                for (size_t k = known->second.first; k < known->second.second; ++k)
                    sessions.push_back(sessions[k]);
                return false;
            }
            onPath.insert(target);
            begins.push_back(sessions.size());
            return true;
        },
        [&](const TLDSubFile* s) {
            // Leaving closes the range and takes the subfile off the path, so that a later
            // reference to it counts as a repeat and not as a cycle.
            added[s] = {begins.back(), sessions.size()};
            begins.pop_back();
            onPath.erase(s);
        });
}

void TLDSubFile::collectRefsTo(const std::vector<TLDSubFile*>& subFiles, std::vector<TLDLineBase*>& lines) const {
    const int end = queryScanEnd(this);
    for (int i = 0; i < end; ++i) {
        TLDLineBase* line = lineAt(i);
        TLDSubFile* target = isParsed(line) ? line->getRefSubFile() : nullptr;
        if (target && subFileQueriesContains(subFiles, target))
            lines.push_back(line);
    }
}

// The walks below enter every subfile once (also one that references itself through others).

void TLDSubFile::collectGeneratedRefs(std::vector<TLDLineBase*>& lines, bool recursive) const {
    std::unordered_set<const TLDSubFile*> seen{this};
    // Seeded with the caller's entries, so a line that is already listed is not added again.
    std::unordered_set<const TLDLineBase*> listed(lines.begin(), lines.end());
    walkRefs(
        this,
        [&](TLDLineBase* line, const TLDSubFile* target) {
            if (target->generator() && listed.insert(line).second)
                lines.push_back(line);
            // Without recursive, the walk stays in this subfile. A target that was walked before
            // is not entered again, yet the line that refers to it has been considered above.
            return recursive && seen.insert(target).second;
        },
        [](const TLDSubFile*) {});
}

void TLDSubFile::collectPartRefs(std::vector<TLDSubFile*>& subFiles, bool recursive) const {
    std::unordered_set<const TLDSubFile*> seen{this};
    std::unordered_set<const TLDSubFile*> listed(subFiles.begin(), subFiles.end());
    walkRefs(
        this,
        [&](const TLDLineBase*, TLDSubFile* target) {
            // A part ends the descent even with recursive on, so parts that are used inside
            // another part are not listed through it.
            if (target->isPartLevel()) {
                if (listed.insert(target).second)
                    subFiles.push_back(target);
                return false;
            }
            return recursive && seen.insert(target).second;
        },
        [](const TLDSubFile*) {});
}

void TLDSubFile::collectLines(std::vector<TLDLineBase*>& lines, bool all) const {
    const int end = queryScanEnd(this);
    for (int i = 0; i < end; ++i) {
        TLDLineBase* line = lineAt(i);
        // Without all, only lines that have a matrix are taken.
        if (isParsed(line) && (all || line->getMatrix()))
            lines.push_back(line);
    }
}

// Both ends are included. A null fromLine means the first line and a null toLine the last of the
// scan range, hence the minus 1. The 0 passed on means no limit.
void TLDSubFile::collectMetasInRange(const TLDLineBase* fromLine, const TLDLineBase* toLine, TLDMetaID metaID,
                                     std::vector<TLDLineBase*>& list, bool includeAll) const {
    const int from = fromLine ? fromLine->index : 0;
    const int to = toLine ? toLine->index : queryScanEnd(this) - 1;
    collectMetas(from, to, metaID, list, 0, includeAll);
}

void TLDSubFile::collectMetas(int from, int to, TLDMetaID metaID, std::vector<TLDLineBase*>& list, int max,
                              bool includeAll) const {
    from = std::max(from, 0);
    // Limited by the line count and not by the scan end, so an explicit range can reach lines
    // behind a generator's end index.
    to = std::min(to, lineCount_ - 1);
    for (int a = from; a <= to; ++a) {
        TLDLineBase* line = lineAt(a);
        if (!includeAll && line->textState != tsParsed)
            continue;
        if (line->category != lcMeta || line->getMetaID() != metaID)
            continue;
        list.push_back(line);
        // max is compared with the whole list, including what the caller had in it: with 2 entries
        // and a max of 3, one line is added. A max of 0 or less means no limit.
        if (max > 0 && int(list.size()) >= max)
            return;
    }
}

// ---------------------------------------------------------------- shadow content

namespace {

// The shadow marker's index when it lies in the subfile, else -1.
int markerIndex(const TLDSubFile* s) {
    const TLDLineBase* marker = s->file() ? s->file()->shadowMarker() : nullptr;
    // The last comparison confirms that the index the marker reports really leads back to it.
    // Otherwise the subfile counts as having no shadow content.
    return marker && marker->getSubFile() == s && s->lineAt(marker->getIndex()) == marker ? marker->getIndex() : -1;
}

}  // namespace

bool TLDSubFile::isShadowLine(int index) const {
    const int at = markerIndex(this);
    return at >= 0 && at < index;
}

int TLDSubFile::countShadowLines() const {
    const int at = markerIndex(this);
    return at >= 0 ? lineCount_ - at - 1 : 0;
}

// i counts from 0 behind the marker, so valid values run up to countShadowLines() - 1; others give
// null.
TLDLineBase* TLDSubFile::getShadowLine(int i) const {
    const int at = markerIndex(this);
    if (at < 0 || i < 0 || i >= lineCount_ - at - 1)
        return nullptr;
    return lineAt(at + 1 + i);
}

// ---------------------------------------------------------------- kind of content

bool TLDSubFile::isPartLevel() const { return generator_ ? generator_->isPartLevel() : isPart_; }

bool TLDSubFile::isModelLevel() const {
    if (isPartLevel() || isMeshLevel() || loadState_ == lsMissing)
        return false;
    const TLDLocationKind location = file_->locationKind();
    return !isOfficialLocation(location) && !isTemplateLocation(location);
}

bool TLDSubFile::isUserContent() const {
    // Tested first, so a file with several subfiles is user content wherever it lies and whatever
    // its subfiles hold.
    if (file_->subFiles().count() > 1)
        return true;
    if (generator_ && generator_->getDocKind() == dkUnknown)
        return false;
    const TLDLocationKind location = file_->locationKind();
    // These exclusions hold only without a generator. For generated content the document kind
    // above and the location below decide, so a generated part can be user content.
    if ((isPartLevel() || isMeshLevel() || isTemplateLocation(location) || loadState_ == lsMissing) && !generator_)
        return false;
    return !(isLibraryLocation(location) || isTemplateLocation(location));
}

// A generator's end index wins when it is not negative: 5 gives 5, or 6 with plusOne. The line
// count is returned as it is, whatever plusOne says. The generator's value is not checked against
// the line count here, which is why queryScanEnd clamps it.
int TLDSubFile::getStepEnd(bool plusOne) const {
    const int end = generator_ ? generator_->getEndIndex() : -1;
    if (end >= 0)
        return plusOne ? end + 1 : end;
    return lineCount_;
}

bool TLDSubFile::isEditable() const {
    // An open session outranks the checks below, even the one for a missing subfile.
    if (session_)
        return true;
    if (loadState_ == lsMissing)
        return false;
    if (generator_) {
        const TLDDocKind docKind = generator_->getDocKind();
        if (docKind == dkModel || docKind == dkPath || docKind == dkSpring)
            return true;
        // Generated parts go on to the setting at the end, just like part-level subfiles without a
        // generator. The remaining generator kinds are not editable.
        if (docKind != dkPart)
            return false;
    } else if (!isPartLevel()) {
        return true;
    }
    // Parts need the setting that allows part editing, and their file must not be a multi-part
    // document.
    return file_->docSettings().edit.allowPartEdit && !file_->isMPD();
}

bool TLDSubFile::isPartType() const {
    // The analysis reads the file type line into the part flag; without one the folder decides.
    if (headerInfo_.getLine(hsFileType))
        return isPartLevel();
    return isLibraryLocation(file_->locationKind());
}

bool TLDSubFile::isModelType() const { return loadState_ != lsMissing && !isPartType(); }

// The result tells whether the values were equal already: true means that nothing was written, and
// false that target was changed.
bool TLDSubFile::setIfDifferent(const TString& value, TString& target) {
    if (target.equals(value))
        return true;
    target = value;
    return false;
}

// ---------------------------------------------------------------- script lines

bool TLDSubFile::isScriptLine(const TLDLineBase* line) const {
    if (!line || line->getSubFile() != this)
        return false;
    const TLDTextState state = line->getTextState();
    // Lines count for scripts when they are savable, within the editable count and neither
    // suppressed nor without a state. A malformed line therefore still has a script index.
    if (state == tsSuppressed || state == tsNone || !line->isSavable() || line->getIndex() >= getEditableCount())
        return false;
    // The multi-part structure lines are the file's, not content.
    const TLDMetaID meta = line->getMetaID();
    return meta != metaFile && meta != metaNoFile;
}

void TLDSubFile::collectScriptLines(std::vector<TLDLineBase*>& lines) const {
    // Starts from an empty list, unlike the other collecting queries here, which append.
    lines.clear();
    const int end = getEditableCount();
    for (int i = 0; i < end; ++i)
        if (TLDLineBase* line = lineAt(i); isScriptLine(line))
            lines.push_back(line);
}

int TLDSubFile::getScriptLineIndex(const TLDLineBase* line) const {
    if (!isScriptLine(line))
        return -1;
    int n = 0;
    for (int i = 0; i < line->getIndex(); ++i)
        n += isScriptLine(lineAt(i));
    return n;
}

// Counts from 0 among the references alone. Other script lines in between do not raise the number,
// and a line that is not a reference gives -1.
int TLDSubFile::getScriptRefIndex(const TLDLineBase* line) const {
    if (!isScriptLine(line) || line->getCategory() != lcRef)
        return -1;
    int n = 0;
    for (int i = 0; i < line->getIndex(); ++i) {
        const TLDLineBase* other = lineAt(i);
        n += isScriptLine(other) && other->getCategory() == lcRef;
    }
    return n;
}

int TLDSubFile::scriptLineToLineIndex(int n) const {
    if (n < 0)
        return -1;
    const int end = getEditableCount();
    int seen = 0;
    for (int i = 0; i < end; ++i)
        if (isScriptLine(lineAt(i)) && seen++ == n)
            return i;
    return -1;
}
