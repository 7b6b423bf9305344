// The options of the commands that restructure a model along its subfiles, and the gateway to
// their dialogs. A dialog that is not installed answers as cancelled.
#pragma once

#include "foundation/TString.h"

class TIniValueIO;
class TLDFile;
struct TEmbedOptions;
struct TMirrorOptions;

// Where the origin of a new submodel lies.
enum TMovePlacement : int {
    spRelPos = 0,  // "relPos": at the main selected item, axes of the session subfile
    spRel = 1,     // "rel": origin and axes of the main selected item
    spAbs = 2      // "abs": the session subfile's own coordinates
};

struct TMoveSel2NewSfOptions {
    bool doMPD = true;
    int placement = spRelPos;  // a TMovePlacement
    // Reading: a missing key or an empty placement keeps the value; a placement word that is
    // none of the three names (case-sensitive) reads as "relPos".
    void configIO(TIniValueIO& group, bool read);
};

struct TDetachOptions {
    TString folder;          // internal form, ending in "\"
    TString prefix;
    bool removeFromMPD = true;
};

class TStructureDialogs {
public:
    virtual ~TStructureDialogs() = default;
    virtual bool runMirrorOptionsDlg(TMirrorOptions& options) = 0;
    virtual bool runMoveToSubModelDlg(TMoveSel2NewSfOptions& options) = 0;
    virtual bool runDetachSubfilesDlg(TDetachOptions& options) = 0;
    // The file clean-up options for the file ("Detect" and the OMR preset look at it).
    virtual bool runFileCleanupDlg(TEmbedOptions& options, TLDFile* file) {
        (void)options;
        (void)file;
        return false;
    }
};

// Null until a dialog layer installs one: every options dialog then counts as cancelled.
TStructureDialogs* structureDialogs();
void setStructureDialogs(TStructureDialogs* dialogs);
