// The shadow content source of one configured library location: a shadow folder, or a ".csl"
// archive (a zip archive under another extension) in a folder. Shadow files lie below it under
// the same relative names as the library files they belong to ("parts\s\3001s01.dat").
//
// Threads: fixed after construction; readShadowFile may be called from any thread (an
// archive reads under its own lock).
#pragma once

#include <memory>

#include "foundation/TString.h"
#include "ldraw/library/TLDZipLibrary.h"

class TLogSink;
class TStringList;

class TLDShadowLibrary {
public:
    // folder ends with "\"; an empty folder means no shadow content. With an archive name the
    // archive folder + archiveName is opened when the folder exists. A missing folder is logged.
    TLDShadowLibrary(int index, const TString& key, const TString& folder, const TString& archiveName,
                     TLogSink* log);
    virtual ~TLDShadowLibrary();
    TLDShadowLibrary(const TLDShadowLibrary&) = delete;
    TLDShadowLibrary& operator=(const TLDShadowLibrary&) = delete;

    int index() const { return index_; }
    const TString& key() const { return key_; }                  // the configured location it serves
    const TString& folder() const { return folder_; }
    const TString& archiveName() const { return archiveName_; }  // empty for a shadow folder
    const TLDZipLibrary* archive() const { return archive_.get(); }

    // Reads the shadow file at relativeName (below the shadow root) into lines; fullPath gets
    // the path read. False without a message when the library has no folder or the file does not
    // exist; "Could not read shadow file" when it exists but cannot be read.
    bool readShadowFile(const TString& relativeName, TStringList& lines, TString& fullPath, TLogSink* log) const;

private:
    int index_;
    TString key_;
    TString folder_;
    TString archiveName_;
    std::unique_ptr<TLDZipLibrary> archive_;
};
