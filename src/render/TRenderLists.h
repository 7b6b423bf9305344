// The render lists of one subfile as one view sees it: every prepared mesh the content walk
// meets is placed once per placement as an item {mesh, absolute matrix, colour}, and items
// are filed into groups, one group per mesh and list kind, so that the drawing code sets up
// a mesh's arrays once and draws each of its items under the item's matrix.
//
// What the drawing code walks (all plain, no OpenGL here):
//
//   helper.groupCount(kind)        groups of a list kind in use, kind rlFaces .. rlConEdges
//   helper.group(kind, i).items    the items of group i; all share items[k]->mesh
//   helper.transparentItems()      items with faces to draw in the transparent pass
//   helper.sortedTransparent()     the same, farthest first, after sortTransparent()
//   helper.placeholderItems()      boxes of subfiles not drawable as meshes
//   helper.metaItems()             overlay meta lines (markers; an editing view's own snap metas)
//   helper.highlightRefs()         reference lines framed by selection boxes, with matrices
//
// An item's finalMatrix (matrix x baseMatrix) and its visible / edgesVisible flags are
// brought up to date by updateInstances() when needTransform() is set. Faces of an untextured
// or textured polygon group whose colour is 16 take the item's color.
//
// Items point at lines and meshes of the document. Both may go away, so every helper hears the
// document's writes and the library's events through the render hook (TRenderInvalidation.h)
// and marks what they touch: a write to a line of its own subfile marks that line, a write to
// (or a mesh reset, result, close of) a subfile its walk met marks the lines of its own subfile
// whose walk met it. refresh() drops the items of the marked lines and walks those lines again,
// touching only the groups that held or get their items; structural changes of its own subfile
// (lines placed or taken out), the colour of 16, options and notifications rebuild everything.
// So lists are never walked with a line or mesh that left. Call refresh() before walking the
// lists in a frame (the drawing code's render does it first).
//
// GUI thread only (the thread that made the first helper).
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "foundation/TBoundVolume.h"
#include "foundation/TMatrix.h"
#include "foundation/TEditModes.h"
#include "foundation/TNotifyKinds.h"
#include "render/TSortedKeyMap.h"

class TLDLineBase;
class TLDSubFile;
struct TLDChange;
class TLDrawColor;
class THitTester;
struct TPickWalkStats;
class TRenderMesh;
class TLDSubFileRenderHelper;
struct TLDrawSettings;

// List kinds: index of the groups and of a mesh's listGroupSlot / listGeneration entries.
enum TRenderListKind : int32_t { rlFaces = 0, rlTexturedFaces = 1, rlEdges = 2, rlConEdges = 3 };
constexpr int kRenderListKinds = 4;

// What stands in for a subfile that can not be drawn as a mesh (yet).
enum TPlaceholderKind : int32_t {
    phLoading = 0,
    phPreparing = 1,  // render data to prepare, or preparation queued
    phMissing = 2,
    phReadFailed = 3,
    phPrepFailed = 4
};
constexpr int kPlaceholderKinds = 5;

// A placeholder shape: a box in the subfile's space (LDraw units), drawn by the GL side in a
// colour of its kind.
struct TRenderPlaceholder {
    TPlaceholderKind kind = phLoading;
    TBoundBox box;
};

// The process-wide placeholders, one per kind.
const TRenderPlaceholder* renderPlaceholder(TPlaceholderKind kind);
// The placeholder that stands for a subfile in its load state; null when it is ready.
const TRenderPlaceholder* statePlaceholder(const TLDSubFile& subFile);

// One drawn thing: a mesh instance, a placeholder box or a meta item.
struct TRenderListItem {
    TLDSubFileRenderHelper* helper = nullptr;
    TRenderMesh* mesh = nullptr;        // the GL side prepares and binds its buffers
    const TRenderPlaceholder* placeholder = nullptr;
    TLDLineBase* metaLine = nullptr;
    TLDLineBase* line = nullptr;     // the line last entered when the item was added (meta: itself)
    TMatrix matrix;                  // absolute, in the subfile's space
    const TLDrawColor* color = nullptr;  // stands for colour 16 in this instance
    TLDLineBase* topLine = nullptr;  // innermost entry of the walk path: the selectable reference
    TLDLineBase* rootLine = nullptr; // the line of the helper's own subfile whose walk added it
    TMatrix finalMatrix;             // matrix x (selection move) x baseMatrix, by updateInstances
    bool edgesVisible = true;
    bool visible = true;
    bool boundsStale = true;
    bool centreStale = true;
    bool ghosted = false;
    bool moved = false;              // drawn with the selection move, by updateInstances
    TVec3 viewCentre;                // eye-space centre of bounds, refreshed on demand
    const TBoundBox* bounds = nullptr;
};

