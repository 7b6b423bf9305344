/*
 * Turns the content walk of one subfile into pooled draw items, files them by mesh into groups,
 * and prepares them for a frame. Setters, notifications and document changes only mark work;
 * refresh() then either rebuilds everything or walks the marked root lines again. During a walk,
 * enterLine and leaveLine maintain the path that newItem stamps on each item, and the add methods
 * file that item. After refresh(), updateInstances() computes final matrices and visibility, and
 * sortTransparent() needs those matrices, so it comes last. Picking uses the same path handling
 * but records the path of a hit.
 */
#include "render/TRenderLists.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <unordered_set>

#include "ldraw/library/TLDrawColor.h"
#include "ldraw/library/TLDrawManager.h"
#include "ldraw/model/TLDChangeHook.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDSubFile.h"
#include "render/THitTester.h"
#include "render/TRenderInvalidation.h"
#include "render/TRenderMesh.h"
#include "render/TSubFileDrawWalk.h"
#include "render/TSubFilePickWalk.h"

namespace {

// Shared by all helpers and not atomic, so it relies on the single-thread rule. Each invalidate
// takes a new value, which makes the group slots that meshes cached for earlier lists fail their
// check.
int32_t listGenerationCounter = 0;

// Content stamps of all helpers: a stamp names one content of one helper.
int64_t nextContentStamp() {
    // The first stamp handed out is 1, so a helper's initial 0 means that nothing has been built
    // yet.
    static std::atomic<int64_t> counter{0};
    return ++counter;
}

// Placeholder boxes: a loading or preparing subfile shows a small cube, a missing or failed one
// a brick-sized box, so a model under construction keeps its shape.
struct PlaceholderTable {
    TRenderPlaceholder entries[kPlaceholderKinds];
    PlaceholderTable() {
        for (int k = 0; k < kPlaceholderKinds; ++k) {
            // Kinds 0 and 1 get a cube of 10 units a side, kinds 2 to 4 a box of 20 x 24 x 20.
            // LDraw's y axis points down, so the range -24 to 0 lies above the subfile's origin.
            entries[k].kind = TPlaceholderKind(k);
            if (k <= phPreparing)
                entries[k].box.setBox(TVec3(-5, -5, -5), TVec3(5, 5, 5));
            else
                entries[k].box.setBox(TVec3(-10, -24, -10), TVec3(10, 0, 10));
        }
    }
};

const TLDrawSettings& defaultSettings() {
    static const TLDrawSettings defaults;
    return defaults;
}

// The editor-side value of the edge options: "editorOnly" in editing views, else "partBinOnly".
int editorSideValue(bool editorView) { return editorView ? 3 : 2; }

}  // namespace

const TRenderPlaceholder* renderPlaceholder(TPlaceholderKind kind) {
    static const PlaceholderTable table;
    // A kind outside the table gives null, which addPlaceholder accepts and ignores.
    if (kind < 0 || kind >= kPlaceholderKinds)
        return nullptr;
    return &table.entries[kind];
}

const TRenderPlaceholder* statePlaceholder(const TLDSubFile& subFile) {
    switch (subFile.loadState()) {
    case lsNeedsPrep:
    case lsInPrep:
        return renderPlaceholder(phPreparing);
    case lsMissing:
        return renderPlaceholder(phMissing);
    case lsLoadFailed:
        return renderPlaceholder(phReadFailed);
    case lsPrepFailed:
        return renderPlaceholder(phPrepFailed);
    case lsReady:
        return nullptr;
    // Load states not named above are shown as still loading.
    default:
        return renderPlaceholder(phLoading);
    }
}

int32_t TLDSubFileRenderHelper::listGeneration() { return listGenerationCounter; }

// Nothing is walked here: stale_ starts out true, so the first refresh builds the lists.
TLDSubFileRenderHelper::TLDSubFileRenderHelper(TLDSubFile* subFile, Flags flags)
    : subFile_(subFile), flags_(flags) {
    reserveLists();
    updateOptions();
    TRenderInvalidation::attach(this);
}

// The part can be assigned without an invalidate because no list has been built yet.
TLDSubFileRenderHelper::TLDSubFileRenderHelper(const TRenderWorkPart& part, Flags flags)
    : TLDSubFileRenderHelper(static_cast<TLDSubFile*>(nullptr), flags) {
    assignWorkPart(part);
}

// Detaching comes first, so that no change reaches a helper whose lists are being freed.
TLDSubFileRenderHelper::~TLDSubFileRenderHelper() {
    TRenderInvalidation::detach(this);
    clearAll();
}

void TLDSubFileRenderHelper::setSubFile(TLDSubFile* subFile) {
    if (subFile_ == subFile)
        return;
    // The lists are emptied at once rather than at the next refresh, because their items point at
    // lines of the previous subfile.
    subFile_ = subFile;
    ++rebuildTally_;
    invalidate();
}

void TLDSubFileRenderHelper::setWorkPart(const TRenderWorkPart& part) {
    if (workPart_ && *workPart_ == part)
        return;
    assignWorkPart(part);
    ++rebuildTally_;
    invalidate();
}

