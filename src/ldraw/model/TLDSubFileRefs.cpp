// References of a subfile: the names they write, the cycle check, the dependency walks and
// the upkeep of references when files come and go. Every walk keeps its own stack, so no
// chain of references, however deep, needs the call stack.
#include <algorithm>
#include <limits>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "foundation/TLogManager.h"
#include "ldraw/meta/TLDKeywordTable.h"
#include "ldraw/meta/TLDTextMetaLine.h"
#include "ldraw/model/TGeneratorBase.h"
#include "ldraw/model/TLDChangeHook.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDSubFile.h"
#include "ldraw/model/TPovExportVisitor.h"

namespace {

// Accepts null, so callers can pass the result of lineAt() straight in. Only lines in state
// tsParsed count; suppressed ones are passed over by the walks that ask here.
bool isActive(const TLDLineBase* line) { return line && line->getTextState() == tsParsed; }

// Dereferences the line unchecked, so test it with isActive() first, as takeReference() does.
bool isStepMeta(const TLDLineBase* line) { return line->getCategory() == lcMeta && line->getMetaID() == metaStep; }

bool isTemplateFile(const TLDFile* file) { return file && isTemplateLocation(file->locationKind()); }

// True for the main subfile of a file without a source name. Such a target has no library-style
// name to write, so getRelRefName() builds one from the file's path.
bool isLooseMain(const TLDSubFile* target) {
    const TLDFile* file = target->file();
    return file && file->sourceName().isEmpty() && file->mainSubFile() == target;
}

// The step and visibility rules shared by visitLines and visitLinesEx for the lines of one
// subfile: step > 0 limits the walk to the lines of that building step.
class StepFilter {
public:
    // The counter starts at 1, so lines before the first STEP belong to step 1. With step 2, those
    // lines are refused, the first STEP raises the counter to 2 and the lines after it are
    // admitted, and the next STEP makes it 3, where advance() returns false. Step 0 switches the
    // limit off.
    StepFilter(int step, int visibilityBit) : step_(step), bit_(visibilityBit) {}
    // False once the walk has passed its step (the walk ends there).
    bool advance(const TLDLineBase* line) {
        if (step_ > 0 && isStepMeta(line))
            ++counter_;
        return step_ <= 0 || counter_ <= step_;
    }
    // Relies on advance() having been called for the same line, since it only reads the counter. A
    // visibility bit of 0 admits lines whatever their visibility mask holds.
    bool admits(const TLDLineBase* line) const {
        if (step_ > 0 && counter_ != step_)
            return false;
        return bit_ == 0 || (line->visibility & bit_) != 0;
    }

private:
    int step_;
    int bit_;
    int counter_ = 1;
};

// Which lines of s a visit looks at, -1 when s is not entered.
// The line at next (next moves on) when it is an active reference to a found subfile that the
// filter admits; null otherwise, with next at limit once the filter ends the walk.
const TLDLineBase* takeReference(const TLDSubFile* s, int& next, int limit, StepFilter& filter) {
    // The next parameter refers to the caller's frame, so the position moves on even when the line
    // is rejected; otherwise the walk would look at the same line forever.
    const TLDLineBase* line = s->lineAt(next++);
    if (!isActive(line))
        return nullptr;
    // Must come before the reference test below: STEP lines are not references, and they would go
    // uncounted if that test returned first.
    if (!filter.advance(line)) {
        next = limit;
        return nullptr;
    }
    if (!line->refersToSubFile() || !filter.admits(line) || !line->getRefSubFile())
        return nullptr;
    return line;
}

// A limit of 0 differs from -1: the subfile is entered and finished at once. With partsAsLeaves,
// the walk stays out of parts, generated subfiles, mesh-level subfiles and those whose references
// have not passed checkCircularRefs(), and it covers all lines instead of only the editable ones.
int visitLimit(const TLDSubFile* s, bool partsAsLeaves) {
    if (s->loadState() <= lsLoading)
        return -1;
    if (!partsAsLeaves)
        return s->getEditableCount();
    if (s->isPartLevel() || s->generator() || !s->refsChecked() || s->isMeshLevel())
        return -1;
    return s->lineCount();
}

// When parts are leaves, a missing subfile that is neither a part nor generated is left out of the
// results. Both visit functions ask this before they record a reference.
bool excludedLeaf(const TLDSubFile* r, bool partsAsLeaves) {
    return partsAsLeaves && r->loadState() == lsMissing && !r->isPartLevel() && !r->generator();
}

// Resolves the colour a line passes down: no colour of its own, or code 16 or 24, takes the
// inherited one. Without a library the code falls back to 16, so the inherited colour wins there
// too.
TLDrawColor* effectiveColor(const TLDLineBase* line, TLDrawColor* inherited) {
    TLDrawColor* own = line->getColor();
    if (!own)
        return inherited;
    TLDLibraryLink* lib = ldservices::library();
    int code = lib ? lib->colorCode(own) : 16;
    return code == 16 || code == 24 ? inherited : own;
}

// Expects b to be zero or more, as a negative b would overflow the subtraction. Comparing before
// adding avoids signed overflow: with a at the maximum minus 1 and b = 5, the result is the
// maximum.
int64_t saturatingAdd(int64_t a, int64_t b) {
    return a > std::numeric_limits<int64_t>::max() - b ? std::numeric_limits<int64_t>::max() : a + b;
}

// A usage list with its index, merged entry by entry in first-met order.
struct UsageList {
    std::vector<TLDPartUsage> entries;
    // Maps a {subfile, colour} pair to its position in entries. Entries are only appended here, so
    // stored positions stay valid; removing or sorting entries would break them.
    std::map<std::pair<TLDSubFile*, TLDrawColor*>, size_t> index;