// The items of one mesh in one list kind; not owning.
struct TRenderListGroup {
    std::vector<TRenderListItem*> items;
};

// A reference line framed by a selection box, with its absolute matrix.
struct THighlightRef {
    TLDLineBase* line = nullptr;
    TMatrix matrix;
    TLDLineBase* rootLine = nullptr;  // as TRenderListItem::rootLine
};

// The session's state as the lists need it, handed in as plain values by the owner (an
// editing view fills it from its session before each frame; other owners leave it).
struct TRenderSessionState {
    bool hasSession = false;
    int interactionMode = imNormal;  // TIntMode
    bool hotTrackingAllowed = true;   // renderer's "allowHotTracking" and the editing option
    bool dynPartsHighPrio = false;    // "dynPartsIntMode" is "highPrio"
    bool generatedSubFile = false;    // the session edits a generated path or spring part
    bool collectMode = false;         // snap-collect mode
    const std::vector<TLDLineBase*>* nestedPath = nullptr;  // lines of the nested editing path
    // References excluded from nesting: nested picking takes them whole (compared, never used).
    std::vector<const TLDLineBase*> nestExcluded;
    int selectionStamp = -2;          // -2: no selection shown
    int hiddenStamp = -2;             // -2: hidden lines not honoured
    const TLDrawColor* workingColor = nullptr;
    const TLDLineBase* hotLine = nullptr;  // the session's hot object's line (drawn in the hot colour)
    // The hot line's group on the session's active layer: its members carry hotGroupMark in
    // groupMark and the group in groupSet (compared, never used). Null: no group lights up.
    const void* hotGroup = nullptr;
    int32_t hotGroupMark = -1;
    bool showSnapInfo = false;             // the editing option: the subfile's own snap metas drawn and picked
};

// How the lists are built and drawn (updateOptions).
struct TRenderListOptions {
    bool useVbo = false;
    bool conEdgesGeo = false;
    bool conEdgesVert = false;
    bool alphaTransparency = true;
    bool drawEdges = true;
    bool drawConEdges = true;
    bool showSelection = false;
    bool selByEdges = false;
    bool msaa = false;
    bool smoothEdges = false;
    bool hotTracking = false;
    bool nested = false;
    bool animationMode = false;
    bool ghostDynContent = false;
    bool collectMode = false;
};

// Replaces the library's "drawEdges" and "aaKind" (the exporter sets it).
struct TRenderOptionsOverride {
    int32_t drawEdges = 1;
    int32_t aaKind = 0;
};

// The working part as a helper previews it: a subfile, or a template line of another kind
// drawn as the preview object. The edit layer's working part converts to it.
struct TRenderWorkPart {
    TLDSubFile* subFile = nullptr;       // not owned
    TLDLineBase* previewLine = nullptr;  // not owned; drawn when there is no subfile
    bool operator==(const TRenderWorkPart& o) const { return subFile == o.subFile && previewLine == o.previewLine; }
    bool operator!=(const TRenderWorkPart& o) const { return !(*this == o); }
};

class TLDSubFileRenderHelper {
public:
    struct Flags {
        bool editorView = false;      // belongs to an editing view of a session
        bool largeLists = false;      // reserve large capacities
        bool useSessionState = false; // a non-editor helper honours hidden lines and animation mode
    };

    TLDSubFileRenderHelper(TLDSubFile* subFile, Flags flags);
    // A helper of the working-part preview: assignWorkPart first.
    TLDSubFileRenderHelper(const TRenderWorkPart& part, Flags flags);
    ~TLDSubFileRenderHelper();
    TLDSubFileRenderHelper(const TLDSubFileRenderHelper&) = delete;
    TLDSubFileRenderHelper& operator=(const TLDSubFileRenderHelper&) = delete;

