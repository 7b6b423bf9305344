// Whether a script or an animation runs right now: the file monitor waits while one does. The
// scripting subsystem installs the probe; without one nothing runs.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "foundation/TString.h"

class TLuaEnv;

void setScriptActivityProbe(std::function<bool()> probe);
bool scriptsOrAnimationsRunning();

// The scripts the Scripts menu lists, and their reload, through the script manager. Entries
// name their environment by path; the environment pointer is only compared with the listed
// ones, so a menu row never reaches a deleted environment.
struct TScriptMenuEntry {
    TString path;
    bool global = true;
    TLuaEnv* env = nullptr;  // not owned
};
// A macro a script declared: named by the script's path and its name, so a menu row never
// reaches a deleted macro.
struct TScriptMacroEntry {
    TString name;
    TString hint;
    int hotKey = -1;  // the hot-key code of its action; -1: none
};
struct TScriptMenuLinks {
    std::function<std::vector<TScriptMenuEntry>()> list;
    std::function<bool(const TString& path)> reload;
    std::function<std::vector<TScriptMacroEntry>(const TString& path)> macros;
    std::function<bool(const TString& path, const TString& name)> runMacro;
    // Opens the script file of a listed environment with the desktop's default handler; false
    // for one no longer listed, or (the user told why) when it could not.
    std::function<bool(TLuaEnv* env)> open;
};
void setScriptMenuLinks(TScriptMenuLinks links);
std::vector<TScriptMenuEntry> scriptMenuEntries();
bool reloadScriptByPath(const TString& path);
std::vector<TScriptMacroEntry> scriptMacroEntries(const TString& path);
// Runs the macro when its run function is set; whether it ran.
bool runScriptMacro(const TString& path, const TString& name);
// False when the environment is no longer listed or its script could not be opened.
bool openScriptEnv(TLuaEnv* env);

// The animations the "Select animation" menu lists, through the animation manager. An entry
// names its animation by a handle and the animation's serial, checked on use, so a menu row
// never reaches a deleted animation.
struct TAnimationMenuEntry {
    TString name;
    const void* handle = nullptr;
    uint64_t serial = 0;
    bool global = false;  // its script belongs to no session
};
// The current animation as the session toolbar shows it.
struct TCurrentAnimationInfo {
    TString name, length;  // length: the animation's length text
    int fps = 0;
};
struct TAnimationMenuLinks {
    // The current session's animations, then those of scripts without a session, each part
    // sorted by name.
    std::function<std::vector<TAnimationMenuEntry>()> list;
    std::function<bool(const TAnimationMenuEntry& entry)> isCurrent;
    std::function<bool(const TAnimationMenuEntry& entry)> makeCurrent;
    // The animations one script declared (none while it has no Lua state), sorted by name.
    std::function<std::vector<TAnimationMenuEntry>(const TString& path)> listOf;
    // Makes the animation the current one of its session and starts it.
    std::function<bool(const TAnimationMenuEntry& entry)> play;
    // The current animation; false when there is none.
    std::function<bool(TCurrentAnimationInfo& out)> current;
};
void setAnimationMenuLinks(TAnimationMenuLinks links);
std::vector<TAnimationMenuEntry> animationMenuEntries();
bool isCurrentAnimation(const TAnimationMenuEntry& entry);
// Makes the animation current (playback does not start); false when it is gone.
bool makeAnimationCurrent(const TAnimationMenuEntry& entry);
std::vector<TAnimationMenuEntry> scriptAnimationEntries(const TString& path);
// Makes the animation current and starts it; false when it is gone.
bool playAnimation(const TAnimationMenuEntry& entry);
bool currentAnimationInfo(TCurrentAnimationInfo& out);