    // A count of 0 is useful: it fixes the place of an entry in first-met order while its number
    // is still unknown, which visitLinesEx() relies on.
    void add(TLDSubFile* s, TLDrawColor* color, int64_t count) {
        auto [it, inserted] = index.emplace(std::make_pair(s, color), entries.size());
        if (inserted)
            entries.push_back({s, color, count});
        else
            entries[it->second].count = saturatingAdd(entries[it->second].count, count);
    }
    void addAll(const std::vector<TLDPartUsage>& other) {
        for (const TLDPartUsage& u : other)
            add(u.subFile, u.color, u.count);
    }
};

// Depth first over the lines of the subfiles below top, in line order, on a stack of its own:
// limitOf(s) gives how many lines of s are walked (-1: s is not entered), onLine(s, line) the
// subfile to walk next (or null), leave(s) runs once the lines of an entered subfile are done.
template <class Limit, class OnLine, class Leave>
void depthFirst(TLDSubFile* top, Limit limitOf, OnLine onLine, Leave leave) {
    // The walk keeps no record of visited subfiles. The onLine callback has to refuse those
    // already met, usually through a seen set, or a cycle would make the stack grow without end.
    struct Frame {
        TLDSubFile* s;
        int next;
        int limit;
    };
    std::vector<Frame> frames;
    auto enter = [&](TLDSubFile* s) {
        // The limit is read once on entry, so limitOf runs once per attempt to enter and may carry
        // side effects, as in requestPrepDeep(). A limit of 0 still pushes a frame, so leave()
        // runs for an empty subfile as well.
        const int limit = limitOf(s);
        if (limit >= 0)
            frames.push_back({s, 0, limit});
    };
    enter(top);
    while (!frames.empty()) {
        Frame& f = frames.back();
        if (f.next >= f.limit) {
            // Copied before the pop, because f refers into the vector and dangles afterwards.
            TLDSubFile* done = f.s;
            frames.pop_back();
            leave(done);
            continue;
        }
        TLDSubFile* s = f.s;
        TLDLineBase* line = s->lineAt(f.next++);
        if (!line)
            continue;
        // enter() may reallocate the frames and leave f dangling, so nothing may use f after this
        // point.
        if (TLDSubFile* r = onLine(s, line))
            enter(r);
    }
}

}  // namespace