    // ---- set-up by the owner ----
    TLDSubFile* subFile() const { return subFile_; }
    void setSubFile(TLDSubFile* subFile);
    // The library's "LDraw" settings (a snapshot); without one the defaults.
    void setSettings(std::shared_ptr<const TLDrawSettings> settings);
    void setOptionsOverride(const TRenderOptionsOverride* override);  // copied; null: none
    void setRendererHasVbo(bool on) { rendererVbo_ = on; }
    void setSessionState(const TRenderSessionState& state) { session_ = state; }
    const TRenderSessionState& sessionState() const { return session_; }
    void setFixedColor(const TLDrawColor* color) { fixedColor_ = color; }
    // The working part's preview object when the working part has no subfile: the drawing code
    // draws it in place of the lists. Not owned; null: none.
    void setDrawObject(TLDLineBase* object) { drawObject_ = object; }
    TLDLineBase* drawObject() const { return drawObject_; }
    // ---- the working part ----
    // Nothing when the helper shows that working part already; else assignWorkPart and the
    // lists start again.
    void setWorkPart(const TRenderWorkPart& part);
    // Keeps a copy of the part: the subfile becomes its subfile, the draw object its preview
    // line when it has no subfile.
    void assignWorkPart(const TRenderWorkPart& part);
    // Forgets the working part (and its preview object) and shows subFile.
    void releaseCache(TLDSubFile* subFile);
    // The working part shown; null when the helper shows no working part.
    const TRenderWorkPart* workPart() const { return workPart_.get(); }
    void setBaseMatrix(const TMatrix& m);
    const TMatrix& baseMatrix() const { return baseMatrix_; }
    void setView(const TMatrix& projection, double clipDistance);
    void setTrackSelBounds(bool on) { trackSelBounds_ = on; }
    void setPreviewSelMove(bool on, const TMatrix& move);
    bool previewSelMove() const { return previewSelMove_; }
    void setEdgeMaxVisDepth(int32_t depth) { edgeMaxVisDepth_ = depth; }
    void setStepLimit(int32_t step) { stepLimit_ = step; }
    int32_t stepLimit() const { return stepLimit_; }

    // ---- staleness and rebuild ----
    // The colour that stands for 16 under the current state.
    const TLDrawColor* colorFor16() const;
    // Rebuilds the lists when they are stale or the colour of 16 changed, else walks again the
    // lines that changes marked; answers whether the lists are complete.
    bool refresh();
    // A change heard through the render hook: marks what it touches (see the top).
    void takeChange(const TLDChange& change);
    // Lines marked for the next refresh.
    int markedLineCount() const { return int(dirtyRoots_.size()); }
    // Of the last refresh that only walked marked lines: the groups whose items changed
    // (-1 after a whole rebuild).
    int32_t groupsRebuilt() const { return groupsRebuilt_; }
    // Makes the lists stale (and empties them; every mesh's cached group slot goes stale).
    void invalidate();
    // invalidate, then frees the pooled records and groups.
    void clearAll();
    bool stale() const { return stale_; }
    bool complete() const { return complete_; }
    int32_t rebuildTally() const { return rebuildTally_; }
    // Changes with every change of what the lists hold (a rebuild, marked lines walked again).
    int64_t contentStamp() const { return contentStamp_; }
    // A notification of the hub: kind code, the message's value and subfile (when it has one),
    // and the session's current step for kind 64. Answers whether the owner must be redrawn.
    bool onNotify(int kind, int value, const TLDSubFile* messageSubFile, int currentStep,
                  bool messageForOwnSession);
    // The kinds onNotify wants under the flags.
    std::vector<TNotifyKind> subscribedKinds() const;
    const TRenderListOptions& options() const { return options_; }
    void updateOptions();

    // ---- the content walk's protocol ----
    void enterLine(TLDLineBase* line, bool collectHighlights);
    // With a tester (pick walks): the walk path is copied into the pick path when the tester
    // has a new hit, see pick.
    void leaveLine(TLDLineBase* line, THitTester* tester = nullptr);
    TRenderListItem* addMesh(TRenderMesh* mesh, const TMatrix* matrix, const TLDrawColor* color);
    TRenderListItem* addPlaceholder(const TRenderPlaceholder* placeholder, const TMatrix* matrix);
    TRenderListItem* addMetaItem(TLDLineBase* metaLine, const TMatrix* matrix);
    void addHighlightRef(TLDLineBase* line, const TMatrix* matrix);
    void pushCollectId(int32_t id);
    // The walk tells which line of the root subfile it walks (null between them) and every
    // other subfile it meets, so that changes there mark that line.
    void setWalkRoot(TLDLineBase* line) { walkRoot_ = line; }
    void noteReached(const TLDSubFile* subFile);
    void setGhost(bool on) { ghost_ = on; }
    bool ghost() const { return ghost_; }

