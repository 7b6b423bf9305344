// The kind of a library location node, stored with every file found through it. The inventory
// caches write the kinds by the words of libNodeKindKeys (TLDVocabulary.h).
#pragma once

enum TLDLocationKind : int {
    lkPlain = 0,          // a folder outside the configured locations, or a sub-folder node
    lkOffPrims = 1,       // "p" folder of an official library
    lkOffParts = 2,       // "parts" folder of an official library
    lkUnoffPrims = 3,     // "p" folder of an unofficial library
    lkUnoffParts = 4,     // "parts" folder of an unofficial library
    lkUserSource = 5,     // a user folder
    lkDefTemplate = 6,    // the program's templates folder
    lkUserTemplate = 7,   // a user template location
    lkDonors = 8,         // a donors folder
    lkNoLocation = 9      // no location (inventory items without a node)
};

constexpr bool isOfficialLocation(TLDLocationKind kind) { return kind == lkOffPrims || kind == lkOffParts; }
constexpr bool isUnofficialLocation(TLDLocationKind kind) { return kind == lkUnoffPrims || kind == lkUnoffParts; }
constexpr bool isTemplateLocation(TLDLocationKind kind) { return kind == lkDefTemplate || kind == lkUserTemplate; }
// A "parts" folder, official or not.
constexpr bool isPartsFolderLocation(TLDLocationKind kind) { return kind == lkOffParts || kind == lkUnoffParts; }
// The library proper: official and unofficial folders and the donors.
constexpr bool isLibraryLocation(TLDLocationKind kind) {
    return isOfficialLocation(kind) || isUnofficialLocation(kind) || kind == lkDonors;
}
// A stored number as a location kind; lkNoLocation for a number that is none.
constexpr TLDLocationKind locationKindOf(int value) {
    return value >= lkPlain && value <= lkNoLocation ? static_cast<TLDLocationKind>(value) : lkNoLocation;
}
// Any configured location (not a plain folder, not none).
constexpr bool isConfiguredLocation(TLDLocationKind kind) { return kind >= lkOffPrims && kind <= lkDonors; }
