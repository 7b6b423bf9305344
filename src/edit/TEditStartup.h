// The editing manager in its slot of the start-up: made after the library manager, which it
// asks for documents and which tells it of loaded files; it fills the slots editManager() and
// openSessions(), exchanges its share of "main.cfg" and guards the closing of the program.
// The editing area (view) and the dialogs add their parts to the manager afterwards.
#pragma once

#include <functional>
#include <memory>

#include "edit/TEditManager.h"

class TAppLifecycle;
class TEditManager;
class TLDrawManager;
struct TGuiInputEvent;

struct TEditParts {
    TEditParts();
    ~TEditParts();

    class Links;
    std::unique_ptr<Links> links;
    TEditManager* manager() const;
};

struct TEditLinks {
    // The library manager (null: no editing manager is made).
    std::function<TLDrawManager*()> library;
    // The missing files overview the manager shows after loading (null: none).
    TEditManager::TMissingFilesRunner missingFiles;
};

void installEdit(TAppLifecycle& life, TEditParts& parts, const TEditLinks& links);

// The last stop of the global key chain: the current edit session's commands. True when the
// key was handled.
bool editSessionKey(TGuiInputEvent& key);

// For the program tests: with ZARVO_TEST_END_STATE naming a file, writes the current session's
// document there as edited (".edited" appended) and after undoing every entry, how many entries
// were undone (".undos") and the selected paths (".selection").
void writeTestEndState();
