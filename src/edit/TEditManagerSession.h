// The editing state of one subfile: its selection, its undo history and the operations that
// turn a command into one undoable change group. Every edit goes through commitChange, which
// applies the group and announces it; undo and redo never rebuild groups.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "app/TNotifyHub.h"
#include "edit/TChangeList.h"
#include "edit/TEditFrame.h"
#include "edit/TEditMirror.h"
#include "edit/THotIntObj.h"
#include "edit/TScriptSessionOps.h"
#include "edit/TSteppingPresets.h"
#include "foundation/TBoundVolume.h"
#include "foundation/TEditModes.h"
#include "foundation/TMatrix.h"
#include "foundation/TString.h"
#include "ldraw/model/TGeneratorBase.h"
#include "ldraw/model/TLDChangeHook.h"

class TGeneratorBase;
class TTemplateUse;
class TClipboardOptions;
class TEditorView;
class TGuiWidget;
class TStringList;
struct TPasteTarget;
class TInsertTarget;
class THideList;
class TSessionSelection;
class TEditSelection;
class TSelGroupSet;
class TSessionInfoSource;
class TSnapPropsObj;
class TSubFileAddRecord;
class TPathPointMetaLine;
class TPathPointPropsMutation;
struct TPathCapProps;
struct TPathPointProps;
struct TPathSkinProps;
struct TSpringCapProps;
struct TSpringSectionProps;
class TLDFile;
class TLDSubFile;
class TLDLineBase;
class TLDrawColor;
class TLDRefChain;

// The hint of the insert command while there is no working part.
inline constexpr const char* noWorkPartHint =
    "No working part yet: click a part in the part bin, or Shift+click one in the model.";

// Every subfile referenced below top, once each, top itself not (cycles end the walk).
void collectSubFilesBelow(const TLDSubFile* top, std::vector<TLDSubFile*>& out);


class TEditManagerSession : public TNotifyClient, private TLDChangeHook {
public:
    explicit TEditManagerSession(TLDSubFile* subFile);
    ~TEditManagerSession() override;

    TLDSubFile* subFile() const { return subFile_; }
    TEditSelection* selection() const;
    TSessionSelection* sessionSelection() const { return selection_.get(); }
    TIntMode intMode() const { return intMode_; }
    // Posts kind 74 on a change.
    bool setIntMode(int mode) { return setIntMode(mode, false, true); }
    TToolMode toolMode() const { return toolMode_; }
    // ---- steps: step n holds the lines after the line ending step n - 1 up to the line ending
    // step n; the last step has no ending line. The current step starts at the last one.
    int getStepCount() const;
    // 0 in nested mode when new lines go to another subfile than the session's (the target
    // subfile); else the current step, the last one until it is set (1, not stored, while the
    // file is still being read).
    int getCurStep();
    // The subfile new lines and step operations address: the main line's subfile when the
    // working part is a line inserted beside the selected line and the selection holds at most
    // one line or has not changed since the working part was set; else the nest destination.
    TLDSubFile* getTargetSubFile();
    bool selChangedSinceWorkPart() const { return selChangedSinceWorkPart_; }
    // Clamped to 1 .. the step count; false when it stays. Posts kind 64 and drops the
    // selected lines after the step.
    bool setCurStep(int step, bool byUser);
    // relative: step is added to the current one; else -1 is the last step.
    bool gotoStep(int step, bool relative, bool byUser);
    // The step holding the first line of the main item's chain (a group item: of its group's
    // main item) becomes current; false for an empty selection or content other than a model.
    bool gotoSelectionStep();
    // A new step line where the current step ends (atCurrent) or at the end; one entry.
    bool insertStep(bool atCurrent);
    bool deleteStep();
    // The property dialog of the step line that ends the current step; false for the last step.
    bool editStep();
    // A step line before the first selected line of the insertion target (the nest destination
    // in nested mode), so that it starts a new step; one entry.
    bool insertStepAtSelection();
    // The view orientation of the current step: the editing manager's "defStepRotOri", then the
    // rotation of every step line ending steps 1 up to the current one, scaled by (1, -1, -1).
    // Cached until the step or the step lines change; false in animation mode.
    bool getStepRotation(TMatrix& out);
    void dropStepRotation() { stepRotCache_.reset(); }
    // Degrees of one rotation step: the selected rotation stepping preset of the editing
    // manager, else the step set here.
    double getRotStep() const;
    // The frequency (steps between two major ticks) of that preset; 1 without one.
    int getRotStepKind() const;
    void setRotateStep(double degrees) { rotateStep_ = degrees; }
    int stepRotateIndex() const { return stepRotateIndex_; }
    // Clamped to the manager's rotation presets; viewStateSource becomes 3 and kind 69 is posted.
    bool setStepRotateIndex(int index);

    // ---- the history
    int historyCount() const { return int(history_.size()); }
    int historyPos() const { return historyPos_; }
    TChangeList* historyAt(int i) const { return history_[size_t(i)].get(); }
    // Takes the group over, applies and records it.
    void commitChange(std::unique_ptr<TChangeList> group);
    // Records a group whose items are already applied.
    void pushAppliedChange(std::unique_ptr<TChangeList> group);
    void commitAndRefresh(std::unique_ptr<TChangeList> group);
    // Lines still being placed (a paste, duplicates) are the newest step: undo takes them out
    // first, and nothing is redone while they wait.
    bool undo();
    bool redo();
    void deleteRedoTail(int from);
    void purgeHistory(const TLDFileList& files);
    // The subfile leaves its file: undo entries and selected items reaching its lines go.
    void forgetSubFile(const TLDSubFile* subFile);
    size_t historyBytes() const;
    // After an edit: the insertion context from the main selected line.
    void refreshAfterChange(bool pickWorkPart);
    // Kind 86 at once: the subfile's content changed outside the history (a generator's
    // settings written); listeners see the subfile as changed. Nothing is recorded.
    void collectPendingChanges();
    TLDSubFile* mainLineSubFile() const { return mainLineSubFile_; }
    const std::vector<TLDLineBase*>& mainLinePath() const { return mainLinePath_; }

