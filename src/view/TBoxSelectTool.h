// The box selection of an editing view: a rectangle dragged on the pane (Control with the
// right button) catches every line the session shows that lies inside the box between the near
// plane and the back face, which the wheel pulls from the far plane toward the viewer. Each line
// answers for itself: a reference when any of its placed geometry lies in the box (its subfile's
// bounds reject it first); a describing meta of a flexible part as its generator says (skins and
// sections by their meshes, points and anchors by their handles); a snap meta of the view's own
// subfile while the snap info is shown and no later SNAP_CLEAR hides it, when its box passes and
// one of its preview lines has an end in the box; another meta line with a position when that
// point does; other lines are never caught.
#pragma once

#include <memory>
#include <unordered_set>
#include <vector>

#include "foundation/TVector.h"
#include "view/TRectSelectTool.h"

class TFrustumStack;
class TSnapMetaLineBase;

class TBoxSelectTool : public TRectSelectTool {
public:
    // Model units one wheel notch moves the back face.
    static constexpr int kWheelStep = 40;

    explicit TBoxSelectTool(TEditorView& view);
    ~TBoxSelectTool() override;

    void buildBox() override;
    // The last line of the path, placed by the references above it, against the box.
    bool containsLine(const std::vector<TLDLineBase*>& path) override;
    void begin(int x, int y) override;
    // wheel > 0 brings the back face forward (toward the far plane otherwise); clamped to
    // 0 .. far - near - 40. False when the depth stayed.
    bool wheel(int direction) override;

    int depth() const { return depth_; }
    // The largest depth the view's depth range allows.
    int maxDepth() const;
    // 0-3 the front face, 4-7 the back face, in model space.
    void corners(TVec3 out[8]);

private:
    // A snap meta's test (see above).
    bool snapMetaMeets(TLDLineBase& line);
    // Its box and then a preview line (an include: one of its included metas) in the box.
    bool snapMetaInBox(TSnapMetaLineBase& meta);

    TVec3 corners_[8];
    // The snap metas of clearedOf_ a SNAP_CLEAR hides; worked out again for every new box.
    std::unordered_set<const TLDLineBase*> cleared_;
    const TLDSubFile* clearedOf_ = nullptr;
    std::unique_ptr<TFrustumStack> frustum_;
    int depth_ = 0;
};
