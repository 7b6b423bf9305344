// Plays a manipulator's drawing (render/TManipDrawing.h) back through the renderer's state
// cache. GUI thread, context current.
#pragma once

class TGLRenderer;
class TTexture;
struct TManipDrawing;

// The model-view matrix is the world's: the drawing's matrix is multiplied in and taken off
// again. textures: the manipulator's textures by index (may be null, or hold nulls: such
// batches are drawn in their colour alone). Faces show both sides. Leaves lighting, two-sided
// lighting, stipple, texturing and the client arrays off and face culling on.
void drawManipDrawing(TGLRenderer& renderer, const TManipDrawing& drawing, TTexture* const* textures = nullptr,
                      int textureCount = 0);
