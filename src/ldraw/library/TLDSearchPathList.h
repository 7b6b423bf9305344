// The ordered list of location nodes in which LDraw file names are looked up, built from the
// configured library locations, and the one reference-resolution rule of the program
// (locate): an MPD subfile of the referencing file first, then the referencing file's own
// folder, then the configured locations in their order, each library's "parts" node before
// its "p" node. Letter case never matters for finding a file; the name found takes the case
// used on disk.
//
// Nodes 0 .. primaryCount()-1 are the primary nodes, made from the configured entries in
// order; later nodes are secondary: sub-folder nodes made while listing and nodes for folders
// outside the configured locations. A folder has at most one node: every request for a folder
// (a referencing folder, the folder of an absolute reference, a sub-folder) reuses its node.
//
// Threads: no lock of its own. The list is rebuilt on the GUI thread while no loading runs;
// locate, the node look-ups and collectPartFiles run under the library manager's file-registry
// lock, on worker threads and the GUI thread alike.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/TString.h"
#include "ldraw/model/TLDLocationKind.h"

class TDirListCache;
class TLDLibrarySources;
class TLDSearchPathEntry;
class TLDSubFile;
class TLDZipLibrary;
class TLogSink;
class TStringList;

class TLDSearchPathList {
public:
    explicit TLDSearchPathList(TLDLibrarySources* sources);
    virtual ~TLDSearchPathList();
    TLDSearchPathList(const TLDSearchPathList&) = delete;
    TLDSearchPathList& operator=(const TLDSearchPathList&) = delete;

    TLDLibrarySources* sources() const { return sources_; }
    int count() const { return static_cast<int>(nodes_.size()); }
    int primaryCount() const { return primaryCount_; }
    TDirListCache* node(int index) const { return nodes_[static_cast<size_t>(index)].get(); }
    // Deletes every node; the counts become 0.
    void clear();

    // ---- building ----
    // Adds the primary node(s) of one configured location.
    void addEntry(const TLDSearchPathEntry& entry, TLogSink* log);
    // Inserts a primary folder node for entry path + subPath when that folder exists (else warns).
    TDirListCache* addLocation(const TLDSearchPathEntry& entry, const TString& subPath, int shadowIndex, TLDLocationKind kind,
                               TLogSink* log);
    // Inserts a primary archive node for the folder subPath of the library; no existence test.
    TDirListCache* addArchiveLocation(TLDZipLibrary* library, const TString& subPath, int shadowIndex, TLDLocationKind kind);
    // Appends a secondary folder node (kind 0, no shadow); a missing folder is warned about and
    // gets its node all the same.
    TDirListCache* addDir(const TString& folder, TLogSink* log);
    // Appends a secondary archive node for the folder innerPath inside the library.
    TDirListCache* addArchiveDir(TLDZipLibrary* library, const TString& innerPath);
    // True when folder exists and second is empty or exists too; warns for each missing one.
    bool checkFolders(const TString& folder, const TString& second, TLogSink* log) const;

    // ---- finding ----
    // Resolves a reference name (see the top of this file). On success outSubFile is an MPD
    // subfile of the referencing file (outFolder = its file's path + name + "?"), or outNode is
    // the node the file was found in, outFolder its path and name the relative name on disk.
    // Not found: false, and name is ASCII lower-cased.
    bool locate(TLDSubFile* referencing, const TString& folder, TString& outFolder, TString& name,
                TLDSubFile*& outSubFile, TLDLocationKind& outKind, TDirListCache*& outNode);
    // The node whose path equals path ignoring ASCII case (the exact spelling first), among the
    // primary nodes or all nodes; null when none.
    TDirListCache* findByPath(const TString& path, bool primaryOnly) const;
    // The node with the longest path that starts path (ignoring ASCII case), the earlier one of
    // equal lengths; isPrimary tells whether it is primary. Null when none.
    TDirListCache* findBestMatch(const TString& path, bool& isPrimary) const;
    // The last primary node whose path starts path exactly: rest (may be null) gets the rest of
    // the path with "\" separators.
    bool findPrimaryFor(const TString& path, TString* rest, TLDLocationKind& kind, TDirListCache** node) const;
    // Splits a file path into the folder of its primary location and the name below it, or
    // into its folder and file name (kind 0) when no primary location holds it.
    bool splitByLocation(const TString& path, TString& folder, TString& name, TLDLocationKind& kind,
                         TDirListCache*& node) const;
    // The archive node for a file of the library named relative to its root; name becomes the
    // name below that node. A folder node as the best match gives null.
    TDirListCache* nodeForArchiveFile(TLDZipLibrary* library, TString& name);

    // ---- folder time checks ----
    // 0 (the default): every look-up reads the time of each folder it visits. Otherwise a
    // folder's time is read once per stamp: the owner sets a new stamp whenever changes on
    // disk are to be seen again, so that a burst of look-ups does not read the same time
    // thousands of times.
    void setCheckStamp(uint64_t stamp) { checkStamp_ = stamp; }
    uint64_t checkStamp() const { return checkStamp_; }

    // ---- other ----
    // Clears the list and fills it with the part inventory files of the primary nodes of kinds
    // 2, 4 and 8.
    void collectPartFiles(TStringList& list);
    // The folder above the first library node ("\ldraw" for "\ldraw\parts\"), empty without one.
    TString getLibraryRoot() const;
    // Writes the search order to the log.
    void logOrder(TLogSink* log) const;

private:
    TDirListCache* insertPrimary(std::unique_ptr<TDirListCache> node);
    TDirListCache* appendSecondary(std::unique_ptr<TDirListCache> node);
    // The node for an absolute folder: the existing one, or a new secondary node.
    TDirListCache* nodeForFolder(const TString& folder);

    TLDLibrarySources* sources_;
    std::vector<std::unique_ptr<TDirListCache>> nodes_;
    int primaryCount_ = 0;
    uint64_t checkStamp_ = 0;
};