void TLDSubFileRenderHelper::assignWorkPart(const TRenderWorkPart& part) {
    if (!workPart_)
        workPart_ = std::make_unique<TRenderWorkPart>();
    *workPart_ = part;
    subFile_ = part.subFile;
    // A part with both a subfile and a preview line is shown by its subfile; the line is used only
    // when there is none.
    drawObject_ = part.subFile ? nullptr : part.previewLine;
}

void TLDSubFileRenderHelper::releaseCache(TLDSubFile* subFile) {
    workPart_.reset();
    drawObject_ = nullptr;
    subFile_ = subFile;
    ++rebuildTally_;
    invalidate();
}

// Tells whether the change takes away something the working part points at. The preview line
// counts as lost when it is detached itself or when the subfile that owns it goes. It has to run
// while the line still exists, since it asks the line for its subfile.
bool TLDSubFileRenderHelper::losesWorkPart(const TLDChange& change) const {
    if (!workPart_)
        return false;
    if (change.kind == ckAllGone)
        return true;
    const TLDLineBase* line = workPart_->previewLine;
    if (change.kind == ckSubFileGone)
        return change.subFile && (change.subFile == workPart_->subFile || (line && line->getSubFile() == change.subFile));
    if (change.kind == ckDetached && line && change.detached)
        for (const auto& gone : *change.detached)
            if (gone.get() == line)
                return true;
    return false;
}

void TLDSubFileRenderHelper::setSettings(std::shared_ptr<const TLDrawSettings> settings) {
    settings_ = std::move(settings);
    // The old lists stay readable until the next refresh replaces them.
    stale_ = true;
}

void TLDSubFileRenderHelper::setOptionsOverride(const TRenderOptionsOverride* override) {
    optionsOverride_ = override ? std::make_unique<TRenderOptionsOverride>(*override) : nullptr;
    stale_ = true;
}

void TLDSubFileRenderHelper::setBaseMatrix(const TMatrix& m) {
    // Owners may set the same matrix every frame; an equal one costs no new transform or sort.
    if (baseMatrix_.equalsRounded(m, 0))
        return;
    baseMatrix_ = m;
    needTransform_ = true;
    needSort_ = true;
}

void TLDSubFileRenderHelper::setView(const TMatrix& projection, double clipDistance) {
    // The selection bounds are measured in projected coordinates, so while they are tracked they
    // are computed again with every view that is set.
    if (trackSelBounds_) {
        needTransform_ = true;
        needSort_ = true;
    }
    if (!projMatrix_.equalsRounded(projection, 0))
        projMatrix_ = projection;
    clipDistance_ = clipDistance;
}

void TLDSubFileRenderHelper::setPreviewSelMove(bool on, const TMatrix& move) {
    previewSelMove_ = on;
    selMoveMatrix_ = move;
    needTransform_ = true;
    needSort_ = true;
}

// Sets capacities only, to spare the first walk repeated growth; the lists may grow past them.
void TLDSubFileRenderHelper::reserveLists() {
    const bool large = flags_.largeLists;
    for (int k : {rlFaces, rlEdges, rlConEdges})
        groups_[k].reserve(large ? 100 : 2);
    groups_[rlTexturedFaces].reserve(1);
    transparentItems_.reserve(large ? 1000 : 5);
    placeholderItems_.reserve(large ? 1000 : 5);
    metaItems_.reserve(large ? 25 : 0);
    highlightRefs_.reserve(large ? 100 : 0);
}

// Derives the options from settings, override and session, starting from defaults each time so
// that nothing of an earlier state lingers. Edge settings are 1 for everywhere, or the value of
// one side: drawEdges 3 shows edges in an editing view, where editorSide is 3, but not elsewhere,
// where it is 2.
void TLDSubFileRenderHelper::updateOptions() {
    const TLDrawSettings& s = settings_ ? *settings_ : defaultSettings();
    const int editorSide = editorSideValue(flags_.editorView);
    TRenderListOptions o;
    o.useVbo = rendererVbo_;
    o.alphaTransparency = s.transparencyMethod == 1;
    // An override counts 1 and 2 as on for any kind of view; the side rule applies only to the
    // library's setting.
    o.drawEdges = optionsOverride_ ? (optionsOverride_->drawEdges == 1 || optionsOverride_->drawEdges == 2)
                                   : (s.drawEdges == 1 || s.drawEdges == editorSide);
    if (o.drawEdges) {
        o.drawConEdges = s.drawConEdges == 1 || s.drawConEdges == editorSide;
        if (o.drawConEdges) {
            o.conEdgesVert = s.conEdgesRenderMethod == 1;
            o.conEdgesGeo = s.conEdgesRenderMethod == 2;
        }
        o.selByEdges = s.selectionIndicationMethod == 1;
    } else {
        // The default is true, so it has to be switched off explicitly when there are no edges at
        // all.
        o.drawConEdges = false;
    }
    const int aaKind = optionsOverride_ ? optionsOverride_->aaKind : s.aaKind;
    o.msaa = aaKind == aaMsaa;
    o.smoothEdges = aaKind == aaSmoothEdges && o.drawEdges;
    if (flags_.editorView) {
        // An editing view without a session is treated as viewing: the selection can show, but
        // nothing is hot tracked.
        const int mode = session_.hasSession ? session_.interactionMode : imView;
        o.nested = session_.hasSession && mode == imNested;
        o.animationMode = session_.hasSession && mode == imAnimation;
        o.showSelection = mode != imAnimation;
        o.hotTracking = (mode == imNormal || mode == imNested) && session_.hotTrackingAllowed;
        o.ghostDynContent = session_.dynPartsHighPrio && (o.nested || session_.generatedSubFile);
        o.collectMode = session_.hasSession && session_.collectMode;
    } else {
        o.animationMode = flags_.useSessionState && session_.hasSession && session_.interactionMode == imAnimation;
    }
    options_ = o;
    // The ids are emptied on every call in collect mode, so only a walk of the whole content gives
    // a full set.
    if (options_.collectMode) {
        if (collectIds_)
            collectIds_->clear();
        else
            collectIds_ = std::make_unique<std::vector<int32_t>>();
    } else {
        collectIds_.reset();
    }
}