// ---------------------------------------------------------------- reference names

TString TLDSubFile::getRefNameFrom(const TLDSubFile* target, const TLDSubFile* referencing) {
    // Chooses between a path-based name, for a loose main subfile seen from outside its file, and
    // the plain name for the rest. Separators end up as backslashes either way, so names written
    // into reference lines have one form. A null target gives an empty name.
    if (!target)
        return TString();
    TString name;
    // Inside its own file even a loose file's main subfile is reached by its FILE name.
    if (isLooseMain(target) && !(referencing && referencing->file() == target->file())) {
        // Needed only as the output argument; the result is not used here.
        bool relative = false;
        name = getRelRefName(target, referencing, relative);
    } else {
        name = getPlainRefName(target, referencing);
    }
    name.replaceChar(u'/', u'\\');
    return name;
}

// The relative flag tells whether a referencing subfile was given, not whether the returned name
// is a relative path: it is also true when the plain name is returned or when the referencing
// subfile has no file.
TString TLDSubFile::getRelRefName(const TLDSubFile* target, const TLDSubFile* referencing, bool& relative) {
    relative = referencing != nullptr;
    if (!target)
        return TString();
    if (!referencing)
        return target->fileName();
    if (!isLooseMain(target))
        return getPlainRefName(target, referencing);
    const TLDFile* file = target->file();
    const TLDFile* base = referencing->file();
    TString full = file->path() + file->name();
    // The base passed on is the full name of the referencing file, not just its folder. Without a
    // base file the full path is returned.
    return base ? full.relativePath(base->path() + base->name()) : full;
}

TString TLDSubFile::getPlainRefName(const TLDSubFile* target, const TLDSubFile* referencing) {
    if (!target)
        return TString();
    const TLDFile* file = target->file();
    // From outside its file, or with no referencing subfile given, a main subfile goes by the
    // source name of the file. Inside the file it falls through to the text of its FILE line, like
    // its siblings.
    if (file && file->mainSubFile() == target && (!referencing || referencing->file() != file))
        return file->sourceName();
    const TLDLineBase* fileLine = target->fileLine();
    // The category test guards the static_cast below. A target without a meta line here yields an
    // empty name.
    if (fileLine && fileLine->getCategory() == lcMeta)
        return static_cast<const TLDTextMetaLine*>(fileLine)->getMetaText();
    return TString();
}

// ---------------------------------------------------------------- cycle check

