// The bounding box of a subfile's content drawn as the six faces of a box (the caller chooses
// filled or outlined through the polygon mode), in a GUI colour by the colour mode.
//
// GUI thread only.
#pragma once

class TDrawSink;
class TLDSubFile;
class TRenderColors;

// colourMode above 0: "editor_partSel2DBorder"; below 0: "editor_partSel"; 0 keeps the
// current colour. Nothing is drawn while the subfile is loading or has no bounds (an empty
// box would be drawn as a point at the origin); answers whether the box was drawn.
bool drawSubFileBounds(TLDSubFile& subFile, int colourMode, const TRenderColors& colors, TDrawSink& sink);