    // What the content walk reads.
    bool editorView() const { return flags_.editorView; }
    int32_t hiddenStamp() const { return session_.hiddenStamp; }
    int32_t selStamp() const { return session_.selectionStamp; }
    intptr_t excludedTag() const { return excludedTag_; }
    void setExcludedTag(intptr_t tag) { excludedTag_ = tag; }
    const std::vector<TLDLineBase*>& walkPath() const { return walkPath_; }
    TLDLineBase* pinnedLine() const { return pinnedLine_; }
    TLDLineBase* currentLine() const { return currentLine_; }
    const std::vector<int32_t>* collectIds() const { return collectIds_.get(); }
    // The path recorded to the pick's hit (none outside a pick); a saved one is put back when
    // the tester's saved hit is restored.
    std::vector<TLDLineBase*>* pickPath() const { return pickPath_; }

    // ---- generated content (path and spring parts) ----
    // The subfiles the walk is inside, the root first: a part deeper than the root is drawn as
    // a reference inside another subfile.
    void pushSubFile(const TLDSubFile* subFile) { subFileStack_.push_back(subFile); }
    void popSubFile() {
        if (!subFileStack_.empty())
            subFileStack_.pop_back();
    }
    const TLDSubFile* topSubFile() const { return subFileStack_.empty() ? nullptr : subFileStack_.back(); }
    // The handles of the content (path points, anchors) are drawn and picked: in an editing
    // view, for the part the view edits, not for one drawn as a reference inside another.
    bool handlesShown(const TLDSubFile* content) const {
        return flags_.editorView && content == subFile_ && subFileStack_.size() <= 1;
    }
    // A handle under the pointer wins over the part's caps and skins, even nearer ones.
    bool handlePrecedence() const { return handlePrecedence_; }
    void setHandlePrecedence(bool on) { handlePrecedence_ = on; }
    // Set while the caps and skins of generated content are walked (to the precedence value).
    bool generatedContent() const { return generatedContent_; }
    void setGeneratedContent(bool on) { generatedContent_ = on; }

    // ---- the lists ----
    int groupCount(TRenderListKind kind) const { return groupsUsed_[kind]; }
    const TRenderListGroup& group(TRenderListKind kind, int i) const { return *groups_[kind][size_t(i)]; }
    int itemCount() const { return itemsUsed_; }
    const TRenderListItem& item(int i) const { return *itemPool_[size_t(i)]; }
    const std::vector<TRenderListItem*>& transparentItems() const { return transparentItems_; }
    const std::vector<TRenderListItem*>& placeholderItems() const { return placeholderItems_; }
    const std::vector<TRenderListItem*>& metaItems() const { return metaItems_; }
    const std::vector<THighlightRef>& highlightRefs() const { return highlightRefs_; }

    // ---- picking ----
    // Walks the subfile's content against the tester (which keeps the nearest hit). path gets
    // the reference lines from this subfile down to the selectable line of the nearest hit: the
    // innermost one lying in this subfile or in a model open in an edit session (in the
    // non-nested mode only the top-level reference). False without a subfile or without a hit.
    // stats (optional) tells what the walk entered and may turn its bounds test off.
    bool pick(THitTester& tester, std::vector<TLDLineBase*>& path, TPickWalkStats* stats = nullptr);
    // The resets of pick without the walk, for callers that walk themselves.
    void beginPick(std::vector<TLDLineBase*>& path);

    // ---- preparing a frame ----
    bool needTransform() const { return needTransform_; }
    bool needSort() const { return needSort_; }
    void setNeedSort() { needSort_ = true; }
    void setNeedTransform() { needTransform_ = true; }
    // Brings finalMatrix, visibility and the selection bounds of every item up to date.
    void updateInstances();
    // The transparent items (and the nested helper's) by depth, farthest first.
    void sortTransparent(const TLDSubFileRenderHelper* nested);
    int sortedCount() const { return depthSorter_.count(); }
    TRenderListItem* sortedItem(int i) const { return depthSorter_.valueAt(i); }
    // True when the item is selected under the current stamp.
    bool isSelected(const TRenderListItem& item) const;
    // Whether a top-level line draws in the hot colour: it is the hot line or, with hot
    // tracking, a member of the hot line's group.
    bool isHotLine(const TLDLineBase* line) const;
    // The highlight of an item: -1 hot (its line or a member of the hot group), 1 selected, 0.
    int highlightOf(const TRenderListItem& item) const;
    // The pixel rectangle of the projected selection bounds in a w x h viewport
    // ({x, y, width, height}, y from the top).
    void getScreenRect(int width, int height, int rect[4]) const;
    bool selBoundsEmpty() const { return selBoundsEmpty_; }
    int32_t selBoundsCount() const { return selBoundsCount_; }

