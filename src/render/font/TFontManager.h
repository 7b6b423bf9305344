// The font manager: owns the FreeType library and every prepared face (one TFontTexture per
// font file and pixel size), and finds the font file of a family name: first in the font
// folders (file name = family name + ".ttf", ".ttc" or ".otf", letter case ignored, sub-folders
// searched too), then through the system's font configuration. Look-ups are cached, failures
// included. When none of a record's families loads, the default family is tried, and when
// that fails too the record gets a dummy face that draws placeholder crosses. Before init (and
// after deinit) no face is prepared: a window restored early in the start-up asks again later
// instead of keeping the dummy face for good.
//
// GUI thread only; no OpenGL call is made here (the GL side installs a texture releaser).
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/TFontRef.h"
#include "foundation/TString.h"
#include "foundation/TStringList.h"
#include "render/font/TFontTexture.h"

struct FT_LibraryRec_;

class TFontManager : public TFontFaceSource {
public:

    TFontManager();
    ~TFontManager() override;
    TFontManager(const TFontManager&) = delete;
    TFontManager& operator=(const TFontManager&) = delete;

    // Starts FreeType and takes the font folders in search order (internal paths).
    void init(const TStringList& fontFolders);
    // Deletes every face, then closes FreeType. Records that hold a face must not use it after.
    void deinit();

    // The record's face, prepared on first request and stored in the record; never null once
    // init has run. Before that null, and the record stays without a face.
    TFontTexture* prepFace(TFontRef& ref) override;

    bool locateFontFile(const TString& family, TString& path);
    bool searchFolder(const TString& folder, const TString& family, TString& path, bool recurse);
    // base + ".ttf", else + ".ttc", else + ".otf" when that file exists; path = the last tried.
    bool tryFontExtensions(const TString& basePath, TString& path) const;
    // Index of the face of that file (case ignored) and size; -1 when there is none.
    int findPreppedFace(const TString& path, int pixelSize) const;

    // Releases the pages of every face (the OpenGL context goes away); their generations grow.
    void releaseGlyphPages();
    // Called for every page texture that was uploaded when pages are released; set by the GL side.
    void setTextureReleaser(TGlyphTextureReleaser releaser) { releaser_ = std::move(releaser); }

    // Whether families are also looked up through the system's font configuration (default on).
    void setUseSystemLookup(bool on) { useSystemLookup_ = on; }

    bool hasLibrary() const { return library_ != nullptr; }
    // Whether init has run (FreeType up or failed) and deinit has not.
    bool started() const { return started_; }
    int faceCount() const { return int(faces_.size()); }
    TFontTexture* face(int index) const { return faces_[size_t(index)].get(); }
    const TStringList& fontFolders() const { return fontFolders_; }
    const TStringList& familyCache() const { return familyCache_; }
    const TStringList& pathCache() const { return pathCache_; }
    // Families looked up on disk or in the system configuration so far (cache misses).
    int diskLookups() const { return diskLookups_; }

private:
    // Tried after a record's own families.
    static const char* const defaultFamily;

    bool searchFolderIn(const TString& folder, const TString& family, TString& path, bool recurse,
                        std::vector<std::pair<uint64_t, uint64_t>>& above);
    TFontTexture* adopt(std::unique_ptr<TFontTexture> face);

    FT_LibraryRec_* library_ = nullptr;
    std::vector<std::unique_ptr<TFontTexture>> faces_;
    TStringList fontFolders_;
    TStringList familyCache_;
    TStringList pathCache_;
    TGlyphTextureReleaser releaser_;
    bool useSystemLookup_ = true;
    bool started_ = false;
    int diskLookups_ = 0;
};
