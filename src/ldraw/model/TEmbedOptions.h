// The file clean-up options (TLDFile::cleanUp): one record per clean-up or template. The
// configuration keys are named beside each field.
#pragma once

#include "foundation/TString.h"

class TIniValueIO;
class TLDFile;

// Which subfiles the clean-up removes ("sfDel").
enum TUnusedSubfileMode : int {
    sfrNone = 0,            // "none"
    sfrNonMainDep = 1,      // "nonMainDep": not used by the main subfile
    sfrNonDepEmbParts = 2,  // "nonDepEmbParts": embedded parts nothing uses
    sfrEmbParts = 3         // "embParts": every embedded part
};

// Names of the removal modes as stored ("none", "nonMainDep", ...); null outside 0..3.
const char* subFileRemovalName(int mode);

struct TEmbedOptions {
    int kind = 0;                  // context, not an option: never stored, kept by clear
    TString prefixDel;             // "prefixDel": removed from the front of base names
    TString prefixAdd;             // "prefixAdd": put in front of base names
    bool embedUnOffParts = false;  // "embedUnOffParts"
    bool subtMov = false;          // "subtMov": "~Moved to" parts by their targets
    bool subtAlias = false;        // "subtAlias"
    bool subtCol = false;          // "subtCol": physically coloured parts
    int sfDel = sfrNone;           // "sfDel", a TUnusedSubfileMode
    bool forceLineOrder = false;   // "forceLineOrder"
    bool syncName = false;         // "syncName"
    bool syncDescr = false;        // "syncDescr"
    TString author;                // "author"
    TString user;                  // "user"
    bool userIsLDraw = false;      // "userIsLDraw"
    bool forceAuthor = false;      // "forceAuthor"
    TString license;               // "license"
    bool forceLicense = false;     // "froceLicense"

    // Every text empty, every switch false, sfDel none.
    void clear();
    // The preset for document (null: no file): the most common name prefix of its subfiles is
    // proposed for removal and kept as the prefix to add only when it holds " - "; the author
    // fields are the editing defaults passed in.
    void setDefaultsFor(const TLDFile* document, const TString& defAuthor, const TString& defUser,
                        bool defUserIsLDraw);
    // Whether the options ask for any clean-up at all; userIsLDraw and the two force switches
    // alone ask for nothing.
    bool hasWork() const;
    // Reading clears first, so a missing key reads as empty, false or "none". Texts keep their
    // outer blanks (an OMR prefix ends with " - ").
    void configIO(TIniValueIO& group, bool read);
};
