// Open files to be saved, in save order. The files are not owned.
#pragma once

#include "foundation/TDynArray.h"

class TLDFile;

class TLDFileList {
public:
    TLDFileList() = default;
    virtual ~TLDFileList() = default;

    int count() const { return files.count; }
    TLDFile* at(int i) const { return i >= 0 && i < files.count ? files[i] : nullptr; }
    void add(TLDFile* file) { files.add(file); }

    // Drops every file whose own and shadow content are both unchanged; the rest keep their order.
    void keepChanged();
    // Reorders so that every file comes after the files of the list it references; files
    // that do not depend on each other keep their order, and a cycle never loops.
    void orderByDependency();

    TDynList<TLDFile*> files;
};
