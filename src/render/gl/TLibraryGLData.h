// The renderer's side of the library's GL data: the buffers of the meshes prepared for the
// registered files and the textures, released under the GUI's OpenGL context, and the redraw
// of every window. Installed in the library manager's links (TLDManagerLinks::glData).
//
// GUI thread only.
#pragma once

#include "ldraw/library/TLDManagerLinks.h"

class TGLRenderer;

class TLibraryGLData : public TLDGLDataLink {
public:
    explicit TLibraryGLData(TGLRenderer& renderer) : renderer_(renderer) {}
    bool buffersInUse() const override;
    // The meshes of ready subfiles (a subfile in preparation belongs to its worker); their
    // arrays stay, so they are uploaded again when next drawn.
    int releaseGLData(TLDrawManager& manager) override;
    void redrawAll() override;

private:
    TGLRenderer& renderer_;
};