// The first match wins: the fixed colour, then the library's main colour for an editing view
// outside collect mode, then the session's working colour. The result may be null when there is
// neither a library nor a working colour.
const TLDrawColor* TLDSubFileRenderHelper::colorFor16() const {
    if (fixedColor_)
        return fixedColor_;
    TLDLibraryLink* lib = ldservices::library();
    if (flags_.editorView && !session_.collectMode && lib)
        return lib->getCurMainColor();
    if (session_.workingColor)
        return session_.workingColor;
    // Without a working colour (no session yet) the main colour keeps parts from drawing black.
    return lib ? lib->getCurMainColor() : nullptr;
}

// Empties the lists but keeps the item records and groups for reuse. Groups still hold old item
// pointers afterwards; with groupsUsed_ at 0 nobody reaches them, and addToGroup clears a group
// before using it again.
void TLDSubFileRenderHelper::invalidate() {
    contentStamp_ = nextContentStamp();
    generation_ = ++listGenerationCounter;
    dirtyRoots_.clear();
    // The full walk that must follow records anew which root lines reach which subfiles.
    reachedBy_.clear();
    walkRoot_ = nullptr;
    depthSorter_.clear();
    itemsUsed_ = 0;
    transparentItems_.clear();
    placeholderItems_.clear();
    highlightRefs_.clear();
    metaItems_.clear();
    for (int32_t& used : groupsUsed_)
        used = 0;
    needSort_ = true;
    needTransform_ = true;
    stale_ = true;
    selBoundsEmpty_ = true;
    ghost_ = false;
    walkPath_.clear();
    pinnedLine_ = nullptr;
    currentLine_ = nullptr;
}

void TLDSubFileRenderHelper::clearAll() {
    // The lists point into the pool, so they are emptied before the records are freed.
    invalidate();
    itemPool_.clear();
    for (auto& kind : groups_)
        kind.clear();
}

// Chooses the cheapest sufficient work: nothing, the marked lines only, or everything. Owners call
// it before reading the lists in a frame.
bool TLDSubFileRenderHelper::refresh() {
    const TLDrawColor* color = colorFor16();
    if (color != builtColor_ || (!stale_ && !complete_)) {
        // Another colour for 16, or content still arriving: everything is walked again.
        ++rebuildTally_;
        stale_ = true;
    }
    if (stale_)
        rebuild(color);
    else if (!dirtyRoots_.empty())
        rebuildMarked(color);
    return complete_;
}

void TLDSubFileRenderHelper::rebuild(const TLDrawColor* color) {
    // Remembered before the walk, so that the next refresh can tell whether colour 16 has changed
    // since.
    builtColor_ = color;
    // The options have to be settled before the walk, because enterLine and addMesh file by them.
    updateOptions();
    invalidate();
    // A helper without a subfile counts as complete; otherwise refresh would rebuild its empty
    // lists each time.
    complete_ = true;
    groupsRebuilt_ = -1;
    if (subFile_)
        complete_ = drawSubFileContent(*subFile_, *this, nullptr, color);
    // The walk path is balanced again; what the walk left of it is no longer valid.
    walkPath_.clear();
    pinnedLine_ = nullptr;
    currentLine_ = nullptr;
    walkRoot_ = nullptr;
    // Content still arriving is walked again at every refresh until it is complete.
    stale_ = false;
}

