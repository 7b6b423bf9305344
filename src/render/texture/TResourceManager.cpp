/*
 * Decodes PNG pictures from files or zip entries and keeps them, together with generated ones, in
 * one list searched by name. Both loadImage overloads hand load a decode function and its source;
 * load answers from the list, waits for a thread already decoding the same key, or decodes the
 * picture itself. mutex_ guards images_, pending_ and decodes_, and decodeDone_ wakes the waiting
 * threads once a result is in place.
 */
#include "render/texture/TResourceManager.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <string>

#include "foundation/TLogManager.h"
#include "foundation/image/TImageFile.h"
#include "ldraw/library/LibraryPaths.h"
#include "ldraw/library/TLDZipLibrary.h"

namespace {

// The release store pairs with the acquire load, so a thread that sees the pointer also sees the
// manager fully built. The pointer does not own the manager.
std::atomic<TResourceManager*> globalManager{nullptr};

// A zip entry's picture is kept under the archive's path, a backslash and the entry.
TString zipKey(const TLDZipLibrary& zip, const TString& entry) { return zip.archivePath() + TString(u"\\") + entry; }

// Borrowed pointers to loadImage's arguments. They stay valid because load calls the decoder on
// the same thread and returns only afterwards.
struct TZipSource {
    const TLDZipLibrary* zip;
    const TString* entry;
};

// The decoder's own words, after the failure lines the log readers know.
void logDecodeFailure(TLogWriter& log, const TImageFile& image) {
    logMessage(&log, logLevelError, "Could not open or read from file.");
    if (!image.failure().empty())
        logMessage(&log, logLevelInfo, "PNG data: %s.", image.failure().c_str());
}

std::unique_ptr<TImageData> decodeFile(const void*, const TString& path, TLogWriter& log) {
    if (!pathExists(path)) {
        logMessage(&log, logLevelError, "Could not find \"%s\".", ldlib::shownPath(path).c_str());
        return nullptr;
    }
    auto image = std::make_unique<TImageFile>(path);
    if (!image->load(&log)) {
        logDecodeFailure(log, *image);
        return nullptr;
    }
    return image;
}

// source must point to a TZipSource; the zip overload of loadImage is what pairs the two.
std::unique_ptr<TImageData> decodeZipEntry(const void* source, const TString& key, TLogWriter& log) {
    const auto& zip = *static_cast<const TZipSource*>(source);
    std::string bytes;
    if (!zip.zip->readMemberBytes(*zip.entry, bytes, false, nullptr, &log, true))
        return nullptr;  // the archive has said why
    auto image = std::make_unique<TImageFile>(key);
    if (!image->loadFromBuffer(bytes.data(), bytes.size(), &log)) {
        logDecodeFailure(log, *image);
        return nullptr;
    }
    return image;
}

}  // namespace

// A picture one thread is decoding; the others that ask for it wait for its result.
struct TResourceManager::TPending {
    TString key;
    bool done = false;
    // Stays null when the decode fails, and the waiting threads then get that null too instead of
    // each trying again.
    const TImageData* result = nullptr;
};

TResourceManager::TResourceManager() = default;

TResourceManager::~TResourceManager() { clear(); }

TResourceManager* resourceManager() { return globalManager.load(std::memory_order_acquire); }

void setResourceManager(TResourceManager* manager) { globalManager.store(manager, std::memory_order_release); }

const TImageData* TResourceManager::loadImage(const TString& name, bool makeTransparent) {
    return load(name, name, makeTransparent, decodeFile, nullptr);
}

const TImageData* TResourceManager::loadImage(const TLDZipLibrary& zip, const TString& entry, bool makeTransparent) {
    const TZipSource source{&zip, &entry};
    return load(zipKey(zip, entry), entry, makeTransparent, decodeZipEntry, &source);
}