bool TLDSubFile::checkCircularRefs() {
    // Walks everything below this subfile and clears references that close a loop or nest too
    // deep. Returns true once all of it is checked, and false if something below is still loading;
    // the subfiles above that point then stay unmarked, so the check has to be run again after
    // loading.
    if (refsChecked_)
        return true;
    if (loadState_ <= lsLoading)
        return false;
    struct Frame {
        TLDSubFile* s;
        int next;
        // Turns false when a subfile somewhere below this one is not loaded yet, and is handed to
        // the parent frame when this one ends.
        bool ok;
    };
    std::vector<Frame> frames{{this, 0, true}};
    // The subfiles on the path, the top one included: a reference back to the top subfile is
    // the one cleared, so the model keeps its own references.
    std::unordered_set<const TLDSubFile*> onPath{this};
    TLogSink* log = defaultLog();
    while (true) {
        Frame& f = frames.back();
        if (f.next >= f.s->lineCount()) {
            const bool ok = f.ok;
            TLDSubFile* done = f.s;
            // Marked only after all its lines are done, so a set flag covers the whole tree below
            // and later walks can skip the subfile.
            if (ok)
                done->refsChecked_ = true;
            frames.pop_back();
            if (frames.empty())
                return ok;
            // Taking it off the path lets the same subfile be used again by a sibling. If A uses B
            // and C, and both use D, then D is no cycle.
            onPath.erase(done);
            if (!ok)
                frames.back().ok = false;
            continue;
        }
        TLDLineBase* line = f.s->lineAt(f.next++);
        // Lines are not filtered by text state here, so references held by inactive lines are
        // checked as well.
        TLDSubFile* r = line ? line->getRefSubFile() : nullptr;
        if (!r)
            continue;
        const bool cycle = onPath.count(r) > 0;
        // The stack size is the current nesting depth. A subfile already checked is exempt,
        // because it is not entered and adds no frame.
        const bool tooDeep = !cycle && !r->refsChecked() && int(frames.size()) >= kMaxReferenceDepth;
        if (cycle || tooDeep) {
            if (logWanted(log, logLevelError)) {
                TString written;
                line->getRefName(written);
                if (cycle)
                    logMessage(log, logLevelError,
                               "Circular reference detected to \"%s\" from \"%s\", reference will be cleared and "
                               "rendered as \"missing\".",
                               written.toUtf8().c_str(), f.s->subFileName().toUtf8().c_str());
                else
                    logMessage(log, logLevelError,
                               "References nested deeper than %i levels at \"%s\" from \"%s\", reference will be "
                               "cleared and rendered as \"missing\".",
                               kMaxReferenceDepth, written.toUtf8().c_str(), f.s->subFileName().toUtf8().c_str());
            }
            // Clearing the reference does not set ok to false, since the loop is now gone. For A
            // to B to A, the line in B is detached, B and then A are marked checked, and the
            // result is true.
            line->detachRef();
            continue;
        }
        if (r->refsChecked())
            continue;
        // Its lines cannot be judged yet. The frame is flagged but the walk goes on, so loops
        // among the other lines are still found.
        if (r->loadState() <= lsLoading) {
            f.ok = false;
            continue;
        }
        onPath.insert(r);
        // May reallocate the frames, so f must not be used after this.
        frames.push_back({r, 0, true});
    }
}

// ---------------------------------------------------------------- dependencies

bool TLDSubFile::dependsOn(const TLDSubFile* other, bool recursive) const {
    // A subfile counts as depending on itself, which is how canReference() also rejects a direct
    // self-reference.
    if (this == other)
        return true;
    std::vector<const TLDSubFile*> pending{this};
    std::unordered_set<const TLDSubFile*> seen{this};
    while (!pending.empty()) {
        const TLDSubFile* t = pending.back();
        pending.pop_back();
        // Subfiles rejected by these two tests are not opened, so nothing below them is found,
        // although they themselves can still match as r. This applies to the starting subfile too:
        // if its references are unchecked, the answer is false unless it is the one sought.
        if (!t->refsChecked() || t->isPart() || t->isMeshLevel())
            continue;
        if (isTemplateFile(t->file()) || t->loadState() == lsMissing)
            continue;
        const int limit = t->getEditableCount();
        for (int i = 0; i < limit; ++i) {
            const TLDLineBase* line = t->lineAt(i);
            if (!isActive(line) || !line->refersToSubFile())
                continue;
            const TLDSubFile* r = line->getRefSubFile();
            if (!r)
                continue;
            if (r == other)
                return true;
            // Without recursive, only the lines of the starting subfile are examined. The seen set
            // keeps a subfile that is used many times from being searched more than once.
            if (recursive && seen.insert(r).second)
                pending.push_back(r);
        }
    }
    return false;
}

// Decides whether a line in this subfile may refer to target. The error text is optional; a null
// target is refused without one, and a refusal by the generator leaves the text to the generator.
bool TLDSubFile::canReference(const TLDSubFile* target, bool inserting, TString* error) const {
    if (!target)
        return false;
    if (generator_ && !generator_->canReference(target, error))
        return false;
    const TLDFile* targetFile = target->file();
    // Another file can be used only through its main subfile. A target without a file is refused
    // as well when this subfile belongs to one.
    const bool foreignSubFile = targetFile && targetFile != file_ && targetFile->mainSubFile() != target;
    if (foreignSubFile || (!targetFile && file_)) {
        if (error)
            *error = TString("Using subfile \"") + target->subFileName() +
                     TString("\" outside its main (MPD) file is not permitted.");
        return false;
    }
    // The question is asked in reverse: if target already leads here, a new reference from here to
    // target would close the loop.
    if (target->dependsOn(this, true)) {
        if (error) {
            // Within the same file the subfile name identifies the target; for a main subfile
            // elsewhere the file name is shown.
            const TString& shown = targetFile == file_ ? target->subFileName() : target->fileName();
            *error = TString(inserting ? "Cannot insert item \"" : "Cannot use item \"") + shown +
                     TString("\", it would create a circular dependency");
        }
        return false;
    }
    return true;
}

