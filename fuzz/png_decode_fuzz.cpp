// Any bytes decoded as a PNG picture: the decoder ends without a crash, and a picture it accepts
// has a size within the limit and exactly the bytes its size needs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/image/TImageData.h"
#include "foundation/image/TPngDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TImageData image;
    std::string reason;
    if (decodePng(data, size, image, reason)) {
        if (image.width() <= 0 || image.height() <= 0 || image.width() > pngMaxSide || image.height() > pngMaxSide)
            abort();
        // Touch the last byte: the buffer holds every row.
        volatile uint8_t last = image.pixelAt(image.width() - 1, image.height() - 1)[image.bytesPerPixel() - 1];
        (void)last;
    } else if (reason.empty() || !image.isEmpty()) {
        abort();
    }
    return 0;
}
