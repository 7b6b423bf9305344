/*
 * Works out how large a GL texture must be for a picture and keeps the state of its upload,
 * without calling OpenGL. Limits published through atomics reach a texture when it is constructed
 * or later through applyLimits, and textureLayoutFor turns them into sizes. uploadPixels then
 * compares the layout with the picture's size to decide between the picture itself and a resized
 * copy.
 */
#include "render/texture/TTexture.h"

#include <algorithm>
#include <atomic>

#include "foundation/Conversions.h"
#include "foundation/TLogManager.h"
#include "foundation/image/TImageData.h"
#include "ldraw/library/TLDTexture.h"

namespace {

std::atomic<bool> publishedNpot{false};
std::atomic<int> publishedMax{0};

// The cut comes last, so the maximum wins over the power of two: with the workaround a side of 300
// becomes 512, and with a maximum of 256 it ends as 256.
int sideFor(int imageSide, const TTextureLimits& limits) {
    int side = limits.npotWorkaround ? nextPow2(imageSide) : imageSide;
    if (limits.maxTextureSize > 0)
        side = std::min(side, limits.maxTextureSize);
    return side;
}

}  // namespace

TTextureLimits textureLimits() {
    TTextureLimits limits;
    limits.npotWorkaround = publishedNpot.load(std::memory_order_acquire);
    limits.maxTextureSize = publishedMax.load(std::memory_order_acquire);
    return limits;
}

void setTextureLimits(const TTextureLimits& limits) {
    publishedNpot.store(limits.npotWorkaround, std::memory_order_release);
    // A negative maximum is stored as 0, the value for "not known yet".
    publishedMax.store(std::max(0, limits.maxTextureSize), std::memory_order_release);
}

TTextureLayout textureLayoutFor(int imageWidth, int imageHeight, const TTextureLimits& limits) {
    TTextureLayout layout;
    if (imageWidth <= 0 || imageHeight <= 0)
        return layout;
    // With the workaround and no cut, 300 x 200 gives a 512 x 256 texture with uMax 300/512 =
    // 0.586 and vMax 200/256 = 0.781. A side cut to the maximum is filled completely, so its reach
    // is 1.
    layout.texWidth = sideFor(imageWidth, limits);
    layout.texHeight = sideFor(imageHeight, limits);
    layout.uMax = imageWidth < layout.texWidth ? float(imageWidth) / float(layout.texWidth) : 1.0f;
    layout.vMax = imageHeight < layout.texHeight ? float(imageHeight) / float(layout.texHeight) : 1.0f;
    return layout;
}

TTexture::TTexture(const TImageData* image, bool linearFilter, bool makeMipmaps)
    : TTexture(image, linearFilter, makeMipmaps, textureLimits()) {}

TTexture::TTexture(const TImageData* image, bool linearFilter, bool makeMipmaps, const TTextureLimits& limits)
    : image_(image), linearFilter_(linearFilter), makeMipmaps_(makeMipmaps), limits_(limits) {
    if (image_ && !image_->isEmpty()) {
        imageWidth_ = image_->width();
        imageHeight_ = image_->height();
    }
    layout_ = textureLayoutFor(imageWidth_, imageHeight_, limits_);
}

// Works once per texture: after a maximum is known, later limits are ignored. A 4096 wide picture
// laid out without a maximum shrinks to 2048 when that becomes the limit, and the answer is true.
bool TTexture::applyLimits(const TTextureLimits& limits) {
    if (limits_.maxTextureSize > 0 || limits.maxTextureSize <= 0 || limits == limits_)
        return false;
    limits_ = limits;
    const TTextureLayout before = layout_;
    layout_ = textureLayoutFor(imageWidth_, imageHeight_, limits_);
    return before.texWidth != layout_.texWidth || before.texHeight != layout_.texHeight;
}

const TImageData* TTexture::uploadPixels(TImageData& scratch, TLogSink* log) const {
    if (!image_ || image_->isEmpty())
        return nullptr;
    if (layout_.texWidth == imageWidth_ && layout_.texHeight == imageHeight_)
        return image_;
    logIf(log, logLevelWarning,
          "Can't use image size %ix%i as is due to driver limitations, will compensate by using a %ix%i texture. "
          "Render quality might be affected.",
          imageWidth_, imageHeight_, layout_.texWidth, layout_.texHeight);
    // The result then points at scratch, so the caller must keep scratch alive and unchanged until
    // the bytes are sent.
    if (!scratch.copyResized(*image_, layout_.texWidth, layout_.texHeight))
        return nullptr;
    return &scratch;
}

void TTexture::setUploaded(uint32_t glName) {
    glName_ = glName;
    // Name 0 counts as a failure. needsUpload then stays false, so a texture that can not be made
    // is not tried again at every draw.
    uploadFailed_ = glName == 0;
    imageHasAlpha_ = image_ && image_->hasAlpha();
}

void TTexture::setUploadFailed() {
    glName_ = 0;
    uploadFailed_ = true;
    imageHasAlpha_ = image_ && image_->hasAlpha();
}

TTexturePlacement TTexture::placeInRect(float x, float y, float width, float height, float maxScale) const {
    TTexturePlacement out;
    if (imageWidth_ <= 0 || imageHeight_ <= 0)
        return out;
    // The smallest factor keeps the proportions: 200 x 100 in a 100 x 100 rectangle with maxScale
    // 1 gives 0.5, so 100 x 50, placed 25 below y.
    const float scale = std::min({height / float(imageHeight_), width / float(imageWidth_), maxScale});
    out.width = float(imageWidth_) * scale;
    out.height = float(imageHeight_) * scale;
    out.x = x + (width - out.width) / 2;
    out.y = y + (height - out.height) / 2;
    return out;
}

std::unique_ptr<TTexture> makeLibraryTexture(const TLDTexture& entry, const TTextureLimits& limits) {
    const TImageData* image = entry.hasPicture() ? &entry.image() : nullptr;
    // The texture only borrows the entry's picture, so the entry must outlive it.
    auto texture = std::make_unique<TTexture>(image, true, false, limits);
    texture->setWrap(entry.repeatS() ? twRepeat : twClampToEdge, entry.repeatT() ? twRepeat : twClampToEdge);
    return texture;
}
