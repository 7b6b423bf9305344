// The line view of one edit session in a source window: the session's subfile as rows,
// clicks turned into selection and editing requests, and the session followed through its
// notifications (selection, current step, tool mode, hot line, loading).
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/TNotifyHub.h"
#include "gui/TSrcWinLineView.h"

class TEditManagerSession;
class TInsertTarget;

class TSrcWinLineList : public TSrcWinLineView, public TNotifyClient {
public:
    TSrcWinLineList(TSrcWinOwner* owner, TEditManagerSession* session);
    ~TSrcWinLineList() override;

    bool hasInsertZones() override;
    bool insertSide(TLDLineTree* node, int y, int& side) override;
    bool canTarget(TLDLineTree* node) override;
    TGuiSubMenu* getContextMenu(int row) override;
    bool clickRow(int zone, TGuiMouseEvent& e) override;
    bool openRow(int row, TGuiMouseEvent& e) override;
    bool rowProperties(int row, TGuiMouseEvent& e) override;
    bool canDragRow(int row, TGuiMouseEvent& e) override;
    // Tool mode 3 and the selection's drag from the owner window (when there is a window manager).
    bool startRowDrag(int direction) override;
    void dropOnView() override;
    void releaseRow(TGuiMouseEvent& e, bool& handled) override;
    // A dragged object (kind 1 the working part, 2 the selection) let go over the hot zone: in
    // tool mode 1 the working part goes in there, in tool mode 3 the selected lines move there.
    bool dropAtHotZone(int dragKind);
    void cancelTool() override;
    bool isEditable() override;
    void selectHotRow(int row) override;
    bool drawStepBand(TDrawList& list, const TRect& textRect) override;
    bool drawSelection(TDrawList& list, const TRect& textRect, int indentStep) override;
    bool isRowSelected(int row) override;
    int visibilityStamp() override;
    TLDSubFile* rootSubFile() override;
    void onNotify(TAppNotification* msg) override;

    TEditManagerSession* session() const { return session_; }
    const TLinePath& pendingPath() const { return pendingPath_; }
    const TLinePath* anchorPath() const { return anchorPath_.get(); }
    int shadowScrollDone() const { return shadowScrollDone_; }
    // The first row from start (span rows; 0: the rest) whose line path equals path; -1 when
    // none, the path is empty or start or span is negative.
    int indexOfPath(const TLinePath& path, int start, int span);

private:
    // The row's tree node with a line while the session runs no tool mode; else null.
    TLDLineTree* idleLineRow(int row);
    bool lineSelected(const TLDLineBase* line) const;
    // Marks the selected lines with the selection's stamp when it moved on.
    void refreshStamps();
    bool selectionClick(int row, TGuiMouseEvent& e);
    void addPaths(const std::vector<TLinePath>& paths, bool keep, bool makeMain);
    void removePaths(const std::vector<TLinePath>& paths);
    // The insertion target of the owner's hot zone; false without one.
    bool targetFromHotZone(TInsertTarget& target);
    void followSelection(int reason);
    // Brings the lines of a step of the root subfile into view.
    void showStep(int step);
    void scrollToShadow();

    TEditManagerSession* session_;
    TLinePath pendingPath_;
    std::unique_ptr<TLinePath> anchorPath_;
    int shadowScrollDone_ = 0;
    int32_t stampedFor_ = -1;
};
