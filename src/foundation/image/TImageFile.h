// The two kinds of picture the resource manager keeps: a PNG picture read from a file or from
// bytes in memory, and a generated one (a pattern on a blank canvas).
#pragma once

#include <string>

#include "foundation/image/TImageData.h"

// Decodes PNG data; on failure the picture is empty and the log gets the reason.
class TImageFile : public TImageData {
public:
    explicit TImageFile(const TString& name) : TImageData(name) {}
    // Decodes the PNG file whose path is the name.
    bool load(TLogSink* log) override;
    bool loadFromBuffer(const void* data, size_t size, TLogSink* log) override;
    // The decoder's own words for the last failure; empty after a success.
    const std::string& failure() const { return failure_; }

private:
    std::string failure_;
};

// A generated picture; it has no source to load from.
class TBlankImage : public TImageData {
public:
    explicit TBlankImage(const TString& name) : TImageData(name) {}
};
