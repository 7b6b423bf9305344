// The search-paths dialog's rows over the location list it edits: the current entry, the
// editing operations, what each row's location looks like on disk and the check before Accept.
// Paths are held in the internal form; the text boxes show them in the native form.
#pragma once

#include <functional>

#include "foundation/TString.h"
#include "ldraw/library/TLDSearchPathEntry.h"

class TLDrawManager;

class TLDrawPathsEdit {
public:
    // What a row's location is on disk.
    enum TLocationState : int { lsOk, lsEmpty, lsFolderMissing, lsFileMissing, lsNotLibrary, lsShadowMissing };

    // With the library manager, an archive it has open is judged by that open archive.
    explicit TLDrawPathsEdit(TLDSearchPathEntryList& list, TLDrawManager* library = nullptr)
        : list_(list), library_(library) {}

    int count() const { return list_.count(); }
    const TLDSearchPathEntry& entry(int row) const { return list_.at(row); }
    // -1 when no row is current; an index outside the list makes none current.
    int current() const { return current_; }
    void setCurrent(int row) { current_ = row >= 0 && row < count() ? row : -1; }

    // Column texts of a row: 1 the location, 2 the shadow (empty without one), 3 the state
    // (empty when the location is usable), all native paths.
    TString rowText(int row, int column) const;
    TLocationState locationState(int row) const;
    static TString stateText(TLocationState state);

    // The editor.
    bool hasCurrent() const { return current_ >= 0; }
    bool shadowEditable() const { return hasCurrent() && list_.at(current_).isLibrary(); }
    bool canMoveUp() const { return current_ > 0; }
    bool canMoveDown() const { return current_ >= 0 && current_ < count() - 1; }
    TString locationText() const;  // empty without a current row
    TString shadowText() const;    // empty unless the current row is a library with a shadow
    int currentType() const { return hasCurrent() ? list_.at(current_).type : TLDSearchPathEntry::sptOfficial; }

    // Applies both text boxes to the current entry (nothing without one). A typed location that
    // names an existing folder is that folder, with or without its trailing separator.
    void applyTexts(const TString& location, const TString& shadow);
    // A non-library type drops the shadow and turns an archive location into a folder.
    void setType(int type);
    // Adds a copy of the current entry, or an empty user folder without one; it becomes current.
    int addNew();
    // Removes the current entry; no row is current afterwards.
    void deleteCurrent();
    // Swaps the current entry with its neighbour (-1 up, +1 down); the current row follows it.
    bool moveCurrent(int delta);
    // The message that keeps the dialog open, or empty when the list may be accepted.
    TString validate() const;

    // Native display form of an internal path, and the internal form of a typed text.
    static TString displayPath(const TString& internal);
    static TString internalPath(const TString& typed);

    // Browsing for a location: pick shows a picker starting at the given path and gives the
    // choice (internal form; false when cancelled); useAnyway asks whether a choice that is no
    // LDraw library is kept. A refused folder starts the next pick at its parent, a refused
    // archive at itself. True with path set to the accepted choice.
    using TPick = std::function<bool(const TString& start, TString& chosen)>;
    using TAsk = std::function<bool()>;
    static bool browseFolder(TString& path, bool mustBeLibrary, const TPick& pick, const TAsk& useAnyway);
    bool browseArchive(TString& path, const TPick& pick, const TAsk& useAnyway) const;
    // An existing archive that opens with entries and an LDraw library root inside.
    bool isLibraryArchive(const TString& path) const;

private:
    TLDSearchPathEntryList& list_;
    TLDrawManager* library_ = nullptr;
    int current_ = -1;
};