    // ---- nested mode (TEditNestTarget.cpp): new lines go to nestInsertSubFile, reached from
    // the session's subfile through the reference lines of nestInsertPath. restoring: a mode
    // from a saved state (2 and 3 become 1). False when the mode stays.
    bool setIntMode(int mode, bool restoring, bool notify);
    TIntMode lastPlainIntMode() const { return lastPlainIntMode_; }
    bool canNest() const;
    // Another subfile below this one has a session and is not part level.
    bool hasNestableSubFiles() const;
    TLDSubFile* nestInsertSubFile() const { return nestInsertSubFile_; }
    const std::vector<TLDLineBase*>& nestInsertPath() const { return nestInsertPath_; }
    // ask: outside nested mode, confirm nesting a flat model; the destination then starts at
    // the session's subfile. Posts kind 71 when the destination changed.
    bool setNestInsertTarget(TLDSubFile* subFile, const std::vector<TLDLineBase*>* path, bool ask);
    // In nested mode the main item's subfile becomes the destination; else nested mode starts
    // when the main item references a nestable subfile.
    bool setNestInsertDestination();
    bool endNestedMode();
    // Excluding takes the references through which the selected lines are reached, including
    // the selected lines themselves; the selection is cleared and kind 72 posted.
    bool setNestExclusion(bool include);
    void addToNestExclusion(const std::vector<TLDLineBase*>& lines);
    bool clearNestExclusion();
    void excludeDynamicFromNest();
    const std::vector<TLDLineBase*>* nestExclusion() const { return nestExclusion_.get(); }
    bool isNestExcluded(const TLDLineBase* line) const;
    // The subfile new lines go to with the chain to it (empty for the session's subfile);
    // outside nested mode the session's subfile.
    TLDSubFile* getInsertTarget(std::vector<TLDLineBase*>& chain) const;
    // A temporary destination for an insertion given an explicit place; pop restores.
    void pushInsertTarget(const std::vector<TLDLineBase*>& path, TLDSubFile* subFile);
    void popInsertTarget();
    // The matrix that expresses the session's space in dest's, reached through chain.
    bool nestingMatrix(const std::vector<TLDLineBase*>& chain, const TLDSubFile* dest, TMatrix& out) const;
    // Replaces the selection by the lines, each reached through chain, and by the paths of stay
    // whose line is still present (lines a move had to leave where they were).
    void selectThrough(const std::vector<TLDLineBase*>& lines, const std::vector<TLDLineBase*>& chain, int reason,
                       const std::vector<TLDRefChain>* stay = nullptr);
    // The destination pushInsertTarget saved: its subfile and chain (null when none is saved).
    TLDSubFile* savedInsertSubFile() const { return savedInsertSubFile_; }
    const std::vector<TLDLineBase*>* savedInsertPath() const { return savedInsertPath_.get(); }
    // Kinds 54 and 55 for lines an edit added: each line that makes a working part, each
    // colour the first time it is met.
    void announceInsertedLines(const std::vector<TLDLineBase*>& lines);

    // ---- the edit guard: refuses (with its message when report) outside modes 1 and 2, and
    // with needsPosition when the main item has no editable placement; silently while a tool
    // mode is under way or the file is loading
    bool checkEditAllowed(bool needsPosition, bool report, bool editablePos);
    // The same for the finishing step of the tool mode in progress (a drop, a manipulator
    // release, a picked place): any tool mode passes.
    bool checkToolEditAllowed(bool needsPosition, bool report, bool editablePos);

    // ---- loading: a session of a file still being read stays in mode 4 with the asked mode
    // parked; setLoading (false) applies it and posts kind 59 (58 when loading starts).
    // queued: at the next idle pass. The first load's end also moves the windows, which took
    // step 1 while the file was read, to the last step (kind 64).
    bool loading() const { return loading_; }
    void setLoading(bool loading, bool queued);
    bool firstLoadPending() const { return firstLoadPending_; }
    int parkedIntMode() const { return parkedIntMode_; }
    // Made in memory rather than read.
    bool newDocument() const { return newDocument_; }
    // ---- the missing-files report: due once loading ends or the session first becomes
    // current while the library's "reportMissing" is on; the manager's poll shows it.
    bool missingReportPending() const { return missingReportPending_; }
    bool missingReportDone() const { return missingReportDone_; }
    void setMissingReportDone() { missingReportDone_ = true; }
    // Without force at most once, and only when something is missing. Answers whether the
    // overview ended with a choice.
    bool reportMissingFiles(bool force);
    void checkPendingMissingReport();
    bool activated() const { return activated_; }
    // ---- interaction modes
    bool canUseIntMode(int mode) const;
    // 1 (normal editing) for model and part content, else 0.
    int defaultEditMode() const;
    // As canNest, and the installed animation query must agree.
    bool canAnimate() const;
    // leave: from mode 3 back to the last plain mode; else into mode 3.
    bool toggleAnimationMode(bool leave);
    // The hint of the tool mode and the selection's visibility (kind 65 on a change).
    void updateModeHint();
    // The same after an undone group; while change items still revert, once they are through.
    void updateModeHintAfterUndo();
    // viewStateSource becomes 3 and kind 75 carries the code.
    void requestInfoUpdate(int code);
    void setUseBufExChg(bool on);
    // The subfile shows the current step again (what buffer exchange hides), after an edit.
    void refreshStepView();
    // The selection's main line has a placement, respectively an editable (movable) one; false
    // without a main line.
    bool mainItemHasPosition();
    bool mainItemHasProps();
    // The selection follows the tool: tool mode 3, 4, 7 or 9, a main line with an editable
    // placement, and the pointer not over a source window.
    bool canUseMainItemProps();

