#include "foundation/image/TPngEncoder.h"

#include <png.h>

#include <cstdlib>

#include "foundation/image/TImageData.h"
#include "foundation/platform/FileSys.h"

bool writePngFile(const TImageData& image, const std::string& nativePath, std::string& reason) {
    if (image.isEmpty()) {
        reason = "the picture is empty";
        return false;
    }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(image.width());
    png.height = png_uint_32(image.height());
    png.format = image.hasAlpha() ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, image.pixels(), png_int_32(image.rowBytes()),
                                   nullptr) ||
        size == 0) {
        reason = png.message[0] ? png.message : "the encoder refused the picture";
        return false;
    }
    void* buffer = std::malloc(size);
    if (!buffer) {
        reason = "out of memory";
        return false;
    }
    const bool encoded =
        png_image_write_to_memory(&png, buffer, &size, 0, image.pixels(), png_int_32(image.rowBytes()), nullptr);
    if (!encoded) {
        reason = png.message[0] ? png.message : "the encoder failed";
        std::free(buffer);
        return false;
    }
    zplat::AtomicFileWriter out(nativePath);
    const bool ok = out.isOpen() && out.write(buffer, size) && out.commit();
    std::free(buffer);
    if (!ok) {
        reason = out.error().empty() ? "the file could not be written" : out.error();
        out.abandon();
    }
    return ok;
}