bool TLDSubFile::isPathSubFile() const { return generator_ && generator_->getDocKind() == dkPath; }

bool TLDSubFile::isSpringSubFile() const { return generator_ && generator_->getDocKind() == dkSpring; }

// A null subfile is refused with the same message as one of the wrong kind, and a null error
// pointer merely drops the message.
bool checkPathSubFile(const TLDSubFile* subFile, TString* error) {
    if (subFile && subFile->isPathSubFile())
        return true;
    if (error)
        *error = TString("Part usage not allowed in this kind of subfile.");
    return false;
}

bool checkSpringSubFile(const TLDSubFile* subFile, TString* error) {
    if (subFile && subFile->isSpringSubFile())
        return true;
    if (error)
        *error = TString("Part usage not allowed in this kind of subfile.");
    return false;
}

// ---------------------------------------------------------------- walks

void TLDSubFile::visitLines(std::vector<TLDSubFile*>& list, bool recursive, int step, bool partsAsLeaves, int mode,
                            bool contentOnly) const {
    (void)contentOnly;  // every reference a line carries is content
    // Appends the subfiles referred to, each once, in the order they are met. Entries already in
    // the list stay in place and are not added again.
    if (step < 0)
        return;
    std::unordered_set<const TLDSubFile*> listed(list.begin(), list.end());
    // Below the top subfile every walk is the same (no step, reference visibility): once each.
    std::unordered_set<const TLDSubFile*> walked;
    struct Frame {
        const TLDSubFile* s;
        int next;
        int limit;
        StepFilter filter;
    };
    std::vector<Frame> frames;
    auto enter = [&](const TLDSubFile* s, int stepLimit, int bit) {
        const int limit = visitLimit(s, partsAsLeaves);
        if (limit >= 0)
            frames.push_back({s, 0, limit, StepFilter(stepLimit, bit)});
    };
    // Only the top subfile gets the step limit and, in mode 1 with a step, visibility bit 2. Those
    // below are entered without a step and with bit 1.
    enter(this, step, mode == 1 && step > 0 ? 2 : 1);
    while (!frames.empty()) {
        Frame& f = frames.back();
        if (f.next >= f.limit) {
            frames.pop_back();
            continue;
        }
        const TLDLineBase* line = takeReference(f.s, f.next, f.limit, f.filter);
        if (!line)
            continue;
        TLDSubFile* r = line->getRefSubFile();
        if (!excludedLeaf(r, partsAsLeaves) && listed.insert(r).second)
            list.push_back(r);
        // Kept apart from listed on purpose: a subfile the caller had already put in the list is
        // not appended again, but what lies below it must still be visited.
        if (recursive && walked.insert(r).second)
            enter(r, 0, 1);
    }
}

