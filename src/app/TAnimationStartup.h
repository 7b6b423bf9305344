// The animation clock at shutdown: it stops before anything it posts to goes.
#pragma once

class TAnimationTicker;
class TAppLifecycle;

void installAnimationClock(TAppLifecycle& life, TAnimationTicker& ticker);
