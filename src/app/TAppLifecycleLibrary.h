// The main (official) library of a start: a library named for the start (the "--library"
// option or the environment variable) replaces the configured official entries when it can
// be opened; a start whose official entries cannot be opened tells the user and asks for the
// library again. Runs after "main.cfg" is read and before the library manager starts; a list
// without any entry (a first start) is left to the manager's own question.
#pragma once

#include <functional>
#include <string>

#include "foundation/TString.h"
#include "ldraw/library/TLDLibrarySetup.h"

class TLDSearchPathEntryList;
class TLibraryQuestions;
class TLogSink;

enum class TLibraryState { usable, missing, notLibrary, unreadableArchive };

// A folder (internal path ending in "\") that holds "parts" and "p", or a zip archive that
// opens and holds them.
TLibraryState checkLibraryLocation(const TString& path);
// The text for a state other than usable.
std::string libraryProblem(TLibraryState state, const TString& path);
// Whether an official entry can be opened (the donors and other entries do not count).
bool hasUsableOfficialLibrary(const TLDSearchPathEntryList& locations);
// Every official entry is replaced by one for path, at the place of the first (else first).
void replaceOfficialLibrary(TLDSearchPathEntryList& locations, const TString& path);

struct TMainLibraryStart {
    TString named;           // internal path; empty: none named
    std::string namedBy;     // how it was named, for the messages ("--library", "ZARVO_LIBRARY")
    TLDSetupEnv setup;       // for the question
    TLibraryQuestions* questions = nullptr;
    std::function<void(const std::string& text)> tell;  // a message to the user
};

void settleMainLibrary(TLDSearchPathEntryList& locations, const TMainLibraryStart& start, TLogSink* log);
