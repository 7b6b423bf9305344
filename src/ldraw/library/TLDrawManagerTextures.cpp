// The library manager's TEXMAP textures: locating image files through the search list, and the
// shared texture entries with their decoded pictures.
#include <cstdio>
#include <string>

#include "foundation/TLogManager.h"
#include "foundation/image/TImageFile.h"
#include "foundation/platform/FileSys.h"
#include "ldraw/library/LibraryPaths.h"
#include "ldraw/library/TLDImageCache.h"
#include "ldraw/library/TLDTexture.h"
#include "ldraw/library/TLDZipLibrary.h"
#include "ldraw/library/TLDrawManager.h"

namespace {

// Files beyond this size are not read as pictures.
constexpr size_t maxImageFileBytes = size_t(256) << 20;
// The side of the blank picture that stands in for an image that cannot be loaded.
constexpr int blankSide = 128;

// The contents of bytes count only when this returns true. A file that cannot be opened is logged
// with its path; other failures, the size limit of 268,435,456 bytes among them, share the second
// message.
bool readDiskFile(const TString& path, std::string& bytes, TLogSink* log) {
    const zplat::ReadOutcome outcome = zplat::readWholeFile(path.toUtf8(), maxImageFileBytes, bytes);
    if (outcome == zplat::ReadOutcome::notOpened) {
        logIf(log, logLevelError, "Could not find \"%s\".", ldlib::shownPath(path).c_str());
        return false;
    }
    const bool ok = outcome == zplat::ReadOutcome::ok;
    if (!ok)
        logIf(log, logLevelError, "Could not open or read from file.");
    return ok;
}

}  // namespace

// A file below `textures\` wins over one of the same name outside it: `a.png` is looked up as
// `textures\a.png` first, then as `a.png`. An empty name returns quietly, while a failed search is
// logged. Both give an empty path, which getTexture answers with nullptr.
TString TLDrawManager::locateTexture(const TString& name, const TString& folder) {
    if (name.isEmpty())
        return TString();
    TString path = locateFullPath(TString(u"textures\\") + name, folder);
    if (path.isEmpty())
        path = locateFullPath(name, folder);
    if (path.isEmpty())
        logMessage(defaultLog(), logLevelError, "Could not locate texture \"%s\".", name.toUtf8().c_str());
    return path;
}

// An entry is identified by path and both repeat flags, so one image used with different flags has
// several entries. For a path that is not empty the result is never null; a failed load shows in
// the state and is not tried again. The manager owns the texture, and the pointer holds until
// deleteTextures.
TLDTexture* TLDrawManager::getTexture(const TString& path, bool repeatS, bool repeatT) {
    if (path.isEmpty())
        return nullptr;
    TLDTexture* texture = nullptr;
    {
        // Search and insertion share one lock, so two threads asking for the same texture cannot
        // both add it. findTexture would lock the same mutex again, hence the Locked variant.
        std::lock_guard<std::mutex> lock(textureMutex_);
        const int index = findTextureLocked(path, repeatS, repeatT);
        if (index >= 0) {
            texture = textures_[static_cast<size_t>(index)].get();
        } else {
            // The vector holds pointers, so its growth does not move textures already handed out.
            textures_.push_back(std::make_unique<TLDTexture>(path, repeatS, repeatT));
            texture = textures_.back().get();
        }
    }
    // Decoded outside the list lock; a second asker waits for the first one's picture.
    if (texture->state() == tsNotLoaded) {
        std::lock_guard<std::mutex> lock(texture->loadMutex_);
        // The state is tested again under the lock: a thread that waited here finds the picture
        // done and must not decode it a second time.
        if (texture->state() == tsNotLoaded)
            loadTextureImage(*texture);
    }
    return texture;
}

int TLDrawManager::findTexture(const TString& path, bool repeatS, bool repeatT) {
    std::lock_guard<std::mutex> lock(textureMutex_);
    return findTextureLocked(path, repeatS, repeatT);
}

// The caller must hold textureMutex_.
int TLDrawManager::findTextureLocked(const TString& path, bool repeatS, bool repeatT) const {
    for (size_t i = 0; i < textures_.size(); ++i)
        if (textures_[i]->matches(path, repeatS, repeatT))
            return static_cast<int>(i);
    return -1;
}

