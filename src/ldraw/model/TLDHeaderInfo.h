// The header cache of a subfile: which lines make up its LDraw header (description,
// "Name:", Author, "!LDRAW_ORG", ... and the header of appended shadow content) and its
// step list. Changes that can affect it mark it stale and the owning subfile rebuilds it
// right after them (update/refresh); readers never rebuild it.
#pragma once

#include <vector>

#include "ldraw/model/TLDStepList.h"

class TLDSubFile;
class TLDLineBase;

// Header slots: which line each one keeps ("first"/"last" occurrence; slots 16 to 18
// hold the header of the shadow content, found behind the shadow marker).
enum TLDHeaderSlot : int {
    hsFile = 0,               // "FILE" line
    hsDescription = 1,        // first plain comment of the header region
    hsName = 2,               // "Name:"
    hsAuthor = 3,             // Author
    hsFileType = 4,           // "!LDRAW_ORG"
    hsLicense = 5,            // "!LICENSE"
    hsHelpFirst = 6,          // "!HELP", first
    hsHelpLast = 7,           // "!HELP", last
    hsBfc = 8,                // BFC certification
    hsCategory = 9,           // "!CATEGORY"
    hsKeywordsFirst = 10,     // "!KEYWORDS", first
    hsKeywordsLast = 11,      // "!KEYWORDS", last (shadow content included)
    hsCmdLine = 12,           // "!CMDLINE"
    hsHistoryFirst = 13,      // "!HISTORY", first
    hsHistoryLast = 14,       // "!HISTORY", last
    hsScript = 15,            // script meta
    hsShadowDescription = 16,
    hsShadowAuthor = 17,
    hsShadowLicense = 18,
    hsMirrorInfo = 19,        // last MIRROR_INFO
    hsHints = 20,             // last HINTS
    hsCount = 21
};

class TLDHeaderInfo {
public:
    explicit TLDHeaderInfo(TLDSubFile* owner);
    TLDHeaderInfo(const TLDHeaderInfo&) = delete;
    TLDHeaderInfo& operator=(const TLDHeaderInfo&) = delete;

    // Rebuilds slots and step list from the parsed lines in front of the generated block.
    // A subfile still loading (in a file not read for its header only) stays stale and empty.
    void update();
    // update when stale.
    void refresh() {
        if (stale)
            update();
    }
    void markStale() { stale = true; }
    bool isStale() const { return stale; }
    // False while the subfile is still loading (in a file not read for its header only).
    bool canBuild() const;
    // The readers below answer what the last update found. One that finds the cache stale
    // although it could be built logs it and answers the stale data all the same.
    void checkFresh(const char* reader) const;

    // The line of a slot (null outside 0..20 or when empty).
    TLDLineBase* getLine(int slot) const;
    // Enters a new header line into its slot while the cache is up to date.
    void setLine(int slot, TLDLineBase* line);
    // Where a new header line of the slot after the given one goes: right behind the line
    // of the highest filled slot from slot down to 0 (for slots 15 and up: down to 16
    // only); null for none below 15, the file's shadow marker otherwise.
    TLDLineBase* getAnchor(int slot) const;
    // The header lines in slot order 0 to 15 (every "!HELP", "!KEYWORDS" up to the
    // generated block and every "!HISTORY" line for the groups); withSeparators puts a null
    // behind slots 5, 7, 8, 11, 12, 14 and 15, never first and never two in a row.
    void collectHeaderLines(std::vector<TLDLineBase*>& out, bool withSeparators) const;
    const TLDStepList& getStepList() const { return steps; }
    // Separator flag of a slot (0..15).
    static bool hasSeparator(int slot);

    // The window took a line in or moved one: a meta makes the cache stale, and so does any
    // other line that now stands in front of the description it may have cut off.
    void lineArrived(const TLDLineBase* line);

    TLDSubFile* owner;  // not owned; this object is part of it
    TLDLineBase* slots[hsCount] = {};
    TLDStepList steps;
    bool stale = true;

private:
    void clearSlots();
};
