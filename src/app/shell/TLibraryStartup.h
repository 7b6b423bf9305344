// The library manager in its slot of the start-up: made with the environment's defaults,
// installed as the documents' library, joined to the hub, the renderer, the loading preparer,
// the inventories, the file monitor and the questions, with its share of "main.cfg". After
// "main.cfg" it starts and the inventories are validated.
#pragma once

#include <memory>

#include "foundation/TString.h"

class TAppLifecycle;
class TLDHubPoster;
class TLDInventories;
class TLDrawManager;
class TLDrawSettingsParty;
class TLibraryHubClient;
class TLibraryRendererLink;
class TRenderPrepLink;
class TRendererLibraryLink;
struct TEnvironmentParts;
struct TRendererParts;

// Where a scripted start names the main library (a folder or an archive); like the
// "--library" option it replaces the official library when it can be opened.
inline constexpr const char* libraryEnvVar = "ZARVO_LIBRARY";

struct TLibraryParts {
    TLibraryParts();
    ~TLibraryParts();

    std::unique_ptr<TLDrawManager> manager;
    std::unique_ptr<TLDHubPoster> poster;
    std::unique_ptr<TRenderPrepLink> preparer;
    std::unique_ptr<TLibraryRendererLink> rendererLink;
    std::unique_ptr<TLDrawSettingsParty> party;
    std::unique_ptr<TLibraryHubClient> client;
    std::unique_ptr<TLDInventories> inventories;
    std::unique_ptr<TRendererLibraryLink> rendererLibraryLink;

    // The library named by the "--library" option (internal path); empty: the environment
    // variable's, if any.
    TString namedLibrary;
};

// The main library named by libraryEnvVar as an internal path; empty when none is named.
TString libraryFromEnvironment();
// A named library (native, relative to the working folder) as an internal path: a folder gets
// its trailing separator. Empty when it cannot be made absolute.
TString libraryFromNative(const std::string& native);

// The renderer and the environment are installed before.
void installLibrary(TAppLifecycle& life, TLibraryParts& library, TRendererParts& render, TEnvironmentParts& env);