// Replaces the items of the marked root lines and leaves the others where they are. The list
// generation stays the same, because surviving groups keep serving meshes that cached their slots;
// only the content stamp moves.
void TLDSubFileRenderHelper::rebuildMarked(const TLDrawColor* color) {
    contentStamp_ = nextContentStamp();
    // The set has to be filled before the swap below, which empties the marks for changes heard
    // from now on.
    std::unordered_set<const TLDLineBase*> marked(dirtyRoots_.begin(), dirtyRoots_.end());
    std::vector<TLDLineBase*> lines;
    lines.swap(dirtyRoots_);
    touchedGroups_.clear();
    auto dropped = [&marked](const TRenderListItem* item) { return marked.count(item->rootLine) != 0; };
    // The groups that held dropped items; a group left empty goes (the last one takes its place).
    for (int kind = 0; kind < kRenderListKinds; ++kind) {
        auto& list = groups_[kind];
        for (int g = 0; g < groupsUsed_[kind];) {
            auto& items = list[size_t(g)]->items;
            const auto end = std::remove_if(items.begin(), items.end(), dropped);
            if (end != items.end()) {
                touchGroup(list[size_t(g)].get());
                items.erase(end, items.end());
            }
            if (items.empty()) {
                // The group swapped in has not been checked yet, so g stays put. With 5 groups in
                // use and group 1 emptied, 4 remain in use, the former group 4 moves to slot 1 and
                // is looked at next. The emptied group waits behind the used ones.
                --groupsUsed_[kind];
                std::swap(list[size_t(g)], list[size_t(groupsUsed_[kind])]);
                continue;
            }
            ++g;
        }
    }
    // Every pointer to a dropped item has to be gone before the walk, since newItem will overwrite
    // those records.
    for (auto* items : {&transparentItems_, &placeholderItems_, &metaItems_})
        items->erase(std::remove_if(items->begin(), items->end(), dropped), items->end());
    highlightRefs_.erase(std::remove_if(highlightRefs_.begin(), highlightRefs_.end(),
                                        [&marked](const THighlightRef& h) { return marked.count(h.rootLine) != 0; }),
                         highlightRefs_.end());
    // The records of dropped items go behind the used ones, to be reused.
    const auto used = itemPool_.begin() + itemsUsed_;
    // Only the owning pointers move, so the item addresses held by groups and lists stay valid.
    // With 10 records in use and 3 dropped, itemsUsed_ becomes 7 and the next three new items
    // reuse records 7 to 9.
    const auto kept = std::stable_partition(itemPool_.begin(), used, [&dropped](const auto& item) {
        return !dropped(item.get());
    });
    itemsUsed_ = int32_t(kept - itemPool_.begin());
    depthSorter_.clear();
    needSort_ = true;
    needTransform_ = true;

    updateOptions();
    walkPath_.clear();
    pinnedLine_ = nullptr;
    currentLine_ = nullptr;
    // Tells addToGroup that groups from before this walk exist and that each group it fills must
    // be counted.
    partialWalk_ = true;
    const bool ok = subFile_ ? drawSubFileLines(*subFile_, *this, color, marked) : true;
    partialWalk_ = false;
    walkPath_.clear();
    pinnedLine_ = nullptr;
    currentLine_ = nullptr;
    walkRoot_ = nullptr;
    // If a marked line meets content still arriving, the lists become incomplete and the next
    // refresh rebuilds them whole.
    complete_ = complete_ && ok;
    // Counts groups that lost items, gained items or were emptied, each once.
    groupsRebuilt_ = int32_t(touchedGroups_.size());
}

void TLDSubFileRenderHelper::touchGroup(TRenderListGroup* group) {
    // The search keeps entries unique, so a group that both loses and gains items counts as one.
    if (std::find(touchedGroups_.begin(), touchedGroups_.end(), group) == touchedGroups_.end())
        touchedGroups_.push_back(group);
}

void TLDSubFileRenderHelper::markStale() {
    if (stale_)
        return;
    ++rebuildTally_;
    stale_ = true;
    // Single marks are pointless once everything will be walked.
    dirtyRoots_.clear();
}

void TLDSubFileRenderHelper::markLine(TLDLineBase* line) {
    if (line && std::find(dirtyRoots_.begin(), dirtyRoots_.end(), line) == dirtyRoots_.end())
        dirtyRoots_.push_back(line);
}

void TLDSubFileRenderHelper::noteReached(const TLDSubFile* subFile) {
    // Outside the walk of a root line there is nothing to mark later.
    if (!walkRoot_)
        return;
    // A partial walk adds to these records without removing old ones. A line that no longer
    // reaches the subfile may thus be marked once too often, which costs a walk but leaves no
    // outdated item.
    std::vector<TLDLineBase*>& roots = reachedBy_[subFile];
    if (std::find(roots.begin(), roots.end(), walkRoot_) == roots.end())
        roots.push_back(walkRoot_);
}