int TLDrawManager::textureCount() {
    std::lock_guard<std::mutex> lock(textureMutex_);
    return static_cast<int>(textures_.size());
}

// The list may change between textureCount and this call, so an index out of range is answered
// with nullptr.
TLDTexture* TLDrawManager::textureAt(int index) {
    std::lock_guard<std::mutex> lock(textureMutex_);
    return index >= 0 && index < static_cast<int>(textures_.size()) ? textures_[static_cast<size_t>(index)].get()
                                                                    : nullptr;
}

// Entries and decoded pictures stay, so pointers from getTexture remain valid; deleteTextures
// drops the entries too.
void TLDrawManager::releaseTextureGL() {
    std::lock_guard<std::mutex> lock(textureMutex_);
    for (auto& texture : textures_)
        texture->releaseGL();
}

void TLDrawManager::deleteTextures() {
    std::lock_guard<std::mutex> lock(textureMutex_);
    for (auto& texture : textures_)
        texture->releaseGL();
    textures_.clear();
}

// getTexture calls this with the texture's loadMutex_ held. A picture comes from the shared cache
// if one is linked, otherwise from the file or archive member decoded here. Every path ends by
// storing a final state, so no texture is left as not loaded.
void TLDrawManager::loadTextureImage(TLDTexture& texture) {
    const TString& path = texture.path();
    std::string reason;
    bool ok = false;
    TString inner;
    TLDZipLibrary* zip = findZipLibraryFor(path, inner);
    if (TLDImageCache* cache = links_.images) {
        // The program's picture cache decodes and logs.
        const TImageData* image = zip ? cache->loadImage(*zip, inner, false) : cache->loadImage(path, false);
        if (image && !image->isEmpty()) {
            // The texture only points at the cache's picture, which has to live as long as it is
            // used here.
            texture.image_ = image;
            ok = true;
        } else {
            reason = "see the log above";
        }
    } else {
        TLogWriter section(logLevelProgress, TLogWriter::closeWithResult, "PNG file load | %s",
                           ldlib::shownPath(path).c_str());
        // Without the cache only PNG is accepted, and the extension is checked before any bytes
        // are read.
        if (!texture.path().fileExt(-1).equals(TString(u"png"))) {
            logMessage(&section, logLevelError, "Requested resources \"%s\" has an unsupported extension.",
                       ldlib::shownPath(path).c_str());
            reason = "not a PNG file";
        } else {
            std::string bytes;
            bool read;
            if (zip)
                read = zip->readMemberBytes(inner, bytes, false, nullptr, &section, true);
            else
                read = readDiskFile(path, bytes, &section);
            if (!read) {
                reason = "could not be read";
            } else {
                TImageFile decoded(path);
                ok = decoded.loadFromBuffer(bytes.data(), bytes.size(), &section);
                if (ok) {
                    texture.ownImage_ = std::move(decoded);
                } else {
                    reason = decoded.failure();
                    logMessage(&section, logLevelError, "Could not open or read from file.");
                }
            }
        }
    }
    if (!ok) {
        // The blank picture stands in: the mesh keeps its texture range and shows the cross.
        logMessage(defaultLog(), logLevelWarning, "Texture \"%s\" can not be used (%s), a blank image stands in.",
                   ldlib::shownPath(path).c_str(), reason.c_str());
        TLDImageCache* cache = links_.images;
        const TImageData* blank = !cache ? nullptr
                                  : zip  ? cache->blankImage(blankSide, blankSide, *zip, inner)
                                         : cache->blankImage(blankSide, blankSide, path);
        if (blank) {
            texture.image_ = blank;
        } else {
            texture.ownImage_ = TImageData(path);
            // If the blank cannot be created the pattern is skipped, but image_ is still set
            // below, so it is not null after a failure.
            if (texture.ownImage_.create(blankSide, blankSide, false))
                texture.ownImage_.fillPattern(TImageData::fillCross);
            texture.image_ = &texture.ownImage_;
        }
    }
    // Stored last and with release order: a thread that reads the new state with acquire order
    // also sees the picture fields written above. Stored earlier, it would let getTexture return a
    // texture whose picture is still being filled in.
    texture.state_.store(ok ? tsLoaded : tsFailed, std::memory_order_release);
}
