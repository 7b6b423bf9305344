// The reaction to a changed script file that the scripting core attaches to the file monitor's
// notification: reloads the environment of that path, or loads a new global script. It keeps
// the path, not the environment, and finds the environment when it runs, so a reaction that
// waits in the reload list never reaches a deleted environment.
#pragma once

#include "ldraw/library/TFileChangeList.h"

class TScriptReloadRequest : public TFileChangeReaction {
public:
    // forEnv: the file of an existing environment; otherwise a new global script.
    TScriptReloadRequest(const TString& path, bool forEnv) : TFileChangeReaction(path), forEnv_(forEnv) {}
    bool execute(TLogSink* log) override;
    bool isFor(const std::vector<TLDFile*>& files) const override;
    bool forEnv() const { return forEnv_; }

private:
    bool forEnv_;
};
