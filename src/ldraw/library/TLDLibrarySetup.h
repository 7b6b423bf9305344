// Where the library comes from on a first start: the question for the main (official)
// library when no location is configured, the automatic donors location and the default
// shadow archive. The questions go to the user through TLibraryQuestions.
#pragma once

#include "foundation/TString.h"

class TLDSearchPathEntryList;
class TLibraryQuestions;
class TLogSink;

// Values of the program's environment that the set-up uses.
struct TLDSetupEnv {
    TString libZip{"complete.zip"};             // "defLibZip": the zipped library's file name
    TString donorsDir;                          // "donorsDir": added as the donors location
    TString shadowDir;                          // "shadowDir"
    TString libCSL{"offLib\\offLibShadow.csl"};  // "defLibCSL": the default shadow archive below it
    TString startFolder;                        // where the folder question starts
};

// The main library question: the folder the user points to (its zipped library when it holds
// one), or a folder that is not a library when the user confirms it; empty when cancelled.
TString askForMainLibrary(const TLDSetupEnv& env, TLibraryQuestions* questions, TLogSink* log);

// With no configured location asks for the main library until the user picks a usable folder
// or cancels, and adds it as the official library (its archive when it holds the zipped one
// and the user prefers it); then adds the donors folder and gives libraries without a shadow
// setting the default shadow archive, when those exist.
void locateMainLibrary(TLDSearchPathEntryList& locations, const TLDSetupEnv& env, TLibraryQuestions* questions,
                       TLogSink* log);
