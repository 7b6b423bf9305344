// The one set type of the editing layer: the session's selection and (later) groups and hidden
// lines. A set holds items; an item names one line as seen from the session's subfile through
// the chain of reference lines leading to it. A set has a main item, cached counts and an
// optional custom centre, and announces every change through the notification hub.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/TNotifyHub.h"
#include "foundation/TMatrix.h"
#include "foundation/TString.h"
#include "ldraw/model/TLDRefChain.h"

class TEditManagerSession;
class TEditSelection;
class TLDFile;
class TLDLineBase;
class TLDSubFile;
class TLDrawColor;
class TWorkPart;
struct TSelFilter;

// Why a selection changed (selection notification 38).
enum TSelectionReason : int {
    srUnspecified = 0,
    srReplaced = 1,
    srAdded = 2,
    srRemoved = 3,
    srRemovedFew = 4,
    srToolMode = 5,
    srSelectAll = 6,
    srInvert = 7,
    srDuplicate = 8,
    srPaste = 9,
    srMainChanged = 10,
    srByPart = 11,
    srByPartColor = 12,
    srByColor = 13,
    srInStep = 14,
    srSameSteps = 15,
    srMissing = 16,
    srByFileProperty = 17,
    srLimitToStep = 18,
    srInsertWorkPart = 19,
    srStepChange = 20,
    srHidden = 22,
    srUnhidden = 23,
    srDropped = 24,
};

enum TSelectionKind : int { skUserGroup = 0, skSession = 1, skHiddenGroup = 2, skHideList = 3, skCapGroup = 4 };

// One line of the model as seen from the session's subfile, or a nested set (a group).
class TSelItem : public TLDRefChain {
public:
    TSelItem() = default;
    // Room for the one line only: a large selection (a big paste) holds one item per line.
    explicit TSelItem(TLDLineBase* line) {
        lines.setCapacity(1);
        add(line);
    }
    TEditSelection* nested = nullptr;  // not owned

    // The selected line (for a group item its main line), or null.
    TLDLineBase* line() const;
    int lineCount() const;
    // The product of the reference matrices along the path.
    bool getAbsMatrix(TMatrix& out) const { return getMatrix(out); }
    bool sameAs(const TSelItem& other) const { return nested == other.nested && equals(other); }
};

class TEditSelection : public TNotifyClient {
public:
    TEditSelection(TEditManagerSession* session, const TString& name, int kind);
    ~TEditSelection() override;

    TEditManagerSession* session() const { return session_; }
    int kind() const { return kind_; }
    int count() const { return int(items_.size()); }
    TSelItem* itemAt(int i) const { return items_[size_t(i)].get(); }
    uint32_t stamp() const { return stamp_; }
    // The name text the selection was made with.
    const TString& nameText() const { return name_; }

    // ---- items (notify: the set turns dirty and posts kind 31 once when something changed)
    bool appendItem(std::unique_ptr<TSelItem>& item, bool unique, bool notify);
    bool addLine(TLDLineBase* line, bool unique, bool notify);
    bool addChainCopy(const TLDRefChain& chain, bool unique, bool notify);
    bool removeAt(int index, bool notify);
    // Every item whose chain holds the line.
    bool removeLine(const TLDLineBase* line, bool notify);
    // Every item whose chain holds any of the lines, in one pass over the items.
    bool removeLines(const std::vector<const TLDLineBase*>& lines, bool notify);
    bool removeItems(bool notify);
    bool replaceLine(TLDLineBase* oldLine, TLDLineBase* newLine, bool notify);

    // ---- counts and main item
    void recount();
    void markDirty() { dirty_ = true; }
    bool isDirty() const { return dirty_; }
    int plainCount();
    int totalLines();
    TSelItem* mainItem();
    bool getMainItemMatrix(TMatrix& out);
    bool getMainPosition(TPoint3& out);
    // The point mirroring turns about: the custom centre when one is set, else the main item's
    // reference point (the origin of its referenced subfile, or its position) placed by the main
    // path. Answers whether a custom centre is set.
    bool getRefCenter(TPoint3& out);
    // Replaces everything by copies of the items of the nested sets of source's items (every
    // item when all, else the last one); the change is announced with reason.
    void selectFromList(const TEditSelection& source, bool all, int reason);
    // The first plain item whose line is the line; with descend also the first group item whose
    // set holds the line at any depth. -1 when none.
    int indexOfLine(const TLDLineBase* line, bool descend = false);
    // The set or a set nested in it holds a plain item for the line.
    bool holdsLine(const TLDLineBase* line) const;
    // The first item whose selected line is the object; -1 for null or none.
    int indexOfTarget(const TLDLineBase* line) const;
    // The first item with the same target and an equal line path; -1 when none.
    int indexOfEqual(const TSelItem& item) const;
    // The session's subfile, null without a session.
    TLDSubFile* getSubFile() const;
    // The session's file is listed; with groups also the file of any nested set's session.
    bool usesAnyFile(const std::vector<TLDFile*>& files, bool includeGroups) const;
    // Any item, nested sets' items included, passes the test.
    bool anyItemTest(const std::function<bool(const TSelItem&)>& test) const;
    // Each line of the set and of its nested sets; a set met before (cyclic group metas) is not
    // entered again.
    void forEachLine(const std::function<void(TLDLineBase*)>& visit);
    void setMainByLine(const TLDRefChain& path);

