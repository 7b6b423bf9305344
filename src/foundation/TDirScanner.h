// Folder listings: TDirIterator walks the entries of one folder, TDirScanner lists the
// sub-folders of a folder tree and TDirWalker the files of a folder tree.
//
// Paths use the backslash. An entry counts as a file when it is a regular file and as a folder
// when it is a directory (symbolic links are followed); other entries (sockets, pipes, devices,
// dangling links) are not reported. Recursive scans and walks follow symbolic links to folders
// but never descend into a folder that is already one of the folders above it, so a link loop
// is entered once and not followed further.
#pragma once

#include "foundation/TString.h"
#include "foundation/TStringList.h"
#include "foundation/platform/FileSys.h"

#include <string>
#include <vector>

class TDirIterator {
public:
    TDirIterator(const TString& folder, bool wantFiles, bool wantFolders);
    virtual ~TDirIterator();
    TDirIterator(const TDirIterator&) = delete;
    TDirIterator& operator=(const TDirIterator&) = delete;

    // Opens the listing and moves to the first entry that passes the filters; false only when
    // the folder cannot be listed. valid tells whether an entry was found.
    bool first();
    // Moves to the next entry that passes the filters; false at the end.
    bool next();
    void close();

    bool wantFiles;
    bool wantFolders;
    bool valid = false;
    bool isFile = false;
    bool isSymlink = false;  // the current entry is a symbolic link (to a file or a folder)
    TString folder;          // with a trailing backslash
    TString fullPath;        // folder + name, plus a backslash for a folder when wantFolders
    TString name;

private:
    std::vector<std::string> entries_;
    size_t pos_ = 0;
    bool open_ = false;
};

class TDirScanner : public TStringList {
public:
    TDirScanner() : TStringList(false, false, false) {}

    // Clears the list, then lists the sub-folders of folder in depth-first pre-order.
    // namesOnly: only the names; includeRoot (without namesOnly): folder itself first;
    // markFolders: every item ends with a backslash.
    void scan(const TString& folder, bool recursive, bool namesOnly, bool includeRoot, bool markFolders);

private:
    void collect(const TString& folder, bool recursive, bool namesOnly, bool markFolders,
                 std::vector<zplat::DirId>& above);
};

class TDirWalker : public TStringList {
public:
    TDirWalker() : TStringList(false, false, false), extensions(false, false, false) {}

    // Extensions without the dot, in lower case; empty lets every file through.
    TStringList extensions;

    // Adds the files of folder (and its sub-folders when recursive), depth first, as full paths
    // or as paths relative to folder. Adds to what the list already holds.
    void walk(const TString& folder, bool recursive, bool relative);

private:
    void walkFolder(const TString& base, const TString& sub, bool recursive, bool relative,
                    std::vector<zplat::DirId>& above);
};