void TLDSubFile::visitLinesEx(std::vector<TLDPartUsage>& usage, TLDrawColor* inherited, bool recursive, int step,
                              bool checkVisibility, bool partsAsLeaves) const {
    // Adds to the counts in usage rather than replacing them, merging entries with equal subfile
    // and colour. When the step is negative or the top subfile is not entered, usage is left as it
    // came.
    if (step < 0)
        return;
    const int topLimit = visitLimit(this, partsAsLeaves);
    if (topLimit < 0)
        return;
    // Every use is counted, so a subfile met on n paths counts n times what lies below it. The
    // walk enters each {subfile, inherited colour} once, noting the uses of its lines and the
    // pairs it leads to; the number of paths to each pair then flows down in topological
    // order. Entries keep the order in which a full walk would first meet them.
    using Key = std::pair<const TLDSubFile*, TLDrawColor*>;
    struct Node {
        const TLDSubFile* s;
        TLDrawColor* color;
        std::vector<size_t> uses;      // usage entries, once per line
        std::vector<size_t> children;  // nodes walked next, once per line (no cycles)
        int64_t paths = 0;
    };
    struct Frame {
        size_t node;
        int next;
        int limit;
        StepFilter filter;
    };
    UsageList result;
    result.addAll(usage);
    std::vector<Node> nodes;
    std::map<Key, size_t> nodeOf;  // the nodes below the top one
    std::vector<char> onPath;
    std::vector<size_t> postOrder;
    std::vector<Frame> frames;
    const int topBit = checkVisibility ? (step > 0 ? 2 : 1) : 0;
    // The top node starts with one path; the rest start with 0 and receive theirs in the final
    // loop.
    nodes.push_back({this, inherited, {}, {}, 1});
    onPath.push_back(1);
    frames.push_back({0, 0, topLimit, StepFilter(step, topBit)});
    while (!frames.empty()) {
        Frame& f = frames.back();
        if (f.next >= f.limit) {
            onPath[f.node] = 0;
            postOrder.push_back(f.node);
            frames.pop_back();
            continue;
        }
        // Nodes are addressed by index because the push_back calls below can move both nodes and
        // frames, leaving references into them dangling.
        const size_t current = f.node;
        const TLDLineBase* line = takeReference(nodes[current].s, f.next, f.limit, f.filter);
        if (!line)
            continue;
        TLDSubFile* r = line->getRefSubFile();
        TLDrawColor* color = effectiveColor(line, nodes[current].color);
        if (!excludedLeaf(r, partsAsLeaves)) {
            // Adding 0 reserves the entry in first-met order. The real number is added in the last
            // loop, once the paths to this node are known.
            result.add(r, color, 0);
            nodes[current].uses.push_back(result.index[{r, color}]);
        }
        if (!recursive)
            continue;
        const int limit = visitLimit(r, partsAsLeaves);
        if (limit < 0)
            continue;
        auto [it, added] = nodeOf.emplace(Key{r, color}, nodes.size());
        const size_t child = it->second;
        if (added) {
            nodes.push_back({r, color, {}, {}, 0});
            // This and the push onto nodes must stay paired, as both vectors share one index.
            onPath.push_back(1);
            nodes[current].children.push_back(child);
            // A child already completed only gains another edge. Skipping children still on the
            // path keeps the graph free of cycles, which the ordering below depends on.
            frames.push_back({child, 0, limit, StepFilter(0, checkVisibility ? 1 : 0)});
        } else if (!onPath[child]) {
            nodes[current].children.push_back(child);
        }  // else a cycle: its uses below are not counted again
    }
    // Reversed post-order puts a node after all nodes that lead to it, so its path count is final
    // when read. If the top uses B twice and B uses part P three times, B gets 2 paths, and P,
    // noted three times in B, gets 3 times 2 = 6.
    for (auto node = postOrder.rbegin(); node != postOrder.rend(); ++node) {
        const Node& n = nodes[*node];
        for (size_t use : n.uses)
            result.entries[use].count = saturatingAdd(result.entries[use].count, n.paths);
        for (size_t child : n.children)
            nodes[child].paths = saturatingAdd(nodes[child].paths, n.paths);
    }
    usage = std::move(result.entries);
}

void TLDSubFile::collectMissing(const std::function<void(TLDSubFile*, TLDSubFile*)>& collector,
                                bool recursive) const {
    std::unordered_set<const TLDSubFile*> seen{this};
    depthFirst(
        const_cast<TLDSubFile*>(this), [](const TLDSubFile* s) { return s->getEditableCount(); },
        [&](TLDSubFile* s, TLDLineBase* line) -> TLDSubFile* {
            TLDSubFile* r = isActive(line) ? line->getRefSubFile() : nullptr;
            if (!r)
                return nullptr;
            // Tested before the seen set, so the collector is called for each line that refers to
            // a missing subfile, even if several name the same one.
            if (r->loadState() == lsMissing) {
                collector(s, r);
                return nullptr;
            }
            return recursive && seen.insert(r).second ? r : nullptr;
        },
        [](TLDSubFile*) {});
}

