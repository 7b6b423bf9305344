// The pick walk of a subfile: the same content the draw walk lists, tested against a hit
// tester instead. Every reference entered pushes its placement on the tester, so the ray is
// carried into the local space of what lies below; subfiles at mesh level test their mesh's
// triangles and quads (after a test of the mesh's box), failed and missing subfiles the faces of
// their placeholder box. The helper's enter and leave operations record the reference path
// of the nearest hit (TLDSubFileRenderHelper::pick).
//
// Hits record the reference line through which the mesh or box was reached as hitObject and
// that line's pick kind as hitKind. In editing views markers are tested with their own hit
// test: the marker is the hit object and its pick id (a handle id, or 0 for its frame) the kind.
// With the session's "showSnapInfo" the snap metas of the view's own subfile are hit within
// 2 LDU of their snap points' lines, also when that subfile is a part drawn as one mesh.
#pragma once

class THitTester;
class TLDSubFile;
class TLDSubFileRenderHelper;

// What one walk did. References whose placed box the ray misses are passed by when they lead
// to a part or a placeholder (cullByBounds); a walk without the test gives the same picks.
struct TPickWalkStats {
    bool cullByBounds = true;
    int references = 0;  // reference lines met
    int entered = 0;     // of them, walked into
};

// True when something was hit.
bool pickSubFileContent(TLDSubFile& subFile, THitTester& tester, TLDSubFileRenderHelper& helper,
                        TPickWalkStats* stats = nullptr);
