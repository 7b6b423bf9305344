// The subfiles of one file by name, ignoring (ASCII) case and the kind of separator, for
// binding references inside a document and for name checks. The file keeps it in step with
// its subfile list and with every name change; names of one spelling are kept in the order
// of that list.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>

#include "foundation/TString.h"

class TLDSubFile;

class TLDNameIndex {
public:
    // A subfile that joins the end of the list, under the given name.
    void add(TLDSubFile* s, const TString& name);
    // The subfile keeps its place in the list order.
    void rename(TLDSubFile* s, const TString& oldName, const TString& newName);
    void clear();
    // The subfile leaves the index (it was known under name).
    void remove(TLDSubFile* s, const TString& name) { erase(s, name); }
    // A removed subfile comes back at the place in the list order it had.
    void restore(TLDSubFile* s, const TString& name);

    bool contains(const TLDSubFile* s) const { return ordinals_.count(s) > 0; }
    // The first subfile of the list with that name; null when none.
    TLDSubFile* find(const TString& name) const;
    // No subfile but except has that name.
    bool isUnique(const TString& name, const TLDSubFile* except) const;

private:
    static std::u16string keyOf(const TString& name);
    void insert(TLDSubFile* s, const TString& name, uint64_t ordinal);
    void erase(TLDSubFile* s, const TString& name);

    // Per name the subfiles by their place in the list order.
    std::unordered_map<std::u16string, std::map<uint64_t, TLDSubFile*>> byName_;
    std::unordered_map<const TLDSubFile*, uint64_t> ordinals_;
    uint64_t next_ = 0;
};
