/*
 * Forwards questions and commands about scripts and animations to callbacks installed at run time,
 * so callers need no direct link to the scripting code. Each group of callbacks has its own static
 * slot, which its setter replaces as a whole. Where a callback is empty, its wrapper answers false
 * or an empty list.
 */
#include "app/TScriptActivity.h"

namespace {
// What the scripting start-up installed, one of each type (empty before and after).
template <class Installed>
Installed& scriptActivitySlot() {
    // Each template argument gets its own static, built on first use, so a setter works even
    // during static initialisation.
    static Installed installed;
    return installed;
}
std::function<bool()>& probeSlot() { return scriptActivitySlot<std::function<bool()>>(); }
TScriptMenuLinks& menuLinks() { return scriptActivitySlot<TScriptMenuLinks>(); }
TAnimationMenuLinks& aniLinks() { return scriptActivitySlot<TAnimationMenuLinks>(); }
}  // namespace

void setScriptActivityProbe(std::function<bool()> probe) { probeSlot() = std::move(probe); }

// The slot is tested first because calling an empty std::function throws; the wrappers below
// follow the same pattern.
bool scriptsOrAnimationsRunning() { return probeSlot() && probeSlot()(); }

void setScriptMenuLinks(TScriptMenuLinks links) { menuLinks() = std::move(links); }

std::vector<TScriptMenuEntry> scriptMenuEntries() {
    return menuLinks().list ? menuLinks().list() : std::vector<TScriptMenuEntry>();
}

bool reloadScriptByPath(const TString& path) { return menuLinks().reload && menuLinks().reload(path); }

std::vector<TScriptMacroEntry> scriptMacroEntries(const TString& path) {
    return menuLinks().macros ? menuLinks().macros(path) : std::vector<TScriptMacroEntry>();
}

bool runScriptMacro(const TString& path, const TString& name) {
    return menuLinks().runMacro && menuLinks().runMacro(path, name);
}

// A null environment is answered with false before the callback is asked.
bool openScriptEnv(TLuaEnv* env) { return env && menuLinks().open && menuLinks().open(env); }

void setAnimationMenuLinks(TAnimationMenuLinks links) { aniLinks() = std::move(links); }

std::vector<TAnimationMenuEntry> animationMenuEntries() {
    return aniLinks().list ? aniLinks().list() : std::vector<TAnimationMenuEntry>();
}

bool isCurrentAnimation(const TAnimationMenuEntry& entry) { return aniLinks().isCurrent && aniLinks().isCurrent(entry); }

bool makeAnimationCurrent(const TAnimationMenuEntry& entry) {
    return aniLinks().makeCurrent && aniLinks().makeCurrent(entry);
}

std::vector<TAnimationMenuEntry> scriptAnimationEntries(const TString& path) {
    return aniLinks().listOf ? aniLinks().listOf(path) : std::vector<TAnimationMenuEntry>();
}

bool playAnimation(const TAnimationMenuEntry& entry) { return aniLinks().play && aniLinks().play(entry); }

// Without a callback, out is left untouched.
bool currentAnimationInfo(TCurrentAnimationInfo& out) { return aniLinks().current && aniLinks().current(out); }
