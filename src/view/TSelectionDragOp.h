// Dragging the selection out of an editing view: while the drag runs, the view under the
// pointer moves the selection's preview on its editing plane (session tool mode 3); a drop on
// an editing view commits that move as one change, anything else leaves the model unchanged.
// With the view's part snapping on, the preview snaps the selection onto the placed parts along
// the pointer ray (TSelectionSnap).
#pragma once

#include <memory>

#include "app/TDragOp.h"
#include "edit/TPartSnapper.h"

class TEditManagerSession;
class TEditorView;

class TSelectionDragOp : public TDragOp {
public:
    TSelectionDragOp(TGuiWidget* source, TEditManagerSession* session)
        : TDragOp(dragSelection, source), session_(session) {}
    void onCancel(TGuiWidget* underMouse) override;
    void onDrop(TGuiWidget* underMouse) override;
    TEditManagerSession* session() const { return session_; }

private:
    TEditManagerSession* session_;  // not owned
};

// The part snapper of an editing view, answered by the view's camera, pointer, render lists and
// session. Threads: GUI thread only.
class TSelectionSnap : public TSnapViewLink {
public:
    explicit TSelectionSnap(TEditorView& view);
    ~TSelectionSnap() override;

    // The preview transform of the selection (tool modes 3, 4, 7 and 9: the main item lands on
    // the snap and the rest follows rigidly) when a snap is found, with
    // reference receiving the snapped frame's origin in grid-frame coordinates; false otherwise.
    bool snapSelection(int toolMode, TMatrix& transform, TPoint3& reference);
    // The working part's placement (tool modes 1 and 2) when it snaps, with reference as above.
    bool snapWorkPart(TMatrix& transform, TPoint3& reference);
    TPartSnapper& snapper() { return *snapper_; }

    void refreshCamera() override;
    bool pointerRay(TPoint3& nearView, TPoint3& farView) const override;
    TMatrix viewMatrix() const override;
    int snapMode() const override;
    double slideStep() const override;
    int contentCounter() const override;
    int selectionCounter() const override;
    void candidates(std::vector<TSnapCandidate>& out, bool forSelection) const override;
    void draggedParts(bool fromSelection, std::vector<TSnapDraggedPart>& out, TLDSubFile*& subFile) const override;

private:
    TEditorView& view_;
    std::unique_ptr<TPartSnapper> snapper_;
};
