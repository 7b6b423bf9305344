// The animation manager at start-up and shutdown: created after the script manager with the
// program's animation clock, its "main.cfg" group, its notifications once every manager
// exists; at shutdown playback stops and the clock is joined before the manager goes.
#pragma once

class TAnimationTicker;
class TAppLifecycle;

void installAnimation(TAppLifecycle& life, TAnimationTicker& ticker);