void TLDSubFileRenderHelper::takeChange(const TLDChange& change) {
    // A working part that goes away is not previewed any more (its pointers would dangle).
    if (losesWorkPart(change))
        releaseCache(nullptr);
    if (stale_ || !subFile_)
        return;  // everything is walked anyway
    if (change.kind == ckAllGone || !change.subFile) {
        markStale();
        return;
    }
    if (change.subFile == subFile_) {
        // A write to one of its own lines walks that line again, unless the line may start or
        // end a step that the step limit counts, or the subfile is drawn as one mesh.
        bool lineWrite = false;
        // A colour write marks only its line, whatever the step limit. A text write does so only
        // without a step limit; with a limit of 5, say, it makes the whole list stale.
        switch (change.kind) {
        case ckMatrix:
        case ckColor:
        case ckPoints:
        case ckRefName:
            lineWrite = true;
            break;
        case ckContent:
        case ckText:
        case ckHeader:
            lineWrite = stepLimit_ <= 0;
            break;
        // Other kinds, such as lines placed or taken out, leave lineWrite false and lead to a full
        // rebuild.
        default:
            break;
        }
        if (lineWrite && change.line && !subFile_->isMeshLevel() && !subFile_->generator() && !options_.collectMode)
            markLine(change.line);
        else
            markStale();
        return;
    }
    // A subfile the walk never met can't affect these lists, so its changes are ignored.
    const auto it = reachedBy_.find(change.subFile);
    if (it == reachedBy_.end())
        return;
    // updateOptions empties the collected ids, so walking only the marked lines would lose the ids
    // of all the others.
    if (options_.collectMode) {
        markStale();
        return;
    }
    // A subfile referenced from several root lines marks each of them.
    for (TLDLineBase* root : it->second)
        markLine(root);
}

// ---------------------------------------------------------------- notifications

std::vector<TNotifyKind> TLDSubFileRenderHelper::subscribedKinds() const {
    // Each kind listed in this method has a case in onNotify; one added here without a case there
    // would fall into its default and do nothing.
    std::vector<TNotifyKind> kinds{nkEditOption, nkRenderSettings, nkLDrawOption, nkHotTracking, nkSubFileRegenerated,
                                   nkRenderDataReset};
    if (flags_.editorView)
        kinds.insert(kinds.end(), {nkSelectionChangeReason, nkNestExclusion, nkIntMode, nkCurStep, nkHiddenLines,
                                   nkSubFileFlags, nkInfoUpdate});
    if (flags_.largeLists)
        kinds.insert(kinds.end(), {nkChangeLinesAdded, nkChangeLinesDeleted, nkToolMode});
    return kinds;
}

bool TLDSubFileRenderHelper::onNotify(int kind, int value, const TLDSubFile* messageSubFile, int currentStep,
                                      bool messageForOwnSession) {
    // Only sets the flag; unlike invalidate, it leaves the present items in place until the next
    // refresh.
    auto makeStale = [this] {
        ++rebuildTally_;
        stale_ = true;
    };
    switch (kind) {
    case nkSubFileFlags:
    case nkRenderSettings:
    case nkSubFileRegenerated:
    case nkLDrawOption:
    case nkHotTracking:
    case nkHiddenLines:
    case nkIntMode:
    case nkInfoUpdate:
        makeStale();
        return false;
    case nkToolMode:
    case nkNestExclusion:
    case nkChangeLinesAdded:
    case nkChangeLinesDeleted:
        makeStale();
        return true;
    case nkRenderDataReset:
        // A reset of another subfile's data is not acted on here.
        if (messageSubFile != subFile_)
            return false;
        makeStale();
        return true;
    case nkEditOption:
        // A value of 9 is ignored, a value of 10 makes the lists stale.
        if (value < 10)
            return false;
        makeStale();
        return true;
    case nkCurStep:
        // Repeating the current step must not cost a rebuild.
        if (currentStep == stepLimit_)
            return false;
        stepLimit_ = currentStep;
        makeStale();
        return false;
    case nkSelectionChangeReason:
        // Only these two reasons, and only from the helper's own session, need new lists. For the
        // rest, selection is read from stamps on the lines, so at most the tracked bounds have to
        // be measured again.
        if ((value == 22 || value == 23) && messageForOwnSession) {
            makeStale();
        } else if (trackSelBounds_) {
            needTransform_ = true;
            needSort_ = true;
        }
        return false;
    default:
        return false;
    }
}

// ---------------------------------------------------------------- the walk's protocol

void TLDSubFileRenderHelper::enterLine(TLDLineBase* line, bool collectHighlights) {
    // This moves on even below a pinned line, so an item's line names the deepest line entered
    // while its topLine stays at the pinned one.
    currentLine_ = line;
    if (pinnedLine_)
        return;
    const bool frame = collectHighlights && !options_.selByEdges && line->isObject();
    // Outside nested mode the first line entered is pinned at once, so the path holds just that
    // top-level reference until it is left.
    if (!options_.nested) {
        walkPath_.push_back(line);
        pinnedLine_ = line;
        if (frame)
            addHighlightRef(line, nullptr);
        return;
    }
    TLDSubFile* target = line->getRefSubFile();
    const bool asMesh = target && target->isMeshLevel();
    const std::vector<TLDLineBase*>* path = session_.nestedPath;
    const bool onPath = path && std::find(path->begin(), path->end(), line) != path->end();
    const std::vector<const TLDLineBase*>& excluded = session_.nestExcluded;
    const bool whole = std::find(excluded.begin(), excluded.end(), line) != excluded.end();
    // Pinning makes the line a single selectable thing: whatever is entered below it stays off the
    // path.
    if (asMesh || onPath || whole)
        pinnedLine_ = line;
    walkPath_.push_back(line);
    if (frame) {
        // The frame is drawn from the line's own bounds (its matrix applied), so the highlight
        // gets the matrix of the references around it.
        TMatrix outer;
        bool first = true;
        // The last entry is the line itself and is left out: for the path A, B, line only the
        // matrices of A and B are combined. Entries without a matrix are passed over.
        for (size_t i = 0; i + 1 < walkPath_.size(); ++i) {
            const TMatrix* step = walkPath_[i]->getMatrix();
            if (!step)
                continue;
            if (first)
                outer = *step;
            else
                outer.mul(*step, outer);
            first = false;
        }
        addHighlightRef(line, &outer);
    }
}