bool TLDSubFile::collectTrackedLines(std::vector<TLDLineBase*>& lines, std::vector<TMatrix>& matrices) const {
    bool found = false;
    std::unordered_set<const TLDSubFile*> seen{this};
    // Parts, generated subfiles and missing ones are not entered, so their lines are not searched
    // for trackers. That holds for the starting subfile too.
    depthFirst(
        const_cast<TLDSubFile*>(this),
        [](const TLDSubFile* s) {
            return s->isPartLevel() || s->generator() || s->loadState() == lsMissing ? -1 : s->lineCount();
        },
        [&](TLDSubFile*, TLDLineBase* line) -> TLDSubFile* {
            if (!isActive(line))
                return nullptr;
            if (line->getTracker()) {
                lines.push_back(line);
                const TMatrix* m = line->getMatrix();
                // Both vectors grow together so that equal indexes belong together; a line without
                // a matrix gets a default TMatrix to keep them aligned. Neither vector is cleared
                // first.
                matrices.push_back(m ? *m : TMatrix());
                found = true;
            }
            TLDSubFile* r = line->getRefSubFile();
            return r && seen.insert(r).second ? r : nullptr;
        },
        [](TLDSubFile*) {});
    return found;
}

void TLDSubFile::restoreTrackedLines() {
    std::unordered_set<const TLDSubFile*> seen{this};
    depthFirst(
        this,
        [](const TLDSubFile* s) {
            // Tested first, so a generated subfile is entered for its editable lines even where
            // the model-level rule below would refuse it.
            if (s->generator())
                return s->getEditableCount();
            const bool modelLevel = !s->isPartLevel() && !s->isMeshLevel() && !isTemplateFile(s->file()) &&
                                    s->loadState() != lsMissing;
            return modelLevel ? s->lineCount() : -1;
        },
        [&](TLDSubFile*, TLDLineBase* line) -> TLDSubFile* {
            if (!isActive(line))
                return nullptr;
            // Applied to each active line reached, not only to those with a tracker.
            line->endTracking(false, true);
            line->renderFlag = true;
            TLDSubFile* r = line->getRefSubFile();
            return r && seen.insert(r).second ? r : nullptr;
        },
        [](TLDSubFile* s) {
            // Lines shown again in animation mode: the subfile's lists are built anew.
            TLDChange change;
            // Runs once per entered subfile, after its lines and those below it are restored, so
            // the render side is told about a finished state.
            change.kind = ckContent;
            change.file = s->file();
            change.subFile = s;
            ldservices::tellRender(change);
        });
}

void TLDSubFile::requestPrepDeep(bool wait) {
    TLDLibraryLink* lib = ldservices::library();
    std::unordered_set<const TLDSubFile*> seen{this};
    depthFirst(
        this,
        [lib](TLDSubFile* s) {
            // The limit callback also does the work: reaching a mesh-level subfile requests its
            // preparation and then stops the descent. The seen set keeps a subfile from being
            // offered here twice.
            if (s->loadState() <= lsLoading)
                return -1;
            if (s->generator())
                return s->getEditableCount();
            if (s->isMeshLevel()) {
                if (s->loadState() == lsNeedsPrep && lib)
                    lib->requestPrep(s);
                return -1;
            }
            return s->lineCount();
        },
        [&](TLDSubFile*, TLDLineBase* line) -> TLDSubFile* {
            TLDSubFile* r = isActive(line) ? line->getRefSubFile() : nullptr;
            return r && seen.insert(r).second ? r : nullptr;
        },
        [](TLDSubFile*) {});
    // Waits only after the whole walk, when all requests have been made. Without a library nothing
    // is requested and there is nothing to wait for.
    if (wait && lib)
        lib->waitIdle();
}

