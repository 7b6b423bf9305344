// The view cases of zarvo_edit_bench: the part under the centre pixel of the model's default
// view ("pick") and one committed move of a part up to the end of the render-list update and
// the draw submission into a counting stand-in for OpenGL ("frame-after-move").
#pragma once

#include <string>

class TLDSubFileRenderHelper;
struct TRenderMeshGroup;

// Stands in for OpenGL: counts what the painter's passes would submit.
struct CountingGL {
    long long matrixLoads = 0, arrayBinds = 0, drawCalls = 0, indices = 0;
    void reset() { *this = CountingGL(); }
    void draw(const TRenderMeshGroup& g);
};

// The painter's passes over the lists (opaque faces, textured faces, edges, conditional
// edges, transparent faces farthest first), submitted to the counter.
void submitLists(TLDSubFileRenderHelper& helper, CountingGL& gl);

// Prints the case lines; 1 with a message when the model cannot be loaded, prepared or hit,
// 0 otherwise.
int runViewCases(const std::string& library, const std::string& model);