    // ---- editing operations
    void transformSelection(const TMatrix& m, bool moveCustomCenter);
    bool rotateSelection(int axis, int direction);
    // The main item takes the grid frame's orientation at its place; the rest turns along.
    // False with a custom centre or without a main item.
    bool resetSelectionRotation();
    // plane: a grid plane or gpAll. eachItem: every selected position snaps (answers true when
    // a group was committed); else the selection moves by the snap of its centre.
    bool snapSelectionToGrid(int plane, bool eachItem);
    // Selected references to redirected parts ("~Moved to", aliases) refer to the part at the
    // end instead, with its correction matrix and colour folded in; one compound entry.
    bool removeRedirections();
    // Asks reveal to show the main selected line's part; when it cannot, says that the part
    // bin does not hold it. False without such a part or when it was not revealed.
    bool showMainPartInBin(const std::function<bool(TLDSubFile*)>& reveal);
    void setSelectionColor(TLDrawColor* color);
    // Every selected reference line refers to target afterwards; with a colour also recoloured
    // (one compound entry).
    void replaceSelectedParts(TLDSubFile* target, TLDrawColor* color);
    // Deletes the selected lines of the session's subfile (one entry, kind 88).
    bool deleteSelection();
    // Puts the lines (parsed, not yet in a file) into the session's subfile at index (-1: the
    // end) and selects them; one entry of kind 87. Answers the lines placed.
    std::vector<TLDLineBase*> insertLines(std::vector<std::unique_ptr<TLDLineBase>> lines, int index);
    // The selection centre: the custom centre, else the main item's position.
    bool getSelectionCenter(TPoint3& out);

    // ---- clipboard (TEditClipboard.cpp): copy puts the selected lines' texts on the system
    // clipboard; a paste at a target is one undo entry, a paste at the insertion point with a
    // visible line enters tool mode 9 until finishPastePlacement commits (or drops) it
    bool copySelection();
    TString selectionClipboardText();
    // pickPoint: tool mode 10 picks the insertion point first.
    bool paste(bool pickPoint, const TPasteTarget* target);
    bool pasteText(const TString& text, const TPasteTarget* target);
    bool pasteFileRefs(const TStringList& names);
    bool finishPastePlacement(bool cancel);
    TChangeList* pendingPlaceGroup() const { return pendingPlaceGroup_.get(); }
    // The place picked for the next insertion: a copy of the target (null drops it). Placing
    // pasted or duplicated lines and ending a tool mode drop it.
    void setInsertOverride(const TInsertTarget* target);
    const TInsertTarget* insertOverride() const { return insertOverride_.get(); }
    // The active editing window's view when it shows this session, else null.
    TEditorView* getActiveView() const;
    // ---- group clean-up (TGroupLayers.cpp): asks, then removes the unused group metas of the
    // subfile tree as one entry
    bool removeUnusedGroupInfo();
    // ---- tool modes (TEditToolModes.cpp): ends the operation in progress, ending in mode 0
    // (mode 0 itself: clears the selection). False for a mode it cannot end.
    bool cancelToolMode();
    // The status hint of the tool mode; a change posts kind 65.
    const TString& modeHint() const { return modeHint_; }
    void setModeHint(const TString& text);
    // The environment's busy text, else the mode hint; false when both are empty.
    bool getHintText(TString& out) const;
    // ---- the document-info panel (TEditInfoSource.cpp): the content level (TContentLevel)
    // of the subfile, and a new table for it from the maker the view layer installed; out is
    // left as it is for a part, an unknown kind or a level without a maker. The caller owns it.
    int contentLevel() const;
    void createInfoSource(std::unique_ptr<TSessionInfoSource>& out);
    // ---- mirroring (TEditMirror.cpp): one entry of the matrix changes and the counterparts
    TMirrorOptions& mirrorOptions() { return mirrorOptions_; }
    bool mirrorSelection();
    bool mirrorSubFile();
    // A line (path null: its own matrix) or the last line of a path placed by absolute.
    void addMirrorItems(const TMirrorOptions& options, TLDLineBase* line, const TLDRefChain* path,
                        const TMatrix* absolute, std::unique_ptr<TChangeList>& matrices,
                        std::unique_ptr<TChangeList>& refs, const TPoint3* centre);
    bool commitMirrorGroups(std::unique_ptr<TChangeList> matrices, std::unique_ptr<TChangeList> refs);
    // ---- submodels (TEditSubmodels.cpp)
    bool moveSelectionToNewSubFile();
    bool inlineSelection();
    bool makeMainSubFile();
    bool confirmMPDSubFileOp(const TString& question);
    // ---- moving lines (TEditNesting.cpp): each chain's last line leaves its subfile and a copy
    // placed as before (absolute matrix, inherited colour resolved) goes to the end of the
    // current step of the session's subfile; references to oldSubFiles[j] in the copies refer to
    // newSubFiles[j]. One entry; false when nothing moved.
    // replaceEverywhere: every other reference of the file to oldSubFiles[j] follows as well.
    // In nested mode the copies go to the nest destination. Lines without a matrix reached
    // through references are placed by the references' matrices.
    bool moveLinesToTarget(const std::vector<TLDRefChain>& chains, const std::vector<TLDSubFile*>* oldSubFiles,
                           const std::vector<TLDSubFile*>* newSubFiles, bool replaceEverywhere = false);
    bool moveSelectionToTop();
    // ---- embedding and detaching (TEditEmbed.cpp): the file-level step stays on undo
    bool embedSelection();
    bool detachSelection();

