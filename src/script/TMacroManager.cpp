/*
 * Keeps the macros that scripts declare and ties each bound one to an action that can start it.
 * findOrAddMacro creates a macro owned by the manager; binding a function through setEvent makes
 * the list add an action for it, and executing that action leads through runIfSet to run.
 * Destroying or unbinding a macro sends its action to the parked ones, where add finds it again by
 * display name. Macros call into the list from their destructors, so the list has to outlive them.
 */
#include "script/TMacroManager.h"

#include <algorithm>

#include "app/TActionRegistry.h"
#include "app/TAppEnv.h"
#include "app/TAppNotification.h"
#include "render/THotKeyCode.h"
#include "edit/TEditManager.h"
#include "edit/TScriptSessionOps.h"
#include "foundation/TIniFile.h"
#include "foundation/TNotifyKinds.h"
#include "script/TLuaEnv.h"
#include "script/TLuaModel.h"
#include "script/TScriptManager.h"
#include "script/TScriptNotifications.h"

namespace {

// A plain pointer that owns nothing and may be null, which is why the macro code tests
// macroManager() before using it.
TMacroManager* theManager = nullptr;

// Macro ids when the list has no registry.
int localMacroId = aidFirstMacro;

void postMacro(int kind, TMacro* macro) {
    TMacroNotice notice;
    notice.macro = macro;
    postOnHub<TMacroNotification>(kind, notice);
}

}  // namespace

TMacroManager* macroManager() { return theManager; }
void setMacroManager(TMacroManager* manager) { theManager = manager; }

// ---------------------------------------------------------------- TMacroAction

bool TMacroAction::execute(int) { return macro_ && macro_->runIfSet(); }

// A parked action has no macro to ask, so it answers with the name saved by remove; caption, hint
// and category are empty then.
void TMacroAction::getName(TString& out) const { out = macro_ ? macro_->displayName() : parkedName_; }

void TMacroAction::getCaption(TString& out) const { out = macro_ ? macro_->name() : TString(); }

void TMacroAction::getHint(TString& out, bool) const { out = macro_ ? macro_->hint() : TString(); }

void TMacroAction::getCategory(TString& out) const {
    out.clear();
    if (!macro_ || !macro_->env())
        return;
    out = macro_->env()->path().fileName();
    out += TString("/");
    out += macro_->runFunction();
}

// ---------------------------------------------------------------- TMacro

namespace {
// Counts up from 1 and is not reset, so a macro allocated at a deleted one's address still has
// another serial.
uint64_t nextMacroSerial = 1;
}

TMacro::TMacro(TLuaEnv* env, const TString& name, TMacroList* list)
    : env_(env), list_(list), serial_(nextMacroSerial++), name_(name) {}

// Leaving the list here keeps the action from pointing at a dead macro. If there is an action,
// remove builds the display name from env_->path(), so the environment must still be alive at this
// point.
TMacro::~TMacro() {
    if (list_)
        list_->remove(this);
}

// With the scripts folder "/s/", the path "/s/a/b.lua" and the function "go", the name is
// "a/b.lua:go". A path shorter than the folder name gives just ":go". Actions are parked and found
// again by this text, as are their stored hot keys, so changing its form loses those matches.
void TMacro::getDisplayName(TString& out) const {
    out.clear();
    if (!env_)
        return;
    const TString& path = env_->path();
    TScriptManager* scripts = scriptManager();
    const TString base = scripts ? scripts->scriptsDir() : TString();
    // The path less as many leading characters as the scripts folder has.
    out = path.length() >= base.length() ? path.mid(base.length()) : TString();
    out += TString(":");
    out += runFunction_;
}

TString TMacro::displayName() const {
    TString name;
    getDisplayName(name);
    return name;
}

bool TMacro::setEvent(const TString& event, const TString& functionName, TString& error) {
    TMacroManager* manager = macroManager();
    // This check stands before the event check, so a running macro gets the running error even for
    // an unknown event. setRunFunction does not repeat it.
    if (manager && manager->runningMacro() == this) {
        error = TString(macroErrRunning);
        return false;
    }
    if (event != TString("run")) {
        error = TString(macroErrUnknownEvent);
        return false;
    }
    return setRunFunction(functionName, error);
}

bool TMacro::setRunFunction(const TString& functionName, TString& error) {
    TMacroManager* manager = macroManager();
    if (manager && manager->findByRunFunction(functionName, env_, this) >= 0) {
        error = TString(macroErrNotUnique);
        return false;
    }
    if (functionName != runFunction_) {
        // Unbound, the action is parked under the name it had; bound to another function it
        // stays the macro's, with its hot key (add files it under the new display name).
        if (list_ && action_ && functionName.isEmpty())
            list_->remove(this);
        // Must come after remove, which builds the parked name from the old function, and before
        // add, which needs the new one. add ignores an empty function, so an unbound macro ends up
        // without an action.
        runFunction_ = functionName;
        if (list_)
            list_->add(this);
    }
    return true;
}

