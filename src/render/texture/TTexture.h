// A 2D texture made from a picture. Making one costs no OpenGL call, so textures are made on any
// thread and while no context is current; the GL texture is made on first use on the GUI
// thread. The texture adapts the picture to the driver's limits: power-of-two sizes where the
// driver needs them, and no side beyond its maximum texture size. uMax and vMax tell how far
// the picture reaches inside a larger texture.
//
// The GL calls themselves (upload, bind, draw) live with the renderer's OpenGL code. The renderer
// publishes its limits with setTextureLimits once it has probed the driver; to upload a texture
// it calls applyLimits(textureLimits()), asks uploadPixels for the bytes to send and reports the
// outcome with setUploaded or setUploadFailed.
#pragma once

#include <cstdint>
#include <memory>

class TImageData;
class TLDTexture;
class TLogSink;

enum TTextureWrap : int { twClampToBorder = 0, twClampToEdge = 1, twRepeat = 2 };

// What the driver allows, as the renderer found when it probed it.
struct TTextureLimits {
    bool npotWorkaround = false;  // sides must be powers of two
    int maxTextureSize = 0;       // 0: not known yet, no side is cut
    bool operator==(const TTextureLimits& o) const {
        return npotWorkaround == o.npotWorkaround && maxTextureSize == o.maxTextureSize;
    }
    bool operator!=(const TTextureLimits& o) const { return !(*this == o); }
};

// The limits published by the renderer after its probe (not known before); any thread.
TTextureLimits textureLimits();
void setTextureLimits(const TTextureLimits& limits);

// The size of the texture for a picture, and how far the picture reaches in it.
struct TTextureLayout {
    int texWidth = 0;
    int texHeight = 0;
    float uMax = 1.0f;
    float vMax = 1.0f;
};
// Each side: the picture's, or with the workaround the next power of two (at least 2); then
// cut to the maximum when one is known. u/vMax: picture / texture where the picture is smaller.
TTextureLayout textureLayoutFor(int imageWidth, int imageHeight, const TTextureLimits& limits);

// Where draw2DPart puts a picture fitted into a rectangle.
struct TTexturePlacement {
    float x = 0, y = 0, width = 0, height = 0;
};

class TTexture {
public:
    // image: not owned, may be null (an empty texture that never uploads). The limits are the
    // published ones unless given.
    TTexture(const TImageData* image, bool linearFilter, bool makeMipmaps);
    TTexture(const TImageData* image, bool linearFilter, bool makeMipmaps, const TTextureLimits& limits);
    TTexture(const TTexture&) = delete;
    TTexture& operator=(const TTexture&) = delete;

    const TImageData* image() const { return image_; }
    uint32_t glName() const { return glName_; }
    int imageWidth() const { return imageWidth_; }
    int imageHeight() const { return imageHeight_; }
    int texWidth() const { return layout_.texWidth; }
    int texHeight() const { return layout_.texHeight; }
    float uMax() const { return layout_.uMax; }
    float vMax() const { return layout_.vMax; }
    bool linearFilter() const { return linearFilter_; }
    bool makeMipmaps() const { return makeMipmaps_; }
    bool uploadFailed() const { return uploadFailed_; }
    bool imageHasAlpha() const { return imageHasAlpha_; }
    TTextureWrap wrapS() const { return wrapS_; }
    TTextureWrap wrapT() const { return wrapT_; }
    void setWrap(TTextureWrap s, TTextureWrap t) {
        wrapS_ = s;
        wrapT_ = t;
    }
    const TTextureLimits& limits() const { return limits_; }
    // A texture whose GL name is set is bound by a draw; one never tried is uploaded first.
    bool needsUpload() const { return glName_ == 0 && !uploadFailed_; }

    // ---- GUI thread ----
    // A texture made while the maximum size was not known takes the limits known now; answers
    // whether its size changed.
    bool applyLimits(const TTextureLimits& limits);
    // The bytes to upload, texWidth x texHeight: the picture itself when the sizes agree, else
    // a copy of the texture's size in scratch (smaller sides sampled down, larger ones padded),
    // with the driver-limits warning. Null without a picture or when the copy can not be had.
    const TImageData* uploadPixels(TImageData& scratch, TLogSink* log) const;
    void setUploaded(uint32_t glName);
    void setUploadFailed();
    // The GL texture was deleted; the next use uploads again.
    void forgetGLName() { glName_ = 0; }

    // draw2DPart's picture in the rectangle: scaled by min(h / imageHeight, w / imageWidth,
    // maxScale) and centred.
    TTexturePlacement placeInRect(float x, float y, float width, float height, float maxScale) const;

private:
    const TImageData* image_;
    uint32_t glName_ = 0;
    int imageWidth_ = 0;
    int imageHeight_ = 0;
    TTextureLayout layout_;
    bool linearFilter_;
    bool uploadFailed_ = false;
    bool imageHasAlpha_ = false;
    bool makeMipmaps_;
    TTextureWrap wrapS_ = twClampToBorder;
    TTextureWrap wrapT_ = twClampToBorder;
    TTextureLimits limits_;
};

// The texture of a library texture entry: its picture (none when it failed), linear
// filtering, repeat or clamp to edge along each side as the entry asks.
std::unique_ptr<TTexture> makeLibraryTexture(const TLDTexture& entry, const TTextureLimits& limits);