    // ---- session commands (TSessionCommands.cpp): grouping needs an active grouping layer
    // (reported when asked), ungrouping and ending groups work in modes 1 and 2
    bool checkGroupingEnabled(bool report);
    bool newGroupFromSelection();
    bool endGroupIntoSelection();
    bool endAllGroups();
    // ---- group commands (TGroupCommands.cpp). The one selected group (no plain item) takes
    // the selection centre as its custom centre, or loses it with reset; one entry of kind 99.
    bool setGroupCenter(bool reset);
    // Rebuilds (update) or dissolves the cap groups of generated content; no undo entry.
    bool updateAutoGroups(bool update);
    // Once, when the session's content is loaded: a generated subfile's end groups are built.
    void queryGeneratorOnce();
    // The other selected items join the first selected group; one entry.
    bool addSelectionToGroup();
    // Animation mode: the drawn flag of every line of the set and its nested sets.
    void setGroupLinesVisible(TEditSelection& set, bool visible, bool& changed);
    // The group properties dialog: name and layers (kind 100) and the selection's placement
    // (kind 89) as one compound entry.
    void applyGroupProps(TSelGroupSet* set, const TString& name, uint32_t layers, const TMatrix& matrix,
                         const TPoint3* centre);
    // Whether every selected line is hidden (false for an empty selection).
    bool isSelectionHidden();
    // The dropped hides' lines become the selection when it is empty.
    bool undoLastHide();
    bool undoAllHides();
    // The session's subfile for an empty name or its own (ignoring case), else the first
    // subfile it uses, directly or further down, of that name; null when none.
    TLDSubFile* findSubFileByName(const TString& name) const;
    // ---- script edits (TScriptEdits.cpp): in modes 1 and 2 each change is applied at once into
    // the pending script group, which flushScriptChanges records as one entry (kind 108); in
    // animation mode matrix and colour only override the line for the animation. Indexes count
    // the present lines; -1 or past the end appends, any other negative is refused.
    bool addToScriptGroup(std::unique_ptr<TChangeList> group);
    void flushScriptChanges();
    void clearScriptFlags();
    TChangeList* scriptGroup() const { return scriptGroup_.get(); }
    bool scriptMatrixChanged() const { return scriptMatrixChanged_; }
    bool scriptColorChanged() const { return scriptColorChanged_; }
    bool scriptViewChanged() const { return scriptViewChanged_; }
    // A script applied a camera to one of the session's views.
    void setScriptViewChanged() { scriptViewChanged_ = true; }
    bool setLineMatrix(TLDLineBase* line, const TMatrix& matrix);
    bool setLineColor(TLDLineBase* line, TLDrawColor* color);
    int scriptAddNewLines(TLDSubFile* subFile, int index, const TString& text, TLDLineBase** lastLine);
    // Animation mode only: the drawn flag of the line, or of every line of the set.
    bool setLineVisible(TLDLineBase* line, bool visible);
    bool setSelectionVisible(TEditSelection* set, bool visible);
    // Every line of the set and its nested sets.
    bool setSelectionLinesColor(TEditSelection* set, TLDrawColor* color);
    // The set's placement: its centre placement (the main line's absolute placement, with the
    // custom centre's position when one is set); in animation mode the one stored for it. False
    // (identity) without a main line.
    bool getSelectionMatrix(TEditSelection* set, TMatrix& out, bool animation);
    // The set's placement becomes matrix: every line with a placement moves by the rigid motion
    // that takes the set's placement there (without a custom centre the main line takes matrix
    // exactly). Modes 1 and 2: placement changes in the pending script group, lines already in
    // place left out; mode 3: the set stores matrix and its lines are placed without history.
    // A placement a line cannot hold (lineTakesMatrix) moves nothing: false, refused set.
    bool setSelectionMatrix(TEditSelection* set, const TMatrix& matrix, bool* refused = nullptr);
    // A reference before the index-th present reference line (-1 or past them: the end); other
    // negative indexes, names holding line breaks and matrices a new line cannot hold
    // (matrixWritable) are refused (null).
    TLDLineBase* scriptAddNewRef(TLDSubFile* subFile, int index, const TString& fileName, TLDrawColor* color,
                                 const TMatrix& matrix);
    bool scriptMoveLine(TLDLineBase* line, int index);
    bool scriptDeleteLine(TLDLineBase* line);
    // Keeps what the animation did: in animation mode while playback is paused, the placements
    // the animation gave to lines of the session's model (its submodels included) become one
    // undoable transform entry, after the session left animation mode. False when refused or
    // when nothing moved ("There are no changes made in script, nothing to do.").
    bool applyAnimationResults();
    // The current animation's frame-rate question when that animation belongs to this session.
    bool askAnimationFps();
    // ---- property dialogs (TPropertyMutations.cpp): the changed parts of the main selected
    // line as one compound entry (colour, referenced file, placement). Each entry point below
    // builds its parts and hands them to applyProps.
    // The one commit of the property dialogs: the compound (kind 0) of the parts a dialog
    // changed, each a nested group, or a single group, as one undoable entry.
    void applyProps(std::unique_ptr<TChangeList> compound);
    void applyLDRefPropsMutation(const TString& fileName, const TMatrix& matrix, int colorCode,
                                 const TPoint3* centre, bool localPlacement);
    // A snap meta's dialog: the selection placed by matrix when the meta has one, and the
    // meta's values (props, null: unchanged) as one compound entry; the meta must be the main
    // selected line.
    void applySnapMetaProps(const TMatrix& matrix, const TPoint3* centre, TLDLineBase* meta,
                            std::unique_ptr<TSnapPropsObj> props);
    void applyMarkerPropsMutation(const TString& name, bool isStatic, const TMatrix& matrix, const TPoint3* centre);
    // ---- the path and spring meta dialogs (TFlexPropsMutations.cpp): the same for their metas
    void applyPathCapPropsMutation(const TString& fileName, const TMatrix& matrix, int colorCode,
                                   const TPoint3* centre, const TPathCapProps& props);
    // Colour, file and the skin values (always, unchanged or not); the placement stays.
    void applyPathSkinPropsMutation(const TString& fileName, int colorCode, const TPathSkinProps& props);
    void applyPathPointPropsMutation(const TPathPointProps& props, const TMatrix& matrix, const TPoint3* centre);
    void applySpringCapPropsMutation(const TString& fileName, const TMatrix& matrix, int colorCode,
                                     const TPoint3* centre, const TSpringCapProps& props);
    // A new group: the other anchor (point) of the part takes the other group in the same entry.
    void applyPathAnchorPropsMutation(const TMatrix& matrix, const TPoint3* centre, int group);
    void applySpringPointPropsMutation(const TMatrix& matrix, const TPoint3* centre, int group);
    void applySpringAnchorPropsMutation(const TMatrix& matrix, const TPoint3* centre, int group);
    // Always one entry of its own, unchanged or not.
    void applySpringSectionPropsMutation(const TSpringSectionProps& props);
    // A point change committed at once; with holdNotify its group announces nkChangeListDone until the
    // holder clears it (a handle drag re-applies the answered item as it goes on).
    TPathPointPropsMutation* applyAnimationChange(TPathPointMetaLine* meta, const TPathPointProps& props,
                                                  bool holdNotify);