void TLDSubFileRenderHelper::leaveLine(TLDLineBase* line, THitTester* tester) {
    // The path is copied before the pop below, while the line being left is still its last entry.
    if (tester && !tester->pathsOff() && tester->newHit() && pickPath_) {
        // The innermost level that belongs to an editable model keeps the path: it consumes the
        // hit; levels inside parts and library files copy it and leave it for the outer levels.
        const TLDSubFile* owner = line->getSubFile();
        const bool editable = owner == subFile_ || (owner && owner->session() && !owner->isPartLevel());
        if (editable)
            tester->consumeNewHit();
        *pickPath_ = walkPath_;
    }
    // A line below the pinned one was never pushed, so leaving it must not pop anything.
    if (pinnedLine_ && pinnedLine_ != line)
        return;
    if (pinnedLine_ == line)
        pinnedLine_ = nullptr;
    if (!walkPath_.empty())
        walkPath_.pop_back();
}

TRenderListItem* TLDSubFileRenderHelper::newItem(const TMatrix* matrix) {
    TRenderListItem* item;
    if (size_t(itemsUsed_) < itemPool_.size()) {
        // A reused record is reset completely, so that no mesh, bounds or flag of its former item
        // shows through.
        item = itemPool_[size_t(itemsUsed_)].get();
        *item = TRenderListItem();
    } else {
        itemPool_.push_back(std::make_unique<TRenderListItem>());
        item = itemPool_.back().get();
    }
    ++itemsUsed_;
    item->helper = this;
    if (matrix)
        item->matrix = *matrix;
    item->topLine = walkPath_.empty() ? nullptr : walkPath_.back();
    // rebuildMarked finds the items to drop by this line.
    item->rootLine = walkRoot_;
    item->line = currentLine_;
    item->edgesVisible = true;
    return item;
}

// Files the item in its mesh's group for this kind, opening a group if there is none. The mesh
// caches its slot together with the generation: a slot 3 filed under this helper's current
// generation is taken without a search while more than 3 groups are in use.
void TLDSubFileRenderHelper::addToGroup(TRenderListKind kind, TRenderListItem* item) {
    TRenderMesh* mesh = item->mesh;
    const int32_t generation = generation_;
    int32_t slot = mesh->listGroupSlot(kind);
    bool known = mesh->listGeneration(kind) == generation && slot >= 0 && slot < groupsUsed_[kind];
    if (partialWalk_) {
        // Groups moved when others emptied, and other helpers share the mesh's slot cache:
        // the slot is checked, else the mesh's group is looked for.
        auto& list = groups_[kind];
        // Reading the front item is sound because a group in use is never empty: new ones get
        // their item below, and rebuildMarked retires emptied ones.
        known = known && list[size_t(slot)]->items.front()->mesh == mesh;
        for (int g = 0; !known && g < groupsUsed_[kind]; ++g) {
            if (list[size_t(g)]->items.front()->mesh == mesh) {
                slot = g;
                known = true;
                mesh->setListFiling(kind, slot, generation);
            }
        }
    }
    if (!known) {
        slot = groupsUsed_[kind];
        auto& list = groups_[kind];
        // A group left over from earlier content is cleared and reused, which keeps its capacity.
        if (size_t(slot) < list.size())
            list[size_t(slot)]->items.clear();
        else
            list.push_back(std::make_unique<TRenderListGroup>());
        mesh->setListFiling(kind, slot, generation);
        ++groupsUsed_[kind];
    }
    groups_[kind][size_t(slot)]->items.push_back(item);
    if (partialWalk_)
        touchGroup(groups_[kind][size_t(slot)].get());
}

