// The global commands of the window manager, the library manager and the subsystems still to
// come, in the editing manager's slot of the start-up right after it (so their groups follow
// the editing manager's in the registry), and the global key chain: a key that no window took
// visits the chain's groups, then chainEnd.
#pragma once

#include <functional>
#include <memory>

class TAppLifecycle;
class TEnvActionGroups;
class TEnvActionsRenderer;
struct TGuiInputEvent;
struct TLibraryParts;
struct TRendererParts;

struct TEnvActionParts {
    TEnvActionParts();
    ~TEnvActionParts();

    std::unique_ptr<TEnvActionsRenderer> renderControl;
    std::unique_ptr<TEnvActionGroups> groups;
};

// reloadColors: gives the command that reloads the GUI colours when the managers are made
// (null or an empty answer: the command stays disabled). chainEnd: the last stop of the global
// key chain (may be null).
void installEnvActions(TAppLifecycle& life, TEnvActionParts& parts, TRendererParts& render, TLibraryParts& library,
                       std::function<std::function<bool()>()> reloadColors,
                       std::function<bool(TGuiInputEvent&)> chainEnd);