    // ---- hot objects: the active one is under the pointer, the current one is dragged;
    // a current object that is replaced is retired and deleted at the next purge
    THotIntObj* setHotIntObj(const THotTarget& target, int kind, TEditorView* view, std::unique_ptr<THotPath> path);
    THotIntObj* setHotFromPath(const THotPath& path);
    // Takes over an object that is neither current nor retired.
    void setActiveHotObject(THotIntObj* object);
    void setCurrentHotObject(THotIntObj* object);
    void retireCurrentHotObject();
    void purgeRetiredHotObjects();
    // Lets go of the objects targeting the GUI object; they are deleted at the next purge.
    void forgetHotTarget(const THotOwner* object);
    THotIntObj* activeHotObject() const { return activeHot_; }
    THotIntObj* currentHotObject() const { return currentHot_; }
    int retiredHotCount() const { return int(retiredHot_.size()); }
    // The current object's, else the active object's, else 1 (the selection image) with a
    // selection, else 0.
    int getPointerImage();
    // Called by a hot object that is deleted.
    void hotObjectGone(const THotIntObj* object);

    // ---- pointer tools of the editing views (TEditInsertDup.cpp): a tool mode runs until it
    // is finished or cancelled; the placing modes put their lines in first and record them as
    // one entry when finished (cancel removes them, nothing recorded)
    void enterToolMode(int mode) { setToolMode(static_cast<TToolMode>(mode)); }
    // The working part (a reference of its subfile, or a copy of its line) at matrix (null: the
    // insertion placement) in colour (null: the working colour); one entry.
    bool insertWorkPart(const TMatrix* matrix, TLDrawColor* color);
    // The insert command: two or more selected items are cloned (duplicateSelection); else the
    // working part (fromLastSession: a reference to the previous session's subfile, which
    // becomes the working part) follows the pointer in tool mode 2 until a click inserts it.
    bool insertCommand(bool fromLastSession);
    // Copies of the selected lines in place, selected; tool mode 7 until finishDuplicatePlacement.
    bool duplicateSelection();
    // Tool mode 8: a click on a place in the line order (a source-window row) puts the copies
    // there (duplicateSelectionAt). Refused without a selection or while editing is not allowed.
    bool pickDuplicatePoint();
    // Copies of the selected lines into the nest destination, placed where they are seen.
    bool duplicateNested();
    // placement (null: none) moves the copies first; force: any tool mode.
    bool finishDuplicatePlacement(bool cancel, bool force, const TMatrix* placement = nullptr);

    // ---- at a place in the line order, such as a row of the source window (TEditPlaceAt.cpp):
    // each one undo entry, ending in tool mode 0. The working part at the insertion placement;
    // copies of the selected lines where they stand; the selected lines themselves moved there
    // (the drop of a selection drag, tool mode 3; cancel only ends the mode). False when nothing
    // was added or moved.
    bool insertWorkPartAt(const TInsertTarget& target);
    bool duplicateSelectionAt(const TInsertTarget& target);
    bool placePasteBuffer(bool cancel, const TInsertTarget* target);

