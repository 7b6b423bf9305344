// Dragging the selection out of an editing view: while the drag runs, the view under the
// pointer moves the selection's preview on its editing plane (session tool mode 3); a drop on
// an editing view commits that move as one change, anything else leaves the model unchanged.
#pragma once

#include "app/TDragOp.h"

class TEditManagerSession;

class TSelectionDragOp : public TDragOp {
public:
    TSelectionDragOp(TGuiWidget* source, TEditManagerSession* session)
        : TDragOp(dragSelection, source), session_(session) {}
    void onCancel(TGuiWidget* underMouse) override;
    void onDrop(TGuiWidget* target) override;
    TEditManagerSession* session() const { return session_; }

private:
    TEditManagerSession* session_;  // not owned
};