bool TMacro::run() {
    TMacroManager* manager = macroManager();
    TLuaEnv* env = env_;
    if (!env)
        return false;
    TEditManagerSession* session = env->session();
    if (!session)
        if (TEditManager* edit = editManager())
            session = edit->currentSession();
    // Remembered so that runs can nest: if A's function leads to B being run, the running macro is
    // A, then B, then A again, then null.
    TMacro* outer = manager ? manager->runningMacro() : nullptr;
    if (manager)
        manager->setRunningMacro(this);
    // Cleared before the function starts, so that the flush afterwards concerns this run's
    // changes.
    if (session)
        scriptSessionOps().clearScriptFlags(*session);
    // A copy, because the member dies with the macro if the script closes during the run. After
    // runFunction use only locals, no members.
    const TString function = runFunction_;
    // The run may close the script (a reload or an unload waits until it returned): this macro
    // and its environment may be gone afterwards.
    const bool ok = env->runFunction(function);
    // The script may have closed the session, so the pointer is checked again before it is used.
    if (session && luaSessionOpen(session))
        scriptSessionOps().flushScriptChanges(*session);
    if (manager)
        manager->setRunningMacro(outer);
    return ok;
}

// An unbound macro returns false, the same result as a run that failed.
bool TMacro::runIfSet() { return !runFunction_.isEmpty() && run(); }

// ---------------------------------------------------------------- TMacroList

TMacroList::TMacroList() = default;

TMacroList::TMacroList(TActionRegistry& registry) : THotKeyGroup(registry), registry_(&registry) {}

// Parked actions have left the group, so they are deleted here whether or not the list is
// registered. The live ones are deleted only when it is not.
TMacroList::~TMacroList() {
    for (auto& entry : parked_)
        delete entry.second;
    parked_.clear();
    // A working list owns nothing: the live actions are this list's to delete.
    if (!isRegistered())
        while (count() > 0)
            delete static_cast<TMacroAction*>(takeAt(count() - 1));
}

int TMacroList::takeId() { return registry_ ? registry_->takeMacroId() : localMacroId++; }

// Reads the hot-key file again at each call. Whatever is missing on the way, from the environment
// to the entry itself, the answer is noHotKey.
int TMacroList::storedHotKey(const TString& displayName) const {
    TAppEnv* env = appEnv();
    if (!env)
        return noHotKey;
    const TString path = env->folders().cfgDir + TString(mainHotKeyFileName);
    if (!path.exists())
        return noHotKey;
    TIniFile ini;
    if (!ini.loadFromFile(path))
        return noHotKey;
    TIniKeyGroup* group = ini.getKeyGroup(TString(hotKeyContextKeys[hkcMacros]));
    if (!group)
        return noHotKey;
    const int i = group->store.indexOf(displayName, true);
    return i < 0 ? noHotKey : textToHotKey(group->store.valueAt(i));
}

void TMacroList::hotKeysIO(TIniFile& ini, bool load) {
    THotKeyGroup::hotKeysIO(ini, load);
    if (load || parked_.empty())
        return;
    TIniKeyGroup* group = ini.getKeyGroup(TString(hotKeyContextKeys[hkcMacros]));
    if (!group)
        return;
    // The base class has handled the live actions only; the parked ones are written into the same
    // group, which is then sorted again as a whole. Loading returns earlier and leaves parked
    // actions with the keys they hold.
    for (const auto& entry : parked_)
        entry.second->hotKeyIO(group->store, false);
    group->store.sortKeys(0, group->store.count() - 1);
}

void TMacroList::add(TMacro* macro) {
    if (!macro || !macro->env() || macro->env()->session() || macro->runFunction().isEmpty())
        return;
    for (int i = 0; i < count(); ++i)
        if (auto* own = static_cast<TMacroAction*>(at(i)); own->macro() == macro) {
            // The registry finds actions by name: taken out and back in, it is found under
            // the macro's display name now. A parked action of that name would be saved over it.
            const TString name = macro->displayName();
            for (size_t j = 0; j < parked_.size(); ++j)
                if (parked_[j].first == name) {
                    delete parked_[j].second;
                    parked_.erase(parked_.begin() + long(j));
                    break;
                }
            // Taking the action out does not delete it, so the same object goes back in with its
            // id and hot key.
            takeAt(i);
            addAction(own);
            macro->setAction(own);
            return;
        }
    const TString name = macro->displayName();
    TMacroAction* action = nullptr;
    for (size_t i = 0; i < parked_.size(); ++i)
        if (parked_[i].first == name) {
            action = parked_[i].second;
            parked_.erase(parked_.begin() + long(i));
            break;
        }
    if (!action) {
        action = new TMacroAction(macro, takeId());
        // Macros come after the hot-key file was read: the file's key for this name.
        action->setHotKey(storedHotKey(name));
    }
    // Needed for a parked action, whose macro is null. It precedes addAction because getName asks
    // the macro, and the registry must see the current display name.
    action->setMacro(macro);
    action->parkedName_.clear();
    addAction(action);
    macro->setAction(action);
}