    // ---- the published selection centre (kind 67 when set non-silently)
    void setSelCenter(const TMatrix* matrix, const TPoint3* offset, const TPoint3* centre, bool silent);
    void refreshSelCenter(bool silent);
    const TPoint3& publishedCentre() const { return centre_; }
    const TPoint3& centreOffset() const { return centreOffset_; }
    const TMatrix& centreMatrix() const { return centreMatrix_; }
    // A selection drag starts: the selection centre in grid-frame coordinates is kept.
    void takeDragStart();
    const TPoint3& dragStartPos() const { return dragStartPos_; }
    // A selection drag entered an editing view or a source-window line list: the running drag
    // works with that widget (which takes the mouse capture) and the published centre loses
    // the preview move; in the source window it returns to where the drag started.
    void onDragTarget(TGuiWidget* target);
    // inFrame: mapped into the grid frame.
    bool getSelectionCenter(TPoint3& out, bool inFrame);
    // The main item's position (zero and false without one); mapped: through pointToWorld.
    bool getSelectionPos(TPoint3& out, bool mapped);
    // toModel: a point of the main item's space into model space (grid-relative with
    // gridRelative); else a model point (grid-relative with gridRelative) into the item's space.
    // Unchanged without a main item.
    void convertMainItemPoint(TPoint3& point, bool toModel, bool gridRelative);
    // The main item takes absolute as its placement, the others follow rigidly; one entry of
    // kind 89 (none when nothing changes). moveCustomCenter: a custom centre moves along.
    bool setMainItemMatrix(const TMatrix& absolute, bool moveCustomCenter);
    bool isStaticCenter() const;
    bool getUseStaticCenter() const { return isStaticCenter(); }
    // The main line's property dialog (a group's for a group item); false without a main
    // item, else the dialog's result when wantResult and true otherwise.
    bool editMainItemProps(bool wantResult);
    // The property dialog that fits: a hot object's own, else the main item's, else (nothing
    // selected) the file header's.
    bool editProperties();
    // A middle press in an editing view: the dialog of the dragged object, else of the one under
    // the pointer, else the main item's; false when none of them had one.
    bool handleClick();
    // ---- the file header (TEditHeader.cpp)
    // The header dialog for the session's subfile. automatic: offered for a new file, as the
    // editing setting sfHeaderDlgShowKind says (true without a dialog when it says no);
    // otherwise always shown. Unless onSave the edit guard must allow editing.
    bool showHeaderDialog(bool automatic, bool onSave);
    // The subfile takes the values as one undoable change group (none when nothing a save
    // writes changed); false, nothing changed, for a subfile that takes no header. alsoApply
    // (a generator's header page) writes its own values inside the same group.
    bool applyHeaderValues(const TTemplateUse& values, const std::function<void()>& alsoApply = {});
    // A new file whose header was not confirmed yet.
    bool pendingHeader() const { return pendingHeader_; }
    bool setUseStaticCenter(bool on);
    // One entry of kind 94.
    void moveSelectionCenter(const TPoint3& vector, bool relative);
    bool stepSelectionCenter(int axis, int direction);
    void commitPublishedCentre();
    bool resetCustomCentre();
    // Recomputes the bounds of the selected lines; answers (and keeps) whether none contributed.
    bool resetSelectionGrid();
    const TBoundBox& selBounds() const { return selBounds_; }
    bool selBoundsDirty() const { return selBoundsDirty_; }

    // ---- insertion placement (kind 70 on a change)
    void getInsertPlacement(TMatrix& out) const;
    const TPoint3& insertPos() const { return insertPos_; }
    const TMatrix& insertOri() const { return insertOri_; }
    bool insertOriSet() const { return insertOriSet_; }
    // The placement rotation before the first explicit set in the current tool mode.
    const TMatrix& insertOriBase() const { return insertOriBase_; }
    void setInsertOrientation(const TMatrix& m, bool refreshCentre, bool explicitSet);
    void setInsertFromMatrix(const TMatrix& m, bool direct);
    void setInsertPlacement(const TPoint3& pos, const TMatrix& ori);
    bool insertFromSelection();
    void resetInsertPlacement();
    void insertFromWorkPart();
    bool mainItemPlacement(TPoint3& pos, TMatrix& ori, bool inFrame);
    bool workPartShowable() const;

    // ---- saved view state: bracketed properties ("[intMode=editNorm] [editPinWanted=true] ...");
    // reading keeps the current value for a missing or unreadable key
    void stateIO(TString& text, bool reading);
    // Nothing once initialised; else copied from the other session, or read from the editing
    // manager's stored record ("last" or "def" as the settings say).
    void initViewState(TEditManagerSession* other);
    // The view state's defaults; the stepping presets are the editing manager's defaults.
    void resetViewState();
    void copyViewState(const TEditManagerSession& other);
    int viewStateSource() const { return viewStateSource_; }
    void setViewStateSource(int source) { viewStateSource_ = source; }
    int snapMode() const { return snapMode_; }
    bool editPinWanted() const { return editPinWanted_; }
    void setEditPinWanted(bool on) { editPinWanted_ = on; }
    bool editRectWanted() const { return editRectWanted_; }
    bool selGridWanted() const { return selGridWanted_; }
    void setSelGridWanted(bool on) { selGridWanted_ = on; }
    void setEditRectWanted(bool on) { editRectWanted_ = on; }