TRenderListItem* TLDSubFileRenderHelper::addMesh(TRenderMesh* mesh, const TMatrix* matrix,
                                                 const TLDrawColor* color) {
    if (!mesh)
        return nullptr;
    TRenderListItem* item = newItem(matrix);
    item->mesh = mesh;
    item->color = color;
    item->bounds = &mesh->bounds();
    item->ghosted = ghost_;
    const bool untextured = mesh->untexturedPolyGroups() > 0;
    const bool textured = mesh->texturedPolyGroups() > 0;
    // Without alpha blending, and for ghosted items, all faces go to the ordinary lists and none
    // to the transparent pass.
    if (!options_.alphaTransparency || ghost_) {
        if (untextured)
            addToGroup(rlFaces, item);
        if (textured)
            addToGroup(rlTexturedFaces, item);
    } else {
        // Faces without a colour of their own (16) take the instance's colour.
        const bool opaque16 = !color || !color->isTransparent();
        // Class 0 polygons are filed as opaque, class 1 as transparent, and class 2 follows the
        // instance's colour. A mesh with classes 0 and 2 in a transparent colour is therefore in
        // both rlFaces and transparentItems_, as one shared item.
        if (mesh->hasPolygons(false, 0) || (mesh->hasPolygons(false, 2) && opaque16))
            addToGroup(rlFaces, item);
        if (mesh->hasPolygons(true, 0) || (mesh->hasPolygons(true, 2) && opaque16))
            addToGroup(rlTexturedFaces, item);
        // One condition covers textured and untextured faces, so the item enters the transparent
        // list, and later the sort, only once.
        if (mesh->hasPolygons(false, 1) || mesh->hasPolygons(true, 1) ||
            ((mesh->hasPolygons(false, 2) || mesh->hasPolygons(true, 2)) && !opaque16))
            transparentItems_.push_back(item);
    }
    // Edges are filed even when the options turn them off.
    if (mesh->lineGroups() > 0)
        addToGroup(rlEdges, item);
    if (mesh->conLineGroups() > 0)
        addToGroup(rlConEdges, item);
    return item;
}

TRenderListItem* TLDSubFileRenderHelper::addPlaceholder(const TRenderPlaceholder* placeholder,
                                                        const TMatrix* matrix) {
    if (!placeholder)
        return nullptr;
    TRenderListItem* item = newItem(matrix);
    item->placeholder = placeholder;
    // The box belongs to a static table, so the pointer outlives any item.
    item->bounds = &placeholder->box;
    placeholderItems_.push_back(item);
    return item;
}

TRenderListItem* TLDSubFileRenderHelper::addMetaItem(TLDLineBase* metaLine, const TMatrix* matrix) {
    if (!metaLine)
        return nullptr;
    TRenderListItem* item = newItem(matrix);
    item->metaLine = metaLine;
    // Overrides the entered line that newItem stored.
    item->line = metaLine;
    const TBoundBox* box = nullptr;
    // Without bounds the pointer stays null, and updateItem measures depth at the item's origin.
    if (metaLine->hasBounds() && metaLine->getBounds(box))
        item->bounds = box;
    metaItems_.push_back(item);
    return item;
}

void TLDSubFileRenderHelper::addHighlightRef(TLDLineBase* line, const TMatrix* matrix) {
    THighlightRef ref;
    ref.line = line;
    ref.rootLine = walkRoot_;
    if (matrix)
        ref.matrix = *matrix;
    highlightRefs_.push_back(ref);
}

void TLDSubFileRenderHelper::pushCollectId(int32_t id) {
    // Outside collect mode there is no list and the id is dropped.
    if (collectIds_)
        collectIds_->push_back(id);
}

// ---------------------------------------------------------------- picking

void TLDSubFileRenderHelper::beginPick(std::vector<TLDLineBase*>& path) {
    path.clear();
    // The helper keeps a pointer to the caller's vector, which therefore has to outlive the walk.
    pickPath_ = &path;
    currentLine_ = nullptr;
    walkPath_.clear();
    pinnedLine_ = nullptr;
    if (collectIds_)
        collectIds_->clear();
}

bool TLDSubFileRenderHelper::pick(THitTester& tester, std::vector<TLDLineBase*>& path, TPickWalkStats* stats) {
    path.clear();
    if (!subFile_)
        return false;
    // The session state may have changed since the last refresh, and the walk's path handling
    // depends on the nested option.
    updateOptions();
    beginPick(path);
    const bool hit = pickSubFileContent(*subFile_, tester, *this, stats);
    walkPath_.clear();
    pinnedLine_ = nullptr;
    currentLine_ = nullptr;
    // Cleared so that no later walk writes into the caller's path.
    pickPath_ = nullptr;
    return hit;
}

// ---------------------------------------------------------------- a frame's preparation

bool TLDSubFileRenderHelper::isSelected(const TRenderListItem& item) const {
    const int32_t stamp = session_.selectionStamp;
    // Without this test, lines that happen to carry the stamp -2 would count as selected.
    if (stamp == -2)
        return false;
    return (item.topLine && item.topLine->selectStamp == stamp) ||
           (item.metaLine && item.metaLine->selectStamp == stamp);
}

bool TLDSubFileRenderHelper::isHotLine(const TLDLineBase* line) const {
    const TLDLineBase* hot = session_.hotLine;
    if (!options_.hotTracking || !hot || !line)
        return false;
    if (line == hot)
        return true;
    // Both mark and group have to match, since the mark alone may also occur in another group.
    return session_.hotGroup && line->groupMark == session_.hotGroupMark && line->groupSet == session_.hotGroup;
}

int TLDSubFileRenderHelper::highlightOf(const TRenderListItem& item) const {
    // Hot wins over selected: an item that is both answers -1.
    if (isHotLine(item.topLine) || (item.metaLine && isHotLine(item.metaLine)))
        return -1;
    return isSelected(item) ? 1 : 0;
}

