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
    // Encoded once into room for the worst case: pages the stream never reaches are never
    // touched. A buffer still too small gets the size the encoder asks for.
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(png);
    void* buffer = nullptr;
    bool encoded = false;
    for (int attempt = 0; attempt < 2 && !encoded; ++attempt) {
        std::free(buffer);
        buffer = size > 0 ? std::malloc(size) : nullptr;
        if (!buffer) {
            reason = "out of memory";
            return false;
        }
        const png_alloc_size_t room = size;
        encoded = png_image_write_to_memory(&png, buffer, &size, 0, image.pixels(), png_int_32(image.rowBytes()),
                                            nullptr) != 0;
        if (!encoded && size <= room)
            break;  // a failure, not a buffer too small
    }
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