void TMacroList::remove(TMacro* macro) {
    if (!macro)
        return;
    for (int i = 0; i < count(); ++i) {
        auto* action = static_cast<TMacroAction*>(at(i));
        if (action->macro() != macro)
            continue;
        const TString name = macro->displayName();
        takeAt(i);
        action->setMacro(nullptr);
        action->parkedName_ = name;
        // Keeps parked_ sorted by name: with "a:x" and "c:y" parked, "b:z" goes in at index 1.
        auto pos = std::lower_bound(parked_.begin(), parked_.end(), name,
                                    [](const auto& e, const TString& n) { return e.first.compare(n) < 0; });
        parked_.insert(pos, {name, action});
        break;
    }
    macro->setAction(nullptr);
}

// ---------------------------------------------------------------- TMacroManager

TMacroManager::TMacroManager(TActionRegistry* registry)
    : list_(registry ? std::make_unique<TMacroList>(*registry) : std::make_unique<TMacroList>()) {
    if (registry)
        registry->setGlobalChainGroup(gksMacros, list_.get());
    subscribeEvents();
}

void TMacroManager::subscribeEvents() { subscribe(nkScriptEnvClosed); }

TMacroManager::~TMacroManager() {
    // The macros must go before the list, since their destructors call it. Left to the members'
    // own destruction, list_ would go first, being declared last.
    removeMacrosOf(nullptr);
    list_.reset();
}

void TMacroManager::onNotify(TAppNotification* msg) {
    if (msg->kind() != nkScriptEnvClosed)
        return;
    auto* note = notificationCast<TScriptNotification>(msg);
    // The null test matters: removeMacrosOf(nullptr) would delete the macros of all scripts.
    if (note && note->payload().env)
        removeMacrosOf(note->payload().env);
}

// A macro is identified by name and environment together, so two scripts may use the same name.
// The returned pointer stays valid while the vector grows, because the vector holds unique_ptrs.
TMacro* TMacroManager::findOrAddMacro(const TString& name, TLuaEnv* env) {
    const int i = indexOf(name, env);
    if (i >= 0)
        return at(i);
    macros_.push_back(std::make_unique<TMacro>(env, name, list_.get()));
    TMacro* macro = macros_.back().get();
    postMacro(nkMacroAdded, macro);
    return macro;
}

int TMacroManager::indexOf(const TString& name, const TLuaEnv* env) const {
    for (int i = 0; i < count(); ++i)
        if (at(i)->env() == env && at(i)->name() == name)
            return i;
    return -1;
}

int TMacroManager::findByRunFunction(const TString& functionName, const TLuaEnv* env, const TMacro* excluded) const {
    for (int i = 0; i < count(); ++i)
        if (at(i) != excluded && at(i)->env() == env && at(i)->runFunction() == functionName)
            return i;
    return -1;
}

void TMacroManager::removeAt(int index) {
    if (index < 0 || index >= count())
        return;
    postMacro(nkMacroRemoved, at(index));
    // Posting may have changed the list: find it again.
    if (index >= count())
        return;
    // Moved out and erased first, so the macro is already off the manager's list when its
    // destructor runs at the end of this function.
    std::unique_ptr<TMacro> gone = std::move(macros_[size_t(index)]);
    macros_.erase(macros_.begin() + index);
    if (running_ == gone.get())
        running_ = nullptr;
}

void TMacroManager::removeMacrosOf(const TLuaEnv* env) {
    if (!env) {
        std::vector<std::unique_ptr<TMacro>> all;
        // Swapped out so that macros_ is already empty while the destructors run.
        all.swap(macros_);
        running_ = nullptr;
        all.clear();
        return;
    }
    // Runs backwards so that an erase does not shift entries still to be visited. The bound is
    // tested again because removeAt posts a notice that may shorten the list.
    for (int i = count() - 1; i >= 0; --i)
        if (i < count() && at(i)->env() == env)
            removeAt(i);
}

void TMacroManager::listMacrosOf(const TLuaEnv* env, TStringList& out) const {
    out.clear();
    for (const auto& m : macros_)
        if (m->env() == env)
            out.add(m->name(), 0, m.get());
}

void TMacroManager::listMacrosOf(const TLuaEnv* env, std::vector<TMacro*>& out) const {
    out.clear();
    for (const auto& m : macros_)
        if (m->env() == env)
            out.push_back(m.get());
}

// Compares addresses without dereferencing the argument, so a pointer to a deleted macro may be
// passed. A new macro at the same address would match too; the serial tells them apart.
bool TMacroManager::contains(const TMacro* macro) const {
    return macro && std::any_of(macros_.begin(), macros_.end(), [&](const auto& m) { return m.get() == macro; });
}
