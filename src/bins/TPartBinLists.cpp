/*
 * Keeps the entries of the favourites and of the usage history and converts them to and from text
 * lines. Entries are held by pointer, so the addresses handed out by addFavorite and touch stay
 * valid while other entries come and go. Subfiles are looked up through resolve at first need and
 * remembered until forgetSubFiles resets them.
 */
#include "bins/TPartBinLists.h"

#include <algorithm>

#include "bins/TPartBinLibrary.h"
#include "foundation/TStringList.h"

TLDSubFile* TPartBinListEntry::resolve(TPartBinLibrary* library) {
    // The flag also remembers a failed lookup, so a missing part is not searched for at each call.
    // Without a library nothing is recorded, and a later call with one still does the lookup.
    if (!resolved && library) {
        subFile = library->resolve(name, 0, false);
        resolved = true;
    }
    return subFile;
}

int TPartBinUsageList::indexOfName(const TString& name) const {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i]->name == name)
            return int(i);
    return -1;
}

int TPartBinUsageList::indexOfNameColour(const TString& name, unsigned colour) const {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i]->colour == colour && entries_[i]->name == name)
            return int(i);
    return -1;
}

TPartBinListEntry* TPartBinUsageList::addFavorite(TLDSubFile* subFile, const TString& name) {
    if (name.isEmpty() || indexOfName(name) >= 0)
        return nullptr;
    auto entry = std::make_unique<TPartBinListEntry>();
    entry->name = name;
    entry->subFile = subFile;
    // Without a subfile the entry stays unresolved, so that resolve looks the name up later.
    entry->resolved = subFile != nullptr;
    entries_.push_back(std::move(entry));
    return entries_.back().get();
}

bool TPartBinUsageList::removeSubFile(const TLDSubFile* subFile, TPartBinLibrary* library) {
    // Entries whose part is missing resolve to null, so a null argument would match and remove all
    // of them.
    if (!subFile)
        return false;
    const size_t before = entries_.size();
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [&](const auto& e) { return e->resolve(library) == subFile; }),
                   entries_.end());
    return entries_.size() != before;
}

TPartBinListEntry* TPartBinUsageList::touch(TLDSubFile* subFile, const TString& name, unsigned colour, int64_t now) {
    const int i = indexOfNameColour(name, colour);
    std::unique_ptr<TPartBinListEntry> entry;
    if (i < 0) {
        entry = std::make_unique<TPartBinListEntry>();
        entry->name = name;
        entry->colour = colour;
    } else {
        // The entry is moved out before its empty slot is erased; it keeps its address and, when
        // no subfile is passed, the one it already had.
        entry = std::move(entries_[size_t(i)]);
        entries_.erase(entries_.begin() + i);
    }
    if (subFile) {
        entry->subFile = subFile;
        entry->resolved = true;
    }
    entry->time = now;
    entries_.insert(entries_.begin(), std::move(entry));
    return entries_.front().get();
}

void TPartBinUsageList::forgetSubFiles() {
    for (auto& e : entries_) {
        e->subFile = nullptr;
        e->resolved = false;
    }
}

void TPartBinUsageList::io(TStringList& lines, bool load, bool isFavorites, int maxCount) {
    if (!load) {
        lines.clear();
        for (const auto& e : entries_) {
            // The limit cuts the end of the list, which for the history means the oldest uses.
            if (maxCount > 0 && lines.count() >= maxCount)
                break;
            TString line = e->name;
            line += u':';
            line += TString(long(e->colour));
            if (!isFavorites) {
                line += u':';
                line += TString(long(e->time));
            }
            lines.add(line);
        }
        return;
    }
    entries_.clear();
    for (int i = 0; i < lines.count(); ++i) {
        // Counts the entries kept so far, so skipped lines do not use up the limit.
        if (maxCount > 0 && count() >= maxCount)
            break;
        const TString& line = lines[i];
        std::vector<TString> parts;
        int start = 0;
        // Splits at every colon and trims each field: "3001.dat : 4:100" gives "3001.dat", "4" and
        // "100". Even an empty line yields one field, so parts[0] exists.
        for (;;) {
            const int colon = line.find(u':', start);
            parts.push_back(line.mid(start, colon < 0 ? line.length() - start : colon - start).trimmed());
            if (colon < 0)
                break;
            start = colon + 1;
        }
        if (parts[0].isEmpty())
            continue;
        auto entry = std::make_unique<TPartBinListEntry>();
        entry->name = parts[0];
        // A missing or unreadable colour becomes 16 and a missing or unreadable time 0, so a line
        // with just a name still loads.
        unsigned colour = 16;
        if (parts.size() > 1 && !parts[1].parseUInt(colour, 16))
            colour = 16;
        entry->colour = colour;
        if (!isFavorites && parts.size() > 2) {
            int t = 0;
            if (!parts[2].parseInt(t, 0))
                t = 0;
            entry->time = t;
        }
        entries_.push_back(std::move(entry));
    }
}
