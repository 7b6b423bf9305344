// The library manager as the environment sees it: its defaults taken from the environment file,
// and its share of "main.cfg".
#pragma once

#include <functional>

#include "app/TAppEnv.h"
#include "ldraw/library/TLDrawManager.h"

TLDrawEnvDefaults ldrawEnvDefaults(const TAppEnv& env);

class TLDrawSettingsParty : public TSettingsParty {
public:
    // rendererKnown answers whether the renderer has probed its capabilities; null: not yet.
    TLDrawSettingsParty(TLDrawManager& manager, std::function<bool()> rendererKnown)
        : manager_(manager), rendererKnown_(std::move(rendererKnown)) {}
    void exchangeSettings(TIniFile& cfg, bool load, bool firstRun) override;

private:
    TLDrawManager& manager_;
    std::function<bool()> rendererKnown_;
};