    // ---- grid frame and moves by grid steps
    TEditFrame& editFrame() { return editFrame_; }
    void setGridFrame(const TPoint3& origin, const TMatrix& orientation);
    void gridFrameFromMainItem();
    bool gridFrameCommand(bool reset, bool toggle);
    bool moveSelectionBy(const TPoint3& vector);
    bool stepSelection(int axis, int direction);
    // The current move preset's step (LDU) and grid-line frequency along axis 0..2, and its
    // slide step.
    double getMoveStep(int axis) const { return movePreset().step(axis); }
    int getMoveFreq(int axis) const { return movePreset().freq(axis); }
    double getSlideStep() const { return movePreset().slide; }
    // The steps as text: two decimals at most, trailing zeros dropped; classic: a "." as the
    // decimal separator, else the user's separator.
    TString moveStepText(int axis, bool classic) const { return valueText(getMoveStep(axis), classic); }
    TString rotStepText(bool classic) const { return valueText(getRotStep(), classic); }
    static TString valueText(double value, bool classic);
    // This session's own move preset, used while the editing manager has none.
    void setMovePreset(const TPosStepPreset& preset) { movePreset_ = preset; }
    int stepMoveIndex() const { return stepMoveIndex_; }
    // Clamped to the manager's move presets (0 without any); viewStateSource becomes 3 and
    // kind 69 is posted.
    bool setStepMoveIndex(int index);

    void onNotify(TAppNotification* msg) override;

    // ---- groups and hidden lines
    // The grouping layer (1..32) whose groups act as groups while editing; 0 switches grouping
    // off. A change clears a non-empty selection and posts kind 76; false when unchanged.
    int activeGroupLayer() const { return activeGroupLayer_; }
    bool setGroupLayer(int layer);
    // "none/disabled" for 0 and below, else "Layer " and the number.
    static TString groupLayerCaption(int layer);
    THideList* hideList() const { return hideList_.get(); }
    // The selected lines move to the end of the step (0: the current one); one entry of kind 93.
    bool moveSelectionToStep(int step);
    void reportMessage(const char* text) { showMessage(text); }

    // ---- view options of the session commands, by TSesViewOption (TEditActions.h); a change
    // posts kind 75 with the option's info code
    int viewOption(int option) const;
    void setViewOption(int option, int value);

    // Messages of refused operations when no environment manager shows them.
    const TString& lastMessage() const { return lastMessage_; }

    // Writes made while change items apply or revert are theirs to undo: the undo check skips them.
    // The mode hint an undo asked for is made once, when the outermost items are through.
    void itemsApplying(bool begin);
    // The lines a new subfile is filled with directly are a file-level step, not in the history:
    // the undo check leaves them out.
    void fillOutsideHistory(const TLDSubFile* subFile) { outsideHistory_.push_back(subFile); }
    // Announces a session notice of kind with value0 as its first value.
    void postSessionKind(TNotifyKind kind, int value0 = 0);
private:
    void postCurStep(int step, int old, bool byUser, bool queued);
    // The step line of the current step when the session may edit it; null (with
    // noStepMessage shown when the step has no line) otherwise.
    TLDLineBase* editableStepLine(const char* noStepMessage);
    // Sets a grid step preset index, clamped to the count presets, and announces it.
    bool setStepPreset(int& presetIndex, int index, int count);
    // The session's file when it holds more than one subfile (subFiles gets them); null, with
    // notMpdMessage shown, otherwise.
    TLDFile* mpdFileOf(std::vector<TLDSubFile*>& subFiles, const char* notMpdMessage);
    // Takes the history entries drop answers true for out; the position follows.
    void dropHistoryEntries(const std::function<bool(TChangeList&)>& drop);
    void beforeChange(const TLDChange& change) override;
    void afterChange(const TLDChange& change) override;
    // The undo check (checked builds): every line written directly inside an open change group
    // since the last commit must be the target of an item of the group committed now; one that
    // is not logs "Should not happen".
    void checkStagedWrites(const TChangeList& group);
    // Keeps a group of lines already in place until its placement ends; it answers for the lines
    // written so far.
    void holdPlaceGroup(std::unique_ptr<TChangeList> group);
    void showMessage(const char* text);
    // Recounts the selection: true when the session has lines selected in normal or nested mode.
    bool selectionInReach();
    // The selection may be moved into or out of subfiles: lines selected in normal or nested
    // mode, and no generated content (that one is said).
    bool canRestructureSelection();
    // The change that carries placement from onto placement to (rotation and position).
    static TMatrix placementCarry(const TMatrix& from, const TMatrix& to);
    // Adds a step line at index of target as one history entry; false when none was added.
    bool addStepLine(TLDSubFile* target, int index);
    // The colour and referenced file parts of a meta dialog's change (TFlexPropsMutations.cpp).
    void addColorAndFileChange(TLDLineBase* line, int colorCode, const TString* fileName, TChangeList& compound);
    // The main selected line when editing is allowed; null when not or when none is selected.
    TLDLineBase* mainLineForProps();
    // The main selected line when it is a parsed meta of the metaID; else logged for operation.
    TLDLineBase* mainMetaFor(int metaID, const char* operation);
    void applyEndGroupChange(int metaID, int kind, const char* operation, const TMatrix& matrix,
                             const TPoint3* centre, int group);
    // A cap meta's dialog change (path or spring cap): colour, file, the props when they differ
    // and placement, as one entry (TFlexPropsMutations.cpp).
    template <class Meta, class Mutation, class Props>
    void applyCapChange(int metaID, int kind, const char* operation, const TString& fileName, const TMatrix& matrix,
                        int colorCode, const TPoint3* centre, const Props& props);
    void flushChanged();
    // Posts kind 66 on a change; every change drops the explicit insertion orientation.
    void setToolMode(TToolMode mode);
    // The editing manager's move preset at stepMoveIndex, else this session's own.
    const TPosStepPreset& movePreset() const;
    // Copies of the selected lines at the place, keeping their absolute positions; with move the
    // originals leave. One entry; false when nothing could be placed.
    bool placeSelectionAt(const TInsertTarget& target, bool move);
    // The working part's lines just added to dest as one entry: present, moved by matrix (the
    // insertion placement without one) into dest's space below chain, selected and reported
    // as used; the tool mode ends. record: taken before the insertion added the subfile made
    // (to its own file), which comes and goes with the lines.
    bool commitWorkPartLines(const std::vector<TLDLineBase*>& added, const std::vector<TLDLineBase*>& chain,
                             const TLDSubFile* dest, const TMatrix* matrix, const TSubFileAddRecord* record = nullptr,
                             TLDSubFile* made = nullptr);
    // Kinds 54 (a part an edit added or assigned) and 55 (a colour it used).
    void postPartUsed(TLDLineBase* line);
    void postColorUsed(TLDrawColor* color);
    bool hotTracking() const;
    bool isRetired(const THotIntObj* object) const;

