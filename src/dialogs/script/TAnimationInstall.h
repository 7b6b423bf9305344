// The animation manager at start-up and shutdown: created after the script manager with the
// program's animation clock, its "main.cfg" group, its notifications once every manager
// exists; at shutdown playback stops and the clock is joined before the manager goes. While it
// exists the renderer knows the player and the timeline has its button pictures.
#pragma once

#include <functional>
#include <memory>

#include "foundation/TString.h"

class TAnimationManager;
class TAnimationTicker;
class TAppLifecycle;
class TSettingsParty;
class TTexture;

struct TAnimationParts {
    TAnimationParts();
    ~TAnimationParts();

    std::unique_ptr<TAnimationManager> manager;
    std::unique_ptr<TSettingsParty> party;
};

struct TAnimationLinks {
    TAnimationTicker* ticker = nullptr;
    // Tells the renderer whether an animation plays (it measures presented frames then) and
    // lets it check the playback speed; false when there is no renderer.
    std::function<bool(std::function<bool()> playing, std::function<void()> checkSpeed)> joinRenderer;
    // The renderer forgets the player; false when there is no renderer.
    std::function<bool()> leaveRenderer;
    // A picture file as a texture of that size (null: none).
    std::function<TTexture*(const TString& path, int width, int height)> texture;
};

void installAnimation(TAppLifecycle& life, TAnimationParts& parts, const TAnimationLinks& links);
