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
