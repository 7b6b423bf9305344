#include "render/TSubFileBounds.h"

#include "foundation/TBoundVolume.h"
#include "foundation/TDrawSink.h"
#include "ldraw/model/TLDSubFile.h"
#include "render/TRenderColors.h"
#include "render/TSubFileDrawWalk.h"

bool drawSubFileBounds(TLDSubFile& subFile, int colourMode, const TRenderColors& colors, TDrawSink& sink) {
    if (subFile.loadState() <= lsLoading)
        return false;
    TBoundBox box;
    calcSubFileBounds(subFile, box, nullptr, 0, -1, nullptr);
    if (!box.valid)
        return false;
    if (colourMode > 0)
        sink.color(colors.color("editor_partSel2DBorder"));
    else if (colourMode < 0)
        sink.color(colors.color("editor_partSel"));
    box.draw(sink);
    return true;
}
