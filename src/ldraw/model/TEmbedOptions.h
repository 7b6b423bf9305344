// The file clean-up options (TLDFile::cleanUp). The editing code reads and writes them with
// the configuration keys named beside each field.
#pragma once

#include "foundation/TString.h"

// Which subfiles the clean-up removes ("sfDel").
enum TSubFileRemoval : int {
    sfrNone = 0,            // "none"
    sfrNonMainDep = 1,      // "nonMainDep": not used by the main subfile
    sfrNonDepEmbParts = 2,  // "nonDepEmbParts": embedded parts nothing uses
    sfrEmbParts = 3         // "embParts": every embedded part
};

struct TEmbedOptions {
    int kind = 0;
    TString prefixDel;             // "prefixDel": removed from the front of base names
    TString prefixAdd;             // "prefixAdd": put in front of base names
    bool embedUnOffParts = false;  // "embedUnOffParts"
    bool subtMov = false;          // "subtMov": "~Moved to" parts by their targets
    bool subtAlias = false;        // "subtAlias"
    bool subtCol = false;          // "subtCol": physically coloured parts
    int sfDel = sfrNone;           // "sfDel"
    bool forceLineOrder = false;   // "forceLineOrder"
    bool syncName = false;         // "syncName"
    bool syncDescr = false;        // "syncDescr"
    TString author;                // "author"
    TString user;                  // "user"
    bool userIsLDraw = false;      // "userIsLDraw"
    bool forceAuthor = false;      // "forceAuthor"
    TString license;               // "license"
    bool forceLicense = false;     // "froceLicense"
};
