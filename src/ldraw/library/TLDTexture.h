// One texture image of the library manager: the picture of a TEXMAP image file, shared by every
// projection that asks for the same path (ignoring case) with the same two wrap modes.
//
// The picture is decoded by the thread that first asks for it (a loading worker while render
// data are prepared); later askers wait for that decode. A picture that can not be read or
// decoded leaves the entry failed with an empty image: its polygons draw without a texture.
// The GL texture belongs to the renderer, which attaches it to the entry on the GUI thread.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "foundation/TString.h"
#include "foundation/image/TImageData.h"

// The renderer's object for the GL texture of an entry. Made, used and released on the GUI
// thread with the OpenGL context current.
class TLDTextureBinding {
public:
    virtual ~TLDTextureBinding() = default;
    // Deletes the GL texture; the binding may make it again later.
    virtual void releaseGL() = 0;
};

enum TLDTextureState : int {
    tsNotLoaded = 0,  // made, the picture not read yet
    tsLoaded = 1,     // the picture is decoded
    tsFailed = 2      // the picture could not be read or decoded; the blank picture stands in
};

class TLDTexture {
public:
    TLDTexture(const TString& path, bool repeatS, bool repeatT) : path_(path), repeatS_(repeatS), repeatT_(repeatT) {}
    TLDTexture(const TLDTexture&) = delete;
    TLDTexture& operator=(const TLDTexture&) = delete;

    const TString& path() const { return path_; }
    bool repeatS() const { return repeatS_; }  // along U; else clamped to the edge
    bool repeatT() const { return repeatT_; }  // along V
    bool matches(const TString& path, bool repeatS, bool repeatT) const {
        return repeatS == repeatS_ && repeatT == repeatT_ && path.equals(path_, true);
    }

    TLDTextureState state() const { return state_.load(std::memory_order_acquire); }
    // The decoded picture (the cache's when one is installed, else the entry's own); read it
    // only once state() is no longer tsNotLoaded.
    const TImageData& image() const { return *image_; }
    // A picture was read (a failed one shows its blank stand-in).
    bool hasPicture() const { return state() != tsNotLoaded && !image().isEmpty(); }

    // ---- GUI thread ----
    TLDTextureBinding* binding() const { return binding_.get(); }
    void setBinding(std::unique_ptr<TLDTextureBinding> binding) { binding_ = std::move(binding); }
    void releaseGL() {
        if (binding_)
            binding_->releaseGL();
    }

private:
    friend class TLDrawManager;

    const TString path_;
    const bool repeatS_;
    const bool repeatT_;
    std::mutex loadMutex_;  // held while the picture is read
    std::atomic<TLDTextureState> state_{tsNotLoaded};
    TImageData ownImage_;
    const TImageData* image_ = &ownImage_;
    std::unique_ptr<TLDTextureBinding> binding_;
};
