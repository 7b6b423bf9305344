// The GL half of textures (GUI thread, context current): uploading a decoded TTexture, binding
// it for drawing and deleting its GL texture. Worker threads only make TTexture objects.
#pragma once

#include <memory>

#include "foundation/TRect.h"
#include "foundation/TVector.h"

class TLDTexture;
class TLogSink;
class TTexture;

// Creates and fills the GL texture (wrap modes, filters, row alignment, the driver-limits copy,
// mipmaps when asked) and binds it; false, with the texture marked failed, on any GL error.
bool uploadTexture(TTexture& texture, TLogSink* log);
// Makes the texture current: binds its GL texture, uploading it first when uploadIfNeeded and
// it never failed. False when nothing could be bound.
bool bindTexture(TTexture& texture, bool uploadIfNeeded);
// Deletes the GL texture when there is one; the next use uploads again.
void releaseTextureGL(TTexture& texture);

// The picture as a quad with the texture coordinates (0, 0), (0, vMax), (uMax, vMax), (uMax, 0)
// at its corners in that order. Each first makes the texture current (bindTexture) and draws
// nothing, answering false, when it can not; the caller enables GL_TEXTURE_2D and the blending
// it wants. setWhite: the current colour becomes white first.
//
// At (x, y) in pixels, the picture's size, half a pixel back so that texels hit pixel centres.
bool draw2D(TTexture& texture, bool uploadIfNeeded, float x, float y, bool setWhite);
// Fitted into the rectangle (TTexture::placeInRect), half a pixel back as draw2D.
bool draw2DPart(TTexture& texture, bool uploadIfNeeded, float x, float y, float width, float height, float maxScale,
                bool setWhite);
// The rectangle in the plane z, facing -z.
bool draw3D(TTexture& texture, bool uploadIfNeeded, const TRect& rect, bool setWhite, float z);
// The quad of the four corners with the normal.
bool drawQuad3D(TTexture& texture, bool uploadIfNeeded, const TVec3 corners[4], const TVec3& normal);

// The GL texture of a library texture entry, made on first use and kept with the entry.
TTexture* textureOfEntry(TLDTexture& entry);
