// The GL half of textures (GUI thread, context current): uploading a decoded TTexture, binding
// it for drawing and deleting its GL texture. Worker threads only make TTexture objects.
#pragma once

#include <memory>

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

// The GL texture of a library texture entry, made on first use and kept with the entry.
TTexture* textureOfEntry(TLDTexture& entry);
