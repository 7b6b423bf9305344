// Whether a script or an animation runs right now: the file monitor waits while one does. The
// scripting subsystem installs the probe; without one nothing runs.
#pragma once

#include <functional>
#include <vector>

#include "foundation/TString.h"

void setScriptActivityProbe(std::function<bool()> probe);
bool scriptsOrAnimationsRunning();

// The scripts the Scripts menu lists, and their reload, through the script manager. Entries
// name their environment by path, so a menu row never reaches a deleted environment.
struct TScriptMenuEntry {
    TString path;
    bool global = true;
};
struct TScriptMenuLinks {
    std::function<std::vector<TScriptMenuEntry>()> list;
    std::function<bool(const TString& path)> reload;
};
void setScriptMenuLinks(TScriptMenuLinks links);
std::vector<TScriptMenuEntry> scriptMenuEntries();
bool reloadScriptByPath(const TString& path);
