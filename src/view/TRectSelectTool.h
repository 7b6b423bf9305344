// The base of the rectangle selections of an editing view: the rectangle dragged on the pane,
// the lines it catches and the temporary highlight set that shows them while dragging. Every
// line the session shows is offered to collectLine (as a path from the session's subfile down to
// it); the derived tool answers containsLine. On release the caught lines are added to the
// session's selection. In nested mode the walk reaches into the edited submodels as a click
// does, and takes a reference excluded from nesting (or one into a subfile without a session)
// whole.
//
//     TBoxSelectTool box(view);
//     box.begin(x, y);           // press
//     box.move(x, y);            // drag: the highlight shows the caught lines
//     box.finish();              // release: they join the selection (cancel() drops them)
#pragma once

#include <memory>
#include <vector>

#include "foundation/TRect.h"
#include "ldraw/model/TLDRefChain.h"
#include "ldraw/model/TLDSessionWalk.h"

class TEditSelection;
class TEditorView;

class TRectSelectTool : public TLDLineVisitor {
public:
    // Pixels the pointer may move from the press before a box is evaluated.
    static constexpr int kThreshold = 4;

    explicit TRectSelectTool(TEditorView& view);
    ~TRectSelectTool() override;
    TRectSelectTool(const TRectSelectTool&) = delete;
    TRectSelectTool& operator=(const TRectSelectTool&) = delete;

    // Appends a copy of the path to found() when containsLine says so.
    virtual void collectLine(const std::vector<TLDLineBase*>& path);
    // Rebuilds the volume from the rectangle (geometryDirty).
    virtual void buildBox() = 0;
    virtual bool containsLine(const std::vector<TLDLineBase*>& path) = 0;
    // Pane coordinates, top-left origin. Creates the empty highlight set.
    virtual void begin(int x, int y);
    // False while the pointer stays within the threshold square of the press; else the box
    // follows the pointer and is evaluated.
    virtual bool move(int x, int y);
    virtual bool wheel(int direction) {
        (void)direction;
        return false;
    }
    // Clears the highlight, evaluates once more and adds the caught lines to the selection
    // (keeping it). False when nothing was added.
    virtual bool finish();
    // Clears and drops the highlight; the selection stays as it was.
    virtual void cancel();
    virtual void draw() {}

    bool evaluated() const { return evaluated_; }
    // The lines caught by the last evaluation (kept after finish), as paths from the session's
    // subfile.
    const std::vector<TLDRefChain>& found() const { return found_; }
    std::vector<std::vector<TLDLineBase*>> foundChains() const;
    // The temporary set showing the caught lines; null before begin and after cancel.
    TEditSelection* highlight() const { return highlight_.get(); }
    // The dragged rectangle in pane pixels (top-left origin); empty until the pointer left the
    // threshold square.
    TRect screenRect() const;

protected:
    // Walks the session's shown lines into found() and shows them in the highlight.
    void evaluate();
    void visit(const std::vector<TLDLineBase*>& path, int step) override;
    bool entersRef(const std::vector<TLDLineBase*>& path) override;

    TEditorView& view_;
    int startX_ = 0, startY_ = 0, endX_ = 0, endY_ = 0;
    std::vector<TLDRefChain> found_;
    std::unique_ptr<TEditSelection> highlight_;
    bool geometryDirty_ = true;
    bool evaluated_ = false;
};
