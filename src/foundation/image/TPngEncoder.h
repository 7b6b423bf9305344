// PNG encoding of a TImageData (8-bit RGB or RGBA, rows top to bottom) into a file.
#pragma once

#include <string>

class TImageData;

// Writes the picture to the native path through a temporary file that replaces the target
// only when complete; false with a reason (empty picture, encoder or file error).
bool writePngFile(const TImageData& image, const std::string& nativePath, std::string& reason);
