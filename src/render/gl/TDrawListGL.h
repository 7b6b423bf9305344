// The OpenGL backend of the GUI draw list: client arrays of the compatibility profile, state
// changes through the renderer's cache. GUI thread, context current.
#pragma once

class TDrawList;
class TGLRenderer;

// Plays the list back. Afterwards the renderer's default state holds again (depth test on,
// blending, texturing and client arrays off) and both matrices are as before; viewport and
// scissor are those of the last command.
void drawDrawList(TGLRenderer& renderer, const TDrawList& list);
