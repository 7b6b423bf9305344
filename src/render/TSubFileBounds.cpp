/*
 * Draws one subfile's bounding box, or works out the placed and enlarged boxes that mark a
 * selection. Both functions pass over a subfile that is still loading, refresh the cached volume
 * before reading it, and drop a box that is not valid.
 */
#include "render/TSubFileBounds.h"

#include "foundation/TBoundVolume.h"
#include "foundation/TDrawSink.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDSubFile.h"
#include "render/TRenderColors.h"
#include "render/TRenderLists.h"
#include "render/TSubFileDrawWalk.h"

bool drawSubFileBounds(TLDSubFile& subFile, int colourMode, const TRenderColors& colors, TDrawSink& sink) {
    if (subFile.loadState() <= lsLoading)
        return false;
    // The cached volume, measured again only when stale.
    subFile.refreshBounds();
    const TBoundBox& box = subFile.boundVolume();
    if (!box.valid)
        return false;
    if (colourMode > 0)
        sink.color(colors.color("editor_partSel2DBorder"));
    else if (colourMode < 0)
        sink.color(colors.color("editor_partSel"));
    box.draw(sink);
    return true;
}

void forEachSelectionBox(TLDSubFileRenderHelper& helper, const std::function<void(const TSelectionBox&)>& each) {
    const int32_t stamp = helper.selStamp();
    TBoundBox own;
    TSelectionBox out;
    for (const THighlightRef& ref : helper.highlightRefs()) {
        out.hot = helper.isHotLine(ref.line);
        // A selection stamp of -2 stands for no selection, so then only hot lines get a box.
        if (!ref.line || (!out.hot && (stamp == -2 || ref.line->selectStamp != stamp)))
            continue;
        TMatrix placed = ref.matrix;
        out.subFile = ref.line->getRefSubFile();
        if (out.subFile) {
            if (out.subFile->loadState() <= lsLoading)
                continue;
            out.subFile->refreshBounds();
            out.box = &out.subFile->boundVolume();
            // The volume is in the part's own space, so the line's matrix comes before the outer
            // one.
            placed = placedMatrix(*ref.line, nullptr) * ref.matrix;
        } else {
            // The one local box is reused for each line, so it is emptied first.
            own.clear();
            ref.line->getTransformedBounds(own, nullptr);
            out.box = &own;
        }
        if (!out.box->valid)
            continue;
        // The box grows by 5 % about its centre, so that it shows around the part.
        const TVec3 c = out.box->extCentre();
        TMatrix grow;
        grow.setPos(TPoint3(-c.x, -c.y, -c.z));
        TMatrix scale;
        scale.setScale(1.05, 1.05, 1.05);
        TMatrix back;
        back.setPos(TPoint3(c.x, c.y, c.z));
        // Factors apply from left to right. An x range of 0 to 100 becomes -50 to 50, then -52.5
        // to 52.5, then -2.5 to 102.5, and only then is it placed.
        out.matrix = grow * scale * back * placed * helper.baseMatrix();
        each(out);
    }
}