void TLDSubFileRenderHelper::updateItem(TRenderListItem& item) {
    item.boundsStale = true;
    item.centreStale = true;
    const bool selected = isSelected(item);
    item.moved = previewSelMove_ && selected;
    // The item's own placement applies first, then the selection move in the subfile's space, then
    // the view's base matrix.
    if (item.moved)
        item.finalMatrix = item.matrix * selMoveMatrix_ * baseMatrix_;
    else
        item.finalMatrix = item.matrix * baseMatrix_;
    double depth = 0, radius = 0;
    const TBoundBox* box = item.bounds;
    const bool hasBox = box && box->valid;
    if (hasBox) {
        const TVec3 lo = box->extMin(), hi = box->extMax();
        const TVec3 centre = (lo + hi) * 0.5f;
        // Half the box diagonal: a 20 x 24 x 20 box gives about 18.5.
        radius = (hi - lo).length() * 0.5;
        depth = centre.projectedDepth(item.finalMatrix);
        if (trackSelBounds_ && selected) {
            const TMatrix toScreen = item.finalMatrix * projMatrix_;
            // The bits of c pick the corner: c = 5 takes the high x, the low y and the high z.
            for (int c = 0; c < 8; ++c) {
                const TVec3 corner((c & 1) ? hi.x : lo.x, (c & 2) ? hi.y : lo.y, (c & 4) ? hi.z : lo.z);
                TVec3 p;
                p.setTransformed(corner, toScreen);
                // The first corner seeds the bounds, since widening from old values would keep a
                // former selection's extent. The count rises once each time the bounds start
                // afresh.
                if (selBoundsEmpty_) {
                    selBounds_[0] = selBounds_[1] = p.x;
                    selBounds_[2] = selBounds_[3] = p.y;
                    selBoundsEmpty_ = false;
                    ++selBoundsCount_;
                } else {
                    selBounds_[0] = std::min(selBounds_[0], p.x);
                    selBounds_[1] = std::max(selBounds_[1], p.x);
                    selBounds_[2] = std::min(selBounds_[2], p.y);
                    selBounds_[3] = std::max(selBounds_[3], p.y);
                }
            }
        }
    } else {
        depth = TVec3().projectedDepth(item.finalMatrix);
    }
    // A limit of 0 shows edges at any distance. Depths in front of the viewer are negative, so
    // with a limit of -500 an item at -300 keeps its edges and one at -800 loses them.
    item.edgesVisible = edgeMaxVisDepth_ == 0 || depth > double(edgeMaxVisDepth_);
    // With a clip distance of 10 and a radius of 5, depth -6 gives -11 and is visible, while depth
    // -4 gives -9 and is not.
    item.visible = !flags_.editorView || (depth - radius) < -clipDistance_;
}

void TLDSubFileRenderHelper::updateInstances() {
    // updateItem only widens the bounds, so each pass has to start them empty.
    if (trackSelBounds_)
        selBoundsEmpty_ = true;
    for (int i = 0; i < itemsUsed_; ++i)
        updateItem(*itemPool_[size_t(i)]);
    needTransform_ = false;
}

// Reads each item's finalMatrix, so updateInstances has to have run before, for the nested helper
// too.
void TLDSubFileRenderHelper::sortTransparent(const TLDSubFileRenderHelper* nested) {
    depthSorter_.clear();
    auto addAll = [this](const std::vector<TRenderListItem*>& items) {
        for (TRenderListItem* item : items) {
            // Transparent items come only from addMesh, so their mesh is set.
            const TBoundBox& box = item->mesh->bounds();
            const TVec3 centre = box.valid ? box.extCentre() : TVec3();
            // Keys sort ascending and farther depths are more negative, which puts the farthest
            // item first.
            depthSorter_.insert(float(centre.projectedDepth(item->finalMatrix)), item);
        }
    };
    addAll(transparentItems_);
    // Passing the helper itself must not list its items twice.
    if (nested && nested != this)
        addAll(nested->transparentItems_);
    needSort_ = false;
}

// Maps bounds in the range -1 to 1 to pixels. In an 800 x 600 viewport, bounds of -0.5 to 0.5 on
// both axes give x 200, y 150, width 400 and height 300. The numbers mean something only while
// selBoundsEmpty() is false.
void TLDSubFileRenderHelper::getScreenRect(int w, int h, int rect[4]) const {
    const float minX = selBounds_[0], maxX = selBounds_[1], minY = selBounds_[2], maxY = selBounds_[3];
    rect[0] = int(std::trunc(double(minX) * w)) / 2 + w / 2;
    rect[2] = int(std::trunc(double(w) * (double(maxX) - minX))) / 2;
    rect[3] = int(std::trunc(double(h) * (double(maxY) - minY))) / 2;
    // Projected y points up and the rectangle's y down, so the top edge is found by subtracting
    // the height, which has to be computed first.
    rect[1] = h - int(std::trunc(double(minY) * h)) / 2 - h / 2 - rect[3];
}