// Tries three sources in turn: the generator's own meshes, a prepared mesh, and last the lines,
// calling itself for referenced subfiles. The first that delivers ends the export of this subfile.
void TLDSubFile::exportScene(TPovExportVisitor& exporter) {
    if (generator_ && generator_->exportMeshes(exporter))
        return;
    if (const TRenderMesh* mesh = exporter.preparedMesh(this)) {
        exporter.addMesh(mesh, this, false);
        return;
    }
    const bool isRoot = this == exporter.exportRoot();
    const int limit = exporter.exportStepLimit();
    int step = 1;
    for (int i = 0; i < lineCount(); ++i) {
        TLDLineBase* line = lineAt(i);
        if (!line)
            continue;
        if (line->getMetaID() == metaStep) {
            // Only the export root obeys the step limit. With limit 2, the first STEP raises step
            // to 2 and the second ends the loop, so the lines of steps 1 and 2 are exported.
            if (isRoot && step >= limit)
                break;
            ++step;
            continue;
        }
        if (line->getCategory() != lcRef || exporter.isHiddenLine(*line))
            continue;
        TLDSubFile* referenced = line->getRefSubFile();
        if (!referenced)
            continue;
        // The exporter decides whether the content is exported now. That happens before the line
        // itself is added, so a referenced subfile comes ahead of its use.
        if (exporter.addSubFile(referenced, this))
            referenced->exportScene(exporter);
        exporter.addRefLine(line, exporter.lineVisible(*line));
    }
}

// ---------------------------------------------------------------- reference upkeep

void TLDSubFile::updateRefs(TLogSink* log, bool includeDropped) {
    if (logWanted(log, logLevelProgress)) {
        TString name;
        getDisplayName(name, true, false);
        logMessage(log, logLevelProgress, "Updating references used by \"%s\".", name.toUtf8().c_str());
    }
    // Fills in references that have no subfile yet and leaves resolved ones alone. Suppressed
    // lines take part only with includeDropped.
    const int limit = getEditableCount();
    for (int i = 0; i < limit; ++i) {
        TLDLineBase* line = lineAt(i);
        if (!line || !line->refersToSubFile() || line->getRefSubFile())
            continue;
        if (line->getTextState() == tsParsed || (includeDropped && line->getTextState() == tsSuppressed))
            line->reresolveRef(log);
    }
}

// Redirects the active editable lines of this subfile alone and returns how many changed. Passing
// null as oldSubFile matches references that are still unresolved.
int TLDSubFile::replaceRefs(TLDSubFile* oldSubFile, TLDSubFile* newSubFile) {
    int count = 0;
    const int limit = getEditableCount();
    for (int i = 0; i < limit; ++i) {
        TLDLineBase* line = lineAt(i);
        if (!isActive(line) || !line->refersToSubFile() || line->getRefSubFile() != oldSubFile)
            continue;
        line->setRefSubFile(newSubFile);
        ++count;
    }
    return count;
}

// Gathers the active lines that refer to a member of set, and this subfile once if it has such a
// line. Passing the same seen vector to successive calls keeps a subfile from being listed twice,
// while lines gets each match. The output vectors are added to, not cleared.
void TLDSubFile::collectRefsTo(const std::vector<TLDSubFile*>& set, std::vector<TLDSubFile*>& subFiles,
                               std::vector<TLDSubFile*>& seen, std::vector<TLDLineBase*>& lines) const {
    if (loadState_ < lsNeedsPrep)
        return;
    bool listed = false;
    for (int i = 0; i < lineCount_; ++i) {
        TLDLineBase* line = lineAt(i);
        TLDSubFile* r = isActive(line) && line->refersToSubFile() ? line->getRefSubFile() : nullptr;
        if (!r || std::find(set.begin(), set.end(), r) == set.end())
            continue;
        lines.push_back(line);
        // After the first match the subfile is dealt with, so later matches skip the search
        // through seen.
        if (listed)
            continue;
        listed = true;
        auto* self = const_cast<TLDSubFile*>(this);
        if (std::find(seen.begin(), seen.end(), self) == seen.end()) {
            subFiles.push_back(self);
            seen.push_back(self);
        }
    }
}