const TImageData* TResourceManager::load(const TString& key, const TString& fileName, bool makeTransparent,
                                         TDecode decode, const void* source) {
    std::shared_ptr<TPending> mine;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // The cache is asked before the extension is checked, so a picture already kept is found
        // whatever its name ends in.
        const int index = indexOfLocked(key);
        if (index >= 0) {
            const TImageData* image = images_[static_cast<size_t>(index)].get();
            if (image->kind() == ikImage)
                return image;
            // The lock is given up before logging, so a slow log sink does not hold up other
            // threads.
            lock.unlock();
            logShouldNotHappen("TResourceManager::loadImage");
            return nullptr;
        }
        if (!fileName.fileExt(-1).equals(TString(u"png"))) {
            lock.unlock();
            logMessage(defaultLog(), logLevelError, "Requested resources \"%s\" has an unsupported extension.",
                       ldlib::shownPath(key).c_str());
            return nullptr;
        }
        for (const auto& pending : pending_)
            if (pending->key.equals(key)) {
                // This copy keeps the record alive after the decoding thread has erased it from
                // pending_. wait gives up the lock while it sleeps, which lets that thread publish
                // its result.
                const std::shared_ptr<TPending> theirs = pending;
                decodeDone_.wait(lock, [&theirs] { return theirs->done; });
                return theirs->result;
            }
        mine = std::make_shared<TPending>();
        mine->key = key;
        pending_.push_back(mine);
        ++decodes_;
    }

    std::unique_ptr<TImageData> image;
    {
        TLogWriter section(logLevelProgress, TLogWriter::closeWithResult, "PNG file load | %s",
                           ldlib::shownPath(key).c_str());
        // An exception that left load here would leave the record in pending_ with done false, and
        // the threads waiting for it would never wake.
        try {
            image = decode(source, key, section);
        } catch (const std::exception& e) {
            logMessage(&section, logLevelError, "Could not open or read from file.");
            logMessage(&section, logLevelInfo, "PNG data: %s.", e.what());
        }
    }
    // Keyed before anyone else sees the picture.
    if (image && makeTransparent)
        image->applyColorKey();

    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Someone may have cached a generated picture under the name meanwhile: it stays.
        const int index = indexOfLocked(key);
        if (index >= 0) {
            mine->result = images_[static_cast<size_t>(index)].get();
        } else if (image) {
            // Growing the vector moves the unique_ptrs, not the pictures they own, so pointers
            // handed out earlier stay good.
            images_.push_back(std::move(image));
            mine->result = images_.back().get();
        }
        // The picture is added and the record removed under one lock. Another thread therefore
        // finds either the pending decode or the cached picture, and does not start a second
        // decode in between.
        mine->done = true;
        pending_.erase(std::find(pending_.begin(), pending_.end(), mine));
    }
    // All waiters share one condition variable whatever key they want, so all are woken and each
    // checks its own record.
    decodeDone_.notify_all();
    return mine->result;
}

const TImageData* TResourceManager::getBlankImage(int width, int height, bool hasAlpha, int fillKind, TString& key) {
    // 64 x 32 with alpha and fill kind 2 gives "64:32:1:2".
    if (key.isEmpty())
        key = TString(std::to_string(width) + ":" + std::to_string(height) + ":" + (hasAlpha ? "1" : "0") + ":" +
                          std::to_string(fillKind),
                      true);
    // Held from the search to the insertion, so two threads asking for the same key can not both
    // add a picture.
    std::lock_guard<std::mutex> lock(mutex_);
    const int index = indexOfLocked(key);
    if (index >= 0)
        return images_[static_cast<size_t>(index)].get();
    auto image = std::make_unique<TBlankImage>(key);
    if (image->allocate(width, height, hasAlpha))
        image->fillPattern(fillKind);
    images_.push_back(std::move(image));
    return images_.back().get();
}

int TResourceManager::indexOf(const TString& name) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return indexOfLocked(name);
}

// The caller holds mutex_. The mutex is not recursive, so code that already has the lock must use
// this and not indexOf.
int TResourceManager::indexOfLocked(const TString& name) const {
    for (size_t i = 0; i < images_.size(); ++i)
        if (images_[i]->name().equals(name))
            return static_cast<int>(i);
    return -1;
}

int TResourceManager::imageCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(images_.size());
}

int TResourceManager::decodeCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return decodes_;
}

// decodes_ is left alone, so decodeCount goes on counting over the manager's whole life.
void TResourceManager::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    images_.clear();
}

const TImageData* TResourceManager::blankImage(int width, int height, const TString& path) {
    TString key = path;
    return getBlankImage(width, height, false, TImageData::fillCross, key);
}

const TImageData* TResourceManager::blankImage(int width, int height, const TLDZipLibrary& zip, const TString& entry) {
    return blankImage(width, height, zipKey(zip, entry));
}
