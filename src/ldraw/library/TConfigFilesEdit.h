// The entries of the configuration-files dialog (colour configuration files, or user template
// folders): the selection, the editing operations and where a picker starts. An entry is a path
// or "auto->" with a name the library looks for in its locations. Paths are internal.
#pragma once

#include <vector>

#include "foundation/TString.h"

class TStringList;

class TConfigFilesEdit {
public:
    // fileMode: files (with "auto->" entries offered); otherwise folders.
    explicit TConfigFilesEdit(bool fileMode) : fileMode_(fileMode) {}

    // Takes the list's entries; the first pick without an entry starts at the first entry's
    // folder (its folder part in file mode), or at fallbackFolder for an empty list.
    void load(const TStringList& list, const TString& fallbackFolder);
    // Replaces the list's strings by the entries, in order.
    void store(TStringList& list) const;

    bool fileMode() const { return fileMode_; }
    int count() const { return static_cast<int>(entries_.size()); }
    const TString& at(int i) const { return entries_[static_cast<size_t>(i)]; }
    int selected() const { return selected_; }
    void select(int i) { selected_ = i >= 0 && i < count() ? i : -1; }

    bool canChange() const { return selected_ >= 0; }
    bool canMoveUp() const { return selected_ > 0; }
    bool canMoveDown() const { return selected_ >= 0 && selected_ < count() - 1; }

    void append(const TString& text);     // selects it
    void replaceSelected(const TString& text);
    void removeSelected();                // nothing is selected afterwards
    bool moveSelected(int delta);         // the selection follows the text

    // Where a picker for the entry text starts: its folder part, or the last folder for an
    // empty text. rememberPick notes the folder of a chosen path.
    TString pickStart(const TString& text) const;
    void rememberPick(const TString& chosen);
    const TString& lastFolder() const { return lastFolder_; }

    static bool isAuto(const TString& text);
    static TString autoName(const TString& text);       // the text after "auto->" (the text without it)
    static TString autoEntry(const TString& name);      // "auto->" + name

private:
    bool fileMode_;
    std::vector<TString> entries_;
    int selected_ = -1;
    TString lastFolder_;
};
