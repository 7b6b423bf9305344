// PNG decoding into TImageData. Every picture comes out as 8-bit RGB, or RGBA when it has an
// alpha channel or a transparent colour (palettes, grey levels and 16-bit channels are
// converted). Damaged or hostile data never crash: the decoder answers false with a reason.
#pragma once

#include <cstddef>
#include <string>

class TImageData;

// Largest picture side accepted; beyond it no texture could hold the picture anyway.
constexpr int pngMaxSide = 16384;

// Decodes the bytes into out (emptied first). On failure out stays empty and reason gets a
// short English text (the decoder's own words where it gave some).
bool decodePng(const void* data, size_t size, TImageData& out, std::string& reason);