    // The process-wide list generation: moves at every rebuild of any helper and at invalidate.
    static int32_t listGeneration();

private:
    TRenderListItem* newItem(const TMatrix* matrix);
    void addToGroup(TRenderListKind kind, TRenderListItem* item);
    void reserveLists();
    void rebuild(const TLDrawColor* color);
    // Drops the items of the marked lines and walks those lines again.
    void rebuildMarked(const TLDrawColor* color);
    void markLine(TLDLineBase* line);
    void markStale();
    // The working part's subfile or preview line goes away with this change.
    bool losesWorkPart(const TLDChange& change) const;
    void touchGroup(TRenderListGroup* group);
    void updateItem(TRenderListItem& item);

    TLDSubFile* subFile_;
    Flags flags_;
    std::shared_ptr<const TLDrawSettings> settings_;
    std::unique_ptr<TRenderOptionsOverride> optionsOverride_;
    bool rendererVbo_ = false;
    TRenderSessionState session_;
    const TLDrawColor* fixedColor_ = nullptr;
    TLDLineBase* drawObject_ = nullptr;
    std::unique_ptr<TRenderWorkPart> workPart_;
    TMatrix baseMatrix_;
    TMatrix projMatrix_;
    TMatrix selMoveMatrix_;
    double clipDistance_ = 0;
    bool previewSelMove_ = false;
    bool trackSelBounds_ = false;
    bool selBoundsEmpty_ = true;
    bool needSort_ = true;
    bool needTransform_ = true;
    bool ghost_ = false;
    bool stale_ = true;
    bool complete_ = false;
    int32_t generation_ = -1;  // list generation of this helper's groups (mesh slot caches)
    bool partialWalk_ = false; // rebuildMarked runs: groups of a mesh may exist already
    TLDLineBase* walkRoot_ = nullptr;
    // Subfiles met by the walk -> the root lines whose walk met them (never dereferenced).
    std::unordered_map<const TLDSubFile*, std::vector<TLDLineBase*>> reachedBy_;
    std::vector<TLDLineBase*> dirtyRoots_;
    std::vector<TRenderListGroup*> touchedGroups_;
    int32_t groupsRebuilt_ = -1;
    int32_t selBoundsCount_ = 0;
    const TLDrawColor* builtColor_ = nullptr;
    float selBounds_[4] = {0, 0, 0, 0};  // minX, maxX, minY, maxY
    int32_t stepLimit_ = 0;
    intptr_t excludedTag_ = -1;
    std::vector<TLDLineBase*> walkPath_;
    std::vector<TLDLineBase*>* pickPath_ = nullptr;
    std::vector<const TLDSubFile*> subFileStack_;
    bool handlePrecedence_ = true;
    bool generatedContent_ = false;
    TLDLineBase* pinnedLine_ = nullptr;
    TLDLineBase* currentLine_ = nullptr;
    std::unique_ptr<std::vector<int32_t>> collectIds_;
    std::vector<std::unique_ptr<TRenderListItem>> itemPool_;
    int32_t rebuildTally_ = 0;
    int64_t contentStamp_ = 0;
    int32_t itemsUsed_ = 0;
    std::vector<TRenderListItem*> transparentItems_;
    std::vector<TRenderListItem*> placeholderItems_;
    std::vector<TRenderListItem*> metaItems_;
    std::vector<std::unique_ptr<TRenderListGroup>> groups_[kRenderListKinds];
    int32_t groupsUsed_[kRenderListKinds] = {0, 0, 0, 0};
    TSortedKeyMap<float, TRenderListItem*, sortedkeys::Ascending> depthSorter_;
    std::vector<THighlightRef> highlightRefs_;
    TRenderListOptions options_;
    int32_t edgeMaxVisDepth_ = 0;
};
