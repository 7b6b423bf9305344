// The program's picture cache as the library manager asks it for TEXMAP pictures. The cache
// (the resource manager) lives above the library and installs itself through the manager's
// links; without it the manager decodes each picture itself.
#pragma once

#include "foundation/TString.h"

class TImageData;
class TLDZipLibrary;

class TLDImageCache {
public:
    virtual ~TLDImageCache() = default;
    // The picture of a PNG file, decoded once and kept until the program ends; null when it
    // can not be had (the reason is logged). Any thread.
    virtual const TImageData* loadImage(const TString& path, bool makeTransparent) = 0;
    // The same for an entry of a zip library (the entry name as the archive indexes it).
    virtual const TImageData* loadImage(const TLDZipLibrary& zip, const TString& entry, bool makeTransparent) = 0;
    // The blank picture of that size without alpha (a white cross on black) standing for the
    // PNG file, or zip entry, that could not be loaded: kept under the picture's own name, so
    // that later loads of it answer the blank picture. Null when the cache makes none.
    virtual const TImageData* blankImage(int width, int height, const TString& path) {
        (void)width, (void)height, (void)path;
        return nullptr;
    }
    virtual const TImageData* blankImage(int width, int height, const TLDZipLibrary& zip, const TString& entry) {
        (void)width, (void)height, (void)zip, (void)entry;
        return nullptr;
    }
};
