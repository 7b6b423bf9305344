/*
 * Groups subfiles under a folded spelling of their name and orders each group by an ordinal that
 * add hands out from a rising counter, so that find answers the earliest in list order. rename and
 * restore insert with the ordinal already known, which keeps the place. Callers must pass the name
 * the subfile is filed under, since the index keeps no name per subfile.
 */
#include "ldraw/model/TLDNameIndex.h"

std::u16string TLDNameIndex::keyOf(const TString& name) {
    TString key = name;
    key.setCase(-1);
    key.replaceChar(u'/', u'\\');  // "parts/3001.dat" and "parts\3001.dat" name one subfile
    return key.str();
}

void TLDNameIndex::insert(TLDSubFile* s, const TString& name, uint64_t ordinal) {
    ordinals_[s] = ordinal;
    byName_[keyOf(name)].emplace(ordinal, s);
}

// Only byName_ loses the subfile; its ordinal stays in ordinals_, where restore looks it up.
void TLDNameIndex::erase(TLDSubFile* s, const TString& name) {
    auto named = byName_.find(keyOf(name));
    if (named == byName_.end())
        return;
    auto entry = named->second.find(ordinals_[s]);
    if (entry != named->second.end() && entry->second == s)
        named->second.erase(entry);
    // An empty group must not stay behind: find reads begin() of a group without a test.
    if (named->second.empty())
        byName_.erase(named);
}

void TLDNameIndex::add(TLDSubFile* s, const TString& name) {
    if (contains(s))
        return;
    insert(s, name, next_++);
}

void TLDNameIndex::restore(TLDSubFile* s, const TString& name) {
    auto known = ordinals_.find(s);
    if (known == ordinals_.end())
        add(s, name);
    else
        insert(s, name, known->second);
}

void TLDNameIndex::rename(TLDSubFile* s, const TString& oldName, const TString& newName) {
    auto known = ordinals_.find(s);
    if (known == ordinals_.end())
        return;
    const uint64_t ordinal = known->second;
    erase(s, oldName);
    insert(s, newName, ordinal);
}

void TLDNameIndex::clear() {
    byName_.clear();
    ordinals_.clear();
}

TLDSubFile* TLDNameIndex::find(const TString& name) const {
    auto named = byName_.find(keyOf(name));
    return named != byName_.end() ? named->second.begin()->second : nullptr;
}

bool TLDNameIndex::isUnique(const TString& name, const TLDSubFile* except) const {
    auto named = byName_.find(keyOf(name));
    if (named == byName_.end())
        return true;
    return named->second.size() == 1 && named->second.begin()->second == except;
}