    std::vector<std::unique_ptr<TChangeList>> history_;
    std::unique_ptr<TChangeList> pendingPlaceGroup_;
    std::unique_ptr<TInsertTarget> insertOverride_;
    int historyPos_ = -1;
    TLDSubFile* subFile_;  // not owned
    TLDSubFile* mainLineSubFile_ = nullptr;
    std::vector<TLDLineBase*> mainLinePath_;
    std::unique_ptr<TSessionSelection> selection_;
    // Lines written inside open change groups, compared only (they may be gone).
    struct StagedWrite {
        bool inserted;             // placed inside the group (taking it out again cancels it)
        const TLDSubFile* owner;   // the subfile that held it then
    };
    std::unordered_map<const TLDLineBase*, StagedWrite> staged_;
    int applyDepth_ = 0;
    bool modeHintPending_ = false;  // an undo inside applying items asked for the mode hint
    std::vector<const TLDSubFile*> outsideHistory_;  // new subfiles filled directly (file-level steps)
    TIntMode intMode_ = imNormal;
    TToolMode toolMode_ = tmNone;
    int curStep_ = 0;
    std::unique_ptr<TMatrix> stepRotCache_;
    bool loading_ = false;
    bool firstLoadPending_ = true;
    bool newDocument_ = true;
    bool pendingHeader_ = false;
    int parkedIntMode_ = imNone;
    bool missingReportPending_ = false;
    bool missingReportDone_ = false;
    bool activated_ = false;
    double rotateStep_ = 15;
    int stepRotateIndex_ = 0;
    bool hookInstalled_ = false;
    TString lastMessage_;
    TString modeHint_;
    TMirrorOptions mirrorOptions_;

    THotIntObj* activeHot_ = nullptr;   // owned unless also current or retired
    THotIntObj* currentHot_ = nullptr;  // owned through retiredHot_ once retired
    std::vector<THotIntObj*> retiredHot_;  // owned
    TMatrix centreMatrix_;
    TPoint3 centreOffset_{0, 0, 0};
    TPoint3 centre_{0, 0, 0};
    TPoint3 dragStartPos_{0, 0, 0};
    TBoundBox selBounds_;
    bool selBoundsDirty_ = true;
    bool selChangedSinceWorkPart_ = false;
    TPoint3 insertPos_{0, 0, 0};
    TMatrix insertOri_;
    bool insertOriSet_ = false;
    TMatrix insertOriBase_;
    TEditFrame editFrame_{this};
    int stepMoveIndex_ = 0;
    TPosStepPreset movePreset_;
    bool editPinWanted_ = true, editRectWanted_ = true, selGridWanted_ = false, partInfoWanted_ = true;
    bool useBufExChg_ = true, docInfoWanted_ = true, autoHideAniPanel_ = false, useCompassInAniMode_ = false;
    bool aniCamsEnabled_ = true;
    int dynPartsIntMode_ = 0;          // "normal", "highPrio"
    int snapMode_ = 1;                 // "none", "rel", "abs"
    int contentHandlerRegenMode_ = 0;  // "majorBG", "majorDir", "minorDir", "manualBG"
    int viewStateSource_ = 0;          // 0 none, 1 settings, 2 another session, 3 set explicitly
    int activeGroupLayer_ = 1;
    TIntMode lastPlainIntMode_ = imNormal;
    TLDSubFile* nestInsertSubFile_ = nullptr;  // not owned
    std::vector<TLDLineBase*> nestInsertPath_;
    TLDSubFile* savedInsertSubFile_ = nullptr;
    std::unique_ptr<std::vector<TLDLineBase*>> savedInsertPath_;  // null: nothing saved
    std::unique_ptr<std::vector<TLDLineBase*>> nestExclusion_;
    // Drops excluded lines that were removed and a destination reached through one.
    void dropRemovedNestLines();
    std::unique_ptr<THideList> hideList_;
    // Script edits and property dialogs.
    void applyScriptGroup(std::unique_ptr<TChangeList> group);
    void addPlacementChange(TChangeList& compound, const TMatrix& matrix, const TPoint3* centre, bool mainOnly);
    std::unique_ptr<TChangeList> scriptGroup_;
    bool scriptMatrixChanged_ = false, scriptColorChanged_ = false, scriptVisibilityChanged_ = false;
    bool scriptViewChanged_ = false;
    bool generatorQueried_ = false;  // queryGeneratorOnce ran
    // Generators whose metas a script run changed in animation mode while no animation event
    // runs (a macro); regenerated when the run ends.
    struct RegenList : TPendingGenerators {
        std::vector<TGeneratorBase*> list;
        void addPendingGenerator(TGeneratorBase* generator) override { list.push_back(generator); }
    };
    RegenList regenWaiting_;
    // The running animation's list, else regenWaiting_.
    TPendingGenerators* pendingGenerators();
};