    // The main item yields a line (a group item: its group's main line) that carries a placement.
    bool mainHasPlacement();
    // The set's properties dialog for the item that holds it: false, nothing shown, without a
    // placement; else the group dialog's answer.
    virtual bool showProperties(TEditManagerSession* session, TSelItem& item);

    // ---- centre
    virtual bool isCenterDynamic() const { return true; }
    virtual bool getCustomCenter(TPoint3& out);
    virtual bool setCustomCenter(const TPoint3& point);
    virtual bool getCenterMatrix(TMatrix& out);
    bool hasCustomCenter() const { return hasCustomCenter_; }
    bool getCenterPoint(TPoint3& out);
    bool getCenter(TPoint3& out);
    // The getCenterMatrix placement split in two: its translation goes to pos, the matrix keeps
    // the orientation with a zero translation.
    bool getCenterFrame(TPoint3& pos, TMatrix& matrix);
    void updateCustomCenter(const TPoint3& point);
    void dropCustomCenter();
    uint32_t centerVersion() const { return centerVersion_; }

    // ---- placement in animation mode
    // Records the centre placement as the frame later placements move the lines from.
    void initFrameMatrix();
    // The placement last given in animation mode (the recorded frame until then); false when
    // none was recorded.
    bool getFrameMatrix(TMatrix& out) const;
    // The inverse of the frame recorded by initFrameMatrix.
    const TMatrix& frameInverse() const { return frameInverse_; }
    bool hasFrame() const { return hasFrame_; }
    void storeFrameMatrix(const TMatrix& m) { frame_ = m; }

    // ---- session-level operations (interaction modes 1 and 2 only)
    bool selectLine(TLDLineBase* line, bool keep, int reason);
    bool selectLines(const std::vector<TLDLineBase*>& lines, bool keep, int reason);
    // The path's item: the group item of its top-level group when its line is grouped in the
    // current pass, else the plain item of the path.
    bool removeItem(const TLDRefChain& path, int reason);
    // Adds the line paths (kept unique; the selection stays; a grouped line adds its group),
    // then one change of reason srAdded. False when nothing was added.
    bool addLinePaths(const std::vector<TLDRefChain>& paths);
    // Adds one item: with a set a group item of it (its chain from path when given); else the
    // item the path stands for (a grouped line: its group). Unless keep, the set is emptied
    // first. makeMain: the item becomes the main item (reason 10 when one was kept).
    bool addItem(const TLDRefChain* path, TEditSelection* set, bool keep, int reason, bool makeMain);
    // The item a path stands for: a group item of the line's top-level group in the current
    // grouping pass (its chain leads to the group's subfile), else a plain copy of the path.
    std::unique_ptr<TSelItem> itemForPath(const TLDRefChain& path) const;
    // The index of the path's item (itemForPath): a group item, or a plain item with the same
    // chain, or without exact with the same line; -1 when none.
    int indexOfPathItem(const TLDRefChain& path, bool exact) const;
    // The set becomes exactly the paths (none: empty) under a new stamp, quietly: a temporary
    // set (the box selection's highlight) that no listener follows.
    void replaceFromSet(const std::vector<TLDRefChain>* paths);
    bool clear(int reason);
    // The main line and the line total before a change, counted afresh.
    struct TBeforeChange {
        const TLDLineBase* mainLine;
        int total;
    };
    TBeforeChange countBeforeChange();
    // Posts kind 38; drops the custom centre as the reason asks.
    void afterChange(const TLDLineBase* oldMainLine, int reason, bool renewStamp);

