// What the search path list, its location nodes and the configured locations need of the
// library manager, which owns the archive and shadow libraries and the inventory settings.
// The manager implements it; tests fake it.
//
// Threads: getZipLibrary and getShadowLibrary run while the search list is built (GUI thread)
// or under the manager's file-registry lock; the const look-ups are also called by loading
// workers and must not change anything.
#pragma once

#include "foundation/TString.h"

class TLDSearchPathEntry;
class TLDShadowLibrary;
class TLDZipLibrary;

class TLDLibrarySources {
public:
    virtual ~TLDLibrarySources() = default;

    // The zip library already open for exactly this path, or a new one opened and kept for it.
    // Never null (an archive that cannot be opened gives a closed library).
    virtual TLDZipLibrary* getZipLibrary(const TString& archivePath) = 0;
    // The zip library open for exactly this path (case-sensitive), null when there is none;
    // opens nothing.
    virtual TLDZipLibrary* findZipLibrary(const TString& archivePath) const = 0;
    // Index of the shadow library of a configured location (made on first request for the
    // entry's path), -1 for an empty shadow path.
    virtual int getShadowLibrary(const TLDSearchPathEntry& entry, const TString& shadowPath) = 0;
    // The shadow library at an index, null for an index outside the list.
    virtual const TLDShadowLibrary* shadowLibraryAt(int index) const = 0;
    // The file's extension (ASCII lower-cased) is one of the part inventory extensions.
    virtual bool isInventoryFile(const TString& path) const = 0;
};
