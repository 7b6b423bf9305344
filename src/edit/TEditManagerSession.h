// The editing state of one subfile: its selection, its undo history and the operations that
// turn a command into one undoable change group. Every edit goes through commitChange, which
// applies the group and announces it; undo and redo never rebuild groups.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/TNotifyHub.h"
#include "edit/TChangeList.h"
#include "foundation/TMatrix.h"
#include "foundation/TString.h"
#include "ldraw/model/TLDChangeHook.h"

class TSessionSelection;
class TEditSelection;
class TLDSubFile;
class TLDLineBase;
class TLDrawColor;

// Interaction modes.
enum TIntMode : int { imView = 0, imNormal = 1, imNested = 2, imAnimation = 3, imNone = 4 };

class TEditManagerSession : public TNotifyClient, private TLDChangeHook {
public:
    explicit TEditManagerSession(TLDSubFile* subFile);
    ~TEditManagerSession() override;

    TLDSubFile* subFile() const { return subFile_; }
    TEditSelection* selection() const;
    TSessionSelection* sessionSelection() const { return selection_.get(); }
    int intMode() const { return intMode_; }
    void setIntMode(int mode) { intMode_ = mode; }
    int toolMode() const { return toolMode_; }
    // ---- steps: step n holds the lines after the line ending step n - 1 up to the line ending
    // step n; the last step has no ending line. The current step starts at the last one.
    int getStepCount() const;
    int getCurStep();
    // Clamped to 1 .. the step count; false when it stays. Posts kind 64 and drops the
    // selected lines after the step.
    bool setCurStep(int step, bool byUser);
    // relative: step is added to the current one; else -1 is the last step.
    bool gotoStep(int step, bool relative, bool byUser);
    // A new step line where the current step ends (atCurrent) or at the end; one entry.
    bool insertStep(bool atCurrent);
    bool deleteStep();
    // Degrees of one rotation step: the selected rotation stepping preset of the editing
    // manager, else the step set here.
    double rotateStep() const;
    void setRotateStep(double degrees) { rotateStep_ = degrees; }
    int stepRotateIndex() const { return stepRotateIndex_; }
    // Clamped to the manager's rotation presets; posts kind 69.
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
    bool undo();
    bool redo();
    void deleteRedoTail(int from);
    void purgeHistory(const TLDFileList& files);
    size_t historyBytes() const;
    // After an edit: the insertion context from the main selected line.
    void refreshAfterChange(bool pickWorkPart);
    TLDSubFile* mainLineSubFile() const { return mainLineSubFile_; }
    const std::vector<TLDLineBase*>& mainLinePath() const { return mainLinePath_; }

    // ---- the edit guard: refuses (with its message when report) outside modes 1 and 2, and
    // with needsPosition when the main item has no editable placement
    bool checkEditAllowed(bool needsPosition, bool report, bool editablePos);

    // ---- editing operations
    void transformSelection(const TMatrix& m, bool moveCustomCenter);
    bool rotateSelection(int axis, int direction);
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

    void onNotify(TAppNotification* msg) override;

    // Messages of refused operations when no environment manager shows them.
    const TString& lastMessage() const { return lastMessage_; }

private:
    void beforeChange(const TLDChange& change) override;
    void afterChange(const TLDChange& change) override;
    void showMessage(const char* text);
    void flushChanged();
    void setToolMode(int mode) { toolMode_ = mode; }

    std::vector<std::unique_ptr<TChangeList>> history_;
    int historyPos_ = -1;
    TLDSubFile* subFile_;  // not owned
    TLDSubFile* mainLineSubFile_ = nullptr;
    std::vector<TLDLineBase*> mainLinePath_;
    std::unique_ptr<TSessionSelection> selection_;
    int intMode_ = imNormal;
    int toolMode_ = 0;
    int curStep_ = 0;
    double rotateStep_ = 15;
    int stepRotateIndex_ = 0;
    bool hookInstalled_ = false;
    TString lastMessage_;
};