    // ---- collection
    // The selected lines (group items: their lines, recursively) with their absolute matrices.
    void collectPaths(std::vector<const TSelItem*>& out);
    void collectLines(std::vector<TLDLineBase*>& out);
    // The distinct subfiles the selected references place, in selection order.
    void collectRefSubFiles(std::vector<TLDSubFile*>& out);
    // The selected lines that place one of subFiles.
    void collectLinesReferencing(const std::vector<TLDSubFile*>& subFiles, std::vector<TLDLineBase*>& out);
    // The first chain line lying in subFile, over the items in order (group items: their own
    // items); null when none.
    TLDLineBase* findItemThrough(const TLDSubFile* subFile) const;
    // Writes the stamp into every selected line.
    void stampSelected();
    // The selected lines as LDraw texts (TEditClipboard.cpp), placed as seen from the session's
    // subfile with inherited colours resolved. interactive: the remembered copy options are
    // examined and asked when they need an answer; else nothing is converted or left out.
    // Answers the number of texts; 0 also when the options dialog was cancelled.
    int makeClipboardText(std::vector<TString>& out, bool skipGroups, bool interactive);

    // ---- selection commands (TSelectionCommands.cpp); mode: 1 add, -1 remove, 0 toggle
    bool selectByFilter(const TSelFilter& filter, int reason, int mode);
    // scope: only the lines shown in the editing views.
    bool selectAll(bool scope, bool ask);
    bool invert(bool scope);
    // null: the colours (parts) of the selected lines.
    bool selectByColor(TLDrawColor* color);
    bool selectByPart(const TWorkPart* part);
    bool selectByPartAndColor(const TWorkPart* part, TLDrawColor* color);
    bool selectSameSteps(bool scope);
    bool selectInStep(bool inverted, bool scope);
    bool limitToStep(int step, bool scope);
    // References to missing subfiles (only to subFile when given).
    bool selectMissing(const TLDSubFile* subFile);
    // References by where their file comes from (TLDSourceKind) or by a property of the part.
    bool selectByLibrary(int sourceKind);
    bool selectAliases();
    bool selectMoved();
    bool selectPhysicalColor();
    bool selectUnofficial();
    bool selectShortcuts();
    // Drops the selected lines and groups that lie entirely after the current step.
    bool dropLinesAfterStep();
    // The sets of the group items at any depth.
    void collectNestedSets(std::vector<TEditSelection*>& out) const;

    void onNotify(TAppNotification* msg) override;

protected:
    // A set that dissolved or merged (kinds 32, 33): its group items go.
    virtual void dropGroupItemsOf(TEditSelection* sender, TChangeList* change);
    bool editable() const;
    void postContentChanged();
    int reasonFor(int reason, int oldTotal, bool kept) const;

    TEditManagerSession* session_;
    int kind_;
    TString name_;
    std::vector<std::unique_ptr<TSelItem>> items_;
    TSelItem* main_ = nullptr;
    TPoint3 customCenter_{0, 0, 0};
    bool hasCustomCenter_ = false;
    uint32_t centerVersion_ = 0;
    TMatrix frame_;
    TMatrix frameInverse_;
    bool hasFrame_ = false;
    int plainCount_ = 0;
    int groupCount_ = 0;
    int totalLines_ = 0;
    bool active_ = true;
    bool dirty_ = true;
    uint32_t stamp_;
};

class TSessionSelection : public TEditSelection {
public:
    explicit TSessionSelection(TEditManagerSession* session);
    bool isCenterDynamic() const override { return !staticCenter_; }
    bool getCustomCenter(TPoint3& out) override;
    bool setCustomCenter(const TPoint3& point) override;
    bool getCenterMatrix(TMatrix& out) override;
    void setStaticCenter(bool on) { staticCenter_ = on; }
    bool staticCenter() const { return staticCenter_; }
    void onNotify(TAppNotification* msg) override;

private:
    // Removes the group items of a group whose layers (mask) leave out the active layer.
    void dropGroupOutsideLayer(TEditSelection* group, uint32_t mask);

    bool staticCenter_ = false;
};

// Applies m (a change after the current placements, in the set's space) to every line the set
// reaches: place gets each entry and its new absolute matrix; a nested set is transformed in its
// entry's frame (m conjugated by the entry's absolute matrix).
void transformLineSet(const TEditSelection& set, const TMatrix& m,
                      const std::function<void(const TSelItem& entry, const TMatrix& absolute)>& place);

// The next value of the selection stamp counter shared by every set (equality tests only).
uint32_t nextSelectionStamp();
