// The bounding box of a subfile's content drawn as the six faces of a box (the caller chooses
// filled or outlined through the polygon mode), in a GUI colour by the colour mode. The box is
// the subfile's cached bound volume, measured again only when stale.
//
// GUI thread only.
#pragma once

#include <functional>

#include "foundation/TBoundVolume.h"
#include "foundation/TMatrix.h"

class TDrawSink;
class TLDSubFile;
class TLDSubFileRenderHelper;
class TRenderColors;

// colourMode above 0: "editor_partSel2DBorder"; below 0: "editor_partSel"; 0 keeps the
// current colour. Nothing is drawn while the subfile is loading or has no bounds (an empty
// box would be drawn as a point at the origin); answers whether the box was drawn.
bool drawSubFileBounds(TLDSubFile& subFile, int colourMode, const TRenderColors& colors, TDrawSink& sink);

// One box of the selection as the lists show it (selection shown by boxes).
struct TSelectionBox {
    const TBoundBox* box = nullptr;  // in the space matrix places
    TLDSubFile* subFile = nullptr;   // a reference's subfile (box is its cached volume), or null
    TMatrix matrix;                  // box space to eye space, grown by 5 % about the box centre
    bool hot = false;                // the hot line or a member of its group
};

// The boxes of the helper's highlight references that are hot or selected: a reference shows
// its subfile's cached bound volume turned with the part, another line its own bounds. Each
// is handed to each (its box valid only during the call).
void forEachSelectionBox(TLDSubFileRenderHelper& helper, const std::function<void(const TSelectionBox&)>& each);
