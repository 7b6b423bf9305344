// A location node for a folder inside a zip library. The archive does not change while it is
// open, so the node lists once; sub-folders get archive nodes of the same library.
#pragma once

#include "ldraw/library/TDirListCache.h"

class TLDZipLibrary;

class TZipDirListCache : public TDirListCache {
public:
    // innerPath: the folder inside the archive, relative to the library root, empty or ending
    // with "\". The node's path is the library's root path + innerPath.
    TZipDirListCache(TLDSearchPathList* owner, TLDZipLibrary* library, const TString& innerPath, TLDLocationKind kind,
                     const TString& subPath, int shadowIndex);

    TLDZipLibrary* library() const { return library_; }
    const TString& innerPath() const { return innerPath_; }

    // Reads the member innerPath + name, reporting a missing member.
    bool readFileLines(const TString& name, TStringList& lines, TLogSink* log) const override;
    TString getArchivePath() const override;

protected:
    bool needsRefresh() override { return !listed_; }
    void readListing(TLogSink* log) override;

private:
    TLDZipLibrary* const library_;  // owned by the library manager
    const TString innerPath_;
    bool listed_ = false;
};
