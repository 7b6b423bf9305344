// The program's one picture cache: the pictures of the GUI template, the TEXMAP pictures of the
// library, and generated pictures (fallbacks for pictures that could not be had, blank canvases
// of the glyph pages). A picture is decoded once, kept under its name and handed out again on
// every later request until the manager is cleared at shutdown; the pictures never move, so
// the pointers handed out stay valid until then. Only PNG files are read.
//
// Loading threads (library textures) and the GUI thread call it at the same time. The list is
// guarded by a lock that is not held while a picture is decoded; a thread asking for a picture
// that another thread is decoding waits for that result instead of decoding it again. OpenGL
// textures are made from the pictures elsewhere, on the GUI thread only.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/TString.h"
#include "ldraw/library/TLDImageCache.h"

class TImageData;
class TLogWriter;

class TResourceManager : public TLDImageCache {
public:
    TResourceManager();
    ~TResourceManager() override;
    TResourceManager(const TResourceManager&) = delete;
    TResourceManager& operator=(const TResourceManager&) = delete;

    // The picture of a PNG file, cached under the path exactly as given (case counts). The
    // extension must be "png" in any case. makeTransparent keys out the first pixel's colour of
    // a newly read picture (a cached one is handed out as it is). Null when the picture can not
    // be had; the reason is logged and nothing is cached, so a later call tries again.
    const TImageData* loadImage(const TString& name, bool makeTransparent) override;
    // The picture of a PNG entry of a zip library, cached under archive path + "\" + entry.
    const TImageData* loadImage(const TLDZipLibrary& zip, const TString& entry, bool makeTransparent) override;
    // The cross picture under the name of the picture it stands for (the path, or the zip key):
    // it answers every later load of that name until the cache is cleared.
    const TImageData* blankImage(int width, int height, const TString& path) override;
    const TImageData* blankImage(int width, int height, const TLDZipLibrary& zip, const TString& entry) override;
    // A generated picture of width x height filled with a TImageData::TFill pattern, cached
    // under key; an empty key becomes "width:height:alpha:fill" (alpha 0 or 1) and is handed
    // back. A picture cached under the key is returned whatever size is asked. Never null; a
    // size that is not positive gives an empty picture.
    const TImageData* getBlankImage(int width, int height, bool hasAlpha, int fillKind, TString& key);

    // The position of the picture of that name in the cache (exact comparison), or -1.
    int indexOf(const TString& name) const;
    int imageCount() const;
    // How many pictures were decoded (successfully or not) since the manager was made.
    int decodeCount() const;
    // Deletes every picture; pointers handed out before are invalid afterwards.
    void clear();

private:
    struct TPending;
    using TDecode = std::unique_ptr<TImageData> (*)(const void* source, const TString& key, TLogWriter& log);

    int indexOfLocked(const TString& name) const;
    const TImageData* load(const TString& key, const TString& fileName, bool makeTransparent, TDecode decode,
                           const void* source);

    mutable std::mutex mutex_;
    std::condition_variable decodeDone_;
    std::vector<std::unique_ptr<TImageData>> images_;  // in the order they were added
    std::vector<std::shared_ptr<TPending>> pending_;    // pictures being decoded now
    int decodes_ = 0;
};

// The program's resource manager; null before start-up made it and after shutdown.
TResourceManager* resourceManager();
void setResourceManager(TResourceManager* manager);
